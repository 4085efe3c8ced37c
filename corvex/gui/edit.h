#pragma once
// Text entry: CEdit, one text shown on one line (scrolled sideways) or word-wrapped with a
// vertical scroll bar, optionally masked for passwords; CMultiEdit, a list of separate lines
// edited like a small text editor. Both blink a caret and take keys only while focused.
#include "corvex/core/llist.h"
#include "corvex/gui/control.h"

class CSlider;
struct TQueueChar;

// Edit flags.
enum : XLONG {
  CF_EDIT_WRAP = 0x2000,        // CEdit: word-wrapped lines with a vertical scroll bar
  CF_EDIT_READONLY = 0x4000,    // no insertion or deletion; cursor keys still work
  CF_EDIT_VSCROLL = 0x20000,    // CMultiEdit: vertical scroll bar
  CF_EDIT_HSCROLL = 0x40000,    // CMultiEdit: horizontal scroll bar
  CF_EDIT_PASSWORD = 0x200000,  // CEdit: shown and measured as one "*" per character
  CF_EDIT_CUTCHAR = 0x400000,   // CMultiEdit: SetTextBuffer breaks long lines at the character
};

// Sent by CEdit to its owner after every insertion or deletion.
enum : XLONG { GUIMSG_CHANGED = 20 };

// An edit reports a key it passes on as message 0 whose fourth argument packs the key record:
// the key code in the low 16 bits, the record's flags in the high 16.
inline XLONG xEditKeyReport(XUWORD key, XULONG keyFlags) {
  return static_cast<XLONG>(static_cast<XULONG>(key) | (keyFlags & 0xFFFF) << 16);
}
inline XUWORD xEditReportKey(XLONG report) { return static_cast<XUWORD>(report & 0xFFFF); }
inline XULONG xEditReportFlags(XLONG report) { return static_cast<XULONG>(report) >> 16; }

// What both edits share: focus, the caret and its timer, pressing with the mouse, the frame.
class CORVEX_API CEditBase : public CControlBase {
public:
  CEditBase() { widerReach = 1; }
  static constexpr XLONG SCROLL_WIDTH = 13;
  static constexpr XULONG CARET_MS = 200;

  void TimerHandler(XULONG interval) override;
  // Keys (while editing), the scroll bars' message 14, mouse and focus.
  XLONG GuiMsgHandler(XLONG message, XLONG x, XLONG y, XPTR data, void* extra) override;
  // Scrolls the lines by the upright scroll bar while the pointer is over the text.
  XLONG Wheel(XLONG mx, XLONG my, XLONG steps) override;
  // A new font changes the layout.
  XLONG SetFont(CFont* font, TRGBA* colour) override;
  XLONG SetState(XLONG state) override;
  XLONG Draw(XLONG originX, XLONG originY, XLONG layer) override;
  // The edit's border in colour set `set`.
  void DrawExtruded(XLONG originX, XLONG originY, const TCntrlColor* set);
  XLONG SetPos(XLONG x, XLONG y) override;
  XLONG SetParent(XLONG windowId, CWindowBase* window) override;
  XLONG Validate() override;
  XLONG Validate(CRect* area, XLONG flag) override;
  // With the scroll bars.
  CRect ValidateReach() override;
  XLONG ClearClipListIndex() override;
  XLONG Destroy() override;

  XLONG focus = 0;
  XLONG focusRequested = 0;  // the value focus takes at the end of the current event
  XLONG caretPhase = 0;
  CBitmap* caret = nullptr;

protected:
  // The common part of Create: geometry, flags, bevel, looks and the caret timer.
  void Begin(XLONG id, XLONG x, XLONG y, XLONG width, XLONG height, XLONG flags);
  // Messages 8 (mouse) and 16 (focus); other numbers return 0.
  XLONG FocusAndMouse(XLONG message, XLONG mx, XLONG my, XPTR data, void* extra);
  // Keys are taken only while editing with the focus.
  bool Editing() const { return state == CS_HOVER && focus; }
  bool ReadOnly() const { return (flags & CF_EDIT_READONLY) != 0; }
  // The area text is laid out in, relative to the window: inside the bevel and one pixel.
  CRect TextArea() const { return Inset(width, height); }
  // The control's first w x h pixels less the bevel and one pixel.
  CRect Inset(XLONG w, XLONG h) const;
  XLONG CaretWidth() const;
  // Pixel advance of one byte of text in the control's font, and of text[from, to).
  XLONG Advance(XUBYTE ch) const;
  XLONG Width(const char* s, XLONG from, XLONG to) const;
  // The first index from `first` whose advance sum reaches `dx` pixels, at most `end`.
  XLONG IndexAt(const char* s, XLONG first, XLONG end, XLONG dx) const;
  // Text line height in pixels, at least 1.
  XLONG FontHeight() const;
  // Message 0 to the owner's callback with the key record packed in the fourth argument.
  void ReportKey(const TQueueChar& key);
  // Message 20 to the owner's callback.
  void ReportChange();
  // FNV-1a of a text, to see whether a caller rewrote it.
  static XULONG TextHash(const char* s);
  // Draws the caret with its top-left at (sx, sy) on the screen, when focused and in phase.
  void DrawCaret(XLONG sx, XLONG sy);
  // The scroll bars the edit owns (null entries skipped).
  virtual CSlider* ScrollBar(int index) const = 0;
  // Whether a scroll bar takes part in input and drawing now.
  virtual bool ScrollBarShown(int index) const = 0;
  // Moves the text cursor to the character under (mx, my), window coordinates.
  virtual void PlaceCursor(XLONG mx, XLONG my) = 0;
  // The text and caret, drawn inside the frame.
  virtual void DrawContent(XLONG originX, XLONG originY) = 0;
  // Lays the text out again after a change of font or size.
  virtual void Reflow() = 0;
  // One key event, taken while editing.
  virtual XLONG Key(const TQueueChar& key) = 0;
  // Scroll bar `barId` moved.
  virtual XLONG Scrolled(XLONG barId) = 0;
  // Catches up with a text a caller rewrote through GetTextBuffer(1).
  virtual void Resync() = 0;
  void FreeScrollBar(CSlider*& bar);
  // The same scroll bar at a new size.
  void ResizeScrollBar(CSlider*& bar, XLONG w, XLONG h);
  // A new scroll bar reporting to this control as `system`; null on failure.
  CSlider* MakeScrollBar(XLONG barId, XLONG x, XLONG y, XLONG w, XLONG h, XLONG min, XLONG max,
                         XLONG value, XLONG page, XLONG flags);

private:
  // The focus change at the end of a mouse or focus event.
  void ApplyFocus();
};

