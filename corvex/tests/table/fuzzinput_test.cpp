// The table fuzz targets' inputs and their per-input start: seeds the targets can play, and a
// database that every input finds as the start left it.
#include <filesystem>

#include "corvex/tests/table/table_fixture.h"

namespace {

using C = CScriptedClient;

class FuzzInputTest : public AnnAndBobTest {};
// No users: making one costs a deliberately slow password hash.
class FuzzSeedTest : public TableClockTest {};

// A long game's record is cut after the last whole message that fits, so that the targets, which
// skip a longer input whole, play its opening; a short one stays whole.
TEST_F(FuzzSeedTest, SeedsFitTheTargets) {
  C ann("MWHEEL", 1007, 1, nullptr);
  C bob("MWHEEL", 1007, 2, nullptr);
  const std::string text(1000, 'x');
  const std::string one = TableFuzzMessage(1, 0, 1, text);
  ann.sent.push_back({C::TABLE, text});
  bob.sent.push_back({C::PLAYER, "Bet = 1"});
  EXPECT_EQ(TableFuzzSeed({&ann, &bob}), one + TableFuzzMessage(3, 1, 1, "Bet = 1"));

  for (int i = 0; i < 100; i++) ann.sent.push_back({C::TABLE, text});
  const std::string seed = TableFuzzSeed({&ann, &bob});
  const size_t whole = kTableFuzzMaxInput / one.size();
  EXPECT_EQ(seed.size(), whole * one.size());
  for (size_t i = 0; i < whole; i++)
    ASSERT_EQ(seed.substr(i * one.size(), one.size()), one) << "message " << i;
}

// What one input stored (a reconnect record, a booking, a changed balance) is gone for the next.
TEST_F(FuzzInputTest, EachInputStartsFromTheSameRecords) {
  const XULONG users[2] = {ann, bob};
  XLONG result = 0;
  const char data[] = "stored game";
  ASSERT_EQ(db.WriteRaw(ann, 1, "reconnectLog", 0, data, sizeof data, result), 1);
  ASSERT_EQ(db.DecUserCash(bob, 25.0, 1, result), 1);
  ASSERT_TRUE(std::filesystem::exists("oblog.db"));

  ASSERT_TRUE(TableFuzzFreshRecords(300.0, users));
  XULONG count = 99;
  ASSERT_EQ(db.CountUserRaw(ann, "reconnectLog", count, result), 1);
  EXPECT_EQ(count, 0u);
  EXPECT_FALSE(std::filesystem::exists("oblog.db"));
  for (XULONG u : users) {
    XDOUBLE cash = 0;
    ASSERT_EQ(db.GetUserCash(u, cash, result), 1);
    EXPECT_EQ(cash, 300.0);
  }
  // A second input's start finds nothing to remove.
  EXPECT_TRUE(TableFuzzFreshRecords(300.0, users));
}

}  // namespace
