// The roulette server player and table over the harness: bets in both forms and their answers,
// payouts by exact enumeration, bookings on a recording database, options, the round's states
// and the store for a reconnect.
#include <cmath>
#include <limits>

#include "corvex/tests/roulette/published_layout.h"
#include "corvex/tests/roulette/wheel_fixture.h"

class WheelServerTest : public WheelTest {
protected:
  // Limit set 115: 1/1000000/1/100/1/100/50.
  void LowLimits() { ASSERT_EQ(UseOptions({{118, 115}}), 1) << LastError(); }
  BetTable& Bets(XLONG seat) {
    return *reinterpret_cast<BetTable*>(table->Player(seat)->GetBets());
  }
};

// 1 on every spot but 184, each of the 37 numbers forced: the winning table is the coverage of
// the published layout, the win the sum of (odds + 1) over it, booked as Dec 160 then Inc.
TEST_F(WheelServerTest, PayoutsByExactEnumeration) {
  StartTable();
  CScriptedClient& ann = Seated("ann", 2);
  LowLimits();
  const PublishedLayout layout = Published();
  for (XLONG s = WHEEL_FIRST_SPOT; s < WHEEL_NUM_SPOTS; ++s) Bets(2)[s] = s == 184 ? 0 : 1;
  std::vector<XDOUBLE> returned(WHEEL_NUM_SPOTS, 0);
  for (XLONG n = 0; n < WHEEL_NUMBERS; ++n) chance.script.push_back(static_cast<XULONG>(n));
  for (XLONG n = 0; n < WHEEL_NUMBERS; ++n) {
    ann.Forget();
    table->recording->calls.clear();
    ASSERT_EQ(table->Spin(), 1) << LastError();
    driver->PollClients();
    auto spin = LastChunk(ann, "WheelPlayerSpin");
    ASSERT_TRUE(spin) << n;
    BetTable want{};
    XDOUBLE win = 0;
    for (XLONG s = WHEEL_FIRST_SPOT; s < WHEEL_NUM_SPOTS; ++s) {
      if (s == 184 || !layout.numbers[s].count(n)) continue;
      want[s] = 1;
      win += layout.odds[s] + 1;
      returned[s] += layout.odds[s] + 1;
    }
    EXPECT_EQ(spin->Table(), want) << "number " << n;
    EXPECT_EQ(spin->Double("WinAmount"), win) << "number " << n;
    char credit[32];
    snprintf(credit, sizeof credit, "+%.2f@101", win);
    EXPECT_EQ(table->recording->Bookings(ann.User()),
              (std::vector<std::string>{"-160.00@100", credit}))
        << "number " << n;
  }
  EXPECT_EQ(chance.asked, std::vector<XULONG>(WHEEL_NUMBERS, WHEEL_NUMBERS));
  // The published examples.
  const auto winners = [&](XLONG n) {
    std::vector<XLONG> s;
    for (XLONG spot = WHEEL_FIRST_SPOT; spot < WHEEL_NUM_SPOTS; ++spot)
      if (spot != 184 && layout.numbers[spot].count(n)) s.push_back(spot);
    return s;
  };
  EXPECT_EQ(winners(0), (std::vector<XLONG>{182, 183, 185, 186, 187, 188, 189, 191, 192}));
  EXPECT_EQ(winners(36),
            (std::vector<XLONG>{161, 162, 163, 167, 168, 169, 172, 175, 177, 178, 181}));
  // Over the wheel a standard spot returns 36 of 37 staked; the kept double-zero spots less.
  for (XLONG s = WHEEL_FIRST_SPOT; s < WHEEL_NUM_SPOTS; ++s) {
    XDOUBLE want = 36;
    if (s == 183 || s == 190) want = 18;
    if (s == 189) want = 24;
    if (s == 185) want = 28;
    if (s == 184) want = 0;
    EXPECT_EQ(returned[s], want) << "spot " << s;
  }
}

