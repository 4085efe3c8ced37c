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
  };
  // The controls' reaches during one walk of the screen's list (pass reachPass): the short
  // ones by their tops, so a rectangle looks only at those near it, and the tall ones apart.
  std::vector<TReach> reach, tallReach;
  // The same in list order, this walk's and the last: unchanged, the sorted lists stand.
  std::vector<TReach> listed, lastListed;
  XULONGLONG reachPass = 0;
};
