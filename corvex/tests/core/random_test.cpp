/*
 * Checks the framework's random functions. The seeded generator is compared against the same
 * recurrence computed by python3, and its state is checked per thread. Further tests cover how
 * xRand32 and xRand build on xSysRand, the parts of a unique id, and that a forked child does not
 * reuse the parent's crypto pool.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "corvex/tests/support/fixture.h"
#include "corvex/tests/support/output.h"

using RandomTest = CorvexTest;

namespace {

// Prints count values of a linear congruential recurrence from state 1, each bits 16 to 30 of the
// new state, and reads them back as numbers.
std::vector<XULONG> PythonLcg(int count) {
  const std::string command =
      "/usr/bin/python3 -c 's = 1\nfor _ in range(" + std::to_string(count) +
      "):\n    s = (s * 214013 + 2531011) % 2**32\n    print((s >> 16) & 0x7FFF)'";
  std::vector<XULONG> values;
  std::istringstream printed(Output(command));
  for (unsigned v; printed >> v;) values.push_back(v);
  return values;
}

}  // namespace

TEST_F(RandomTest, SeededSequenceMatchesTheLcg) {
  xSeedRandomizer(1);
  EXPECT_EQ(xSysRand(), 41);
  EXPECT_EQ(xSysRand(), 18467);
  EXPECT_EQ(xSysRand(), 6334);

  const std::vector<XULONG> want = PythonLcg(100000);
  ASSERT_EQ(want.size(), 100000u);
  xSeedRandomizer(1);
  for (size_t i = 0; i < want.size(); ++i) ASSERT_EQ(static_cast<XULONG>(xSysRand()), want[i]) << i;
}

TEST_F(RandomTest, StateStartsAtOneOnEveryThread) {
  XLONG first = -1;
  // An unseeded new thread starts where seed 1 does, so its first draw is 41.
  std::thread([&] { first = xSysRand(); }).join();
  EXPECT_EQ(first, 41);
}

TEST_F(RandomTest, Rand32AssemblesLowBytesFirstDrawLowest) {
  xSeedRandomizer(12345);
  XULONG want = 0;
  // Only the low byte of each of four draws is used, the first draw in the lowest byte.
  for (int i = 0; i < 4; ++i) want |= (static_cast<XULONG>(xSysRand()) & 0xFF) << (8 * i);
  xSeedRandomizer(12345);
  EXPECT_EQ(xRand32(), want);
}

TEST_F(RandomTest, RandLimits) {
  xSeedRandomizer(99);
  EXPECT_EQ(xRand(0), 0u);
  EXPECT_EQ(xCryptRand(0), 0u);
  xSeedRandomizer(99);
  const XLONG next = xSysRand();
  xSeedRandomizer(99);
  EXPECT_EQ(xRand(0), 0u);
  EXPECT_EQ(xSysRand(), next);  // xRand(0) drew nothing

  xSeedRandomizer(5);
  for (int i = 0; i < 1000; ++i) {
    ASSERT_EQ(xRand(1), 0u);
    ASSERT_EQ(xCryptRand(1), 0u);
    ASSERT_LT(xRand(37), 37u);
    ASSERT_LT(xCryptRand(312), 312u);
    ASSERT_LT(xRand(0xFFFFFFFF), 0xFFFFFFFFu);
  }
}

TEST_F(RandomTest, RandTakesADrawEqualToTheLimitAndRedrawsAbove) {
  // For n above 2^31 the limit is n itself, so the first draw r decides: n = r takes it (0),
  // n = r - 1 refuses it and draws again.
  XLONG seed = 0;
  XULONG r = 0, second = 0;
  XLONG after = 0;
  // Looks for a seed whose first 32-bit draw r lies above 0x80000001 and below 0xFFFFFFFF, so r -
  // 1 and r + 1 are still limits above 2^31, and whose second draw is below r - 1.
  do {
    xSeedRandomizer(++seed);
    r = xRand32();
    second = xRand32();
    after = xSysRand();
  } while (r <= 0x80000001u || r == 0xFFFFFFFFu || second >= r - 1);

  xSeedRandomizer(seed);
  EXPECT_EQ(xRand(r), 0u);
  xRand32();
  EXPECT_EQ(xSysRand(), after);  // exactly one draw was used

  xSeedRandomizer(seed);
  // With limit r + 1 the draw r is below the limit and returned as is; with r - 1 it is refused
  // and the second draw is returned.
  EXPECT_EQ(xRand(r + 1), r);

  xSeedRandomizer(seed);
  EXPECT_EQ(xRand(r - 1), second);
}

TEST_F(RandomTest, ASecondThreadsSeedLeavesThisThreadAlone) {
  xSeedRandomizer(77);
  std::vector<XLONG> want;
  for (int i = 0; i < 10; ++i) want.push_back(xSysRand());

  xSeedRandomizer(77);
  std::vector<XLONG> got;
  for (int i = 0; i < 5; ++i) got.push_back(xSysRand());
  // Seeding and drawing on another thread leave this thread's sequence unchanged.
  std::thread([] {
    xSeedRandomizer(1234);
    for (int i = 0; i < 100; ++i) xSysRand();
  }).join();
  for (int i = 0; i < 5; ++i) got.push_back(xSysRand());
  EXPECT_EQ(got, want);
}

TEST_F(RandomTest, UniqueIds) {
  XULONG counter = 0, process = 0, random = 0;
  xSeedRandomizer(3);
  xGetUID(counter, process, random);
  EXPECT_EQ(counter, 1u);
  EXPECT_EQ(process, static_cast<XULONG>(getpid()));
  xSeedRandomizer(3);
  const XULONG a = xRand(32768), b = xRand(32768), c = xRand(32768);
  // The random part combines three 15-bit draws, e.g. a = 1, b = 2, c = 3 gives (3 << 10) + 3 =
  // 3075.
  EXPECT_EQ(random, ((a + b) << 10) + c);

  xGetUID(counter, process, random);
  EXPECT_EQ(counter, 2u);

  glb->uidCounter = 0xFFFFFFFF;
  xGetUID(counter, process, random);
  EXPECT_EQ(counter, 1u);  // the wrap skips 0
}

TEST(RandomNoGlobals, UniqueIdCounterIsRandomAndNeverZero) {
  // Without globals the counter starts from a 15-bit draw, with 0 replaced by 1.
  ASSERT_EQ(glb, nullptr);
  xSeedRandomizer(8);
  const XULONG want = xRand(32768);
  xSeedRandomizer(8);
  XULONG counter = 0, process = 0, random = 0;
  xGetUID(counter, process, random);
  EXPECT_EQ(counter, want ? want : 1u);
}

TEST_F(RandomTest, ForkedChildDrawsFreshCryptoBytes) {
  xCryptRand32();  // the pool holds bytes the child inherits
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    XULONG v[4];
    for (auto& x : v) x = xCryptRand32();
    _exit(write(fds[1], v, sizeof(v)) == sizeof(v) ? 0 : 1);
  }
  close(fds[1]);
  XULONG childValues[4];
  ASSERT_EQ(read(fds[0], childValues, sizeof(childValues)),
            static_cast<ssize_t>(sizeof(childValues)));
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  XULONG mine[4];
  for (auto& x : mine) x = xCryptRand32();
  // Differs from the child's four values, so the child did not replay the pool bytes it inherited.
  EXPECT_NE(memcmp(mine, childValues, sizeof(mine)), 0);
}
