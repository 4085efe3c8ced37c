// Every spin is booked before it is shown: the bookings of each kind of spin in both modes, the
// stake checked before the draw, and a booking that fails part-way.
#include "corvex/tests/slot/slot_testing.h"
#include "corvex/tests/support/fixture.h"

using SlotTransactionTest = CorvexTest;

namespace {

using TBooking = CSlotTestDb::TBooking;
constexpr XULONG kUser = 31;
constexpr XLONG kSeat = 1;

// Draws that give each outcome with its reels filled: the fill gets 1, 3, 5 for free reels.
const std::vector<XULONG> kNoWin = {50000000, 1, 3, 5};
const std::vector<XULONG> kSingle = {1, 0, 0, 3, 5};  // 101 on reel 1: 2 coins a coin
const std::vector<XULONG> kJackpot = {28148000};
// 108 on reel 3 of a machine holding reels 1 and 2: the bonus, id 1 (5 coins a coin).
const std::vector<XULONG> kItemBonus = {21533330, 2, 1, 3, 1};

struct TSpin {
  CSlotTestDb db;
  CTestMachineTable<CScriptedRandom> table;
  CServerMachine machine{&table, kSeat, &db};
  XLONG result = -1;

  TSpin(XLONG local, XLONG coinIndex, XDOUBLE cash, std::vector<XULONG> script, XLONG items = 0) {
    db.AddUser(kUser, cash, "Winner", "Oslo");
    table.db = &db;
    table.local = local;
    table.seatUsers[kSeat] = kUser;
    table.draws.script = std::move(script);
    table.virtualMoney[kSeat] = 123.0;
    machine.SetCoinValueIndex(coinIndex);
    for (int reel = 0; reel < 3; reel++) machine.SetItem(reel, items >> reel & 1);
  }
  XLONG Spin(XLONG coins, XLONG credits = 20) {
    return result = machine.SpinClick(coins, credits, 0);
  }
};

}  // namespace

