// Sends arbitrary messages on the nodes of a running blackjack table, as two seated players and
// a stranger would, with the clock moving between them, so that the round passes through its
// states: no crash, leak or sanitizer report, and the table never ends on a client's word.
#include <cstdint>
#include <cstdlib>

#include "corvex/corvex.h"
#include "fuzz_start.h"
#include "std/blackjack/blackjackserver.h"
#include "std/table/testing/table_harness.h"

namespace {

XULONG users[2];
constexpr XULONG kTableId = 2101;
constexpr XULONG kStart = 100000;
constexpr XDOUBLE kCash = 1e6;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzStartGlobals();
  FuzzScratchFolder("blackjack-fuzz");
  if (!TableFuzzStart(kCash, users)) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kTableFuzzMaxInput) return 0;
  xTestSetFakeClock(true, kStart);
  if (!TableFuzzFreshRecords(kCash, users)) abort();
  {
    CTestSenders senders;
    // The shoe draws from a generator seeded by the input.
    CMersenneRandom chance(size ? data[0] : 0);
    CBlackJackServerTable table;
    table.SetSenderMap(&senders);
    table.SetRandom(&chance);
    table.SetMaxIdle(5);
    if (!table.InitTable(kTableId, 0, 0, 0)) abort();
    // The settling turns let the round pass through its states.
    if (!TableFuzzRound(table, senders, kTableId, users, data, size, 120)) abort();
  }
  xTestSetFakeClock(false, 0);
  glb->error.Clear();
  return 0;
}
