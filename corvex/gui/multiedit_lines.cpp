// CMultiEdit's lines: buffers of maxLineLength + 1 bytes, splitting a text into them, joining
// and splitting lines.
#include <algorithm>
#include <cstring>

#include "corvex/core/error.h"
#include "corvex/core/memory.h"
#include "corvex/gfx/font.h"
#include "corvex/gui/edit.h"

// Holds a multi-line edit box's text as a list of rows, each owning a buffer of maxLineLength + 1
// bytes that always ends in a terminator. NewRow copies at most maxLineLength bytes into a new
// buffer, and a negative count copies nothing. Row(index) walks from the list's head and leaves
// the list positioned on that row, which InsertRow, RemoveRow and DrawContent rely on.
// SetTextBuffer splits a text at line feeds, and AddParagraph wraps each part into rows, while
// GetTextBuffer joins the rows back together. The public line functions count lines from 1, and
// the internal ones count from 0.
TRowEntry* CMultiEdit::NewRow(const char* from, XLONG n) {
  TRowEntry* row = new TRowEntry;
  if (!row) return nullptr;
  row->text = static_cast<char*>(XALLOC(static_cast<size_t>(maxLineLength) + 1));
  if (!row->text) {
    delete row;
    return nullptr;
  }
  const size_t take = std::min<size_t>(static_cast<size_t>(std::max<XLONG>(n, 0)),
                                       static_cast<size_t>(maxLineLength));
  memcpy(row->text, from, take);
  row->text[take] = 0;
  return row;
}

void CMultiEdit::FreeRow(TRowEntry* row) {
  if (!row) return;
  if (row->text) XFREE(row->text);
  delete row;
}

// Each lookup walks from the head, so its cost grows with the index.
TRowEntry* CMultiEdit::Row(XLONG index) {
  if (index < 0 || index >= lines.GetNumNodes()) return nullptr;
  lines.First();
  for (XLONG i = 0; i < index; i++) lines.Next();
  return static_cast<TRowEntry*>(lines.Get());
}

char* CMultiEdit::Current() {
  TRowEntry* row = Row(CurrentLine());
  return row ? row->text : nullptr;
}

XLONG CMultiEdit::LineLength(XLONG index) {
  TRowEntry* row = Row(index);
  // Bounded by maxLineLength, so a length is never read past the buffer.
  return row ? static_cast<XLONG>(strnlen(row->text, static_cast<size_t>(maxLineLength))) : 0;
}

// The list takes the row. If the insert fails, the row is freed and out-of-memory is reported; a
// null row from a failed NewRow just gives false.
bool CMultiEdit::InsertRow(XLONG index, TRowEntry* row) {
  if (!row) return false;
  bool ok;
  // An index at or past the end appends; otherwise Row positions the list so the new row goes in
  // front of that index.
  if (index >= lines.GetNumNodes()) {
    ok = lines.InsertLast(row) != 0;
  } else {
    Row(index);
    ok = lines.InsertBefore(row) != 0;
  }
  if (!ok) {
    FreeRow(row);
    xError(XERR_NOMEM);
  }
  return ok;
}

void CMultiEdit::RemoveRow(XLONG index) {
  TRowEntry* row = Row(index);
  if (!row) return;
  // Row left the list on the row being removed, and that node is deleted before its buffer is
  // freed.
  lines.Delete(1);
  FreeRow(row);
}

XLONG CMultiEdit::KillText() {
  for (lines.First(); lines.Exists(); lines.Next()) FreeRow(static_cast<TRowEntry*>(lines.Get()));
  lines.KillAll();
  // The base text pointed into a row just freed.
  text = nullptr;
  return 1;
}

bool CMultiEdit::ViewFull() const {
  // Only a box without a vertical bar is limited to its visible lines; with a bar, rows can be
  // added without end.
  return !vScroll && lines.GetNumNodes() >= std::max<XLONG>(visibleLines, 1);
}

bool CMultiEdit::AddParagraph(const char* from, XLONG n) {
  const XLONG room = ViewRoom();
  do {
    if (ViewFull()) return false;
    XLONG take = std::min(n, maxLineLength);
    // With a horizontal bar, rows break only at maxLineLength.
    if (!hScroll && take > 0) {
      // What is as wide as the view or wider breaks at the last blank, or at the character.
      XLONG fit = 0, w = 0;
      // Counts the characters whose total width stays below the view. With a 50-pixel view and
      // 10-pixel characters, fit is 4.
      while (fit < take && w + Advance(static_cast<XUBYTE>(from[fit])) < room)
        w += Advance(static_cast<XUBYTE>(from[fit++]));
      if (fit < take) {
        XLONG cut = fit;
        if (!(flags & CF_EDIT_CUTCHAR)) {
          XLONG blank = fit - 1;
          while (blank >= 0 && from[blank] != ' ') blank--;
          // The blank stays on the earlier row: "ab cdef" with fit 4 breaks after "ab ", leaving
          // "cdef" for the next row.
          if (blank >= 0) cut = blank + 1;
        }
        // At least one character is always taken, so a character wider than the view still moves
        // on.
        take = std::max<XLONG>(cut, 1);
      }
    }
    // A full view or a failed insert drops the rest of the text and returns false.
    if (!InsertRow(lines.GetNumNodes(), NewRow(from, take))) return false;
    // A line buffer of no bytes holds nothing of the text.
    if (take == 0) return true;
    from += take;
    n -= take;
  } while (n > 0);
  return true;
}

