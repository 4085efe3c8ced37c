#pragma once
// The check box: a box that toggles between selected and not selected.
#include "corvex/gui/selectcontrol.h"

class CORVEX_API CCheckbox : public CSelectControl {
public:
  using CControlBase::Create;
  XLONG Create(XLONG id, const char* text, XLONG x, XLONG y, XLONG width, XLONG height,
               XLONG boxSize, XWORD hotkey, XLONG flags);
  // Also the label's look from the source's label.
  XLONG Copy(CControlBase* from) override;

protected:
  void Toggle(XLONG from) override;
  bool LabelTakesMouse() const override { return true; }
};
