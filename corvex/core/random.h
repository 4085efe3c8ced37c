#pragma once
// Chance. The seeded generator is the games' only source in offline play and tests; its state is
// one word per thread, starting at 1. The cryptographic source, drawn from the operating system,
// has the same interface for the server tables of hosted play.
#include "corvex/core/types.h"

CORVEX_API void xSeedRandomizer(XLONG seed);
// 0 .. 32767.
CORVEX_API XLONG xSysRand();
// Four xSysRand draws; the low byte of the first is bits 0-7, of the fourth bits 24-31.
CORVEX_API XULONG xRand32();
// 0 .. n - 1 from xRand32, redrawing above the largest multiple of n; 0 without drawing for n 0.
CORVEX_API XULONG xRand(XULONG n);

// The same from the operating system's cryptographic generator.
CORVEX_API XULONG xCryptRand32();
CORVEX_API XULONG xCryptRand(XULONG n);

// A three-part id: a per-process counter (never 0), the process id and a random word.
CORVEX_API void xGetUID(XULONG& counter, XULONG& process, XULONG& random);
