// CMultiEdit: creation, the cursor and view, keys, paste, mouse placement and drawing.
#include <algorithm>
#include <climits>
#include <cstring>

#include "corvex/core/error.h"
#include "corvex/core/globals.h"
#include "corvex/gfx/font.h"
#include "corvex/gfx/screens/screen.h"
#include "corvex/gui/edit.h"
#include "corvex/gui/keyboard.h"
#include "corvex/gui/slider.h"
#include "corvex/gui/window.h"

// Keeps a multi-line edit box's cursor, view and scroll bars in step over its list of line
// buffers. The cursor is a line and a column, and the view is a first line and a first column.
// GoTo clamps the cursor and scrolls the view just far enough to show its line. Relayout then
// moves the first column so the caret fits, points the base text at the current line and sets both
// bars. Key, PlaceCursor and Scrolled change the cursor or the view and redraw through Validate,
// and Resync catches outside writes into the current line's buffer.
CMultiEdit::~CMultiEdit() { CMultiEdit::Destroy(); }

XLONG CMultiEdit::Create(XLONG newId, const char* from, XLONG nx, XLONG ny, XLONG w, XLONG h,
                         XLONG newMaxLineLength, XLONG newFlags) {
  Begin(newId, nx, ny, w, h, newFlags | CF_TAKES_ENTER);
  // Create may run again on a live box, so the old lines and bars are freed first.
  KillText();
  FreeScrollBar(vScroll);
  FreeScrollBar(hScroll);
  // The cap keeps maxLineLength + 1, the size of each line buffer and of GetTextBufferSize, within
  // XLONG; a negative length becomes 0, and then no line can hold a character.
  maxLineLength = std::clamp<XLONG>(newMaxLineLength, 0, INT_MAX - 1);
  // Each scroll bar's strip is taken off the view, so with both bars the view is SCROLL_WIDTH
  // narrower and SCROLL_WIDTH shorter.
  viewWidth = w - ((flags & CF_EDIT_VSCROLL) ? SCROLL_WIDTH : 0);
  viewHeight = h - ((flags & CF_EDIT_HSCROLL) ? SCROLL_WIDTH : 0);
  visibleLines = ViewLines();
  firstLine = cursorRow = column = firstColumn = 0;
  if (flags & CF_EDIT_VSCROLL) {
    // The vertical bar counts from 1: its value is firstLine + 1 and its page is visibleLines;
    // Relayout later resets its range from the line count.
    vScroll = MakeScrollBar(VSCROLL_ID, x + viewWidth, y, SCROLL_WIDTH, viewHeight, 1, visibleLines,
                            1, visibleLines, 0);
    if (!vScroll) return xError(XERR_NOMEM);
  }
  if (flags & CF_EDIT_HSCROLL) {
    hScroll = MakeScrollBar(HSCROLL_ID, x, y + viewHeight, viewWidth, SCROLL_WIDTH, 1,
                            std::max<XLONG>(maxLineLength, 1), 1, 1, CF_SLIDER_HORIZONTAL);
    if (!hScroll) return xError(XERR_NOMEM);
  }
  // Without a text the box starts with one empty line, so Current() has a buffer to type into;
  // SetTextBuffer's own result is not passed on.
  if (from && *from) {
    SetTextBuffer(from);
  } else if (!InsertRow(0, NewRow("", 0))) {
    return 0;
  }
  Relayout();
  return 1;
}

CRect CMultiEdit::ViewArea() const { return Inset(viewWidth, viewHeight); }

XLONG CMultiEdit::ViewRoom() const {
  const CRect view = ViewArea();
  return view.right - view.left + 1;
}

// Never less than one line, even when the view is shorter than the font: a view 100 pixels high
// with a 16-pixel font shows 6 lines.
XLONG CMultiEdit::ViewLines() const {
  const CRect view = ViewArea();
  return std::max<XLONG>(1, (view.bottom - view.top + 1) / FontHeight());
}

void CMultiEdit::Reflow() {
  // The line count is taken again first, so GoTo scrolls the cursor's line into view under the new
  // count.
  visibleLines = ViewLines();
  GoTo(CurrentLine(), column);
  Relayout();
}

CSlider* CMultiEdit::ScrollBar(int index) const {
  return index == 0 ? vScroll : index == 1 ? hScroll : nullptr;
}

void CMultiEdit::PointText() {
  // The base text pointer is the current line's buffer, which the line owns.
  text = Current();
  // The base must not free this pointer, since it points into a line buffer that FreeRow releases.
  ownsText = 0;
  textBufferSize = 0;
}

void CMultiEdit::GoTo(XLONG line, XLONG col) {
  const XLONG n = lines.GetNumNodes();
  line = std::clamp<XLONG>(line, 0, std::max<XLONG>(n - 1, 0));
  column = std::clamp<XLONG>(col, 0, LineLength(line));
  if (line < firstLine) firstLine = line;
  if (line >= firstLine + visibleLines) firstLine = line - visibleLines + 1;
  cursorRow = line - firstLine;
  PointText();
}

