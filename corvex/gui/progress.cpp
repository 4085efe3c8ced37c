// The progress bar and the shared value handling of progress bars and time-outs.
#include "corvex/gui/progress.h"

#include "corvex/core/globals.h"
#include "corvex/gui/winctrl.h"
#include "corvex/gui/window.h"

XLONG CProgress::Create(XLONG newId, XLONG nx, XLONG ny, XLONG w, XLONG h, XLONG newFlags) {
  // A new bar runs from 0 to 100 at 0, with no text, and takes the window manager's progress
  // colours when one exists.
  BeginCreate(newId, nx, ny, w, h, newFlags, 0);
  text = nullptr;
  minimum = 0;
  maximum = 100;
  value = 0;
  if (CWinCtrl* wc = glb ? glb->winCtrl : nullptr)
    TakeDefaults(wc->progressColors, &wc->defaultCursor, nullptr);
  return 1;
}

XLONG CProgress::SetValue(XLONG newValue) {
  // The maximum is applied first, so with a minimum above the maximum the value ends at the
  // minimum; 150 in 0..100 becomes 100.
  if (newValue > maximum) newValue = maximum;
  if (newValue < minimum) newValue = minimum;
  value = newValue;
  Validate();
  return 1;
}

XLONG CProgress::GetRange(XLONG& min, XLONG& max) const {
  min = minimum;
  max = maximum;
  return 1;
}

// Neither the value nor the order of the two bounds is checked here, and nothing is redrawn.
XLONG CProgress::SetRange(XLONG min, XLONG max) {
  minimum = min;
  maximum = max;
  return 1;
}

XLONG CProgress::GuiMsgHandler(XLONG message, XLONG mx, XLONG my, XPTR data, void*) {
  return DisplayMsgHandler(message, mx, my, data);
}

XLONG CProgress::Draw(XLONG originX, XLONG originY, XLONG layer) {
  return DrawWith(originX, originY, layer, [&](CScreenBase* screen) {
    if (state == CS_HIDDEN) return;
    const CRect r = ScreenRect(originX, originY);
    FillBackground(r, colors[0], 2);
    if (flags & CF_BEVEL) {
      TCntrlColor* set = StateColors();
      DrawBevel(r, bevelSize, set ? set : colors[0], BEVEL_INK_RAISED, (flags & CF_OUTLINED) != 0);
    }
    if (flags & CF_BITMAP) DrawBitmap(bitmaps[0], originX, originY);
    // An empty range would divide by zero, so only the background and the bevel are drawn.
    if (maximum == minimum || !colors[0]) return;
    const XLONG b = (flags & CF_BEVEL) ? bevelSize : 0;
    // The bar sits one pixel inside the bevel on each side. For width 104 with no bevel it is 102,
    // and value 50 in 0..100 fills 51 pixels.
    const XLONG inner = width - 2 * b - 2;
    // 64-bit product: a wide bar over a large range would overflow 32 bits.
    const long long span = static_cast<long long>(maximum) - minimum;
    const XLONG barWidth =
        static_cast<XLONG>((static_cast<long long>(value) - minimum) * inner / span);
    // A value at or below the minimum, or a bar too low for any inside, draws no fill.
    if (barWidth <= 0 || height - 2 * b - 2 <= 0) return;
    screen->FillRect(r.left + b + 1, r.top + b + 1, barWidth, height - 2 * b - 2,
                     colors[0]->color[0]);
  });
}
