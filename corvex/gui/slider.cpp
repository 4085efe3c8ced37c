// The scroll bar.
#include "corvex/gui/slider.h"

#include <algorithm>

#include "corvex/core/globals.h"
#include "corvex/gui/winctrl.h"
#include "corvex/gui/window.h"

// The thumb is made empty and sized by Measure, which also clamps the given value into the range.
XLONG CSlider::Create(XLONG newId, XLONG nx, XLONG ny, XLONG w, XLONG h, XLONG min, XLONG max,
                      XLONG newValue, XLONG newPage, XLONG newFlags) {
  BeginCreate(newId, nx, ny, w, h, newFlags, 0);
  minimum = min;
  maximum = max;
  page = newPage;
  value = newValue;
  CWinCtrl* wc = glb ? glb->winCtrl : nullptr;
  if (wc) TakeDefaults(wc->frameColors, &wc->defaultCursor, nullptr);
  // The buttons are squares of the bar's thickness at both ends; only a vertical bar takes the
  // window manager's arrow bitmaps.
  if (Horizontal()) {
    buttonSize = h;
    less.Create(id + ID_LESS, nullptr, nx, ny, h, h, 0, CF_BEVEL);
    more.Create(id + ID_MORE, nullptr, nx + w - h, ny, h, h, 0, CF_BEVEL);
  } else {
    buttonSize = w;
    less.Create(id + ID_LESS, nullptr, nx, ny, w, w, 0, CF_BEVEL | CF_BITMAP | CF_TRANSPARENT);
    more.Create(id + ID_MORE, nullptr, nx, ny + h - w, w, w, 0,
                CF_BEVEL | CF_BITMAP | CF_TRANSPARENT);
    if (wc) {
      CBitmap* const* u = wc->arrowUpBitmaps;
      CBitmap* const* d = wc->arrowDownBitmaps;
      less.SetBitmap(u[0], u[1], u[2], u[3]);
      more.SetBitmap(d[0], d[1], d[2], d[3]);
    }
  }
  trackStart = buttonSize;
  thumb.Create(id + ID_THUMB, nullptr, nx, ny, 0, 0, 0, CF_BEVEL);
  Measure();
  // Each child is given the slider's id as its messaging system.
  for (CButton* child : Children()) child->SetCntrlMessagingSystem(id);
  return 1;
}

// Negative when the bar is shorter than its two buttons; Measure treats that as a track of 0.
XLONG CSlider::TrackLength() const { return (Horizontal() ? width : height) - 2 * buttonSize; }

void CSlider::Measure() {
  // An empty range (maximum below minimum) or a page beyond it leaves one value, the minimum.
  top = std::max(maximum - page + 1, minimum);
  const XLONG track = std::max<XLONG>(TrackLength(), 0);
  const long long span = static_cast<long long>(maximum) - minimum + 1;
  // The thumb takes page / span of the track: track 200 and span 100 give 20 pixels; 64-bit
  // products keep large ranges from overflowing.
  long long length = span > 0 ? static_cast<long long>(track) * page / span : track;
  // At least 6 pixels but never longer than the track, so a track of 4 gets a thumb of 4.
  length = std::min<long long>(std::max<long long>(length, 6), track);
  thumbLength = static_cast<XLONG>(length);
  // After any range change the value is pulled back into [minimum, top].
  value = std::clamp(value, minimum, top);
  PlaceThumb();
}

void CSlider::PlaceThumb() {
  const XLONG room = TrackLength() - thumbLength;
  // Continuing the example, room 180 and value 45 give an offset of 45 * 180 / 90 = 90; an empty
  // range or no room pins the thumb to the track's start.
  const XLONG offset =
      top == minimum || room <= 0
          ? 0
          : static_cast<XLONG>(static_cast<long long>(value - minimum) * room / (top - minimum));
  if (Horizontal()) {
    thumb.SetSize(thumbLength, height);
    thumb.SetPos(x + buttonSize + offset, y);
  } else {
    thumb.SetSize(width, thumbLength);
    thumb.SetPos(x, y + buttonSize + offset);
  }
}

// Clamps and moves the thumb but sends no GUIMSG_VALUE, unlike Scroll and the mouse.
XLONG CSlider::SetValue(XLONG newValue) {
  value = std::clamp(newValue, minimum, top);
  PlaceThumb();
  return 1;
}