class CORVEX_API CEdit : public CEditBase {
public:
  CEdit() = default;
  ~CEdit() override;

  using CControlBase::Create;
  // Copies `text` into a buffer of maxLength + 1 bytes the edit owns.
  XLONG Create(XLONG id, const char* text, XLONG x, XLONG y, XLONG width, XLONG height,
               XLONG maxLength, XLONG flags);
  // Empties the text; cursor and first visible character 0.
  XLONG ClearBuf();

  void TimerHandler(XULONG interval) override;
  XLONG Destroy() override;
  XLONG SetSize(XLONG w, XLONG h) override;
  // Copied into the owned buffer (the one AllocBuffer gave, when it did), cut to fit.
  XLONG SetText(char* text) override;
  char* AllocBuffer(XLONG size) override;
  // min(buffer size, maxLength + 1): what a paste may fill.
  XLONG GetTextBufferSize() override;
  // With redraw 1 the caller may rewrite the text: the edit reads it again before its next use.
  char* GetTextBuffer(XLONG redraw) override;
  XLONG Draw(XLONG originX, XLONG originY, XLONG layer) override;

  // Bytes the text may hold: min(maxLength, buffer size - 1).
  XLONG Capacity() const;
  XLONG Length() const;

  XLONG maxLength = 0;
  XLONG firstVisible = 0;        // index of the first character shown
  XLONG caretX = 0, caretY = 0;  // relative to the text area
  XLONG currentLine = 0;         // wrapped line of the cursor, 0-based
  XLONG cursorPos = 0;           // index in the text
  CSlider* scrollBar = nullptr;  // owned; only with CF_EDIT_WRAP
  XLONG scrollRoom = 0;          // SCROLL_WIDTH while the wrapped text is taller than the view
  XLONG lineCount = 0;           // wrapped lines
  XLONG firstLine = 0;           // first visible wrapped line, 0-based

protected:
  CSlider* ScrollBar(int index) const override { return index == 0 ? scrollBar : nullptr; }
  bool ScrollBarShown(int index) const override { return index == 0 && scrollBar && scrollRoom; }
  void PlaceCursor(XLONG mx, XLONG my) override;
  void DrawContent(XLONG originX, XLONG originY) override;
  void Reflow() override { Relayout(); }
  XLONG Key(const TQueueChar& key) override;
  XLONG Scrolled(XLONG barId) override;
  // The cursor goes to the end of a rewritten text; message 20 follows at the next event.
  void Resync() override;

private:
  bool Wrapped() const { return (flags & CF_EDIT_WRAP) != 0; }
  // Replaces the text by `from`, cut to fit; a fresh buffer unless AllocBuffer gave one.
  bool Adopt(const char* from);
  void Insert(char ch);
  void Erase(XLONG at);
  // Resync without the report.
  void CatchUp();
  void ReportPending();
  // The text as shown: the text itself, or as many asterisks.
  const char* Shown();
  // After every change: the first visible character, wrapped lines, view and caret.
  void Relayout();
  void RelayoutLine();
  void RelayoutWrapped();
  // Wrapped lines of the shown text at `width`: their starts and ends, in `lineStarts`.
  XLONG BreakLines(XLONG width);
  XLONG LineOf(XLONG index) const;
  // The last index a cursor on wrapped line `line` may take.
  XLONG LineEnd(XLONG line) const;
  XLONG VisibleLines() const;
  XLONG LinePitch() const;
  bool GrowLines(XLONG n);
  void UpdateScrollBar();
  void ScrollTo(XLONG line);
  void MoveLine(XLONG delta);