TEST_F(WheelServerTest, StraightTenOnSeventeen) {
  StartTable();
  CScriptedClient& ann = Seated("ann", 0);
  SpotBet(ann, 0, kSeventeen, 10);
  Turn();
  auto info = LastChunk(ann, "WheelPlayerTableInfo");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->Long("SuccessFlag"), 1);
  EXPECT_EQ(info->Long("index", 0), kSeventeen);
  EXPECT_EQ(info->Double("index", 1), 10);
  chance.script = {17};
  ASSERT_EQ(table->Spin(), 1);
  driver->PollClients();
  auto spin = LastChunk(ann, "WheelPlayerSpin");
  ASSERT_TRUE(spin);
  EXPECT_EQ(spin->Double("WinAmount"), 360);
  BetTable won{};
  won[kSeventeen] = 10;
  EXPECT_EQ(spin->Table(), won);
  EXPECT_EQ(table->recording->Bookings(ann.User()),
            (std::vector<std::string>{"-10.00@100", "+360.00@101"}));
  EXPECT_EQ(Balance(ann.User()), 1350);
}

// Spots outside 32-192 get no answer; 184 and amounts that are no money are refused with the
// old amount kept.
TEST_F(WheelServerTest, SpotFormRefusals) {
  StartTable();
  CScriptedClient& ann = Seated("ann", 1);
  SpotBet(ann, 1, 60, 3);
  Turn();
  const XDOUBLE nan = std::numeric_limits<XDOUBLE>::quiet_NaN();
  const XDOUBLE inf = std::numeric_limits<XDOUBLE>::infinity();
  struct Case {
    XLONG spot;
    XDOUBLE amount;
    bool answered;
    const char* message;
  } cases[] = {
      {0, 5, false, "Index illegal in bet from player"},
      {31, 5, false, "Index illegal in bet from player"},
      {193, 5, false, "Index illegal in bet from player"},
      {184, 5, true, "There is no double zero on this wheel"},
      {60, nan, true, "The bet amount is not valid"},
      {60, inf, true, "The bet amount is not valid"},
      {60, -1, true, "The bet amount is not valid"},
      {60, 2.30, true, "The bet amount is not valid"},
      {60, 4096, true, "The bet amount is not valid"},
  };
  for (const Case& c : cases) {
    ann.Forget();
    SpotBet(ann, 1, c.spot, c.amount);
    Turn();
    EXPECT_EQ(table->GetLastMessage(), c.message) << c.spot << " " << c.amount;
    auto info = LastChunk(ann, "WheelPlayerTableInfo");
    ASSERT_EQ(info.has_value(), c.answered) << c.spot << " " << c.amount;
    if (info) {
      EXPECT_EQ(info->Long("SuccessFlag"), 0);
      EXPECT_EQ(info->Long("index"), c.spot);
      EXPECT_EQ(info->Double("index", 1), c.spot == 60 ? 3 : 0);
    }
    EXPECT_EQ(table->GetPendingCash(ann.User()), 3);
  }
  EXPECT_EQ(table->Seat(1)->userId, ann.User());
}

TEST_F(WheelServerTest, ShortTableCrashesTheUser) {
  StartTable();
  CScriptedClient& ann = Seated("ann", 0);
  // A stream of 100 fields fills spots 32-131 only.
  TableBet(ann, 0, TextOfFields(100, 20), 1);
  Turn();
  EXPECT_EQ(Chunks(ann, "WheelPlayerTableInfo").size(), 0u);
  EXPECT_EQ(table->Seat(0)->userId, 0u);
  EXPECT_EQ(ann.Count(C::SLOT_ALLOC, "Exit"), 1u);
}

TEST_F(WheelServerTest, TableFormAnswersAndClearing) {
  StartTable();
  // bob's seat keeps the bet time open after ann's final bet.
  CScriptedClient& ann = *Seated({{"ann", 3}, {"bob", 0}})[0];
  // 2 on red is below the outside minimum of a final bet: cleared, the rest passes.
  BetTable t{};
  t[kRed] = 2;
  t[40] = 10;
  t[184] = 5;
  TableBet(ann, 3, EncodedText(t), 1);
  Turn();
  auto info = LastChunk(ann, "WheelPlayerTableInfo");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->Long("SuccessFlag"), 1);
  BetTable cleared{};
  cleared[40] = 10;
  EXPECT_EQ(info->Table(), cleared);
  EXPECT_EQ(Bets(3), cleared);
  EXPECT_EQ(table->GetBetFlag(3), 1);
  EXPECT_EQ(table->Player(3)->GetBetFlag(), 1);

  // A table that fails even when cleared: stored cleared, answered 0, bet flag 0.
  ann.Forget();
  BetTable big{};
  big[40] = 100;
  big[41] = 100;
  big[42] = 100;
  big[43] = 100;
  big[44] = 100;
  big[45] = 100;
  big[kRed] = 2;
  TableBet(ann, 3, EncodedText(big), 1);
  Turn();
  info = LastChunk(ann, "WheelPlayerTableInfo");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->Long("SuccessFlag"), 0);
  big[kRed] = 0;
  EXPECT_EQ(Bets(3), big);
  EXPECT_EQ(table->GetLastMessage(), "The table maximum is $500");
  EXPECT_EQ(table->GetBetFlag(3), 0);
}

