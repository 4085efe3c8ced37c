// The video-poker machine's five 3D cards: their scene, the turn moves of the three windows and
// the turns one card after another.
#include "std/drawpoker/drawpokercards.h"

#include <cmath>

#include "corvex/core/error.h"
#include "corvex/core/path.h"
#include "corvex/gui/resdata.h"
#include "std/table/carddeck.h"
#include "std/table/cardstack3d.h"
#include "std/table/object3d.h"
#include "std/table/polygon3d.h"
#include "std/table/view3d.h"

namespace {

// A long or the first `count` doubles of a Data item, every one finite.
bool ReadDoubles(CResData& res, const char* key, double* out, XLONG count) {
  res.FirstItem();
  if (!res.FindItem(key)) return false;
  for (XLONG i = 0; i < count; i++)
    if (!res.GetDouble(i, &out[i]) || !std::isfinite(out[i])) return false;
  return true;
}
bool ReadLong(CResData& res, const char* key, XLONG* out) {
  res.FirstItem();
  return res.FindItem(key) && res.GetLong(0, out);
}

}  // namespace

CDrawpokerCards::~CDrawpokerCards() {
  RemoveAllTimers();
  for (auto& w : lists)
    for (auto& c : w)
      for (CMoveList& l : c) table.StopMoveList(&l);
  table.ClearDrawList();
  table.FreeStacks();
  table.FreeCardBitmaps();
}

XLONG CDrawpokerCards::WindowOf(XLONG pos) {
  switch (pos) {
    case POS_LEFT: return 0;
    case POS_MIDDLE: return 1;
    case POS_RIGHT: return 2;
    default: return -1;
  }
}

CMoveList* CDrawpokerCards::List(XLONG c, XLONG window, XLONG which) {
  return window < 0 ? nullptr : &lists[window][c][which];
}

XLONG CDrawpokerCards::ReadParams(CResData* res) {
  if (!res->EnterDataChunk())
    return xErrorTxt("CDrawpokerCards::Create(), unable to enter KCBL data chunk!");
  struct SKey {
    const char* key;
    double* d;
    XLONG count;
    XLONG* l;
    const char* text;
  };
  const SKey keys[] = {
      {"CARD3DPOS", p.pos[1], 3, nullptr, "Unable to find CARD3DPOS in res!"},
      {"CARD3DPOSLEFT", p.pos[0], 3, nullptr, "Unable to find CARD3DPOSLEFT in res!"},
      {"CARD3DPOSRIGHT", p.pos[2], 3, nullptr, "Unable to find CARD3DPOSRIGHT in res!"},
      {"CARD3DOFFSET", p.offset, 3, nullptr, "Unable to find CARD3DOFFSET in res!"},
      {"CARDWIDTH", nullptr, 0, &p.cardWidth, "Unable to find CARDWIDTH in res!"},
      {"CARDHEIGHT", nullptr, 0, &p.cardHeight, "Unable to find CARDHEIGHT in res!"},
      {"CARDX", &p.cardX, 1, nullptr, "Unable to find CARDX in res!"},
      {"CARDY", &p.cardY, 1, nullptr, "Unable to find CARDY in res!"},
      {"TURNSPEED", nullptr, 0, &p.turnSpeed, "Unable to find TURNSPEED in res!"},
      {"CAMERAX0", &p.camera[0], 1, nullptr, "Unable to find CAMERAX0 in res!"},
      {"CAMERAY0", &p.camera[1], 1, nullptr, "Unable to find CAMERAY0 in res!"},
      {"CAMERAZ0", &p.camera[2], 1, nullptr, "Unable to find CAMERAZ0 in res!"},
      {"CAMERAROTX0", &p.camera[3], 1, nullptr, "Unable to find CAMERAROTX0 in res!"},
      {"CAMERAROTY0", &p.camera[4], 1, nullptr, "Unable to find CAMERAROTY0 in res!"},
      {"CAMERAROTZ0", &p.camera[5], 1, nullptr, "Unable to find CAMERAROTZ0 in res!"},
      {"HFOV", &p.hfov, 1, nullptr, "Unable to find HFOV in res!"},
      {"VFOV", &p.vfov, 1, nullptr, "Unable to find VFOV in res!"},
      {"TURNCARDDELAY", nullptr, 0, &p.turnDelay, "Unable to find TURNCARDDELAY in res!"},
      {"CardTilt", nullptr, 0, &p.tilt, "Unable to find TILTANGLE in res!"},
      {"DefaultTurn", nullptr, 0, &p.defaultTurn, "Unable to find DEFAULTTURN in res!"},
  };
  for (const SKey& k : keys) {
    const bool ok = k.l ? ReadLong(*res, k.key, k.l) : ReadDoubles(*res, k.key, k.d, k.count);
    if (!ok) {
      res->ExitDataChunk();
      return xErrorTxt(k.text);
    }
  }
  res->ExitDataChunk();
  // A turn takes at least one frame, and a timer needs an interval.
  if (p.turnSpeed < 1) p.turnSpeed = 1;
  if (p.turnDelay < 1) p.turnDelay = 1;
  turnDelay = p.turnDelay;
  return 1;
}

