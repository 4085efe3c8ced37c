// Sends arbitrary messages on the nodes of a running blackjack table, as two seated players and
// a stranger would, with the clock moving between them, so that the round passes through its
// states: no crash, leak or sanitizer report, and the table never ends on a client's word.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

#include "corvex/corvex.h"
#include "fuzz_start.h"
#include "std/blackjack/blackjackserver.h"
#include "std/table/testing/table_harness.h"

namespace {

XULONG users[2];
constexpr XULONG kTableId = 2101;
constexpr XULONG kStart = 100000;

// The shoe's draws from a generator seeded by the input.
class CFuzzRandom : public CTableRandom {
public:
  explicit CFuzzRandom(uint64_t seed) : engine(seed) {}
  XULONG Rand(XULONG n) override {
    return n ? static_cast<XULONG>(engine() % n) : 0;
  }

private:
  std::mt19937_64 engine;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzStartGlobals();
  if (!CommBaseStartup()) abort();
  // The comm lists go before the framework's records do.
  atexit([] { CommBaseExit(); });
  // The database files live in the working folder: a fresh one of our own.
  static char folder[] = "/tmp/blackjack-fuzz-XXXXXX";
  if (!mkdtemp(folder) || chdir(folder) != 0) abort();
  CDBConn db;
  db.Init();
  users[0] = TestAddUser(db, "ann", 1e6);
  users[1] = TestAddUser(db, "bob", 1e6);
  if (!users[0] || !users[1]) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  xTestSetFakeClock(true, kStart);
  {
    CTestSenders senders;
    CFuzzRandom chance(size ? data[0] : 0);
    CBlackJackServerTable table;
    table.SetSenderMap(&senders);
    table.SetRandom(&chance);
    table.SetMaxIdle(5);
    if (!table.InitTable(kTableId, 0, 0, 0)) abort();
    const char* code = table.GetGameCode();
    CScriptedClient ann(code, kTableId, users[0], &senders);
    CScriptedClient bob(code, kTableId, users[1], &senders);
    // Nobody the table knows: its nodes are not in the map.
    CScriptedClient stranger(code, kTableId, users[1], nullptr);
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
      for (CScriptedClient* c : from) c->Forget();
    }
    driver.stepMs = 1000;
    for (int i = 0; i < 120; i++)
      if (!driver.Turn()) abort();
    table.ExitTable();
  }
  xTestSetFakeClock(false, 0);
  glb->error.Clear();
  return 0;
}
