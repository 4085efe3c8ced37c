/*
 * Runs one seat's draw-poker hand on the server: DealFirst deals five cards from a refilled deck,
 * and DealFinal redraws the unheld ones. DealFinal books bet and win against the user's database
 * cash before the owner table broadcasts the result. The state goes NO_PLAYER after Clear, READY
 * to DEALT in DealFirst, and DEALT back to READY in DealFinal. A player who cannot pay, or whose
 * cash call or booking fails, gets CrashUser while the method still returns 1; error returns are
 * for machine faults. SaveMachine and LoadMachine use one field order through the owner table's
 * stream.
 */
#include "std/drawpoker/drawpokerservermachine.h"

#include <cinttypes>

#include "corvex/core/error.h"
#include "std/drawpoker/drawpokerservertable.h"
#include "std/table/tablealloc.h"

CDrawpokerServerMachine::CDrawpokerServerMachine(CDrawpokerServerTable* ownerTable, XLONG seatIndex,
                                                 CDBConnBase* db, CPokerCalc* calc)
    : CDrawpokerRules(calc), owner(ownerTable), database(db), seat(seatIndex) {
  // The deck is created on the first Clear and reused by later ones.
  Clear();
}

// Refills the deck, turns all cards to backs (-1), zeroes bet, credits and holds, and zeroes the
// table's credits and virtual money for the seat. Only a deck that cannot be made returns an
// error.
XLONG CDrawpokerServerMachine::Clear() {
  if (!deck) {
    deck = TableNew<CCardDeck>();
    if (!deck) return xErrorTxt("CDrawpokerServerMachine::Clear(), unable to create deck!");
    // Hosted tables draw from the cryptographic source, offline ones from xRand.
    deck->SetRandom(owner ? owner->GetRandom() : nullptr);
    if (!deck->Init(1))
      return xErrorTxt("CDrawpokerServerMachine::Clear(), unable to create deck!");
  }
  deck->Refill();
  for (XLONG& c : cards) c = -1;
  bet = 0;
  credits = 0;
  state = STATE_NO_PLAYER;
  holdFlags = 0;
  if (owner) {
    owner->SetCredits(seat, 0);
    owner->SetVirtualMoney(seat, 0.0);
  }
  return 1;
}

// True only when the call was made and reported success; without a database the call counts as
// failed. On failure, cash is 0, the table's database errors are drained under a message naming
// the call, and CrashUser is called.
bool CDrawpokerServerMachine::ReadCash(XULONG user, XDOUBLE& cash) {
  XLONG result = 0;
  const XLONG called = database ? database->GetUserCash(user, cash, result) : 0;
  if (called && result) return true;
  owner->DrainDbErrors(
      called ? "CDrawpokerServerMachine::MakeTransaction() [getusercash], db call returned error:%s"
             : "CDrawpokerServerMachine::MakeTransaction() [getusercash], db call failed:%s");
  owner->CrashUser(user);
  cash = 0.0;
  return false;
}

// Needs READY and an owner table. The bet is only checked against cash here, not debited, because
// MakeTransaction books it in DealFinal. With coin value 0.25, a 5-coin bet needs 1.25 cash.
XLONG CDrawpokerServerMachine::DealFirst(XLONG newBet, XLONG newCredits) {
  if (state != STATE_READY)
    return xErrorTxt("CDrawpokerServerMachine::DealFirst(), machine in wrong state!");
  if (!owner) return xErrorTxt("CDrawpokerServerMachine::DealFirst(), got no owner table!");
  // The stake is checked before the hand is shown: a player who cannot pay sees no cards.
  const XULONG user = owner->GetUserId(seat);
  XDOUBLE cash = 0.0;
  if (!ReadCash(user, cash)) return 1;
  if (newBet * owner->GetCoinValue() > cash) {
    xErrorf("CDrawpokerServerMachine::MakeTransaction(), playerId %" PRIu32
            " tried to play without money!",
            user);
    owner->CrashUser(user);
    return 1;
  }
  bet = newBet;
  credits = newCredits;
  // Every hand is dealt from a refilled deck, and a negative draw is an error.
  deck->Refill();
  for (XLONG& c : cards) {
    c = deck->Draw();
    if (c < 0) return xErrorTxt("CDrawpokerServerMachine::DealFirst(), unable to draw a card!");
  }
  const XLONG winId = EvaluateHand(cards);
  // A reconnect replays only this hand.
  owner->PurgePlayerFromPacketLog(user);
  if (!owner->BrCastDealFirst(seat, bet, credits, winId, cards))
    return xErrorTxt("CDrawpokerServerMachine::DealFirst(), unable to broadcast dealfirst result!");
  // The state becomes DEALT only after the broadcast succeeds.
  state = STATE_DEALT;
  return 1;
}

