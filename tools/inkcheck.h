#pragma once
// What a text looks like as the window manager really draws it: the screen is drawn afresh with
// the text and without it; the pixels that differ are its ink. The ink must be there and must
// stand out from the ground it lies on. Ground the windows leave see-through (a frameless window
// over the program's own picture) is found by drawing over two different fills and is not
// judged: the lint cannot know the picture that will lie there.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "corvex/corvex.h"

namespace inkcheck {

// The contrast a text needs against its ground to read well.
constexpr double kMinContrast = 4.5;

// The screen's bytes as read back, a row after another (the pitch's padding left out), turned
// into colours only where they are looked at: the lint reads the whole screen three times for each
// text, and making a colour of every pixel was most of its time.
struct TShot {
  std::vector<XUBYTE> bytes;
  XLONG width = 0, height = 0, bytesPerPixel = 0;
  SVmode mode{};

  size_t RowBytes() const { return static_cast<size_t>(width) * bytesPerPixel; }
  const XUBYTE* Row(XLONG y) const { return bytes.data() + y * RowBytes(); }
  TRGBA Colour(XLONG x, XLONG y) const {
    const XUBYTE* p = Row(y) + static_cast<size_t>(x) * bytesPerPixel;
    if (bytesPerPixel == 3) {
      // Each channel's byte as the screen's blits place it.
      return TRGBA(p[(16 - mode.redShift) / 8], p[(16 - mode.greenShift) / 8],
                   p[(16 - mode.blueShift) / 8]);
    }
    const XULONG v = p[0] | (p[1] << 8);
    auto channel = [&](XLONG bits, XLONG shift) {
      const XULONG c = (v >> shift) & ((1u << bits) - 1);
      return static_cast<XUBYTE>(c * 255 / ((1u << bits) - 1));
    };
    return TRGBA(channel(mode.redBits, mode.redShift), channel(mode.greenBits, mode.greenShift),
                 channel(mode.blueBits, mode.blueShift));
  }
};

// The whole screen over `fill`, with every window drawn afresh by the window manager, read back
// into `shot` (whose buffer is kept from one reading to the next).
inline void DrawnScreen(XUBYTE fill, TShot& shot) {
  shot.width = shot.height = 0;
  shot.bytes.clear();  // keeps its memory for the next reading
  CScreenBase* s = glb ? glb->activeScreen : nullptr;
  CWinCtrl* wm = glb ? glb->winCtrl : nullptr;
  const SVmode* m = s ? s->GetActiveMode() : nullptr;
  if (!s || !wm || !m || m->bytesPerPixel < 2) return;
  XUBYTE* buffer = s->LockScreenBuffer();
  if (!buffer) return;
  for (XLONG y = 0; y < m->height; y++)
    std::memset(buffer + static_cast<size_t>(y) * m->pitch, fill,
                static_cast<size_t>(m->width) * m->bytesPerPixel);
  CRect all(0, 0, m->width - 1, m->height - 1);
  s->clip = all;
  wm->Validate(&all, 0);
  wm->GfxHandler();
  shot.mode = *m;
  shot.width = m->width;
  shot.height = m->height;
  // A 16-bit pixel is read as two bytes whatever the mode's size.
  shot.bytesPerPixel = m->bytesPerPixel == 3 ? 3 : 2;
  shot.bytes.resize(shot.RowBytes() * m->height);
  for (XLONG y = 0; y < m->height; y++) {
    const XUBYTE* p = buffer + static_cast<size_t>(y) * m->pitch;
    XUBYTE* out = shot.bytes.data() + y * shot.RowBytes();
    if (shot.bytesPerPixel == static_cast<XLONG>(m->bytesPerPixel)) {
      std::memcpy(out, p, shot.RowBytes());
      continue;
    }
    for (XLONG x = 0; x < m->width; x++, p += m->bytesPerPixel, out += 2) {
      out[0] = p[0];
      out[1] = p[1];
    }
  }
  s->ReleaseScreenBuffer();
}

// Relative luminance of an sRGB colour, 0 (black) to 1 (white).
inline double Luminance(const TRGBA& c) {
  auto linear = [](XUBYTE v) {
    const double s = v / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c.red) + 0.7152 * linear(c.green) + 0.0722 * linear(c.blue);
}

inline double Contrast(const TRGBA& a, const TRGBA& b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

inline bool Same(const TRGBA& a, const TRGBA& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

inline XULONG Key(const TRGBA& c) { return (c.red << 16) | (c.green << 8) | c.blue; }

inline std::string Rgb(const TRGBA& c) {
  char text[32];
  std::snprintf(text, sizeof(text), "%d,%d,%d", c.red, c.green, c.blue);
  return text;
}

// A text as drawn: whether it left ink, the ink's own colour, and the median contrast of that
// ink with the ground the windows own under it (judged is false when all of it is see-through).
struct TInk {
  std::string shown;
  bool drawn = false, inked = false, judged = false;
  TRGBA ink{0, 0, 0}, ground{0, 0, 0};
  double contrast = 0;
  XLONG top = 0, bottom = -1;  // the screen rows the ink spans
};

// The text held in `slot` measured as drawn. `sample` stands in for an empty text filled at run
// time (null: an empty text is not measured).
inline TInk Measure(char*& slot, const char* sample) {
  TInk m;
  char* const saved = slot;
  if (!saved || !*saved) {
    if (!sample) return m;
    slot = const_cast<char*>(sample);
  }
  m.shown = slot;
  static TShot with, without, otherFill;
  DrawnScreen(0, with);
  static char empty[] = "";
  slot = empty;
  DrawnScreen(0, without);
  DrawnScreen(0xFF, otherFill);
  slot = saved;
  if (with.bytes.empty() || without.bytes.size() != with.bytes.size() ||
      otherFill.bytes.size() != with.bytes.size())
    return m;
  m.drawn = true;

  // Whether two readings show the same colour at a pixel: equal bytes always do.
  const size_t size = static_cast<size_t>(with.bytesPerPixel);
  auto same = [&](const TShot& a, const TShot& b, XLONG x, XLONG y) {
    const size_t at = static_cast<size_t>(x) * size;
    return std::memcmp(a.Row(y) + at, b.Row(y) + at, size) == 0 ||
           Same(a.Colour(x, y), b.Colour(x, y));
  };
  // Calls `ink` at each pixel the text changes; rows alike byte for byte are passed over.
  auto eachInkPixel = [&](auto ink) {
    for (XLONG y = 0; y < with.height; y++) {
      if (std::memcmp(with.Row(y), without.Row(y), with.RowBytes()) == 0) continue;
      for (XLONG x = 0; x < with.width; x++)
        if (!same(with, without, x, y)) ink(x, y);
    }
  };

  // The fonts' coloured copies scale the text's colour by each pixel's coverage: the text's own
  // colour is the brightest of its ink, where a glyph covers its pixel whole.
  XULONG inkKey = 0;
  double brightest = -1;
  eachInkPixel([&](XLONG x, XLONG y) {
    if (!m.inked) m.top = y;
    m.bottom = y;
    m.inked = true;
    const TRGBA c = with.Colour(x, y);
    const double l = Luminance(c);
    if (l > brightest) brightest = l, inkKey = Key(c), m.ink = c;
  });
  if (!m.inked) return m;

  // The ground under the ink's body, where the windows own it.
  std::vector<double> contrasts;
  eachInkPixel([&](XLONG x, XLONG y) {
    if (Key(with.Colour(x, y)) != inkKey) return;
    if (!same(without, otherFill, x, y)) return;  // see-through
    m.ground = without.Colour(x, y);
    contrasts.push_back(Contrast(m.ink, m.ground));
  });
  if (contrasts.empty()) return m;
  std::sort(contrasts.begin(), contrasts.end());
  m.judged = true;
  m.contrast = contrasts[contrasts.size() / 2];
  return m;
}

// Why the text held in `slot` is not drawn or reads poorly; "" when it reads well. `sample`
// stands in for an empty text filled at run time (null: an empty text is not judged).
inline std::string InkFault(char*& slot, const char* sample) {
  const TInk m = Measure(slot, sample);
  if (!m.drawn) return "";
  if (!m.inked) return "its text \"" + m.shown + "\" draws no ink";
  if (!m.judged || m.contrast >= kMinContrast) return "";
  char ratio[16];
  std::snprintf(ratio, sizeof(ratio), "%.1f", m.contrast);
  return "its text \"" + m.shown + "\" reads " + ratio + ":1 (ink " + Rgb(m.ink) + " on " +
         Rgb(m.ground) + "), below 4.5:1";
}

}  // namespace inkcheck
