// The blackjack chips: where each seat's piles, tag and the dealer lie on the screen, the piles
// rebuilt and wiped, and chips flown between them.
#include "std/blackjack/blackjackclient.h"
#include "std/main/dialogtext.h"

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
      // A split hand's circle has no room for two piles a hand: doubled, its stake grows.
      put(h.bet, 0, h.resultShown[1], 1);
      put(h.betHand2, 0, h.resultShown[2], 7);
    }
  }
  ComposeFelt();
  return 1;
}

XLONG CBlackJackClientTable::MoveChips(XDOUBLE amount, XLONG x0, XLONG y0, XLONG x1, XLONG y1) {
  if (amount <= 0) return 1;
  // With every flight taken the first gives way: the table never has more piles than flights.
  CChipStack* flight = &chipFlights[0];
  for (CChipStack& f : chipFlights)
    if (f.IsDone()) {
      flight = &f;
      break;
    }
  flight->SetAnimate(1);
  flight->StartMove(0, amount, x0, y0, x1, y1);
  if (IsReconnecting()) {
    while (!flight->IsDone()) flight->Animate();
  }
  return 1;
}

bool CBlackJackClientTable::ChipsFlying() const {
  for (const CChipStack& f : chipFlights)
    if (!f.IsDone()) return true;
  return false;
}

void CBlackJackClientTable::FlyChips() {
  for (CChipStack& f : chipFlights) f.Animate();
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
