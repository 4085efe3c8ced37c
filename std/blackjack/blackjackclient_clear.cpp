// Clearing the blackjack table after a round: the cards and chips gathered step by step, the
// moves dropped and the table zeroed for the next.
#include "std/blackjack/blackjackclient.h"
#include "std/table/cardstack3d.h"
#include "std/table/move3d.h"
#include "std/table/object3d.h"
#include "std/table/polygon3d.h"
#include "std/table/tablepanel.h"

XLONG CBlackJackClientTable::GatherStep(XLONG kind, XLONG& done) {
  done = 0;
  CBlackJackHand* h = nullptr;
  if (kind == 13) {
    for (;;) {
      if (clearSeat < 0) break;
      h = &hands[clearSeat];
      if (h->Count() > 0) break;
      if (h->split && h->currentHand == 2) {
        h->currentHand = 1;
      } else {
        clearSeat--;
        if (clearSeat >= 0) hands[clearSeat].currentHand = 2;
      }
      h = nullptr;
    }
  } else if (kind == 14) {
    h = &hands[DEALER];
    if (!h->Count()) h = nullptr;
  } else {
    h = activeSeat < SEATS ? &hands[activeSeat] : nullptr;
    if (h && !h->Count()) h = nullptr;
  }
  if (!h) {
    DropPileMoves();
    if (pile) cardTable.RemoveObject(pile);
    delete pile;
    pile = nullptr;
    clearTop = nullptr;
    feltChanged = 1;
    if (kind == 13) clearSeat = 4;
    done = 1;
    return 1;
  }
  CCardStack3D* st = h->Current();
  const XLONG n = st->GetNumCards();
  const XLONG p = h->Position();
  CObject3D* top = st->GetCard(n);
  if (!pile) {
    clearTop = top;
    pile = new CObject3D;
    pile->Copy(*top);
    pile->SetPosition(top->position.x, top->position.y, top->position.z);
    pile->SetRotation(top->rotation.x, top->rotation.y, top->rotation.z);
  }
  // The top card leaves its hand; the pile made of it moves on the screen.
  cardTable.StopMoveList(st->GetMoveList(n - 1));
  st->RemoveLastCard();
  feltChanged = 1;
  const SBlackJackScene& sc = scene;
  DropPileMoves();
  pileList.owning = 0;  // the pile outlives its moves
  pileList.advanceOnStart = 1;
  CMove3D* m = new CMove3D;
  auto rest = [&](XDOUBLE z0, XDOUBLE z1) {
    m->SetTurnX(-90, 0, -90, 0);
    m->SetTurnY(0, 0, 0, 0);
    m->SetTurnZ(z0, 0, z1, 0);
  };
  CBlackJackHand* next = nullptr;
  if (n > 1) {
    m->SetFromObject(pile, static_cast<XLONG>(sc.clearSpeedSmall));
    const TPoint3D a = sc.Place(p, n - 1), b = sc.Place(p, n - 2);
    m->SetMoveX(a.x, 0, b.x, 0);
    m->SetMoveY(sc.tableY, 0, sc.tableY, 0);
    m->SetMoveZ(a.z, 0, b.z, 0);
    rest(sc.deckRotZ[p], sc.deckRotZ[p]);
  } else {
    if (kind == 13) {
      // The next hand with cards, from this seat downwards, second hands first.
      for (XLONG s = clearSeat; s >= 0 && !next; s--) {
        CBlackJackHand& c = hands[s];
        const XLONG first = s == clearSeat ? (h->split && h->currentHand == 2 ? 1 : 0) : 2;
        for (XLONG hand = first; hand >= 0 && !next; hand--) {
          if (!c.split && hand > 0) continue;
          if (c.split && hand == 0) continue;
          CCardStack3D* cs = c.Stack(hand);
          if (cs && cs->GetNumCards() > 0) {
            next = &c;
            c.currentHand = hand ? hand : 1;
          }
        }
      }
    }
    m->SetFromObject(pile, static_cast<XLONG>(sc.clearSpeedBig));
    const TPoint3D a = sc.Place(p, 0);
    if (next) {
      const XLONG q = next->Position();
      const TPoint3D b = sc.Place(q, next->Count() - 1);
      m->SetMoveX(a.x, 0, b.x, 0);
      m->SetMoveY(sc.tableY, 0, sc.tableY, 0.015);
      m->SetMoveZ(a.z, 0, b.z, 0);
      m->SetTurnX(-90, 0, -90, 0);
      m->SetTurnY(0, 0, 0, 0.5);
      m->SetTurnZ(sc.deckRotZ[p], 0, sc.deckRotZ[q], 0);
      if (next != h) clearSeat = next->seat;
    } else {
      m->SetMoveX(a.x, 0, sc.discard.x, 0);
      m->SetMoveY(sc.tableY, 0, sc.discard.y, 0);
      m->SetMoveZ(a.z, 0, sc.discard.z, 0);
      m->SetTurnX(-90, 0, sc.discard.rotX, 0);
      m->SetTurnY(0, 0, sc.discard.rotY, 0);
      m->SetTurnZ(sc.deckRotZ[p], 0, sc.discard.rotZ, 0);
    }
  }
  pileList.Add(m);
  clearingMoves++;
  if (!StartList(pile, &pileList)) return 0;
  BeginAnimation(1);
  return 1;
}

