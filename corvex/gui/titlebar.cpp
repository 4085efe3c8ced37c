// The title bar: caption, close button and window dragging.
#include "corvex/gui/titlebar.h"

#include "corvex/core/error.h"
#include "corvex/core/globals.h"
#include "corvex/gfx/screens/screen.h"
#include "corvex/gui/button.h"
#include "corvex/gui/static.h"
#include "corvex/gui/winctrl.h"
#include "corvex/gui/window.h"

namespace {

// Title-bar colour sets: 0 lit edges, 1 background, 2 shaded edges, 3, 4, 5 the mitres.
constexpr TBevelInk kTitleInk = {0, 0, 2, 3, 4, 5};
// The close button: bevelled, drawn from its bitmaps, key colour transparent.
constexpr XLONG kCloseFlags = CF_BEVEL | CF_BITMAP | CF_TRANSPARENT;
// The caption: centred vertically, no background.
constexpr XLONG kCaptionFlags = CF_ALIGN_Y | CF_NO_BACKGROUND;
// A font's cell is taller than a 16-pixel bar and keeps rows above its capitals: the caption
// starts above the bar, so that its words sit in the bar's middle instead of on its foot. The
// bar's own clip keeps what lies outside it.
constexpr XLONG kCaptionRise = 2;

}  // namespace

CTitlebar::~CTitlebar() { CTitlebar::Destroy(); }

XLONG CTitlebar::Create(const char* captionText, XLONG w, XLONG h, CWindowBase* window,
                        XLONG newFlags) {
  // A new bar starts in the active window's state and falls back to the inactive one.
  id = ID_TITLEBAR;
  state = CS_HOVER;
  nextState = CS_NORMAL;
  bevelSize = 1;
  buttonSize = BUTTON_SIZE;
  Place(0, 0, w, h);
  flags = newFlags;
  const XLONG windowId = window ? window->GetID() : 0;
  SetParent(windowId, window);
  CWinCtrl* wc = glb ? glb->winCtrl : nullptr;
  if (wc) TakeDefaults(wc->titlebarColors, &wc->defaultCursor, nullptr);
  XLONG result = 1;
  // A button is built only with the flag and only when none exists yet, so a repeated Create keeps
  // the existing one.
  if ((flags & CF_CLOSE_BUTTON) && !closeButton) {
    closeButton = new CButton;
    if (closeButton) {
      // The button sits one pixel in from the right and top edges. Example: width 200 and size 14
      // place it at x 185, y 1, 14 by 14, relative to the bar placed at 0, 0.
      closeButton->Create(ID_CLOSE_BUTTON, nullptr, width - buttonSize - 1, 1, buttonSize,
                          buttonSize, 0, kCloseFlags);
      if (wc)
        closeButton->SetBitmap(wc->closeBitmaps[0], wc->closeBitmaps[1], wc->closeBitmaps[2],
                               wc->closeBitmaps[3]);
      closeButton->SetParent(windowId, window);
    } else {
      result = xError(XERR_NOMEM);
    }
  }
  // Example: bevel 1, width 200 and height 16 give the caption x 3, y -2, width 182 and height 19.
  if (!caption) caption = new CStatic;
  if (caption) {
    caption->Create(captionText, bevelSize + 2, -kCaptionRise, width - buttonSize - bevelSize - 3,
                    height + kCaptionRise + 1, 0);
    caption->SetFlag(kCaptionFlags);
    caption->SetTextColor(TRGBA(255, 255, 255));
    caption->SetParent(windowId, window);
  } else {
    result = xError(XERR_NOMEM);
  }
  // This runs after the parts exist, so Copy can also pass the default bar's caption look to this
  // caption.
  if (wc && wc->defaultTitlebar && wc->defaultTitlebar != this) Copy(wc->defaultTitlebar);
  return result;
}

XLONG CTitlebar::Destroy() {
  delete closeButton;
  closeButton = nullptr;
  delete caption;
  caption = nullptr;
  return CControlBase::Destroy();
}

XLONG CTitlebar::Copy(CControlBase* from) {
  CControlBase::Copy(from);
  CTitlebar* other = dynamic_cast<CTitlebar*>(from);
  // The caption is copied only when both bars have one and the source is not this bar.
  if (other && other != this && other->caption && caption) caption->Copy(other->caption);
  return 1;
}

XLONG CTitlebar::SetDefault() {
  if (glb && glb->winCtrl) glb->winCtrl->defaultTitlebar = this;
  return 1;
}

void CTitlebar::PlaceParts() {
  // These are the same offsets Create uses, but taken from the bar's current position.
  if (closeButton) closeButton->SetPos(x + width - buttonSize - 1, y + 1);
  if (caption) {
    caption->SetPos(x + bevelSize + 2, y - kCaptionRise);
    caption->SetSize(width - buttonSize - bevelSize - 3, height + kCaptionRise + 1);
  }
}

