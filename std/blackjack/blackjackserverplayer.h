#pragma once
// One seat of the blackjack server table, or its dealer: the bets, the two hands of a split, the
// double, insurance and closed marks, and the settlement of a hand with its bookings and its
// "TwentyonePlayerWin" chunk.
#include "corvex/core/types.h"
#include "std/blackjack/blackjackbetcheck.h"
#include "std/blackjack/blackjackcards.h"

class CBlackJackServerTable;

class CBlackJackServerPlayer {
public:
  static constexpr XLONG MAX_CARDS = 20;

  // Booking reasons of the database.
  enum : XLONG {
    REASON_STAKE_HAND1 = 50,
    REASON_STAKE_HAND2 = 51,
    REASON_DOUBLE_HAND1 = 52,
    REASON_DOUBLE_HAND2 = 53,
    REASON_PAYOUT_HAND1 = 54,
    REASON_PAYOUT_HAND2 = 55,
    REASON_INSURANCE = 56
  };
  // "WinCondition" of a settled hand.
  enum : XLONG { LOST = 0, WON = 1, PUSH = 2, BLACKJACK = 3 };

  CBlackJackServerPlayer() { Reset(); }

  void Attach(CBlackJackServerTable* owner, XLONG seatNumber);
  void Reset();

  // ---- Cards ----
  XLONG AddCard(XLONG card);
  // Value index (card mod 13) of the n-th card of hand 1, counted from 1; -1 outside.
  XLONG GetCardValue(XLONG n) const;
  // Totals of the current hand: the hard one counts every ace 1, the soft one its first ace 11.
  void GetTotals(XLONG& soft, XLONG& hard) const;
  XLONG GetCardCount() const;
  XLONG HasBlackjack() const;
  XLONG CanDouble() const { return GetCardCount() == 2; }
  XLONG CanSplit() const;
  // 1 when the two cards split were aces.
  XLONG Split();
  void SetCurrentHand(XLONG hand) { currentHand = hand; }
  XLONG GetCurrentHand() const { return currentHand; }
  XLONG IsSplit() const { return split; }
  void SetDoubled(XLONG hand);
  XLONG IsDoubled(XLONG hand) const { return hand == 2 ? doubled2 : doubled1; }
  void CloseHand();
  XLONG IsClosed() const;
  // Cards of hand 1 or 2 and their count.
  const XLONG* Cards(XLONG hand) const { return hand == 2 ? cards2 : cards1; }
  XLONG Count(XLONG hand) const { return hand == 2 ? count2 : count1; }

  // ---- Money ----
  // Both bets, and half the first when insured.
  XDOUBLE GetStake();
  XDOUBLE GetBet() const { return bet; }
  XDOUBLE GetBetHand2() const { return betHand2; }
  // The bet of the current hand.
  XDOUBLE GetHandBet() const { return IsOnHand2() ? betHand2 : bet; }
  void SetHandBet(XDOUBLE amount) { (IsOnHand2() ? betHand2 : bet) = amount; }
  void SetBetHand2(XDOUBLE amount) { betHand2 = amount; }
  // Withdraws the bet (below the table minimum).
  void WithdrawBet() {
    bet = 0.0;
    finalFlag = 0;
  }
  XLONG GetFinalFlag() const { return finalFlag; }
  XLONG IsInsured() const { return insured; }
  XLONG HasAnsweredInsurance() const { return insuranceAnswered; }
  XDOUBLE GetInsuranceResult() const { return insuranceResult; }

  // Reads the "TwentyonePlayerBet" chunk the table has entered; 0 when it cannot be read or
  // the cash is unknown (the table then crashes the user).
  XLONG GetIncomingBets();
  // The seat's "TwentyonePlayerTableInfo" chunk; with `send` in a packet of its own.
  XLONG SendTableToPlayers(XLONG send, XLONG success);
  void SetInsurance(XLONG wanted);
  XLONG SendInsurance(XLONG pays);
  // Settles the current hand against the dealer's totals, books it and adds its chunk.
  XLONG SendWin(XLONG dealerSoft, XLONG dealerHard, XLONG dealerCards);

  // ---- Reconnect store ----
  XLONG SaveVariables();
  // Refuses a record that cannot be this seat's (with a text); the object is then reset.
  XLONG LoadVariables();

private:
  bool IsOnHand2() const { return split && currentHand == 2; }
  XULONG User() const;
  // The user's cash, or false after recording the database's texts with `format`.
  bool ReadCash(XDOUBLE& cash, const char* format);
  // Books one amount; false when the database did not.
  bool Book(bool credit, XDOUBLE amount, XLONG reason);

  XDOUBLE bet;
  XDOUBLE betHand2;
  XLONG doubled1;
  XLONG doubled2;
  XDOUBLE stake;
  XLONG split;
  XLONG currentHand;
  XLONG seat = 0;
  XLONG finalFlag;
  XLONG cards1[MAX_CARDS];
  XLONG cards2[MAX_CARDS];
  XLONG count1;
  XLONG count2;
  XLONG insured;
  XLONG insuranceAnswered;
  XDOUBLE insuranceResult;
  XLONG closed1;
  XLONG closed2;
  CBlackJackServerTable* table = nullptr;
  CBlackJackBetChecker checker;
};