XLONG CDrawpokerCards::Create(CResData* res) {
  if (!res || !ReadParams(res)) return 0;
  if (!table.CreateStacks(CARDS)) return 0;
  table.SetCardFaceSize(p.cardWidth, p.cardHeight);
  table.SetCardSize(p.cardX, p.cardY);
  table.shadows = 0;
  table.polygonMode = 0;
  table.noScreenDrawing = 0;
  table.noPersistentDrawing = 0;
  const char* sheet = res->GetResString(10310);
  const char* back = res->GetResString(10311);
  if (!sheet || !back)
    return xErrorTxt("CDrawpokerCards::Create(), unable to get card data paths!");
  // The kit names files of the installation, never one outside it.
  if (!xCheckOutsidePath(sheet) || !xCheckOutsidePath(back) ||
      !table.LoadCardBitmaps(sheet, back))
    return xErrorTxt("CDrawpokerCards::Create(), unable to load textures!");
  xInit3DView(p.hfov, p.vfov);
  table.camera.SetPosition(p.camera[0], p.camera[1], p.camera[2]);
  table.camera.SetRotation(p.camera[3], p.camera[4], p.camera[5]);
  CCardDeck deck;
  if (!deck.Init(1)) return xErrorTxt("CDrawpokerCards::Create(), unable to create random deck!");
  for (XLONG c = 0; c < CARDS; c++)
    if (table.GetStack(c)->GetNumCards() == 0 && !PutCard(c, deck.Draw())) return 0;
  for (XLONG c = 0; c < CARDS; c++) faceUp[c] = p.defaultTurn ? 1 : 0;
  return BuildMoves();
}

XLONG CDrawpokerCards::BuildMoves() {
  const XDOUBLE turnX = 90.0 - p.tilt;
  for (XLONG w = 0; w < 3; w++)
    for (XLONG c = 0; c < CARDS; c++) {
      // The left window draws cards 3-5 and the right 1-3: the others stand by, never played.
      const bool standBy = (w == 0 && c < 2) || (w == 2 && c > 2);
      for (XLONG which = 0; which < 2; which++) {
        CMove3D& m = moves[w][c][which];
        m.SetFromObject(nullptr, p.turnSpeed);
        if (standBy) {
          m.SetMoveX(0, 0, 0, 0);
          m.SetMoveY(0, 0, 0, 0);
          m.SetMoveZ(3, 3, 3, 3);
          m.SetTurnX(40, 40, 80, 80);
          m.SetTurnY(30, 30, 280, 280);
          m.SetTurnZ(20, 20, 160, 160);
        } else {
          const XDOUBLE x = p.pos[w][0] + (c - 2) * p.offset[0];
          const XDOUBLE y = p.pos[w][1] + (c - 2) * p.offset[1];
          const XDOUBLE z = p.pos[w][2] + (c - 2) * p.offset[2];
          m.SetMoveX(x, 0, x, 0);
          m.SetMoveY(y, 0, y, 0);
          m.SetMoveZ(z, 0, z, 0);
          m.SetTurnX(turnX, 0, turnX, 0);
          if (which == LIST_BACK)
            m.SetTurnY(180, 0, 0, 0);
          else
            m.SetTurnY(0, 0, -180, 0);
          m.SetTurnZ(180, 0, 180, 0);
        }
        CMoveList& l = lists[w][c][which];
        l.owning = 0;
        l.advanceOnStart = 0;
        if (!l.Add(&m)) return xErrorTxt("CDrawpokerCards::Create(), unable to build the moves!");
      }
    }
  return 1;
}

