// The list box: rows of one height under one another, a scroll bar on the right.
#include "corvex/core/error.h"
#include "corvex/core/globals.h"
#include "corvex/gfx/screens/screen.h"
#include "corvex/gui/list.h"
#include "corvex/gui/winctrl.h"
#include "corvex/gui/window.h"

XLONG CListbox::Create(XLONG newId, XLONG nx, XLONG ny, XLONG w, XLONG h, XLONG rowHeight,
                       XLONG newFlags) {
  // Rows are found by dividing by their height.
  if (rowHeight < 1) return xErrorTxt("CListbox::Create: row height below 1");
  fieldHeight = rowHeight;
  Begin(newId, nx, ny, w, h, 0, newFlags);
  if (CWinCtrl* wc = glb ? glb->winCtrl : nullptr)
    TakeDefaults(wc->buttonColors, &wc->buttonCursor, nullptr);
  // The scroll bar covers the list's right scrollWidth pixels over its whole height, and its
  // events reach the list through the list's id.
  scrollbar.Create(id, nx + w - scrollWidth, ny, scrollWidth, h, 1, 1, 1, 1, 0);
  scrollbar.SetCntrlMessagingSystem(id);
  return 1;
}

void CListbox::RowsChanged(bool textRow) {
  // The page is the number of whole rows that fit, plus one after a control row: for example
  // height 100, row height 20 and 7 rows give range 1 to 7 with page 5 after Add(text) and 6 after
  // Add(control).
  scrollbar.SetRange(1, Rows(), height / fieldHeight + (textRow ? 0 : 1));
}

XLONG CListbox::RemoveAll() {
  FreeRows();
  selected = firstVisible = 1;
  scrollbar.SetRange(1, 0, height / fieldHeight + 1);
  Validate();
  return 1;
}

XLONG CListbox::GetFieldHeight(XLONG& out) const {
  out = fieldHeight;
  return 1;
}

XLONG CListbox::SetSelected(XLONG row) {
  // An out-of-range row leaves `selected` as it was and makes only the current row point at row 1.
  if (row < 1 || row > Rows()) {
    current = RowAt(1);
    return 0;
  }
  selected = row;
  FollowSelection();
  // The rows shown follow the scroll bar, as when it is moved by hand.
  scrollbar.SetValue(row);
  ScrollToBar();
  Notify(GUIMSG_SELECT);
  return 1;
}

XLONG CListbox::MouseEvent(XLONG mx, XLONG my, XPTR buttons, void* extra) {
  // The scroll bar sees each mouse event first; when it takes the event, the press tracking starts
  // over.
  if (scrollbar.GuiMsgHandler(GUIMSG_MOUSE, mx, my, buttons, extra)) {
    pressSource = 0;
    return 1;
  }
  const bool down = (buttons & 1) != 0;
  if (!down) latch = 0;
  if (!mouseArea.IsPntInRect(mx, my)) {
    if (!down && pressSource != 2) pressSource = 0;
    return 0;
  }
  // This is the row under the pointer: with y 50, row height 20, my 95 and firstVisible 3, it is
  // 45 / 20 + 3 = 5.
  const XLONG under = (my - y) / fieldHeight + firstVisible;
  const XLONG before = selected;
  if (!down) {
    // The button must first be up over the list (pressSource 1) before a press selects, so a press
    // that began elsewhere and then dragged in selects nothing.
    if (pressSource == 0) pressSource = 1;
  } else if (pressSource == 1 && !latch) {
    if (under <= Rows()) {
      selected = under;
      FollowSelection();
    }
    // The latch allows one selection per press until the button goes up again.
    latch = 1;
  }
  if (selected != before) {
    Validate();
    Notify(GUIMSG_SELECT);
  }
  // The row gets x relative to the list and y relative to its own top; a nonzero answer redraws
  // the list. The method always returns 0 here.
  if (CControlBase* row = RowAt(under))
    if (row->GuiMsgHandler(GUIMSG_MOUSE, mx - x, (my - y) % fieldHeight, buttons, extra))
      Validate();
  return 0;
}

XLONG CListbox::Wheel(XLONG mx, XLONG my, XLONG steps) {
  if (state == CS_DISABLED || state == CS_HIDDEN || !mouseArea.IsPntInRect(mx, my)) return 0;
  // The sign is flipped, so a positive wheel step moves the bar toward lower values.
  return scrollbar.Scroll(-steps * CSlider::WHEEL_ROWS);
}

XLONG CListbox::GuiMsgHandler(XLONG message, XLONG mx, XLONG my, XPTR data, void* extra) {
  if (state == CS_DISABLED) return 0;
  if (message == GUIMSG_MOUSE) return MouseEvent(mx, my, data, extra);
  // Release messages are taken here without any action.
  if (message == GUIMSG_RELEASED) return 1;
  return ScrollbarEvent(message, mx, my, data, true) ? 1 : 0;
}

void CListbox::DrawExtruded(XLONG originX, XLONG originY, const TCntrlColor* set) {
  CScreenBase* screen = ActiveScreen();
  if (!screen || !set) return;
  const CRect r = ScreenRect(originX, originY);
  screen->DrawLine(r.left, r.top, r.right, r.top, set->color[1]);
  screen->DrawLine(r.left, r.top, r.left, r.bottom, set->color[1]);
  screen->DrawLine(r.right - 1, r.top, r.right - 1, r.bottom, set->color[0]);
  screen->DrawLine(r.left, r.bottom, r.right, r.bottom, set->color[0]);
}

XLONG CListbox::Draw(XLONG originX, XLONG originY, XLONG layer) {
  return DrawWith(originX, originY, layer, [&](CScreenBase*) {
    if (state == CS_HIDDEN) return;
    TCntrlColor* set = StateColors();
    FillBackground(ScreenRect(originX, originY), set, 2);
    if (flags & CF_BEVEL) DrawExtruded(originX, originY, set);
    // Rows fill the list from its top to its bottom edge, stopping short of the right edge;
    // bitmaps[2] marks the selected row and bitmaps[0] the others.
    DrawRows(originX, originY, layer, y, fieldHeight, y + height, x + width - 1, selected,
             bitmaps[2], bitmaps[0]);
    // The scroll bar is drawn only when the rows overflow the height; the 64-bit product cannot
    // overflow.
    if (static_cast<long long>(Rows()) * fieldHeight > height)
      scrollbar.Draw(originX, originY, layer);
  });
}

XLONG CListbox::Validate() {
  scrollbar.Validate();
  return CControlBase::Validate();
}

XLONG CListbox::Destroy() {
  scrollbar.Destroy();
  FreeRows();
  return CControlBase::Destroy();
}

void CListbox::PlaceScrollbar() {
  XLONG min, max, page;
  scrollbar.GetRange(min, max, page);
  const XLONG value = scrollbar.GetValue();
  // Creating the bar again with its old range, value and page keeps the scroll position when the
  // list moves or is resized.
  scrollbar.Create(id, x + width - scrollWidth, y, scrollWidth, height, min, max, value, page, 0);
  scrollbar.SetCntrlMessagingSystem(id);
  // The owner is passed to the bar again after it has been recreated.
  scrollbar.SetParent(ownerId, parent);
}

XLONG CListbox::SetPos(XLONG nx, XLONG ny) {
  CControlBase::SetPos(nx, ny);
  PlaceScrollbar();
  return 1;
}

XLONG CListbox::SetSize(XLONG w, XLONG h) {
  CControlBase::SetSize(w, h);
  PlaceScrollbar();
  return 1;
}
