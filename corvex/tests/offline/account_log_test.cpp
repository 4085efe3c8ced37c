// The cashier's account log offline: every booking of the file database (the cashier's deposits
// and withdrawals, a server table's stakes and wins) is listed for the period asked, newest first,
// with its date and exact amount, as the casino's cashier answers the log.
#include <algorithm>
#include <cstdio>
#include <ctime>

#include "corvex/tests/offline/upserver_support.h"
#include "corvex/tests/roulette/wheel_fixture.h"

class AccountLogTest : public WheelTest, public CUserProcessLink {
protected:
  void SetUp() override {
    WheelTest::SetUp();
    OpenLink();
  }
  void TearDown() override {
    CloseLink();
    WheelTest::TearDown();
  }

  std::string Cashier(XULONG user, const std::string& body) {
    const std::vector<std::string> a =
        Ask("{ = PrivatePlayerData, Cashier, " + std::to_string(user) + ", 0\n" + body + "}\n");
    return a.size() == 1 ? a[0] : "<" + std::to_string(a.size()) + " answers>";
  }
  std::string Transfer(XULONG user, const char* window, const char* amount) {
    return Cashier(user, std::string("    { = ReqTransfer, ") + window +
                             "\n        IDE_AMOUNT = " + amount + "\n    }\n");
  }
  // The log's rows of the answer to "ReqLog", "date|kind|amount|state" each.
  std::vector<std::string> Log(XULONG user, XLONG days, XLONG months) {
    const std::string d = Cashier(
        user, "    ReqLog = " + std::to_string(days) + ", " + std::to_string(months) + "\n");
    EXPECT_NE(d.find("  CashierLogIds=IDS_LOGDATE|IDS_LOGTYPE|IDS_LOGAMOUNT|IDS_LOGSTATUS\n"
                     "  {=CashierLog\n"),
              std::string::npos)
        << d;
    EXPECT_NE(d.find("  {=CashierScript\n    CloseWindows=IDW_MESSAGEWAIT\n"), std::string::npos)
        << d;
    EXPECT_EQ(d.find("IDW_MESSAGEERROR"), std::string::npos) << d;
    std::vector<std::string> rows;
    const std::string row = "    Row=";
    for (size_t at = d.find(row); at != std::string::npos; at = d.find(row, at + 1))
      rows.push_back(d.substr(at + row.size(), d.find('\n', at) - at - row.size()));
    return rows;
  }
  static std::string Day(time_t when) {
    char text[16];
    struct tm t;
    localtime_r(&when, &t);
    strftime(text, sizeof(text), "%Y-%m-%d", &t);
    return text;
  }
  // A booking of the log file as it is stored, `days` days old, in its time's place: the log
  // grows in time order, so it stands after every booking up to its time.
  static void StoreOldBooking(XULONG user, XLONG days, XDOUBLE amount, XLONG reason, bool debit) {
    obdbOrder o{user,   static_cast<XULONG>(time(nullptr) - days * 86400),
                amount, 0,
                reason, debit ? 1u : 0u};
    std::vector<obdbOrder> log;
    if (FILE* in = fopen("oblog.db", "rb")) {
      for (obdbOrder r; fread(&r, sizeof(r), 1, in) == 1;) log.push_back(r);
      fclose(in);
    }
    log.insert(
        std::upper_bound(log.begin(), log.end(), o,
                         [](const obdbOrder& a, const obdbOrder& b) { return a.time < b.time; }),
        o);
    FILE* f = fopen("oblog.db", "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(fwrite(log.data(), sizeof(obdbOrder), log.size(), f), log.size());
    fclose(f);
  }
};

TEST_F(AccountLogTest, ListsTheDepositAndTheRoundsStakeAndWinOfThePeriod) {
  StartTable(true);
  driver->stepMs = 100;
  CScriptedClient& ann = Seated("ann", 0);
  const XULONG user = ann.User();
  // A database without a booking log lists nothing, and says nothing is wrong.
  const std::string login = Ask("Login = \"ann\", \"secret\"\n").at(0);
  ASSERT_NE(login.find("Success="), std::string::npos) << login;
  EXPECT_EQ(Log(user, 30, 0), std::vector<std::string>{});

  const std::string dayBefore = Day(time(nullptr));
  EXPECT_NE(Transfer(user, "IDW_DCREDITCARD", "100").find("Windows=IDW_MESSAGEOK"),
            std::string::npos);
  EXPECT_NE(Transfer(user, "IDW_WBANKDRAFT", "25.50").find("Windows=IDW_MESSAGEOK"),
            std::string::npos);
  // A round of the roulette table: 17 staked, 17 comes, 360 paid.
  BetTable bets{};
  bets[kSeventeen] = 10;
  bets[kRed] = 5;
  bets[kTrio] = 2;
  TableBet(ann, 0, EncodedText(bets), 1);
  chance.script = {17, 0};
  const size_t spins = ann.Count(C::TABLE, "Number");
  ASSERT_TRUE(driver->RunUntil([&] { return ann.Count(C::TABLE, "Number") > spins; }, 2000));
  XDOUBLE cash = 0;
  XLONG found = 0;
  ASSERT_EQ(db.GetUserCash(user, cash, found), 1);
  EXPECT_EQ(cash, 1000 + 100 - 25.50 - 17 + 360);
  // Someone else's bookings are not ann's.
  const XULONG bob = TestAddUser(db, "bob", 50);
  XLONG result = 0;
  ASSERT_EQ(db.IncUserCash(bob, 7, 0, result), 1);

  const std::string day = Day(time(nullptr));
  std::vector<std::string> rows = Log(user, 30, 0);
  ASSERT_EQ(rows.size(), 4u);
  const std::vector<std::string> kinds = {"Roulette payout|360.00|Booked",
                                          "Roulette stake|-17.00|Booked",
                                          "Withdrawal|-25.50|Booked", "Deposit|100.00|Booked"};
  for (size_t i = 0; i < rows.size(); i++) {
    SCOPED_TRACE(rows[i]);
    // "YYYY-MM-DD HH:MM|"
    ASSERT_GT(rows[i].size(), 17u);
    EXPECT_TRUE(rows[i].compare(0, 10, day) == 0 || rows[i].compare(0, 10, dayBefore) == 0);
    EXPECT_EQ(rows[i][16], '|');
    EXPECT_EQ(rows[i].substr(17), kinds[i]);
  }

  // Older bookings fall in the longer periods only; the placeholder period lists none.
  StoreOldBooking(user, 40, 8.25, 150, true);
  StoreOldBooking(user, 200, 3, 0, false);
  EXPECT_EQ(Log(user, 30, 0).size(), 4u);
  EXPECT_EQ(Log(user, 7, 0).size(), 4u);
  rows = Log(user, 0, 3);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[4].compare(0, 10, Day(time(nullptr) - 40 * 86400)), 0) << rows[4];
  EXPECT_EQ(rows[4].substr(17), "Slots stake|-8.25|Booked");
  rows = Log(user, 0, 12);
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[5].substr(17), "Deposit|3.00|Booked");
  EXPECT_EQ(Log(user, 0, 0), std::vector<std::string>{});
}

