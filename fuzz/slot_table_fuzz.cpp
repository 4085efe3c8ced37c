// Sends arbitrary messages on the nodes of a running slot table, as two seated players and a
// stranger would, with the clock moving between them: no crash, leak or sanitizer report and
// the table never ends on a client's word.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "corvex/corvex.h"
#include "std/reels/slmachineservertable.h"
#include "std/table/testing/table_harness.h"

namespace {

XULONG users[2];
constexpr XULONG kTableId = 1009;
constexpr XULONG kStart = 100000;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  glb = new SGlobals;
  sglb = new SSysGlobals;
  xCreateGlobals();
  CommBaseStartup();
  // The database files live in the working folder: a fresh one of our own.
  static char folder[] = "/tmp/slot-table-fuzz-XXXXXX";
  if (!mkdtemp(folder) || chdir(folder) != 0) abort();
  CDBConn db;
  db.Init();
  users[0] = TestAddUser(db, "ann", 1000000.0);
  users[1] = TestAddUser(db, "bob", 1000000.0);
  if (!users[0] || !users[1]) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  xTestSetFakeClock(true, kStart);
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
    CScriptedClient ann("MMQX", kTableId, users[0], &senders);
    CScriptedClient bob("MMQX", kTableId, users[1], &senders);
    // Nobody the table knows: its nodes are not in the map.
    CScriptedClient stranger("MMQX", kTableId, users[1], nullptr);
    CScriptedClient* from[3] = {&ann, &bob, &stranger};
    CTurnDriver driver(table);
    driver.Add(ann);
    driver.Add(bob);
    driver.Add(stranger);
    ann.AllocateSlot(0);
    bob.AllocateSlot(3);
    driver.Turn();
    driver.Turn();
    // A client's message never ends the table.
    if (!TableFuzzPlay(driver, from, data, size)) abort();
    driver.stepMs = 1000;
    for (int i = 0; i < 10; i++)
      if (!driver.Turn()) abort();
    table.ExitTable();
  }
  xTestSetFakeClock(false, 0);
  glb->error.Clear();
  return 0;
}
