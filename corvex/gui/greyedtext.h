#pragma once
// The text of a control the player presses is drawn greyed while the control is disabled, so it
// does not look usable: halfway from its colour to the ground its colour set fills it with, or
// to mid grey over a picture, whose ground is not known.
#include "corvex/gfx/font.h"
#include "corvex/gui/control.h"

class CGreyedText {
public:
  // For its lifetime the disabled `control` draws its text in the greyed colour.
  CGreyedText(CControlBase* control, const TCntrlColor* set)
      : control(control), usable(control->textColor) {
    if (control->GetState() != CS_DISABLED) return;
    const bool filled =
        set && !(control->GetFlags() & (CF_NO_BACKGROUND | CF_TRANSLUCENT | CF_BITMAP));
    const TRGBA ground = filled ? set->color[2] : TRGBA(128, 128, 128);
    auto half = [](XUBYTE a, XUBYTE b) { return static_cast<XUBYTE>((a + b) / 2); };
    control->textColor = TRGBA(half(usable.red, ground.red), half(usable.green, ground.green),
                               half(usable.blue, ground.blue), usable.alpha);
    // The font draws only the colours it holds a copy in; it makes each once.
    if (control->font) control->font->CreateColor(control->textColor);
  }
  ~CGreyedText() { control->textColor = usable; }
  CGreyedText(const CGreyedText&) = delete;
  CGreyedText& operator=(const CGreyedText&) = delete;

private:
  CControlBase* control;
  TRGBA usable;
};
