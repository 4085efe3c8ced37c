// CEdit with word-wrapped lines: the lines as the font breaks them, the view that follows the
// cursor, and the vertical scroll bar.
#include <algorithm>

#include "corvex/core/memory.h"
#include "corvex/gfx/font.h"
#include "corvex/gfx/screens/screen.h"
#include "corvex/gui/edit.h"
#include "corvex/gui/slider.h"

// With no line feed in the font, the pitch falls back to FontHeight, which is never 0.
XLONG CEdit::LinePitch() const {
  // Wrapped lines advance by the font's line feed.
  return font && font->lineHeight ? font->lineHeight : FontHeight();
}

XLONG CEdit::VisibleLines() const {
  const CRect area = TextArea();
  // Counts whole lines only, and at least one: an area 100 pixels tall with a pitch of 12 holds 8.
  return std::max<XLONG>(1, (area.bottom - area.top + 1) / LinePitch());
}

bool CEdit::GrowLines(XLONG n) {
  // Capacity at least doubles, so linesSize 4 and n 5 give 8. Starts and ends share one
  // allocation, with ends in its second half, so freeing lineStarts frees both. On failure the old
  // arrays are kept and false is returned.
  if (n <= linesSize) return true;
  const XLONG size = std::max(n, 2 * linesSize);
  XLONG* fresh = static_cast<XLONG*>(XALLOC(sizeof(XLONG) * 2 * static_cast<size_t>(size)));
  if (!fresh) return false;
  if (lineStarts) {
    std::copy(lineStarts, lineStarts + linesSize, fresh);
    std::copy(lineEnds, lineEnds + linesSize, fresh + size);
    XFREE(lineStarts);
  }
  lineStarts = fresh;
  lineEnds = fresh + size;
  linesSize = size;
  return true;
}

XLONG CEdit::BreakLines(XLONG wrapWidth) {
  const char* s = Shown();
  const XLONG len = Length();
  const XWORD w = static_cast<XWORD>(std::clamp<XLONG>(wrapWidth, 1, 0x7FFF));
  XLONG n = 0;
  // Lines are asked for by 1-based number until the font finds no more. Without a font, the whole
  // text is one line.
  for (XLONG line = 1; line < 0x7FFF; line++) {
    XLONG start = 0, end = len;
    if (font) {
      TTextInfo info;
      if (!font->GetLineIndex(s, w, -1, line, &info, 0)) break;
      // Positions come back in 16 bits: keep them ordered and inside the text.
      start = static_cast<XUWORD>(info.start);
      end = static_cast<XUWORD>(info.end);
    } else if (line > 1) {
      break;
    }
    if (!GrowLines(n + 1)) break;
    // A start never goes back before the previous line's start, and each end lies between its
    // start and the text length.
    start = std::clamp(start, n ? lineStarts[n - 1] : 0, len);
    lineStarts[n] = start;
    lineEnds[n] = std::clamp(end, start, len);
    n++;
  }
  return n;
}

XLONG CEdit::LineOf(XLONG index) const {
  XLONG line = 0;
  while (line + 1 < lineCount && lineStarts[line + 1] <= index) line++;
  return line;
}

XLONG CEdit::LineEnd(XLONG line) const {
  if (line + 1 >= lineCount) return Length();
  // A cursor at the next line's start would stand on the next line.
  return std::max(lineStarts[line], std::min(lineEnds[line], lineStarts[line + 1] - 1));
}

void CEdit::RelayoutWrapped() {
  const CRect area = TextArea();
  const XLONG room = area.right - area.left + 1;
  const XLONG visible = VisibleLines();
  scrollRoom = 0;
  lineCount = BreakLines(room);
  // Text too tall for the area is broken again, narrower by SCROLL_WIDTH, to leave room for the
  // bar. The narrower break is not checked again.
  if (lineCount > visible) {
    scrollRoom = SCROLL_WIDTH;
    lineCount = BreakLines(room - SCROLL_WIDTH);
  }
  // When no line storage could be had, the view resets to an empty layout.
  if (!lineStarts) {
    lineCount = 0;
    caretX = caretY = currentLine = firstLine = firstVisible = 0;
    return;
  }
  currentLine = LineOf(cursorPos);
  if (currentLine < firstLine) firstLine = currentLine;
  if (currentLine >= firstLine + visible) firstLine = currentLine - visible + 1;
  firstLine = std::clamp<XLONG>(firstLine, 0, std::max<XLONG>(0, lineCount - visible));
  firstVisible = lineStarts[firstLine];
  // caretX is the pixel width from the line's start to the cursor; caretY is pixels below the
  // first visible line.
  caretX = Width(Shown(), lineStarts[currentLine], cursorPos);
  caretY = (currentLine - firstLine) * LinePitch();
  UpdateScrollBar();
}

void CEdit::UpdateScrollBar() {
  if (!scrollBar) return;
  // The bar counts lines from 1, so its value is firstLine + 1 and its page is the visible line
  // count.
  scrollBar->SetRange(1, std::max<XLONG>(lineCount, 1), VisibleLines());
  scrollBar->SetValue(firstLine + 1);
}

void CEdit::ScrollTo(XLONG line) {
  if (!lineStarts || lineCount < 1) return;
  // Scrolling leaves the cursor's line alone, so caretY can fall outside the view, and is negative
  // when that line is above it.
  firstLine = std::clamp<XLONG>(line, 0, std::max<XLONG>(0, lineCount - VisibleLines()));
  firstVisible = lineStarts[firstLine];
  caretY = (currentLine - firstLine) * LinePitch();
  // Without a background fill the old lines are not painted over, so the control's screen
  // rectangle is queued for clearing first.
  if (flags & (CF_NO_BACKGROUND | CF_TRANSLUCENT)) {
    if (CScreenBase* screen = ActiveScreen()) {
      XLONG wx, wy;
      WindowOrigin(wx, wy);
      const CRect r = ScreenRect(wx, wy);
      screen->AddClearAreaGui(r.left, r.top, r.right, r.bottom);
    }
  }
  Validate();
}

void CEdit::MoveLine(XLONG delta) {
  const XLONG target = currentLine + delta;
  if (!lineStarts || target < 0 || target >= lineCount) return;
  // The column kept is a character offset, not pixels. An offset of 3 from line start 10 moves to
  // 25 on a line starting at 22, or to that line's end if the line is shorter. Targets outside the
  // lines are ignored.
  const XLONG offset = cursorPos - lineStarts[currentLine];
  cursorPos = std::min(lineStarts[target] + offset, LineEnd(target));
}