XLONG CDrawpokerCards::PutCard(XLONG c, XLONG value) {
  CCardStack3D* s = table.GetStack(c);
  if (!s) return 0;
  for (auto& w : lists)
    for (CMoveList& l : w[c]) table.StopMoveList(&l);
  CObject3D* old = s->GetCard(1);
  const XLONG oldValue = s->GetCardValue(1);
  const bool lying = old && table.objects.IsItemInList(old) && !moving[c];
  CRect picture;
  const bool pictured = old && old->HasRect();
  if (pictured) picture = old->GetRect();
  if (old) table.RemoveObject(old);
  moving[c] = 0;
  s->Clear();
  if (!s->AddCard(value)) return 0;
  // The new card takes the old one's place until its own turn: the picture the old one left in
  // the persistent layer is the new one's to erase, and a back (or the same face) lies there in
  // the scene as the layer shows it.
  CObject3D* card = s->GetCard(1);
  if (!card) return 0;
  if (pictured) card->AddToRect(picture);
  const XLONG w = WindowOf(position);
  if (lying && w >= 0 && drawn[c] && (!faceUp[c] || oldValue == value)) {
    const XLONG which = faceUp[c] ? LIST_FACE : LIST_BACK;
    moves[w][c][which].target = card;
    table.FinishMoveList(card, List(c, w, which));
  }
  return 1;
}

XLONG CDrawpokerCards::GetCard(XLONG c) {
  CCardStack3D* s = table.GetStack(c);
  return s ? s->GetCardValue(1) : -1;
}

void CDrawpokerCards::SetPosition(XLONG pos) {
  position = pos;
  const XLONG w = WindowOf(pos);
  for (XLONG c = 0; c < CARDS; c++)
    drawn[c] = w == 1 || (w == 0 && c >= 2) || (w == 2 && c <= 2) ? 1 : 0;
  for (XLONG c = 0; c < CARDS; c++) moving[c] = 0;
  table.ClearDrawList();
}

void CDrawpokerCards::SetHoldFlags(const XLONG flags[CARDS]) {
  if (turning) {
    for (XLONG c = 0; c < CARDS; c++) pendingHold[c] = flags[c];
    hasPendingHold = 1;
    return;
  }
  for (XLONG c = 0; c < CARDS; c++) hold[c] = flags[c];
}

void CDrawpokerCards::Reset() {
  for (XLONG c = 0; c < CARDS; c++) hold[c] = pendingHold[c] = 0;
  hasPending = hasPendingHold = 0;
  if (!p.defaultTurn)
    for (XLONG c = 0; c < CARDS; c++) faceUp[c] = 0;
}

void CDrawpokerCards::RedrawFaces() {
  const XLONG w = WindowOf(position);
  if (w < 0) return;
  for (XLONG c = 0; c < CARDS; c++) {
    if (!drawn[c]) continue;
    CObject3D* card = Card(c);
    if (!card) continue;
    const XLONG which = faceUp[c] ? LIST_FACE : LIST_BACK;
    moves[w][c][which].target = card;
    table.FinishMoveList(card, List(c, w, which));
    moving[c] = 0;
    Bake(card);
  }
  needRender = 1;
}

void CDrawpokerCards::DrawStill(CScreenBase* screen) {
  if (!screen || WindowOf(position) < 0) return;
  for (table.drawList.First(); table.drawList.Exists(); table.drawList.Next()) {
    CPolygon3D* quad = static_cast<CPolygon3D*>(table.drawList.Get());
    CObject3D* owner = quad->GetOwner();
    bool still = false;
    for (XLONG c = 0; c < CARDS; c++)
      if (owner && owner == Card(c)) still = drawn[c] && !moving[c];
    if (!still || !quad->visible) continue;
    quad->SetRotation(owner->rotation.x, owner->rotation.y, owner->rotation.z);
    quad->SetOffset(owner->position);
    quad->Transform();
    if (!quad->Project(table.camera)) continue;
    screen->SetPolygonMode(1, table.polygonMode);
    quad->Draw(screen, 1, nullptr);
  }
}

CObject3D* CDrawpokerCards::Card(XLONG c) {
  CCardStack3D* s = table.GetStack(c);
  return s ? s->GetCard(1) : nullptr;
}

void CDrawpokerCards::Erase(CObject3D* card) {
  CBitmap* bg = owner ? owner->CardsBackground() : nullptr;
  if (!bg || !card) return;
  table.SetBackground(bg);
  if (card->HasRect()) {
    const CRect& r = card->GetRect();
    CRect grown;
    grown.Set(r.left - 2, r.top - 2, r.right + 2, r.bottom + 2);
    table.RestoreBackground(grown);
  }
  card->ResetRect();
  // A still picture waiting for the next render is dropped too: a card that starts its turn in
  // the same frame would otherwise be drawn into the layer where its turn begins, and stay there
  // under the turning card.
  for (card->polygons.First(); card->polygons.Exists(); card->polygons.Next())
    static_cast<CPolygon3D*>(card->polygons.Get())->changed = 0;
}

