#pragma once
// The roulette game's server table "MWHEEL": four seats, the table limits chosen by the table's
// creator, one CRouletteServerPlayer per seat, and a round of two states: spin and pay, then
// wait for the ball before the next round.
#include <string>
#include <utility>
#include <vector>

#include "std/table/servertable.h"
#include "std/wheel/betchecker.h"
#include "std/wheel/wheelserverplayer.h"

class CRouletteServerTable : public CServerTableBase {
public:
  static constexpr XLONG NUM_SEATS = 4;
  static constexpr XLONG DEFAULT_BET_TIME = 45;
  // The clients' ball animation and result display.
  static constexpr XLONG SPIN_DELAY_MS = 17000;
  enum : XLONG { GAME_SPIN = 1, GAME_WAIT = 2 };

  CRouletteServerTable();
  ~CRouletteServerTable() override;

  XLONG GetNumSeats() override { return NUM_SEATS; }
  const char* GetGameCode() override { return "MWHEEL"; }
  XLONG CreatePlayerGame(XLONG seat, XULONG userId) override;
  XLONG DeletePlayerGame(XLONG seat) override;
  XLONG ZeroTable() override;
  XLONG ServerInit() override;
  XLONG ServerExit() override;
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
  // From "no more bets" to the spin a seat's bets ride, whoever leaves.
  XLONG HoldSeatOnDeparture(XLONG seat) override;

  // The options parser of the table's creation: reads the creator's `count` "Cntrl" {group,
  // choice} items after the cursor of the node's message and uses them (UseTableOptions);
  // `context` is the table. Never refuses; 0 when the database refuses the table record.
  static XLONG ParseTableOptions(CCommNode* node, XLONG count, XLONG& refuse, void* context);
  // Sets the limits, the bet time and the owner the {group, choice} pairs choose (others are
  // ignored) and writes the table's record (a hosted table's, or one the database holds); 0 when
  // the database refuses it.
  XLONG UseTableOptions(const std::vector<std::pair<XLONG, XLONG>>& options);
  // Draws the number, pays every playing seat and sends one packet with every seat's chunk.
  XLONG Spin();

  // Texts for the table's log: refusals of bets.
  void Message(const char* text);
  const std::string& GetLastMessage() const { return lastMessage; }

  const SWheelLimits& GetLimits() const { return limits; }
  XLONG GetBetSign() const { return betSign; }
  XLONG GetGameState() const { return gameState; }
  CRouletteServerPlayer* Player(XLONG seat);

  using CServerTableBase::DrainDbErrors;

private:
  // The playing user of `seat`, or 0.
  XULONG PlayingUser(XLONG seat);
  XLONG ApplyOption(XLONG group, XLONG choice, XULONG& owner, XLONG& privateFlag, XLONG& ownerKind,
                    XLONG& limitSet, XLONG& timeClass);

  SWheelLimits limits;
  XLONG betSign = 0;
  XLONG gameState = GAME_SPIN;
  CRouletteServerPlayer** players = nullptr;
  std::string lastMessage;
};
