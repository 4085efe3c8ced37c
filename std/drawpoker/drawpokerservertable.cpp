// The video-poker server table: its machines, options, money view and reconnect store.
#include "std/drawpoker/drawpokerservertable.h"
#include "std/drawpoker/drawpokerwire.h"

#include <cmath>

#include "corvex/core/error.h"
#include "corvex/core/memory.h"
#include "std/table/tablealloc.h"

// When Seat gives no connection the result is 0, and every caller here reads user 0 as an empty
// seat.
XULONG CDrawpokerServerTable::GetUserId(XLONG seat) {
  CPlayerConnection* c = Seat(seat);
  return c ? c->userId : 0;
}

// coinChoice 0 to 3 picks a row of the table below; for example, choice 2 gives 1.0 per coin. The
// default of -1, or any other value, gives 0.0, so credits and bets are worth nothing in the money
// figures until the options chose a coin.
XDOUBLE CDrawpokerServerTable::GetCoinValue() const {
  static constexpr XDOUBLE kValues[] = {0.25, 0.5, 1.0, 5.0};
  return coinChoice >= 0 && coinChoice < 4 ? kValues[coinChoice] : 0.0;
}

// ---- Set-up and end ----

XLONG CDrawpokerServerTable::ServerInit() {
  // The evaluator is made first because every machine takes it in its constructor; all machines
  // share this one instance.
  evaluator = TableNew<CPokerCalc>();
  if (!evaluator)
    return xErrorTxt("CDrawpokerServerTable::ServerInit(), unable to create CPokerCalc instance!");
  machines = TableNewArray<CDrawpokerServerMachine*>(NUM_SEATS);
  if (!machines)
    return xErrorTxt(
        "CDrawpokerServerTable::ServerInit(), unable to create CServerMachine instance!\n");
  for (XLONG i = 0; i < NUM_SEATS; ++i) {
    // Each machine gets its own seat index, the table's database and the shared evaluator.
    machines[i] = TableNew<CDrawpokerServerMachine>(this, i, GetDatabase(), evaluator);
    // A machine without its deck cannot deal.
    if (!machines[i] || !machines[i]->HasDeck())
      return xErrorTxt(
          "CDrawpokerServerTable::ServerInit(), unable to create CServerMachine instance!\n");
  }
  // With this table as the context, the creator's option items reach ParseTableOptions and from
  // there SetCoinValue.
  if (CServerCreateTable* creator = GetTableCreator())
    creator->SetOptionsParser(this, ParseTableOptions);
  StartPacketLog();
  return 1;
}

// The destructor also calls this, so the pointers are reset to null and a second call finds
// nothing left to free.
XLONG CDrawpokerServerTable::ServerExit() {
  if (machines) {
    for (XLONG i = 0; i < NUM_SEATS; ++i) delete machines[i];
    delete[] machines;
    machines = nullptr;
  }
  delete evaluator;
  evaluator = nullptr;
  return 1;
}

// ---- Seats and rounds ----

XLONG CDrawpokerServerTable::CreatePlayerGame(XLONG seat, XULONG) {
  // Clear leaves the machine in STATE_NO_PLAYER, so it is raised to STATE_READY here; a deal
  // request is served only in that state.
  CDrawpokerServerMachine* m = Machine(seat);
  if (!m)
    return xErrorTxt("CDrawpokerServerTable::CreatePlayerGame(), server machines does not exist!");
  if (!m->Clear()) return 0;
  m->SetState(CDrawpokerServerMachine::STATE_READY);
  return 1;
}

// The seat's user is read before the machine is cleared; an empty seat skips the packet-log purge.
XLONG CDrawpokerServerTable::DeletePlayerGame(XLONG seat) {
  CDrawpokerServerMachine* m = Machine(seat);
  if (!m) return 0;
  const XULONG user = GetUserId(seat);
  if (user) PurgePlayerFromPacketLog(user);
  return m->Clear();
}

// An empty seat counts as success and is left as it is. A taken seat is marked as playing and gets
// its bet flag, because this table has no betting round of its own.
XLONG CDrawpokerServerTable::ZeroPlayer(XLONG seat) {
  CPlayerConnection* c = Seat(seat);
  if (!c) return 0;
  if (!c->IsTaken()) return 1;
  c->playing = 1;
  return SetBetFlag(seat, 1);
}

