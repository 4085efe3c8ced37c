// What both edit controls share: focus and pressing with the mouse, the caret, measuring text in
// the control's font, the frame, and the scroll bars they own.
#include <algorithm>

#include "corvex/core/globals.h"
#include "corvex/gfx/bitmap.h"
#include "corvex/gfx/font.h"
#include "corvex/gfx/screens/screen.h"
#include "corvex/gui/edit.h"
#include "corvex/gui/keyboard.h"
#include "corvex/gui/slider.h"
#include "corvex/gui/winctrl.h"
#include "corvex/gui/window.h"

// Every edit control takes focus whatever newFlags hold. The default colours, text cursor and
// caret bitmap are taken only when a window controller exists. The caret timer is added once here.
void CEditBase::Begin(XLONG newId, XLONG nx, XLONG ny, XLONG w, XLONG h, XLONG newFlags) {
  BeginCreate(newId, nx, ny, w, h, newFlags | CF_TAKES_FOCUS, 0);
  pressSource = 0;
  focus = focusRequested = caretPhase = 0;
  if (CWinCtrl* wc = glb ? glb->winCtrl : nullptr) {
    TakeDefaults(wc->buttonColors, &wc->textCursor, nullptr);
    caret = wc->caretBitmap;
  }
  AddTimer(CARET_MS);
}

void CEditBase::TimerHandler(XULONG interval) {
  if (interval == CARET_MS) {
    // Each caret tick flips the phase, so the caret blinks with a period of two ticks, and
    // DrawCaret shows it only in phase 1.
    caretPhase ^= 1;
    // A focused control outside the normal state is validated on each tick, so the blink gets
    // redrawn.
    if (focus && state != CS_NORMAL) Validate();
  }
  // The caret's timer must not step a state animation of another interval.
  const int slot = StateSlot(state);
  if (interval != CARET_MS || (slot >= 0 && anims[slot] && anims[slot]->interval == interval))
    CControlBase::TimerHandler(interval);
}

XLONG CEditBase::SetFont(CFont* newFont, TRGBA* colour) {
  CControlBase::SetFont(newFont, colour);
  // The wrapped lines and the caret position are measured in the font, so they are laid out again
  // after the base class swaps the font.
  Reflow();
  return 1;
}

XLONG CEditBase::SetState(XLONG newState) {
  // Going back to normal drops focus at once, so the caret stops drawing. Only the normal,
  // disabled and hidden states reach the scroll bars; hover and pressed stay with the edit control
  // alone.
  if (newState == CS_NORMAL) focus = focusRequested = 0;
  if (newState == CS_NORMAL || newState == CS_DISABLED || newState == CS_HIDDEN)
    for (int i = 0; i < 2; i++)
      if (CSlider* bar = ScrollBar(i)) bar->SetState(newState);
  return CControlBase::SetState(newState);
}

