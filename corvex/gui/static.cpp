// The static text or picture.
#include "corvex/gui/static.h"

#include "corvex/core/globals.h"
#include "corvex/gfx/bitmap.h"
#include "corvex/gfx/font.h"
#include "corvex/gfx/screens/screen.h"
#include "corvex/gui/winctrl.h"
#include "corvex/gui/window.h"

XLONG CStatic::Create(const char* newText, XLONG nx, XLONG ny, XLONG w, XLONG h, XULONG newFlags) {
  BeginCreate(ID_STATIC, nx, ny, w, h, static_cast<XLONG>(newFlags), 0);
  text = const_cast<char*>(newText);
  if (CWinCtrl* wc = glb ? glb->winCtrl : nullptr)
    TakeDefaults(wc->buttonColors, &wc->defaultCursor, wc->defaultStatic);
  return 1;
}

XLONG CStatic::SetDefault() {
  if (glb && glb->winCtrl) glb->winCtrl->defaultStatic = this;
  return 1;
}

XLONG CStatic::GuiMsgHandler(XLONG message, XLONG mx, XLONG my, XPTR data, void*) {
  return DisplayMsgHandler(message, mx, my, data);
}

XLONG CStatic::Draw(XLONG originX, XLONG originY, XLONG layer) {
  return DrawWith(originX, originY, layer, [&](CScreenBase*) {
    if (state == CS_HIDDEN) return;
    const CRect r = ScreenRect(originX, originY);
    // An opaque picture over the whole control hides the fill, which pictures redrawn every
    // frame would pay for twice; only a plain copy in the screen's depth sets every pixel.
    const CBitmap* b = (flags & CF_BITMAP) ? bitmaps[0] : nullptr;
    CScreenBase* screen = ActiveScreen();
    const bool covered =
        b && b->pixels && screen && b->depth == screen->GetDepth() && b->depth != 8 &&
        !b->alphaBits && !(flags & (CF_TRANSPARENT | CF_TILE | CF_BEVEL | CF_TRANSLUCENT)) &&
        !bitmapOffsetX && !bitmapOffsetY && b->width >= width && b->height >= height;
    if (!covered) FillBackground(r, colors[0], 2);
    if (flags & CF_BITMAP) DrawBitmap(bitmaps[0], originX, originY);
    if (flags & CF_BEVEL)
      DrawBevel(r, bevelSize, colors[0], BEVEL_INK_RAISED, (flags & CF_OUTLINED) != 0);
    CRect inner = InnerRect(originX, originY);
    inner.Inflate(-1, -1);
    DrawText(inner, (flags & CF_SINGLE_LINE) ? FONT_SINGLE_LINE : 0);
  });
}
