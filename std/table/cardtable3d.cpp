/*
 * Owns a 3D card table's stacks, the 52 face bitmaps cut from one sheet, the back bitmap, and
 * builds two-sided card objects. Each stack gets this table as owner and calls back into it to
 * create card objects and to stop move lists. Card numbers map to suit * 13 + value, the same
 * index into the face array and the sheet's grid. Rendering and background restoring draw to the
 * global active screen when there is one.
 */
#include "std/table/cardtable3d.h"

#include "corvex/core/error.h"
#include "corvex/core/globals.h"
#include "corvex/gfx/bitmap.h"
#include "corvex/gfx/screens/screen.h"
#include "std/table/cardstack3d.h"
#include "std/table/move3d.h"
#include "std/table/object3d.h"
#include "std/table/polygon3d.h"

CCardTable3D::CCardTable3D() = default;

// Stacks go first, while the table is still whole, since a stack's destructor stops its move lists
// on the table.
CCardTable3D::~CCardTable3D() {
  FreeStacks();
  ClearDrawList();
  FreeCardBitmaps();
}

// The old stacks are freed even when the count is refused.
XLONG CCardTable3D::CreateStacks(XLONG count) {
  FreeStacks();
  if (count < 1) return xErrorTxt("CCardTable3D::CreateStacks: no stacks asked for");
  stacks = new CCardStack3D*[count];
  for (XLONG i = 0; i < count; i++) stacks[i] = new CCardStack3D(this);
  stackCount = count;
  return 1;
}

void CCardTable3D::FreeStacks() {
  for (XLONG i = 0; i < stackCount; i++) delete stacks[i];
  delete[] stacks;
  stacks = nullptr;
  stackCount = 0;
}

CCardStack3D* CCardTable3D::GetStack(XLONG index) {
  return index >= 0 && index < stackCount ? stacks[index] : nullptr;
}

void CCardTable3D::FreeCardBitmaps() {
  for (CBitmap*& face : faces) {
    delete face;
    face = nullptr;
  }
  delete back;
  back = nullptr;
}

XLONG CCardTable3D::LoadCardBitmaps(const char* sheetName, const char* backName) {
  FreeCardBitmaps();
  CScreenBase* screen = glb ? glb->activeScreen : nullptr;
  if (!screen) return xErrorTxt("CCardTable3D::LoadCardBitmaps: no active screen");
  if (faceWidth < 1 || faceHeight < 1)
    return xErrorTxt("CCardTable3D::LoadCardBitmaps: no card face size");
  CBitmap sheet;
  if (!sheetName || !sheet.Load(sheetName, 0)) return 0;
  // The sheet must hold 13 faces across and 4 suits down.
  if (sheet.width < faceWidth * 13 || sheet.height < faceHeight * 4)
    return xErrorTxt("CCardTable3D::LoadCardBitmaps: card sheet smaller than 13 x 4 faces");
  // Face i is cut from column i % 13 and row i / 13: face 27 comes from x = faceWidth, y = 2 *
  // faceHeight.
  for (XLONG i = 0; i < FACES; i++) {
    CBitmap* face = new CBitmap;
    // Stored before creation so FreeCardBitmaps on failure deletes it with the others.
    faces[i] = face;
    // The face takes the sheet's pixel format, RGB masks or palette, so Blt copies pixels
    // unchanged.
    const XLONG made =
        sheet.isRGB ? face->CreateRGB(faceWidth, faceHeight, sheet.depth, sheet.redBits,
                                      sheet.greenBits, sheet.blueBits, sheet.redShift,
                                      sheet.greenShift, sheet.blueShift, 0)
                    : face->CreateIndex(faceWidth, faceHeight, sheet.depth, sheet.palette, 0);
    if (!made) {
      FreeCardBitmaps();
      return 0;
    }
    face->Blt(&sheet, faceWidth * (i % 13), faceHeight * (i / 13), 0, 0, faceWidth, faceHeight, 0,
              0, 0);
    // The conversion to the screen's format happens only after the pixels are copied from the
    // sheet.
    if (!screen->MakeScreenFormat(face, 0)) {
      FreeCardBitmaps();
      return xErrorTxt("CCardTable3D::LoadCardBitmaps: cannot convert a card face");
    }
  }
  back = new CBitmap;
  // The back is stored before loading, so the failure path frees it along with all faces, leaving
  // nothing loaded.
  if (!backName || !back->Load(backName, 0) || !screen->MakeScreenFormat(back, 0)) {
    FreeCardBitmaps();
    return xErrorTxt("CCardTable3D::LoadCardBitmaps: cannot load the card back");
  }
  return 1;
}

