// The combo box: the selected row with a drop button that opens the list below it.
#include <algorithm>

#include "corvex/core/error.h"
#include "corvex/core/globals.h"
#include "corvex/gfx/screens/screen.h"
#include "corvex/gui/list.h"
#include "corvex/gui/winctrl.h"
#include "corvex/gui/window.h"

namespace {

// The closed box looks pressed in: dark top and left, lit bottom and right.
constexpr TBevelInk kSunken = {0, 3, 1, 6, 5, 4};

}  // namespace

// dropHeight is stored first because the scroll bar (dropHeight - 3 tall) and PlaceChildren both
// read it; PlaceChildren also sizes the drop button, which is created at zero size.
XLONG CCombobox::Create(XLONG newId, XLONG nx, XLONG ny, XLONG w, XLONG h, XLONG newDropHeight,
                        XWORD key, XLONG newFlags) {
  // The open list's rows are height - 2 pixels high and found by dividing by that.
  if (h <= 2) return xErrorTxt("CCombobox::Create: height of 2 or less");
  dropHeight = newDropHeight;
  Begin(newId, nx, ny, w, h, key, newFlags);
  CWinCtrl* wc = glb ? glb->winCtrl : nullptr;
  if (wc) TakeDefaults(wc->buttonColors, &wc->defaultCursor, nullptr);
  drop.Create(id + ID_DROP, nullptr, 0, 0, 0, 0, 0, CF_BEVEL);
  drop.SetFlag(CF_BITMAP | CF_TRANSPARENT);
  if (wc) {
    CBitmap* const* b = wc->dropBitmaps;
    drop.SetBitmap(b[0], b[1], b[2], b[3]);
  }
  // The drop button's and scroll bar's notifications carry this box's id as their messaging
  // system.
  drop.SetCntrlMessagingSystem(id);
  scrollbar.Create(id, 0, 0, scrollWidth, dropHeight - 3, 1, 1, 1, 1, 0);
  scrollbar.SetCntrlMessagingSystem(id);
  PlaceChildren();
  highlighted = pressed = 1;
  open = scrollInUse = 0;
  return 1;
}

// The drop area sits below the box at full width, and the button sits inside the bevel at the
// right. Example: x 10, width 100, scrollWidth 16, bevelSize 1 and height 20 put a 16 by 18 button
// at x 93.
void CCombobox::PlaceChildren() {
  dropArea.SetXYWH(x, y + height, width, dropHeight);
  drop.SetSize(scrollWidth, height - 2 * bevelSize);
  drop.SetPos(x + width - scrollWidth - bevelSize, y + bevelSize);
  scrollbar.SetPos(x + width - scrollWidth - 2, y + height);
}

void CCombobox::RowsChanged(bool) {
  // The page is the number of rows that fit the drop height, plus one; max keeps a zero height
  // from dividing by zero. Example: dropHeight 100 and height 20 give 6.
  scrollbar.SetRange(1, Rows(), dropHeight / std::max<XLONG>(height, 1) + 1);
  // Widened to long long before comparing; 10 rows of pitch 18 make 180 > 100, so the bar is used.
  scrollInUse = static_cast<long long>(Rows()) * RowPitch() > dropHeight;
}

XLONG CCombobox::DeleteFirst() {
  if (!rows.First()) return 0;
  CControlBase* row = static_cast<CControlBase*>(rows.Get());
  rows.Delete();
  delete row;
  RowsChanged(false);
  // Later rows move up one, so each index drops by one but not below 1: selected 3 becomes 2.
  for (XLONG* n : {&selected, &highlighted, &pressed, &firstVisible}) *n = std::max(*n - 1, 1);
  FollowSelection();
  Validate();
  return 1;
}

XLONG CCombobox::SetSelected(XLONG row) {
  // An out-of-range row falls back to row 1 and returns 0 without a repaint or a notice.
  if (row < 1 || row > Rows()) {
    selected = 1;
    FollowSelection();
    return 0;
  }
  selected = row;
  FollowSelection();
  Validate();
  Notify(GUIMSG_SELECT);
  return 1;
}

void CCombobox::Open() {
  open = 1;
  if (scrollInUse) {
    scrollbar.SetValue(selected);
    firstVisible = scrollbar.GetValue();
  }
  if (current) current->SetState(CS_NORMAL);
  // Draw paints the open list only in CS_PRESSED, which Invalidate applies from nextState.
  nextState = CS_PRESSED;
  Invalidate();
}

