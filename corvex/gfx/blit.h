#pragma once
// One family of blit routines between buffers of 8, 16 and 24 bits per pixel, sharing a
// rectangle clipper and the colour-key rule: with flags 1, source pixels equal to the source
// buffer's top-left pixel are not copied (any other flags value copies every pixel).
#include "corvex/core/rect.h"
#include "corvex/core/types.h"

class CPalette;

// A pixel buffer and its format. 16-bit pixels are little-endian words, a channel of b bits at
// shift s; 24-bit pixels are three bytes, the channel at shift s in byte (16 - s) / 8.
struct CORVEX_API TBltBuffer {
  XUBYTE* pixels;
  XLONG pitch;
  const CRect* bounds;  // inclusive; the blit stays inside it
  XLONG depth;
  XLONG redBits, greenBits, blueBits;
  XLONG redShift, greenShift, blueShift;
  const CPalette* palette;  // 8-bit buffers; none means the grey ramp
};

// Clips a source rectangle and its destination position against both bounds. 1 when something
// remains (all six values adjusted), 0 when nothing does.
CORVEX_API int xClipBltPair(int& sourceX, int& sourceY, int& width, int& height,
                            const CRect* sourceBounds, int& destX, int& destY,
                            const CRect* destBounds);

// One byte per destination pixel, on the destination's coordinates (pitch in bytes), that a
// blit sets to 1 for every pixel it writes: a keyed copy tells which pixels it covered.
struct CORVEX_API TBltMark {
  XUBYTE* bytes;
  XLONG pitch;
};

// Copies width x height pixels converting between the formats; param non-zero diffuses the
// quantisation error along each row in the 16-from-24 copy. With `mark`, every pixel written is
// marked there. 0 when the clipper leaves nothing or the pair of depths has no routine, else 1.
CORVEX_API XLONG xBlt(const TBltBuffer& dest, int destX, int destY, const TBltBuffer& source,
                      int sourceX, int sourceY, int width, int height, XLONG flags, XLONG param,
                      const TBltMark* mark = nullptr);