XLONG CDrawpokerServerTable::ZeroTable() {
  // The result of each ZeroPlayer call is ignored; an empty or unknown seat does not stop the
  // round.
  for (XLONG i = 0; i < NUM_SEATS; ++i) ZeroPlayer(i);
  SendChangeClientState(CLIENT_PLAYING);
  // No betting round: every new round goes straight back to play.
  SetServerState(STATE_GAME);
  return 1;
}

// One incoming request is served, then every machine's handler runs. The first failing machine
// crashes its seat's player and fails the table, and the machines after it do not run in that
// frame.
XLONG CDrawpokerServerTable::GameHandler() {
  if (!ProcessIncommingData())
    return xErrorTxt("CDrawpokerServerTable::GameHandler(), unable to process incoming data!");
  for (XLONG i = 0; i < NUM_SEATS; ++i) {
    // A missing machine array or machine is treated the same as a failed handler.
    if (machines && machines[i] && machines[i]->MachineHandler()) continue;
    if (const XULONG user = GetUserId(i)) CrashUser(user);
    return xErrorTxt("CDrawpokerServerTable::GameHandler(), call to MachineHandler() failed!");
  }
  return 1;
}

// ---- Options ----

XLONG CDrawpokerServerTable::ParseTableOptions(CCommNode* node, XLONG count, XLONG& refuse,
                                               void* context) {
  // refuse is left at 0 on every path, so this parser never refuses a table.
  refuse = 0;
  CDrawpokerServerTable* table = static_cast<CDrawpokerServerTable*>(context);
  CKCBL& doc = node->RecvDocument();
  for (XLONG i = 0; i < count; ++i) {
    XLONG control = 0, value = 0;
    // The loop reads at most count controls and stops early when no next control can be read.
    if (!CServerCreateTable::NextControl(doc, control, value)) break;
    // Only values 115 to 118 are taken, as choices 0 to 3; for example, value 117 becomes choice
    // 2, which is 1.0 per coin. Other controls and values are skipped.
    if (control == OPTION_COINVALUE && value >= OPTION_COIN_FIRST && value < OPTION_COIN_FIRST + 4)
      table->SetCoinValue(value - OPTION_COIN_FIRST);
  }
  // Only a table of the casino's table processes has a record. Offline the table's id is the
  // program's own: a record of that id in the table file is another table's.
  if (table->GetCreatorId() != 0 && table->IsProcessLinkInUse()) {
    CDBConnBase* db = table->GetDatabase();
    // This is the coin choice counted from 1: choice 3 gives 4, and no choice (-1) gives 0.
    const XULONG coins = static_cast<XULONG>(table->coinChoice + 1);
    obdbTable record = {table->GetTableId(), 0, {coins, 0, 1, 1, coins, 0, 0, 0, 0, 0}};
    XLONG answer = 0;
    // called is 0 when there is no database or the call failed, and answer is 0 when the database
    // refused the record. Either case drains the database errors and fails, and the error text
    // tells the two cases apart.
    const XLONG called = db && db->UpdateTableInfo(table->GetTableId(), &record, answer);
    if (!called || !answer) {
      table->DrainDbErrors("ParseTableOptions: db call returned error:%s");
      return xErrorTxt(called ? "CDrawpokerServerTable::ParseTableOptions(), db call return error!"
                              : "CDrawpokerServerTable::ParseTableOptions(), db call failed!");
    }
  }
  // Video-poker tables have no owner.
  table->SetTableOwner(0);
  return 1;
}

XLONG CDrawpokerServerTable::SendGameSpecData() {
  // The raw choice is sent, so clients see -1 until the options chose a coin.
  if (!GetPlayerNode()->SendDocument().NewItem(drawpoker::kCoinValue, KLONG, coinChoice,
                                               KEND))
    return xErrorTxt("Unable to create KCBL item 'DRAWPOKERGAMESPEC_COINVAL'!");
  return 1;
}

// ---- Money ----

XLONG CDrawpokerServerTable::UpDateVirtualMoney(XLONG seat) {
  const XULONG user = GetUserId(seat);
  CDBConnBase* db = GetDatabase();
  // With no player or no database, the old virtual money stays and the call still succeeds. A
  // failed cash read also keeps the old value after draining the errors.
  if (!user || !db) return 1;
  XDOUBLE cash = 0.0;
  XLONG result = 0;
  if (!db->GetUserCash(user, cash, result) || !result) {
    DrainDbErrors("CDrawpokerServerTable::UpDateVirtualMoney: db call returned error:%s");
    return 1;
  }
  // For example, cash 100 at 0.5 per coin with 40 credits gives 80. A dealt hand's bet of 5 coins
  // lowers that to 77.5, because the bet is booked only by the draw.
  XDOUBLE money = cash - GetCoinValue() * credits[seat];
  const CDrawpokerServerMachine* m = Machine(seat);
  if (m && m->GetState() == CDrawpokerServerMachine::STATE_DEALT)
    money -= GetCoinValue() * m->GetBet();
  virtualMoney[seat] = money;
  return 1;
}