  bool scriptBuffer = false;  // the buffer came from AllocBuffer
  bool mayBeRewritten = false;
  bool changePending = false;  // a rewrite seen, not yet reported
  XULONG textHash = 0;         // of the text as the edit last left it
  char* stars = nullptr;       // owned: the password mask
  XLONG starsSize = 0;
  XLONG* lineStarts = nullptr;  // owned: lineCount + 1 entries, then the ends
  XLONG* lineEnds = nullptr;
  XLONG linesSize = 0;
};

// One line of a CMultiEdit.
struct CORVEX_API TRowEntry {
  XLONG reserved[2] = {0, 0};
  char* text = nullptr;     // maxLineLength + 1 bytes, owned
  TRGBA* colour = nullptr;  // null: the control's text colour; not owned
};

class CORVEX_API CMultiEdit : public CEditBase {
public:
  static constexpr XLONG VSCROLL_ID = 100, HSCROLL_ID = 200;

  CMultiEdit() = default;
  ~CMultiEdit() override;

  using CControlBase::Create;
  XLONG Create(XLONG id, const char* text, XLONG x, XLONG y, XLONG width, XLONG height,
               XLONG maxLineLength, XLONG flags);
  // Replaces all lines; 0 when the view filled up without a vertical scroll bar.
  XLONG SetTextBuffer(const char* text);
  // All lines, each followed by "\n", in a new block the caller frees; 0 when out of memory.
  XLONG GetTextBuffer(char*& out);
  using CControlBase::GetTextBuffer;
  // 1-based lines; 0 (or null) when the line does not exist.
  XLONG SetTextOnLine(XLONG line, const char* text);
  char* GetTextOnLine(XLONG line);
  XLONG SetTextColorOnLine(XLONG line, TRGBA* colour);
  TRowEntry* GetLineEntry(XLONG line);
  XLONG KillText();
  // 0-based line; keepView keeps the first visible line.
  XLONG SetLine(XLONG line, XLONG keepView);
  XLONG AddNewLine();
  XLONG DeleteLine(XLONG forward);
  XLONG KeyUp();
  XLONG KeyDown();

  XLONG Destroy() override;
  XLONG SetSize(XLONG w, XLONG h) override;
  // The lines' colours are prepared in the new font too, as the text colour is.
  XLONG SetFont(CFont* font, TRGBA* colour) override;
  // The multi-edit's lines own their text: these replace the whole text or keep the line.
  XLONG SetText(char* text) override;
  char* AllocBuffer(XLONG size) override;
  // The current line: maxLineLength + 1 bytes, so a paste replaces it.
  XLONG GetTextBufferSize() override;
  char* GetTextBuffer(XLONG redraw) override;

  XLONG NumLines() const { return lines.GetNumNodes(); }
  XLONG CurrentLine() const { return firstLine + cursorRow; }

  XLONG firstLine = 0;  // first visible line, 0-based
  XLONG cursorRow = 0;  // row of the cursor in the view
  XLONG visibleLines = 0;
  XLONG column = 0;
  XLONG maxLineLength = 0;
  XLONG firstColumn = 0;
  CSlider* vScroll = nullptr;  // owned
  CSlider* hScroll = nullptr;  // owned
  XLONG viewWidth = 0, viewHeight = 0;
  CLList lines;  // TRowEntry*, owned

protected:
  CSlider* ScrollBar(int index) const override;
  bool ScrollBarShown(int index) const override { return ScrollBar(index) != nullptr; }
  void PlaceCursor(XLONG mx, XLONG my) override;
  void DrawContent(XLONG originX, XLONG originY) override;
  void Reflow() override;
  XLONG Key(const TQueueChar& key) override;
  XLONG Scrolled(XLONG barId) override;
  // The column goes to the end of a rewritten current line.
  void Resync() override;

private:
  TRowEntry* Row(XLONG index);
  char* Current();
  XLONG LineLength(XLONG index);
  TRowEntry* NewRow(const char* from, XLONG n);
  static void FreeRow(TRowEntry* row);
  // Inserts `row` as line `index` (0-based; NumLines appends); false when out of memory.
  bool InsertRow(XLONG index, TRowEntry* row);
  void RemoveRow(XLONG index);
  // Appends the lines of one paragraph, broken to the view; false when the view is full.
  bool AddParagraph(const char* from, XLONG n);
  bool ViewFull() const;
  // Appends line `from` to line `into` as far as it fits; the rest stays on line `from`.
  void Join(XLONG into, XLONG from);
  // The text area of the view, relative to the window, and its width.
  CRect ViewArea() const;
  XLONG ViewRoom() const;
  XLONG ViewLines() const;
  // The cursor on `line`, clamped, and the view moved by as little as shows it.
  void GoTo(XLONG line, XLONG col);
  // After every change: first visible column, scroll bars, view.
  void Relayout();
  void PointText();

  bool mayBeRewritten = false;
  XULONG lineHash = 0;  // of the current line as the edit last left it
};
