// The control base's drawing helpers and repaint requests.
#include <new>

#include "corvex/core/error.h"
#include "corvex/core/globals.h"
#include "corvex/gfx/bitmap.h"
#include "corvex/gfx/font.h"
#include "corvex/gfx/screens/screen.h"
#include "corvex/gui/control.h"
#include "corvex/gui/frame.h"
#include "corvex/gui/winctrl.h"
#include "corvex/gui/window.h"

// Null when the globals are not set up yet; every drawing helper below then draws nothing.
CScreenBase* CControlBase::ActiveScreen() { return glb ? glb->activeScreen : nullptr; }

// True only for a layer from 0 to LAYERS - 1 whose skip entry is exactly 1; any layer out of that
// range, negative ones included, is drawn.
bool CControlBase::SkipsLayer(XLONG layer) const {
  return layer >= 0 && layer < LAYERS && layerSkip[layer] == 1;
}

CRect CControlBase::ScreenRect(XLONG originX, XLONG originY) const {
  CRect r;
  r.SetXYWH(x + originX, y + originY, width, height);
  return r;
}

CRect CControlBase::InnerRect(XLONG originX, XLONG originY) const {
  CRect r = ScreenRect(originX, originY);
  // A negative inflate pulls every side in by the bevel, so the area left inside excludes the
  // bevel.
  if (flags & CF_BEVEL) r.Inflate(-bevelSize, -bevelSize);
  return r;
}

// Paints nothing itself and always returns 1; a control without its own background in an alpha
// window only asks the screen to clear its area so what lies beneath is redrawn.
XLONG CControlBase::Draw(XLONG originX, XLONG originY, XLONG) {
  const bool noBackground =
      (flags & CF_NO_BACKGROUND) || ((flags & CF_TRANSLUCENT) && id != ID_FRAME);
  CScreenBase* screen = ActiveScreen();
  if (screen && noBackground && (WindowFlags() & XWIN_ALPHA)) {
    const XLONG l = x + originX, t = y + originY;
    // The area reaches one pixel past the size: x 10, width 20 at origin 0 clears columns 10 to
    // 31.
    screen->AddClearArea(l, t, l + width + 1, t + height + 1);
  }
  return 1;
}

XLONG CControlBase::DrawBitmap(CBitmap* bitmap, XLONG originX, XLONG originY) {
  CScreenBase* screen = ActiveScreen();
  if (!screen) return 1;
  // Arrow and close buttons may carry the bitmap flag with no bitmap set.
  if (!bitmap && !(frameStrip && frameRect)) return 1;
  XLONG left = x + bitmapOffsetX + originX, top = y + bitmapOffsetY + originY;
  // w and h span first to last pixel, one less than the size; with width 20 and bevelSize 2, w is
  // 15 and the clip runs from left + 2 to left + 17.
  XLONG w = width - 1, h = height - 1;
  if (flags & CF_BEVEL) {
    left += bevelSize;
    top += bevelSize;
    w -= 2 * bevelSize;
    h -= 2 * bevelSize;
  }
  const XLONG transparent = (flags & CF_TRANSPARENT) ? 1 : 0;
  screen->PushClip();
  screen->SetSubClip(left, top, left + w, top + h);
  // The size check avoids dividing by zero; one extra column and row cover the remainder: w 15
  // with 8-pixel tiles gives 2 columns, 16 pixels, and the clip cuts the overhang.
  if (bitmap && (flags & CF_TILE) && bitmap->width > 0 && bitmap->height > 0) {
    const XLONG columns = w / bitmap->width + 1, rows = h / bitmap->height + 1;
    for (XLONG row = 0; row < rows; row++)
      for (XLONG col = 0; col < columns; col++)
        screen->DrawBitmapScreenGui(bitmap, 0, 0, left + col * bitmap->width,
                                    top + row * bitmap->height, -1, -1, transparent, 0);
  } else if (bitmap) {
    screen->DrawBitmapScreenGui(bitmap, 0, 0, left, top, width, height, transparent, 0);
  } else {
    // The cell is normalised so its size is positive; its edges are inclusive, so a cell from 0 to
    // 15 copies 16 pixels.
    CRect cell = *frameRect;
    cell.Normalize();
    screen->DrawBitmapScreenGui(frameStrip, cell.left, cell.top, left, top,
                                cell.right - cell.left + 1, cell.bottom - cell.top + 1, transparent,
                                0);
  }
  screen->PopClip();
  return 1;
}

XLONG CControlBase::Validate() {
  CScreenBase* screen = ActiveScreen();
  if (!screen) return 1;
  XLONG wx, wy;
  WindowOrigin(wx, wy);
  CRect r = ScreenRect(wx, wy);
  CRect grown = r;
  if (GetFlags() & CF_OUTLINED) grown.Inflate(1, 1);
  screen->AddShadowArea(grown.left, grown.top, grown.right, grown.bottom);
  if (!(flags & (CF_NO_BACKGROUND | CF_TRANSLUCENT)) || id == ID_FRAME || !parent) return 1;
  // A control without background shows what lies beneath, unless something opaque covers it.
  bool covered = (flags & CF_BITMAP) && !(flags & CF_TRANSPARENT);
  if (CFrame* frame = parent->GetFrame()) {
    const XLONG ff = frame->GetFlags();
    if (!((ff & CF_NO_BACKGROUND) && !(ff & CF_BITMAP))) covered = true;
  }
  // In an alpha window the clear area is added even when the control is covered.
  if (!(WindowFlags() & XWIN_ALPHA) && covered) return 1;
  screen->AddClearAreaGui(r.left, r.top, r.right, r.bottom);
  return 1;
}

