/*
 * Turns an amount into a pile of chips in a work bitmap and puts it on the active screen, either
 * once into the persistent layer or frame by frame along a straight path. Build counts the chips
 * per denomination from the largest down, sizes the work bitmap through CreateBitmap, fills it
 * with the clear colour and copies chip cells from the strip onto it bottom up. StartMove builds
 * the pile and sets the per-step offsets; Animate must then be called once a frame until IsDone.
 */
#include "std/table/chipstack.h"

#include <cmath>
#include <cstring>

#include "corvex/core/error.h"
#include "corvex/core/globals.h"
#include "corvex/gfx/bitmap.h"
#include "corvex/gfx/palette.h"
#include "corvex/gfx/screens/screen.h"

namespace {

// The strip's cell of each denomination, in the order of VALUES.
constexpr XLONG kCell[CChipStack::DENOMINATIONS] = {4, 3, 2, 1, 0};

// A round value that is not a whole pixel ends up on the nearer one; halves go up.
XLONG Round(XDOUBLE v) { return static_cast<XLONG>(std::floor(v + 0.5)); }

// A move has arrived on an axis when it reached or passed the target in its step's direction.
bool Arrived(XDOUBLE pos, XDOUBLE step, XLONG target) {
  // The slack absorbs rounding in the summed steps, so 20 steps of 5 still count as arrived at
  // exactly 100.
  constexpr XDOUBLE kSlack = 1e-9;
  if (step > 0) return pos >= target - kSlack;
  if (step < 0) return pos <= target + kSlack;
  // No motion on an axis means that axis has arrived from the start.
  return true;
}

}  // namespace

XLONG CChipStack::CreateBitmap(XLONG height) {
  FreeBitmap();
  if (!chips || !chips->pixels) return xErrorTxt("CChipStack::CreateBitmap: no chip bitmap");
  work = new CBitmap;
  const CBitmap& s = *chips;
  // The work bitmap takes the strip's pixel layout (RGB masks and shifts, or depth and palette),
  // so Build can copy strip pixels byte by byte.
  const XLONG made = s.isRGB ? work->CreateRGB(chipWidth, height, s.depth, s.redBits, s.greenBits,
                                               s.blueBits, s.redShift, s.greenShift, s.blueShift, 0)
                             : work->CreateIndex(chipWidth, height, s.depth, s.palette, 0);
  if (!made) {
    FreeBitmap();
    return 0;
  }
  return 1;
}

void CChipStack::FreeBitmap() {
  delete work;
  work = nullptr;
}

XLONG CChipStack::GetChipCount() const {
  XLONG n = cents;
  for (XLONG c : counts) n += c;
  return n;
}