XLONG CTitlebar::SetPos(XLONG nx, XLONG ny) {
  CControlBase::SetPos(nx, ny);
  PlaceParts();
  return 1;
}

XLONG CTitlebar::SetSize(XLONG w, XLONG h) {
  CControlBase::SetSize(w, h);
  PlaceParts();
  return 1;
}

void CTitlebar::SendDrag(XLONG message, XLONG px, XLONG py) {
  // The window gets data 1. The manager then passes the same message to the owner of window
  // `ownerId`.
  if (parent) parent->GuiMsgHandler(message, px, py, 1, nullptr);
  if (glb && glb->winCtrl) glb->winCtrl->SendMessageA(message, ownerId, px, py, nullptr);
}

XLONG CTitlebar::GuiMsgHandler(XLONG message, XLONG mx, XLONG my, XPTR data, void* extra) {
  if (state == CS_DISABLED) return 0;
  // A nonzero `data` means the window became active. When it lost focus during a drag, the bar
  // keeps its look.
  if (message == TB_ACTIVATE) {
    if (data)
      SetState(CS_HOVER);
    else if (!(WindowFlags() & XWIN_DRAGGING))
      SetState(CS_NORMAL);
    return 1;
  }
  if (message == GUIMSG_KEY) {
    const THotKey key = HotKeyEvent(data);
    if (key == HOTKEY_NONE) return 0;
    // Only the key's down event shows the pressed state. Any other hot key restores the active
    // look.
    if (key == HOTKEY_DOWN) {
      pressSource = 2;
      SetState(CS_PRESSED);
    } else {
      SetState(CS_HOVER);
      pressSource = 0;
    }
    return 1;
  }
  if (message != GUIMSG_MOUSE) return 0;
  const bool down = (data & 1) != 0;
  // The close button sees the event first. When it takes the event, any half-started drag is
  // disarmed.
  const bool taken = closeButton && closeButton->GuiMsgHandler(message, mx, my, data, extra);
  if (taken) pressSource = 0;
  const bool inside = !taken && mouseArea.IsPntInRect(mx, my);
  const XLONG rest = WindowIsActive() ? CS_HOVER : CS_NORMAL;
  if (inside) {
    // A release over the bar arms it (source 1). A press counts only once the bar is armed, so a
    // press that began elsewhere and slid in never starts a drag.
    if (!down && pressSource == 0) {
      pressSource = 1;
    } else if (pressSource == 1 && down) {
      SetState(CS_PRESSED);
      SendDrag(TB_DRAG, mx, my);
    } else if (pressSource == 1 && state == CS_PRESSED) {
      SetState(rest);
      SendDrag(TB_DRAG_END, 0, 0);
    }
  } else if (state == CS_PRESSED && down) {
    // The pointer runs ahead of the window: the drag goes on outside the bar.
    SendDrag(TB_DRAG, mx, my);
  } else if (!down) {
    // A release outside the bar ends an armed drag and disarms it.
    SetState(rest);
    if (pressSource == 1) SendDrag(TB_DRAG_END, 0, 0);
    pressSource = 0;
  }
  // The bar claims events while pressed, so a drag keeps all mouse events until the release.
  return taken || inside || state == CS_PRESSED ? 1 : 0;
}

void CTitlebar::DrawExtruded(XLONG originX, XLONG originY, const TCntrlColor* set) {
  DrawBevel(ScreenRect(originX, originY), bevelSize, set, kTitleInk, false);
}

XLONG CTitlebar::Draw(XLONG originX, XLONG originY, XLONG layer) {
  return DrawWith(originX, originY, layer, [&](CScreenBase* screen) {
    const int slot = StateSlot(state);
    // A state with no colour slot draws nothing.
    if (slot < 0) return;
    const TCntrlColor* set = colors[slot];
    const CRect r = ScreenRect(originX, originY);
    if (!(flags & CF_NO_BACKGROUND) && set)
      screen->FillRect(r.left, r.top, width, height, set->color[1]);
    if (flags & CF_BEVEL) DrawExtruded(originX, originY, set);
    if (flags & CF_BITMAP) DrawBitmap(bitmaps[slot], originX, originY);
    // The children are drawn after the background and bevel so they lie on top, with the caption
    // last.
    if (closeButton) closeButton->Draw(originX, originY, layer);
    if (caption) caption->Draw(originX, originY, layer);
  });
}

XLONG CTitlebar::Validate() {
  CControlBase::Validate();
  // Validation also reaches both owned parts.
  if (closeButton) closeButton->Validate();
  if (caption) caption->Validate();
  return 1;
}

XLONG CTitlebar::ClearClipListIndex() {
  CControlBase::ClearClipListIndex();
  if (closeButton) closeButton->ClearClipListIndex();
  if (caption) caption->ClearClipListIndex();
  return 1;
}
