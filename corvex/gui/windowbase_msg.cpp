// A window's messages: keys, mouse, drags, activation, enabling, paste and control events.
#include <algorithm>
#include <cstring>
#include <vector>

#include "corvex/core/globals.h"
#include "corvex/gfx/screens/screen.h"
#include "corvex/gui/control.h"
#include "corvex/gui/frame.h"
#include "corvex/gui/keyboard.h"
#include "corvex/gui/mouse.h"
#include "corvex/gui/titlebar.h"
#include "corvex/gui/windowbase.h"

namespace {

// An edit control's flag: its text cannot be changed.
constexpr XLONG kReadOnly = 0x4000;

// A control counts as a focus or tab stop only when it exists and carries CF_TAKES_FOCUS.
bool TakesKeys(CControlBase* c) { return c && (c->GetFlags() & CF_TAKES_FOCUS); }

}  // namespace

XLONG CWindowBase::SetID(XLONG newId) {
  id = newId;
  // The walk is over a copy of the list, so a SetParent that changes the list does not disturb it.
  for (CControlBase* c : Controls()) c->SetParent(id, this);
  if (GetTitlebar()) GetTitlebar()->SetParent(id, this);
  if (GetFrame()) GetFrame()->SetParent(id, this);
  return 1;
}

// Every control hears GUIMSG_FOCUS, with 1 only for c; SetFocus(nullptr) tells all of them 0.
XLONG CWindowBase::SetFocus(CControlBase* c) {
  focus = c;
  for (CControlBase* each : Controls())
    each->GuiMsgHandler(GUIMSG_FOCUS, 0, 0, each == c ? 1 : 0, nullptr);
  return 1;
}

XLONG CWindowBase::AddCntrl(CControlBase* c) {
  if (!c) return 0;
  CTitlebar* bar = GetTitlebar();
  // A control's position is moved below the title bar and, with XWIN_BORDER and a frame, in by the
  // bevel: a control at (10, 5) with bevel 2 and a 16-high bar lands at (12, 23). The move happens
  // before insertion, so it stays even when the insert fails.
  if ((flags & XWIN_TITLEBAR) && bar) {
    XLONG cx, cy;
    c->GetPos(cx, cy);
    CFrame* frame = GetFrame();
    if ((flags & XWIN_BORDER) && (flags & XWIN_FRAME) && frame) {
      cx += frame->bevelSize;
      cy += frame->bevelSize;
    }
    XLONG bw, bh;
    bar->GetSize(bw, bh);
    c->SetPos(cx, cy + bh);
  }
  if (!controls.InsertLast(c)) return 0;
  c->SetParent(id, this);
  return 1;
}

std::vector<CControlBase*> CWindowBase::Controls() {
  return ListedControls();  // a copy: the caller's handlers may change the list as it walks
}

const std::vector<CControlBase*>& CWindowBase::ListedControls() {
  // Asked every frame: the list's nodes are walked again only when it has changed.
  const XULONG changes = controls.Changes();
  // takenOnce forces the first build even when the list's change count still equals the initial
  // takenChanges of 0.
  if (!takenOnce || changes != takenChanges) {
    taken.clear();
    taken.reserve(static_cast<size_t>(controls.GetNumNodes()));
    controls.Push();
    for (controls.First(); controls.Exists(); controls.Next()) taken.push_back(GetCntrl());
    controls.Pop();
    takenChanges = changes;
    takenOnce = true;
  }
  return taken;
}

