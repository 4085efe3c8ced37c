#pragma once
// The blackjack game on the server side of a table: deals from a six-deck shoe, asks each
// betting seat in turn for its decisions, plays the dealer (he stands on every 17), runs
// insurance and settles every hand through the seat's CBlackJackServerPlayer.
#include <functional>

#include "corvex/corvex.h"
#include "std/blackjack/blackjackserverplayer.h"
#include "std/blackjack/blackjackstates.h"
#include "std/table/carddeck.h"
#include "std/table/servertable.h"

class CBlackJackServerTable : public CServerTableBase {
public:
  static constexpr XLONG SEATS = 5;
  static constexpr XLONG DEALER = SEATS;
  static constexpr XLONG DECKS = 6;

  // Round states of the game handler.
  enum : XLONG {
    ROUND_START = 1,
    ROUND_NEXT_PLAYER,
    ROUND_DECIDE,
    ROUND_END,
    ROUND_DEALER,
    ROUND_SETTLE,
    ROUND_OFFER_INSURANCE,
    ROUND_COLLECT_INSURANCE,
    ROUND_TEN_SCAN,
    ROUND_BLACKJACKS,
    ROUND_PLAYER_BLACKJACK,
    ROUND_HOLE_CARD
  };
  // Game states sent in "ChangeGameState".
  using enum blackjack::EGameState;
  // Player actions of "TwentyonePlayerAction".
  enum : XLONG { ACTION_HIT = 1, ACTION_STAND, ACTION_CLOSE, ACTION_DOUBLE, ACTION_SPLIT };

  CBlackJackServerTable() { SetBetTime(20); }
  ~CBlackJackServerTable() override;

  XLONG GetNumSeats() override { return SEATS; }
  const char* GetGameCode() override { return "MTWENTYONE"; }
  XLONG CreatePlayerGame(XLONG seat, XULONG userId) override;
  XLONG DeletePlayerGame(XLONG seat) override;
  XLONG ZeroTable() override;
  XLONG ServerInit() override;
  XLONG ServerExit() override;
  XLONG HasBet(XLONG seat) override;
  XLONG GameHandler() override;
  XLONG SendTableInfo() override;
  XLONG CheckIncomingBetData() override;
  XLONG ZeroPlayer(XLONG seat) override;
  XLONG RemoveBetFlagForInvalidPlayers(XLONG seat) override;
  XLONG SendGameSpecData() override;
  XLONG StoreVariables() override;
  XLONG RestoreVariables() override;
  XDOUBLE GetPendingCash(XULONG userId) override;
  XLONG IsPlayerPlaying(XULONG userId) override;
  // From the deal to the settlement a seat's hands stay in the round; they stand as they are.
  XLONG HoldSeatOnDeparture(XLONG seat) override;

  // The options parser of table creation: `count` "Cntrl" items (control id, value) of the
  // creator's answer on `node`; `context` is the table.
  static XLONG ParseTableOptions(CCommNode* node, XLONG count, XLONG& refuse, void* context);

  // ---- Used by the seats ----
  CBlackJackServerPlayer* Player(XLONG index) {
    return players && index >= 0 && index <= DEALER ? players[index] : nullptr;
  }
  // Stakes of every seat of `userId`.
  XDOUBLE GetUserStake(XULONG userId);
  XDOUBLE GetMinTable() const { return minTable; }
  XDOUBLE GetMaxTable() const { return maxTable; }
  void AddSettledCards(XLONG n) { settledCards += n; }
  // A betting seat: held, in play, with its final bet in.
  bool IsBetting(XLONG seat);
  using CServerTableBase::DrainDbErrors;

  // ---- State, for the host and the tests ----
  XLONG GetGameState() const { return gameState; }
  XLONG GetCurrentSeat() const { return currentSeat; }
  XLONG GetHoleCard() const { return holeCard; }
  XLONG GetDecisionTime() const { return decisionTime; }
  XLONG GetPrivateFlag() const { return privateFlag; }
  CCardDeck& Shoe() { return shoe; }
  // The round state a restored table resumes in.
  void SetGameState(XLONG state) { gameState = state; }

  // ---- Round steps ----
  XLONG SendCard(XLONG card, XLONG seat);
  XLONG SendTurn(XLONG seat);
  XLONG SendTimeOutTime(XLONG seconds);
  XLONG GetClientAction(XLONG& action, XLONG& received);
  XLONG PlayAction(XLONG action, XLONG& turnOver);
  XLONG RecvInsurance(XLONG& allAnswered);
  XLONG Send10Scan();
  XLONG CheckAndSendInsurance(XLONG& pays);
  XLONG CheckAndSendWin(XLONG& anySent);

private:
  XLONG StepStart();
  XLONG StepNextPlayer();
  XLONG StepDecide();
  XLONG StepDealer();
  XLONG StepSettle();
  XLONG StepOfferInsurance();
  XLONG StepCollectInsurance();
  XLONG StepBlackjacks();
  XLONG StepPlayerBlackjack();
  XLONG StepHoleCard();
  // Any betting seat whose hand is still open.
  bool AnyOpenHand();
  XLONG CountFinalBets();
  // Sends a game state; 0 records "...: SendChangeGameState <name> failed".
  XLONG GameState(XLONG state, const char* name);
  // Turn, time-out and decide messages before a decision; the table time-out starts.
  XLONG OpenDecision();
  // From the current seat downwards, the next betting seat; DEALER when none.
  XLONG NextBettingSeat(XLONG from);
  // A card from the shoe, 0 when the shoe cannot give one.
  XLONG DrawCard();
  XLONG GoToHand1(XLONG& turnOver);
  XLONG EndTurn(XLONG& turnOver);
  // The user's cash less his stakes, 0.0 when the cash cannot be read.
  XDOUBLE AvailableMoney(XULONG userId);
  // Scans the chunks named `packetName` of the table node's document, each handed to `serve`.
  // `serve` returns whether the scan goes on. A chunk that cannot be entered ends the scan,
  // recording `enterFailed` when given.
  void ForEachChunk(const char* packetName, const std::function<bool(XLONG, XULONG)>& serve,
                    const char* enterFailed = nullptr);

  XLONG gameState = ROUND_START;
  XLONG currentSeat = 0;
  XLONG holeCard = 0;
  XDOUBLE minTable = 5.0;
  XDOUBLE maxTable = 500.0;
  XLONG decisionTime = 30;
  CBlackJackServerPlayer** players = nullptr;
  XLONG settledCards = 0;
  XLONG cardsSent = 0;
  XLONG handDoneSent = 0;  // the last action ended its hand before the round's end
  XLONG hand1Waits = 0;    // a split's first hand is played once its ended second hand was shown
  CCardDeck shoe;
  XLONG privateFlag = 0;
};