XLONG CSlider::Scroll(XLONG by) {
  // A disabled or hidden bar ignores the call and returns 0.
  if (state == CS_DISABLED || state == CS_HIDDEN) return 0;
  const XLONG before = value;
  SetValue(
      static_cast<XLONG>(std::clamp<long long>(static_cast<long long>(value) + by, minimum, top)));
  // The owner hears GUIMSG_VALUE only when the clamped value actually changed.
  if (value != before) {
    Validate();
    Notify(GUIMSG_VALUE);
  }
  return 1;
}

// Positive steps move toward the minimum, WHEEL_ROWS values each; the wheel counts over the bar
// itself or over the extra wheel area when one is set.
XLONG CSlider::Wheel(XLONG mx, XLONG my, XLONG steps) {
  if (state == CS_HIDDEN ||
      (!mouseArea.IsPntInRect(mx, my) && (wheelArea.IsNull() || !wheelArea.IsPntInRect(mx, my))))
    return 0;
  // A bar with nothing to scroll is disabled, but the wheel was still over it.
  Scroll(-steps * WHEEL_ROWS);
  return 1;
}

// The range as it was set, not the top that the value is clamped to.
XLONG CSlider::GetRange(XLONG& min, XLONG& max, XLONG& outPage) const {
  min = minimum;
  max = maximum;
  outPage = page;
  return 1;
}

XLONG CSlider::SetRange(XLONG min, XLONG max, XLONG newPage) {
  minimum = min;
  maximum = max;
  page = newPage;
  Measure();
  return 1;
}

void CSlider::DragTo(XLONG mx, XLONG my) {
  // The pointer's distance from the track's start; PlaceThumb puts the thumb's leading edge at the
  // same distance, so the thumb's start follows the pointer.
  const XLONG offset = Horizontal() ? mx - x - buttonSize : my - y - buttonSize;
  const XLONG room = TrackLength() - thumbLength;
  // From the minimum: a scroll bar starting at 1 reaches its top at the track's end.
  long long v = minimum;
  // With minimum 0, top 90 and room 180, an offset of 90 gives 45; offsets before the track or
  // past its end clamp to minimum or top.
  if (room > 0) v += static_cast<long long>(offset) * (top - minimum) / room;
  value = static_cast<XLONG>(std::clamp<long long>(v, minimum, top));
  PlaceThumb();
  // No notify here: GuiMsgHandler reports the change once the message is done.
  Validate();
}

bool CSlider::Pressed(CButton& child, XLONG message, XLONG mx, XLONG my, XPTR data, void* extra,
                      bool& taken) {
  const XLONG before = child.GetState();
  taken = child.GuiMsgHandler(message, mx, my, data, extra) != 0;
  // True only on the message that turns the child pressed, so holding an arrow steps once, not
  // once per message.
  return child.GetState() == CS_PRESSED && before != CS_PRESSED;
}

XLONG CSlider::Handle(XLONG message, XLONG mx, XLONG my, XPTR data, void* extra) {
  bool taken = false;
  const bool lessDown = Pressed(less, message, mx, my, data, extra, taken);
  // Arrow steps move by one and stay within [minimum, top].
  if (lessDown && value > minimum) {
    value--;
    PlaceThumb();
    Validate();
  }
  // A message the arrow took goes no further, so neither the other arrow nor the track sees it.
  if (taken) return 1;
  const bool moreDown = Pressed(more, message, mx, my, data, extra, taken);
  if (moreDown && value < top) {
    value++;
    PlaceThumb();
    Validate();
  }
  if (taken) return 1;
  // The thumb gets the message for its own look; its answer is not used, and dragging is done by
  // the slider.
  thumb.GuiMsgHandler(message, mx, my, data, extra);

  if (message == GUIMSG_KEY) {
    const THotKey key = HotKeyEvent(data);
    if (key == HOTKEY_NONE) return 0;
    // A key press or release only sets the press source and the look; the value does not move.
    pressSource = key == HOTKEY_DOWN ? 2 : 0;
    nextState = CS_NORMAL;
    Invalidate();
    return 1;
  }
  if (message != GUIMSG_MOUSE) return 0;
  const bool down = (data & 1) != 0;
  const bool inside = mouseArea.IsPntInRect(mx, my) != 0;
  // While dragging, the value follows the pointer even outside the bar; the release ends the drag
  // and counts as taken only over the bar.
  if (state == CS_PRESSED) {
    if (down) {
      DragTo(mx, my);
      return 1;
    }
    pressSource = 0;
    nextState = CS_NORMAL;
    Invalidate();
    return inside ? 1 : 0;
  }
  if (!inside) {
    if (pressSource == 1) pressSource = 0;
    return 0;
  }
  // The button must come up over the bar first to arm it, so a press that starts outside does not
  // start a drag.
  if (!down) {
    pressSource = 1;
  } else if (pressSource == 1) {
    // The value jumps to the pointer at once and the drag begins.
    DragTo(mx, my);
    nextState = CS_PRESSED;
    Invalidate();
  }
  return 1;
}

