// CEdit: its own text buffer, keys, paste, mouse placement and drawing.
#include "corvex/gui/edit.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "corvex/core/error.h"
#include "corvex/core/globals.h"
#include "corvex/core/memory.h"
#include "corvex/gfx/font.h"
#include "corvex/gfx/screens/screen.h"
#include "corvex/gui/keyboard.h"
#include "corvex/gui/slider.h"
#include "corvex/gui/window.h"

// The qualified call runs CEdit's own Destroy, which frees the owned scroll bar, mask and line
// tables.
CEdit::~CEdit() { CEdit::Destroy(); }

XLONG CEdit::Create(XLONG newId, const char* newText, XLONG nx, XLONG ny, XLONG w, XLONG h,
                    XLONG newMaxLength, XLONG newFlags) {
  Begin(newId, nx, ny, w, h, newFlags);
  // The buffer is maxLength + 1 bytes.
  maxLength = std::clamp<XLONG>(newMaxLength, 0, INT_MAX - 1);
  cursorPos = firstVisible = firstLine = currentLine = 0;
  scrollRoom = 0;
  // Any bar from an earlier Create is freed first, so Create may be called again.
  FreeScrollBar(scrollBar);
  if (Wrapped()) {
    scrollBar = MakeScrollBar(id, x + w - SCROLL_WIDTH, y, SCROLL_WIDTH, h, 1, 1, 1, 1, 0);
    if (!scrollBar) return xError(XERR_NOMEM);
  }
  // This is cleared before Adopt, so the text goes into a fresh owned buffer and not into one an
  // earlier AllocBuffer gave.
  scriptBuffer = false;
  if (!Adopt(newText ? newText : "")) return 0;
  Relayout();
  return 1;
}

XLONG CEdit::ClearBuf() {
  if (text && textBufferSize > 0) text[0] = 0;
  cursorPos = firstVisible = firstLine = 0;
  Relayout();
  Validate();
  return 1;
}

XLONG CEdit::Capacity() const {
  if (!text || textBufferSize < 1) return 0;
  // For example, maxLength 10 with a 64-byte buffer gives 10, and with a 5-byte buffer gives 4.
  return std::min(maxLength, textBufferSize - 1);
}

XLONG CEdit::Length() const {
  if (!text || textBufferSize < 1) return 0;
  // strnlen stops at Capacity, so a text with no NUL within bounds is read no further.
  return static_cast<XLONG>(strnlen(text, static_cast<size_t>(Capacity())));
}

bool CEdit::Adopt(const char* from) {
  // With a buffer from AllocBuffer, the text is copied in place and cut at Capacity. memmove is
  // used because `from` may overlap the buffer.
  if (scriptBuffer && text) {
    const size_t n = strnlen(from, static_cast<size_t>(Capacity()));
    memmove(text, from, n);
    text[n] = 0;
    Validate();
    return true;
  }
  // Copied before the old buffer goes: `from` may be that buffer.
  char* fresh = static_cast<char*>(XALLOC(static_cast<size_t>(maxLength) + 1));
  if (!fresh) {
    xError(XERR_NOMEM);
    return false;
  }
  // The text is cut at maxLength bytes; with maxLength 3, "hello" is kept as "hel".
  const size_t n = strnlen(from, static_cast<size_t>(maxLength));
  memcpy(fresh, from, n);
  fresh[n] = 0;
  CControlBase::SetText(fresh);
  ownsText = 1;
  textBufferSize = maxLength + 1;
  return true;
}

XLONG CEdit::SetText(char* newText) {
  if (!Adopt(newText ? newText : "")) return 0;
  Relayout();
  return 1;
}

char* CEdit::AllocBuffer(XLONG size) {
  char* buffer = CControlBase::AllocBuffer(size);
  // Only a successful allocation makes Adopt write into this buffer from then on.
  scriptBuffer = buffer != nullptr;
  cursorPos = firstVisible = firstLine = 0;
  Relayout();
  return buffer;
}

XLONG CEdit::GetTextBufferSize() {
  if (!text || textBufferSize < 1) return 0;
  return std::min(textBufferSize, maxLength + 1);
}

