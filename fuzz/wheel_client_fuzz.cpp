// Feeds the roulette client table arbitrary table-node documents as a server could send them:
// the first byte chooses where they land (the bets' time, the table's informations or the spin),
// the second the seat the player holds (4 and above: none), the rest is the document. The table
// then runs its turns, the wheel's animation included. The table is joined once for the
// run (see client_fuzz_game.h); nothing may crash or trip a sanitizer.
#include <cstdint>
#include <string>

#include "client_fuzz_game.h"
#include "std/wheel/wheelclient.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  using TGame = SClientFuzzGame<CRouletteClientTable>;
  TGame* g = TGame::Get("wheelclient", "MWHEEL", 4141);
  CRouletteClientTable& t = g->Table();
  for (XLONG s = 0; s < CRouletteClientTable::SEATS; s++) t.DeallocateSlot(s);
  if (data[1] < CRouletteClientTable::SEATS) t.AllocateSlot(data[1], TGame::kUser);
  t.ZeroTable();
  static const char* const kLanding[3] = {"ChangeClientState = 2\n", "ChangeClientState = 3\n",
                                          "ChangeGameState = 1\n"};
  g->server->Send(CScriptedServer::TABLE, kLanding[data[0] % 3]);
  g->Feed(data + 2, size - 2, 600);
  return 0;
}
