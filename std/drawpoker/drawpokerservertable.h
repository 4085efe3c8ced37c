#pragma once
// The server side of a video-poker table: four machines side by side, one per seat. The base's
// betting round is skipped; the table stays in its game state and serves one machine request a
// frame (insert money, deal, hold or draw, cash out), broadcasting every result to all clients.
#include "std/drawpoker/drawpokerservermachine.h"
#include "std/drawpoker/pokercalc.h"
#include "std/table/servercreatetable.h"
#include "std/table/servertable.h"

class CDrawpokerServerTable : public CServerTableBase {
public:
  static constexpr XLONG NUM_SEATS = 4;
  // Client state of a table that is always in play.
  static constexpr XLONG CLIENT_PLAYING = 4;
  // The creation dialog's coin-value group and its first button (0.25 per coin).
  static constexpr XLONG OPTION_COINVALUE = 119;
  static constexpr XLONG OPTION_COIN_FIRST = 115;

  CDrawpokerServerTable() = default;
  ~CDrawpokerServerTable() override { ServerExit(); }

  XLONG GetNumSeats() override { return NUM_SEATS; }
  const char* GetGameCode() override { return "MDRAWPOKER"; }
  XLONG CreatePlayerGame(XLONG seat, XULONG userId) override;
  XLONG DeletePlayerGame(XLONG seat) override;
  XLONG ZeroTable() override;
  XLONG ServerInit() override;
  XLONG ServerExit() override;
  XLONG GameHandler() override;
  XLONG SendTableInfo() override { return 1; }
  XLONG CheckIncomingBetData() override { return 1; }
  XLONG ZeroPlayer(XLONG seat) override;
  XLONG AnyPlayerSeated() override { return 1; }
  XLONG SendGameSpecData() override;
  XLONG StoreVariables() override;
  XLONG RestoreVariables() override;
  XDOUBLE GetPendingCash(XULONG userId) override;
  XLONG IsPlayerPlaying(XULONG userId) override;
  // A hand dealt is final when its player leaves: it is drawn on as held whole and booked.
  XLONG HoldSeatOnDeparture(XLONG seat) override;

  // The table creator's options parser: `count` "Cntrl" items follow the cursor of the node's
  // received document. `table` is the CDrawpokerServerTable.
  static XLONG ParseTableOptions(CCommNode* node, XLONG count, XLONG& refuse, void* table);
  // At most one request of the table node.
  XLONG ProcessIncommingData();
  // The seat's cash less the money its credits and running bet hold.
  XLONG UpDateVirtualMoney(XLONG seat);

  XLONG BrCastMoneyInsert(XLONG seat, XLONG credits, XLONG isBill);
  XLONG BrCastHold(XLONG seat, XLONG holdFlags);
  XLONG BrCastDealFirst(XLONG seat, XLONG bet, XLONG credits, XLONG winId, const XLONG* cards);
  XLONG BrCastDealFinal(XLONG seat, XLONG credits, XLONG winId, XLONG wonCoins, const XLONG* cards);
  XLONG BrCastCashout(XLONG seat, XLONG credits);

  void SetCoinValue(XLONG choice) { coinChoice = choice; }
  XLONG GetCoinChoice() const { return coinChoice; }
  // Dollars per coin; 0.0 until the options chose one.
  XDOUBLE GetCoinValue() const;
  // The seat's player, 0 for an empty seat.
  XULONG GetUserId(XLONG seat);
  XLONG GetCredits(XLONG seat) const { return ValidSeat(seat) ? credits[seat] : 0; }
  void SetCredits(XLONG seat, XLONG value) {
    if (ValidSeat(seat)) credits[seat] = value;
  }
  XDOUBLE GetVirtualMoney(XLONG seat) const { return ValidSeat(seat) ? virtualMoney[seat] : 0.0; }
  void SetVirtualMoney(XLONG seat, XDOUBLE value) {
    if (ValidSeat(seat)) virtualMoney[seat] = value;
  }
  CDrawpokerServerMachine* Machine(XLONG seat) {
    return machines && ValidSeat(seat) ? machines[seat] : nullptr;
  }

  using CServerTableBase::DrainDbErrors;

private:
  static bool ValidSeat(XLONG seat) { return seat >= 0 && seat < NUM_SEATS; }
  // Serves one request chunk found on the received document; 0 fails the table.
  XLONG ServeMoneyInsert(XLONG seat, XULONG user);
  XLONG ServeDeal(XLONG seat, XULONG user);
  XLONG ServeHold(XLONG seat, XULONG user);
  XLONG ServeCashout(XLONG seat, XULONG user);
  // Reads the long items of a request chunk in order; a missing one records its text (with
  // the sender), crashes him and gives false, as does a chunk that does not close; a chunk
  // whose user is not the seat's gives false alone.
  bool ReadRequest(XULONG user, XLONG seat, const char* packet,
                   std::initializer_list<const char*> items, XLONG* values);
  // Refuses a request value: records the text, crashes the sender.
  XLONG Refuse(XULONG user, const char* packet, const char* field, XLONG value);
  // Opens a broadcast: the "PlayerData" chunk `packet` of the seat's player.
  XLONG BrCastBegin(const char* op, XLONG seat, const char* packet);
  XLONG BrCastEnd(const char* op);
  XLONG BrCastItem(const char* op, const char* item, XLONG value);

  XLONG credits[NUM_SEATS] = {};
  XDOUBLE virtualMoney[NUM_SEATS] = {};
  CDrawpokerServerMachine** machines = nullptr;
  XLONG coinChoice = -1;
  CPokerCalc* evaluator = nullptr;
};