char* CEdit::GetTextBuffer(XLONG redraw) {
  // Only redraw 1 marks the text as possibly rewritten; any other value just returns the buffer.
  if (redraw == 1) mayBeRewritten = true;
  return CControlBase::GetTextBuffer(redraw);
}

void CEdit::Resync() {
  CatchUp();
  ReportPending();
}

void CEdit::CatchUp() {
  if (!mayBeRewritten) return;
  mayBeRewritten = false;
  if (!text || textBufferSize < 1) return;
  // Whoever wrote may have left no NUL within the edit's bounds.
  text[Capacity()] = 0;
  // textHash is taken by Relayout, so a text the edit itself last laid out compares equal and
  // nothing changes.
  if (TextHash(text) == textHash) return;
  cursorPos = Length();
  changePending = true;
  Relayout();
  Validate();
}

void CEdit::ReportPending() {
  if (!changePending) return;
  changePending = false;
  ReportChange();
}

void CEdit::TimerHandler(XULONG interval) {
  // This catches up with any rewrite and reports it before the base class handles the timer.
  Resync();
  CEditBase::TimerHandler(interval);
}

void CEdit::Insert(char ch) {
  const XLONG len = Length();
  // Moves len - cursorPos + 1 bytes, NUL included. With "abc", cursor 1 and 'x', it moves "bc\0"
  // and gives "axbc". The caller checks Length() < Capacity() first.
  memmove(text + cursorPos + 1, text + cursorPos, static_cast<size_t>(len - cursorPos) + 1);
  text[cursorPos++] = ch;
}

void CEdit::Erase(XLONG at) {
  const XLONG len = Length();
  // Moves len - at bytes, NUL included. With "abc" and at 1, it moves "c\0" and gives "ac".
  memmove(text + at, text + at + 1, static_cast<size_t>(len - at));
}

XLONG CEdit::Key(const TQueueChar& key) {
  // Key releases are consumed without effect.
  if (!(key.flags & XKEYF_DOWN)) return 1;
  const XLONG len = Length();
  bool changed = false;
  switch (key.key) {
    case XKEY_BACKSPACE:
      if (!ReadOnly() && cursorPos > 0) {
        Erase(--cursorPos);
        changed = true;
      }
      break;
    case XKEY_DELETE:
      if (!ReadOnly() && cursorPos < len) {
        Erase(cursorPos);
        changed = true;
      }
      break;
    case XKEY_HOME:
      cursorPos = 0;
      break;
    case XKEY_END:
      cursorPos = len;
      break;
    case XKEY_LEFT:
      if (cursorPos > 0) cursorPos--;
      break;
    case XKEY_RIGHT:
      if (cursorPos < len) cursorPos++;
      break;
    case XKEY_UP:
    case XKEY_DOWN:
      if (Wrapped()) {
        MoveLine(key.key == XKEY_UP ? -1 : 1);
        break;
      }
      // On a single line, up and down go to the owner like any other key, and are inserted only if
      // their code lies in 32 to 255.
      [[fallthrough]];
    default:
      if (ReadOnly()) break;
      ReportKey(key);
      // The owner may have changed the text while it was told.
      if (key.key >= 32 && key.key <= 255 && Length() < Capacity()) {
        cursorPos = std::min(cursorPos, Length());
        Insert(static_cast<char>(key.key));
        changed = true;
      }
  }
  // Relayout runs after every key so the view follows cursor moves. Only an insertion or deletion
  // sends message 20.
  Relayout();
  if (changed) ReportChange();
  return 1;
}

XLONG CEdit::Scrolled(XLONG) {
  if (!scrollBar) return 0;
  ScrollTo(scrollBar->GetValue() - 1);
  return 1;
}

void CEdit::PlaceCursor(XLONG mx, XLONG my) {
  const char* s = Shown();
  const CRect area = TextArea();
  const XLONG len = Length();
  if (!Wrapped()) {
    cursorPos = IndexAt(s, firstVisible, len, mx - area.left);
  } else {
    // A click above the text clamps to row 0. A row past the last line puts the cursor at the end.
    const XLONG row = std::max<XLONG>(0, (my - area.top) / LinePitch());
    const XLONG line = firstLine + row;
    cursorPos =
        line >= lineCount ? len : IndexAt(s, lineStarts[line], LineEnd(line), mx - area.left);
  }
  Relayout();
}

