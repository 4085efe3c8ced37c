// The blackjack cards' move paths: from the shoe to each place, the split, the dealer's turned
// and scanned hidden card, set up once on every stack's move lists.
#include "std/blackjack/blackjackclient.h"
#include "std/table/cardstack3d.h"
#include "std/table/move3d.h"
#include "std/table/object3d.h"
#include "std/table/polygon3d.h"

namespace {

// A move of `frames` frames of the object, every track curved from start to end.
CMove3D* NewMove(XLONG frames) {
  CMove3D* m = new CMove3D;
  m->SetFromObject(nullptr, frames < 1 ? 1 : frames);
  return m;
}

// A pose held for the shoe's move: four frames from the shoe to the deal origin.
CMove3D* ShoeMove(const SBlackJackScene& sc) {
  CMove3D* m = NewMove(4);
  m->SetMoveX(sc.shoe.x, 0, sc.dealOrigin.x, 0);
  m->SetMoveY(sc.shoe.y, 0, sc.dealOrigin.y, 0);
  m->SetMoveZ(sc.shoe.z, 0, sc.dealOrigin.z, 0);
  m->SetTurnX(sc.shoe.rotX, 0, sc.dealOrigin.rotX, 0);
  m->SetTurnY(sc.shoe.rotY, 0, sc.dealOrigin.rotY, 0);
  m->SetTurnZ(sc.shoe.rotZ, 0, sc.dealOrigin.rotZ, 0);
  return m;
}

}  // namespace