TEST_F(WheelServerTest, FailedBookingsPayNothing) {
  StartTable();
  CScriptedClient& ann = Seated("ann", 0);
  SpotBet(ann, 0, kSeventeen, 10);
  Turn();
  const XULONG user = ann.User();
  struct Case {
    const char* failing;
    std::vector<std::string> calls;
    std::vector<std::string> booked;
    XDOUBLE cash;
  } cases[] = {
      {"Dec", {"Dec"}, {}, 1000},
      {"Inc", {"Dec", "Inc"}, {"-10.00@100"}, 990},
  };
  for (const Case& c : cases) {
    ann.Forget();
    table->recording->calls.clear();
    table->recording->failWhen = [&](const CRecordingDB::SCall& call) {
      return call.op == c.failing;
    };
    chance.script.push_back(17);
    ASSERT_EQ(table->Spin(), 1);
    driver->PollClients();
    EXPECT_EQ(LastError(), "CRouletteServerTable::Spin: Couldn't spin player: " +
                               std::to_string(user) + " slot: 0");
    EXPECT_EQ(Chunks(ann, "WheelPlayerSpin").size(), 0u);
    EXPECT_EQ(MoneyCalls(), c.calls) << c.failing;
    EXPECT_EQ(table->recording->Bookings(user), c.booked) << c.failing;
    table->recording->failWhen = nullptr;
    EXPECT_EQ(Balance(user), c.cash) << c.failing;
  }
}

