#pragma once
// The plain button a slider is made of (its thumb): reports presses and releases, never hover.
#include "corvex/gui/button.h"

class CORVEX_API CDragbutton : public CButton {
public:
  using CControlBase::Create;
  // As CButton::Create, with the first default button set for the normal, pressed and hover
  // looks and the fourth for disabled, the default cursor, and no default button's look.
  XLONG Create(XLONG id, const char* text, XLONG x, XLONG y, XLONG width, XLONG height,
               XWORD hotkey, XLONG flags);
  XLONG GuiMsgHandler(XLONG message, XLONG x, XLONG y, XPTR data, void* extra) override;
  // Bevel, the background inside it, then bitmap and text as a button.
  XLONG Draw(XLONG originX, XLONG originY, XLONG layer) override;
};