// With keepView the old first line is put back, so cursorRow may fall outside the view and
// DrawContent then draws no caret. Returns 0 for a line outside the list.
XLONG CMultiEdit::SetLine(XLONG line, XLONG keepView) {
  if (line < 0 || line >= lines.GetNumNodes()) return 0;
  const XLONG top = firstLine;
  GoTo(line, column);
  if (keepView) {
    firstLine = top;
    cursorRow = line - firstLine;
  }
  Relayout();
  Validate();
  return 1;
}

XLONG CMultiEdit::KeyUp() {
  const XLONG line = CurrentLine();
  // At the first line nothing moves; the column is kept and GoTo cuts it to the new line's length.
  if (line < 1) return 0;
  GoTo(line - 1, column);
  return 1;
}

XLONG CMultiEdit::KeyDown() {
  const XLONG line = CurrentLine();
  // At the last line nothing moves and 0 is returned.
  if (line + 1 >= lines.GetNumNodes()) return 0;
  GoTo(line + 1, column);
  return 1;
}

void CMultiEdit::Relayout() {
  const XLONG n = lines.GetNumNodes();
  const XLONG line = std::clamp<XLONG>(CurrentLine(), 0, std::max<XLONG>(n - 1, 0));
  cursorRow = line - firstLine;
  column = std::clamp<XLONG>(column, 0, LineLength(line));
  PointText();
  const char* cur = text ? text : "";
  // The first visible column moves right until the cursor and the caret fit.
  firstColumn = std::clamp<XLONG>(firstColumn, 0, column);
  XLONG w = Width(cur, firstColumn, column);
  while (firstColumn < column && w + CaretWidth() > ViewRoom())
    w -= Advance(static_cast<XUBYTE>(cur[firstColumn++]));
  if (vScroll) {
    // The range runs past the last line by a page less one, so the last line can be scrolled to
    // the top.
    vScroll->SetRange(1, n + visibleLines - 1, visibleLines);
    vScroll->SetValue(firstLine + 1);
  }
  if (hScroll) hScroll->SetValue(firstColumn + 1);
  // Resync compares against this hash to see whether the line was rewritten from outside.
  lineHash = TextHash(text);
}

char* CMultiEdit::GetTextBuffer(XLONG redraw) {
  // Only a request with redraw 1 marks the line as possibly rewritten, for Resync to check.
  if (redraw == 1) mayBeRewritten = true;
  PointText();
  return CControlBase::GetTextBuffer(redraw);
}

// Each line buffer holds maxLineLength characters and a terminator; 0 when there is no current
// line.
XLONG CMultiEdit::GetTextBufferSize() { return Current() ? maxLineLength + 1 : 0; }

void CMultiEdit::Resync() {
  if (!mayBeRewritten) return;
  mayBeRewritten = false;
  char* cur = Current();
  if (!cur) return;
  // The buffer's last byte is forced to a terminator in case the writer filled it completely.
  cur[maxLineLength] = 0;
  if (TextHash(cur) == lineHash) return;
  // A rewritten line sends the cursor to its end, since the old column may no longer make sense.
  column = LineLength(CurrentLine());
  Relayout();
  Validate();
}

XLONG CMultiEdit::SetText(char* from) { return SetTextBuffer(from); }

char* CMultiEdit::AllocBuffer(XLONG) {
  // The lines keep their own buffers.
  PointText();
  return text;
}

XLONG CMultiEdit::Key(const TQueueChar& key) {
  // Key-up events are ignored, and every key is reported as taken.
  if (!(key.flags & XKEYF_DOWN)) return 1;
  const XLONG line = CurrentLine(), len = LineLength(line);
  switch (key.key) {
    case XKEY_LEFT:
      if (column > 0) {
        column--;
      } else if (KeyUp()) {
        column = LineLength(CurrentLine());
      }
      break;
    case XKEY_RIGHT:
      if (column < len) {
        column++;
      } else if (KeyDown()) {
        column = 0;
      }
      break;
    case XKEY_UP:
      KeyUp();
      break;
    case XKEY_DOWN:
      KeyDown();
      break;
    case XKEY_BACKSPACE:
      if (ReadOnly()) break;
      if (column == 0) {
        // Backspace at a line's start joins the line onto the previous one.
        DeleteLine(0);
      } else if (char* cur = Current()) {
        column--;
        // Moves the bytes after the removed character together with the terminator at len, len -
        // column bytes in all.
        memmove(cur + column, cur + column + 1, static_cast<size_t>(len - column));
      }
      break;
    case XKEY_DELETE:
      if (ReadOnly()) break;
      if (column >= len) {
        DeleteLine(1);
      } else if (char* cur = Current()) {
        memmove(cur + column, cur + column + 1, static_cast<size_t>(len - column));
      }
      break;
    case XKEY_RETURN:
      if (!ReadOnly()) AddNewLine();
      break;
    default: {
      char* cur = Current();
      // Only codes 32 to 255 are typed, and only while the line is shorter than maxLineLength,
      // which leaves room for the terminator.
      if (ReadOnly() || !cur || key.key < 32 || key.key > 255 || len >= maxLineLength) break;
      const XUBYTE ch = static_cast<XUBYTE>(key.key);
      // Without a horizontal scroll bar the line and the caret stay inside the view.
      if (!hScroll && Width(cur, 0, len) + Advance(ch) + CaretWidth() > ViewRoom()) break;
      // Shifts the tail right by one, terminator included, to open the gap at the column.
      memmove(cur + column + 1, cur + column, static_cast<size_t>(len - column) + 1);
      cur[column++] = static_cast<char>(ch);
      Relayout();
      ReportKey(key);
    }
  }
  // Every key ends here, so the cursor is clamped, kept in view and redrawn whichever branch ran.
  GoTo(CurrentLine(), column);
  Relayout();
  Validate();
  return 1;
}

