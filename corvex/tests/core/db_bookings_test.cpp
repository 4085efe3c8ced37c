// A step's bookings on the file database: answered one by one, stored together at the commit in
// one journaled write, so that a kill at any point of any write leaves all of them or none.
#include "corvex/tests/core/dbfixture.h"
#include "corvex/tests/support/crash_steps.h"

namespace {

struct SBooking {
  XULONG user;
  XDOUBLE amount;  // below 0: a debit
};

// Books `bookings` through `db`, in order; the result flags of the calls.
std::vector<XLONG> Book(CDBConn& db, const std::vector<SBooking>& bookings) {
  std::vector<XLONG> results;
  for (const SBooking& b : bookings) {
    XLONG result = 0;
    if (b.amount < 0)
      db.DecUserCash(b.user, -b.amount, 100, result);
    else
      db.IncUserCash(b.user, b.amount, 101, result);
    results.push_back(result);
  }
  return results;
}

}  // namespace

using DbBookings = DbTest;

// Two debits and a credit of one user, then a step of two users: one write each, and no kill at
// any point of it leaves a cash between the one before and the one after; ungrouped, the same
// bookings are three writes and a kill between them does.
TEST_F(DbBookings, AStepIsAllOrNothing) {
  const XULONG amy = AddUser("amy", "pw", 100.0);
  const XULONG ben = AddUser("ben", "pw", 40.0);
  AddUser("cat", "pw", 7.0);  // between nobody: ben's record is not next to amy's
  const XULONG dan = AddUser("dan", "pw", 5.0);
  struct SCase {
    std::vector<XULONG> users;
    std::vector<SBooking> bookings;
    bool grouped;
    XLONG writes;
    std::vector<XDOUBLE> after;
  } cases[] = {
      {{amy}, {{amy, -25}, {amy, -25}, {amy, 25}}, true, 1, {75}},
      {{amy, dan}, {{amy, -10}, {dan, -5}, {amy, 30.5}, {dan, 2}}, true, 1, {120.5, 2}},
      {{amy}, {{amy, -25}, {amy, -25}, {amy, 25}}, false, 3, {75}},
  };
  for (const SCase& c : cases) {
    const SCrashedStep run = TestCrashEveryWrite(c.users, [&] {
      if (c.grouped) db.BeginBookings();
      Book(db, c.bookings);
      if (c.grouped) db.CommitBookings();
    });
    EXPECT_EQ(run.writes, c.writes) << TestCrashText(run);
    EXPECT_EQ(run.after, c.after) << TestCrashText(run);
    EXPECT_EQ(run.kills.size(), 3u * c.writes) << TestCrashText(run);
    EXPECT_EQ(run.AllOrNothing(), c.grouped) << TestCrashText(run);
    // Grouped or not, the log lists what the balance holds after every kill.
    EXPECT_TRUE(run.LogAgrees()) << TestCrashText(run);
  }
  EXPECT_EQ(Cash(amy), 100.0);
  EXPECT_EQ(Cash(ben), 40.0);
}

// Within a step each call is answered against the balance with the step's earlier bookings, which
// the step's own look at the cash includes; the file holds them only after the commit.
TEST_F(DbBookings, CallsAreAnsweredAsTheyComeAndWrittenAtTheCommit) {
  const XULONG amy = AddUser("amy", "pw", 10.0);
  ASSERT_EQ(db.BeginBookings(), 1);
  EXPECT_EQ(Book(db, {{amy, -6}, {amy, -6}, {amy, 3}}), (std::vector<XLONG>{1, 0, 1}));
  EXPECT_EQ(Drain(),
            (std::vector<std::string>{"DecUserCash:Not enough money to decrease cashamount"}));
  EXPECT_EQ(Cash(amy), 7.0);  // this connection's look
  CDBConn other;
  other.Init();
  XDOUBLE stored = 0;
  XLONG result = 0;
  ASSERT_EQ(other.GetUserCash(amy, stored, result), 1);
  EXPECT_EQ(stored, 10.0);
  // A nested step stores nothing of its own: the outermost commit does.
  ASSERT_EQ(db.BeginBookings(), 1);
  EXPECT_EQ(Book(db, {{amy, -7}}), std::vector<XLONG>{1});
  EXPECT_EQ(db.CommitBookings(), 1);
  ASSERT_EQ(other.GetUserCash(amy, stored, result), 1);
  EXPECT_EQ(stored, 10.0);
  EXPECT_EQ(db.CommitBookings(), 1);
  ASSERT_EQ(other.GetUserCash(amy, stored, result), 1);
  EXPECT_EQ(stored, 0.0);
  // No step open: a commit is refused, and a booking is written at once again.
  EXPECT_EQ(db.CommitBookings(), 0);
  EXPECT_EQ(Book(db, {{amy, 4}}), std::vector<XLONG>{1});
  ASSERT_EQ(other.GetUserCash(amy, stored, result), 1);
  EXPECT_EQ(stored, 4.0);
  EXPECT_TRUE(Drain().empty());
}

// Another process's booking between the answers and the commit leaves too little for the step's
// debits: nothing of the step is stored. A booking of nobody is refused and the rest stored.
TEST_F(DbBookings, ACommitThatNoLongerFitsStoresNothing) {
  const XULONG amy = AddUser("amy", "pw", 10.0);
  const XULONG ben = AddUser("ben", "pw", 10.0);
  CDBConn other;
  other.Init();
  XLONG result = 0;
  ASSERT_EQ(db.BeginBookings(), 1);
  EXPECT_EQ(Book(db, {{ben, 5}, {amy, -8}, {amy, 1}}), (std::vector<XLONG>{1, 1, 1}));
  ASSERT_EQ(other.DecUserCash(amy, 5.0, 0, result), 1);
  EXPECT_EQ(db.CommitBookings(), 0);
  EXPECT_EQ(Drain(),
            (std::vector<std::string>{"DecUserCash:Not enough money to decrease cashamount",
                                      "CommitBookings:Nothing booked"}));
  EXPECT_EQ(Cash(amy), 5.0);
  EXPECT_EQ(Cash(ben), 10.0);

  ASSERT_EQ(db.BeginBookings(), 1);
  EXPECT_EQ(Book(db, {{amy, 1}, {4242, 1}}), (std::vector<XLONG>{1, 0}));
  Drain();
  EXPECT_EQ(db.CommitBookings(), 1);
  EXPECT_EQ(Cash(amy), 6.0);
  EXPECT_TRUE(Drain().empty());
}
