#pragma once
// Internal to the blitters: the clipped copy, channel layouts and the per-pair routines.
#include <cstddef>
#include <cstring>

#include "corvex/gfx/blit.h"
#include "corvex/gfx/palette.h"

// A clipped copy: rows start at these addresses and advance by the pitches.
struct TBltJob {
  const XUBYTE* src;
  XUBYTE* dst;
  ptrdiff_t srcPitch, dstPitch;
  XLONG width, height;
  const TBltBuffer* source;
  const TBltBuffer* dest;
  bool keyed;  // flags == 1
  XLONG param;
  // A keyed copy's marks, at its first destination pixel; none when not asked for. The copies
  // that write every pixel are marked by xBlt itself.
  XUBYTE* mark = nullptr;
  ptrdiff_t markPitch = 0;

  const XUBYTE* SrcRow(XLONG y) const { return src + y * srcPitch; }
  XUBYTE* DstRow(XLONG y) const { return dst + y * dstPitch; }
  XUBYTE* MarkRow(XLONG y) const { return mark ? mark + y * markPitch : nullptr; }
};

// 16-bit layout: channel c (red, green, blue) has `bits` bits at `shift`.
struct T16Layout {
  XLONG shift[3], bits[3], loss[3];
  XUWORD mask[3];

  explicit T16Layout(const TBltBuffer& b) {
    const XLONG s[3] = {b.redShift, b.greenShift, b.blueShift};
    const XLONG n[3] = {b.redBits, b.greenBits, b.blueBits};
    for (int c = 0; c < 3; c++) {
      shift[c] = s[c];
      bits[c] = n[c];
      loss[c] = 8 - n[c];
      mask[c] = static_cast<XUWORD>((1 << n[c]) - 1);
    }
  }
  XLONG Channel(XUWORD w, int c) const { return ((w >> shift[c]) & mask[c]) << loss[c]; }
  XUWORD Pack(XLONG r, XLONG g, XLONG b) const {
    return static_cast<XUWORD>(((r >> loss[0]) << shift[0]) | ((g >> loss[1]) << shift[1]) |
                               ((b >> loss[2]) << shift[2]));
  }
  bool operator==(const T16Layout& o) const {
    return memcmp(shift, o.shift, sizeof(shift)) == 0 && memcmp(bits, o.bits, sizeof(bits)) == 0;
  }
};

// 24-bit layout: byte index of red, green and blue inside a pixel.
struct T24Layout {
  XLONG at[3];
  explicit T24Layout(const TBltBuffer& b)
      : at{(16 - b.redShift) / 8, (16 - b.greenShift) / 8, (16 - b.blueShift) / 8} {}
  bool operator==(const T24Layout& o) const { return memcmp(at, o.at, sizeof(at)) == 0; }
};

inline XUWORD Word(const XUBYTE* p) { return static_cast<XUWORD>(p[0] | (p[1] << 8)); }
inline void PutWord(XUBYTE* p, XUWORD w) {
  p[0] = static_cast<XUBYTE>(w);
  p[1] = static_cast<XUBYTE>(w >> 8);
}

const CPalette& PaletteOf(const TBltBuffer& b);

// Each returns 0 when a table it needs cannot be built, else 1.
XLONG BltTo8(const TBltJob& job);
XLONG BltTo16(const TBltJob& job);
XLONG BltTo24(const TBltJob& job);
