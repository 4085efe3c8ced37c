#pragma once
// The push button: text, bitmaps or an animation; reports enter, press, click and leave.
#include "corvex/gui/control.h"

class CORVEX_API CButton : public CControlBase {
public:
  using CControlBase::Create;
  // Borrows `text`. Takes the window manager's button looks, then the default button's.
  XLONG Create(XLONG id, const char* text, XLONG x, XLONG y, XLONG width, XLONG height,
               XWORD hotkey, XLONG flags);
  // Registers this button as the look every later CButton::Create copies.
  XLONG SetDefault() override;
  XLONG GuiMsgHandler(XLONG message, XLONG x, XLONG y, XPTR data, void* extra) override;
  XLONG Draw(XLONG originX, XLONG originY, XLONG layer) override;
  // The extruded border of buttons, check boxes and radio buttons in colour set `set`.
  void DrawExtruded(XLONG originX, XLONG originY, const TCntrlColor* set);

protected:
  // What Create stores before the looks: borrowed text, bevel 1, offsets 0, no press.
  void Store(XLONG id, const char* text, XLONG x, XLONG y, XLONG width, XLONG height, XWORD hotkey,
             XLONG flags);
  // Whether (px, py) hits the control. With CF_NO_BACKGROUND, CF_BITMAP and `keyFlags` (and
  // neither CF_BEVEL nor CF_NO_HIT_TEST), pixels of the state-2 bitmap's top-left colour and
  // points beyond it miss.
  bool IsHit(XLONG px, XLONG py, XLONG keyFlags) const;
  // The hot key of a key record: 1 when it was this control's and was handled.
  XLONG HotKey(XPTR data);
  // A mouse event (data: the button word) against the button's states and press tracking; 1 on
  // a hit. Without `reportHover` hover comes and goes silently (no 3 or 19) and is dropped in an
  // inactive window whatever the window's flags.
  XLONG Track(XLONG mx, XLONG my, XPTR data, XLONG keyFlags, bool reportHover);

private:
  void Report(XLONG message, bool reportHover);
};
