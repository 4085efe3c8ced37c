#include "corvex/sound/mp3/mp3_reservoir_internal.h"

void CMp3BitReserve::Append(const XUBYTE* data, XLONG count) {
  for (XLONG i = 0; i < count; ++i) {
    const XLONG at = (written + i) & (kSize - 1);
    store[at] = data[i];
    if (at < 8) store[kSize + at] = data[i];
  }
  written += count;
  // Keep the counters small: once a whole store has been read, move both back by one store.
  while (written >= kSize && readBit >= kSize * 8) {
    written -= kSize;
    readBit -= kSize * 8;
  }
}
