#pragma once
// The 3D card table of the card games: a scene with its camera, light and shadow plane, the 52
// card faces cut from one sheet and the back, and the card stacks (piles and hands).
#include "corvex/core/rect.h"
#include "std/table/scene3d.h"

class CBitmap;
class CCardStack3D;

class CCardTable3D : public CScene3D {
public:
  static constexpr XLONG FACES = 52;
  static constexpr XLONG FACE_DOWN = 100;

  CCardTable3D();
  ~CCardTable3D() override;

  XLONG CreateStacks(XLONG count);
  void FreeStacks();
  CCardStack3D* GetStack(XLONG index);
  XLONG GetNumStacks() const { return stackCount; }

  void SetCardFaceSize(XLONG width, XLONG height) {
    faceWidth = width;
    faceHeight = height;
  }
  // Half width and half height of a card in scene units.
  void SetCardSize(XDOUBLE halfWidth, XDOUBLE halfHeight) {
    cardW = halfWidth;
    cardH = halfHeight;
  }
  // Cuts the 52 faces (4 rows of suits, 13 values) from the sheet and loads the back, both
  // converted to the active screen's format.
  XLONG LoadCardBitmaps(const char* sheetName, const char* backName);
  void FreeCardBitmaps();
  // The face of (suit, value); the back for anything that is no card.
  CBitmap* GetCardFace(XLONG suit, XLONG value);
  // A card's suit and value from its number: anything but 0..51 is face down (suit -1).
  static void SplitCard(XLONG card, XLONG& suit, XLONG& value);
  // A new card (owned by the caller): the back quad, then the front (the back for suit -1).
  CObject3D* CreateCardObject(XLONG suit, XLONG value);
  // Puts a stack's cards (or one of them, 1-based) at the ends of their move lists.
  XLONG SnapStackCards(XLONG stack);
  XLONG SnapStackCard(XLONG stack, XLONG card);

  void SetBackground(CBitmap* bitmap) { background = bitmap; }
  // Copies the table's background over r in the persistent layer.
  void RestoreBackground(const CRect& r);
  void SetLight(XDOUBLE x, XDOUBLE y, XDOUBLE z) { light = {x, y, z}; }
  void SetShadowPlane(XDOUBLE height) { planeHeight = height; }
  // Draws the scene on the active screen with the table's camera.
  void Render();
  CCamera3D* GetCamera() { return &camera; }

  CCamera3D camera;
  TPoint3D light{10.5, 23.0, 4.0};
  XDOUBLE planeHeight = 10.0;
  XLONG faceWidth = 0, faceHeight = 0;
  XDOUBLE cardW = 0, cardH = 0;
  CBitmap* faces[FACES] = {};
  CBitmap* back = nullptr;
  CBitmap* background = nullptr;  // not owned
  CCardStack3D** stacks = nullptr;
  XLONG stackCount = 0;
};