// A losing slot spin books a win of nothing with its stake: only the stake is a movement of money.
TEST_F(AccountLogTest, ABookingOfNothingIsNotListed) {
  StartTable(true);
  const XULONG user = Seated("ann", 0).User();
  ASSERT_NE(Ask("Login = \"ann\", \"secret\"\n").at(0).find("Success="), std::string::npos);
  StoreOldBooking(user, 1, 2, 150, true);
  StoreOldBooking(user, 1, 0, 151, false);
  StoreOldBooking(user, 2, 0.01, 151, false);
  const std::vector<std::string> rows = Log(user, 7, 0);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].substr(17), "Slots stake|-2.00|Booked");
  EXPECT_EQ(rows[1].substr(17), "Slots payout|0.01|Booked");
}

// A blackjack push books the stake out and back in: the row of the money back reads as no win.
TEST_F(AccountLogTest, TheStakeAPushReturnsIsListedAsAPayout) {
  StartTable(true);
  const XULONG user = Seated("ann", 0).User();
  ASSERT_NE(Ask("Login = \"ann\", \"secret\"\n").at(0).find("Success="), std::string::npos);
  StoreOldBooking(user, 2, 5, 50, true);
  StoreOldBooking(user, 1, 5, 54, false);
  const std::vector<std::string> rows = Log(user, 7, 0);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].substr(17), "Blackjack payout|5.00|Booked");
  EXPECT_EQ(rows[1].substr(17), "Blackjack stake|-5.00|Booked");
}

// Insurance is booked apart from the hand: its rows say so, lost or paid.
TEST_F(AccountLogTest, InsuranceIsListedAsInsurance) {
  StartTable(true);
  const XULONG user = Seated("ann", 0).User();
  ASSERT_NE(Ask("Login = \"ann\", \"secret\"\n").at(0).find("Success="), std::string::npos);
  StoreOldBooking(user, 3, 10, 50, true);
  StoreOldBooking(user, 2, 5, 56, true);
  StoreOldBooking(user, 1, 10, 56, false);
  const std::vector<std::string> rows = Log(user, 7, 0);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].substr(17), "Insurance payout|10.00|Booked");
  EXPECT_EQ(rows[1].substr(17), "Insurance stake|-5.00|Booked");
  EXPECT_EQ(rows[2].substr(17), "Blackjack stake|-10.00|Booked");
}