// HOLD_CARD1 marks card 0, and each next card is one bit lower. Unheld cards are redrawn from the
// same deck, so no dealt card comes back.
XLONG CDrawpokerServerMachine::DealFinal(XLONG flags) {
  if (state != STATE_DEALT)
    return xErrorTxt("CDrawpokerServerMachine::DealFinal(), machine in wrong state!");
  if (flags < 0 || flags > HOLD_ALL)
    return xErrorTxt("CDrawpokerServerMachine::DealFinal(), error in holdflags!");
  for (XLONG i = 0; i < NUM_CARDS; ++i) {
    if (flags & (HOLD_CARD1 >> i)) continue;
    cards[i] = deck->Draw();
    if (cards[i] < 0)
      return xErrorTxt("CDrawpokerServerMachine::DealFinal(), unable to draw a card!");
  }
  const XLONG winId = EvaluateHand(cards);
  const XLONG won = GetWonCoins(winId, bet);
  const XLONG newCredits = credits + won;
  // READY is set before booking, so a hand that was not booked still leaves the machine ready,
  // with credits unchanged.
  state = STATE_READY;
  // Booked before shown: a hand whose bet could not be taken is never shown as paid.
  XLONG booked = 0;
  if (!MakeTransaction(bet, won, &booked))
    return xErrorTxt("CDrawpokerServerMachine::DealFinal(), unable to make transaction!");
  // An unbooked hand returns 1 with no broadcast.
  if (!booked) return 1;
  credits = newCredits;
  if (!owner->BrCastDealFinal(seat, credits, winId, won, cards))
    return xErrorTxt("CDrawpokerServerMachine::DealFinal(), unable to broadcast dealfinal result!");
  // Bet and holds are cleared only after a successful broadcast.
  bet = 0;
  holdFlags = 0;
  return 1;
}

// A debit books the bet under REASON_BET and a credit books the win under REASON_WIN. On failure
// it traces both coin counts and drains errors under a message that tells a failed call from an
// error result, then calls CrashUser.
bool CDrawpokerServerMachine::Book(bool debit, XULONG user, XDOUBLE amount, XLONG betCoins,
                                   XLONG wonCoins) {
  XLONG result = 0;
  const XLONG called = debit ? database->DecUserCash(user, amount, REASON_BET, result)
                             : database->IncUserCash(user, amount, REASON_WIN, result);
  if (called && result) return true;
  const char* call = debit ? "decusercash" : "incusercash";
  xErrorf("CDrawpokerServerMachine::MakeTransaction() [%s] (pId=%" PRIu32
          ";userGain=%d;userLoose=%d)",
          call, user, static_cast<int>(wonCoins), static_cast<int>(betCoins));
  if (!called) {
    owner->DrainDbErrors(debit ? "CDrawpokerServerMachine::MakeTransaction() [decusercash], db "
                                 "call failed and returned error:%s"
                               : "CDrawpokerServerMachine::MakeTransaction() [incusercash], db "
                                 "call failed and returned error:%s");
  } else {
    owner->DrainDbErrors(
        debit ? "CDrawpokerServerMachine::MakeTransaction() [decusercash], db call returned "
                "error:%s"
              : "CDrawpokerServerMachine::MakeTransaction() [incusercash], db call returned "
                "error:%s");
  }
  owner->CrashUser(user);
  return false;
}