const char* CEdit::Shown() {
  if (!text) return "";
  if (!(flags & CF_EDIT_PASSWORD)) return text;
  const XLONG len = Length();
  // The mask buffer only grows and is kept between calls. If allocation fails, the text is shown
  // as empty.
  if (starsSize < len + 1) {
    char* grown = static_cast<char*>(XALLOC(static_cast<size_t>(len) + 1));
    if (!grown) return "";
    if (stars) XFREE(stars);
    stars = grown;
    starsSize = len + 1;
  }
  memset(stars, '*', static_cast<size_t>(len));
  stars[len] = 0;
  return stars;
}

void CEdit::Relayout() {
  const XLONG len = Length();
  // The cursor is clamped to [0, len], and firstVisible never passes the cursor. Only this moves
  // firstVisible left.
  cursorPos = std::clamp<XLONG>(cursorPos, 0, len);
  firstVisible = std::clamp<XLONG>(firstVisible, 0, cursorPos);
  if (Wrapped())
    RelayoutWrapped();
  else
    RelayoutLine();
  // The hash is taken after layout and is the baseline CatchUp compares against.
  textHash = TextHash(text);
}

void CEdit::RelayoutLine() {
  const char* s = Shown();
  const CRect area = TextArea();
  const XLONG room = area.right - area.left + 1;
  // The first visible character moves right until the cursor and the caret fit.
  XLONG w = Width(s, firstVisible, cursorPos);
  // One character at a time, the text is dropped from the left, subtracting its advance, until the
  // span up to the cursor plus the caret fits the room.
  while (firstVisible < cursorPos && w + CaretWidth() > room)
    w -= Advance(static_cast<XUBYTE>(s[firstVisible++]));
  caretX = w;
  caretY = 0;
  currentLine = 0;
  lineCount = 1;
}

void CEdit::DrawContent(XLONG originX, XLONG originY) {
  CScreenBase* screen = ActiveScreen();
  if (!screen) return;
  CRect area = TextArea();
  area.Move(originX, originY);
  const char* s = Shown();
  // scrollRoom reserves space on the right while the wrapped scroll bar is shown.
  const XLONG w = area.right - area.left + 1 - scrollRoom, h = area.bottom - area.top + 1;
  if (w <= 0 || h <= 0) return;
  screen->PushClip();
  screen->SetSubClip(area.left, area.top, area.left + w - 1, area.bottom);
  if (font && s[firstVisible])
    font->Text(xTxtTarget(TXT_GUI), s + firstVisible, static_cast<XWORD>(area.left),
               static_cast<XWORD>(area.top), static_cast<XWORD>(w), static_cast<XWORD>(h),
               &textColor, nullptr, Wrapped() ? 0 : FONT_SINGLE_LINE);
  // With wrapping, the caret is drawn only while its line lies within the visible lines.
  if (!Wrapped() || (currentLine >= firstLine && currentLine < firstLine + VisibleLines()))
    DrawCaret(area.left + caretX, area.top + caretY);
  screen->PopClip();
}

XLONG CEdit::Draw(XLONG originX, XLONG originY, XLONG layer) {
  // Owners hear of a rewrite at the next event, not from inside the drawing.
  CatchUp();
  return CEditBase::Draw(originX, originY, layer);
}

XLONG CEdit::SetSize(XLONG w, XLONG h) {
  CControlBase::SetSize(w, h);
  if (scrollBar) {
    // The bar is moved to the new right edge, using the new width.
    scrollBar->SetPos(x + w - SCROLL_WIDTH, y);
    ResizeScrollBar(scrollBar, SCROLL_WIDTH, h);
  }
  Relayout();
  return 1;
}

XLONG CEdit::Destroy() {
  // The pointers are nulled and the counts zeroed, so a second call, as from the destructor after
  // an explicit Destroy, frees nothing again. lineEnds is freed through lineStarts.
  FreeScrollBar(scrollBar);
  if (stars) XFREE(stars);
  stars = nullptr;
  starsSize = 0;
  if (lineStarts) XFREE(lineStarts);
  lineStarts = lineEnds = nullptr;
  linesSize = 0;
  lineCount = 0;
  scriptBuffer = false;
  cursorPos = firstVisible = firstLine = currentLine = 0;
  return CEditBase::Destroy();
}
