/*
 * Keeps a queue of owned text copies and feeds them one at a time to a scrolling text control.
 * AddText appends a copy and ShowFirst puts the head of the queue into the control. A timer every
 * CHECK_MS removes the head once the control has stopped scrolling, then shows the next text.
 */
#include "std/table/ticker.h"

#include "corvex/core/error.h"
#include "corvex/core/memory.h"
#include "corvex/core/xstring.h"
#include "corvex/gui/scrolltext.h"

XLONG CTicker::Start(CScrollText* control) {
  scroll = control;
  // Texts queued before there was a control to show them begin now.
  ShowFirst();
  return AddTimer(CHECK_MS);
}

void CTicker::Stop() {
  Clear();
  RemoveAllTimers();
}

void CTicker::Clear() {
  texts.KillAllData();
}

void CTicker::ShowFirst() {
  if (!scroll || !texts.First()) return;
  scroll->SetText(static_cast<char*>(texts.Get()));
  scroll->Start(SCROLL_MS);
}

XLONG CTicker::AddText(const char* text) {
  if (!text) return texts.GetNumNodes();
  const size_t length = xStrlen(text);
  // Two extra bytes hold the end code and the terminating NUL.
  char* copy = static_cast<char*>(XALLOC(length + 2));
  if (!copy) return xError(XERR_NOMEM);
  xMemcpy(copy, text, length);
  // The end code stops the scrolling once the text has passed.
  copy[length] = static_cast<char>(CScrollText::END);
  copy[length + 1] = 0;
  if (!texts.InsertLast(copy)) {
    XFREE(copy);
    return xError(XERR_NOMEM);
  }
  // Only a text that lands in an empty queue is shown here; later ones wait until the timer
  // removes the one before.
  if (texts.GetNumNodes() == 1) ShowFirst();
  return texts.GetNumNodes();
}

void CTicker::TimerHandler(XULONG) {
  // Nothing happens while the control is still scrolling, before Start, or when Clear has emptied
  // the queue.
  if (!scroll || scroll->IsScrolling() || !texts.First()) return;
  texts.DeleteData();
  texts.Delete(1);
  ShowFirst();
}
