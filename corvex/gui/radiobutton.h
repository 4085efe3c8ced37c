#pragma once
// The radio button: one of a group box's choices.
#include "corvex/gui/selectcontrol.h"

class CORVEX_API CRadiobutton : public CSelectControl {
public:
  using CControlBase::Create;
  using CSelectControl::SetParent;
  XLONG Create(XLONG id, const char* text, XLONG x, XLONG y, XLONG width, XLONG height,
               XLONG boxSize, XWORD hotkey, XLONG flags);
  XLONG SetParent(XLONG windowId, CWindowBase* window, CGroupbox* group);
  // Message 7 from the group deselects a selected radio and reports it.
  XLONG GuiMsgHandler(XLONG message, XLONG x, XLONG y, XPTR data, void* extra) override;
  // A radio that becomes selected tells its group.
  XLONG SetState(XLONG state) override;

  CGroupbox* group = nullptr;

protected:
  void Toggle(XLONG from) override;

private:
  friend class CGroupbox;
  void TellGroup();
};
