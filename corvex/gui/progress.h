#pragma once
// Controls that show a number within a range: the progress bar and the round time-out pie.
#include "corvex/gui/control.h"

class CBitmap;

class CORVEX_API CProgress : public CControlBase {
public:
  using CControlBase::Create;
  XLONG Create(XLONG id, XLONG x, XLONG y, XLONG width, XLONG height, XLONG flags);
  XLONG GetValue() const { return value; }
  // Clamps to [minimum, maximum] and repaints.
  XLONG SetValue(XLONG newValue);
  XLONG GetRange(XLONG& min, XLONG& max) const;
  XLONG SetRange(XLONG min, XLONG max);
  XLONG GuiMsgHandler(XLONG message, XLONG x, XLONG y, XPTR data, void* extra) override;
  XLONG Draw(XLONG originX, XLONG originY, XLONG layer) override;

  XLONG value = 0;
  XLONG maximum = 100;
  XLONG minimum = 0;
};

// A countdown drawn as a black wedge over the state-2 bitmap: full at the minimum, shrinking
// clockwise towards the top as the value grows.
class CORVEX_API CTimeout : public CProgress {
public:
  CTimeout() = default;
  ~CTimeout() override;
  using CControlBase::Create;
  // 0 with an error when the drawing surface cannot be made.
  XLONG Create(XLONG id, XLONG x, XLONG y, XLONG width, XLONG height, XLONG centreX, XLONG centreY,
               XLONG radius, XLONG flags);
  XLONG Destroy() override;
  XLONG Draw(XLONG originX, XLONG originY, XLONG layer) override;
  // The wedge's end angle in radians, y down, clockwise; -pi/2 is the top.
  double EndAngle() const;

  XLONG centreX = 0, centreY = 0, radius = 0;
  CBitmap* surface = nullptr;  // 24-bit, the control's size
};

// Paints black, on a 24-bit bitmap, the pie of the circle in the box (cx - r, cy - r) to
// (cx + r, cy + r) without its right and bottom edges, from the top clockwise to the point
// (endX, endY); the whole disc when that point is the top one.
CORVEX_API void xFillPie(CBitmap* target, XLONG cx, XLONG cy, XLONG r, XLONG endX, XLONG endY);
