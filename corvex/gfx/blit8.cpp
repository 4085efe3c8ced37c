// Blits into 8-bit indexed buffers.
#include "corvex/gfx/blitrows_internal.h"
#include "corvex/gfx/pixtables.h"

namespace {

// Indexes are copied with no palette translation. Unkeyed rows are moved whole and left unmarked.
// Keyed rows skip pixels equal to the source's first pixel.
void From8(const TBltJob& job) {
  const XUBYTE key = job.source->pixels[0];
  for (XLONG y = 0; y < job.height; y++) {
    const XUBYTE* s = job.SrcRow(y);
    XUBYTE* d = job.DstRow(y);
    if (!job.keyed) {
      memmove(d, s, job.width);
      continue;
    }
    XUBYTE* m = job.MarkRow(y);
    for (XLONG x = 0; x < job.width; x++) {
      if (s[x] == key) continue;
      d[x] = s[x];
      if (m) m[x] = 1;
    }
  }
}

// Through the RGB555-to-index table of the destination palette; index 0 is the key.
XLONG From16(const TBltJob& job) {
  const XUBYTE* table = xGetColorTable(&PaletteOf(*job.dest));
  // Without the destination palette's table, nothing is written and 0 is returned, which BltTo8
  // passes on.
  if (!table) return 0;
  const T16Layout in(*job.source);
  const TBltBuffer rgb555 = {nullptr, 0, nullptr, 16, 5, 5, 5, 10, 5, 0, nullptr};
  // A source whose shifts and bit counts match the 5-5-5 buffer above indexes the table directly.
  // Any other layout is widened to 8-bit channels and repacked.
  const bool is555 = in == T16Layout(rgb555);
  for (XLONG y = 0; y < job.height; y++) {
    const XUBYTE* s = job.SrcRow(y);
    XUBYTE* d = job.DstRow(y);
    XUBYTE* m = job.MarkRow(y);
    for (XLONG x = 0; x < job.width; x++) {
      const XUWORD w = Word(s + 2 * x);
      // Only 15 bits index the table.
      const XUWORD v =
          is555 ? (w & 0x7FFF) : xPackRGB555(in.Channel(w, 0), in.Channel(w, 1), in.Channel(w, 2));
      const XUBYTE i = table[v];
      if (job.keyed && i == 0) continue;
      d[x] = i;
      if (m) m[x] = 1;
    }
  }
  return 1;
}

// Nearest palette entry per pixel; runs of one colour reuse the last answer.
void From24(const TBltJob& job) {
  const CPalette& pal = PaletteOf(*job.dest);
  const T24Layout in(*job.source);
  auto colourAt = [&](const XUBYTE* p) { return TRGBA(p[in.at[0]], p[in.at[1]], p[in.at[2]], 0); };
  const TRGBA keyColour = colourAt(job.source->pixels);
  // The key is matched by palette entry, so any pixel whose nearest entry equals the key's is
  // skipped, whatever its exact colour.
  const XLONG keyIndex = pal.FindMatch(&keyColour);
  // Starting the cache at the key colour spares a search for key pixels. The cache also carries
  // over from one row to the next.
  TRGBA last = keyColour;
  XLONG lastIndex = keyIndex;
  for (XLONG y = 0; y < job.height; y++) {
    const XUBYTE* s = job.SrcRow(y);
    XUBYTE* d = job.DstRow(y);
    XUBYTE* m = job.MarkRow(y);
    for (XLONG x = 0; x < job.width; x++, s += 3) {
      const TRGBA c = colourAt(s);
      if (c != last) {
        last = c;
        lastIndex = pal.FindMatch(&c);
      }
      if (job.keyed && lastIndex == keyIndex) continue;
      d[x] = static_cast<XUBYTE>(lastIndex);
      if (m) m[x] = 1;
    }
  }
}

}  // namespace

XLONG BltTo8(const TBltJob& job) {
  switch (job.source->depth) {
    case 8:
      From8(job);
      return 1;
    case 16:
      return From16(job);
    default:
      From24(job);
      return 1;
  }
}
