/*
 * Makes and draws seat spotlights. Init loads the light's shape and SetRects stores every pose's
 * seat rectangles. Build then scales the shape over each seat's rectangle and brightens the
 * background's pixels there. On, Off and Relight draw those pictures, or the background, into the
 * screen's persistent layer. Build needs Init first, and it frees the previous pose's pictures and
 * clears every lit mark, so seats must be switched On again after it. The object owns the shape
 * and the spots; the background stays the caller's.
 */
#include "std/blackjack/spotlight.h"

#include <algorithm>

#include "corvex/core/error.h"
#include "corvex/core/globals.h"
#include "corvex/gfx/bitmap.h"
#include "corvex/gfx/screens/screen.h"

CSpotlight::CSpotlight() = default;

CSpotlight::~CSpotlight() {
  FreeSpots();
  delete shape;
}

void CSpotlight::FreeSpots() {
  // Each pointer is nulled so Build and the destructor can free again.
  for (CBitmap*& s : spots) {
    delete s;
    s = nullptr;
  }
}

XLONG CSpotlight::Init(const char* bitmapName) {
  delete shape;
  shape = new CBitmap;
  if (!bitmapName || !shape->Load(bitmapName, 0)) {
    delete shape;
    shape = nullptr;
    return 0;
  }
  return 1;
}

void CSpotlight::SetRects(const XLONG r[SEATS * SEATS * 4]) {
  std::copy(r, r + SEATS * SEATS * 4, rects);
}

void CSpotlight::GetRect(XLONG seat, XLONG& x, XLONG& y, XLONG& w, XLONG& h) const {
  // Example: pose 2, seat 3 starts at (2 * 5 + 3) * 4 = 52.
  const XLONG* r = rects + (cameraSeat * SEATS + seat) * 4;
  x = r[0];
  y = r[1];
  w = r[2];
  h = r[3];
}

XLONG CSpotlight::Build(XLONG seat, CBitmap* bg) {
  if (!shape) return xErrorTxt("Spotlight bitmap not loaded");
  if (!InRange(seat) || !bg) return xErrorTxt("CSpotlight::Build: no camera pose or background");
  cameraSeat = seat;
  background = bg;
  FreeSpots();
  // The new pose's background goes over the whole table: no spot is lit.
  std::fill(lit, lit + SEATS, 0);
  for (XLONG s = 0; s < SEATS; s++) {
    XLONG x, y, w, h;
    GetRect(s, x, y, w, h);
    // A seat with no area gets no picture; On then returns 0 for it.
    if (w <= 0 || h <= 0) continue;
    CBitmap* spot = new CBitmap;
    if (!spot->CreateRGB(w, h, 24, 8, 8, 8, 16, 8, 0, 0)) {
      delete spot;
      return xErrorTxt("CSpotlight::Build: no memory for a spot");
    }
    // Nearest-pixel scaling: a shape 100 wide over w = 50 steps 2 source columns per column.
    const XDOUBLE rowStep = static_cast<XDOUBLE>(shape->height) / h;
    const XDOUBLE colStep = static_cast<XDOUBLE>(shape->width) / w;
    XDOUBLE sr = 0;
    for (XLONG r = 0; r < h; r++, sr += rowStep) {
      XDOUBLE sc = 0;
      for (XLONG c = 0; c < w; c++, sc += colStep) {
        // Clamped so accumulated steps never read past the shape's last row or column.
        const XLONG px = std::min(static_cast<XLONG>(sc), shape->width - 1);
        const XLONG py = std::min(static_cast<XLONG>(sr), shape->height - 1);
        // The light's strength is the first byte of its pixel, a quarter of it added.
        const XLONG lift = shape->pixels[py * shape->pitch + px * shape->bytesPerPixel] >> 2;
        TRGBA c0(0, 0, 0);
        bg->GetPixel(x + c, y + r, &c0);
        // Each channel is clamped at 255.
        const TRGBA lit(static_cast<XUBYTE>(std::min(255, c0.red + lift)),
                        static_cast<XUBYTE>(std::min(255, c0.green + lift)),
                        static_cast<XUBYTE>(std::min(255, c0.blue + lift)));
        spot->PutPixel(c, r, &lit);
      }
    }
    CScreenBase* screen = glb ? glb->activeScreen : nullptr;
    if (screen) screen->MakeScreenFormat(spot, 2);
    spots[s] = spot;
  }
  return 1;
}

XLONG CSpotlight::On(XLONG seat, CRect* r) {
  if (!InRange(seat) || !spots[seat]) return 0;
  XLONG x, y, w, h;
  GetRect(seat, x, y, w, h);
  CScreenBase* screen = glb ? glb->activeScreen : nullptr;
  if (screen) screen->DrawBitmapPersistent(spots[seat], 0, 0, x, y, w, h, 0, 0);
  // Off does not reset `current`.
  current = seat;
  lit[seat] = 1;
  if (r) r->SetXYWH(x, y, w, h);
  return 1;
}

XLONG CSpotlight::Off(XLONG seat, CRect* r) {
  if (!InRange(seat)) return 1;
  XLONG x, y, w, h;
  GetRect(seat, x, y, w, h);
  lit[seat] = 0;
  CScreenBase* screen = glb ? glb->activeScreen : nullptr;
  if (screen && background) {
    screen->PushClip();
    // The previous clip is restored after the draw.
    screen->SetClip(0, 0, 799, 599);
    screen->DrawBitmapPersistent(background, x, y, x, y, w, h, 0, 0);
    screen->PopClip();
  }
  if (r) r->SetXYWH(x, y, w, h);
  return 1;
}

void CSpotlight::Relight(const CRect& r) {
  CScreenBase* screen = glb ? glb->activeScreen : nullptr;
  CRect n = r;
  n.Normalize();
  for (XLONG s = 0; s < SEATS && screen; s++) {
    if (!lit[s] || !spots[s]) continue;
    XLONG x, y, w, h;
    GetRect(s, x, y, w, h);
    const XLONG left = std::max(x, n.left), top = std::max(y, n.top);
    const XLONG right = std::min(x + w - 1, n.right), bottom = std::min(y + h - 1, n.bottom);
    // Seats outside `r` are skipped; only their overlap with it is redrawn.
    if (left > right || top > bottom) continue;
    screen->DrawBitmapPersistent(spots[s], left - x, top - y, left, top, right - left + 1,
                                 bottom - top + 1, 0, 0);
  }
}
