// The radio button: one of a group box's choices.
#include "corvex/gui/radiobutton.h"

#include "corvex/gui/groupbox.h"

XLONG CRadiobutton::Create(XLONG newId, const char* newText, XLONG nx, XLONG ny, XLONG w, XLONG h,
                           XLONG box, XWORD key, XLONG newFlags) {
  Setup(newId, newText, nx, ny, w, h, box, key, newFlags);
  group = nullptr;
  return 1;
}

XLONG CRadiobutton::SetParent(XLONG windowId, CWindowBase* window, CGroupbox* newGroup) {
  group = newGroup;
  return CSelectControl::SetParent(windowId, window);
}

void CRadiobutton::TellGroup() {
  if (group) group->GuiMsgHandler(GUIMSG_RADIO, ownerId, id, 1, nullptr);
}

void CRadiobutton::Toggle(XLONG from) {
  // A selected radio stays selected: clicking it again reports nothing.
  if (from == CS_SELECTED) return;
  Show(CS_SELECTED);
  TellGroup();
  Notify(GUIMSG_SELECTED);
}

XLONG CRadiobutton::GuiMsgHandler(XLONG message, XLONG mx, XLONG my, XPTR data, void* extra) {
  if (message != GUIMSG_UNSELECTED)
    return CSelectControl::GuiMsgHandler(message, mx, my, data, extra);
  if (state == CS_DISABLED) return 0;
  latch = 0;
  // Only the radio that was selected reports losing it.
  if (state != CS_SELECTED && nextState != CS_SELECTED) return 1;
  Show(CS_UNSELECTED);
  Notify(GUIMSG_UNSELECTED);
  return 1;
}

XLONG CRadiobutton::SetState(XLONG newState) {
  if (!CSelectControl::SetState(newState)) return 0;
  // Only a selection concerns the group: disabling or hiding a radio leaves the others alone.
  if (state == CS_SELECTED) TellGroup();
  return 1;
}
