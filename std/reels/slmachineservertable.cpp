// The slot table's set-up, seats, options and stores, and what its machines ask of it.
#include "std/reels/slmachineservertable.h"

#include <cmath>
#include <cstring>
#include <new>

#include "corvex/core/error.h"
#include "std/table/servercreatetable.h"

CSlMachineServerTable::CSlMachineServerTable() = default;

// Timers are removed before the machines are freed. If ServerExit already freed the machines,
// FreeMachines finds a null array and does nothing.
CSlMachineServerTable::~CSlMachineServerTable() {
  RemoveAllTimers();
  FreeMachines();
}

// Returns 1 in every case. Nulling the pointer makes a second call, from ServerExit and then the
// destructor, harmless.
XLONG CSlMachineServerTable::FreeMachines() {
  if (!machines) return 1;
  for (XLONG i = 0; i < SEATS; i++) delete machines[i];
  delete[] machines;
  machines = nullptr;
  return 1;
}

XLONG CSlMachineServerTable::ServerInit() {
  // The trailing () zero-fills the pointer array. If creation fails partway, the later slots stay
  // null, and FreeMachines and Machine() accept null slots.
  machines = new (std::nothrow) CServerMachine*[SEATS]();
  if (!machines)
    return xErrorTxt("CSlMachineServerTable::ServerInit(), could not create servermachine array!");
  for (XLONG i = 0; i < SEATS; i++) {
    machines[i] = new (std::nothrow) CServerMachine(this, i, GetDatabase());
    if (!machines[i])
      return xErrorTxt(
          "CSlMachineServerTable::ServerInit(), could not create CServerMachine instance!");
  }
  // The creator's options answer sets the coin value.
  if (CServerCreateTable* creator = GetTableCreator())
    creator->SetOptionsParser(this, &OptionsParser);
  StartPacketLog();
  // The interval registered here is the one TimerHandler checks and ServerExit removes. All three
  // must use the same constant.
  if (!AddTimer(JACKPOT_INTERVAL_MS))
    return xErrorTxt(
        "CSlMachineServerTable::ServerInit(), could not add timer for MegaJackpot broadcasts!");
  return 1;
}

XLONG CSlMachineServerTable::ServerExit() {
  RemoveTimer(JACKPOT_INTERVAL_MS);
  return FreeMachines();
}

XLONG CSlMachineServerTable::CreatePlayerGame(XLONG seat, XULONG) {
  // Creating and deleting a player's game both just reset that seat's machine. Machine() yields
  // null for seats outside 0..3.
  if (CServerMachine* m = Machine(seat)) m->Reset();
  return 1;
}

XLONG CSlMachineServerTable::DeletePlayerGame(XLONG seat) {
  if (CServerMachine* m = Machine(seat)) m->Reset();
  return 1;
}

XLONG CSlMachineServerTable::ZeroPlayer(XLONG seat) {
  CPlayerConnection* c = Seat(seat);
  // Only a taken seat is zeroed; ZeroTable ignores the 0 returned for an empty one.
  if (!c || !c->IsTaken()) return 0;
  if (CServerMachine* m = Machine(seat)) m->Reset();
  // The seat is marked as playing with a bet, so every occupied seat takes part without a betting
  // round.
  c->playing = 1;
  SetBetFlag(seat, 1);
  return 1;
}

XLONG CSlMachineServerTable::ZeroTable() {
  for (XLONG i = 0; i < SEATS; i++) ZeroPlayer(i);
  SendChangeClientState(4);
  SetServerState(STATE_GAME);
  // A failed broadcast is only logged; the round start still succeeds.
  if (!BroadcastJackpotSize())
    xErrorTxt("CSlMachineServerTable::ZeroTable(), unable to broadcast jackpot size!");
  return 1;
}

XLONG CSlMachineServerTable::SendTableInfo() {
  if (!BroadcastJackpotSize())
    return xErrorTxt("CSlMachineServerTable::SendTableInfo(), unable to broadcast jackpot size!");
  return 1;
}

