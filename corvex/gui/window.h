#pragma once
// CWindow: a window with an optional title bar and frame that draws its controls.
#include "corvex/gui/windowbase.h"

class CORVEX_API CWindow : public CWindowBase {
public:
  CWindow() = default;
  ~CWindow() override;

  XLONG Create(XLONG id, const char* caption, XLONG x, XLONG y, XLONG width, XLONG height,
               XLONG flags);
  XLONG Draw(XLONG page) override;
  XLONG Validate() override;
  XLONG Validate(CRect* area, XLONG flag) override;
  CTitlebar* GetTitlebar() override { return titlebar; }
  CFrame* GetFrame() override { return frame; }
  XLONG Destroy();

  CTitlebar* titlebar = nullptr;  // owned; only with XWIN_TITLEBAR
  CFrame* frame = nullptr;        // owned; only with XWIN_FRAME

private:
  struct TReach {
    CControlBase* control;
    CRect area;  // normalised
    XLONG slot;  // place in the list
  };
  // The controls' reaches during one walk of the screen's list (pass reachPass): the short
  // ones by their tops, so a rectangle looks only at those near it, and the tall ones apart.
  std::vector<TReach> reach, tallReach;
  // The same in list order, as the last walk found them.
  std::vector<TReach> listed;
  XULONGLONG reachPass = 0;
  XULONG listedChanges = 0;  // the list's change count when `listed` was taken
  // Since the last Draw: the slots of the controls the walks passed a rectangle to, each once.
  // With nothing collected apart and the list as it was drawn, Draw asks only these.
  std::vector<XLONG> met;
  std::vector<XUBYTE> isMet;
  XULONG drawnChanges = 0;  // the list's change count at the last Draw
  std::vector<const TReach*> meeting;  // the reaches one rectangle meets
};