void CDrawpokerCards::Bake(CObject3D* card) {
  // The card's old picture goes, the next render draws it into the persistent layer.
  Erase(card);
  for (card->polygons.First(); card->polygons.Exists(); card->polygons.Next())
    static_cast<CPolygon3D*>(card->polygons.Get())->changed = 1;
}

XLONG CDrawpokerCards::ShowCards(const XLONG cards[CARDS], XLONG animate, XLONG setFaces) {
  if (!p.defaultTurn && !started) {
    // The first request after creation only marks the cards as in play.
    started = 1;
    return 1;
  }
  started = 1;
  if (owner && owner->IsReplaying()) {
    // A replay sets the faces at once and reports as if the turn had ended.
    for (XLONG c = 0; c < CARDS; c++) {
      if (setFaces && cards[c] >= 0 && cards[c] < 52 && !PutCard(c, cards[c])) return 0;
      if (!(cards[c] == -1 && hold[c])) faceUp[c] = setFaces && cards[c] >= 0 ? 1 : 0;
    }
    RedrawFaces();
    if (animate && owner) owner->CardsEvent(EVENT_TURNED);
    return 1;
  }
  if (turning) {
    // A newer request replaces a waiting one and runs once this turn has ended.
    for (XLONG c = 0; c < CARDS; c++) pendingCards[c] = cards[c];
    hasPending = 1;
    return 1;
  }
  StartTurn(cards, animate, setFaces);
  return 1;
}

void CDrawpokerCards::StartTurn(const XLONG cards[CARDS], XLONG animate, XLONG setFaces) {
  for (XLONG c = 0; c < CARDS; c++) {
    // A held card that shows its face keeps it through the draw: the player sees it was kept.
    kept[c] = setFaces && hold[c] && faceUp[c] && (cards[c] == -1 || cards[c] == GetCard(c));
    if (setFaces && !kept[c] && cards[c] >= 0 && cards[c] < 52) PutCard(c, cards[c]);
  }
  turning = 1;
  next = 0;
  turnAnimate = animate;
  turnFaces = setFaces;
  RemoveTimer(static_cast<XULONG>(turnDelay));
  AddTimer(static_cast<XULONG>(turnDelay));
  timerOn = 1;
  TurnNext();
}

void CDrawpokerCards::TurnNext() {
  const XLONG w = WindowOf(position);
  while (next < CARDS) {
    const XLONG c = next++;
    // Held cards show their faces through both turns of a draw.
    if (w < 0 || !drawn[c] || (!turnFaces && hold[c]) || kept[c]) continue;
    CCardStack3D* s = table.GetStack(c);
    CObject3D* card = s ? s->GetCard(1) : nullptr;
    if (!card) continue;
    Erase(card);
    const XLONG which = turnFaces ? LIST_FACE : LIST_BACK;
    moves[w][c][which].target = card;
    table.StartMoveList(card, List(c, w, which));
    moving[c] = 1;
    turnWindow[c] = w;
    turnWhich[c] = which;
    faceUp[c] = turnFaces;
    turnsStarted++;
    if (owner) owner->CardTurnSound();
    return;
  }
}

void CDrawpokerCards::TimerHandler(XULONG) {
  if (turning) TurnNext();
}

XLONG CDrawpokerCards::Frame() {
  if (table.IsMoving()) {
    table.StepMoves();
    // A card whose turn has ended is drawn into the persistent layer where it lies.
    for (XLONG c = 0; c < CARDS; c++)
      if (moving[c] && !moves[turnWindow[c]][c][turnWhich[c]].IsRunning()) {
        moving[c] = 0;
        if (CObject3D* card = Card(c)) Bake(card);
      }
    needRender = 1;
  }
  if (needRender) {
    table.Render();
    needRender = 0;
  }
  if (turning && next >= CARDS && !table.IsMoving()) EndTurn();
  return 1;
}

void CDrawpokerCards::EndTurn() {
  turning = 0;
  if (timerOn) RemoveTimer(static_cast<XULONG>(turnDelay));
  timerOn = 0;
  if (turnAnimate && owner) owner->CardsEvent(EVENT_TURNED);
  if (hasPending) {
    hasPending = 0;
    XLONG cards[CARDS];
    for (XLONG c = 0; c < CARDS; c++) cards[c] = pendingCards[c];
    StartTurn(cards, 1, 1);
  }
  if (hasPendingHold && !turning) {
    hasPendingHold = 0;
    for (XLONG c = 0; c < CARDS; c++) hold[c] = pendingHold[c];
  }
}