XLONG CMultiEdit::Scrolled(XLONG barId) {
  const XLONG line = CurrentLine();
  if (barId == VSCROLL_ID && vScroll) {
    // The bar's value counts from 1; cursorRow is recounted against the new first line without
    // scrolling the cursor into view.
    firstLine =
        std::clamp<XLONG>(vScroll->GetValue() - 1, 0, std::max<XLONG>(lines.GetNumNodes() - 1, 0));
    cursorRow = line - firstLine;
  } else if (barId == HSCROLL_ID && hScroll) {
    // Scrolled sets the first column without Relayout; the next Relayout clamps it back to at most
    // the cursor's column.
    firstColumn = std::clamp<XLONG>(hScroll->GetValue() - 1, 0, maxLineLength);
  } else {
    return 0;
  }
  Validate();
  return 1;
}

void CMultiEdit::PlaceCursor(XLONG mx, XLONG my) {
  const CRect view = ViewArea();
  // A click above the view counts as row 0, and a click below the last line lands on the last
  // line.
  const XLONG row = std::max<XLONG>(0, (my - view.top) / FontHeight());
  const XLONG line = std::min<XLONG>(firstLine + row, std::max<XLONG>(lines.GetNumNodes() - 1, 0));
  TRowEntry* entry = Row(line);
  const XLONG len = LineLength(line);
  // IndexAt turns the click's x offset from the view's left edge into a column, counting from
  // firstColumn; with no lines the column is 0.
  GoTo(line, entry ? IndexAt(entry->text, firstColumn, len, mx - view.left) : 0);
  Relayout();
}

void CMultiEdit::DrawContent(XLONG originX, XLONG originY) {
  CScreenBase* screen = ActiveScreen();
  if (!screen) return;
  CRect view = ViewArea();
  view.Move(originX, originY);
  if (view.right < view.left || view.bottom < view.top) return;
  const XLONG pitch = FontHeight(), w = view.right - view.left + 1;
  screen->PushClip();
  screen->SetSubClip(view.left, view.top, view.right, view.bottom);
  // Row leaves the list positioned at firstLine, so the loop below starts there and steps on with
  // Next.
  if (font && Row(firstLine)) {
    for (XLONG r = 0; r < visibleLines && lines.Exists(); r++, lines.Next()) {
      const TRowEntry* row = static_cast<TRowEntry*>(lines.Get());
      const XLONG len = static_cast<XLONG>(strnlen(row->text, static_cast<size_t>(maxLineLength)));
      // Lines no longer than the first visible column show nothing.
      if (len <= firstColumn) continue;
      font->Text(xTxtTarget(TXT_GUI), row->text + firstColumn, static_cast<XWORD>(view.left),
                 static_cast<XWORD>(view.top + r * pitch), static_cast<XWORD>(w),
                 static_cast<XWORD>(pitch), row->colour ? row->colour : &textColor, nullptr,
                 FONT_SINGLE_LINE);
    }
  }
  // The caret's x is the width of the text from the first visible column to the cursor.
  if (cursorRow >= 0 && cursorRow < visibleLines && text && column >= firstColumn)
    DrawCaret(view.left + Width(text, firstColumn, column), view.top + cursorRow * pitch);
  screen->PopClip();
}

XLONG CMultiEdit::SetSize(XLONG w, XLONG h) {
  // Only the vertical bar is resized here, to the new height; Relayout then refits the first
  // column.
  CControlBase::SetSize(w, h);
  ResizeScrollBar(vScroll, SCROLL_WIDTH, h);
  Relayout();
  return 1;
}

XLONG CMultiEdit::Destroy() {
  KillText();
  FreeScrollBar(vScroll);
  FreeScrollBar(hScroll);
  // Cursor and view go back to the top before the base control is destroyed.
  firstLine = cursorRow = column = firstColumn = 0;
  return CEditBase::Destroy();
}
