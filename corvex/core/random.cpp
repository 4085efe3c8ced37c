/*
 * A per-thread linear congruential state supplies the seeded numbers, and xRand32 packs the low
 * bytes of four of them into one word. Below maps either 32-bit source into 0 .. n - 1 by
 * redrawing values above a limit.
 */
#include "corvex/core/random.h"

#include "corvex/core/globals.h"
#include "corvex/core/system.h"
#include "corvex/platform/platform.h"

namespace {

thread_local XULONG state = 1;

// Draws until r <= (0xFFFFFFFF / n) * n; a draw equal to that limit is taken.
XULONG Below(XULONG n, XULONG (*draw)()) {
  if (!n) return 0;
  // Example: n 10 gives limit 4294967290, so draws from 4294967291 to 4294967295 are redrawn.
  const XULONG limit = (0xFFFFFFFFu / n) * n;
  XULONG r;
  do r = draw();
  while (r > limit);
  return r % n;
}

}  // namespace

void xSeedRandomizer(XLONG seed) { state = static_cast<XULONG>(seed); }

XLONG xSysRand() {
  state = state * 214013u + 2531011u;
  return static_cast<XLONG>((state >> 16) & 0x7FFF);
}

XULONG xRand32() {
  XULONG r = 0;
  for (int shift = 0; shift < 32; shift += 8)
    r |= (static_cast<XULONG>(xSysRand()) & 0xFF) << shift;
  return r;
}

XULONG xRand(XULONG n) { return Below(n, xRand32); }

XULONG xCryptRand32() {
  XULONG r;
  xPlatformRandomBytes(&r, sizeof(r));
  return r;
}

XULONG xCryptRand(XULONG n) { return Below(n, xCryptRand32); }

void xGetUID(XULONG& counter, XULONG& process, XULONG& random) {
  if (glb) {
    // Skips 0 when the counter wraps around.
    if (++glb->uidCounter == 0) glb->uidCounter = 1;
    counter = glb->uidCounter;
  } else {
    // Without glb the counter is drawn at random, from 1 to 32767.
    counter = xRand(32768);
    if (!counter) counter = 1;
  }
  process = xGetProcessId();
  const XULONG a = xRand(32768);
  const XULONG b = xRand(32768);
  const XULONG c = xRand(32768);
  random = ((a + b) << 10) + c;
}
