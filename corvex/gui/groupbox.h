#pragma once
// The group box: a framed area that routes input to its radio buttons and keeps one of them
// selected.
#include <vector>

#include "corvex/core/llist.h"
#include "corvex/gui/control.h"
#include "corvex/gui/radiobutton.h"

class CORVEX_API CGroupbox : public CControlBase {
public:
  using CControlBase::Create;
  using CControlBase::Validate;
  CGroupbox() = default;
  ~CGroupbox() override;
  // Borrows `caption` (kept, not drawn).
  XLONG Create(XLONG id, const char* caption, XLONG x, XLONG y, XLONG width, XLONG height,
               XLONG flags);
  // Places the radio inside the group; the first one added becomes selected.
  XLONG Add(CRadiobutton* radio);
  XLONG Remove(CRadiobutton* radio);
  // Also forgets the radios (they are not owned).
  XLONG Destroy() override;
  // The id of the first selected radio; -1 when none.
  XLONG GetSelected() override;
  // Selects every radio with `id` and deselects the others, without reports; 0 when none had it.
  XLONG SetSelected(XLONG id) override;

  XLONG SetPos(XLONG x, XLONG y) override;
  XLONG SetParent(XLONG windowId, CWindowBase* window) override;
  XLONG GuiMsgHandler(XLONG message, XLONG x, XLONG y, XPTR data, void* extra) override;
  XLONG Draw(XLONG originX, XLONG originY, XLONG layer) override;
  XLONG Validate() override;
  XLONG ClearClipListIndex() override;

  CLList radios;  // CRadiobutton*, not owned

private:
  // The radios in list order, for walks whose handlers may change the list.
  std::vector<CRadiobutton*> Radios();
  XLONG Mouse(XLONG mx, XLONG my, XPTR data, void* extra);
};
