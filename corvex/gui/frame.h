#pragma once
// The bevelled frame around a window (id 1003).
#include "corvex/gui/control.h"

class CORVEX_API CFrame : public CControlBase {
public:
  using CControlBase::Create;
  // Borrows `caption`; places the window's title bar inside the frame.
  XLONG Create(const char* caption, XLONG width, XLONG height, CWindowBase* window);
  XLONG SetDefault() override;
  XLONG SetPos(XLONG x, XLONG y) override;
  XLONG SetSize(XLONG w, XLONG h) override;
  XLONG GuiMsgHandler(XLONG message, XLONG x, XLONG y, XPTR data, void* extra) override;
  XLONG Draw(XLONG originX, XLONG originY, XLONG layer) override;
  // The frame's bevel: an outline along its edge, then the rings inside it.
  void DrawExtruded(XLONG originX, XLONG originY, const TCntrlColor* set);
};
