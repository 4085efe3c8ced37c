// Spins through a seated table: a hundred thousand requests on the in-memory database against
// the exact return, and a thousand on the file database whose balance must move by exactly what
// the results report.
#include <cmath>

#include "corvex/tests/slot/slot_testing.h"
#include "corvex/tests/table/table_fixture.h"

namespace {

using C = CScriptedClient;
constexpr XULONG kTableId = 1011;

using SlotTableLongTest = TableClockTest;

struct TSpinSeen {
  XLONG win = 0;
  XLONG bonus = 0;
  XLONG jackpots = 0;  // "MegaJackPot" messages
};

// The last "SpinnResult" a client received, taken out of its messages.
bool LastSpin(C& client, TSpinSeen& seen) {
  bool found = false;
  for (const auto& m : client.received) {
    if (m.node == C::TABLE && m.text.find("PlayerData, MegaJackPot,") != std::string::npos)
      seen.jackpots++;
    if (m.node != C::TABLE || m.text.find("PlayerData, SpinnResult,") == std::string::npos)
      continue;
    found = TestReadLong(m.text, "WinAmount", nullptr, 0, seen.win) &&
            TestReadLong(m.text, "BonusWinAmount", nullptr, 0, seen.bonus);
  }
  client.Forget();
  return found;
}

}  // namespace

TEST_F(SlotTableLongTest, AHundredThousandSpinsMatchTheExactReturn) {
  const TSlotOdds& odds = SlotOdds();
  ASSERT_TRUE(odds.ok);
  CMt64Draws draws(0xC0FFEEu);
  auto* slotDb = new CSlotTestDb;
  slotDb->AddUser(21, 1.0e7, "Ann");
  CTestSlotTable table;
  table.database = slotDb;
  table.SetLocalPlay(1);
  table.SetSenderMap(&senders);
  table.SetRandom(&draws);
  ASSERT_EQ(table.InitTable(kTableId, 0, 0, 0), 1) << LastError();
  C ann("MMQX", kTableId, 21, &senders);
  CTurnDriver driver(table);
  driver.Add(ann);
  ann.AllocateSlot(0);
  driver.Turn();
  CKCBL options;
  options.NewItem("Cntrl", KLONG, 119, KLONG, 115, KEND);
  ASSERT_EQ(table.ParseTableOptions(options), 1);
  slotDb->record = false;
  const std::string spin =
      SlotRequest("SpinStart", 21, 0, {{"CoinsBetted", 1}, {"Credits", 100}, {"HandlePull", 0}});
  constexpr long kBatches = 100, kPerBatch = 1000;
  std::vector<double> batches;
  for (long b = 0; b < kBatches; b++) {
    double won = 0.0;
    for (long i = 0; i < kPerBatch; i++) {
      ann.SendText(C::TABLE, spin);
      driver.Turn();
      TSpinSeen seen;
      ASSERT_TRUE(LastSpin(ann, seen)) << "spin " << b * kPerBatch + i << ": " << LastError();
      won += seen.win + seen.bonus;
    }
    batches.push_back(won / kPerBatch);
  }
  double mean = 0.0;
  for (double x : batches) mean += x / kBatches;
  double squares = 0.0;
  for (double x : batches) squares += (x - mean) * (x - mean);
  const double standardError = std::sqrt(squares / (kBatches - 1) / kBatches);
  EXPECT_LE(std::fabs(mean - odds.rtp[1]), 3 * standardError)
      << mean << " against " << odds.rtp[1] << ", standard error " << standardError;
  // The database saw every stake and every win at $0.25.
  EXPECT_NEAR(slotDb->users[21].cash, 1.0e7 - 0.25 * kBatches * kPerBatch * (1.0 - mean), 1e-6);
  EXPECT_TRUE(table.crashed.empty());
  table.ExitTable();
}

TEST_F(SlotTableLongTest, TheFileDatabaseMovesByTheReportedStakesAndPays) {
  const XULONG user = TestAddUser(db, "ann", 5000.0);
  ASSERT_NE(user, 0u);
  CMt64Draws draws(77u);
  CTestSlotTable table;  // the file database of the working folder
  table.SetLocalPlay(1);
  table.SetSenderMap(&senders);
  table.SetRandom(&draws);
  ASSERT_EQ(table.InitTable(kTableId, 0, 0, 0), 1) << LastError();
  C ann("MMQX", kTableId, user, &senders);
  CTurnDriver driver(table);
  driver.Add(ann);
  ann.AllocateSlot(1);
  driver.Turn();
  CKCBL options;
  options.NewItem("Cntrl", KLONG, 119, KLONG, 117, KEND);  // $1
  ASSERT_EQ(table.ParseTableOptions(options), 1);
  XLONG expected = 0;  // dollars, whole at $1
  for (int i = 0; i < 1000; i++) {
    const XLONG coins = 1 + i % 4;
    ann.SendText(C::TABLE,
                 SlotRequest("SpinStart", static_cast<XLONG>(user), 1,
                             {{"CoinsBetted", coins}, {"Credits", 50}, {"HandlePull", i % 2}}));
    driver.Turn();
    TSpinSeen seen;
    ASSERT_TRUE(LastSpin(ann, seen)) << "spin " << i << ": " << LastError();
    // A jackpot at four coins pays the local jackpot on top; its spin shows 0 coins won.
    expected += seen.win + seen.bonus - coins + 5000 * seen.jackpots;
  }
  XDOUBLE cash = 0.0;
  XLONG result = 0;
  ASSERT_TRUE(db.GetUserCash(user, cash, result) && result);
  EXPECT_EQ(cash, 5000.0 + expected);
  table.ExitTable();
}
