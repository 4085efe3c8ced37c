// What check boxes and radio buttons share: the box, its label, arming and the latch.
#include "corvex/gui/selectcontrol.h"

#include "corvex/core/globals.h"
#include "corvex/gfx/screens/screen.h"
#include "corvex/gui/button.h"
#include "corvex/gui/greyedtext.h"
#include "corvex/gui/winctrl.h"
#include "corvex/gui/window.h"

// Every call resets the press tracking (source, latch, held key) and ends with the box unselected
// in both state and nextState.
void CSelectControl::Setup(XLONG newId, const char* newText, XLONG nx, XLONG ny, XLONG w, XLONG h,
                           XLONG box, XWORD key, XLONG newFlags) {
  id = newId;
  text = const_cast<char*>(newText);
  hotkey = key;
  bevelSize = 1;
  bitmapOffsetX = bitmapOffsetY = 0;
  pressSource = 0;
  latch = 0;
  heldFrom = 0;
  boxSize = box;
  labelless = box == 0 ? 1 : 0;
  label = nullptr;
  // A labelled control draws its mark as a bitmap with transparency; a label-less one keeps the
  // flags exactly as given.
  flags = labelless ? newFlags : newFlags | CF_BITMAP | CF_TRANSPARENT;
  Place(nx, ny, w, h);
  if (!labelless) {
    PlaceMouseArea();
    // The label fills the width right of the box and shows the same text the control points to.
    labelStatic.Create(newText, nx + box, ny, w - box, h, 0);
    label = &labelStatic;
  }
  // Without the window manager the colours, cursor and check mark stay as they were.
  CWinCtrl* wc = glb ? glb->winCtrl : nullptr;
  if (wc) {
    TakeDefaults(wc->buttonColors, &wc->buttonCursor, nullptr);
    checkBitmap = wc->checkBitmap;
  }
  state = nextState = CS_UNSELECTED;
}

// Replaces the base's timer handling with nothing.
void CSelectControl::TimerHandler(XULONG) {}

XLONG CSelectControl::SetTextColor(TRGBA colour) {
  if (label) label->SetTextColor(colour);
  return CControlBase::SetTextColor(colour);
}

XLONG CSelectControl::SetPos(XLONG nx, XLONG ny) {
  // The base updates x and y first; PlaceMouseArea reads them.
  CControlBase::SetPos(nx, ny);
  if (!label) return 1;
  PlaceMouseArea();
  return label->SetPos(nx + boxSize + 1, ny);
}

XLONG CSelectControl::SetSize(XLONG w, XLONG h) {
  CControlBase::SetSize(w, h);
  if (!label) return 1;
  PlaceMouseArea();
  return label->SetSize(w - boxSize - 1, h);
}

// The area is never smaller than the box: a control 10 wide with a box of 16 still gets a 16 by 16
// area.
void CSelectControl::PlaceMouseArea() {
  // A click on the label toggles its box, as players expect of a labelled box.
  mouseArea.SetXYWH(x, y, width > boxSize ? width : boxSize, height > boxSize ? height : boxSize);
}

XLONG CSelectControl::SetParent(XLONG windowId, CWindowBase* window) {
  if (label) label->SetParent(windowId, window);
  return CControlBase::SetParent(windowId, window);
}

XLONG CSelectControl::ClearClipListIndex() {
  if (label) label->ClearClipListIndex();
  return CControlBase::ClearClipListIndex();
}

void CSelectControl::Show(XLONG newState) {
  // Only the look changes: no Notify and no Toggle, so the owner hears nothing.
  nextState = newState;
  Invalidate();
}

XLONG CSelectControl::GuiMsgHandler(XLONG message, XLONG mx, XLONG my, XPTR data, void* extra) {
  // A disabled control takes no message at all; messages other than keys and mouse are not
  // handled.
  if (state == CS_DISABLED) return 0;
  if (message == GUIMSG_KEY) return HotKey(data);
  if (message == GUIMSG_MOUSE) return Mouse(mx, my, data, extra);
  return 0;
}

XLONG CSelectControl::HotKey(XPTR data) {
  const THotKey key = HotKeyEvent(data);
  if (key == HOTKEY_NONE) return 0;
  if (key == HOTKEY_DOWN) {
    // Held keys repeat; the press began in the state before the first of them.
    if (!heldFrom) heldFrom = state == CS_PRESSED ? nextState : state;
    nextState = CS_PRESSED;
    // Every repeat notifies the owner again.
    Notify(GUIMSG_PRESSED);
    pressSource = 2;
    return 1;
  }
  // The release acts as a click: the box ends selected or not, never in the pressed look.
  const XLONG from = heldFrom ? heldFrom : state;
  heldFrom = 0;
  Notify(GUIMSG_RELEASED);
  pressSource = 0;
  // nextState leaves the pressed look before Toggle, which may change it again from `from`.
  nextState = from == CS_SELECTED ? CS_SELECTED : CS_UNSELECTED;
  Toggle(from);
  Invalidate();
  return 1;
}

