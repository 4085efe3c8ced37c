// Blits into 24-bit buffers.
#include "corvex/gfx/blitrows_internal.h"

namespace {

// Each source index goes through a 256-entry table built once from the source palette, each entry
// already in the destination's byte order, so a pixel costs one 3-byte copy. The key is the source
// picture's first pixel, compared as an index before mapping.
void From8(const TBltJob& job) {
  const T24Layout out(*job.dest);
  const CPalette& pal = PaletteOf(*job.source);
  XUBYTE lut[256][3];
  TRGBA c;
  for (int i = 0; i < 256; i++) {
    pal.GetIndex(&c, i);
    lut[i][out.at[0]] = c.red;
    lut[i][out.at[1]] = c.green;
    lut[i][out.at[2]] = c.blue;
  }
  const XUBYTE key = job.source->pixels[0];
  for (XLONG y = 0; y < job.height; y++) {
    const XUBYTE* s = job.SrcRow(y);
    XUBYTE* d = job.DstRow(y);
    XUBYTE* m = job.MarkRow(y);
    for (XLONG x = 0; x < job.width; x++, d += 3) {
      if (job.keyed && s[x] == key) continue;
      memcpy(d, lut[s[x]], 3);
      if (m) m[x] = 1;
    }
  }
}

// Each little-endian 16-bit word is widened to 8-bit channels: a 5-bit value of 31 is shifted left
// by 3 to 248. Keying compares the raw word with the source's first pixel.
void From16(const TBltJob& job) {
  const T16Layout in(*job.source);
  const T24Layout out(*job.dest);
  const XUWORD key = Word(job.source->pixels);
  for (XLONG y = 0; y < job.height; y++) {
    const XUBYTE* s = job.SrcRow(y);
    XUBYTE* d = job.DstRow(y);
    XUBYTE* m = job.MarkRow(y);
    for (XLONG x = 0; x < job.width; x++, d += 3) {
      const XUWORD w = Word(s + 2 * x);
      if (job.keyed && w == key) continue;
      for (int c = 0; c < 3; c++) d[out.at[c]] = static_cast<XUBYTE>(in.Channel(w, c));
      if (m) m[x] = 1;
    }
  }
}

void From24(const TBltJob& job) {
  const T24Layout in(*job.source), out(*job.dest);
  const XUBYTE* key = job.source->pixels;
  const bool same = in == out;
  for (XLONG y = 0; y < job.height; y++) {
    const XUBYTE* s = job.SrcRow(y);
    XUBYTE* d = job.DstRow(y);
    // Matching byte orders with no key need no per-pixel work, and memmove allows rows that
    // overlap.
    if (same && !job.keyed) {
      memmove(d, s, 3 * static_cast<size_t>(job.width));
      continue;
    }
    XUBYTE* m = job.MarkRow(y);
    for (XLONG x = 0; x < job.width; x++, s += 3, d += 3) {
      if (job.keyed && s[0] == key[0] && s[1] == key[1] && s[2] == key[2]) continue;
      // The bytes are copied first so that reordering stays correct when s and d point at the same
      // pixel.
      const XUBYTE p[3] = {s[0], s[1], s[2]};
      for (int c = 0; c < 3; c++) d[out.at[c]] = p[in.at[c]];
      if (m) m[x] = 1;
    }
  }
}

}  // namespace

XLONG BltTo24(const TBltJob& job) {
  switch (job.source->depth) {
    case 8:
      From8(job);
      break;
    case 16:
      From16(job);
      break;
    default:
      From24(job);
      break;
  }
  return 1;
}