XLONG CWindowBase::GuiMsgHandler(XLONG msg, XLONG a, XLONG b, XPTR c, void* data) {
  switch (msg) {
    case GUIMSG_KEY:
      return KeyMessage(a, b, c, data);
    case GUIMSG_MOUSE:
      return MouseMessage(a, b, c);
    case GUIMSG_DRAGBEGIN:
      if (!(flags & XWIN_DRAG)) return 0;
      if (!(flags & XWIN_DRAGGING)) {
        dragX = a;
        dragY = b;
        flags |= XWIN_DRAGGING;
        if (flags & XWIN_SYSTEMWINDOW) BeginScreenDrag();
      }
      return 1;
    case GUIMSG_DRAGEND:
      if (!(flags & XWIN_DRAG)) return 0;
      flags &= ~XWIN_DRAGGING;
      return 1;
    case GUIMSG_ACTIVATE:
      return ActivateMessage(a, static_cast<XLONG>(c));
    case GUIMSG_ENABLE:
      // Any c other than 1 disables the controls; the message reports 0 whether or not the id
      // matched.
      if (a == id)
        for (CControlBase* each : Controls()) each->SetState(c == 1 ? CS_NORMAL : CS_DISABLED);
      return 0;
    case GUIMSG_PASTE:
      return PasteMessage(static_cast<const char*>(data));
    default:
      // Other messages go to the first control whose id equals c; 0 when none has it.
      for (CControlBase* each : Controls()) {
        if (each->GetID() == c) {
          each->GuiMsgHandler(msg, a, b, c, nullptr);
          return 1;
        }
      }
      return 0;
  }
}

XLONG CWindowBase::KeyMessage(XLONG a, XLONG b, XPTR c, void* data) {
  // The title bar sees every key before Tab handling and before the focus does.
  if (GetTitlebar()) GetTitlebar()->GuiMsgHandler(GUIMSG_KEY, a, b, c, data);
  const TQueueChar* key = reinterpret_cast<const TQueueChar*>(c);
  if (key && key->key == GUIKEY_TAB && (key->flags & XKEYF_DOWN)) TabFocus(a, b, c, data);
  // The focus alone gets the key when it takes keys, except Enter for a focus without
  // CF_TAKES_ENTER; otherwise every control gets it.
  if (TakesKeys(focus) &&
      (!key || key->key != GUIKEY_ENTER || (focus->GetFlags() & CF_TAKES_ENTER))) {
    focus->GuiMsgHandler(GUIMSG_KEY, a, b, c, data);
  } else {
    for (CControlBase* each : Controls()) each->GuiMsgHandler(GUIMSG_KEY, a, b, c, data);
  }
  return 1;
}

void CWindowBase::TabFocus(XLONG a, XLONG b, XPTR c, void* data) {
  std::vector<CControlBase*> stops;
  for (CControlBase* each : Controls())
    if (TakesKeys(each)) stops.push_back(each);
  if (stops.empty()) return;
  // With stops A, B, C: a focus on B moves to C, a focus on C goes to none, and a focus that is
  // not a stop moves to A.
  size_t at = 0;
  while (at < stops.size() && stops[at] != focus) at++;
  if (at == stops.size()) {
    // No focus yet: the first stop takes it.
    SetFocus(stops[0]);
  } else if (at + 1 == stops.size()) {
    // From the last stop to none, so the next Tab starts over.
    focus->GuiMsgHandler(GUIMSG_FOCUS, 0, 0, 0, nullptr);
    focus = nullptr;
  } else {
    stops[at + 1]->GuiMsgHandler(GUIMSG_KEY, a, b, c, data);
    SetFocus(stops[at + 1]);
  }
}

XLONG CWindowBase::MouseMessage(XLONG mx, XLONG my, XPTR buttons) {
  XLONG result = 0;
  const XLONG rx = mx - x, ry = my - y;
  // The title bar gets the position relative to the window, even while dragging: a click at (150,
  // 90) on a window at (100, 50) arrives as (50, 40).
  if (GetTitlebar() && GetTitlebar()->GuiMsgHandler(GUIMSG_MOUSE, rx, ry, buttons, nullptr) == 1)
    result = 1;
  if (flags & XWIN_DRAGGING) {
    if (flags & XWIN_SYSTEMWINDOW) {
      DragScreen();
    } else {
      // The window's corner follows the pointer at the grab offset recorded at DRAGBEGIN.
      SetPos(mx - dragX, my - dragY);
    }
    return 1;
  }
  if (GetFrame() && GetFrame()->GuiMsgHandler(GUIMSG_MOUSE, rx, ry, buttons, nullptr) == 1)
    result = 1;
  hot = nullptr;
  std::vector<CControlBase*> all = Controls();
  // Controls are asked from the list's end backwards; the first that takes the message becomes
  // hot, and a reply of 2 keeps the rest from seeing it.
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    const XLONG taken = (*it)->GuiMsgHandler(GUIMSG_MOUSE, rx, ry, buttons, nullptr);
    if (!taken) continue;
    result = 1;
    if (!hot) hot = *it;
    if (taken == 2) break;
  }
  return result;
}

