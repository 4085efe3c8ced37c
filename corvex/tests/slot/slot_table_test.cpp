// The slot server table through scripted clients on the fake clock: its broadcasts, the checks
// of every request, who may speak for a seat, the coin value, the jackpot size and the stores.
#include "corvex/tests/slot/slot_testing.h"
#include "corvex/tests/table/table_fixture.h"

namespace {

using C = CScriptedClient;
using TItems = std::vector<std::pair<std::string, XLONG>>;

constexpr XULONG kTableId = 1009;
constexpr XULONG kAnn = 11;
constexpr XULONG kBob = 12;

class SlotTableTest : public TableClockTest {
protected:
  // A started table on the database double with ann and bob; hosted with a process id.
  void StartTable(XLONG local, XLONG processId = 0) {
    slotDb = new CSlotTestDb;
    slotDb->AddUser(kAnn, 1000.0, "Ann", "Bergen");
    slotDb->AddUser(kBob, 1000.0, "Bob", "Tromso");
    table = std::make_unique<CTestSlotTable>();
    table->database = slotDb;
    table->SetLocalPlay(local);
    table->SetSenderMap(&senders);
    table->SetRandom(&chance);
    if (processId) table->SetManagerPort(ManagerPort());
    driver = std::make_unique<CTurnDriver>(*table);
    ASSERT_EQ(table->InitTable(kTableId, processId, 0, 0), 1) << LastError();
    started = true;
  }
  void EndTable() override {
    EndGameTable(table, driver, clients, started, "slot_table");
    manager.reset();
  }
  C& Client(XULONG user) {
    clients.push_back(std::make_unique<C>("MMQX", kTableId, user, &senders));
    driver->Add(*clients.back());
    return *clients.back();
  }
  C& Seated(XULONG user, XLONG seat) {
    C& c = Client(user);
    c.AllocateSlot(seat);
    Turn();
    EXPECT_EQ(table->Seat(seat)->userId, user) << LastError();
    return c;
  }
  // The creator's options: the coin value 0-3.
  XLONG SetCoin(XLONG index) {
    CKCBL options;
    options.NewItem("Cntrl", KLONG, 119, KLONG, 115 + index, KEND);
    return table->ParseTableOptions(options);
  }
  void Send(C& from, const char* packet, XLONG user, XLONG seat, const TItems& items) {
    from.SendText(C::TABLE, SlotRequest(packet, user, seat, items));
    Turn();
  }
  void Spin(C& from, XLONG seat, XLONG coins, XLONG credits = 10, XLONG handle = 0) {
    Send(from, "SpinStart", static_cast<XLONG>(from.User()), seat,
         {{"CoinsBetted", coins}, {"Credits", credits}, {"HandlePull", handle}});
  }
  // Messages of the table node that carry the chunk `packet`.
  static std::vector<std::string> Packets(const C& c, const char* packet) {
    std::vector<std::string> found;
    for (const auto& m : c.received)
      if (m.node == C::TABLE &&
          m.text.find(std::string("PlayerData, ") + packet + ",") != std::string::npos)
        found.push_back(m.text);
    return found;
  }

  CSlotTestDb* slotDb = nullptr;  // owned by the table
  std::unique_ptr<CTestSlotTable> table;
  std::vector<std::unique_ptr<C>> clients;
  bool started = false;
};

}  // namespace

