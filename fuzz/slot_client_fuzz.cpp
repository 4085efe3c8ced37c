
#include <cstdint>
#include <string>

#include "client_fuzz_game.h"
#include "std/reels/slmachineclienttable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  using TGame = SClientFuzzGame<CSlMachineClientTable>;
  TGame* g = TGame::Get("slotclient", "MMQX", 3);
  CSlMachineClientTable& t = g->Table("ChangeClientState = 4\n");
  for (XLONG s = 0; s < CSlMachineClientTable::SEATS; s++) {
    if (data[0] & (1 << s))
      t.AllocateSlot(s, s == 1 ? TGame::kUser : TGame::kUser + 1 + s);
    else
      t.DeallocateSlot(s);
    if (CClientMachine* m = t.Machine(s)) m->SetActive(s == 1 && (data[0] & 2));
  }
  // A second byte below 5 sets the coin value (4: none), any other keeps the last. The settings
  // go out only when they change it, and to each table joined anew: each lays the windows out
  // anew, which costs several times the rest of an input.
  static int settingsJoin = -1, settingsCoin = 0;
  const int coin = data[1] < 5 ? data[1] : settingsCoin;
  if (settingsJoin != g->joins || settingsCoin != coin) {
    settingsJoin = g->joins;
    settingsCoin = coin;
    g->server->Send(CScriptedServer::PLAYER,
                    "GameSpec\nmaxIdle = 2\nCoinValue = " + std::to_string(coin) + "\n");
  }
  g->Feed(data + 2, size - 2, 80);
  return 0;
}
