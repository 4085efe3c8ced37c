#pragma once
// A text label or picture: window captions, message texts, list rows and check-box labels.
#include "corvex/gui/control.h"

// Flag of a static: single-line text.
enum : XLONG { CF_SINGLE_LINE = 0x400000 };

class CORVEX_API CStatic : public CControlBase {
public:
  using CControlBase::Create;
  // Id 1004; borrows `text`; then the default static's look when one is registered.
  XLONG Create(const char* text, XLONG x, XLONG y, XLONG width, XLONG height, XULONG flags);
  XLONG SetDefault() override;
  XLONG GuiMsgHandler(XLONG message, XLONG x, XLONG y, XPTR data, void* extra) override;
  XLONG Draw(XLONG originX, XLONG originY, XLONG layer) override;
  bool Hides(const CRect& area) override;

private:
  // An opaque picture in the screen's depth over the whole control: a plain copy sets every
  // pixel, so the fill beneath is not needed.
  bool PictureCovers();
};