XLONG CWindowBase::WheelMessage(XLONG mx, XLONG my, XLONG steps) {
  if (flags & XWIN_DRAGGING) return 0;
  std::vector<CControlBase*> all = Controls();
  for (auto it = all.rbegin(); it != all.rend(); ++it)
    if ((*it)->Wheel(mx - x, my - y, steps)) return 1;
  return 0;
}

void CWindowBase::BeginScreenDrag() {
  CScreenBase* s = glb->activeScreen;
  // screenDrag is nonzero only when both the pointer's desktop position and the screen window's
  // position could be read.
  screenDrag = s && glb->mouse && glb->mouse->GetDesktopPos(&dragDeskX, &dragDeskY) &&
               s->GetScreenPos(&dragScreenX, &dragScreenY, nullptr, nullptr);
}

void CWindowBase::DragScreen() {
  CScreenBase* s = glb->activeScreen;
  XLONG px, py, wx, wy;
  if (!screenDrag || !s || !glb->mouse || !glb->mouse->GetDesktopPos(&px, &py) ||
      !s->GetScreenPos(&wx, &wy, nullptr, nullptr))
    return;
  // A screen window that began at (200, 100) with the pointer at (500, 300), with the pointer now
  // at (520, 310), goes to (220, 110).
  const XLONG nx = dragScreenX + px - dragDeskX, ny = dragScreenY + py - dragDeskY;
  // The display may take its time over a move: none is asked for when nothing changed.
  if (nx != wx || ny != wy) s->SetScreenPos(nx, ny);
}

XLONG CWindowBase::ActivateMessage(XLONG a, XLONG on) {
  CTitlebar* bar = GetTitlebar();
  if (a == id) {
    // Only a change in this window's own state reaches the title bar and clears the focus;
    // activating another window always deactivates this one and clears its focus.
    if (active != on) {
      if (bar) {
        bar->GuiMsgHandler(GUIMSG_ACTIVATE, a, 0, on, nullptr);
        bar->Validate();
      }
      SetFocus(nullptr);
    }
    active = on;
  } else {
    active = 0;
    if (bar) {
      bar->GuiMsgHandler(GUIMSG_ACTIVATE, a, 0, 0, nullptr);
      bar->Validate();
    }
    SetFocus(nullptr);
  }
  return 1;
}

XLONG CWindowBase::PasteMessage(const char* text) {
  if (!focus || !text || !*text) return 0;
  const XLONG cf = focus->GetFlags();
  // Returns 0 without a focus that takes keys and is writable, or for empty text; from here on it
  // returns 1, even when nothing is copied.
  if (!(cf & CF_TAKES_FOCUS) || (cf & kReadOnly)) return 0;
  for (const char* p = text; *p; p++) {
    const unsigned char ch = static_cast<unsigned char>(*p);
    // A single byte below 32 or above 127 drops the whole paste.
    if (ch < 32 || ch > 127) return 1;
  }
  // At most size - 1 bytes and always the NUL; a buffer of size 0 takes nothing.
  const XLONG size = focus->GetTextBufferSize();
  char* buffer = focus->GetTextBuffer(1);
  if (!buffer || size <= 0) return 1;
  // With size 8 and ten characters of text, n = 7, so the buffer holds seven characters and the
  // NUL.
  const size_t n = std::min(strlen(text), static_cast<size_t>(size - 1));
  memcpy(buffer, text, n);
  buffer[n] = '\0';
  return 1;
}
