#pragma once
// The scroll bar: two arrow buttons and a thumb dragged along the track between them.
#include <array>

#include "corvex/gui/dragbutton.h"

// Flag: lies horizontally.
enum : XLONG { CF_SLIDER_HORIZONTAL = 0x400 };
// Sent to the owner when an event changed the value.
enum : XLONG { GUIMSG_VALUE = 14 };

class CORVEX_API CSlider : public CControlBase {
public:
  CSlider() { widerReach = 1; }
  // Child ids are the slider's plus these.
  static constexpr XLONG ID_LESS = 10000, ID_MORE = 10001, ID_THUMB = 10002;

  using CControlBase::Create;
  XLONG Create(XLONG id, XLONG x, XLONG y, XLONG width, XLONG height, XLONG minimum, XLONG maximum,
               XLONG value, XLONG page, XLONG flags);
  XLONG GetValue() const { return value; }
  // Clamps to [minimum, top]; no repaint.
  XLONG SetValue(XLONG newValue);
  // Moves the value by `by` as the arrows do, clamped, and tells the owner when it changed; 0
  // when the bar is disabled or hidden.
  XLONG Scroll(XLONG by);
  // Rows or lines one notch of the mouse wheel moves a list or a text by.
  static constexpr XLONG WHEEL_ROWS = 3;
  // The wheel scrolls the bar over the bar itself and over `area` (the window's coordinates):
  // the rows or text it scrolls, where other controls draw them.
  void SetWheelArea(const CRect& area) { wheelArea = area; }
  XLONG Wheel(XLONG mx, XLONG my, XLONG steps) override;
  XLONG GetRange(XLONG& min, XLONG& max, XLONG& page) const;
  XLONG SetRange(XLONG min, XLONG max, XLONG page);

  XLONG Destroy() override;
  XLONG SetPos(XLONG x, XLONG y) override;
  XLONG SetParent(XLONG windowId, CWindowBase* window) override;
  XLONG GuiMsgHandler(XLONG message, XLONG x, XLONG y, XPTR data, void* extra) override;
  XLONG Draw(XLONG originX, XLONG originY, XLONG layer) override;
  // The slider's own bevel around track and arrows, in colour set `set`.
  void DrawExtruded(XLONG originX, XLONG originY, const TCntrlColor* set);
  XLONG Validate() override;
  XLONG Validate(CRect* area, XLONG flag) override;
  // With the arrows and the thumb.
  CRect ValidateReach() override;
  XLONG SetState(XLONG state) override;
  XLONG SetCntrlMessagingSystem(XLONG system) override;
  XLONG ClearClipListIndex() override;

  XLONG minimum = 0, maximum = 0, value = 0, page = 0;
  XLONG top = 0;  // the highest value: maximum - page + 1, never below the minimum
  XLONG buttonSize = 0;
  XLONG trackStart = 0;
  XLONG thumbLength = 0;
  CButton less, more;  // up/left, down/right
  CDragbutton thumb;

private:
  CRect wheelArea;
  std::array<CButton*, 3> Children() { return {&less, &more, &thumb}; }
  bool Horizontal() const { return (flags & CF_SLIDER_HORIZONTAL) != 0; }
  XLONG TrackLength() const;
  // Top, thumb length and the value after a change of range or size.
  void Measure();
  // Moves the thumb to the value's place on the track.
  void PlaceThumb();
  // The value under the pointer while dragging.
  void DragTo(XLONG mx, XLONG my);
  XLONG Handle(XLONG message, XLONG mx, XLONG my, XPTR data, void* extra);
  // True when `child` took the event and went down with it.
  static bool Pressed(CButton& child, XLONG message, XLONG mx, XLONG my, XPTR data, void* extra,
                      bool& taken);
};
