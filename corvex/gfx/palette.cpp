/*
 * 256 colours, each red, green, blue and flags, with a range first..last that matching chooses
 * from; a shared grey ramp serves pictures without their own. Entries come from a palette file, a
 * whole array, or one index at a time, and the nearest entry is found by summed squared channel
 * differences read from the global squares table.
 */
#include "corvex/gfx/palette.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "corvex/core/error.h"
#include "corvex/core/file.h"
#include "corvex/core/globals.h"

// The grey ramp with flags 0, the whole range, and the name ".pal".
CPalette::CPalette() : tree(nullptr), first(0), last(255) {
  for (int i = 0; i < 256; i++) entries[i].Set(i, i, i, 0);
  strcpy(name, ".pal");
}

CPalette::~CPalette() { FreeTree(); }

const CPalette& CPalette::Grey() {
  // Built once, on the first call.
  static const CPalette grey;
  return grey;
}

XLONG CPalette::Clone(const CPalette* other) {
  // Null or itself leaves everything as it is and still reports 1; the tree is never copied.
  if (!other || other == this) return 1;
  first = other->first;
  last = other->last;
  memcpy(entries, other->entries, sizeof(entries));
  memcpy(name, other->name, sizeof(name));
  return 1;
}

XLONG CPalette::Load(const char* fileName) {
  CFile file;
  if (!fileName || !file.Open(fileName, XFILE_READ))
    return xErrorTxt("Palette - Unable to open file");
  snprintf(name, sizeof(name), "%s", fileName);
  // Skips the 24 header bytes; a failed seek leaves the entries unchanged.
  if (!file.Seek(24, XSEEK_START)) return 0;
  // Entries read before a short file ends stay.
  for (int i = 0; i < 256; i++)
    if (!file.Read(&entries[i], 4)) return 0;
  return 1;
}

XLONG CPalette::SetPalette(const TRGBA* colours) {
  memcpy(entries, colours, sizeof(entries));
  return 1;
}

XLONG CPalette::SetIndex(const TRGBA* colour, XLONG i) {
  if (i >= 0 && i < 256) {
    entries[i].red = colour->red;
    entries[i].green = colour->green;
    entries[i].blue = colour->blue;
  }
  return 1;
}

XLONG CPalette::GetIndex(TRGBA* out, XLONG i) const {
  if (i < 0 || i >= 256) {
    out->red = out->green = out->blue = 0;
    return 0;
  }
  out->red = entries[i].red;
  out->green = entries[i].green;
  out->blue = entries[i].blue;
  return 1;
}

XULONG CPalette::Distance(XLONG i, const TRGBA* c) const {
  // Indexed by absolute difference, 0 to 255, so the table needs 256 entries.
  const XUWORD* sq = glb->squares;
  return sq[abs(entries[i].red - c->red)] + sq[abs(entries[i].green - c->green)] +
         sq[abs(entries[i].blue - c->blue)];
}

// The last entry is never chosen: the search runs first .. last-1.
XLONG CPalette::FindMatch(const TRGBA* colour) const {
  // An empty or one-entry range returns first without a search.
  if (first >= last) return first;
  // Above the largest distance, 3 × 255² = 195075, so the first entry searched is always taken.
  XULONG best = 0x30000;
  XLONG bestIndex = first;
  for (XLONG i = first; i < last; i++) {
    const XULONG d = Distance(i, colour);
    if (d == 0) return i;
    if (d < best) {
      best = d;
      bestIndex = i;
    }
  }
  return bestIndex;
}

XLONG CPalette::FindSecondBest(const TRGBA* colour) const {
  const XLONG match = FindMatch(colour);
  XULONG best = 0x30000;
  XLONG bestIndex = first;
  // The range here runs to last inclusive, skipping only the best match; when nothing else is
  // searched, first is returned.
  for (XLONG i = first; i <= last; i++) {
    if (i == match) continue;
    const XULONG d = Distance(i, colour);
    if (d < best) {
      best = d;
      bestIndex = i;
    }
  }
  return bestIndex;
}