// What everyone at the table is sent, as the texts the clients read: the jackpot size, a money
// insert, a spin, the mega jackpot and a cash-out.
TEST_F(SlotTableTest, BroadcastsAsTheClientsReadThem) {
  StartTable(1);
  C& ann = Seated(kAnn, 1);
  C& bob = Seated(kBob, 3);
  ASSERT_EQ(SetCoin(1), 1);
  ASSERT_EQ(table->SendTableInfo(), 1);
  Send(ann, "MoneyInsert", kAnn, 1, {{"credits", 20}, {"isBill", 1}});
  // Each spin reports the credits left once its coins are bet: 20 - 3, then 23 - 4.
  chance.Set({1, 0, 1, 3, 5});  // 101 on reel 1
  Spin(ann, 1, 3, 17, 1);
  chance.Set({28148000});  // the jackpot
  Spin(ann, 1, 4, 19, 0);
  Send(ann, "CashOutPress", kAnn, 1, {{"NumCredits", 19}});
  std::vector<std::string> seen;
  for (const auto& m : bob.received)
    if (m.node == C::TABLE && m.text.find("PlayerData") != std::string::npos)
      seen.push_back(m.text);
  const std::vector<std::string> golden = {
      "{ = PlayerData, MegaJackpotSize, 0, 0\n"
      "    JackPotSize = 5000.000000\n"
      "}\n",
      "{ = PlayerData, BrCastMoneyInsert, 11, 1\n"
      "    credits = 20\n"
      "    isBill = 1\n"
      "    drawpokerdata_special_virtualmoney = 990.000000\n"
      "}\n",
      "{ = PlayerData, SpinnResult, 11, 1\n"
      "    WinAmount = 6\n"
      "    ReelPos = 14, 3, 5\n"
      "    WinID = 101\n"
      "    BonusID = 0\n"
      "    BonusWinAmount = 0\n"
      "    Credits = 23\n"
      "    CoinsBetted = 3\n"
      "    BonusItemsCollected = 0\n"
      "    HandlePull = 1\n"
      "    drawpokerdata_special_virtualmoney = 990.000000\n"
      "    sl_special_tst = 0\n"
      "}\n",
      "{ = PlayerData, SpinnResult, 11, 1\n"
      "    WinAmount = 0\n"
      "    ReelPos = 4, 4, 4\n"
      "    WinID = 123\n"
      "    BonusID = 0\n"
      "    BonusWinAmount = 0\n"
      "    Credits = 19\n"
      "    CoinsBetted = 4\n"
      "    BonusItemsCollected = 0\n"
      "    HandlePull = 0\n"
      "    drawpokerdata_special_virtualmoney = 990.000000\n"
      "    sl_special_tst = 0\n"
      "}\n",
      "{ = PlayerData, MegaJackPot, 11, 1\n"
      "    WinAmount = 5000.000000\n"
      "    WinName = Ann\n"
      "    WinLocation = Bergen\n"
      "}\n",
      "{ = PlayerData, CashOut, 11, 1\n"
      "    NumCredits = 19\n"
      "}\n",
  };
  EXPECT_EQ(seen, golden);
  // A joining player is shown ann's last spin and what came after it, and the jackpot size.
  std::vector<std::string> logged;
  for (XLONG i = 0; const SLoggedPacket* p = table->GetLoggedPacket(i); i++) {
    const std::string text(reinterpret_cast<const char*>(p->data), p->length);
    if (text.find("PlayerData") != std::string::npos) logged.push_back(text);
  }
  EXPECT_EQ(logged, std::vector<std::string>({golden[0], golden[3], golden[4], golden[5]}));
  // Booked before shown: $1.50 staked and $3 won, then $2 staked and the $5000 jackpot. The
  // money shown for the seat stays $990, the cash less the credits in the machine.
  EXPECT_EQ(slotDb->users[kAnn].cash, 1000.0 - 1.5 + 3.0 - 2.0 + 5000.0);
}

TEST_F(SlotTableTest, CashOutSendsTheCreditsAndTheMoneyAndMovesNone) {
  StartTable(0);
  C& ann = Seated(kAnn, 2);
  ASSERT_EQ(SetCoin(2), 1);
  Send(ann, "MoneyInsert", kAnn, 2, {{"credits", 40}, {"isBill", 0}});
  EXPECT_EQ(table->GetSeatCredits(2), 40);
  ann.Forget();
  Send(ann, "CashOutPress", kAnn, 2, {{"NumCredits", 40}});
  ASSERT_EQ(Packets(ann, "CashOut").size(), 1u);
  EXPECT_EQ(ann.LastLong(C::TABLE, "NumCredits", nullptr), 40);
  EXPECT_EQ(ann.Count(C::PLAYER, "MJ"), 1u);
  EXPECT_TRUE(slotDb->bookings.empty());
  EXPECT_EQ(slotDb->users[kAnn].cash, 1000.0);
  EXPECT_EQ(table->GetSeatCredits(2), 0);
}

