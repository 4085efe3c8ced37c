// The drag button.
#include "corvex/gui/dragbutton.h"

#include "corvex/core/globals.h"
#include "corvex/gui/greyedtext.h"
#include "corvex/gui/winctrl.h"
#include "corvex/gui/window.h"

XLONG CDragbutton::Create(XLONG newId, const char* newText, XLONG nx, XLONG ny, XLONG w, XLONG h,
                          XWORD key, XLONG newFlags) {
  // Store runs first. The defaults below are taken only when a window manager exists.
  Store(newId, newText, nx, ny, w, h, key, newFlags);
  if (CWinCtrl* wc = glb ? glb->winCtrl : nullptr) {
    TCntrlColor* const* b = wc->buttonColors;
    // The normal, pressed and hover looks all use button colour set 0; the disabled look uses set
    // 3.
    TCntrlColor* const sets[4] = {b[0], b[0], b[0], b[3]};
    TakeDefaults(sets, &wc->defaultCursor, nullptr);
  }
  return 1;
}

XLONG CDragbutton::GuiMsgHandler(XLONG message, XLONG mx, XLONG my, XPTR data, void*) {
  // A disabled drag button ignores every message, keys included.
  if (state == CS_DISABLED) return 0;
  if (message == GUIMSG_KEY) return HotKey(data);
  if (message != GUIMSG_MOUSE) return 0;
  return Track(mx, my, data, 0, false);
}

XLONG CDragbutton::Draw(XLONG originX, XLONG originY, XLONG layer) {
  return DrawWith(originX, originY, layer, [&](CScreenBase*) {
    // A negative slot draws nothing at all.
    const int slot = StateSlot(state);
    if (slot < 0) return;
    const TCntrlColor* set = colors[slot];
    if (flags & CF_BEVEL) DrawExtruded(originX, originY, set);
    CRect inner = InnerRect(originX, originY);
    FillBackground(inner, set, 2);
    if (flags & CF_BITMAP) DrawBitmap(bitmaps[slot], originX, originY);
    // Pressed text shifts one pixel right and down. The bitmap, drawn before the shift, stays put.
    if (state == CS_PRESSED) inner.Move(1, 1);
    // This object is kept alive until the lambda ends, so it spans DrawText.
    const CGreyedText greyed(this, set);
    DrawText(inner, 0);
  });
}