XLONG CSlider::GuiMsgHandler(XLONG message, XLONG mx, XLONG my, XPTR data, void* extra) {
  if (state == CS_DISABLED) return 0;
  const XLONG before = value;
  const XLONG result = Handle(message, mx, my, data, extra);
  // At most one GUIMSG_VALUE per message, however the value moved in it.
  if (value != before) Notify(GUIMSG_VALUE);
  return result;
}

void CSlider::DrawExtruded(XLONG originX, XLONG originY, const TCntrlColor* set) {
  DrawBevel(ScreenRect(originX, originY), bevelSize, set, BEVEL_INK_RAISED,
            (flags & CF_OUTLINED) != 0);
}

XLONG CSlider::Draw(XLONG originX, XLONG originY, XLONG layer) {
  return DrawWith(originX, originY, layer, [&](CScreenBase*) {
    if (state == CS_HIDDEN) return;
    TCntrlColor* set = StateColors();
    FillBackground(ScreenRect(originX, originY), set, 2);
    if ((flags & CF_BEVEL) && set) DrawExtruded(originX, originY, set);
    less.Draw(originX, originY, layer);
    more.Draw(originX, originY, layer);
    // A disabled bar shows its arrows but no thumb; the thumb is placed again just before it is
    // drawn.
    if (state != CS_DISABLED) {
      PlaceThumb();
      thumb.Draw(originX, originY, layer);
    }
  });
}

XLONG CSlider::Destroy() {
  for (CButton* child : Children()) child->Destroy();
  return CControlBase::Destroy();
}

XLONG CSlider::SetPos(XLONG nx, XLONG ny) {
  // Children move by the difference from the old position, so this has to run before the base
  // changes x and y.
  for (CButton* child : Children()) child->MoveBy(nx - x, ny - y);
  return CControlBase::SetPos(nx, ny);
}

XLONG CSlider::SetParent(XLONG windowId, CWindowBase* window) {
  for (CButton* child : Children()) child->SetParent(windowId, window);
  return CControlBase::SetParent(windowId, window);
}

XLONG CSlider::Validate() {
  for (CButton* child : Children()) child->Validate();
  return CControlBase::Validate();
}

XLONG CSlider::Validate(CRect* area, XLONG flag) {
  for (CButton* child : Children()) child->Validate(area, flag);
  return CControlBase::Validate(area, flag);
}

CRect CSlider::ValidateReach() {
  CRect r = CControlBase::ValidateReach();
  for (CButton* child : Children()) {
    CRect c = child->ValidateReach();
    // The reach covers the bar and all three children.
    r.Union(r, c);
  }
  return r;
}

XLONG CSlider::SetState(XLONG newState) {
  // The children take the same state, so disabling or hiding the bar does the same to its arrows
  // and thumb.
  for (CButton* child : Children()) child->SetState(newState);
  return CControlBase::SetState(newState);
}

XLONG CSlider::SetCntrlMessagingSystem(XLONG system) {
  for (CButton* child : Children()) child->SetCntrlMessagingSystem(system);
  return CControlBase::SetCntrlMessagingSystem(system);
}

XLONG CSlider::ClearClipListIndex() {
  for (CButton* child : Children()) child->ClearClipListIndex();
  return CControlBase::ClearClipListIndex();
}