// Every check of a request: the text, the sender crashed, nothing drawn or booked.
TEST_F(SlotTableTest, RequestChecks) {
  const std::string missing =
      "CSlMachineServerTable::ProcessIncommingData(), error in getting KCBL data! (data=";
  const std::string bad = "CSlMachineServerTable::ProcessIncommingData(), error in KCBL data! (";
  const struct {
    const char* packet;
    TItems items;
    std::string text;
  } cases[] = {
      {"SpinStart", {{"Credits", 5}, {"HandlePull", 0}}, missing + "SLPRVNUMCOINS;playerId=11)"},
      {"SpinStart", {{"CoinsBetted", 1}, {"HandlePull", 0}}, missing + "SLPRVCREDITS;playerId=11)"},
      {"SpinStart", {{"CoinsBetted", 1}, {"Credits", 5}}, missing + "SLPRVHANDLEPULL;playerId=11)"},
      {"SpinStart",
       {{"CoinsBetted", 5}, {"Credits", 5}, {"HandlePull", 0}},
       bad + "playerId=11 tried to bet 5 coins)"},
      {"SpinStart",
       {{"CoinsBetted", 0}, {"Credits", 5}, {"HandlePull", 0}},
       bad + "playerId=11 tried to bet 0 coins)"},
      {"SpinStart",
       {{"CoinsBetted", 1}, {"Credits", 5}, {"HandlePull", 2}},
       bad + "playerId=11, handlepull=2)"},
      {"SpinStart",
       {{"CoinsBetted", 1}, {"Credits", -1}, {"HandlePull", 0}},
       bad + "playerId=11, creditsInMachine=-1)"},
      {"SpinStart",
       {{"CoinsBetted", 1}, {"Credits", 1000000001}, {"HandlePull", 0}},
       bad + "playerId=11, creditsInMachine=1000000001)"},
      {"MoneyInsert", {{"isBill", 0}}, missing + "SLMICREDITS;playerId=11)"},
      {"MoneyInsert", {{"credits", 3}}, missing + "SLMIISBILL;playerId=11)"},
      {"MoneyInsert", {{"credits", -1}, {"isBill", 0}}, bad + "playerId=11, credits=-1)"},
      {"MoneyInsert",
       {{"credits", 1000000001}, {"isBill", 0}},
       bad + "playerId=11, credits=1000000001)"},
      {"MoneyInsert", {{"credits", 3}, {"isBill", 2}}, bad + "playerId=11, isBill=2)"},
      {"CashOutPress", {}, missing + "PRVNUMCREDS;playerId=11)"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.text);
    StartTable(1);
    C& ann = Seated(kAnn, 1);
    ASSERT_EQ(SetCoin(0), 1);
    ann.Forget();
    Send(ann, k.packet, kAnn, 1, k.items);
    EXPECT_EQ(LastError(), k.text);
    EXPECT_EQ(table->crashed, std::vector<XULONG>{kAnn});
    EXPECT_EQ(table->Seat(1)->userId, 0u);
    EXPECT_TRUE(chance.asked.empty());
    EXPECT_TRUE(slotDb->bookings.empty());
    EXPECT_TRUE(Packets(ann, "SpinnResult").empty());
    EXPECT_TRUE(Packets(ann, "BrCastMoneyInsert").empty());
    EndTable();
  }
}

TEST_F(SlotTableTest, AcceptedAndDroppedRequests) {
  StartTable(1);
  C& ann = Seated(kAnn, 1);
  C& bob = Seated(kBob, 3);
  ASSERT_EQ(SetCoin(0), 1);
  // No credits, from a bill: accepted.
  Send(ann, "MoneyInsert", kAnn, 1, {{"credits", 0}, {"isBill", 1}});
  EXPECT_EQ(Packets(bob, "BrCastMoneyInsert").size(), 1u);
  EXPECT_TRUE(table->crashed.empty());
  Send(ann, "MoneyInsert", kAnn, 1, {{"credits", 30}, {"isBill", 0}});
  ASSERT_EQ(table->GetSeatCredits(1), 30);
  bob.Forget();
  const TItems spin = {{"CoinsBetted", 1}, {"Credits", 30}, {"HandlePull", 0}};
  const TItems insert = {{"credits", 999}, {"isBill", 0}};
  // Ann speaking for bob's seat, ann's chunk naming bob, bob's seat claimed from ann's link,
  // and seats that are none: nothing changes.
  const struct {
    C* from;
    XLONG user;
    XLONG seat;
  } forged[] = {{&ann, kBob, 3}, {&ann, kBob, 1}, {&ann, kAnn, 3},
                {&bob, kAnn, 1}, {&ann, kAnn, 4}, {&ann, kAnn, -2}};
  for (const auto& f : forged) {
    Send(*f.from, "SpinStart", f.user, f.seat, spin);
    Send(*f.from, "MoneyInsert", f.user, f.seat, insert);
    Send(*f.from, "CashOutPress", f.user, f.seat, {{"NumCredits", 30}});
  }
  EXPECT_TRUE(chance.asked.empty());
  EXPECT_TRUE(slotDb->bookings.empty());
  EXPECT_TRUE(Packets(bob, "SpinnResult").empty());
  EXPECT_TRUE(Packets(bob, "BrCastMoneyInsert").empty());
  EXPECT_TRUE(Packets(bob, "CashOut").empty());
  EXPECT_EQ(table->GetSeatCredits(1), 30);
  EXPECT_EQ(table->GetSeatCredits(3), 0);
  EXPECT_EQ(table->Seat(1)->userId, kAnn);
  EXPECT_EQ(table->Seat(3)->userId, kBob);
  // Something that is no request at all.
  ann.SendText(C::TABLE, "Nothing 1\n");
  Turn();
  EXPECT_EQ(LastError(),
            "CSlMachineServerTable::ProcessIncommingData(), unrecognized data in "
            "PrivatePlayerData packet.");
  ann.SendText(C::TABLE, "{ \"unclosed");
  EXPECT_EQ(Turn(), 1);
  EXPECT_TRUE(table->crashed.empty());
}

