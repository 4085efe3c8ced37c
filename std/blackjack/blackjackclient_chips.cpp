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
    ScreenPoint(scene.InsurancePoint(seat, slot - 9), x, y);
}

void CBlackJackClientTable::WipePile(XLONG seat, XLONG slot) {
  if (slot < 9)
    pileAmount[seat][slot] = 0;
  else if (slot == 9)
    insurancePile[seat] = 0;
  else
    insuranceWinPile[seat] = 0;
  feltChanged = 1;
}

void CBlackJackClientTable::WipeInsurancePile(XLONG seat) { WipePile(seat, 9); }

void CBlackJackClientTable::WipePiles(XLONG seat) {
  for (XLONG slot = 0; slot < 11; slot++) WipePile(seat, slot);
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
  for (XDOUBLE& a : pileAmount[seat]) a = 0;
  insurancePile[seat] = 0;
  insuranceWinPile[seat] = 0;
}

XLONG CBlackJackClientTable::RebuildChips(XLONG force) {
  if (!betChanged && !force) return 1;
  betChanged = 0;
  for (XLONG s = 0; s < SEATS; s++) {
    CBlackJackHand& h = hands[s];
    XDOUBLE* piles = pileAmount[s];
    for (XLONG i = 0; i < 9; i++) piles[i] = 0;
    // A landed win lies on its hand's middle place: on the stake, or between a double's halves.
    auto put = [&](XDOUBLE amount, XLONG doubled, XLONG place, XLONG middle, XDOUBLE win) {
      if (h.resultShown[place]) return;
      const XLONG whole = static_cast<XLONG>(amount);
      if (doubled) {
        piles[middle - 1] = piles[middle + 1] = whole / 2;
      } else {
        piles[middle] = whole;
      }
      if (h.winLanded[place]) piles[middle] += win;
    };
    if (!h.split) {
      put(h.bet, h.doubled1, 0, 4, h.win1);
    } else {
      // A split hand's circle has no room for two piles a hand: doubled, its stake grows.
      put(h.bet, 0, 1, 1, h.win1);
      put(h.betHand2, 0, 2, 7, h.win2);
    }
    insuranceWinPile[s] = h.insured && h.insuranceLanded ? h.insuranceWin : 0;
  }
  ComposeFelt();
  return 1;
}

XLONG CBlackJackClientTable::MoveChips(XDOUBLE amount, XLONG x0, XLONG y0, XLONG x1, XLONG y1,
                                       TLanding land) {
  if (amount <= 0) return 1;
  // With every flight taken the first gives way, its chips arriving at once: the table never
  // has more piles than flights.
  XLONG f = 0;
  while (f < FLIGHTS && !chipFlights[f].IsDone()) f++;
  if (f == FLIGHTS) Arrive(f = 0);
  CChipStack* flight = &chipFlights[f];
  flight->SetAnimate(1);
  flight->StartMove(0, amount, x0, y0, x1, y1);
  landings[f] = flight->IsDone() ? TLanding{} : land;
  if (IsReconnecting()) {
    while (!flight->IsDone()) flight->Animate();
    Land(f);
  }
  return 1;
}

void CBlackJackClientTable::Land(XLONG flight) {
  const TLanding land = landings[flight];
  landings[flight] = {};
  if (land.seat < 0 || land.seat >= SEATS) return;
  CBlackJackHand& h = hands[land.seat];
  if (land.place == INSURANCE_PLACE)
    h.insuranceLanded = 1;
  else
    h.winLanded[land.place] = 1;
  betChanged = 1;
  RebuildChips();
  // A win lies higher than the stake it joins.
  PlaceTotals();
}

void CBlackJackClientTable::Arrive(XLONG f) {
  CChipStack& flight = chipFlights[f];
  if (flight.IsDone()) return;
  flight.SetAnimate(0);
  flight.Animate();
  flight.SetAnimate(1);
  Land(f);
}

void CBlackJackClientTable::LandAll() {
  for (XLONG f = 0; f < FLIGHTS; f++) Arrive(f);
}

bool CBlackJackClientTable::ChipsFlying() const {
  for (const CChipStack& f : chipFlights)
    if (!f.IsDone()) return true;
  return false;
}

void CBlackJackClientTable::FlyChips() {
  for (XLONG f = 0; f < FLIGHTS; f++) {
    if (chipFlights[f].IsDone()) continue;
    chipFlights[f].Animate();
    if (chipFlights[f].IsDone()) Land(f);
  }
}

void CBlackJackClientTable::BeginGathering() {
  // No win is left in the air while the cards go: it lies on its place for the player's tag.
  LandAll();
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
