// The window list: insertion, removal, bringing to front, and routing messages to windows and
// their owners.
#include <vector>

#include "corvex/core/globals.h"
#include "corvex/gfx/screens/screen.h"
#include "corvex/gui/winctrl.h"

namespace {

TWinEntry* EntryAt(const CLList& l) { return static_cast<TWinEntry*>(l.Get()); }

}  // namespace

// Leaves the list cursor on the found entry, which RemoveEntry relies on when it deletes the
// current node; callers that must keep their cursor go through FindWindow.
TWinEntry* CWinCtrl::FindEntry(XLONG id) {
  for (windows.First(); windows.Exists(); windows.Next())
    if (EntryAt(windows)->window->GetID() == id) return EntryAt(windows);
  return nullptr;
}

CWindowBase* CWinCtrl::FindWindow(XLONG id) {
  windows.Push();
  TWinEntry* e = FindEntry(id);
  windows.Pop();
  return e ? e->window : nullptr;
}

CWindowBase* CWinCtrl::GetWindow() {
  TWinEntry* e = EntryAt(windows);
  return e ? e->window : nullptr;
}

CWindowBase* CWinCtrl::FrontWindow() {
  windows.Push();
  windows.First();
  CWindowBase* w = GetWindow();
  windows.Pop();
  return w;
}

// A copy of the window order, so handlers called during a walk may add or remove windows; IsListed
// then skips any window that was removed.
std::vector<CWindowBase*> CWinCtrl::Snapshot() {
  std::vector<CWindowBase*> all;
  windows.Push();
  for (windows.First(); windows.Exists(); windows.Next()) all.push_back(EntryAt(windows)->window);
  windows.Pop();
  return all;
}

bool CWinCtrl::IsListed(CWindowBase* w) {
  windows.Push();
  bool found = false;
  for (windows.First(); windows.Exists() && !found; windows.Next())
    found = EntryAt(windows)->window == w;
  windows.Pop();
  return found;
}

XLONG CWinCtrl::AddWindow(CWindowBase* w, TWinCallback callback, void* data) {
  if (!w) return 0;
  TWinEntry* e = new TWinEntry{w, callback, data};
  if (!e) return 0;
  const XLONG flags = w->GetFlags();
  short ok;
  // The first member of a group goes to the front and each later one a place further back, so the
  // third member lands at position 2.
  if (flags & XWIN_ZORDER) {
    // Group members go in at the front in their creation order.
    groupCounter = (flags & XWIN_ZORDERFIRST) ? 0 : groupCounter + 1;
    windows.First();
    for (XLONG i = 0; i < groupCounter && windows.Exists(); i++) windows.Next();
    ok = windows.InsertBefore(e);
  } else {
    // Behind every modal window.
    for (windows.First(); windows.Exists(); windows.Next())
      if (!(EntryAt(windows)->window->GetFlags() & XWIN_MODAL)) break;
    // Other windows go in behind the leading run of modal windows.
    ok = windows.InsertBefore(e);
  }
  if (!ok) {
    delete e;
    return 0;
  }
  // Every window is told it is not active (its own id with 0); a window outside any group is then
  // brought to front, which activates it.
  for (CWindowBase* each : Snapshot())
    if (IsListed(each)) each->GuiMsgHandler(GUIMSG_ACTIVATE, each->GetID(), 0, 0, nullptr);
  if (!(flags & XWIN_ZORDER) && IsListed(w)) ToFront(w->GetID());
  return 1;
}

XLONG CWinCtrl::RemoveWindow(XLONG id) { return RemoveEntry(FindEntry(id)); }

XLONG CWinCtrl::RemoveWindow(CWindowBase* w) {
  for (windows.First(); windows.Exists(); windows.Next())
    if (EntryAt(windows)->window == w) return RemoveEntry(EntryAt(windows));
  return 0;
}

XLONG CWinCtrl::RemoveEntry(TWinEntry* e) {
  if (!e) return 0;
  const CRect r = e->window->frameRect;
  // The removed window's frame area is marked for clearing before its entry is freed.
  if (glb->activeScreen) glb->activeScreen->AddClearAreaGui(r.left, r.top, r.right, r.bottom);
  windows.Delete();
  delete e;
  // The first window outside any group takes over.
  for (windows.First(); windows.Exists(); windows.Next()) {
    CWindowBase* w = EntryAt(windows)->window;
    if (!(w->GetFlags() & (XWIN_ZORDER | XWIN_ZORDERFIRST))) {
      ToFront(w->GetID());
      break;
    }
  }
  return 1;
}

