// The group box: a framed area that routes input to its radio buttons and keeps one selected.
#include "corvex/gui/groupbox.h"

#include "corvex/core/globals.h"
#include "corvex/gfx/screens/screen.h"
#include "corvex/gui/winctrl.h"
#include "corvex/gui/window.h"

XLONG CGroupbox::Create(XLONG newId, const char* caption, XLONG nx, XLONG ny, XLONG w, XLONG h,
                        XLONG newFlags) {
  id = newId;
  text = const_cast<char*>(caption);
  Place(nx, ny, w, h);
  // Flags are taken as given, and the caption is borrowed, not copied.
  flags = newFlags;
  hotkey = 0;
  bevelSize = 2;
  bitmapOffsetX = bitmapOffsetY = 0;
  if (CWinCtrl* wc = glb ? glb->winCtrl : nullptr)
    TakeDefaults(wc->frameColors, &wc->defaultCursor, nullptr);
  return 1;
}

// Destruction runs this class's Destroy, so the radios lose their link to the group even without
// an explicit call.
CGroupbox::~CGroupbox() { CGroupbox::Destroy(); }

XLONG CGroupbox::Destroy() {
  // The radios may outlive the group: none keeps telling it.
  for (CRadiobutton* radio : Radios()) radio->group = nullptr;
  radios.KillAll();
  return CControlBase::Destroy();
}

std::vector<CRadiobutton*> CGroupbox::Radios() {
  std::vector<CRadiobutton*> all;
  // Returns a copy of the current members, gathered on the list's own cursor between Push and Pop.
  // Loops over the copy are not upset if a radio's handler changes the list.
  radios.Push();
  for (radios.First(); radios.Exists(); radios.Next())
    all.push_back(static_cast<CRadiobutton*>(radios.Get()));
  radios.Pop();
  return all;
}

XLONG CGroupbox::Add(CRadiobutton* radio) {
  if (!radio) return 0;
  // Radios are given in the group's coordinates and moved by its position. A group without a
  // parent yet passes one on when SetParent runs.
  if (parent) radio->SetParent(ownerId, parent, this);
  radio->MoveBy(x, y);
  const bool first = radios.GetNumNodes() == 0;
  const short added = radios.InsertLast(radio);
  // The first radio added starts selected, so the group begins with one chosen.
  if (added && first) radio->Show(CS_SELECTED);
  return added;
}

XLONG CGroupbox::Remove(CRadiobutton* radio) { return radios.DeleteItem(radio); }

XLONG CGroupbox::GetSelected() {
  // The id of the first selected radio, or -1 when none is selected.
  for (CRadiobutton* radio : Radios())
    if (radio->GetState() == CS_SELECTED) return radio->GetID();
  return -1;
}

XLONG CGroupbox::SetSelected(XLONG wanted) {
  XLONG found = 0;
  for (CRadiobutton* radio : Radios()) {
    const bool match = radio->GetID() == wanted;
    // Every radio is set, so an id that matches none leaves them all unselected and returns 0.
    radio->Show(match ? CS_SELECTED : CS_UNSELECTED);
    if (match) found = 1;
  }
  return found;
}

XLONG CGroupbox::SetPos(XLONG nx, XLONG ny) {
  // Radios move by the group's offset before the base call changes x and y.
  for (CRadiobutton* radio : Radios()) radio->MoveBy(nx - x, ny - y);
  return CControlBase::SetPos(nx, ny);
}

XLONG CGroupbox::SetParent(XLONG windowId, CWindowBase* window) {
  for (CRadiobutton* radio : Radios()) radio->SetParent(windowId, window, this);
  return CControlBase::SetParent(windowId, window);
}

