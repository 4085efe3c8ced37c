// Sends arbitrary messages on the nodes of a running slot table, as two seated players and a
// stranger would, with the clock moving between them: no crash, leak or sanitizer report and
// the table never ends on a client's word.
#include <cstdint>
#include <cstdlib>

#include "corvex/corvex.h"
#include "fuzz_start.h"
#include "std/reels/slmachineservertable.h"
#include "std/table/testing/table_harness.h"

namespace {

XULONG users[2];
constexpr XULONG kTableId = 1009;
constexpr XULONG kStart = 100000;
constexpr XDOUBLE kCash = 1000000.0;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzStartGlobals();
  FuzzScratchFolder("slot-table-fuzz");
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
    CSlMachineServerTable table;
    table.SetLocalPlay(1);
    table.SetSenderMap(&senders);
    table.SetRandom(&chance);
    if (!table.InitTable(kTableId, 0, 0, 0)) abort();
    CKCBL options;
    options.NewItem("Cntrl", KLONG, 119, KLONG, 116, KEND);
    table.ParseTableOptions(options);
    if (!TableFuzzRound(table, senders, kTableId, users, data, size, 10)) abort();
  }
  xTestSetFakeClock(false, 0);
  glb->error.Clear();
  return 0;
}