// The first seat holding this user answers with the bet converted to money; for example, 5 coins
// at 0.25 gives 1.25. User 0 never matches any seat.
XDOUBLE CDrawpokerServerTable::GetPendingCash(XULONG userId) {
  for (XLONG i = 0; i < NUM_SEATS; ++i) {
    const CDrawpokerServerMachine* m = Machine(i);
    if (m && userId != 0 && GetUserId(i) == userId) return GetCoinValue() * m->GetBet();
  }
  return 0.0;
}

XLONG CDrawpokerServerTable::IsPlayerPlaying(XULONG userId) {
  return GetPendingCash(userId) != 0.0 ? 1 : 0;
}

XLONG CDrawpokerServerTable::HoldSeatOnDeparture(XLONG seat) {
  CDrawpokerServerMachine* m = Machine(seat);
  const XULONG user = GetUserId(seat);
  // Only a dealt hand with a seated player is settled; this method returns 0 on every path.
  if (!m || !user || m->GetState() != CDrawpokerServerMachine::STATE_DEALT) return 0;
  // Holding all five cards keeps the hand as dealt while the draw still books it. A failure is
  // only logged, and the stored game is dropped either way.
  if (!m->DealFinal(CDrawpokerServerMachine::HOLD_ALL))
    xErrorf("CDrawpokerServerTable::HoldSeatOnDeparture: the hand of user %lu on seat %ld was "
            "not settled",
            static_cast<unsigned long>(user), static_cast<long>(seat));
  // Settled here: the game stored when he left must not be dealt on again.
  DropStoredGame(user);
  return 0;
}

// ---- Reconnect store ----

XLONG CDrawpokerServerTable::StoreVariables() {
  // The write order is each machine's data, then the coin choice, then credits and virtual money
  // seat by seat. RestoreVariables reads in exactly this order, so the two must change together;
  // after the first failed put, the && skips the rest.
  if (!machines) return 0;
  for (XLONG i = 0; i < NUM_SEATS; ++i)
    if (!machines[i]->SaveMachine()) return 0;
  XLONG ok = SSPutLong(coinChoice);
  for (XLONG i = 0; i < NUM_SEATS; ++i)
    ok = ok && SSPutLong(credits[i]) && SSPutDouble(virtualMoney[i]);
  return ok;
}

// The table's values are read into locals and checked before any is assigned, so a refused store
// leaves coin choice, credits and money as they were. The machines, however, have already loaded.
XLONG CDrawpokerServerTable::RestoreVariables() {
  if (!machines) return 0;
  for (XLONG i = 0; i < NUM_SEATS; ++i)
    if (!machines[i]->LoadMachine()) return 0;
  XLONG choice = 0;
  XLONG seatCredits[NUM_SEATS];
  XDOUBLE money[NUM_SEATS];
  XLONG ok = SSGetLong(choice);
  for (XLONG i = 0; i < NUM_SEATS; ++i)
    ok = ok && SSGetLong(seatCredits[i]) && SSGetDouble(money[i]);
  if (!ok) return xErrorTxt("CDrawpokerServerTable::RestoreVariables(), unable to read the table!");
  // -1 (no choice) through 3 are the values GetCoinValue understands.
  if (choice < -1 || choice > 3)
    return xErrorf("CDrawpokerServerTable::RestoreVariables(), illegal coin choice %d!", choice);
  for (XLONG i = 0; i < NUM_SEATS; ++i) {
    if (seatCredits[i] < 0)
      return xErrorf("CDrawpokerServerTable::RestoreVariables(), illegal credits %d!",
                     seatCredits[i]);
    if (!std::isfinite(money[i]))
      return xErrorTxt("CDrawpokerServerTable::RestoreVariables(), illegal virtual money!");
  }
  coinChoice = choice;
  for (XLONG i = 0; i < NUM_SEATS; ++i) {
    credits[i] = seatCredits[i];
    virtualMoney[i] = money[i];
  }
  return 1;
}