// Converts coins to money by coin value and checks the bet against freshly read cash. Zero amounts
// are skipped. The table's credits change by won minus bet only after the commit. With coin value
// 0.5, bet 2 and win 10, it debits 1.0, credits 5.0 and adds 8 credits. *booked stays 0 on every
// player-level failure.
XLONG CDrawpokerServerMachine::MakeTransaction(XLONG betCoins, XLONG wonCoins, XLONG* booked) {
  if (booked) *booked = 0;
  if (!owner) return xErrorTxt("CDrawpokerServerMachine::MakeTransaction, got no owner table!");
  const XDOUBLE coinValue = owner->GetCoinValue();
  const XDOUBLE winMoney = wonCoins * coinValue;
  const XDOUBLE betMoney = betCoins * coinValue;
  const XULONG user = owner->GetUserId(seat);
  XDOUBLE cash = 0.0;
  // A cash that cannot be read books nothing: the player is crashed.
  if (!ReadCash(user, cash)) return 1;
  if (betMoney > cash) {
    xErrorf("CDrawpokerServerMachine::MakeTransaction(), playerId %" PRIu32
            " tried to play without money!",
            user);
    owner->CrashUser(user);
    return 1;
  }
  // No credit follows a debit that failed; the bet and the win are stored together or not at all.
  CDbBookingStep step(database);
  if (betMoney != 0.0 && !Book(true, user, betMoney, betCoins, wonCoins)) return 1;
  if (winMoney != 0.0 && !Book(false, user, winMoney, betCoins, wonCoins)) return 1;
  if (!step.Commit()) {
    owner->DrainDbErrors("CDrawpokerServerMachine::MakeTransaction(), bookings not stored:%s");
    owner->CrashUser(user);
    return 1;
  }
  owner->SetCredits(seat, owner->GetCredits(seat) - betCoins + wonCoins);
  owner->UpDateVirtualMoney(seat);
  if (booked) *booked = 1;
  return 1;
}

// Returns 1 without touching any member.
XLONG CDrawpokerServerMachine::MachineHandler() {
  // Nothing runs on its own between requests; an unknown state is only traced.
  return 1;
}

// Writes credits, state, bet, deck, five cards and holds, in the order LoadMachine reads them; the
// first failed write ends the chain.
XLONG CDrawpokerServerMachine::SaveMachine() {
  XLONG ok = owner->SSPutLong(credits) && owner->SSPutLong(state) && owner->SSPutLong(bet) &&
             deck->Save(owner);
  for (const XLONG c : cards) ok = ok && owner->SSPutLong(c);
  return ok && owner->SSPutLong(holdFlags);
}

// Reads every field into locals and checks state, bet, credits, holds and cards before assigning
// any of them. A rejected record keeps the old fields, except the deck, which Load has already
// read.
XLONG CDrawpokerServerMachine::LoadMachine() {
  XLONG c = 0, s = 0, b = 0, h = 0, hand[NUM_CARDS];
  if (!owner->SSGetLong(c) || !owner->SSGetLong(s) || !owner->SSGetLong(b) || !deck->Load(owner))
    return xErrorTxt("CDrawpokerServerMachine::LoadMachine(), unable to read the machine!");
  for (XLONG& card : hand)
    if (!owner->SSGetLong(card))
      return xErrorTxt("CDrawpokerServerMachine::LoadMachine(), unable to read the machine!");
  if (!owner->SSGetLong(h))
    return xErrorTxt("CDrawpokerServerMachine::LoadMachine(), unable to read the machine!");
  if (s < STATE_NO_PLAYER || s > STATE_DEALT)
    return xErrorf("CDrawpokerServerMachine::LoadMachine(), illegal state %d!", s);
  if (b < 0 || b > MAX_BET)
    return xErrorf("CDrawpokerServerMachine::LoadMachine(), illegal bet %d!", b);
  if (c < 0) return xErrorf("CDrawpokerServerMachine::LoadMachine(), illegal credits %d!", c);
  if (h < 0 || h > HOLD_ALL)
    return xErrorf("CDrawpokerServerMachine::LoadMachine(), illegal holdflags %d!", h);
  for (XLONG i = 0; i < NUM_CARDS; ++i) {
    // Each card is -1 (a back) or a deck index. A non-negative card may not repeat, but backs may.
    if (hand[i] < -1 || hand[i] >= CCardDeck::CARDS)
      return xErrorf("CDrawpokerServerMachine::LoadMachine(), illegal card %d!", hand[i]);
    for (XLONG j = 0; j < i; ++j)
      if (hand[i] >= 0 && hand[i] == hand[j])
        return xErrorf("CDrawpokerServerMachine::LoadMachine(), card %d twice!", hand[i]);
  }
  credits = c;
  state = s;
  bet = b;
  for (XLONG i = 0; i < NUM_CARDS; ++i) cards[i] = hand[i];
  holdFlags = h;
  return 1;
}