void CCombobox::Close() {
  open = 0;
  latch = 0;
  nextState = CS_NORMAL;
  Invalidate();
  if (CScreenBase* screen = ActiveScreen()) {
    XLONG wx, wy;
    WindowOrigin(wx, wy);
    const XLONG l = x + wx, t = y + wy;
    // The box and its drop area, in screen coordinates, are cleared so that what the list covered
    // is painted again.
    screen->AddClearAreaGui(l, t, l + width, t + height + dropHeight);
  }
}

void CCombobox::Pick(XLONG row) {
  const XLONG before = selected;
  pressed = row;
  selected = row;
  Close();
  // Close runs before this test, so picking the row already selected still shuts the list but
  // sends no GUIMSG_SELECT.
  if (selected == before) return;
  FollowSelection();
  Notify(GUIMSG_SELECT);
}

XLONG CCombobox::OpenListEvent(XLONG my, bool down) {
  // The row under the pointer: dropArea top 120, pitch 18, my 160 and firstVisible 3 give 40 / 18
  // = 2, so row 5.
  const XLONG under = (my - dropArea.top) / RowPitch() + firstVisible;
  const bool onRow = under >= 1 && under <= Rows();
  if (onRow && under != highlighted) {
    highlighted = under;
    Validate();
  }
  // A press on a row arms the latch and its release picks the highlighted row; a release without
  // such a press picks nothing.
  if (down) {
    if (onRow) latch = 1;
  } else if (latch) {
    latch = 0;
    if (onRow) Pick(highlighted);
  }
  return 2;
}

XLONG CCombobox::MouseEvent(XLONG mx, XLONG my, XPTR buttons, void* extra) {
  const bool inside = mouseArea.IsPntInRect(mx, my) != 0;
  // The whole box acts as its drop button: a click on the shown row opens or shuts the list too.
  XLONG bx = mx, by = my;
  // Over the box, the drop button is handed the point at its own centre, so it takes the press as
  // its own.
  if (inside) {
    XLONG dw = 0, dh = 0;
    drop.GetPos(bx, by);
    drop.GetSize(dw, dh);
    bx += dw / 2;
    by += dh / 2;
  }
  if (!open) {
    const XLONG taken = drop.GuiMsgHandler(GUIMSG_MOUSE, bx, by, buttons, extra);
    return taken || inside ? 1 : 0;
  }
  if (scrollInUse && scrollbar.GuiMsgHandler(GUIMSG_MOUSE, mx, my, buttons, extra)) return 2;
  // Its release closes the list.
  if (drop.GuiMsgHandler(GUIMSG_MOUSE, bx, by, buttons, extra) || !open) return 2;
  if (dropArea.IsPntInRect(mx, my)) return OpenListEvent(my, (buttons & 1) != 0);
  if (inside) return 2;
  // A press with button bit 0, outside the box and its list, shuts the list; the event is left
  // untaken (0).
  if (buttons & 1) Close();
  return 0;
}

XLONG CCombobox::Wheel(XLONG mx, XLONG my, XLONG steps) {
  if (state == CS_DISABLED || !open ||
      (!dropArea.IsPntInRect(mx, my) && !mouseArea.IsPntInRect(mx, my)))
    return 0;
  // A list that fits its drop area has nothing to scroll, but the wheel was still over it.
  if (scrollInUse) scrollbar.Scroll(-steps * CSlider::WHEEL_ROWS);
  return 1;
}

XLONG CCombobox::GuiMsgHandler(XLONG message, XLONG mx, XLONG my, XPTR data, void* extra) {
  if (state == CS_DISABLED) return 0;
  if (message == GUIMSG_MOUSE) return MouseEvent(mx, my, data, extra);
  // Taken before handling, since the message may open or shut the list; a message taken while the
  // list was open returns 2.
  const bool wasOpen = open != 0;
  XLONG taken;
  if (message == GUIMSG_KEY) {
    taken = current ? current->GuiMsgHandler(message, mx, my, data, extra) : 0;
  } else if (my == id + ID_DROP) {
    if (message == GUIMSG_RELEASED) open ? Close() : Open();
    taken = 1;
  } else {
    taken = ScrollbarEvent(message, mx, my, data, scrollInUse != 0) ? 1 : 0;
  }
  return taken && wasOpen ? 2 : taken;
}

