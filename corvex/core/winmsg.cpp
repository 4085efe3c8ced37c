/*
 * Keeps window message registrations as (listener, message) pairs in a list in the system globals,
 * created on first use. xWindowProc sets the quit flag on a close request, then calls each
 * listener registered for the message and returns the first non-zero answer. A CWinMsg removes all
 * of its pairs when it is destroyed.
 */
#include "corvex/core/winmsg.h"

#include <vector>

#include "corvex/core/globals.h"
#include "corvex/core/llist.h"
#include "corvex/core/memory.h"

namespace {

struct TWinMsgReg {
  CWinMsg* listener;
  XULONG message;
};

// Gives null when the system globals do not exist, so registering and dispatching then do nothing.
CLList* WinMsgList() {
  if (!sglb) return nullptr;
  if (!sglb->winMsgList) sglb->winMsgList = new CLList;
  return sglb->winMsgList;
}

// Moves the list's own cursor, so a caller must not be walking the same list with it.
bool IsRegistered(CLList* list, CWinMsg* listener, XULONG message) {
  for (list->First(); list->Exists(); list->Next()) {
    TWinMsgReg* r = static_cast<TWinMsgReg*>(list->Get());
    if (r->listener == listener && r->message == message) return true;
  }
  return false;
}

}  // namespace

CWinMsg::~CWinMsg() { UnRegisterWinMsgAll(this); }

XPTR CWinMsg::WinMsgHandler(HWND, XULONG, XUPTR, XPTR) { return 0; }

// A pair that is already registered gives 1 without a second entry, so a listener is called once
// per message.
XLONG RegisterWinMsg(CWinMsg* listener, XULONG message) {
  CLList* list = WinMsgList();
  if (!list) return 0;
  if (IsRegistered(list, listener, message)) return 1;
  TWinMsgReg* r = static_cast<TWinMsgReg*>(XALLOC(sizeof(TWinMsgReg)));
  if (!r) return xError(XERR_NOMEM);
  r->listener = listener;
  r->message = message;
  if (!list->InsertLast(r)) {
    XFREE(r);
    return xError(XERR_NOMEM);
  }
  return 1;
}

// Stops at the first match, as RegisterWinMsg keeps pairs unique.
void UnRegisterWinMsg(CWinMsg* listener, XULONG message) {
  CLList* list = sglb ? sglb->winMsgList : nullptr;
  if (!list) return;
  for (list->First(); list->Exists(); list->Next()) {
    TWinMsgReg* r = static_cast<TWinMsgReg*>(list->Get());
    if (r->listener == listener && r->message == message) {
      XFREE(r);
      list->Delete(1);
      return;
    }
  }
}

// Starting over from the first entry after each deletion keeps the walk from depending on where
// Delete leaves the cursor.
void UnRegisterWinMsgAll(CWinMsg* listener) {
  CLList* list = sglb ? sglb->winMsgList : nullptr;
  if (!list) return;
  list->First();
  while (list->Exists()) {
    TWinMsgReg* r = static_cast<TWinMsgReg*>(list->Get());
    if (r->listener == listener) {
      XFREE(r);
      list->Delete(1);
      list->First();
    } else {
      list->Next();
    }
  }
}

XPTR xWindowProc(HWND window, XULONG message, XUPTR wParam, XPTR lParam) {
  CLList* list = WinMsgList();
  bool handled = false;
  XPTR answer = 0;
  if (message == XWM_CLOSE) {
    if (glb) glb->quitFlag = 1;
    handled = true;
  }
  if (list) {
    // Listeners may register or unregister while called: call from a snapshot, and skip one
    // whose registration has gone meanwhile.
    std::vector<CWinMsg*> targets;
    for (list->First(); list->Exists(); list->Next()) {
      TWinMsgReg* r = static_cast<TWinMsgReg*>(list->Get());
      if (r->message == message) targets.push_back(r->listener);
    }
    for (CWinMsg* target : targets) {
      // A listener unregistered by an earlier handler of this message is skipped.
      if (!IsRegistered(list, target, message)) continue;
      handled = true;
      XPTR result = target->WinMsgHandler(window, message, wParam, lParam);
      // If the listeners answer 0, 5 and 7, the message answers 5.
      if (!answer) answer = result;
    }
  }
  // There is no default procedure behind ours: unhandled messages answer 0.
  return handled ? answer : 0;
}
