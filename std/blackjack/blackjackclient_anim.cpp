// The blackjack client table's animation: the camera poses, cards dealt, turned, scanned, split
// and gathered along their move paths, the chip piles, the hands' values and the dealer's words.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "std/blackjack/blackjackclient.h"
#include "std/main/dialogtext.h"
#include "std/table/cardstack3d.h"
#include "std/table/move3d.h"
#include "std/table/object3d.h"
#include "std/table/polygon3d.h"
#include "std/table/tablepanel.h"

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

// ---- Move paths ----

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

// ---- Cards ----

XLONG CBlackJackClientTable::ValueControl(XLONG seat) const {
  if (seat == DEALER) return ID_VALUE + 5;
  const CBlackJackHand& h = hands[seat];
  if (!h.split) return ID_VALUE + seat;
  return (h.currentHand == 2 ? ID_VALUE + 11 : ID_VALUE + 6) + seat;
}

void CBlackJackClientTable::SayHandValue(XLONG seat) {
  CBlackJackHand& h = hands[seat];
  XLONG soft, hard;
  h.Totals(soft, hard);
  XLONG cards[64];
  const XLONG n = h.Cards(cards, 64);
  if (!n) return;
  const TBlackJackHandValue v = BlackJackHandValue(soft, hard, n, seat == DEALER, h.split);
  const XLONG control = ValueControl(seat);
  snprintf(valueTexts[control - ID_VALUE], sizeof valueTexts[0], "%s", v.text);
  CopyControlText(dialog, control, valueTexts[control - ID_VALUE]);
  if (v.said[0] < 0 || IsReconnecting()) return;
  // The dealer's blackjack was announced with the insurance result.
  if (seat == DEALER && v.said[0] == 38 && hiddenCard >= 0) return;
  for (XLONG i = 0; i < 3; i++) sequence[i] = v.said[i];
  sequence[3] = -1;
  for (XLONG i = 0; sequence[i] >= 0; i++) played.push_back(sequence[i]);
  tableSound.PlaySequence(sequence);
  sayAfter = 1;
}

void CBlackJackClientTable::ShowPushWords() {
  for (XLONG s = 0; s < SEATS; s++) {
    CBlackJackHand& h = hands[s];
    const XLONG current = h.currentHand;
    for (XLONG hand = 1; hand <= (h.split ? 2 : 1); hand++) {
      if ((hand == 2 ? h.condition2 : h.condition1) != HAND_PUSH) continue;
      h.currentHand = hand;
      XLONG soft = 0, hard = 0;
      h.Totals(soft, hard);
      if (h.Count() == 0) continue;
      const XLONG control = ValueControl(s);
      snprintf(valueTexts[control - ID_VALUE], sizeof valueTexts[0], "%ld PUSH",
               static_cast<long>(soft <= 21 ? soft : hard));
      CopyControlText(dialog, control, valueTexts[control - ID_VALUE]);
    }
    h.currentHand = current;
  }
}