void CCardTable3D::SplitCard(XLONG card, XLONG& suit, XLONG& value) {
  // 100 is face down; numbers from the wire outside the deck show face down as well.
  if (card < 0 || card >= FACES) {
    suit = value = -1;
    return;
  }
  suit = card / 13;
  value = card % 13;
}

CBitmap* CCardTable3D::GetCardFace(XLONG suit, XLONG value) {
  // A missing face falls back to the back, which is itself null before LoadCardBitmaps succeeds.
  if (suit < 0 || suit > 3 || value < 0 || value > 12) return back;
  return faces[suit * 13 + value] ? faces[suit * 13 + value] : back;
}

CObject3D* CCardTable3D::CreateCardObject(XLONG suit, XLONG value) {
  CObject3D* card = new CObject3D;
  CPolygon3D* rear = new CPolygon3D;
  // cardW and cardH are half extents; the front lists the same corners mirrored in x, so the two
  // quads have opposite winding.
  rear->SetCorners(cardW, cardH, 0, -cardW, cardH, 0, -cardW, -cardH, 0, cardW, -cardH, 0);
  rear->SetTexture(back);
  CPolygon3D* front = new CPolygon3D;
  front->SetCorners(-cardW, cardH, 0, cardW, cardH, 0, cardW, -cardH, 0, -cardW, -cardH, 0);
  front->SetTexture(GetCardFace(suit, value));
  // Once rear is added, only front is deleted here on failure and rear is left with the card
  // object.
  if (!card->AddPolygon(rear)) {
    delete rear;
    delete front;
    delete card;
    return nullptr;
  }
  if (!card->AddPolygon(front)) {
    delete front;
    delete card;
    return nullptr;
  }
  return card;
}

XLONG CCardTable3D::SnapStackCard(XLONG stack, XLONG card) {
  CCardStack3D* s = GetStack(stack);
  if (!s) return 0;
  CObject3D* object = s->GetCard(card);
  // Card numbers are 1-based and move lists 0-based, so card 1 uses list 0.
  CMoveList* list = s->GetMoveList(card - 1);
  if (!object || !list) return 0;
  return FinishMoveList(object, list);
}

XLONG CCardTable3D::SnapStackCards(XLONG stack) {
  CCardStack3D* s = GetStack(stack);
  if (!s) return 0;
  // Returns 1 for any existing stack, whatever each card's snap returned.
  for (XLONG i = 1; i <= s->GetNumCards(); i++) SnapStackCard(stack, i);
  return 1;
}

void CCardTable3D::RestoreBackground(const CRect& r) {
  CScreenBase* screen = glb ? glb->activeScreen : nullptr;
  if (!screen || !background) return;
  CRect n = r;
  n.Normalize();
  // The rectangle is inclusive, so left 10 and right 19 copy 10 pixels, taken from the same spot
  // in the background.
  screen->DrawBitmapPersistent(background, n.left, n.top, n.left, n.top, n.right - n.left + 1,
                               n.bottom - n.top + 1, 0, 0);
}

void CCardTable3D::Render() {
  // Without globals the screen passed is null.
  CScene3D::Render(glb ? glb->activeScreen : nullptr, camera, light, planeHeight);
}