void CSlMachineServerTable::TimerHandler(XULONG interval) {
  // Other intervals are ignored. BroadcastJackpotSize sends only when the size differs from the
  // last one sent.
  if (interval == JACKPOT_INTERVAL_MS && !BroadcastJackpotSize())
    xErrorTxt("CSlMachineServerTable::TimerHandler(), unable to broadcast jackpot size!");
}

XLONG CSlMachineServerTable::SendGameSpecData() {
  // Sends -1 until a coin value option has been parsed.
  if (!GetPlayerNode()->SendDocument().NewItem("CoinValue", KLONG, coinValueIndex, KEND))
    return xErrorTxt("CSlMachineServerTable::SendGameSpecData(), unable to send SLPRVCOINVAL !");
  return 1;
}

void CSlMachineServerTable::SetCoinValueIndex(XLONG index) {
  coinValueIndex = index;
  // Keeps the table and every machine on the same coin index. Only ParseTableOptions calls it,
  // always with 0..3.
  for (XLONG i = 0; i < SEATS; i++)
    if (CServerMachine* m = Machine(i)) m->SetCoinValueIndex(index);
}

XLONG CSlMachineServerTable::OptionsParser(CCommNode* node, XLONG, XLONG& refuse, void* context) {
  // The request is never refused. The context is the table that ServerInit registered.
  refuse = 0;
  auto* table = static_cast<CSlMachineServerTable*>(context);
  if (!node || !table || !table->ParseTableOptions(node->RecvDocument())) return 0;
  // The creator joined before the coin value was chosen: the game data goes out again with it.
  return table->TrigSendGameSpecData();
}

XLONG CSlMachineServerTable::ParseTableOptions(CKCBL& options) {
  options.RestartMode(0);
  for (XLONG more = options.FirstItem(); more; more = options.NextItem(0)) {
    const char* keyword = options.GetKeyword();
    XLONG control = 0;
    XLONG value = 0;
    // Items that are not "Cntrl" with two longs are skipped.
    if (!keyword || strcmp(keyword, "Cntrl") != 0 || !options.GetLong(0, &control) ||
        !options.GetLong(1, &value))
      continue;
    // Value 117 gives index 2. Values outside 115..118 leave the index unchanged, and the last
    // valid item wins.
    if (control == COIN_VALUE_CONTROL && value >= FIRST_COIN_VALUE_OPTION &&
        value < FIRST_COIN_VALUE_OPTION + 4)
      SetCoinValueIndex(value - FIRST_COIN_VALUE_OPTION);
  }
  if (IsProcessLinkInUse()) {
    // The table's record for the casino: its id, owner 0, the coin choice, and zeros.
    obdbTable record{};
    record.tableId = GetTableId();
    record.owner = 0;
    // Index 2 is stored as choice 3; with no coin value chosen, index -1 becomes 0.
    const XULONG choice = static_cast<XULONG>(coinValueIndex + 1);
    const XULONG words[10] = {choice, 0, 1, 1, choice, 0, 0, 0, 0, 0};
    for (int i = 0; i < 10; i++) record.words[i] = words[i];
    XLONG result = 0;
    CDBConnBase* database = GetDatabase();
    // A missing database or a failed call fails the parse. A call that completes with result 0 is
    // only logged.
    if (!database || !database->UpdateTableInfo(GetTableId(), &record, result)) {
      DrainDbErrors("ParseTableOptions: db call returned error:%s");
      return xErrorTxt("CSlMachineServerTable::ParseTableOptions(), db call failed!");
    }
    if (!result) DrainDbErrors("ParseTableOptions: db call returned error:%s");
  }
  SetTableOwner(0);
  return 1;
}

XLONG CSlMachineServerTable::StoreVariables() {
  for (XLONG i = 0; i < SEATS; i++)
    if (!Machine(i) || !Machine(i)->StoreVariables()) return 0;
  // Machines come first, then these three in this order. RestoreVariables reads back in the same
  // order and stops at the first failing machine.
  return SSPutLong(reserved) && SSPutLong(coinValueIndex) && SSPutDouble(lastJackpotSize);
}