XLONG CBlackJackClientTable::AnimCard(XLONG seat, XLONG card) {
  const XLONG M = scene.maxCards;
  CCardStack3D* dealerStack = cardTable.GetStack(DEALER);
  lastSeatDealt = seat;
  if (seat < SEATS) {
    CBlackJackHand& h = hands[seat];
    if (h.Count() == 1 && !splitAces) activeSeat = DEALER;
    CCardStack3D* st = h.Current();
    if (!st || !st->AddCard(card))
      return xErrorTxt("CBlackJackClientTable::AnimCard: Couldn't animate card");
    const XLONG n = st->GetNumCards();
    if (!StartList(st->GetCard(n), st->GetMoveList(n - 1)))
      return xErrorTxt("CBlackJackClientTable::AnimCard: Couldn't animate card");
    valueSeat = seat;
    PlaySample(1);
    if (!IsReconnecting())
      BeginAnimation(1);
    else
      SayHandValue(seat);
    return 1;
  }
  if (card == -1) {
    hiddenDealt = 1;
    if (!StartList(dummyCard, dealerStack->GetMoveList(M)))
      return xErrorTxt("CBlackJackClientTable::AnimCard: Couldn't animate card");
    if (!IsReconnecting()) {
      PlaySample(1);
      BeginAnimation(1);
    }
    return 1;
  }
  valueSeat = DEALER;
  if (dealerStack->GetNumCards() == 1) {
    // The hidden card is turned where it lies.
    SpotOff();
    cardTable.SnapStackCard(DEALER, 1);
    hiddenShown = 1;
    SlideAction(0);
    cardTable.StopMoveList(dealerStack->GetMoveList(M));
    cardTable.RemoveObject(dummyCard);
    if (!dealerStack->AddCard(card) ||
        !StartList(dealerStack->GetCard(2), dealerStack->GetMoveList(M + 1)))
      return xErrorTxt("CBlackJackClientTable::AnimCard: Couldn't animate card");
    PlaySample(6);
  } else {
    if (!dealerStack->AddCard(card))
      return xErrorTxt("CBlackJackClientTable::AnimCard: Couldn't animate card");
    const XLONG n = dealerStack->GetNumCards();
    if (!StartList(dealerStack->GetCard(n), dealerStack->GetMoveList(n - 1)))
      return xErrorTxt("CBlackJackClientTable::AnimCard: Couldn't animate card");
    PlaySample(1);
  }
  if (!IsReconnecting())
    BeginAnimation(1);
  else
    SayHandValue(DEALER);
  return 1;
}

// ---- Chips ----

void CBlackJackClientTable::ChipPoint(XLONG seat, XLONG pile, XLONG& x, XLONG& y) {
  ScreenPoint(scene.ChipPoint(seat, pile), x, y);
}

void CBlackJackClientTable::PilePoint(XLONG seat, XLONG slot, XLONG& x, XLONG& y) {
  if (slot < 9)
    ChipPoint(seat, slot, x, y);
  else
    ScreenPoint(scene.InsurancePoint(seat, 0), x, y);
}

void CBlackJackClientTable::WipePile(XLONG seat, XLONG slot) {
  if (slot < 9)
    pileAmount[seat][slot] = 0;
  else
    insurancePile[seat] = 0;
  feltChanged = 1;
}

void CBlackJackClientTable::WipeInsurancePile(XLONG seat) { WipePile(seat, 9); }

void CBlackJackClientTable::WipePiles(XLONG seat) {
  for (XLONG slot = 0; slot < 10; slot++) WipePile(seat, slot);
  ClearChips(seat);
}

void CBlackJackClientTable::ScreenPoint(const TPoint3D& p, XLONG& x, XLONG& y) {
  x = y = 0;
  xBlackJackProject(cardTable.camera, p, x, y);
}

void CBlackJackClientTable::TagPoint(XLONG seat, XLONG& x, XLONG& y) {
  const XLONG* p = scene.playerIconCoords + (cameraSeat * SEATS + seat) * 2;
  x = p[0] + scene.betRemoveOffset[0];
  y = p[1] + scene.betRemoveOffset[1];
}

void CBlackJackClientTable::DealerPoint(XLONG& x, XLONG& y) {
  x = scene.dealerCoords[cameraSeat * 2];
  y = scene.dealerCoords[cameraSeat * 2 + 1];
}

void CBlackJackClientTable::ClearChips(XLONG seat) {
  for (XLONG& a : pileAmount[seat]) a = 0;
  insurancePile[seat] = 0;
}

XLONG CBlackJackClientTable::RebuildChips(XLONG force) {
  if (!betChanged && !force) return 1;
  betChanged = 0;
  for (XLONG s = 0; s < SEATS; s++) {
    CBlackJackHand& h = hands[s];
    XLONG* piles = pileAmount[s];
    for (XLONG i = 0; i < 9; i++) piles[i] = 0;
    auto put = [&](XDOUBLE amount, XLONG doubled, XLONG shown, XLONG middle) {
      const XLONG whole = shown ? 0 : static_cast<XLONG>(amount);
      if (doubled) {
        piles[middle - 1] = piles[middle + 1] = whole / 2;
      } else {
        piles[middle] = whole;
      }
    };
    if (!h.split) {
      put(h.bet, h.doubled1, h.resultShown[0], 4);
    } else {
      put(h.bet, h.doubled1, h.resultShown[1], 1);
      put(h.betHand2, h.doubled2, h.resultShown[2], 7);
    }
  }
  ComposeFelt();
  return 1;
}

