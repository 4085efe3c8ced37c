// The window frame.
#include "corvex/gui/frame.h"

#include "corvex/core/globals.h"
#include "corvex/gui/titlebar.h"
#include "corvex/gui/winctrl.h"
#include "corvex/gui/window.h"

namespace {

// Frame flag: marks the window's frame among the controls.
constexpr XLONG kFrameFlag = 0x100000;

}  // namespace

XLONG CFrame::Create(const char* newCaption, XLONG w, XLONG h, CWindowBase* window) {
  // Flags are replaced, not combined, so a frame starts with only its marker flag. Border and
  // alpha window flags add bevel and translucency below.
  id = ID_FRAME;
  flags = kFrameFlag;
  bevelSize = 2;
  Place(0, 0, w, h);
  text = const_cast<char*>(newCaption);
  SetParent(window ? window->GetID() : 0, window);
  CWinCtrl* wc = glb ? glb->winCtrl : nullptr;
  if (wc) TakeDefaults(wc->frameColors, &wc->defaultCursor, nullptr);
  if (window) {
    const XLONG wflags = window->GetFlags();
    CTitlebar* bar = window->GetTitlebar();
    // A title bar sits one pixel inside the frame, and a border moves it inside the bevel as well:
    // bevel 2 puts it at (3, 3), 6 pixels narrower than the frame.
    if ((wflags & XWIN_TITLEBAR) && bar) {
      bar->SetPos(1, 1);
      bar->SetSize(width - 2, bar->height);
    }
    if (wflags & XWIN_BORDER) {
      flags |= CF_BEVEL;
      if (bar) {
        bar->SetPos(bevelSize + 1, bevelSize + 1);
        bar->SetSize(width - (2 * bevelSize + 2), bar->height);
      }
    }
    if (wflags & XWIN_ALPHA) flags |= CF_TRANSLUCENT | CF_NO_BACKGROUND;
  }
  // The mouse area reaches one pixel past every edge.
  mouseArea.SetXYWH(-1, -1, width + 2, height + 2);
  // A default frame, if one is set, is copied over these settings; a frame never copies itself.
  if (wc && wc->defaultFrame && wc->defaultFrame != this) Copy(wc->defaultFrame);
  return 1;
}

XLONG CFrame::SetDefault() {
  if (glb && glb->winCtrl) glb->winCtrl->defaultFrame = this;
  return 1;
}

// Positions and sizes given are those of the window inside. SetPos(0, 0) puts the frame at (1, 1),
// and SetSize(100, 50) makes it 102 by 52.
XLONG CFrame::SetPos(XLONG nx, XLONG ny) { return CControlBase::SetPos(nx + 1, ny + 1); }

XLONG CFrame::SetSize(XLONG w, XLONG h) { return CControlBase::SetSize(w + 2, h + 2); }

XLONG CFrame::GuiMsgHandler(XLONG message, XLONG mx, XLONG my, XPTR data, void*) {
  if (state == CS_DISABLED || message != GUIMSG_MOUSE) return 0;
  const bool inside = mouseArea.IsPntInRect(mx, my);
  // A press inside makes the frame pressed. Any other mouse message ends a press, whether the
  // button was released or the mouse moved out.
  if (inside && (data & 1))
    SetState(CS_PRESSED);
  else if (state == CS_PRESSED)
    SetState(CS_NORMAL);
  // A frame that paints nothing lets the mouse through to what lies beneath.
  const bool paints = !(flags & CF_NO_BACKGROUND) || (flags & CF_BITMAP);
  return inside && paints ? 1 : 0;
}

void CFrame::DrawExtruded(XLONG originX, XLONG originY, const TCntrlColor* set) {
  CRect rings = ScreenRect(originX, originY);
  // The rings start one pixel in from the control's edge.
  rings.Inflate(-1, -1);
  DrawBevel(rings, bevelSize, set, BEVEL_INK_RAISED, true);
}

XLONG CFrame::Draw(XLONG originX, XLONG originY, XLONG layer) {
  return DrawWith(originX, originY, layer, [&](CScreenBase*) {
    const int slot = StateSlot(state);
    // States without a colour slot draw nothing.
    if (slot < 0) return;
    FillBackground(ScreenRect(originX, originY), colors[slot], 2);
    if (flags & CF_BEVEL) DrawExtruded(originX, originY, colors[slot]);
    if (flags & CF_BITMAP) DrawBitmap(bitmaps[slot], originX, originY);
  });
}