void CBlackJackClientTable::DropPileMoves() {
  cardTable.StopMoveList(&pileList);
  for (pileList.moves.First(); pileList.moves.Exists(); pileList.moves.Next())
    delete static_cast<CMove3D*>(pileList.moves.Get());
  pileList.owning = 0;
  pileList.Reset();
}

void CBlackJackClientTable::ForgetMoveTargets() {
  for (XLONG s = 0; s < cardTable.GetNumStacks(); s++)
    for (XLONG l = 0; l < cardTable.GetStack(s)->GetNumMoveLists(); l++) {
      CMoveList* list = cardTable.GetStack(s)->GetMoveList(l);
      cardTable.StopMoveList(list);
      for (list->moves.First(); list->moves.Exists(); list->moves.Next())
        static_cast<CMove3D*>(list->moves.Get())->target = nullptr;
    }
}

XLONG CBlackJackClientTable::ScanFrame() {
  // The dealer's first card leaves the felt's picture while the hidden card moves beside it: it
  // is drawn on the screen with it every frame, under or over it as they lie.
  CObject3D* first = cardTable.GetStack(DEALER)->GetCard(1);
  if (first && !cardTable.objects.IsItemInList(first)) feltChanged = 1;
  cardTable.SnapStackCard(DEALER, 1);
  cardTable.StepMoves();
  cardTable.Render();
  return cardTable.IsMoving();
}

void CBlackJackClientTable::SettleDealer() {
  // The scan or the insurance result is over: the dealer's cards lie where the player reads them.
  peekDone = 1;
  cardTable.SnapStackCard(DEALER, 1);
  SettleCards();
}

void CBlackJackClientTable::SettleCards() {
  // The cards come to rest: they join the felt's picture, where they stay.
  cardTable.ClearDrawList();
  ComposeFelt();
  PlaceTotals();
}

XLONG CBlackJackClientTable::ZeroTable() {
  insurancePrepare = hiddenDealt = hiddenShown = peekDone = betsClosed = finalDue = 0;
  pendingHidden = 0;
  handOutSeat = 0;
  SkipPointerSteps();
  hiddenCard = scanCard = -1;
  roundRunning = 0;
  // The cards go with their stacks; the lists forget them.
  ForgetMoveTargets();
  DropPileMoves();
  if (pile) cardTable.RemoveObject(pile);
  delete pile;
  pile = nullptr;
  clearTop = nullptr;
  cardTable.ClearDrawList();
  // A new round: every seated player plays it.
  for (XLONG s = 0; s < SEATS; s++)
    if (CPlayerConnection* c = Seat(s)) c->playing = c->IsTaken() ? 1 : 0;
  // A flight of the last round lands on no hand of this one.
  for (TLanding& land : landings) land = {};
  for (XLONG s = 0; s <= SEATS; s++) {
    const XDOUBLE previous = hands[s].previousBet;
    hands[s].Reset();
    hands[s].previousBet = previous;
    if (s < SEATS) WipePiles(s);
  }
  ClearHandValues();
  // The next bets: the betting window comes back, and the seat strip with it while the seats
  // are still offered (bets closed without a round leave them offered).
  ShowPanelPage(CTablePanel::PAGE_BETS);
  if (GetSeatButtonState() == 2) SlideSeatStrip(1);
  feltChanged = 1;
  return UpdatePlayers();
}