TEST_F(SlotTableTest, PendingCashAndWhoIsPlaying) {
  StartTable(1);
  C& ann = Seated(kAnn, 1);
  Seated(kBob, 3);
  ASSERT_EQ(SetCoin(1), 1);
  // Mid-spin, where a crash would store it: 3 coins at $0.50.
  std::vector<XDOUBLE> pending;
  slotDb->onCashRead = [&] { pending.push_back(table->GetPendingCash(kAnn)); };
  chance.Set({50000000, 1, 3, 5});
  Spin(ann, 1, 3);
  slotDb->onCashRead = nullptr;
  ASSERT_FALSE(pending.empty());
  EXPECT_EQ(pending.front(), 1.5);
  EXPECT_EQ(table->GetPendingCash(kAnn), 0.0);
  EXPECT_EQ(table->GetPendingCash(999), 0.0);
  // Playing: an item held and credits in the machine.
  EXPECT_EQ(table->IsPlayerPlaying(kAnn), 0);
  chance.Set({21533330, 0, 1, 3});  // an item on reel 1
  Spin(ann, 1, 1, 0);
  EXPECT_EQ(table->Machine(1)->GetItemsMask(), 1);
  EXPECT_EQ(table->IsPlayerPlaying(kAnn), 0);  // no credits
  // Credits inserted since the last spin count, and move no money; a cash-out takes them out.
  const XDOUBLE cash = slotDb->users[kAnn].cash;
  Send(ann, "MoneyInsert", kAnn, 1, {{"credits", 8}, {"isBill", 0}});
  EXPECT_EQ(table->IsPlayerPlaying(kAnn), 1);
  Send(ann, "CashOutPress", kAnn, 1, {{"NumCredits", 8}});
  EXPECT_EQ(table->IsPlayerPlaying(kAnn), 0);
  EXPECT_EQ(slotDb->users[kAnn].cash, cash);
  Send(ann, "MoneyInsert", kAnn, 1, {{"credits", 12}, {"isBill", 0}});
  chance.Set({50000000, 1, 3, 5});
  Spin(ann, 1, 1, 12);
  EXPECT_EQ(table->IsPlayerPlaying(kAnn), 1);
  EXPECT_EQ(table->IsPlayerPlaying(kBob), 0);
}

TEST_F(SlotTableTest, OptionsSetTheCoinValue) {
  for (XLONG index = 0; index < 4; index++) {
    SCOPED_TRACE(index);
    StartTable(0, 77);  // under a process link
    ASSERT_EQ(SetCoin(index), 1);
    EXPECT_EQ(table->GetCoinValueIndex(), index);
    for (XLONG seat = 0; seat < 4; seat++)
      EXPECT_EQ(table->Machine(seat)->GetCoinValueIndex(), index);
    ASSERT_EQ(slotDb->tableRecords.size(), 1u);
    const obdbTable& r = slotDb->tableRecords[0];
    const XULONG c = static_cast<XULONG>(index + 1);
    EXPECT_EQ(std::vector<XULONG>({r.tableId, r.owner, r.words[0], r.words[1], r.words[2],
                                   r.words[3], r.words[4], r.words[5], r.words[6], r.words[7],
                                   r.words[8], r.words[9]}),
              std::vector<XULONG>({kTableId, 0, c, 0, 1, 1, c, 0, 0, 0, 0, 0}));
    EndTable();
  }
  // Other items and other controls are passed over; offline no record is written.
  StartTable(1);
  CKCBL options;
  options.NewItem("Other", KLONG, 119, KLONG, 116, KEND);
  options.NewItem("Cntrl", KLONG, 120, KLONG, 116, KEND);
  options.NewItem("Cntrl", KLONG, 119, KLONG, 119, KEND);
  ASSERT_EQ(table->ParseTableOptions(options), 1);
  EXPECT_EQ(table->GetCoinValueIndex(), -1);
  EXPECT_TRUE(slotDb->tableRecords.empty());
  // Whatever the table file holds under the offline table's id, the coin value is taken and the
  // file stays as it was.
  for (const auto& [name, bytes] : TableFilesUnder(kTableId)) {
    PutTableFile(bytes);
    ASSERT_EQ(SetCoin(2), 1) << name << ": " << LastError();
    EXPECT_EQ(table->GetCoinValueIndex(), 2) << name;
    EXPECT_EQ(ReadFile("obtable.db"), bytes) << name;
  }
  EXPECT_TRUE(slotDb->tableRecords.empty());
}