XLONG CSelectControl::Mouse(XLONG mx, XLONG my, XPTR data, void* extra) {
  // The label is offered the mouse only when the subclass asks; its answer only counts toward the
  // return value.
  const XLONG labelTook =
      LabelTakesMouse() && label ? label->GuiMsgHandler(GUIMSG_MOUSE, mx, my, data, extra) : 0;
  // Bit 0 of data is the button.
  const bool down = (data & 1) != 0;
  const bool hit = mouseArea.IsPntInRect(mx, my) != 0;
  if (hit) {
    // Source 1 arms the box for the mouse, only while the button is up over it, so a press that
    // starts outside and slides in does not toggle.
    if (pressSource == 0 && !down) pressSource = 1;
    if (pressSource == 1 && !down) latch = 0;
    // The latch lets a held button toggle once; it clears when the button comes up over the box.
    if (pressSource == 1 && down && !latch) {
      Toggle(state);
      latch = 1;
    }
  } else if (!down && pressSource != 2) {
    latch = 0;
    pressSource = 0;
  }
  Invalidate();
  return hit || labelTook ? 1 : 0;
}

// A negative slot from StateSlot makes both DrawBox and Draw draw nothing.
int CSelectControl::LookSlot(XLONG s) {
  if (s == CS_SELECTED) return StateSlot(CS_PRESSED);
  if (s == CS_UNSELECTED) return StateSlot(CS_NORMAL);
  return StateSlot(s);
}

CBitmap* CSelectControl::BoxBitmap() const {
  // A selected box falls back on the window manager's check mark when slot 1 has no bitmap.
  if (state == CS_SELECTED) return bitmaps[1] ? bitmaps[1] : checkBitmap;
  const int slot = LookSlot(state);
  return slot < 0 ? nullptr : bitmaps[slot];
}

void CSelectControl::DrawBox(XLONG originX, XLONG originY) {
  CScreenBase* screen = ActiveScreen();
  const int slot = LookSlot(state);
  if (!screen || slot < 0) return;
  CRect box;
  box.SetXYWH(x + originX, y + originY, boxSize, boxSize);
  // The background is shade 2 of the state's set; the bevel always uses set 0.
  FillBackground(box, colors[slot], 2);
  if (colors[0]) DrawBevel(box, bevelSize, colors[0], BEVEL_INK_RAISED, (flags & CF_OUTLINED) != 0);
  CBitmap* mark = BoxBitmap();
  if (!mark) return;
  CRect inner = box;
  inner.Inflate(-bevelSize, -bevelSize);
  // The clip is pushed so the mark is cut to the inside of the bevel and the caller's clip returns
  // afterwards.
  screen->PushClip();
  screen->SetSubClip(inner.left, inner.top, inner.right, inner.bottom);
  screen->DrawBitmapScreenGui(mark, 0, 0, inner.left + bitmapOffsetX, inner.top + bitmapOffsetY, -1,
                              -1, (flags & CF_TRANSPARENT) ? 1 : 0, 0);
  screen->PopClip();
}

XLONG CSelectControl::Draw(XLONG originX, XLONG originY, XLONG layer) {
  return DrawWith(originX, originY, layer, [&](CScreenBase* screen) {
    const int slot = LookSlot(state);
    if (slot < 0) return;
    if (label) {
      DrawBox(originX, originY);
      label->Draw(originX, originY, layer);
      return;
    }
    // Label-less: drawn as a button whose look is the pressed one while selected.
    const TCntrlColor* set = colors[slot];
    const CRect r = ScreenRect(originX, originY);
    if (!(flags & (CF_NO_BACKGROUND | CF_TRANSLUCENT)) && set)
      screen->FillRect(r.left, r.top, width, height, set->color[2]);
    if (flags & CF_BEVEL)
      DrawBevel(r, bevelSize, set, BEVEL_INK_RAISED, (flags & CF_OUTLINED) != 0);
    if (flags & CF_BITMAP) DrawBitmap(BoxBitmap(), originX, originY);
    // Kept alive as a local for the whole of DrawText.
    const CGreyedText greyed(this, set);
    DrawText(InnerRect(originX, originY), 0);
  });
}