XLONG CChipStack::Build(XDOUBLE amount) {
  for (XLONG& c : counts) c = 0;
  cents = 0;
  stackHeight = 0;
  // Zero, negative and NaN amounts leave the counts and the height at zero and build nothing.
  if (!(amount > 0)) return 0;
  if (chipWidth < 1 || chipHeight < 1) return xErrorTxt("CChipStack::Build: no chip size");
  if (!chips || !chips->pixels || chips->width < DENOMINATIONS * (chipWidth + 1) - 1 ||
      chips->height < chipHeight)
    return xErrorTxt("CChipStack::Build: the chip bitmap holds no five chips of this size");
  // The tallest pile a bitmap can hold bounds the amount before anything is counted.
  const XDOUBLE maxChips = (CBitmap::MAX_SIDE - chipHeight) / CHIP_SPACING;
  // Traced for 630.5: the 630 dollars give one chip each of 500, 100, 25 and 5 and none of 1, and
  // the half adds the cents chip, so total ends at 5.
  XDOUBLE dollars = std::floor(amount);
  const bool hasCents = amount - dollars > 0;
  XLONG total = hasCents ? 1 : 0;
  for (XLONG d = 0; d < DENOMINATIONS; d++) {
    const XDOUBLE n = std::floor(dollars / VALUES[d]);
    // Each denomination is checked against the bound before its count is stored, so an oversized
    // amount fails before any bitmap is made.
    if (n + total > maxChips) return xErrorTxt("CChipStack::Build: amount too large for a pile");
    counts[d] = static_cast<XLONG>(n);
    total += counts[d];
    dollars -= n * VALUES[d];
  }
  cents = hasCents ? 1 : 0;
  // With a chip 10 high, the five chips of the example make a pile 5 * 3 + 10 = 25 pixels tall.
  stackHeight = total * CHIP_SPACING + chipHeight;
  if (!CreateBitmap(stackHeight)) return 0;
  const TRGBA clear(0, 255, 0);
  for (XLONG j = 0; j < work->height; j++)
    for (XLONG i = 0; i < work->width; i++) work->PutPixel(i, j, &clear);
  // From the bottom up; the chip for the cents is a one on top. Strip pixels of the clear
  // colour let the chips below show through.
  const XLONG bpp = work->bytesPerPixel;
  // After the fill, the first pixel holds the clear colour in the work bitmap's own format, which
  // then serves as the colour key for strip pixels.
  XUBYTE key[4] = {};
  memcpy(key, work->pixels, static_cast<size_t>(bpp));
  // In the 25-pixel example the chips start at rows 15, 12, 9, 6 and 3, the first at the bottom.
  XLONG top = stackHeight - chipHeight;
  auto put = [&](XLONG cell) {
    for (XLONG j = 0; j < chipHeight; j++) {
      // Cells sit chipWidth + 1 pixels apart in the strip.
      const XUBYTE* from = chips->pixels + static_cast<ptrdiff_t>(j) * chips->pitch +
                           static_cast<ptrdiff_t>(cell) * (chipWidth + 1) * bpp;
      XUBYTE* to = work->pixels + static_cast<ptrdiff_t>(top + j) * work->pitch;
      for (XLONG i = 0; i < chipWidth; i++, from += bpp, to += bpp)
        if (memcmp(from, key, static_cast<size_t>(bpp)) != 0) memcpy(to, from, bpp);
    }
    top -= CHIP_SPACING;
  };
  for (XLONG d = 0; d < DENOMINATIONS; d++)
    for (XLONG k = 0; k < counts[d]; k++) put(kCell[d]);
  // The cents chip reuses the last entry of kCell, the strip's first cell.
  if (cents) put(kCell[DENOMINATIONS - 1]);
  return 1;
}

void CChipStack::DrawAt(XLONG cx, XLONG cy, XLONG persistent) {
  CScreenBase* screen = glb ? glb->activeScreen : nullptr;
  if (!screen || !work) return;
  // The bottom chip is centred on (cx, cy), and the pile rises above it by stackHeight.
  const XLONG left = cx - chipWidth / 2, top = cy + chipHeight / 2 - stackHeight;
  if (persistent)
    screen->DrawBitmapPersistent(work, 0, 0, left, top, -1, -1, 1, 0);
  else
    screen->DrawBitmapScreen(work, 0, 0, left, top, -1, -1, 1, 0);
}

XLONG CChipStack::Draw(XDOUBLE amount, XLONG cx, XLONG cy) {
  if (amount == 0) return 1;
  if (!Build(amount)) return 0;
  DrawAt(cx, cy, 1);
  return 1;
}

XLONG CChipStack::StartMove(XLONG atEnd, XDOUBLE amount, XLONG x0, XLONG y0, XLONG x1, XLONG y1) {
  // Marking the move done first means a failed Build leaves no stale move for Animate.
  done = 1;
  if (!Build(amount)) return 0;
  drawAtEnd = atEnd;
  targetX = x1;
  targetY = y1;
  const XLONG n = steps < 1 ? 1 : steps;
  // For a move from x 0 to 100 in 20 steps, dx is 5.
  dx = static_cast<XDOUBLE>(x1 - x0) / n;
  dy = static_cast<XDOUBLE>(y1 - y0) / n;
  x = x0;
  y = y0;
  done = 0;
  return 1;
}

void CChipStack::Animate() {
  if (done) return;
  // With animation off, the pile jumps to the target and the move ends on this same frame.
  if (!animate) {
    x = targetX;
    y = targetY;
  }
  // The screen layer shows the pile where it stands before the step. The example's frames draw it
  // at 0, 5 and on up to 95, and only the final persistent draw, when asked for, lands on the
  // target.
  DrawAt(Round(x), Round(y), 0);
  x += dx;
  y += dy;
  if (!animate || (Arrived(x, dx, targetX) && Arrived(y, dy, targetY))) {
    done = 1;
    if (drawAtEnd) DrawAt(targetX, targetY, 1);
  }
}
