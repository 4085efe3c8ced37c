// The time-out pie: a 24-bit surface of the control's size takes the state-2 bitmap, then the
// black wedge of the time left.
#include <cmath>
#include <numbers>

#include "corvex/core/error.h"
#include "corvex/gfx/bitmap.h"
#include "corvex/gui/progress.h"

// The qualified call runs this class's Destroy, so the surface is freed before the base's Destroy.
CTimeout::~CTimeout() { CTimeout::Destroy(); }

XLONG CTimeout::Create(XLONG newId, XLONG nx, XLONG ny, XLONG w, XLONG h, XLONG cx, XLONG cy,
                       XLONG r, XLONG newFlags) {
  CProgress::Create(newId, nx, ny, w, h, newFlags);
  centreX = cx;
  centreY = cy;
  radius = r;
  // A repeated Create replaces the surface left by the previous one.
  delete surface;
  surface = new CBitmap;
  if (!surface->CreateRGB(w, h, 24, 8, 8, 8, 16, 8, 0, 0)) {
    delete surface;
    // A null surface makes Draw fall back to the base's drawing.
    surface = nullptr;
    return xErrorf("Couldn't create dib section: %d!", 0);
  }
  return 1;
}

XLONG CTimeout::Destroy() {
  delete surface;
  surface = nullptr;
  return CControlBase::Destroy();
}

// The angle is in radians with y growing downwards, so -pi/2 points straight up. Example: minimum
// 0, maximum 100, value 25 gives 75 left, so 0.75 * 2pi - pi/2 = pi, which puts the end point left
// of the centre.
double CTimeout::EndAngle() const {
  constexpr double pi = std::numbers::pi;
  if (value <= minimum) return -pi / 2;
  if (value >= maximum) return 3 * pi / 2;
  const double left = static_cast<double>(maximum) - value;
  return left / (static_cast<double>(maximum) - minimum) * 2 * pi - pi / 2;
}

XLONG CTimeout::Draw(XLONG originX, XLONG originY, XLONG layer) {
  // An empty range has no fraction to show, so the base control draws instead.
  if (maximum == minimum || !surface) return CControlBase::Draw(originX, originY, layer);
  // The state-2 bitmap is copied over the surface every frame, which erases the previous wedge
  // before the new one goes on.
  if (!surface->Blt(bitmaps[0], 0, 0, 0, 0, surface->width, surface->height, 0, 0, 0))
    return xErrorTxt("Pie blt failed");
  const double angle = EndAngle();
  xFillPie(surface, centreX, centreY, radius, centreX + std::lround(radius * std::cos(angle)),
           centreY + std::lround(radius * std::sin(angle)));
  return DrawWith(originX, originY, layer, [&](CScreenBase*) {
    if (state == CS_HIDDEN) return;
    DrawBitmap(surface, originX, originY);
  });
}

// Each pixel whose centre lies inside the circle and whose clockwise angle from the top is at most
// the sweep is set to black. Example: an end point at (cx + r, cy) gives atan2 0, so the sweep is
// pi/2 and the top-right quarter is filled.
void xFillPie(CBitmap* target, XLONG cx, XLONG cy, XLONG r, XLONG endX, XLONG endY) {
  if (!target || !target->pixels || target->bytesPerPixel != 3 || r <= 0) return;
  constexpr double pi = std::numbers::pi;
  // Clockwise sweep from the top; the top point itself closes the circle.
  const bool full = endX == cx && endY == cy - r;
  double sweep = std::atan2(static_cast<double>(endY - cy), static_cast<double>(endX - cx));
  sweep = std::fmod(sweep + pi / 2 + 2 * pi, 2 * pi);
  const double r2 = static_cast<double>(r) * r;
  // The box is clipped to the bitmap. The upper bounds are exclusive, so the row at cy + r and the
  // column at cx + r are never touched.
  const XLONG x0 = std::max<XLONG>(cx - r, 0), x1 = std::min<XLONG>(cx + r, target->width);
  const XLONG y0 = std::max<XLONG>(cy - r, 0), y1 = std::min<XLONG>(cy + r, target->height);
  for (XLONG py = y0; py < y1; ++py) {
    XUBYTE* row = target->pixels + static_cast<size_t>(py) * target->pitch;
    const double dy = py + 0.5 - cy;
    for (XLONG px = x0; px < x1; ++px) {
      const double dx = px + 0.5 - cx;
      if (dx * dx + dy * dy > r2) continue;
      if (!full) {
        const double at = std::fmod(std::atan2(dy, dx) + pi / 2 + 2 * pi, 2 * pi);
        if (at > sweep) continue;
      }
      row[px * 3] = row[px * 3 + 1] = row[px * 3 + 2] = 0;
    }
  }
  // The bitmap is marked changed after the fill.
  target->modified = 1;
}
