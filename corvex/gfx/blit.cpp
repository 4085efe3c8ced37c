/*
 * xBlt checks both formats, clips the rectangle against both bounds with xClipBltPair, then fills
 * a TBltJob with start addresses and pitches and dispatches on the destination depth to BltTo8,
 * BltTo16 or BltTo24. Keyed copies leave marking to the row routines; unkeyed ones mark the whole
 * clipped rectangle afterwards.
 */
#include "corvex/gfx/blit.h"

#include <cstring>

#include "corvex/gfx/blitrows_internal.h"

namespace {

// Only layouts whose channels stay inside the pixel reach a routine.
bool FormatUsable(const TBltBuffer& b) {
  if (!b.pixels || !b.bounds) return false;
  const XLONG shifts[3] = {b.redShift, b.greenShift, b.blueShift};
  const XLONG bits[3] = {b.redBits, b.greenBits, b.blueBits};
  for (int c = 0; c < 3; c++) {
    // 16-bit channels must hold 1 to 8 bits inside the word; 24-bit channels must sit on byte
    // boundaries, with their bit counts unchecked.
    if (b.depth == 16 && (bits[c] < 1 || bits[c] > 8 || shifts[c] < 0 || shifts[c] + bits[c] > 16))
      return false;
    if (b.depth == 24 && shifts[c] != 0 && shifts[c] != 8 && shifts[c] != 16) return false;
  }
  return b.depth == 8 || b.depth == 16 || b.depth == 24;
}

}  // namespace

const CPalette& PaletteOf(const TBltBuffer& b) { return b.palette ? *b.palette : CPalette::Grey(); }

int xClipBltPair(int& sourceX, int& sourceY, int& width, int& height, const CRect* sourceBounds,
                 int& destX, int& destY, const CRect* destBounds) {
  // Wide arithmetic, so that extreme positions cannot wrap.
  long long sx = sourceX, sy = sourceY, w = width, h = height, dx = destX, dy = destY;
  const CRect& sb = *sourceBounds;
  long long right = sx + w - 1, bottom = sy + h - 1;
  if (right < sb.left || sx > sb.right) return 0;
  // Source x -3, width 10, bounds 0..99: right is 6, sx becomes 0, destX moves 3 right, and the
  // width becomes 7.
  if (sx < sb.left) {
    dx += sb.left - sx;
    sx = sb.left;
  }
  if (bottom < sb.top || sy > sb.bottom) return 0;
  if (sy < sb.top) {
    dy += sb.top - sy;
    sy = sb.top;
  }
  w = (right < sb.right ? right : sb.right) - sx + 1;
  h = (bottom < sb.bottom ? bottom : sb.bottom) - sy + 1;

  // The destination pass shifts the source by the same amount, keeping the pair aligned.
  const CRect& db = *destBounds;
  right = dx + w - 1;
  bottom = dy + h - 1;
  if (right < db.left || dx > db.right) return 0;
  if (dx < db.left) {
    sx += db.left - dx;
    dx = db.left;
  }
  if (bottom < db.top || dy > db.bottom) return 0;
  if (dy < db.top) {
    sy += db.top - dy;
    dy = db.top;
  }
  w = (db.right < right ? db.right : right) - dx + 1;
  h = (db.bottom < bottom ? db.bottom : bottom) - dy + 1;
  // A negative size would reach a row copy as a huge length.
  if (w < 1 || h < 1) return 0;
  // The six values are written back only on success; on 0 they are left as passed.
  sourceX = static_cast<int>(sx);
  sourceY = static_cast<int>(sy);
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  destX = static_cast<int>(dx);
  destY = static_cast<int>(dy);
  return 1;
}

XLONG xBlt(const TBltBuffer& dest, int destX, int destY, const TBltBuffer& source, int sourceX,
           int sourceY, int width, int height, XLONG flags, XLONG param, const TBltMark* mark) {
  if (!FormatUsable(dest) || !FormatUsable(source)) return 0;
  if (!xClipBltPair(sourceX, sourceY, width, height, source.bounds, destX, destY, dest.bounds))
    return 0;
  const ptrdiff_t sbpp = source.depth / 8, dbpp = dest.depth / 8;
  TBltJob job;
  job.src = source.pixels + sourceY * static_cast<ptrdiff_t>(source.pitch) + sourceX * sbpp;
  job.dst = dest.pixels + destY * static_cast<ptrdiff_t>(dest.pitch) + destX * dbpp;
  job.srcPitch = source.pitch;
  job.dstPitch = dest.pitch;
  job.width = width;
  job.height = height;
  job.source = &source;
  job.dest = &dest;
  // Only flags exactly 1 enables the key.
  job.keyed = flags == 1;
  job.param = param;
  const ptrdiff_t markPitch = mark ? mark->pitch : 0;
  // Marks start at the clipped destination position.
  XUBYTE* marks = mark && mark->bytes ? mark->bytes + destY * markPitch + destX : nullptr;
  if (job.keyed) {
    job.mark = marks;
    job.markPitch = markPitch;
  }
  XLONG done;
  switch (dest.depth) {
    case 8:
      done = BltTo8(job);
      break;
    case 16:
      done = BltTo16(job);
      break;
    // FormatUsable has limited depths to 8, 16 and 24, so the default case means 24.
    default:
      done = BltTo24(job);
      break;
  }
  if (done && marks && !job.keyed)
    for (int y = 0; y < height; y++) memset(marks + y * markPitch, 1, static_cast<size_t>(width));
  return done;
}