void CCombobox::DrawExtruded(XLONG originX, XLONG originY, const TCntrlColor* set) {
  DrawBevel(ScreenRect(originX, originY), bevelSize, set, kSunken, (flags & CF_OUTLINED) != 0);
}

XLONG CCombobox::Draw(XLONG originX, XLONG originY, XLONG layer) {
  return DrawWith(originX, originY, layer, [&](CScreenBase* screen) {
    const int slot = StateSlot(state);
    if (slot < 0) return;
    const TCntrlColor* set = colors[slot];
    FillBackground(ScreenRect(originX, originY), set, 2);
    if (flags & CF_BITMAP) DrawBitmap(bitmaps[slot], originX, originY);
    if (current) {
      // The selected row, inside the bevel and left of the drop button.
      XLONG dx, dy, rx, ry;
      drop.GetPos(dx, dy);
      current->GetPos(rx, ry);
      screen->PushClip();
      screen->SetSubClip(x + bevelSize + originX, y + bevelSize + originY, dx - 1 + originX,
                         y + height - 1 - bevelSize + originY);
      // The shown row is drawn at the box's place, clipped to the inside of the bevel left of the
      // button, then put back where it was.
      current->SetPos(x + 1, y);
      current->Draw(originX, originY, layer);
      current->SetPos(rx, ry);
      screen->PopClip();
    }
    DrawExtruded(originX, originY, set);
    drop.Draw(originX, originY, layer);
    if (state != CS_PRESSED) return;
    CRect area = dropArea;
    area.Move(originX, originY);
    FillBackground(area, colors[0], 2);
    DrawBevel(area, 1, colors[0], BEVEL_INK_RAISED, false);
    // Rows end 2 pixels short, or scrollWidth + 2 more with the scroll bar: x 10, width 100 and
    // scrollWidth 16 give 90.
    const XLONG right = x + width - 2 - (scrollInUse ? scrollWidth + 2 : 0);
    DrawRows(originX, originY, layer, dropArea.top, RowPitch(), dropArea.bottom, right, highlighted,
             bitmaps[2], nullptr);
    if (scrollInUse) scrollbar.Draw(originX, originY, layer);
  });
}

XLONG CCombobox::Validate() {
  drop.Validate();
  if (open && scrollInUse) scrollbar.Validate();
  CControlBase::Validate();
  CScreenBase* screen = ActiveScreen();
  if (!open || !screen) return 1;
  XLONG wx, wy;
  WindowOrigin(wx, wy);
  const XLONG l = x + wx, t = y + wy;
  // While open, the box and its drop area, corners inclusive, are marked as shadow area.
  screen->AddShadowArea(l, t, l + width - 1, t + height + dropHeight - 1);
  return 1;
}

XLONG CCombobox::Validate(CRect* area, XLONG flag) {
  // The base's rule over the control and its drop area together.
  const XLONG closedHeight = height;
  // height grows only for the base's test, so the recorded part covers the open list; it is
  // restored before returning.
  height += dropHeight;
  const XLONG result = CControlBase::Validate(area, flag);
  height = closedHeight;
  return result;
}

CRect CCombobox::ValidateReach() {
  CRect r = CControlBase::ValidateReach();
  r.bottom += dropHeight;
  return r;
}

XLONG CCombobox::ClearClipListIndex() {
  drop.ClearClipListIndex();
  return CListBase::ClearClipListIndex();
}

XLONG CCombobox::SetParent(XLONG windowId, CWindowBase* window) {
  drop.SetParent(windowId, window);
  return CListBase::SetParent(windowId, window);
}

XLONG CCombobox::Destroy() {
  drop.Destroy();
  scrollbar.Destroy();
  FreeRows();
  return CControlBase::Destroy();
}

XLONG CCombobox::SetPos(XLONG nx, XLONG ny) {
  CControlBase::SetPos(nx, ny);
  PlaceChildren();
  return 1;
}

XLONG CCombobox::SetSize(XLONG w, XLONG h) {
  CControlBase::SetSize(w, h);
  PlaceChildren();
  return 1;
}