XLONG CEditBase::FocusAndMouse(XLONG message, XLONG mx, XLONG my, XPTR data, void* extra) {
  if (message == GUIMSG_FOCUS) {
    // Only data 1 grants focus and any other value removes it. The next state follows: hover with
    // focus, normal without.
    focusRequested = data == 1 ? 1 : 0;
    nextState = focusRequested ? CS_HOVER : CS_NORMAL;
    ApplyFocus();
    return 1;
  }
  if (message != GUIMSG_MOUSE) return 0;
  for (int i = 0; i < 2; i++) {
    CSlider* bar = ScrollBar(i);
    // Shown scroll bars see the mouse first. When one takes it, the control shows the bar's cursor
    // and disarms its own press, so the button must be seen up over the text again before a press
    // there counts.
    if (bar && ScrollBarShown(i) && bar->GuiMsgHandler(message, mx, my, data, extra)) {
      cursor = bar->cursor;
      pressSource = 0;
      return 1;
    }
  }
  const bool down = (data & 1) != 0;
  XLONG result = 0;
  if (mouseArea.IsPntInRect(mx, my)) {
    result = 1;
    if (glb && glb->winCtrl) cursor = &glb->winCtrl->textCursor;
    if (state != CS_PRESSED) nextState = CS_HOVER;
    // pressSource 1 arms the control: the button has been seen up over it. A press that starts
    // elsewhere and is dragged in therefore does not count.
    if (pressSource == 0 && !down) {
      pressSource = 1;
    } else if (pressSource == 1 && down && state != CS_PRESSED) {
      // An armed press takes focus, reports GUIMSG_PRESSED and moves the text cursor to the click
      // point.
      focusRequested = 1;
      // The window tells every control of the new focus (message 16) before the press shows.
      if (parent) parent->SetFocus(this);
      nextState = CS_PRESSED;
      Notify(GUIMSG_PRESSED);
      PlaceCursor(mx, my);
    } else if (!down && state == CS_PRESSED) {
      // A release inside after a press goes back to hover and reports the release; a release
      // outside reports nothing.
      nextState = CS_HOVER;
      Notify(GUIMSG_RELEASED);
    }
  } else {
    // Outside the area, a release disarms the control. A press that is still held keeps it pressed
    // while dragged out, until the button comes up.
    if (pressSource == 1 && !down) pressSource = 0;
    if (state == CS_PRESSED) {
      if (!down) nextState = CS_HOVER;
    } else if (down) {
      // A press elsewhere ends the editing.
      pressSource = 0;
      focusRequested = 0;
      nextState = CS_NORMAL;
    }
  }
  // Every mouse message ends by applying any focus change. The result is 1 only when the point was
  // inside the mouse area or a scroll bar took it.
  ApplyFocus();
  return result;
}

void CEditBase::ApplyFocus() {
  // Work is done only when the requested focus differs from the current one; the Invalidate below
  // runs on every call.
  if (focusRequested != focus) {
    CScreenBase* screen = ActiveScreen();
    // When focus changes, the control is not translucent and it stays hover or pressed, its screen
    // rectangle is handed to the screen for clearing before the redraw.
    if (screen && !(flags & CF_TRANSLUCENT) && nextState != CS_NORMAL) {
      XLONG wx, wy;
      WindowOrigin(wx, wy);
      const CRect r = ScreenRect(wx, wy);
      screen->AddClearAreaGui(r.left, r.top, r.right, r.bottom);
    }
    Validate();
    focus = focusRequested;
  }
  Invalidate();
}

XLONG CEditBase::GuiMsgHandler(XLONG message, XLONG mx, XLONG my, XPTR data, void* extra) {
  // Disabled and hidden controls answer no message. Resync runs before any other message is looked
  // at, even one that then returns 0.
  if (state == CS_DISABLED || state == CS_HIDDEN) return 0;
  Resync();
  switch (message) {
    case GUIMSG_KEY: {
      const TQueueChar* key = reinterpret_cast<const TQueueChar*>(data);
      // Keys reach Key only while Editing() holds; a null key pointer is refused.
      if (!key || !Editing()) return 0;
      return Key(*key);
    }
    case GUIMSG_VALUE:
      // A scroll bar reports with this control's id as its messaging system.
      return data == id ? Scrolled(my) : 0;
    case GUIMSG_MOUSE:
    case GUIMSG_FOCUS:
      return FocusAndMouse(message, mx, my, data, extra);
    default:
      return 0;
  }
}

XLONG CEditBase::Wheel(XLONG mx, XLONG my, XLONG steps) {
  // The wheel works only over an enabled, shown control and drives the first shown vertical scroll
  // bar. Steps are negated and scaled, so 2 steps scroll by -2 * CSlider::WHEEL_ROWS; with no such
  // bar the result is 0.
  if (state == CS_DISABLED || state == CS_HIDDEN || !mouseArea.IsPntInRect(mx, my)) return 0;
  for (int i = 0; i < 2; i++) {
    CSlider* bar = ScrollBar(i);
    if (bar && ScrollBarShown(i) && !(bar->GetFlags() & CF_SLIDER_HORIZONTAL)) {
      Resync();
      return bar->Scroll(-steps * CSlider::WHEEL_ROWS);
    }
  }
  return 0;
}

