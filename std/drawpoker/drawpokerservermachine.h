#pragma once
// The server side of one video-poker machine: the seat's hand, bet and credits. It deals five
// cards from a fresh deck, replaces the cards not held, pays by the jacks-or-better table and
// books bet and win on the player's account before its table shows the final hand.
#include "corvex/core/db/dbconn.h"
#include "corvex/core/types.h"
#include "std/drawpoker/drawpokerrules.h"
#include "std/table/carddeck.h"

class CDrawpokerServerTable;

class CDrawpokerServerMachine : public CDrawpokerRules {
public:
  enum : XLONG { STATE_NO_PLAYER, STATE_READY, STATE_DEALT };
  // Hold flag of card 1; card 5 is bit 0.
  static constexpr XLONG HOLD_CARD1 = 16;
  static constexpr XLONG HOLD_ALL = 31;
  // Reason codes of the bookings.
  static constexpr XLONG REASON_BET = 200;
  static constexpr XLONG REASON_WIN = 201;

  CDrawpokerServerMachine(CDrawpokerServerTable* owner, XLONG seat, CDBConnBase* database,
                          CPokerCalc* evaluator);
  ~CDrawpokerServerMachine() { delete deck; }
  CDrawpokerServerMachine(const CDrawpokerServerMachine&) = delete;
  CDrawpokerServerMachine& operator=(const CDrawpokerServerMachine&) = delete;

  // Empties the machine (state 0) and the seat's credits and virtual money on the table.
  XLONG Clear();
  // The deal, in state 1; a bet worth more than the player's cash crashes him and deals nothing.
  XLONG DealFirst(XLONG bet, XLONG credits);
  // The draw, in state 2: the cards not held are replaced, the hand is booked, then shown.
  XLONG DealFinal(XLONG holdFlags);
  // Books the bet (reason 200) and the win (reason 201). A refused or failed call crashes the
  // player and books nothing more; `booked` (when given) says whether every booking went through.
  XLONG MakeTransaction(XLONG betCoins, XLONG wonCoins, XLONG* booked = nullptr);
  XLONG MachineHandler();
  // The machine's part of the table's variable store for a reconnect.
  XLONG SaveMachine();
  // Reads what SaveMachine wrote; a value no machine can hold is refused and nothing is taken.
  XLONG LoadMachine();

  XLONG GetState() const { return state; }
  void SetState(XLONG s) { state = s; }
  XLONG GetBet() const { return bet; }
  XLONG GetCredits() const { return credits; }
  XLONG GetHoldFlags() const { return holdFlags; }
  void SetHoldFlags(XLONG flags) { holdFlags = flags; }
  XLONG GetCard(XLONG i) const { return cards[i]; }
  XLONG GetSeat() const { return seat; }
  bool HasDeck() const { return deck != nullptr; }

private:
  // The cash of the seat's player; a failed read records the database texts and crashes him.
  bool ReadCash(XULONG user, XDOUBLE& cash);
  // One booking; a failure records its texts and crashes the player.
  bool Book(bool debit, XULONG user, XDOUBLE amount, XLONG betCoins, XLONG wonCoins);

  XLONG credits = 0;
  CDrawpokerServerTable* owner;
  CDBConnBase* database;
  CCardDeck* deck = nullptr;
  XLONG holdFlags = 0;
  XLONG cards[NUM_CARDS] = {-1, -1, -1, -1, -1};
  XLONG bet = 0;
  XLONG seat;
  XLONG state = STATE_NO_PLAYER;
};
