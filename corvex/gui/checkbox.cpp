// The check box.
#include "corvex/gui/checkbox.h"

XLONG CCheckbox::Create(XLONG newId, const char* newText, XLONG nx, XLONG ny, XLONG w, XLONG h,
                        XLONG box, XWORD key, XLONG newFlags) {
  Setup(newId, newText, nx, ny, w, h, box, key, newFlags);
  return 1;
}

XLONG CCheckbox::Copy(CControlBase* from) {
  CControlBase::Copy(from);
  CCheckbox* source = dynamic_cast<CCheckbox*>(from);
  // Copied only when both have a label; a source of another class casts to null and is skipped.
  if (label && source && source->label) label->Copy(source->label);
  return 1;
}

// Any state other than CS_SELECTED flips to selected; the change shows once Invalidate applies
// nextState.
void CCheckbox::Toggle(XLONG from) {
  if (from == CS_SELECTED) {
    nextState = CS_UNSELECTED;
    Notify(GUIMSG_UNSELECTED);
  } else {
    nextState = CS_SELECTED;
    Notify(GUIMSG_SELECTED);
  }
}
