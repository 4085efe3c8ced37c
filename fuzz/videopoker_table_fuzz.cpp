// Sends arbitrary messages to a running video-poker table, as two seated players and a stranger
// would, with the clock moving between them: no crash, leak or sanitizer report, and the table
// never ends on a client's word. The input is the table target's row of messages.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_start.h"
#include "std/drawpoker/drawpokerservertable.h"
#include "std/table/testing/table_harness.h"

namespace {

XULONG users[2];
constexpr XULONG kTableId = 2036;
constexpr XULONG kStart = 100000;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzStartGlobals();
  if (!CommBaseStartup()) abort();
  // The comm lists go before the framework's state records do, as at a program's end.
  atexit([] { CommBaseExit(); });
  // The database files live in the working folder: a fresh one of our own.
  static char folder[] = "/tmp/videopoker-fuzz-XXXXXX";
  if (!mkdtemp(folder) || chdir(folder) != 0) abort();
  CDBConn db;
  db.Init();
  users[0] = TestAddUser(db, "ann");
  users[1] = TestAddUser(db, "bob");
  if (!users[0] || !users[1]) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  xTestSetFakeClock(true, kStart);
  {
    // Every input starts from the same cash.
    CDBConn db;
    XLONG result = 0;
    db.Init();
    for (XULONG u : users) db.SetUserCash(u, 1000.0, result);
  }
  {
    CTestSenders senders;
    CScriptedRandom chance;
    chance.script = {7, 30, 11, 2, 40, 5, 5, 5, 5, 5};
    CDrawpokerServerTable table;
    table.SetSenderMap(&senders);
    table.SetRandom(&chance);
    if (!table.InitTable(kTableId, 0, 0, 0)) abort();
    table.SetCoinValue(0);
    CScriptedClient ann("MDRAWPOKER", kTableId, users[0], &senders);
    CScriptedClient bob("MDRAWPOKER", kTableId, users[1], &senders);
    // Nobody the table knows: its nodes are not in the map.
    CScriptedClient stranger("MDRAWPOKER", kTableId, users[1], nullptr);
    CScriptedClient* from[3] = {&ann, &bob, &stranger};
    CTurnDriver driver(table);
    driver.Add(ann);
    driver.Add(bob);
    driver.Add(stranger);
    ann.AllocateSlot(0);
    bob.AllocateSlot(3);
    driver.Turn();
    driver.Turn();
    size_t at = 0;
    while (at + 4 <= size) {
      const XLONG node = data[at] & 3;
      const XLONG sender = (data[at] >> 2) & 3;
      const XULONG steps = data[at + 1];
      size_t length = data[at + 2] | (static_cast<size_t>(data[at + 3]) << 8);
      at += 4;
      if (length > size - at) length = size - at;
      from[sender % 3]->SendBytes(TableFuzzNode(node), data + at, static_cast<XULONG>(length));
      at += length;
      driver.stepMs = steps * 100;
      if (!driver.Turn()) abort();  // a client's message never ends the table
    }
    driver.stepMs = 1000;
    for (int i = 0; i < 10; i++)
      if (!driver.Turn()) abort();
    table.ExitTable();
  }
  xTestSetFakeClock(false, 0);
  glb->error.Clear();
  return 0;
}
