// The blackjack cards as they are dealt: each card's animation, the hands' values and the
// dealer's words on them.
#include <cstdio>

#include "std/blackjack/blackjackclient.h"
#include "std/main/dialogtext.h"
#include "std/table/cardstack3d.h"

// Maps a seat to the index of its value label among the 16 value labels. The dealer uses ID_VALUE
// + 5 and an unsplit seat uses ID_VALUE + seat. A split seat uses ID_VALUE + 6 + seat for its
// first hand and ID_VALUE + 11 + seat for its second, so seat 3's second hand is ID_VALUE + 14.
XLONG CBlackJackClientTable::ValueControl(XLONG seat) const {
  if (seat == DEALER) return ID_VALUE + 5;
  const CBlackJackHand& h = hands[seat];
  if (!h.split) return ID_VALUE + seat;
  return (h.currentHand == 2 ? ID_VALUE + 11 : ID_VALUE + 6) + seat;
}

// Builds v from the current hand's soft and hard totals and its card count, then writes v's text
// to the label chosen by ValueControl. An empty hand returns false and leaves the label as it was.
bool CBlackJackClientTable::ShowHandValue(XLONG seat, bool done, TBlackJackHandValue& v) {
  CBlackJackHand& h = hands[seat];
  XLONG soft, hard;
  h.Totals(soft, hard);
  XLONG cards[64];
  const XLONG n = h.Cards(cards, 64);
  if (!n) return false;
  v = BlackJackHandValue(soft, hard, n, seat == DEALER, h.split, done);
  const XLONG control = ValueControl(seat);
  snprintf(valueTexts[control - ID_VALUE], sizeof valueTexts[0], "%s", v.text);
  CopyControlText(dialog, control, valueTexts[control - ID_VALUE]);
  // A busted hand's turn is over: the arrow leaves it at once, as it never comes to one.
  if (seat < SEATS && hard > 21 && arrow.GetSeat() == ArrowPlace(seat, h.split ? h.currentHand : 0))
    arrow.Stop();
  PlaceTotals();
  return true;
}

void CBlackJackClientTable::SayHandValue(XLONG seat, bool done) {
  TBlackJackHandValue v{};
  // With no words to say (said[0] negative) or while reconnecting, only the label is updated and
  // nothing is played.
  if (!ShowHandValue(seat, done, v) || v.said[0] < 0 || IsReconnecting()) return;
  // The dealer's blackjack was announced with the insurance result.
  if (seat == DEALER && v.said[0] == 38 && hiddenCard >= 0) return;
  // Up to three sound ids are copied and followed by -1; the loop stops at the first negative, so
  // said = {a, b, -1} plays and records two ids.
  for (XLONG i = 0; i < 3; i++) sequence[i] = v.said[i];
  sequence[3] = -1;
  for (XLONG i = 0; sequence[i] >= 0; i++) played.push_back(sequence[i]);
  tableSound.PlaySequence(sequence);
  sayAfter = 1;
}

void CBlackJackClientTable::ShowPlayedOutValue(XLONG seat, XLONG hand) {
  if (seat >= SEATS) return;
  CBlackJackHand& h = hands[seat];
  const XLONG current = h.currentHand;
  // Selects the asked hand for a moment so that ValueControl and Totals read it; an unsplit seat
  // always reads hand 1. The seat's own current hand is restored below.
  h.currentHand = h.split ? hand : 1;
  const XLONG control = ValueControl(seat);
  XLONG soft, hard;
  h.Totals(soft, hard);
  XLONG cards[64];
  const XLONG n = h.Cards(cards, 64);
  // A total taken away on purpose (the pair's at a split) stays away.
  if (n && valueTexts[control - ID_VALUE][0]) {
    // The dealer flag is false and done is true, giving the final wording for a player's hand
    // whose play is over.
    const TBlackJackHandValue v = BlackJackHandValue(soft, hard, n, false, h.split, true);
    snprintf(valueTexts[control - ID_VALUE], sizeof valueTexts[0], "%s", v.text);
    CopyControlText(dialog, control, valueTexts[control - ID_VALUE]);
  }
  h.currentHand = current;
  PlaceTotals();
}

void CBlackJackClientTable::ShowPlayedOutValues() {
  // Runs once for each seat, and twice for a split seat (hands 1 and 2).
  for (XLONG s = 0; s < SEATS; s++)
    for (XLONG hand = 1; hand <= (hands[s].split ? 2 : 1); hand++) ShowPlayedOutValue(s, hand);
}

void CBlackJackClientTable::ShowPushWords() {
  for (XLONG s = 0; s < SEATS; s++) {
    CBlackJackHand& h = hands[s];
    const XLONG current = h.currentHand;
    for (XLONG hand = 1; hand <= (h.split ? 2 : 1); hand++) {
      // Only a pushed hand gets the PUSH wording. It shows the soft total if that is at most 21,
      // else the hard one: soft 27 and hard 17 give "17 PUSH".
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
  PlaceTotals();
}

XLONG CBlackJackClientTable::AnimCard(XLONG seat, XLONG card) {
  const XLONG M = scene.maxCards;
  CCardStack3D* dealerStack = cardTable.GetStack(DEALER);
  lastSeatDealt = seat;
  if (seat < SEATS) {
    CBlackJackHand& h = hands[seat];
    // The card count is taken before this card is added, so a hand already holding one card passes
    // the active seat to the dealer, except when aces are split.
    if (h.Count() == 1 && !splitAces) activeSeat = DEALER;
    CCardStack3D* st = h.Current();
    if (!st || !st->AddCard(card))
      return xErrorTxt("CBlackJackClientTable::AnimCard: Couldn't animate card");
    const XLONG n = st->GetNumCards();
    // Cards are numbered from 1, so the new card n rides move list n - 1, the path to its place.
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
  // A card of -1 is the dealer's face-down card: dummyCard rides list M, and nothing is added to
  // the dealer's stack.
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
  // With one dealer card down, this card is the hidden one turned up. The spotlight goes off,
  // players' final totals show and dummyCard is removed; the card is then added as number 2 and
  // turned over by list M + 1.
  if (dealerStack->GetNumCards() == 1) {
    // The hidden card is turned where it lies.
    SpotOff();
    cardTable.SnapStackCard(DEALER, 1);
    hiddenShown = 1;
    SlideAction(0);
    ShowPlayedOutValues();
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
  // A reconnect skips the animation and updates the value label at once.
  if (!IsReconnecting())
    BeginAnimation(1);
  else
    SayHandValue(DEALER);
  return 1;
}
