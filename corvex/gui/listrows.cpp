// What list boxes and combo boxes share: the owned rows, the selection and the scroll bar.
#include <algorithm>

#include "corvex/core/error.h"
#include "corvex/core/globals.h"
#include "corvex/gfx/screens/screen.h"
#include "corvex/gui/list.h"
#include "corvex/gui/static.h"
#include "corvex/gui/window.h"

CListBase::~CListBase() { FreeRows(); }

void CListBase::Begin(XLONG newId, XLONG nx, XLONG ny, XLONG w, XLONG h, XWORD key,
                      XLONG newFlags) {
  BeginCreate(newId, nx, ny, w, h, newFlags, key);
  selected = firstVisible = 1;
  latch = 0;
}

// The walk is linear from the first node; Push and Pop restore the list's position, so a caller
// that is walking the rows is not disturbed.
CControlBase* CListBase::RowAt(XLONG n) {
  if (n < 1 || n > rows.GetNumNodes()) return nullptr;
  rows.Push();
  rows.First();
  for (XLONG i = 1; i < n; i++) rows.Next();
  CControlBase* row = static_cast<CControlBase*>(rows.Get());
  rows.Pop();
  return row;
}

XLONG CListBase::Add(CControlBase* item) {
  if (!item) return 0;
  item->SetParent(ownerId, parent);
  const short appended = rows.InsertLast(item);
  if (!appended) return 0;
  RowsChanged(false);
  FollowSelection();
  return appended;
}

XLONG CListBase::Add(const char* rowText) {
  CStatic* row = new CStatic;
  if (!row) return xError(XERR_NOMEM);
  // A text row is made as wide and as high as the list; DrawRows moves it into its slot only while
  // it is drawn.
  row->Create(rowText, 0, 0, width, height, TextRowFlags());
  if (parent) row->SetParent(ownerId, parent);
  const short appended = rows.InsertLast(row);
  if (!appended) {
    // The row is not in the list yet, so it is deleted here; otherwise it would never be freed.
    delete row;
    return 0;
  }
  RowsChanged(true);
  FollowSelection();
  return appended;
}

void CListBase::FreeRows() {
  // Each row is deleted before KillAll removes the nodes. current is cleared because it pointed at
  // one of the deleted rows.
  for (rows.First(); rows.Exists(); rows.Next()) delete static_cast<CControlBase*>(rows.Get());
  rows.KillAll();
  current = nullptr;
}

void CListBase::FollowSelection() {
  current = RowAt(selected);
  // A selection past the last row falls back to row 1; with no rows, current becomes null.
  if (!current) current = RowAt(1);
}

XLONG CListBase::SetParent(XLONG windowId, CWindowBase* window) {
  scrollbar.SetParent(windowId, window);
  rows.Push();
  for (rows.First(); rows.Exists(); rows.Next())
    static_cast<CControlBase*>(rows.Get())->SetParent(windowId, window);
  rows.Pop();
  return CControlBase::SetParent(windowId, window);
}

XLONG CListBase::ClearClipListIndex() {
  scrollbar.ClearClipListIndex();
  return CControlBase::ClearClipListIndex();
}

void CListBase::DrawRows(XLONG originX, XLONG originY, XLONG layer, XLONG top, XLONG pitch,
                         XLONG bottom, XLONG right, XLONG marked, CBitmap* mark, CBitmap* other) {
  CScreenBase* screen = ActiveScreen();
  if (!screen || pitch < 1) return;
  rows.Push();
  rows.First();
  // The list position advances to the first visible row; the numbering in the next loop starts
  // from that row.
  for (XLONG n = 1; n < firstVisible && rows.Exists(); n++) rows.Next();
  XLONG rowTop = top;
  for (XLONG n = std::max<XLONG>(firstVisible, 1); rows.Exists() && rowTop < bottom;
       n++, rows.Next(), rowTop += pitch) {
    CControlBase* row = static_cast<CControlBase*>(rows.Get());
    // The last band is cut at the bottom edge: with rowTop 90, pitch 20 and bottom 100, the band
    // ends at 99.
    const XLONG bandBottom = std::min(rowTop + pitch, bottom) - 1;
    screen->PushClip();
    screen->SetSubClip(x + originX, rowTop + originY, right + originX, bandBottom + originY);
    CBitmap* highlight = n == marked ? mark : other;
    // The offset is relative to the control's own top, so the highlight lands on this row's band.
    if ((flags & CF_BITMAP) && highlight) DrawBitmap(highlight, originX, originY + rowTop - y);
    XLONG rx, ry;
    row->GetPos(rx, ry);
    // The row is moved into its slot only for this draw and is then put back, so its stored
    // position never changes.
    row->SetPos(x + 1, rowTop);
    row->Draw(originX, originY, layer);
    row->SetPos(rx, ry);
    screen->PopClip();
  }
  rows.Pop();
}

void CListBase::ScrollToBar() {
  firstVisible = scrollbar.GetValue();
  Validate();
}

bool CListBase::ScrollbarEvent(XLONG message, XLONG a, XLONG b, XPTR data, bool scrolling) {
  // A value change from the scroll bar carries the list's id in b.
  if (message == GUIMSG_VALUE && b == id) {
    ScrollToBar();
    return true;
  }
  const bool arrow = b == id + CSlider::ID_LESS || b == id + CSlider::ID_MORE;
  // Only arrow presses are passed back to the bar, and only when the caller allows scrolling.
  if (message == GUIMSG_PRESSED && arrow && scrolling)
    scrollbar.GuiMsgHandler(message, a, b, data, nullptr);
  // Everything else the scroll bar's children report ends here.
  return arrow || b == id + CSlider::ID_THUMB;
}
