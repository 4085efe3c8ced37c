// The static text or picture.
#include "corvex/gui/static.h"

#include <typeinfo>

#include "corvex/core/globals.h"
#include "corvex/gfx/bitmap.h"
#include "corvex/gfx/font.h"
#include "corvex/gfx/screens/screen.h"
#include "corvex/gui/winctrl.h"
#include "corvex/gui/window.h"

// Without a global window manager the control keeps only what BeginCreate gave it. With one, it
// takes the manager's button colour quadruple, points at the shared default cursor slot, and
// follows the registered default static's look.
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

bool CStatic::PictureCovers() {
  const CBitmap* b = (flags & CF_BITMAP) ? bitmaps[0] : nullptr;
  CScreenBase* screen = ActiveScreen();
  // Every condition must hold. Example: a 100x20 control with a 120x20 24-bit bitmap on a 24-bit
  // screen is covered. An 80x20 bitmap, an 8-bit one, one with alpha, or one drawn at an offset is
  // not.
  return b && b->pixels && screen && b->depth == screen->GetDepth() && b->depth != 8 &&
         !b->alphaBits && !(flags & (CF_TRANSPARENT | CF_TILE | CF_BEVEL | CF_TRANSLUCENT)) &&
         !bitmapOffsetX && !bitmapOffsetY && b->width >= width && b->height >= height;
}

bool CStatic::Hides(const CRect& area) {
  // A class built on this one may draw otherwise.
  if (typeid(*this) != typeid(CStatic) || state == CS_HIDDEN || !parent || !PictureCovers())
    return false;
  // A 1 in any slot of layerSkip is enough for Hides to report false.
  for (XLONG skip : layerSkip)
    if (skip == 1) return false;
  XLONG wx, wy;
  // The control's rectangle is placed at its window's origin before the test, so `area` is
  // compared in those coordinates.
  WindowOrigin(wx, wy);
  return ScreenRect(wx, wy).Holds(area);
}

XLONG CStatic::Draw(XLONG originX, XLONG originY, XLONG layer) {
  return DrawWith(originX, originY, layer, [&](CScreenBase*) {
    // A hidden static still goes through DrawWith but paints nothing.
    if (state == CS_HIDDEN) return;
    const CRect r = ScreenRect(originX, originY);
    // Pictures redrawn every frame would pay for the fill twice.
    if (!PictureCovers()) FillBackground(r, colors[0], 2);
    if (flags & CF_BITMAP) DrawBitmap(bitmaps[0], originX, originY);
    if (flags & CF_BEVEL)
      DrawBevel(r, bevelSize, colors[0], BEVEL_INK_RAISED, (flags & CF_OUTLINED) != 0);
    CRect inner = InnerRect(originX, originY);
    // The text lies one pixel inside the inner rectangle on every side.
    inner.Inflate(-1, -1);
    DrawText(inner, (flags & CF_SINGLE_LINE) ? FONT_SINGLE_LINE : 0);
  });
}