// A hosted table's options and its record.
TEST_F(WheelServerTest, OptionsAndDefaults) {
  StartTable(false, 1);
  EXPECT_EQ(table->GetLimits().minTable, 5);
  const auto limitsOf = [](const SWheelLimits& l) {
    return std::vector<XDOUBLE>{l.minTable,  l.maxTable, l.minNr,  l.maxNr,
                                l.minExtern, l.maxEven,  l.max2to1};
  };
  EXPECT_EQ(limitsOf(table->GetLimits()), (std::vector<XDOUBLE>{5, 500, 1, 100, 5, 100, 100}));
  EXPECT_EQ(table->GetBetSign(), 0);
  table->SetCreatorId(77);
  struct Case {
    std::vector<std::pair<XLONG, XLONG>> options;
    std::vector<XDOUBLE> limits;
    XLONG betSign;
    XULONG owner;
    std::vector<XULONG> words;  // of the record after table id and owner
  } cases[] = {
      {{{114, 112}, {118, 116}, {119, 120}},
       {5, 1000000, 1, 100, 5, 500, 250},
       1,
       0,
       {0, 0, 1, 1, 2, 1, 0, 0, 0, 0}},
      {{{118, 115}, {119, 121}, {5, 5}},
       {1, 1000000, 1, 100, 1, 100, 50},
       0,
       0,
       {0, 0, 1, 0, 1, 2, 0, 0, 0, 0}},
      {{{114, 113}, {118, 117}, {119, 122}},
       {25, 1000000, 5, 100, 25, 1000, 500},
       2,
       77,
       {0, 1, 1, 2, 3, 2, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    table->recording->tableUpdates.clear();
    ASSERT_EQ(UseOptions(c.options, c.owner), 1) << LastError();
    EXPECT_EQ(limitsOf(table->GetLimits()), c.limits);
    EXPECT_EQ(table->GetBetSign(), c.betSign);
    EXPECT_EQ(table->GetTableOwner(), c.owner);
    ASSERT_EQ(table->recording->tableUpdates.size(), 1u);
    const obdbTable& r = table->recording->tableUpdates[0];
    EXPECT_EQ(r.tableId, TABLE_ID);
    EXPECT_EQ(r.owner, c.owner);
    EXPECT_EQ(std::vector<XULONG>(r.words, r.words + 10), c.words);
  }
  // The bet time goes out with the next round: 90 s as the last case chose. (A table with a
  // creator would wait for his handshake first.)
  table->SetCreatorId(0);
  CScriptedClient& ann = AddClient("ann");
  ann.AllocateSlot(0);
  Turns(3);
  EXPECT_EQ(ann.LastLong(C::TABLE, "Command", "TimeOut"), 90);
  // A refused record fails the options: the one stored belongs to another owner.
  XLONG result = -1;
  db.DeleteTable(TABLE_ID, result);
  obdbTable other{};
  other.tableId = TABLE_ID;
  other.owner = 4242;
  XULONG code = 0;
  ASSERT_EQ(db.CreateTable(&other, 4242, code, result), 1);
  EXPECT_EQ(table->UseTableOptions({{118, 116}}), 0);
  EXPECT_EQ(LastError().rfind("ParseTableOptions: db call returned error:UpdateTableInfo:", 0), 0u)
      << LastError();
}

// Offline the table's id is the program's own: whatever the table file holds under it, a
// player's private table takes his options and him as its owner, and the file stays as it was
// (another user's table there refused the options and shut the program down).
TEST_F(WheelServerTest, AnOfflineTableLeavesTheTableFileAlone) {
  StartTable(true);
  table->SetCreatorId(77);
  for (const auto& [name, bytes] : TableFilesUnder(TABLE_ID)) {
    PutTableFile(bytes);
    ASSERT_EQ(table->UseTableOptions({{114, 113}, {118, 117}, {119, 122}}), 1)
        << name << ": " << LastError();
    EXPECT_EQ(table->GetTableOwner(), 77u) << name;
    EXPECT_EQ(table->GetLimits().minTable, 25) << name;
    EXPECT_EQ(ReadFile("obtable.db"), bytes) << name;
  }
  // And so he sits at it.
  table->SetCreatorId(0);
  CScriptedClient& ann = AddClient("ann");
  ann.AllocateSlot(0);
  Turns(3);
  EXPECT_EQ(table->Seat(0)->userId, ann.User()) << LastError();
}

// In play for fun a new table has no record in the database: its options are taken all the same
// (writing a record that is not there failed every roulette table made offline).
TEST_F(WheelServerTest, ATableWithoutARecordTakesItsOptions) {
  StartTable(true);
  XLONG result = -1;
  db.DeleteTable(TABLE_ID, result);
  ASSERT_EQ(table->UseTableOptions({{118, 117}, {119, 120}}), 1) << LastError();
  EXPECT_EQ(table->GetLimits().minTable, 25);
  EXPECT_EQ(table->GetBetSign(), 2);
  obdbTable stored{};
  db.GetTableInfo(TABLE_ID, &stored, result);
  EXPECT_EQ(result, 0);
}

// The creator's options through the creation handshake of a hosted table: a private table of
// limit set 3 and 90 s.
TEST_F(WheelServerTest, OptionsThroughTheCreation) {
  MakeTable();
  CScriptedClient& ann = AddClient("ann");
  table->SetCreatorId(ann.User());
  XLONG result = 0;
  obdbTable existing{};
  existing.tableId = TABLE_ID;
  existing.owner = ann.User();
  XULONG code = 0;
  ASSERT_EQ(db.CreateTable(&existing, ann.User(), code, result), 1);
  table->SetManagerPort(ManagerPort());
  ASSERT_EQ(table->InitTable(TABLE_ID, 1, 0, 0), 1) << LastError();
  started = true;
  ann.Reserve();
  Turn();
  ann.OptionsAnswer({{114, 113}, {118, 117}, {119, 122}});
  Turns(3);
  EXPECT_EQ(ann.LastLong(C::SLOT_ALLOC, "Options", "Answer"), 1) << LastError();
  EXPECT_EQ(table->GetLimits().minTable, 25);
  EXPECT_EQ(table->GetLimits().max2to1, 500);
  EXPECT_EQ(table->GetBetSign(), 2);
  EXPECT_EQ(table->GetTableOwner(), ann.User());
  ASSERT_EQ(table->recording->tableUpdates.size(), 1u);
  EXPECT_EQ(table->recording->tableUpdates[0].words[4], 3u);
  EXPECT_EQ(table->recording->tableUpdates[0].words[5], 2u);
  ann.AllocateSlot(0);
  Turns(3);
  EXPECT_EQ(ann.LastLong(C::TABLE, "Command", "TimeOut"), 90);
}

// Only accepted bets count; when the bet time ends a table that fails the final check loses its
// invalid bets.
TEST_F(WheelServerTest, PendingCashAndTheEndOfTheBetTime) {
  StartTable();
  auto seated = Seated({{"ann", 0}, {"bob", 1}});
  CScriptedClient& ann = *seated[0];
  CScriptedClient& bob = *seated[1];
  EXPECT_EQ(table->IsPlayerPlaying(ann.User()), 0);
  SpotBet(ann, 0, kRed, 2);    // passes as a non-final bet
  SpotBet(bob, 1, kRed, 200);  // above the even-money maximum: refused
  Turns(2);
  EXPECT_EQ(table->GetPendingCash(ann.User()), 2);
  EXPECT_EQ(table->IsPlayerPlaying(ann.User()), 1);
  EXPECT_EQ(table->GetPendingCash(bob.User()), 0);
  EXPECT_EQ(table->IsPlayerPlaying(bob.User()), 0);
  EXPECT_EQ(table->GetPendingCash(99999), 0);
  SpotBet(bob, 1, 40, 10);
  Turn();
  // The bet time runs out: ann's 2 on red cannot stand as a final bet, bob's 10 can.
  driver->stepMs = 1000;
  ASSERT_TRUE(driver->RunUntil(
      [&] { return table->GetServerState() != CServerTableBase::STATE_BETS; }, 200));
  EXPECT_EQ(table->GetPendingCash(ann.User()), 0);
  EXPECT_EQ(table->GetPendingCash(bob.User()), 10);
}

// A chunk naming a seat its sender does not hold, or sent through another user's link, or sent
// as public player data, leaves the seat alone.
TEST_F(WheelServerTest, BetsForOthersAreDropped) {
  StartTable();
  auto seated = Seated({{"ann", 0}, {"bob", 1}});
  CScriptedClient& ann = *seated[0];
  CScriptedClient& bob = *seated[1];
  SpotBet(ann, 0, 40, 5);
  Turn();
  ann.Forget();
  bob.Forget();
  // bob names seat 0 as himself, then as ann; ann bets through public player data.
  SendBet(bob, 0, [](CKCBL& d) {
    d.NewItem("index", KLONG, 41, KEND);
    d.NewItem("bet", KDOUBLE, 50.0, KEND);
  });
  SendBet(
      bob, 0,
      [](CKCBL& d) {
        d.NewItem("index", KLONG, 42, KEND);
        d.NewItem("bet", KDOUBLE, 50.0, KEND);
      },
      static_cast<XLONG>(ann.User()));
  SendBet(
      ann, 0,
      [](CKCBL& d) {
        d.NewItem("index", KLONG, 43, KEND);
        d.NewItem("bet", KDOUBLE, 50.0, KEND);
      },
      C::OWN, "PlayerData");
  Turns(4);
  BetTable want{};
  want[40] = 5;
  EXPECT_EQ(Bets(0), want);
  EXPECT_EQ(Bets(1), BetTable{});
  EXPECT_EQ(Chunks(ann, "WheelPlayerTableInfo").size(), 0u);
  EXPECT_EQ(Chunks(bob, "WheelPlayerTableInfo").size(), 0u);
}

TEST_F(WheelServerTest, AnEmptyTableIsNotSpun) {
  StartTable();
  CScriptedClient& ann = Seated("ann", 2);
  chance.script = {5};
  ASSERT_EQ(table->Spin(), 1);
  driver->PollClients();
  EXPECT_EQ(LastError(), "CRouletteServerTable::Spin: Couldn't spin player: " +
                             std::to_string(ann.User()) + " slot: 2");
  EXPECT_EQ(Chunks(ann, "WheelPlayerSpin").size(), 0u);
  EXPECT_EQ(ann.LastLong(C::TABLE, "Number", nullptr), 5);
  EXPECT_TRUE(table->recording->Bookings().empty());
}

// The round on the fake clock: the spin (state 1) with one packet holding every seat's chunk and
// the number, 17 s for the ball, then the next round (state 2).
TEST_F(WheelServerTest, RoundStates) {
  StartTable();
  auto seated = Seated({{"ann", 0}, {"bob", 3}});
  CScriptedClient& ann = *seated[0];
  CScriptedClient& bob = *seated[1];
  EXPECT_EQ(ann.LastLong(C::TABLE, "Command", "TimeOut"), 45);
  BetTable a{}, b{};
  a[kSeventeen] = 10;
  b[kRed] = 20;
  TableBet(ann, 0, EncodedText(a), 1);
  TableBet(bob, 3, EncodedText(b), 1);
  chance.script = {17};
  driver->stepMs = 100;
  ASSERT_TRUE(driver->RunUntil([&] { return table->GetGameState() == 2; }, 100));
  const XULONG spunAt = xGetTime();
  // One packet: both chunks and the number.
  std::vector<std::string> spins = Chunks(ann, "WheelPlayerSpin");
  ASSERT_EQ(spins.size(), 1u);
  EXPECT_NE(spins[0].find("Number"), std::string::npos);
  EXPECT_TRUE(LastChunk(ann, "WheelPlayerSpin", 0));
  EXPECT_TRUE(LastChunk(ann, "WheelPlayerSpin", 3));
  EXPECT_EQ(LastChunk(ann, "WheelPlayerSpin", 0)->Double("WinAmount"), 360);
  EXPECT_EQ(LastChunk(ann, "WheelPlayerSpin", 3)->Double("WinAmount"), 0);  // 17 is black
  EXPECT_EQ(ann.LastLong(C::TABLE, "ChangeGameState", nullptr), 1);
  EXPECT_EQ(bob.Count(C::TABLE, "Number"), 1u);
  // Nothing happens for 17 s, then the next round begins.
  ASSERT_TRUE(driver->RunUntil([&] { return table->GetGameState() == 1; }, 1000));
  EXPECT_GE(xGetTime() - spunAt, 17000u);
  EXPECT_LE(xGetTime() - spunAt, 17000u + 2 * driver->stepMs);
  EXPECT_EQ(table->GetPendingCash(ann.User()), 0);
}

TEST_F(WheelServerTest, StoreAndRestore) {
  StartTable();
  CScriptedClient& ann = Seated("ann", 1);
  ASSERT_EQ(UseOptions({{118, 116}}), 1);
  BetTable t{};
  t[kTrio] = 5;
  t[kRed] = 7.25;
  TableBet(ann, 1, EncodedText(t), 1);
  Turn();
  ASSERT_EQ(table->Player(1)->GetBetFlag(), 1);
  ASSERT_EQ(table->InitVarStore(CVarStore::SIZE), 1);
  ASSERT_EQ(table->StoreVariables(), 1);
  CVarStore& stored = table->GetVarStore();
  EXPECT_EQ(stored.Used(), 4u * (193 * 8 + 4) + 7 * 8 + 4);

  CTestWheelTable other;
  other.SetSenderMap(&senders);
  other.SetRandom(&chance);
  ASSERT_EQ(other.InitTable(TABLE_ID + 1, 0, 0, 0), 1) << LastError();
  ASSERT_EQ(other.InitVarStore(CVarStore::SIZE), 1);
  ASSERT_EQ(other.GetVarStore().Load(stored.Data(), stored.Used()), 1);
  ASSERT_EQ(other.RestoreVariables(), 1);
  EXPECT_EQ(*reinterpret_cast<BetTable*>(other.Player(1)->GetBets()), t);
  EXPECT_EQ(other.Player(1)->GetBetFlag(), 1);
  EXPECT_EQ(other.Player(0)->GetBetFlag(), 0);
  EXPECT_EQ(other.GetLimits().max2to1, 250);
  EXPECT_EQ(other.GetLimits().maxEven, 500);
  EXPECT_EQ(other.GetBetSign(), 1);
  EXPECT_EQ(other.ExitTable(), 1);
}
