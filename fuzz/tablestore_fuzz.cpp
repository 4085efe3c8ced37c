// Bytes as a stored table read back by a table in reconnect mode (the seats, then the table and
// the null game's variables), and as a stored deck: refused with a text or taken, never a crash,
// a read past the bytes or a leak.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_start.h"
#include "std/table/carddeck.h"
#include "std/table/testing/table_harness.h"

namespace {

constexpr XULONG kTableId = 1007;
XULONG user = 0;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzStartGlobals();
  FuzzScratchFolder("tablestore-fuzz");
  XULONG users[2];
  if (!TableFuzzStart(1000.0, users)) abort();
  user = users[0];
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 2 * CVarStore::SIZE) return 0;
  // The first byte chooses: even a stored table, odd a stored deck.
  if (size == 0) return 0;
  const bool deck = data[0] & 1;
  data++;
  size--;
  if (deck) {
    CNullServerGame table;
    CCardDeck d;
    CMersenneRandom chance(size);
    d.SetRandom(&chance);
    // A stored shoe may hold any number of decks; a few shoes' worth of draws shows the list
    // was rebuilt whole.
    if (table.GetVarStore().Load(data, static_cast<XULONG>(size)) && d.Load(&table) >= 0)
      for (int i = 0; i < 8 * CCardDeck::CARDS && d.Draw() >= 0; i++) {
      }
    return 0;
  }
  CDBConn db;
  db.Init();
  XLONG result = 0;
  db.DeleteRaw(user, "varStore", result);
  db.WriteRaw(user, kTableId, "varStore", 0, data, static_cast<XULONG>(size), result);
  CNullServerGame table("MWHEEL", 3);
  table.SetReconnect(1);
  table.SetCreatorId(user);
  if (table.InitTable(kTableId, 0, 0, 0) && table.RestorePlayerData()) table.RestoreServerData();
  table.ExitTable();
  return 0;
}
