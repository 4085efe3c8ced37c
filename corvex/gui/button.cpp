// The push button.
#include "corvex/gui/button.h"

#include <cstring>

#include "corvex/core/globals.h"
#include "corvex/gfx/bitmap.h"
#include "corvex/gfx/screens/screen.h"
#include "corvex/gui/greyedtext.h"
#include "corvex/gui/winctrl.h"
#include "corvex/gui/window.h"

XLONG CButton::Create(XLONG newId, const char* newText, XLONG nx, XLONG ny, XLONG w, XLONG h,
                      XWORD key, XLONG newFlags) {
  Store(newId, newText, nx, ny, w, h, key, newFlags);
  if (CWinCtrl* wc = glb ? glb->winCtrl : nullptr)
    TakeDefaults(wc->buttonColors, &wc->buttonCursor, wc->defaultButton);
  return 1;
}

void CButton::Store(XLONG newId, const char* newText, XLONG nx, XLONG ny, XLONG w, XLONG h,
                    XWORD key, XLONG newFlags) {
  BeginCreate(newId, nx, ny, w, h, newFlags, key);
  // The text is borrowed, not copied, so it must outlive the button.
  text = const_cast<char*>(newText);
  // pressSource is 0 with no press under way, 1 for a press armed by the mouse and 2 for one made
  // by the hot key.
  pressSource = 0;
}

XLONG CButton::SetDefault() {
  if (glb && glb->winCtrl) glb->winCtrl->defaultButton = this;
  return 1;
}

bool CButton::IsHit(XLONG px, XLONG py, XLONG keyFlags) const {
  if (!mouseArea.IsPntInRect(px, py)) return false;
  const XLONG need = CF_NO_BACKGROUND | CF_BITMAP | keyFlags;
  // Without the full key-colour flag set, or with a bevel or CF_NO_HIT_TEST, the whole mouse area
  // counts as a hit.
  if ((flags & need) != need || (flags & (CF_BEVEL | CF_NO_HIT_TEST))) return true;
  const CBitmap* b = bitmaps[0];
  if (!b || !b->pixels) return true;
  const XLONG bx = px - x, by = py - y;
  if (bx < 0 || by < 0 || bx >= b->width || by >= b->height) return false;
  // The bitmap's top-left pixel is the key colour; pixels equal to it miss. Only 16- and 24-bit
  // bitmaps are tested, so other depths always hit.
  const XUBYTE* key = b->pixels;
  const XUBYTE* at = b->pixels + static_cast<ptrdiff_t>(by) * b->pitch + bx * b->bytesPerPixel;
  if (b->depth == 16) return std::memcmp(at, key, 2) != 0;
  if (b->depth == 24) return std::memcmp(at, key, 3) != 0;
  return true;
}

XLONG CButton::HotKey(XPTR data) {
  const THotKey key = HotKeyEvent(data);
  if (key == HOTKEY_NONE) return 0;
  if (key == HOTKEY_DOWN) {
    nextState = CS_PRESSED;
    // The hot key's press lasts until its release, and mouse passes leave it alone while
    // pressSource is 2.
    Notify(GUIMSG_PRESSED);
    pressSource = 2;
  } else {
    nextState = CS_NORMAL;
    Notify(GUIMSG_RELEASED);
    pressSource = 0;
  }
  return 1;
}

XLONG CButton::GuiMsgHandler(XLONG message, XLONG mx, XLONG my, XPTR data, void*) {
  // A hidden button is not there for the pointer or its hot key.
  if (state == CS_DISABLED || state == CS_HIDDEN) return 0;
  // The hot key leaves the repaint to the next mouse pass.
  if (message == GUIMSG_KEY) return HotKey(data);
  if (message != GUIMSG_MOUSE) return 0;
  // CF_TRANSPARENT is the flag that, with the two others, turns on the pixel test.
  return Track(mx, my, data, CF_TRANSPARENT, true);
}

void CButton::Report(XLONG message, bool reportHover) {
  if (reportHover || (message != GUIMSG_HOVER && message != GUIMSG_LEAVE)) Notify(message);
}

XLONG CButton::Track(XLONG mx, XLONG my, XPTR data, XLONG keyFlags, bool reportHover) {
  const bool down = (data & 1) != 0;
  const bool hit = IsHit(mx, my, keyFlags);
  if (hit) {
    if (state != CS_PRESSED && !down) {
      nextState = CS_HOVER;
      // Hover is reported only when the button comes from its normal state.
      if (state == CS_NORMAL) Report(GUIMSG_HOVER, reportHover);
    }
    // A mouse press is armed only while the button is up over the control, so entering with the
    // button already held never presses it.
    if (pressSource == 0 && !down) {
      pressSource = 1;
    } else if (pressSource == 1) {
      if (down) {
        nextState = CS_PRESSED;
        Notify(GUIMSG_PRESSED);
      } else if (state == CS_PRESSED) {
        nextState = CS_HOVER;
        Notify(GUIMSG_RELEASED);
      }
    }
  } else if (pressSource != 2) {
    // Leaving while pressed drops back to hover. While the button is held and a mouse press is
    // armed, pressSource stays 1, so coming back over the control presses it again.
    if (state == CS_PRESSED) nextState = CS_HOVER;
    const bool hovered = state == CS_HOVER || nextState == CS_HOVER;
    if (!down) {
      if (hovered) Report(GUIMSG_LEAVE, reportHover);
      nextState = CS_NORMAL;
      pressSource = 0;
    } else if (hovered && pressSource != 1) {
      Report(GUIMSG_LEAVE, reportHover);
      nextState = CS_NORMAL;
    }
  }
  // A silent control drops hover in an inactive window whatever the window's flags.
  const bool keepHover = reportHover && hoverInactive;
  if (!WindowIsActive() && !keepHover && nextState == CS_HOVER) {
    nextState = CS_NORMAL;
    Report(GUIMSG_LEAVE, reportHover);
  }
  // Every mouse pass invalidates the button, whatever changed.
  Invalidate();
  return hit ? 1 : 0;
}

void CButton::DrawExtruded(XLONG originX, XLONG originY, const TCntrlColor* set) {
  DrawBevel(ScreenRect(originX, originY), bevelSize, set, BEVEL_INK_RAISED,
            (flags & CF_OUTLINED) != 0);
}

XLONG CButton::Draw(XLONG originX, XLONG originY, XLONG layer) {
  return DrawWith(originX, originY, layer, [&](CScreenBase* screen) {
    const int slot = StateSlot(state);
    // A state with no colour slot draws nothing.
    if (slot < 0) return;
    const TCntrlColor* set = colors[slot];
    const CRect r = ScreenRect(originX, originY);
    if (!(flags & (CF_NO_BACKGROUND | CF_TRANSLUCENT)) && set)
      screen->FillRect(r.left, r.top, width, height, set->color[2]);
    if (flags & CF_BEVEL) DrawExtruded(originX, originY, set);
    if (flags & CF_BITMAP) DrawBitmap(bitmaps[slot], originX, originY);
    CRect inner = InnerRect(originX, originY);
    // The text of a pressed button moves one pixel right and down.
    if (state == CS_PRESSED) inner.Move(1, 1);
    // The CGreyedText object lives for the whole DrawText call.
    const CGreyedText greyed(this, set);
    DrawText(inner, 0);
  });
}
