// Feeds the blackjack client table arbitrary table-node documents in each game state, as a server
// could send them: the first byte chooses the game state (1 to 16), the second the seats the
// player holds, the rest is the document. The table then runs its turns, animations included. The
// table is joined once for the run (see client_fuzz_game.h); nothing may crash or trip a
// sanitizer.
#include <cstdint>
#include <string>

#include "client_fuzz_game.h"
#include "std/blackjack/blackjackclient.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  using TGame = SClientFuzzGame<CBlackJackClientTable>;
  TGame* g = TGame::Get("bjclient", "MTWENTYONE", 2107);
  CBlackJackClientTable& t = g->Table();
  t.ZeroTable();
  for (XLONG s = 0; s < CBlackJackClientTable::SEATS; s++) {
    if (data[1] & (1 << s))
      t.AllocateSlot(s, TGame::kUser);
    else
      t.DeallocateSlot(s);
  }
  const XLONG state = 1 + data[0] % 16;
  g->server->Send(CScriptedServer::TABLE, "ChangeGameState = " + std::to_string(state) + "\n");
  g->Feed(data + 2, size - 2, 120);
  return 0;
}