TEST_F(SlotTransactionTest, BookingsOfEachKindOfSpin) {
  const struct {
    const char* name;
    XLONG local;
    XLONG coinIndex;
    XLONG coins;
    std::vector<XULONG> script;
    XLONG items;
    std::vector<TBooking> bookings;
    XDOUBLE pool3;
    bool jackpotSent;
  } cases[] = {
      {"hosted, 4 coins at $1, no win",
       0,
       2,
       4,
       kNoWin,
       0,
       {{"Dec", 3.0, 150, 0}, {"DecJackpot", 1.0, 150, 3}},
       1.0,
       false},
      {"hosted, 2 coins at $1, a win",
       0,
       2,
       2,
       kSingle,
       0,
       {{"Dec", 2.0, 150, 0}, {"Inc", 4.0, 151, 0}},
       0.0,
       false},
      {"hosted, a bonus only",
       0,
       2,
       1,
       kItemBonus,
       3,
       {{"Dec", 1.0, 150, 0}, {"Inc", 5.0, 153, 0}},
       0.0,
       false},
      {"local, a bonus only",
       1,
       2,
       1,
       kItemBonus,
       3,
       {{"Dec", 1.0, 150, 0}, {"Inc", 5.0, 151, 0}},
       0.0,
       false},
      {"local, no win: a win of 0 is booked",
       1,
       0,
       3,
       kNoWin,
       0,
       {{"Dec", 0.75, 150, 0}, {"Inc", 0.0, 151, 0}},
       0.0,
       false},
      {"local, the mega jackpot",
       1,
       2,
       4,
       kJackpot,
       0,
       {{"Dec", 4.0, 150, 0}, {"Inc", 0.0, 151, 0}, {"Inc", 5000.0, 152, 0}},
       0.0,
       true},
      {"hosted, the mega jackpot",
       0,
       2,
       4,
       kJackpot,
       0,
       {{"Dec", 3.0, 150, 0}, {"DecJackpot", 1.0, 150, 3}, {"IncJackpot", 0.0, 152, 3}},
       0.0,
       true},
      {"hosted, jackpot stops at 3 coins pay coins",
       0,
       2,
       3,
       kJackpot,
       0,
       {{"Dec", 3.0, 150, 0}, {"Inc", 3000.0, 151, 0}},
       0.0,
       false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    TSpin s(k.local, k.coinIndex, 100.0, k.script, k.items);
    s.table.jackpotSize = 5000.0;
    if (!k.local) s.db.pools[3] = 0.0;
    ASSERT_EQ(s.Spin(k.coins), 1) << LastError();
    EXPECT_TRUE(s.table.draws.Used());
    EXPECT_EQ(s.db.bookings, k.bookings);
    if (!k.local) {
      EXPECT_EQ(s.db.pools[3], k.pool3);
    }
    ASSERT_EQ(s.table.results.size(), 1u);
    EXPECT_EQ(s.table.megaJackpots.size(), k.jackpotSent ? 1u : 0u);
    EXPECT_TRUE(s.table.crashed.empty());
    // The result shows the virtual money before the booking; the seat's is worked out anew.
    const TSpinResult& r = s.table.results[0];
    EXPECT_EQ(r.virtualMoney, 123.0);
    const XDOUBLE coinValue = s.table.GetCoinValue();
    // The 20 credits reported are those left after the bet.
    EXPECT_EQ(s.table.seatCredits[kSeat], 20 + r.winCoins + r.bonusCoins);
    EXPECT_EQ(s.table.seatCredits[kSeat], r.credits);
    EXPECT_DOUBLE_EQ(s.table.virtualMoney[kSeat],
                     s.db.users[kUser].cash - coinValue * s.table.seatCredits[kSeat]);
    EXPECT_EQ(s.table.purged, std::vector<XULONG>{kUser});
  }
}

// The credits a spin reports are those left once the coins were bet: the seat keeps what the
// machine shows after the result, and the money shown for the seat (its cash less its credits)
// is the money the player holds outside the machine, before and after the spin.
TEST_F(SlotTransactionTest, TheSeatKeepsTheCreditsTheMachineShows) {
  const struct {
    const char* name;
    XLONG local;
    XLONG coinIndex;
    XLONG creditsBefore;  // in the machine before the coins were bet
    XLONG coins;
    std::vector<XULONG> script;
    XLONG items;
    XLONG seatCredits;
    XDOUBLE shown;
    XDOUBLE cash;
  } cases[] = {
      {"a losing 4-coin spin at $0.25 from 20 credits", 1, 0, 20, 4, kNoWin, 0, 16, 95.0, 99.0},
      {"2 coins at $1 winning 4 from 10 credits", 1, 2, 10, 2, kSingle, 0, 12, 90.0, 102.0},
      {"1 coin at $1 from 7 credits, a bonus of 5", 0, 2, 7, 1, kItemBonus, 3, 11, 93.0, 104.0},
      {"the last 4 credits at $1 lost", 0, 2, 4, 4, kNoWin, 0, 0, 96.0, 96.0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    TSpin s(k.local, k.coinIndex, 100.0, k.script, k.items);
    s.table.coinValueIndex = k.coinIndex;
    if (!k.local) s.db.pools[3] = 0.0;
    ASSERT_EQ(s.Spin(k.coins, k.creditsBefore - k.coins), 1) << LastError();
    ASSERT_EQ(s.table.results.size(), 1u);
    EXPECT_EQ(s.table.results[0].credits, k.seatCredits);
    EXPECT_EQ(s.table.seatCredits[kSeat], k.seatCredits);
    EXPECT_EQ(s.db.users[kUser].cash, k.cash);
    EXPECT_EQ(s.table.virtualMoney[kSeat], k.shown);
  }
}

TEST_F(SlotTransactionTest, TooLittleCashDrawsNothing) {
  for (XLONG local : {0, 1}) {
    // $20 at stake (4 coins at $5) against $19.99.
    TSpin s(local, 3, 19.99, kNoWin);
    EXPECT_EQ(s.Spin(4), 1);
    EXPECT_TRUE(s.table.draws.asked.empty());
    EXPECT_EQ(s.table.Sent(), 0u);
    EXPECT_TRUE(s.db.bookings.empty());
    EXPECT_EQ(s.table.crashed, std::vector<XULONG>{kUser});
    EXPECT_EQ(LastError(),
              "CServerMachine::MakeTransaction(), playerId 31 tried to play without money!");
    EXPECT_EQ(s.machine.GetCoinsBet(), 0);
  }
  // Exactly the stake is enough.
  TSpin s(0, 3, 20.0, kNoWin);
  EXPECT_EQ(s.Spin(4), 1);
  EXPECT_EQ(s.table.results.size(), 1u);
  EXPECT_EQ(s.db.users[kUser].cash, 0.0);
  // Cash that cannot be read counts as none.
  for (CSlotTestDb::TFailure mode : {CSlotTestDb::FAIL_CALL, CSlotTestDb::FAIL_RESULT}) {
    TSpin f(0, 0, 100.0, kNoWin);
    f.db.failCashRead = true;
    f.db.failMode = mode;
    EXPECT_EQ(f.Spin(1), 1);
    EXPECT_TRUE(f.table.draws.asked.empty());
    EXPECT_EQ(f.table.Sent(), 0u);
    EXPECT_EQ(f.table.crashed, std::vector<XULONG>{kUser});
  }
}

// A booking that fails stops the spin where it is: nothing is shown, what went through stays
// booked and is named, the player is crashed. Local play also fails the spin.
TEST_F(SlotTransactionTest, AFailureAtEachBookingStep) {
  const struct {
    const char* name;
    XLONG local;
    XLONG coins;
    std::vector<XULONG> script;
    std::vector<std::pair<const char*, TBooking>> steps;
  } spins[] = {
      {"hosted win at 2 coins",
       0,
       2,
       kSingle,
       {{"decusercash.1", {"Dec", 2.0, 150, 0}}, {"incusercash", {"Inc", 4.0, 151, 0}}}},
      {"hosted win at 4 coins",
       0,
       4,
       kSingle,
       {{"decusercash.2", {"Dec", 3.0, 150, 0}},
        {"decusercash.3", {"DecJackpot", 1.0, 150, 3}},
        {"incusercash", {"Inc", 8.0, 151, 0}}}},
      {"hosted jackpot",
       0,
       4,
       kJackpot,
       {{"decusercash.2", {"Dec", 3.0, 150, 0}},
        {"decusercash.3", {"DecJackpot", 1.0, 150, 3}},
        {"mjincusercash", {"IncJackpot", 0.0, 152, 3}}}},
      {"local jackpot",
       1,
       4,
       kJackpot,
       {{"decusercash", {"Dec", 4.0, 150, 0}},
        {"incusercash", {"Inc", 0.0, 151, 0}},
        {"mjincusercash", {"Inc", 5000.0, 152, 0}}}},
  };
  for (const auto& spin : spins)
    for (size_t failing = 0; failing < spin.steps.size(); failing++)
      for (CSlotTestDb::TFailure mode : {CSlotTestDb::FAIL_CALL, CSlotTestDb::FAIL_RESULT}) {
        SCOPED_TRACE(std::string(spin.name) + " failing at " + spin.steps[failing].first +
                     (mode == CSlotTestDb::FAIL_CALL ? " (call)" : " (result)"));
        TSpin s(spin.local, 2, 100.0, spin.script);
        s.table.jackpotSize = 5000.0;
        s.db.failAt = static_cast<XLONG>(failing) + 1;
        s.db.failMode = mode;
        EXPECT_EQ(s.Spin(spin.coins), spin.local ? 0 : 1);
        EXPECT_EQ(s.table.Sent(), 0u);
        EXPECT_TRUE(s.table.purged.empty());
        EXPECT_EQ(s.table.crashed, std::vector<XULONG>{kUser});
        std::vector<TBooking> before;
        std::string named;
        for (size_t i = 0; i < failing; i++) {
          const auto& [tag, booking] = spin.steps[i];
          before.push_back(booking);
          char text[96];
          snprintf(text, sizeof(text), "%s[%s] %.2f (%d)", i ? ", " : "", tag,
                   booking.call == "IncJackpot" ? 5000.0 : booking.amount, booking.reason);
          named += text;
        }
        EXPECT_EQ(s.db.bookings, before);
        // The hosted table's text is the step's own, then what was booked before it.
        const std::string tag = spin.steps[failing].first;
        const std::string last = LastError();
        const std::string head = spin.local
                                     ? "CServerMachine::MakeTransaction(), playerId 31: "
                                       "booking stopped at [" +
                                           tag + "]"
                                     : "CServerMachine::MakeTransaction() [" + tag + "] (pId=31;";
        EXPECT_EQ(last.substr(0, head.size()), head) << last;
        EXPECT_TRUE(last.ends_with(", booked before: " + (named.empty() ? "nothing" : named)))
            << last;
        // The seat's credits were not touched.
        EXPECT_EQ(s.table.seatCredits[kSeat], 0);
      }
}

TEST_F(SlotTransactionTest, ASendThatFailsAfterTheBooking) {
  TSpin s(0, 2, 100.0, kJackpot);
  s.table.failMegaJackpot = true;
  EXPECT_EQ(s.Spin(4), 0);
  EXPECT_EQ(LastError(), "CServerMachine::SpinClick(), unable to broadcast Mega Jackpot!");
  EXPECT_EQ(s.db.bookings.size(), 3u);
  TSpin r(1, 2, 100.0, kNoWin);
  r.table.failSpinResult = true;
  EXPECT_EQ(r.Spin(1), 0);
  EXPECT_EQ(LastError(), "CServerMachine::SpinClick(), unable to send spinresult!");
}

TEST_F(SlotTransactionTest, CashOutMovesNoMoneyAndResets) {
  TSpin s(0, 1, 100.0, {});
  s.table.seatCredits[kSeat] = 12;
  EXPECT_EQ(s.machine.CashOutClick(12), 1);
  EXPECT_EQ(s.table.cashOuts, (std::vector<std::pair<XLONG, XLONG>>{{kSeat, 12}}));
  EXPECT_EQ(s.table.moneyData, std::vector<XLONG>{kSeat});
  EXPECT_TRUE(s.db.bookings.empty());
  EXPECT_EQ(s.table.seatCredits[kSeat], 0);
  EXPECT_EQ(s.table.virtualMoney[kSeat], 0.0);
  s.table.seatUsers[kSeat] = 0;
  EXPECT_EQ(s.machine.CashOutClick(3), 0);
  EXPECT_EQ(LastError(), "CServerMachine::CashOutClick(), machine number have got zero playerID!");
}

TEST_F(SlotTransactionTest, StoreAndRestoreKeepTheMachine) {
  TSpin s(1, 3, 100.0, {});
  s.machine.SetItem(0, 1);
  s.machine.SetItem(2, 1);
  ASSERT_EQ(s.machine.SpinClick(0, 55, 0), 1);
  ASSERT_TRUE(s.machine.StoreVariables());
  EXPECT_EQ(s.table.store, (std::vector<XLONG>{1, 0, 1, 0, 3, 0, 0, 0}));
  // Item flags 1-3, reserved, coin-value index, credits, reserved, cash-out credits.
  s.table.store = {0, 1, 1, 0, 2, 44, 0, 9};
  CServerMachine fresh(&s.table, kSeat, &s.db);
  ASSERT_TRUE(fresh.RestoreVariables());
  EXPECT_EQ(fresh.GetItemsMask(), 6);
  EXPECT_EQ(fresh.GetCoinValueIndex(), 2);
  EXPECT_EQ(fresh.GetCredits(), 44);
  EXPECT_EQ(fresh.GetCashOutCredits(), 9);
}