XLONG CMultiEdit::SetTextBuffer(const char* from) {
  KillText();
  firstLine = cursorRow = column = firstColumn = 0;
  const char* p = from ? from : "";
  XLONG result = 1;
  for (;;) {
    // "a\n\nb" gives three rows with an empty one in the middle, and an empty text gives one empty
    // row.
    const char* feed = strchr(p, '\n');
    const XLONG n = static_cast<XLONG>(feed ? feed - p : strlen(p));
    if (!AddParagraph(p, n)) {
      result = 0;
      break;
    }
    // A last line feed ends the last line; it opens no empty one.
    if (!feed || !feed[1]) break;
    p = feed + 1;
  }
  // If not even one row went in, an empty one is tried, so the cursor has a line.
  if (lines.GetNumNodes() == 0 && !InsertRow(0, NewRow("", 0))) result = 0;
  Relayout();
  Validate();
  return result;
}

// The caller gets a new XALLOC buffer. Every row is followed by a line feed, the last one
// included, so a text set without a final feed comes back with one.
XLONG CMultiEdit::GetTextBuffer(char*& out) {
  out = nullptr;
  size_t total = 1;
  for (lines.First(); lines.Exists(); lines.Next())
    total += strlen(static_cast<TRowEntry*>(lines.Get())->text) + 1;
  out = static_cast<char*>(XALLOC(total));
  if (!out) return xError(XERR_NOMEM);
  char* at = out;
  for (lines.First(); lines.Exists(); lines.Next()) {
    const char* line = static_cast<TRowEntry*>(lines.Get())->text;
    const size_t n = strlen(line);
    memcpy(at, line, n);
    at[n] = '\n';
    at += n + 1;
  }
  *at = 0;
  return 1;
}

TRowEntry* CMultiEdit::GetLineEntry(XLONG line) { return Row(line - 1); }

XLONG CMultiEdit::SetTextOnLine(XLONG line, const char* from) {
  TRowEntry* row = GetLineEntry(line);
  if (!row) return 0;
  const char* src = from ? from : "";
  const size_t n = strnlen(src, static_cast<size_t>(maxLineLength));
  // memmove, since `from` may lie inside this row's own buffer; the cursor's column is cut to the
  // new length by Relayout.
  memmove(row->text, src, n);
  row->text[n] = 0;
  Relayout();
  Validate();
  return 1;
}

char* CMultiEdit::GetTextOnLine(XLONG line) {
  TRowEntry* row = GetLineEntry(line);
  return row ? row->text : nullptr;
}

XLONG CMultiEdit::SetTextColorOnLine(XLONG line, TRGBA* colour) {
  TRowEntry* row = GetLineEntry(line);
  if (!row) return 0;
  // The row keeps the pointer itself, so the colour has to live as long as the row uses it.
  row->colour = colour;
  if (font && colour) font->CreateColor(*colour);
  Validate();
  return 1;
}

XLONG CMultiEdit::SetFont(CFont* newFont, TRGBA* colour) {
  CEditBase::SetFont(newFont, colour);
  // A line drawn in a colour its font has no copy of would come out in the font's own colour.
  for (lines.First(); font && lines.Exists(); lines.Next())
    if (const TRGBA* c = static_cast<TRowEntry*>(lines.Get())->colour) font->CreateColor(*c);
  return 1;
}

XLONG CMultiEdit::AddNewLine() {
  // A view with no room for another row takes no new line.
  if (ViewFull()) return 0;
  char* cur = Current();
  if (!cur) return 0;
  const XLONG line = CurrentLine(), len = LineLength(line);
  if (column > 0) {
    // The text after the cursor starts the new line below.
    const XLONG at = std::min(column, len);
    if (!InsertRow(line + 1, NewRow(cur + at, len - at))) return 0;
    cur[at] = 0;
    GoTo(line + 1, 0);
  } else {
    // At column 0 an empty row goes in above, and the cursor follows its text down one line.
    if (!InsertRow(line, NewRow("", 0))) return 0;
    GoTo(line + 1, 0);
  }
  Relayout();
  return 1;
}

void CMultiEdit::Join(XLONG into, XLONG from) {
  TRowEntry* a = Row(into);
  TRowEntry* b = Row(from);
  if (!a || !b) return;
  const XLONG lenA = LineLength(into), lenB = LineLength(from);
  // What does not fit stays on the later line.
  const XLONG take = std::min(maxLineLength - lenA, lenB);
  memcpy(a->text + lenA, b->text, static_cast<size_t>(take));
  a->text[lenA + take] = 0;
  if (take == lenB) {
    RemoveRow(from);
  } else {
    memmove(b->text, b->text + take, static_cast<size_t>(lenB - take) + 1);
  }
}

XLONG CMultiEdit::DeleteLine(XLONG forward) {
  const XLONG line = CurrentLine();
  if (forward) {
    if (line + 1 >= lines.GetNumNodes()) return 0;
    // The join point is taken before joining, so the cursor lands where the two texts meet.
    const XLONG at = LineLength(line);
    Join(line, line + 1);
    GoTo(line, at);
  } else {
    // Joining backwards at the first line does nothing and returns 0.
    if (line < 1 || line >= lines.GetNumNodes()) return 0;
    const XLONG at = LineLength(line - 1);
    Join(line - 1, line);
    GoTo(line - 1, at);
  }
  Relayout();
  return 1;
}
