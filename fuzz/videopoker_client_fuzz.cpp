
/*
 * Drives the video-poker client table through one joined game: the second byte's bits choose which
 * seats the player holds, the first byte sets each machine's state, the third the coin choice, and
 * the rest is fed in as server traffic.
 */
#include <cstdint>

#include "client_fuzz_game.h"
#include "std/drawpoker/drawpokerclienttable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  using TGame = SClientFuzzGame<CDrawpokerClientTable>;
  TGame* g = TGame::Get("vpclient", "MDRAWPOKER", 2037);
  CDrawpokerClientTable& t = g->Table("ChangeClientState = 4\n", 5);
  for (XLONG s = 0; s < CDrawpokerClientTable::SEATS; s++) {
    if (data[1] & (1 << s))
      t.AllocateSlot(s, TGame::kUser);
    else
      t.DeallocateSlot(s);
    // Each seat takes two bits of the first byte, taken mod 3: bits 11 give state 0, as bits 00
    // do.
    t.Machine(s)->SetState((data[0] >> (2 * s)) % 3);
  }
  t.SetCoinChoice(data[2] % 5);
  g->Feed(data + 3, size - 3, 120);
  return 0;
}