XLONG CGroupbox::GuiMsgHandler(XLONG message, XLONG mx, XLONG my, XPTR data, void* extra) {
  if (state == CS_DISABLED) return 0;
  if (message == GUIMSG_RADIO) {
    // my carries the id of the radio just chosen; every other radio is told it is unselected.
    for (CRadiobutton* radio : Radios())
      if (radio->GetID() != my) radio->GuiMsgHandler(GUIMSG_UNSELECTED, 0, 0, 0, nullptr);
    return 1;
  }
  if (message == GUIMSG_KEY) {
    XLONG took = 0;
    // Every radio sees the key, not just the first that takes it. A hot key then resets the group
    // to normal, and HOTKEY_DOWN sets pressSource 2 so the next release outside does not disarm
    // it.
    for (CRadiobutton* radio : Radios())
      if (radio->GuiMsgHandler(message, mx, my, data, extra)) took = 1;
    const THotKey key = HotKeyEvent(data);
    if (key == HOTKEY_NONE) return took;
    pressSource = key == HOTKEY_DOWN ? 2 : 0;
    SetState(CS_NORMAL);
    return 1;
  }
  if (message == GUIMSG_MOUSE) return Mouse(mx, my, data, extra);
  return 0;
}

XLONG CGroupbox::Mouse(XLONG mx, XLONG my, XPTR data, void* extra) {
  for (CRadiobutton* radio : Radios()) {
    // The first radio that takes the message wins and lends the group its cursor.
    if (!radio->GuiMsgHandler(GUIMSG_MOUSE, mx, my, data, extra)) continue;
    cursor = radio->cursor;
    return 1;
  }
  if (glb && glb->winCtrl) cursor = &glb->winCtrl->defaultCursor;
  // A press on the group itself is tracked like a button's, without reports.
  const bool down = (data & 1) != 0;
  const bool hit = mouseArea.IsPntInRect(mx, my) != 0;
  // Button up over the group arms it with pressSource 1, and a press while armed shows it pressed.
  // A release outside disarms it unless a hot key set 2; a press outside changes nothing.
  if (hit && !down) {
    pressSource = 1;
    nextState = CS_NORMAL;
  } else if (hit && pressSource == 1) {
    nextState = CS_PRESSED;
  } else if (!down && pressSource != 2) {
    pressSource = 0;
    nextState = CS_NORMAL;
  }
  Invalidate();
  // Returns 1 only for points inside the group's mouse area.
  return hit ? 1 : 0;
}

XLONG CGroupbox::Draw(XLONG originX, XLONG originY, XLONG layer) {
  DrawWith(originX, originY, layer, [&](CScreenBase* screen) {
    const int slot = StateSlot(state);
    if (slot < 0) return;
    const TCntrlColor* set = colors[slot];
    const CRect r = ScreenRect(originX, originY);
    // The fill uses colour 4 of the set, and the etched lines use 1 for light and 0 for dark.
    FillBackground(r, set, 4);
    if ((flags & CF_BEVEL) && set) {
      // Etched: lit left and top, dark right (one pixel in) and bottom.
      screen->DrawLine(r.left, r.top, r.right - 1, r.top, set->color[1]);
      screen->DrawLine(r.left, r.top, r.left, r.bottom, set->color[1]);
      screen->DrawLine(r.right - 1, r.top, r.right - 1, r.bottom, set->color[0]);
      screen->DrawLine(r.left, r.bottom, r.right, r.bottom, set->color[0]);
    }
    if (flags & CF_BITMAP) DrawBitmap(bitmaps[slot], originX, originY);
  });
  // The radios draw even on a layer the group skips.
  for (CRadiobutton* radio : Radios()) radio->Draw(originX, originY, layer);
  return 1;
}

XLONG CGroupbox::Validate() {
  // Every layer's skip mark is cleared before the radios and the group are validated.
  for (XLONG& skip : layerSkip) skip = 0;
  for (CRadiobutton* radio : Radios()) radio->Validate();
  return CControlBase::Validate();
}

XLONG CGroupbox::ClearClipListIndex() {
  for (CRadiobutton* radio : Radios()) radio->ClearClipListIndex();
  return CControlBase::ClearClipListIndex();
}
