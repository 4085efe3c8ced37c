#pragma once
// List controls: the list box (rows under one another with a scroll bar) and the combo box (one
// row with a drop button that opens the list below it). Rows are controls, numbered from 1, and
// belong to the list.
#include "corvex/gui/button.h"
#include "corvex/gui/slider.h"

// Sent to the owner when the selected row changed.
enum : XLONG { GUIMSG_SELECT = 15 };

// What the list box and the combo box share: the owned rows, the selection, the first visible
// row, the current row and the scroll bar.
class CORVEX_API CListBase : public CControlBase {
public:
  ~CListBase() override;

  // Appends `item` (the list owns it from now on) and passes it the list's window.
  virtual XLONG Add(CControlBase* item);
  // Appends a text row; `text` is borrowed.
  virtual XLONG Add(const char* text);
  XLONG GetSelected() override { return selected; }
  // The row control of the selection.
  CControlBase* GetSelectedControl() { return current; }
  XLONG Rows() const { return rows.GetNumNodes(); }
  // Row `n` (from 1), or null.
  CControlBase* RowAt(XLONG n);
  XLONG GetFirstVisible() const { return firstVisible; }
  XLONG SetParent(XLONG windowId, CWindowBase* window) override;
  XLONG ClearClipListIndex() override;

  XLONG scrollWidth = 14;
  XLONG selected = 1;
  XLONG latch = 0;  // the button went down over a row; cleared when it goes up
  XLONG firstVisible = 1;
  CControlBase* current = nullptr;
  CLList rows;  // CControlBase*, owned
  CSlider scrollbar;

protected:
  // What both Creates store first.
  void Begin(XLONG id, XLONG x, XLONG y, XLONG w, XLONG h, XWORD hotkey, XLONG flags);
  // Flags of the CStatic that Add(text) makes.
  virtual XULONG TextRowFlags() const = 0;
  // The scroll bar's range after the rows changed; `textRow` after Add(text).
  virtual void RowsChanged(bool textRow) = 0;
  // Deletes every row.
  void FreeRows();
  // The current row follows the selection; a selection past the rows leaves the first current.
  void FollowSelection();
  // Draws the rows from the first visible one, each `pitch` high from `top` until `bottom`
  // (control coordinates), between the list's left edge and `right`, each over a highlight
  // bitmap: `mark` behind row `marked`, `other` behind the rest.
  void DrawRows(XLONG originX, XLONG originY, XLONG layer, XLONG top, XLONG pitch, XLONG bottom,
                XLONG right, XLONG marked, CBitmap* mark, CBitmap* other);
  // The scroll bar's value as the first visible row.
  void ScrollToBar();
  // Events of the scroll bar's children passed on while `scrolling`; true when taken.
  bool ScrollbarEvent(XLONG message, XLONG a, XLONG b, XPTR data, bool scrolling);
};

class CORVEX_API CListbox : public CListBase {
public:
  // Scrolls the rows while the pointer is over the list.
  XLONG Wheel(XLONG mx, XLONG my, XLONG steps) override;
  using CControlBase::Create;
  // Fails with an error text when fieldHeight is below 1.
  XLONG Create(XLONG id, XLONG x, XLONG y, XLONG width, XLONG height, XLONG fieldHeight,
               XLONG flags);
  using CListBase::Add;
  // Deletes every row; the range becomes (1, 0, rows per page + 1).
  XLONG RemoveAll();
  XLONG GetFieldHeight(XLONG& out) const;
  // A row beyond the last (or below 1) leaves the first row current and gives 0 silently.
  XLONG SetSelected(XLONG row) override;

  XLONG Destroy() override;
  XLONG SetPos(XLONG x, XLONG y) override;
  XLONG SetSize(XLONG w, XLONG h) override;
  XLONG GuiMsgHandler(XLONG message, XLONG x, XLONG y, XPTR data, void* extra) override;
  XLONG Draw(XLONG originX, XLONG originY, XLONG layer) override;
  using CControlBase::Validate;
  XLONG Validate() override;
  // The etched frame of list boxes and group boxes: left and top in colour 1, right (one pixel
  // inside the edge) and bottom in colour 0.
  void DrawExtruded(XLONG originX, XLONG originY, const TCntrlColor* set);

  XLONG fieldHeight = 1;

protected:
  XULONG TextRowFlags() const override { return 0; }
  void RowsChanged(bool textRow) override;

private:
  XLONG MouseEvent(XLONG mx, XLONG my, XPTR buttons, void* extra);
  void PlaceScrollbar();
};

class CORVEX_API CCombobox : public CListBase {
public:
  CCombobox() { widerReach = 1; }
  static constexpr XLONG ID_DROP = 10003;
  // Flags of its text rows: no background, centred vertically, one line.
  static constexpr XULONG TEXT_ROW_FLAGS = 0x401002;

  using CControlBase::Create;
  // Fails with an error text when height is 2 or less (open rows are height - 2 high).
  XLONG Create(XLONG id, XLONG x, XLONG y, XLONG width, XLONG height, XLONG dropHeight,
               XWORD hotkey, XLONG flags);
  using CListBase::Add;
  // Deletes the first row; the selection stays on its entry.
  XLONG DeleteFirst();
  // A row beyond the last (or below 1) selects row 1 and gives 0.
  XLONG SetSelected(XLONG row) override;
  XLONG IsOpen() const { return open; }
  // Scrolls the open list while the pointer is over it or the box.
  XLONG Wheel(XLONG mx, XLONG my, XLONG steps) override;

  XLONG Destroy() override;
  XLONG SetPos(XLONG x, XLONG y) override;
  XLONG SetSize(XLONG w, XLONG h) override;
  XLONG SetParent(XLONG windowId, CWindowBase* window) override;
  XLONG GuiMsgHandler(XLONG message, XLONG x, XLONG y, XPTR data, void* extra) override;
  XLONG Draw(XLONG originX, XLONG originY, XLONG layer) override;
  // While open, the drop area too.
  XLONG Validate() override;
  // The control with its drop area below.
  XLONG Validate(CRect* area, XLONG flag) override;
  CRect ValidateReach() override;
  XLONG ClearClipListIndex() override;
  void DrawExtruded(XLONG originX, XLONG originY, const TCntrlColor* set);

  XLONG dropHeight = 0;
  XLONG open = 0;
  CRect dropArea;         // window coordinates
  XLONG scrollInUse = 0;  // the rows overflow the drop area
  XLONG highlighted = 1;  // row under the pointer in the open list
  XLONG pressed = 1;      // row last released on
  CButton drop;

protected:
  XULONG TextRowFlags() const override { return TEXT_ROW_FLAGS; }
  void RowsChanged(bool textRow) override;

private:
  // SetSize may leave less than Create allows.
  XLONG RowPitch() const { return height > 3 ? height - 2 : 1; }
  void Open();
  void Close();
  XLONG MouseEvent(XLONG mx, XLONG my, XPTR buttons, void* extra);
  // The mouse over the open list; 2 when taken.
  XLONG OpenListEvent(XLONG my, bool down);
  void Pick(XLONG row);
  void PlaceChildren();
};