CRect CEditBase::Inset(XLONG w, XLONG h) const {
  CRect r;
  r.SetXYWH(x, y, w, h);
  // The text area sits inside the bevel plus a one-pixel margin. With bevel 2 and w 100 it is
  // shrunk by 3 on every side, leaving 94.
  const XLONG inset = ((flags & CF_BEVEL) ? bevelSize : 0) + 1;
  r.Inflate(-inset, -inset);
  return r;
}

// The caret is at least one pixel wide, with or without a bitmap.
XLONG CEditBase::CaretWidth() const { return caret && caret->width > 0 ? caret->width : 1; }

XLONG CEditBase::Advance(XUBYTE ch) const {
  // Without a font, or for a code past the letter table, the advance is 0. A glyph advances by its
  // width plus the font's spacing; FONT_RIGHT and FONT_LEFT entries move forward or back by their
  // value.
  if (!font || ch >= CFont::LETTERS) return 0;
  const TCharData& l = font->letters[ch];
  switch (l.kind) {
    case FONT_GLYPH:
      return l.width + font->spacing;
    case FONT_RIGHT:
      return l.value;
    case FONT_LEFT:
      return -static_cast<XLONG>(l.value);
    default:
      return 0;
  }
}

XLONG CEditBase::Width(const char* s, XLONG from, XLONG to) const {
  XLONG w = 0;
  // Sums the advances of s[from, to); to at or below from gives 0.
  for (XLONG i = from; i < to; i++) w += Advance(static_cast<XUBYTE>(s[i]));
  return w;
}

XLONG CEditBase::IndexAt(const char* s, XLONG first, XLONG end, XLONG dx) const {
  XLONG i = first, sum = 0;
  while (i < end && sum < dx) sum += Advance(static_cast<XUBYTE>(s[i++]));
  return i;
}

// Never 0, so line pitches and divisions built on it stay valid.
XLONG CEditBase::FontHeight() const { return font && font->height ? font->height : 1; }

XULONG CEditBase::TextHash(const char* s) {
  XULONG h = 2166136261u;
  // Each byte is folded in by xor and then multiply, wrapping in XULONG. A null or empty string
  // returns the starting value.
  for (; s && *s; s++) h = (h ^ static_cast<XUBYTE>(*s)) * 16777619u;
  return h;
}

void CEditBase::ReportKey(const TQueueChar& key) {
  // Both reports go through the window controller to the owning window, carrying this control's
  // id; with no controller they are dropped.
  if (CWinCtrl* wc = glb ? glb->winCtrl : nullptr)
    wc->SendMessageA(GUIMSG_KEY, ownerId, id, xEditKeyReport(key.key, key.flags), nullptr);
}

void CEditBase::ReportChange() {
  if (CWinCtrl* wc = glb ? glb->winCtrl : nullptr)
    wc->SendMessageA(GUIMSG_CHANGED, ownerId, id, 0, nullptr);
}

void CEditBase::DrawCaret(XLONG sx, XLONG sy) {
  CScreenBase* screen = ActiveScreen();
  // Drawn only while focused and in the visible blink phase. Without a bitmap, the caret is a
  // vertical line as tall as the font, in the text colour.
  if (!screen || !focus || !caretPhase) return;
  if (caret)
    screen->DrawBitmapScreenGui(caret, 0, 0, sx, sy, caret->width, caret->height, 1, 0);
  else
    screen->DrawLine(sx, sy, sx, sy + FontHeight() - 1, textColor);
}

void CEditBase::DrawExtruded(XLONG originX, XLONG originY, const TCntrlColor* set) {
  // A raised bevel on the control's screen rectangle, outlined when CF_OUTLINED is set.
  DrawBevel(ScreenRect(originX, originY), bevelSize, set, BEVEL_INK_RAISED,
            (flags & CF_OUTLINED) != 0);
}

XLONG CEditBase::Draw(XLONG originX, XLONG originY, XLONG layer) {
  return DrawWith(originX, originY, layer, [&](CScreenBase*) {
    // Layers go background, bevel, bitmap, text, and then the shown scroll bars, so the bars sit
    // over the text. A state without a colour slot fills with a null set.
    if (state == CS_HIDDEN) return;
    const int slot = StateSlot(state);
    TCntrlColor* set = slot < 0 ? nullptr : colors[slot];
    FillBackground(ScreenRect(originX, originY), set, 2);
    if (flags & CF_BEVEL) DrawExtruded(originX, originY, set);
    if ((flags & CF_BITMAP) && slot >= 0) DrawBitmap(bitmaps[slot], originX, originY);
    DrawContent(originX, originY);
    for (int i = 0; i < 2; i++)
      if (ScrollBarShown(i)) ScrollBar(i)->Draw(originX, originY, layer);
  });
}

