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

struct TShot {
  std::vector<TRGBA> pixels;
  XLONG width = 0, height = 0;
};

// The whole screen over `fill`, with every window drawn afresh by the window manager, read back.
inline TShot DrawnScreen(XUBYTE fill) {
  TShot shot;
  CScreenBase* s = glb ? glb->activeScreen : nullptr;
  CWinCtrl* wm = glb ? glb->winCtrl : nullptr;
  const SVmode* m = s ? s->GetActiveMode() : nullptr;
  if (!s || !wm || !m || m->bytesPerPixel < 2) return shot;
  XUBYTE* buffer = s->LockScreenBuffer();
  if (!buffer) return shot;
  for (XLONG y = 0; y < m->height; y++)
    std::memset(buffer + static_cast<size_t>(y) * m->pitch, fill,
                static_cast<size_t>(m->width) * m->bytesPerPixel);
  CRect all(0, 0, m->width - 1, m->height - 1);
  s->clip = all;
  wm->Validate(&all, 0);
  wm->GfxHandler();
  shot.width = m->width;
  shot.height = m->height;
  shot.pixels.resize(static_cast<size_t>(m->width) * m->height);
  for (XLONG y = 0; y < m->height; y++) {
    const XUBYTE* p = buffer + static_cast<size_t>(y) * m->pitch;
    for (XLONG x = 0; x < m->width; x++, p += m->bytesPerPixel) {
      TRGBA& out = shot.pixels[static_cast<size_t>(y) * m->width + x];
      if (m->bytesPerPixel == 3) {
        // Each channel's byte as the screen's blits place it.
        out = TRGBA(p[(16 - m->redShift) / 8], p[(16 - m->greenShift) / 8],
                    p[(16 - m->blueShift) / 8]);
        continue;
      }
      const XULONG v = p[0] | (p[1] << 8);
      auto channel = [&](XLONG bits, XLONG shift) {
        const XULONG c = (v >> shift) & ((1u << bits) - 1);
        return static_cast<XUBYTE>(c * 255 / ((1u << bits) - 1));
      };
      out = TRGBA(channel(m->redBits, m->redShift), channel(m->greenBits, m->greenShift),
                  channel(m->blueBits, m->blueShift));
    }
  }
  s->ReleaseScreenBuffer();
  return shot;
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
  const TShot with = DrawnScreen(0);
  static char empty[] = "";
  slot = empty;
  const TShot without = DrawnScreen(0);
  const TShot otherFill = DrawnScreen(0xFF);
  slot = saved;
  if (with.pixels.empty() || without.pixels.size() != with.pixels.size() ||
      otherFill.pixels.size() != with.pixels.size())
    return m;
  m.drawn = true;

  // The fonts' coloured copies scale the text's colour by each pixel's coverage: the text's own
  // colour is the brightest of its ink, where a glyph covers its pixel whole.
  XULONG inkKey = 0;
  double brightest = -1;
  for (size_t i = 0; i < with.pixels.size(); i++) {
    if (Same(with.pixels[i], without.pixels[i])) continue;
    m.inked = true;
    const double l = Luminance(with.pixels[i]);
    if (l > brightest) brightest = l, inkKey = Key(with.pixels[i]), m.ink = with.pixels[i];
  }
  if (!m.inked) return m;

  // The ground under the ink's body, where the windows own it.
  std::vector<double> contrasts;
  for (size_t i = 0; i < with.pixels.size(); i++) {
    if (Same(with.pixels[i], without.pixels[i]) || Key(with.pixels[i]) != inkKey) continue;
    if (!Same(without.pixels[i], otherFill.pixels[i])) continue;  // see-through
    m.ground = without.pixels[i];
    contrasts.push_back(Contrast(m.ink, m.ground));
  }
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