XLONG CBlackJackClientTable::SetupMoves() {
  const SBlackJackScene& sc = scene;
  const XLONG M = sc.maxCards;
  auto list = [&](XLONG stack, XLONG index) -> CMoveList* {
    CCardStack3D* s = cardTable.GetStack(stack);
    while (s && s->GetNumMoveLists() <= index) {
      CMoveList* l = s->AddMoveList();
      if (!l) return nullptr;
      l->owning = 1;
      l->advanceOnStart = 1;
    }
    return s ? s->GetMoveList(index) : nullptr;
  };
  auto deal = [&](CMoveList* l, XLONG p, XLONG k, XLONG speedIndex) {
    const TPoint3D to = sc.Place(p, k);
    CMove3D* m = NewMove(static_cast<XLONG>(sc.deckSpeed[speedIndex]));
    m->SetMoveX(sc.dealOrigin.x, -0.04, to.x, 0);
    m->SetMoveY(sc.dealOrigin.y, sc.tableYStrength, sc.tableY, sc.tableYStrength);
    m->SetMoveZ(sc.dealOrigin.z, -0.04, to.z, 0.02);
    m->SetTurnX(sc.dealOrigin.rotX, 0, -90, 0);
    m->SetTurnY(sc.dealOrigin.rotY, 0, 0, 0);
    m->SetTurnZ(sc.dealOrigin.rotZ, 0, sc.deckRotZ[p], 0);
    l->Add(ShoeMove(sc));
    l->Add(m);
  };
  // The split moves: the seat's card to its place in either hand.
  for (XLONG s = 0; s < SEATS; s++)
    for (XLONG hand = 1; hand <= 2; hand++) {
      const XLONG p = hand == 1 ? 6 + s : 11 + s;
      CMoveList* l = list(5 + 2 * s + hand, 0);
      if (!l) return 0;
      const TPoint3D from = sc.Place(s, 0), to = sc.Place(p, 0);
      CMove3D* m = NewMove(static_cast<XLONG>(sc.splitSpeed));
      m->SetMoveX(from.x, 0, to.x, 0);
      m->SetMoveY(sc.tableY, 0, sc.tableY, 0);
      m->SetMoveZ(from.z, 0, to.z, 0);
      m->SetTurnX(-90, 0, -90, 0);
      m->SetTurnY(0, 0, 0, 0);
      m->SetTurnZ(sc.deckRotZ[s], 0, sc.deckRotZ[p], 0);
      l->Add(m);
    }
  for (XLONG k = 0; k < M; k++) {
    for (XLONG st = 0; st <= DEALER; st++) {
      CMoveList* l = list(st, k);
      if (!l) return 0;
      deal(l, st, k, st);
    }
    if (k == 0) continue;
    for (XLONG s = 0; s < SEATS; s++)
      for (XLONG hand = 1; hand <= 2; hand++) {
        CMoveList* l = list(5 + 2 * s + hand, k);
        if (!l) return 0;
        deal(l, hand == 1 ? 6 + s : 11 + s, k, s);
      }
  }
  // The dealer's hidden card: dealt face down, turned, and the scan's four paths.
  const TPoint3D hidden = sc.Place(DEALER, 1);
  const XDOUBLE shifted = hidden.x + sc.scanXOffset;
  const XDOUBLE rz = sc.deckRotZ[DEALER];
  const XDOUBLE lifted = sc.tableY + sc.scanYOffset;
  auto flat = [&](CMove3D* m, XDOUBLE x0, XDOUBLE x1, XDOUBLE y0, XDOUBLE y1, XDOUBLE rx0,
                  XDOUBLE rx1) {
    m->SetMoveX(x0, 0, x1, 0);
    m->SetMoveY(y0, 0, y1, 0);
    m->SetMoveZ(hidden.z, 0, hidden.z, 0);
    m->SetTurnX(rx0, 0, rx1, 0);
    m->SetTurnY(0, 0, 0, 0);
    m->SetTurnZ(rz, 0, rz, 0);
    return m;
  };
  // Turned over end to end, so the card ends as the face-up cards lie; a half turn about its
  // long side would leave its picture upside down.
  auto turn = [&](CMove3D* m, XDOUBLE x0) {
    m->SetMoveX(x0, 0.035, hidden.x, 0);
    m->SetMoveY(sc.tableY, sc.tableYStrength, sc.tableY, sc.tableYStrength);
    m->SetMoveZ(hidden.z, 0, hidden.z, 0);
    m->SetTurnX(90, 0, -90, 0);
    m->SetTurnY(0, 0, 0, 0);
    m->SetTurnZ(rz, 0, rz, 0);
    return m;
  };
  const XLONG scanFrames = static_cast<XLONG>(sc.scanSpeed);
  const XLONG turnFrames = static_cast<XLONG>(sc.turnSpeed);
  CMoveList* l = list(DEALER, M);
  if (!l) return 0;
  {
    CMove3D* m = NewMove(static_cast<XLONG>(sc.deckSpeed[DEALER]));
    m->SetMoveX(sc.dealOrigin.x, -0.05, hidden.x, 0);
    m->SetMoveY(sc.dealOrigin.y, sc.tableYStrength - 0.005, sc.tableY, sc.tableYStrength - 0.005);
    m->SetMoveZ(sc.dealOrigin.z, -0.05, hidden.z, 0.02);
    m->SetTurnX(sc.dealOrigin.rotX, 0, 90, 0);
    m->SetTurnY(sc.dealOrigin.rotY, 0, 0, 0);
    m->SetTurnZ(sc.dealOrigin.rotZ, 0, rz, 0);
    l->Add(ShoeMove(sc));
    l->Add(m);
  }
  if (!(l = list(DEALER, M + 1))) return 0;
  l->Add(turn(NewMove(turnFrames), hidden.x));
  if (!(l = list(DEALER, M + 2))) return 0;
  l->Add(flat(NewMove(scanFrames), hidden.x, shifted, sc.tableY, sc.tableY, 90, 90));
  if (!(l = list(DEALER, M + 3))) return 0;
  l->Add(flat(NewMove(scanFrames), shifted, shifted, sc.tableY, lifted, 90, sc.scanXRot));
  if (!(l = list(DEALER, M + 4))) return 0;
  l->Add(flat(NewMove(scanFrames), shifted, shifted, lifted, sc.tableY, sc.scanXRot, 90));
  l->Add(flat(NewMove(scanFrames), shifted, hidden.x, sc.tableY, sc.tableY, 90, 90));
  if (!(l = list(DEALER, M + 5))) return 0;
  l->Add(flat(NewMove(scanFrames), shifted, shifted, lifted, sc.tableY, sc.scanXRot, 90));
  l->Add(turn(NewMove(turnFrames), shifted));
  return 1;
}

XLONG CBlackJackClientTable::StartList(CObject3D* object, CMoveList* list) {
  if (!object || !list) return 0;
  for (list->moves.First(); list->moves.Exists(); list->moves.Next())
    static_cast<CMove3D*>(list->moves.Get())->target = object;
  if (!cardTable.StartMoveList(object, list)) return 0;
  // A card that lay still leaves the felt's picture while it moves.
  feltChanged = 1;
  // A reconnect shows where the cards lie, not how they got there.
  if (IsReconnecting()) cardTable.FinishMoveList(object, list);
  return 1;
}