XLONG CEditBase::SetPos(XLONG nx, XLONG ny) {
  for (int i = 0; i < 2; i++) {
    if (CSlider* bar = ScrollBar(i)) {
      XLONG bx, by;
      bar->GetPos(bx, by);
      // Each bar moves by the control's offset. This must come before the base call, which
      // overwrites the x and y the offset is taken from.
      bar->SetPos(bx + nx - x, by + ny - y);
    }
  }
  return CControlBase::SetPos(nx, ny);
}

XLONG CEditBase::SetParent(XLONG windowId, CWindowBase* window) {
  for (int i = 0; i < 2; i++)
    if (CSlider* bar = ScrollBar(i)) bar->SetParent(windowId, window);
  return CControlBase::SetParent(windowId, window);
}

XLONG CEditBase::Validate() {
  // The scroll bars are validated along with the control. This overload always returns 1, while
  // the area form returns the base result.
  CControlBase::Validate();
  for (int i = 0; i < 2; i++)
    if (CSlider* bar = ScrollBar(i)) bar->Validate();
  return 1;
}

XLONG CEditBase::Validate(CRect* area, XLONG flag) {
  const XLONG result = CControlBase::Validate(area, flag);
  for (int i = 0; i < 2; i++)
    if (CSlider* bar = ScrollBar(i)) bar->Validate(area, flag);
  return result;
}

CRect CEditBase::ValidateReach() {
  CRect r = CControlBase::ValidateReach();
  for (int i = 0; i < 2; i++)
    if (CSlider* bar = ScrollBar(i)) {
      CRect b = bar->ValidateReach();
      // The reach grows to cover the control and every bar it has.
      r.Union(r, b);
    }
  return r;
}

XLONG CEditBase::ClearClipListIndex() {
  for (int i = 0; i < 2; i++)
    if (CSlider* bar = ScrollBar(i)) bar->ClearClipListIndex();
  return CControlBase::ClearClipListIndex();
}

XLONG CEditBase::Destroy() {
  // Cleared so a destroyed control no longer draws a caret or holds focus.
  focus = focusRequested = caretPhase = 0;
  return CControlBase::Destroy();
}

CSlider* CEditBase::MakeScrollBar(XLONG barId, XLONG bx, XLONG by, XLONG w, XLONG h, XLONG min,
                                  XLONG max, XLONG value, XLONG page, XLONG barFlags) {
  CSlider* bar = new CSlider;
  if (!bar) return nullptr;
  bar->Create(barId, bx, by, w, h, min, max, value, page, barFlags);
  // The bar reports with this control's id, which is what GuiMsgHandler checks before calling
  // Scrolled.
  bar->SetCntrlMessagingSystem(id);
  // The bar takes the control's current owner and parent; a later SetParent passes a new one on.
  bar->SetParent(ownerId, parent);
  return bar;
}

void CEditBase::ResizeScrollBar(CSlider*& bar, XLONG w, XLONG h) {
  if (!bar) return;
  // The slider lays out its arrows only when created.
  XLONG bx, by, min, max, page;
  bar->GetPos(bx, by);
  bar->GetRange(min, max, page);
  const XLONG value = bar->GetValue(), barId = bar->GetID(), barFlags = bar->GetFlags();
  // Position, range, value, id and flags are all read before the old bar is freed. A new bar is
  // then made at the same place with the new size, and the caller's pointer becomes whatever
  // MakeScrollBar returns.
  FreeScrollBar(bar);
  bar = MakeScrollBar(barId, bx, by, w, h, min, max, value, page, barFlags);
}

void CEditBase::FreeScrollBar(CSlider*& bar) {
  if (!bar) return;
  bar->Destroy();
  delete bar;
  // Nulling the caller's pointer makes a second call do nothing.
  bar = nullptr;
}