XLONG CBlackJackClientTable::MoveChips(XDOUBLE amount, XLONG x0, XLONG y0, XLONG x1, XLONG y1) {
  if (amount <= 0) return 1;
  chipStack.SetAnimate(1);
  chipStack.StartMove(0, amount, x0, y0, x1, y1);
  if (IsReconnecting()) {
    while (!chipStack.IsDone()) chipStack.Animate();
  }
  return 1;
}

void CBlackJackClientTable::BeginGathering() {
  ClearHandValues();
  for (XLONG s = 0; s < SEATS; s++) hands[s].currentHand = hands[s].split ? 2 : 1;
  clearTop = nullptr;
  clearSeat = 4;
  clearingPhase = 1;
  BeginAnimation(13);
}

void CBlackJackClientTable::ClearHandValues() {
  for (XLONG i = 0; i < 16; i++) {
    valueTexts[i][0] = 0;
    CopyControlText(dialog, ID_VALUE + i, "");
  }
}

// ---- Camera ----

void CBlackJackClientTable::PlaceSeatControls() {
  const XLONG pose = cameraSeat;
  auto place = [&](CDialog* d, XLONG id, const XLONG* xy) {
    if (CControlBase* c = d ? d->GetCtrl(id) : nullptr) c->SetPos(xy[0], xy[1]);
  };
  for (XLONG s = 0; s < SEATS; s++) {
    const XLONG* icon = scene.playerIconCoords + (pose * SEATS + s) * 2;
    place(dialog, ID_ICON + s, icon);
    place(dialog, ID_BUBBLE + s, scene.thinkBubbleCoords + (pose * SEATS + s) * 2);
    const XLONG name[2] = {icon[0] + scene.nameTagOffset[0], icon[1] + scene.nameTagOffset[1]};
    const XLONG cash[2] = {icon[0] + scene.cashTagOffset[0], icon[1] + scene.cashTagOffset[1]};
    place(dialog, ID_NAME + s, name);
    place(dialog, ID_CASH + s, cash);
    if (insuranceDialogs[s]) {
      const XLONG* w = scene.insuranceWindowCoords + (pose * SEATS + s) * 2;
      insuranceDialogs[s]->SetPos(w[0], w[1]);
    }
  }
  for (XLONG i = 0; i < 16; i++)
    place(dialog, ID_VALUE + i, scene.cardValueCoords + (pose * 16 + i) * 2);
  place(dialog, ID_METER, scene.timeOutMeterPos + pose * 2);
}

XLONG CBlackJackClientTable::SetCameraPosition(XLONG seat) {
  if (seat < 0 || seat >= SEATS) return 0;
  ClientUnLoadBitmaps();
  const char* bg = ResFile(10300 + 2 * seat);
  const char* map = ResFile(10301 + 2 * seat);
  background = new CBitmap;
  areaMap = new CBitmap;
  if (!bg || !map || !background->Load(bg, 0) || !areaMap->Load(map, 0))
    return xErrorTxt("CBlackJackClientTable::SetCameraPosition: Couldn't load the table pictures");
  CScreenBase* screen = glb ? glb->activeScreen : nullptr;
  if (screen) screen->MakeScreenFormat(background, 0);
  cameraSeat = seat;
  scene.SetCamera(seat, cardTable.camera);
  PlaceSeatControls();
  // The arrow's places: the five seats, then their second hands.
  TPoint3D a[2 * SEATS], b[2 * SEATS], turn[2 * SEATS];
  for (XLONG i = 0; i < 2 * SEATS; i++) {
    const XDOUBLE* p = scene.arrowCoords + 6 * i;
    a[i] = {p[0], p[1], p[2]};
    b[i] = {p[3], p[4], p[5]};
    turn[i] = {scene.arrowRot[3 * i], scene.arrowRot[3 * i + 1], scene.arrowRot[3 * i + 2]};
  }
  arrow.SetSeatPositions(2 * SEATS, a, b, turn);
  if (!spots.Build(seat, background)) return 0;
  cardTable.SetBackground(background);
  return RebuildChips(1);
}

