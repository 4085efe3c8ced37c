// Input routing, once per frame: the mouse to the windows from the front, then the keys. Keys
// typed before a click reach the windows before it, so they land where the focus was.
#include "corvex/core/globals.h"
#include "corvex/gui/control.h"
#include "corvex/gui/keyboard.h"
#include "corvex/gui/mouse.h"
#include "corvex/gui/winctrl.h"

namespace {

bool Shown(const CWindowBase* w) { return !(w->GetFlags() & XWIN_HIDDEN); }

// Exactly one of the left, right and middle buttons is down.
bool OneButton(XLONG buttons) {
  const XLONG held = buttons & 7;
  return held == 1 || held == 2 || held == 4;
}

XULONG HotCursor(const CWindowBase* w, XULONG fallback) {
  return w->GetHot() ? w->GetHot()->GetCursor() : fallback;
}

}  // namespace

XLONG CWinCtrl::GuiMsgHandler() {
  if (!windows.GetNumNodes()) {
    // A click with no window to take it must not land on the first one shown later.
    if (glb->mouse) glb->mouse->DropSteps();
    return 0;
  }
  if (glb->mouse) RouteMouse();
  return RouteKeys();
}

XLONG CWinCtrl::RouteKeys() {
  // Every waiting key, not one a frame: a key stroke queues two keys and a fast typist strokes
  // faster than the frames come, so the text showed later and later. Enter and Escape may close
  // or open a window only in the owner's next frame: the keys after them wait for it.
  XLONG routed = 0;
  TQueueChar key{};
  while (RouteKey(&key)) {
    routed = 1;
    if ((key.flags & XKEYF_DOWN) && (key.key == XKEY_RETURN || key.key == XKEY_ESCAPE)) break;
  }
  return routed;
}

void CWinCtrl::RouteMouse() {
  CMouse* mouse = glb->mouse;
  // A press and its release within one frame would cancel out in the held buttons: the
  // controls see every change in its order, as if each had come in a frame of its own.
  TMouseStep step{}, last{};
  bool stepped = false;
  XULONG number = 0;
  while (mouse->NextStep(&step, &number)) {
    RouteKeysBefore(number);
    mouse->MarkRouted(RouteMouseAt(step.x, step.y, step.held));
    last = step;
    stepped = true;
  }
  XLONG mx = 0, my = 0;
  char state = 0;
  mouse->GetState(&mx, &my, &state);
  const XLONG buttons = static_cast<unsigned char>(state);
  if (!stepped || last.x != mx || last.y != my || last.held != buttons)
    RouteMouseAt(mx, my, buttons);
  if (const XLONG steps = mouse->TakeWheel()) RouteWheelAt(mx, my, steps);
}

void CWinCtrl::RouteWheelAt(XLONG mx, XLONG my, XLONG steps) {
  if (!windows.GetNumNodes()) return;
  CWindowBase* front = FrontWindow();
  if ((front->GetFlags() & XWIN_MODAL) && Shown(front)) {
    front->WheelMessage(mx, my, steps);
    return;
  }
  for (CWindowBase* w : Snapshot()) {
    if (!IsListed(w) || !Shown(w)) continue;
    if (w->WheelMessage(mx, my, steps)) return;
    // What lies under a window is out of the wheel's reach.
    XLONG wx, wy, ww, wh;
    w->GetPos(wx, wy);
    w->GetSize(ww, wh);
    if (mx >= wx && my >= wy && mx < wx + ww && my < wy + wh) return;
  }
}

CWindowBase* CWinCtrl::RouteMouseAt(XLONG mx, XLONG my, XLONG buttons) {
  // An earlier change may have closed the last window.
  if (!windows.GetNumNodes()) return nullptr;
  CMouse* mouse = glb->mouse;
  CWindowBase* front = FrontWindow();
  if ((front->GetFlags() & XWIN_MODAL) && Shown(front)) {
    // A modal front window alone gets the mouse.
    front->GuiMsgHandler(GUIMSG_MOUSE, mx, my, buttons, nullptr);
    if (IsListed(front)) mouse->SetCursor(HotCursor(front, defaultCursor), 0);
    mouse->ClearSetCursorCalled();
    return front;
  }
  bool pressTaken = false;
  CWindowBase* taker = nullptr;
  for (CWindowBase* w : Snapshot()) {
    if (!IsListed(w) || !Shown(w)) continue;
    if (w->GuiMsgHandler(GUIMSG_MOUSE, mx, my, buttons, nullptr) != 1) continue;
    // A click that closed its window was still that window's.
    if (!taker) taker = w;
    if (!IsListed(w)) continue;
    if (w->GetHot() && !mouse->SetCursorCalled()) mouse->SetCursor(w->GetHot()->GetCursor(), 0);
    if (OneButton(buttons)) {
      pressTaken = true;
      if (w != FrontWindow())
        ToFront(w->GetID());
      else
        w->GuiMsgHandler(GUIMSG_ACTIVATE, w->GetID(), 0, 1, nullptr);
    }
    // A move without a button goes on to the windows behind.
    if (buttons & 7) break;
  }
  if (!mouse->SetCursorCalled()) mouse->SetCursor(defaultCursor, 0);
  mouse->ClearSetCursorCalled();
  // A press that no window took deactivates them all.
  if (OneButton(buttons) && !pressTaken)
    for (CWindowBase* w : Snapshot())
      if (IsListed(w)) w->GuiMsgHandler(GUIMSG_ACTIVATE, w->GetID(), 0, 0, nullptr);
  return taker;
}

void CWinCtrl::RouteKeysBefore(XULONG number) {
  if (!glb->keyboard) return;
  XULONG typed = 0;
  // Numbers wrap: compared by their difference.
  while (glb->keyboard->PeekOrder(&typed) && static_cast<XLONG>(number - typed) >= 0) RouteKey();
}

XLONG CWinCtrl::RouteKey(TQueueChar* routed) {
  if (!glb->keyboard) return 0;
  TQueueChar key;
  if (!glb->keyboard->GetNext(&key)) return 0;
  if (routed) *routed = key;
  const XPTR record = reinterpret_cast<XPTR>(&key);
  std::vector<CWindowBase*> all = Snapshot();
  if (all.empty()) return 1;
  CWindowBase* front = all[0];
  if (Shown(front) && front->IsActive()) {
    front->GuiMsgHandler(GUIMSG_KEY, 0, 0, record, nullptr);
    if (IsListed(front) && front->GetFocus()) return 1;
  }
  for (size_t i = 1; i < all.size(); i++) {
    CWindowBase* w = all[i];
    if (IsListed(w) && Shown(w) && (w->GetFlags() & XWIN_HIGHLIGHTIFINACTIVE))
      w->GuiMsgHandler(GUIMSG_KEY, 0, 0, record, nullptr);
  }
  return 1;
}