bool CControlBase::Hides(const CRect&) { return false; }

CRect CControlBase::ValidateReach() {
  XLONG wx, wy;
  WindowOrigin(wx, wy);
  return OwnReach(wx, wy);
}

// Collects the part of `area` inside the control's reach into clipList; 0 when `area` is null or
// does not meet the reach.
XLONG CControlBase::Validate(CRect* area, XLONG) {
  if (!area) return 0;
  CRect mine = CControlBase::ValidateReach();
  CRect asked = *area;
  CRect part;
  if (!part.Intersect(mine, asked)) return 0;
  if (parent && !(glb && glb->winCtrl && glb->winCtrl->ValidatePass())) parent->collectedApart = 1;
  // A translucent control widens the first held rectangle that the new part meets instead of
  // taking a new slot; other controls append every part, overlapping or not.
  if (flags & CF_TRANSLUCENT) {
    for (XLONG i = 0; i < clipCount; i++) {
      CRect meet;
      if (meet.Intersect(clipList[i], part)) {
        clipList[i].Union(clipList[i], part);
        return 1;
      }
    }
  }
  if (!clipList) {
    clipList = new (std::nothrow) CRect[CLIP_SIZE];
    if (!clipList) return xError(XERR_NOMEM);
  }
  if (clipCount >= CLIP_SIZE) {
    // Full: everything held and the new part become one rectangle, so nothing is lost.
    CRect all = part;
    for (XLONG i = 0; i < clipCount; i++) all.Union(all, clipList[i]);
    clipList[0] = all;
    clipCount = 1;
    return 1;
  }
  clipList[clipCount++] = part;
  return 1;
}

XLONG CControlBase::ClearClipListIndex() {
  clipCount = 0;
  return 1;
}

void CControlBase::FillBackground(const CRect& r, const TCntrlColor* set, int index) {
  CScreenBase* screen = ActiveScreen();
  if (!screen || (flags & CF_NO_BACKGROUND)) return;
  // Edges are inclusive: left 10, right 29 fills 20 pixels. A translucent control fills with its
  // own alpha and ignores `set`.
  const XLONG w = r.right - r.left + 1, h = r.bottom - r.top + 1;
  if (flags & CF_TRANSLUCENT)
    screen->FillRectAlpha(r.left, r.top, w, h, alpha);
  else if (set)
    screen->FillRect(r.left, r.top, w, h, set->color[index]);
}

void CControlBase::DrawBevel(const CRect& outer, XLONG rings, const TCntrlColor* set,
                             const TBevelInk& ink, bool outline) {
  CScreenBase* screen = ActiveScreen();
  if (!screen || !set) return;
  const XLONG l = outer.left, t = outer.top, r = outer.right, b = outer.bottom;
  if (outline) {
    const TRGBA c = set->color[ink.outline];
    screen->DrawLine(l - 1, t - 1, r + 1, t - 1, c);
    screen->DrawLine(l - 1, b + 1, r + 1, b + 1, c);
    screen->DrawLine(l - 1, t - 1, l - 1, b + 1, c);
    screen->DrawLine(r + 1, t - 1, r + 1, b + 1, c);
  }
  if (rings <= 0) return;
  // Ring i is inset by i pixels, top and left in the lit colour, right and bottom in the shaded
  // one.
  for (XLONG i = 0; i < rings; i++) {
    screen->DrawLine(l + i, t + i, r - i, t + i, set->color[ink.lit]);
    screen->DrawLine(l + i, t + i, l + i, b - i, set->color[ink.lit]);
    screen->DrawLine(r - i, t + i, r - i, b - i, set->color[ink.shaded]);
    screen->DrawLine(l + i, b - i, r - i, b - i, set->color[ink.shaded]);
  }
  // Diagonal mitre lines overdraw the corners rings - 1 pixels deep: with 3 rings the top-left one
  // runs from (l, t) to (l + 2, t + 2).
  const XLONG d = rings - 1;
  screen->DrawLine(l, t, l + d, t + d, set->color[ink.mitreTopLeft]);
  screen->DrawLine(r, t, r - d, t + d, set->color[ink.mitreOther]);
  screen->DrawLine(l, b, l + d, b - d, set->color[ink.mitreOther]);
  screen->DrawLine(r, b, r - d, b - d, set->color[ink.mitreBottomRight]);
}

void CControlBase::DrawText(const CRect& r, XLONG extra) {
  CScreenBase* screen = ActiveScreen();
  if (!screen || !font || !text || r.right < r.left || r.bottom < r.top) return;
  XLONG align = 0;
  if (flags & CF_ALIGN_X) align |= FONT_CENTRE_X;
  if (flags & CF_ALIGN_Y) align |= FONT_CENTRE_Y;
  const XLONG width = r.right - r.left + 1;
  // With fitText, xFitText picks the font and the text that fit the width; otherwise the control's
  // own font and text are used and the empty text is never read.
  const TFittedText fitted = fitText ? xFitText(font, fitFont, text, width) : TFittedText{font, ""};
  CFont* use = fitted.font;
  const char* shown = fitText ? fitted.text.c_str() : text;
  // The smaller font draws only the colours it holds a copy in, as any font.
  if (use && use != font) use->CreateColor(textColor);
  screen->PushClip();
  screen->SetSubClip(r.left, r.top, r.right, r.bottom);
  use->Text(xTxtTarget(TXT_GUI), shown, static_cast<XWORD>(r.left), static_cast<XWORD>(r.top),
            static_cast<XWORD>(width), static_cast<XWORD>(r.bottom - r.top + 1), &textColor,
            nullptr, align | extra);
  screen->PopClip();
}
