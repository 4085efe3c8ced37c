// Sends arbitrary messages to a running video-poker table, as two seated players and a stranger
// would, with the clock moving between them: no crash, leak or sanitizer report, and the table
// never ends on a client's word. The input is the table target's row of messages.
#include <cstdint>
#include <cstdlib>

#include "corvex/corvex.h"
#include "fuzz_start.h"
#include "std/drawpoker/drawpokerservertable.h"
#include "std/table/testing/table_harness.h"

namespace {

XULONG users[2];
constexpr XULONG kTableId = 2036;
constexpr XULONG kStart = 100000;
constexpr XDOUBLE kCash = 1000.0;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzStartGlobals();
  FuzzScratchFolder("videopoker-fuzz");
  if (!TableFuzzStart(kCash, users)) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kTableFuzzMaxInput) return 0;
  xTestSetFakeClock(true, kStart);
  if (!TableFuzzFreshRecords(kCash, users)) abort();
  {
    CTestSenders senders;
    CScriptedRandom chance;
    chance.script = {7, 30, 11, 2, 40, 5, 5, 5, 5, 5};
    CDrawpokerServerTable table;
    table.SetSenderMap(&senders);
    table.SetRandom(&chance);
    if (!table.InitTable(kTableId, 0, 0, 0)) abort();
    table.SetCoinValue(0);
    if (!TableFuzzRound(table, senders, kTableId, users, data, size, 10)) abort();
  }
  xTestSetFakeClock(false, 0);
  glb->error.Clear();
  return 0;
}