XLONG CWinCtrl::RemoveAll() {
  // Only the entries are freed; the windows themselves are not deleted here.
  for (windows.First(); windows.Exists(); windows.Next()) delete EntryAt(windows);
  windows.KillAll();
  return 1;
}

XLONG CWinCtrl::ToFront(XLONG id) {
  TWinEntry* e = FindEntry(id);
  if (!e) return 0;
  CWindowBase* moved = e->window;
  // An XWIN_ALWAYSLAST window is not moved forward. For a group member, the cursor goes back to
  // the group's first window, then run counts members up to and including the one flagged
  // XWIN_ZORDERLAST, so a group of three moves to the front as one run; moved ends as that last
  // member, which is the one validated.
  if (!(moved->GetFlags() & XWIN_ALWAYSLAST)) {
    XLONG run = 1;
    if (moved->GetFlags() & XWIN_ZORDER) {
      // The member's whole group, from its first window to its last, keeps its order.
      while (!(GetWindow()->GetFlags() & XWIN_ZORDERFIRST) && windows.Prev()) {
      }
      if (!windows.Exists()) windows.First();
      windows.Push();
      run = 0;
      for (; windows.Exists(); windows.Next()) {
        run++;
        moved = GetWindow();
        if (moved->GetFlags() & XWIN_ZORDERLAST) break;
      }
      windows.Pop();
    }
    windows.MoveFirst(run);
    moved->Validate();
  }
  // Only the first XWIN_ALWAYSLAST window found is moved to the end.
  for (windows.First(); windows.Exists(); windows.Next()) {
    if (GetWindow()->GetFlags() & XWIN_ALWAYSLAST) {
      TLNode* node = windows.RemoveNode();
      windows.InsertLast(node, 1);
      break;
    }
  }
  KeepModalInFront();
  // Every window hears the activation of id with 1: that window becomes active and the others
  // inactive.
  for (CWindowBase* w : Snapshot())
    if (IsListed(w)) w->GuiMsgHandler(GUIMSG_ACTIVATE, id, 0, 1, nullptr);
  return 1;
}

void CWinCtrl::KeepModalInFront() {
  bool moved = true;
  // Each pass moves the first modal that follows a non-modal to the front, until none does: N, M1,
  // M2 becomes M1, N, M2 and then M2, M1, N.
  while (moved) {
    moved = false;
    bool nonModalSeen = false;
    for (windows.First(); windows.Exists(); windows.Next()) {
      const bool modal = GetWindow()->GetFlags() & XWIN_MODAL;
      if (modal && nonModalSeen) {
        windows.MoveFirst(1);
        moved = true;
        break;
      }
      nonModalSeen |= !modal;
    }
  }
}

XLONG CWinCtrl::SendMessageA(XLONG msg, XLONG id, XLONG a, XLONG b, void* data) {
  // The caller's list cursor is kept by entry, since a callback may remove windows.
  TWinEntry* cursor = EntryAt(windows);
  const XLONG result = Route(msg, id, a, b, data);
  windows.First();
  while (cursor && windows.Exists() && EntryAt(windows) != cursor) windows.Next();
  return result;
}

XLONG CWinCtrl::Route(XLONG msg, XLONG id, XLONG a, XLONG b, void* data) {
  // A paste goes only to the first active window in list order.
  if (msg == GUIMSG_PASTE) {
    for (CWindowBase* w : Snapshot()) {
      if (w->IsActive()) {
        w->GuiMsgHandler(GUIMSG_PASTE, id, a, b, data);
        break;
      }
    }
    return 1;
  }
  if (msg == GUIMSG_TOFRONT) ToFront(id);
  // With a nonzero message and b, the window's own handler gets it; otherwise the first window
  // with that id and a callback does, and it gets the entry's data when data is null. A TOFRONT
  // reorders the list first and is then routed the same way.
  if (b && msg) {
    CWindowBase* w = FindWindow(id);
    if (!w) return 0;
    w->GuiMsgHandler(msg, id, a, b, data);
    return 1;
  }
  for (windows.First(); windows.Exists(); windows.Next()) {
    const TWinEntry e = *EntryAt(windows);
    if (e.window->GetID() == id && e.callback) {
      e.callback(msg, id, a, b, data ? data : e.data);
      return 1;
    }
  }
  return 0;
}
