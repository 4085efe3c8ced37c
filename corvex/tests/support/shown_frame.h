#pragma once
// The pixels of the last frame as it was shown: a listener of the flip message, after the window
// manager has drawn, keeps a copy of the screen (read after a turn, the screen's buffer may
// already be the next frame's page under way).
#include <vector>

#include "corvex/core/globals.h"
#include "corvex/core/msgsys.h"
#include "corvex/core/rgba.h"
#include "corvex/gfx/screens/screen.h"

class CShownFrame : public CMsgSys {
public:
  CShownFrame() = default;
  CShownFrame(const CShownFrame&) = delete;
  CShownFrame& operator=(const CShownFrame&) = delete;

  // Listens from now on: the framework's message system must stand.
  void Watch() { RegisterMsg(this, 2, kPriority); }
  XLONG MsgHandler(XULONG message, XLONG, XLONG) override {
    CScreenBase* s = glb ? glb->activeScreen : nullptr;
    const SVmode* m = s ? s->GetActiveMode() : nullptr;
    if (message != 2 || !m) return 1;
    const XUBYTE* buffer = s->LockScreenBuffer();
    if (!buffer) return 1;
    mode = *m;
    pixels.assign(buffer, buffer + static_cast<size_t>(m->pitch) * m->height);
    s->ReleaseScreenBuffer();
    frames++;
    return 1;
  }
  // Frames kept so far; the pixel (x, y) of the last one (black outside it).
  int Frames() const { return frames; }
  TRGBA Pixel(XLONG x, XLONG y) const {
    TRGBA c(0, 0, 0);
    if (pixels.empty() || x < 0 || y < 0 || x >= mode.width || y >= mode.height) return c;
    const XUBYTE* q = pixels.data() + static_cast<size_t>(y) * mode.pitch + x * mode.bytesPerPixel;
    if (mode.bytesPerPixel >= 3) {
      // The bitmaps' layout: the channel at shift s in byte (bytes per pixel - 1) - s / 8.
      const XLONG last = mode.bytesPerPixel - 1;
      c.red = q[last - mode.redShift / 8];
      c.green = q[last - mode.greenShift / 8];
      c.blue = q[last - mode.blueShift / 8];
    } else if (mode.bytesPerPixel == 2) {
      const XULONG w = q[0] | q[1] << 8;
      auto channel = [&](XLONG bits, XLONG shift) {
        return static_cast<XUBYTE>(((w >> shift) & ((1u << bits) - 1)) << (8 - bits));
      };
      c.red = channel(mode.redBits, mode.redShift);
      c.green = channel(mode.greenBits, mode.greenShift);
      c.blue = channel(mode.blueBits, mode.blueShift);
    }
    return c;
  }
  const SVmode& Mode() const { return mode; }

private:
  // After the window manager's drawing, as the redraw check listens.
  static constexpr XLONG kPriority = 50;
  std::vector<XUBYTE> pixels;
  SVmode mode{};
  int frames = 0;
};

// The shown frame's pixels of a screen rectangle, row by row, as 0xRRGGBB.
inline std::vector<XULONG> ShownPixels(XLONG left, XLONG top, XLONG w, XLONG h) {
  CScreenBase* s = glb->activeScreen;
  const SVmode* m = s->GetActiveMode();
  const XUBYTE* buffer = s->LockScreenBuffer();
  std::vector<XULONG> out;
  for (XLONG y = top; y < top + h; y++)
    for (XLONG x = left; x < left + w; x++) {
      const XUBYTE* q = buffer + y * m->pitch + x * m->bytesPerPixel;
      const XULONG v = q[0] | q[1] << 8 | q[2] << 16;
      out.push_back(XUBYTE(v >> m->redShift) << 16 | XUBYTE(v >> m->greenShift) << 8 |
                    XUBYTE(v >> m->blueShift));
    }
  return out;
}