// The jackpot size goes out at ZeroTable, on SendTableInfo and every 7000 ms, only when it
// changed, and the newest one replaces the earlier in the log a joining player is shown.
TEST_F(SlotTableTest, JackpotSizeOnTheFakeClock) {
  StartTable(0);
  slotDb->pools[3] = 1200.0;
  C& ann = Seated(kAnn, 0);
  auto sizes = [&] {
    driver->PollClients();
    std::vector<std::string> s;
    for (const std::string& t : Packets(ann, "MegaJackpotSize")) {
      const size_t at = t.find("JackPotSize");
      s.push_back(t.substr(at, t.find('\n', at) - at));
    }
    return s;
  };
  EXPECT_TRUE(sizes().empty());  // no coin value: nothing to show
  ASSERT_EQ(SetCoin(2), 1);
  ASSERT_EQ(table->SendTableInfo(), 1);
  ASSERT_EQ(sizes().size(), 1u);
  EXPECT_EQ(table->GetLastJackpotSize(), 1200.0);
  ASSERT_EQ(table->SendTableInfo(), 1);
  EXPECT_EQ(sizes().size(), 1u);
  driver->stepMs = 1000;
  for (int i = 0; i < 15; i++) Turn();
  EXPECT_EQ(sizes().size(), 1u);
  slotDb->pools[3] = 1201.0;
  for (int i = 0; i < 8; i++) Turn();
  ASSERT_EQ(sizes().size(), 2u);
  EXPECT_EQ(table->GetLastJackpotSize(), 1201.0);
  // One size in the log, the newest.
  int logged = 0;
  for (XLONG i = 0; const SLoggedPacket* p = table->GetLoggedPacket(i); i++) {
    const std::string text(reinterpret_cast<const char*>(p->data), p->length);
    if (text.find("MegaJackpotSize") == std::string::npos) continue;
    logged++;
    EXPECT_NE(text.find("1201"), std::string::npos) << text;
  }
  EXPECT_EQ(logged, 1);
  // A new round zeroes the table, which sends only a change.
  slotDb->pools[3] = 1300.0;
  ASSERT_EQ(table->ZeroTable(), 1);
  EXPECT_EQ(sizes().size(), 3u);
  EXPECT_EQ(table->GetServerState(), CServerTableBase::STATE_GAME);
}

TEST_F(SlotTableTest, StoreAndRestoreIntoANewTable) {
  StartTable(1);
  C& ann = Seated(kAnn, 2);
  ASSERT_EQ(SetCoin(3), 1);
  ASSERT_EQ(table->SendTableInfo(), 1);
  chance.Set({21533330, 1, 1, 3});  // an item on reel 2
  Spin(ann, 2, 1, 33);
  ASSERT_EQ(table->Machine(2)->GetItemsMask(), 2);
  table->Machine(0)->SetItem(2, 1);
  ASSERT_EQ(table->InitVarStore(20000), 1);
  ASSERT_EQ(table->StoreVariables(), 1);
  const std::string stored(reinterpret_cast<const char*>(table->GetVarStore().Data()),
                           table->GetVarStore().Used());
  EXPECT_EQ(stored.size(), 4u * 8 * 4 + 4 + 4 + 8);
  EndTable();

  StartTable(1);
  ASSERT_EQ(table->InitVarStore(20000), 1);
  ASSERT_EQ(table->GetVarStore().Load(stored.data(), static_cast<XULONG>(stored.size())), 1);
  ASSERT_EQ(table->RestoreVariables(), 1);
  EXPECT_EQ(table->Machine(2)->GetItemsMask(), 2);
  EXPECT_EQ(table->Machine(0)->GetItemsMask(), 4);
  EXPECT_EQ(table->Machine(2)->GetCredits(), 33);
  EXPECT_EQ(table->GetCoinValueIndex(), 3);
  EXPECT_EQ(table->Machine(2)->GetCoinValueIndex(), 3);
  EXPECT_EQ(table->GetLastJackpotSize(), 5000.0);
  // A store cut short reads back as a failure, not past its end.
  ASSERT_EQ(table->GetVarStore().Load(stored.data(), 20), 1);
  EXPECT_EQ(table->RestoreVariables(), 0);
}