void CBlackJackClientTable::SpotOff() {
  if (!spotOn) return;
  spots.Off(spots.GetCurrentSeat());
  spotOn = 0;
  RebuildChips(1);
}

void CBlackJackClientTable::SpotOn(XLONG seat) {
  if (spotOn && spots.GetCurrentSeat() != seat) spots.Off(spots.GetCurrentSeat());
  spots.On(seat);
  spotOn = 1;
  RebuildChips(1);
}

// ---- Clearing the table ----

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
  cardTable.SnapStackCard(DEALER, 1);
  SettleCards();
}

void CBlackJackClientTable::SettleCards() {
  // The cards come to rest: they join the felt's picture, where they stay.
  cardTable.ClearDrawList();
  ComposeFelt();
}

XLONG CBlackJackClientTable::ZeroTable() {
  insurancePrepare = hiddenDealt = hiddenShown = betsClosed = rebetDone = 0;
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

// ---- The animations ----

XLONG CBlackJackClientTable::PayOut() {
  XLONG dx, dy;
  DealerPoint(dx, dy);
  for (XLONG s = 0; s < SEATS; s++) {
    CBlackJackHand& h = hands[s];
    if (h.blackjackPaid) continue;
    for (XLONG hand = 1; hand <= (h.split ? 2 : 1); hand++) {
      const XDOUBLE win = hand == 2 ? h.win2 : h.win1;
      const XLONG middle = h.split ? (hand == 2 ? 7 : 1) : 4;
      XLONG x, y;
      ChipPoint(s, middle, x, y);
      if (win > 0) {
        MoveChips(win, dx, dy, x, y);
      } else if ((hand == 2 ? h.betHand2 : h.bet) > 0) {
        MoveChips(hand == 2 ? h.betHand2 : h.bet, x, y, dx, dy);
        // The lost stake leaves the cloth with its move, a doubled one from both places.
        for (XLONG i = middle - 1; i <= middle + 1; i++) WipePile(s, i);
      }
    }
  }
  return 1;
}

XULONG CBlackJackClientTable::WinWaitMs() const {
  const XULONG step = glb && glb->updateTime ? glb->updateTime : CScene3D::DEFAULT_STEP_MS;
  // Never longer than the server waits before the next bets, or their time would be cut.
  return std::min(static_cast<XULONG>(std::max<XLONG>(scene.winWaitTime, 0)) * step,
                  blackjack::RESULT_HOLD_MS);
}

bool CBlackJackClientTable::Holding(XULONG since, XULONG ms) const {
  return !IsReconnecting() && xTimeDiff(since, xGetTime()) < ms;
}

XLONG CBlackJackClientTable::AnimHandler() {
  SkipPointerSteps();
  const TFeltFlush flush(*this);
  CCardTable3D& t = cardTable;
  auto step = [&] {
    t.StepMoves();
    t.Render();
  };
  switch (animationId) {
    case 1:
      step();
      if (t.IsMoving()) return 1;
      SettleCards();
      if (clearingPhase >= 1 && clearingPhase <= 3) {
        BeginAnimation(12 + clearingPhase);
        return 1;
      }
      // The dealer's cards are told as they come; a player's hand at his turn, and here only
      // after a double or while split aces are dealt, so the deal does not wait for every total.
      if (valueSeat == DEALER || afterDouble || splitAces) {
        SayHandValue(valueSeat);
        afterDouble = 0;
      }
      if (sayAfter) {
        sayAfter = 0;
        BeginAnimation(12);
        return 1;
      }
      EndAnimation();
      return 1;
    case 2:
      PayOut();
      resultShownAt = xGetTime();
      BeginAnimation(21);
      return 1;
    case 21: {
      // The round's result stays in view, the dealer's hand and the totals with it, before the
      // cards are gathered.
      if (!chipStack.IsDone()) chipStack.Animate();
      if (Holding(resultShownAt, WinWaitMs())) return 1;
      BeginGathering();
      return 1;
    }
    case 3: {
      XLONG s = activeSeat < SEATS ? activeSeat : 0;
      for (XLONG k = 0; k < SEATS; k++)
        if (hands[k].win1 > 0 && !hands[k].blackjackPaid && hands[k].condition1 == HAND_BLACKJACK)
          s = k;
      // The blackjack is paid from the seat's hand-out point to its bet.
      XLONG x, y, fx, fy;
      ChipPoint(s, 4, x, y);
      ScreenPoint(scene.HandoutPoint(s, 0), fx, fy);
      MoveChips(hands[s].win1, fx, fy, x, y);
      hands[s].blackjackPaid = 1;
      activeSeat = s;
      SpotOff();
      handDoneAt = xGetTime();
      BeginAnimation(24);
      return 1;
    }
    case 24:
      // The blackjack's payment lands; its cards stay with its label and stake until the
      // round's gathering.
      if (!chipStack.IsDone()) chipStack.Animate();
      if (!chipStack.IsDone()) return 1;
      RebuildChips();
      EndAnimation();
      return 1;
    case 25:
      // With no hand left to settle, the dealer's final hand stays in view as a result does
      // before it is gathered, after a paid blackjack's cards.
      if (Holding(resultShownAt, WinWaitMs())) return 1;
      BeginGathering();
      return 1;
    case 4:
      if (!IsReconnecting() && tableSound.IsPlaying(35) && tableSound.PlayNextInSequence() == 0)
        return 1;
      BeginAnimation(5);
      return 1;
    case 5: {
      XLONG dx, dy;
      DealerPoint(dx, dy);
      for (XLONG s = 0; s < SEATS; s++) {
        CBlackJackHand& h = hands[s];
        if (!h.insured) continue;
        // A lost insurance leaves its pile for the dealer; a won one is laid at its win place.
        XLONG x, y;
        if (hiddenCard >= 0) {
          ScreenPoint(scene.InsurancePoint(s, 1), x, y);
          MoveChips(h.insuranceWin, dx, dy, x, y);
        } else {
          ScreenPoint(scene.InsurancePoint(s, 0), x, y);
          MoveChips(h.bet / 2, x, y, dx, dy);
        }
        WipeInsurancePile(s);
      }
      RebuildChips(1);
      pendingHidden = 0;
      UpdateCashDisplay();
      EndAnimation();
      return 1;
    }
    case 6:
    case 7:
      if (!IsReconnecting() && tableSound.IsPlaying(12)) return 1;
      if (scanStart) {
        scanStart = 0;
        if (!IsReconnecting())
          StartList(dummyCard, t.GetStack(DEALER)->GetMoveList(scene.maxCards + 2));
      }
      if (ScanFrame()) return 1;
      SettleCards();
      if (!IsReconnecting())
        StartList(dummyCard, t.GetStack(DEALER)->GetMoveList(scene.maxCards + 3));
      BeginAnimation(animationId == 6 ? 18 : 19);
      return 1;
    case 8:
      if (ScanFrame()) return 1;
      SettleDealer();
      PlaySample(35);
      BeginAnimation(4);
      return 1;
    case 9:
      if (ScanFrame()) return 1;
      SettleDealer();
      SayHandValue(DEALER);
      sequence[0] = 38, sequence[1] = 7, sequence[2] = -1;
      if (!IsReconnecting()) {
        played.push_back(38), played.push_back(7);
        tableSound.PlaySequence(sequence);
      }
      BeginAnimation(4);
      return 1;
    case 10:
      if (ScanFrame()) return 1;
      SettleDealer();
      EndAnimation();
      SayHandValue(DEALER);
      if (sayAfter) sayAfter = 0, BeginAnimation(12);
      return 1;
    case 11:
      if (ScanFrame()) return 1;
      SettleDealer();
      sequence[0] = 39, sequence[1] = -1;
      if (!IsReconnecting()) {
        played.push_back(39);
        tableSound.PlaySequence(sequence);
      }
      BeginAnimation(12);
      return 1;
    case 12:
      if (!IsReconnecting() && tableSound.IsSoundOn() && !tableSound.PlayNextInSequence()) return 1;
      EndAnimation();
      return 1;
    case 13:
    case 14:
    case 15: {
      XLONG done = 0;
      if (!GatherStep(animationId, done)) return 0;
      if (!done) return 1;
      if (animationId == 13) {
        clearingPhase = 2;
        BeginAnimation(14);
      } else if (animationId == 14) {
        clearingPhase = 0;
        BeginAnimation(20);
      } else {
        clearingPhase = 0;
        CBlackJackHand& h = hands[activeSeat < SEATS ? activeSeat : 0];
        h.currentHand = handDoneHand;
        const XLONG shown = h.resultShown[h.split ? handDoneHand : 0];
        betChanged = 1;
        if (shown && !h.blackjackPaid) {
          const XLONG middle = h.split ? (handDoneHand == 2 ? 7 : 1) : 4;
          XLONG x, y, dx, dy;
          ChipPoint(h.seat, middle, x, y);
          DealerPoint(dx, dy);
          MoveChips(handDoneHand == 2 ? h.betHand2 : h.bet, x, y, dx, dy);
          RebuildChips();
          BeginAnimation(17);
        } else {
          RebuildChips();
          EndAnimation();
        }
      }
      return 1;
    }
    case 16: {
      for (XLONG s = 0; s < SEATS; s++) {
        if (!refused[s]) continue;
        XLONG x, y, tx, ty;
        ChipPoint(s, 4, x, y);
        TagPoint(s, tx, ty);
        MoveChips(hands[s].bet, x, y, tx, ty);
        hands[s].bet = 0;
        refused[s] = 0;
        PlaySample(36);
      }
      betChanged = 1;
      RebuildChips();
      UpdatePlayers();
      EndAnimation();
      return 1;
    }
    case 17:
      if (!chipStack.IsDone()) chipStack.Animate();
      if (chipStack.IsDone()) EndAnimation();
      return 1;
    case 18:
    case 19: {
      if (ScanFrame()) return 1;
      SettleCards();
      const XLONG M = scene.maxCards;
      CCardStack3D* d = t.GetStack(DEALER);
      const XLONG card = animationId == 18 ? hiddenCard : scanCard;
      if (card < 0) {
        BeginAnimation(animationId == 18 ? 8 : 11);
        StartList(dummyCard, d->GetMoveList(M + 4));
      } else {
        d->AddCard(card);
        CObject3D* o = d->GetCard(d->GetNumCards());
        o->SetPosition(dummyCard->position.x, dummyCard->position.y, dummyCard->position.z);
        o->SetRotation(dummyCard->rotation.x, dummyCard->rotation.y, dummyCard->rotation.z);
        t.RemoveObject(dummyCard);
        hiddenShown = 1;
        BeginAnimation(animationId == 18 ? 9 : 10);
        StartList(o, d->GetMoveList(M + 5));
      }
      return 1;
    }
    case 23: {
      // A hand that ended early (a bust) stays on the felt long enough to read the card that
      // ended it, before its cards are gathered and its stake goes.
      if (Holding(handDoneAt, HAND_DONE_HOLD_MS)) return 1;
      CBlackJackHand& h = hands[activeSeat < SEATS ? activeSeat : 0];
      h.resultShown[h.split ? handDoneHand : 0] = 1;
      // Its total leaves with its cards: no "BUST!" stands over an empty place.
      if (activeSeat < SEATS) {
        const XLONG control = ValueControl(activeSeat);
        valueTexts[control - ID_VALUE][0] = 0;
        CopyControlText(dialog, control, "");
      }
      clearingPhase = 3;
      BeginAnimation(15);
      return 1;
    }
    case 22:
      if (!chipStack.IsDone()) chipStack.Animate();
      if (chipStack.IsDone()) BeginAnimation(20);
      return 1;
    case 20: {
      // Seat after seat, the chips still on the table leave the cloth for the player's tag.
      for (; handOutSeat < SEATS; handOutSeat++) {
        const XLONG s = handOutSeat;
        XDOUBLE onTable = 0;
        for (XLONG i = 0; i < 9; i++) onTable += pileAmount[s][i];
        WipePiles(s);
        hands[s].insured = 0;
        if (onTable > 0) {
          XLONG x, y, tx, ty;
          ChipPoint(s, 4, x, y);
          TagPoint(s, tx, ty);
          chipStack.SetSteps(20);
          MoveChips(onTable, x, y, tx, ty);
          handOutSeat++;
          BeginAnimation(22);
          return 1;
        }
      }
      handOutSeat = 0;
      roundRunning = 0;
      EndAnimation();
      return 1;
    }
    default:
      EndAnimation();
      return 1;
  }
}