XLONG CSlMachineServerTable::RestoreVariables() {
  for (XLONG i = 0; i < SEATS; i++)
    if (!Machine(i) || !Machine(i)->RestoreVariables()) return 0;
  return SSGetLong(reserved) && SSGetLong(coinValueIndex) && SSGetDouble(lastJackpotSize);
}

XDOUBLE CSlMachineServerTable::GetPendingCash(XULONG userId) {
  // User 0 never matches. The first seat held by the user decides: 3 coins at a coin value of 0.25
  // give 0.75.
  for (XLONG i = 0; i < SEATS; i++)
    if (userId && SeatUser(i) == userId && Machine(i))
      return Machine(i)->GetCoinsBet() * GetCoinValue();
  return 0.0;
}

XLONG CSlMachineServerTable::IsPlayerPlaying(XULONG userId) {
  for (XLONG i = 0; i < SEATS; i++)
    if (userId && SeatUser(i) == userId && Machine(i))
      return Machine(i)->HasCollectedItems() && Machine(i)->GetCredits() != 0 ? 1 : 0;
  return 0;
}

// ---- What the machines ask ----

XULONG CSlMachineServerTable::SeatUser(XLONG seat) {
  const CPlayerConnection* c = Seat(seat);
  // Gives 0 for a seat that Seat() returns no connection for.
  return c ? c->userId : 0;
}

XDOUBLE CSlMachineServerTable::GetCoinValue() {
  // -1.0 marks a coin index that was never set or is out of range.
  return coinValueIndex >= 0 && coinValueIndex < TSlotTables::COIN_VALUES
             ? TSlotTables::COIN_VALUE[coinValueIndex]
             : -1.0;
}

void CSlMachineServerTable::SetSeatCredits(XLONG seat, XLONG value) {
  if (IsSlotSeat(seat)) credits[seat] = value;
}

void CSlMachineServerTable::ZeroSeatMoney(XLONG seat) {
  if (!IsSlotSeat(seat)) return;
  credits[seat] = 0;
  virtualMoney[seat] = 0.0;
}

XLONG CSlMachineServerTable::UpDateVirtualMoney(XLONG seat) {
  if (!IsSlotSeat(seat)) return 1;
  XDOUBLE cash = 0.0;
  XLONG result = 0;
  CDBConnBase* database = GetDatabase();
  // Example: cash 100, coin value 0.25 and 40 credits give 90. On any failure the old amount is
  // kept and errors are drained; the method always returns 1.
  if (database && database->GetUserCash(SeatUser(seat), cash, result) && result &&
      std::isfinite(cash))
    virtualMoney[seat] = cash - GetCoinValue() * credits[seat];
  else
    DrainDbErrors("CSlMachineServerTable::UpDateVirtualMoney: db call returned error:%s");
  return 1;
}

XDOUBLE CSlMachineServerTable::GetMegaJPSize() {
  // Without a valid coin index there is no jackpot. Local play always reports the fixed
  // LOCAL_JACKPOT.
  if (coinValueIndex < 0 || coinValueIndex > 3) return 0.0;
  if (localPlay) return LOCAL_JACKPOT;
  CDBConnBase* database = GetDatabase();
  if (!database) return 0.0;
  XDOUBLE amount = 0.0;
  XLONG result = 0;
  // Each coin value has its own pool, numbered index + 1.
  if (!database->GetJackpotCash(static_cast<XULONG>(coinValueIndex + 1), amount, result)) {
    DrainDbErrors("CSlMachineServerTable::GetMegaJPSize: db call failed:%s");
    return 0.0;
  }
  if (!result) {
    DrainDbErrors("CSlMachineServerTable::GetMegaJPSize: db call returned error:%s");
    return 0.0;
  }
  // A pool that is no amount is no jackpot.
  return std::isfinite(amount) && amount >= 0.0 ? amount : 0.0;
}
