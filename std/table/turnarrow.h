#pragma once
// The arrow that bobs over the seat whose turn it is: a textured triangle of the 3D card scene
// with its shadow, running up and down a path of 32 points per seat, one point every 20 ms.
#include <vector>

#include "corvex/core/rect.h"
#include "corvex/core/timer.h"
#include "corvex/core/types.h"
#include "corvex/gfx/bitmap.h"
#include "std/table/polygon3d.h"

class CScreenBase;

class CTurnArrow : public CTimer {
public:
  static constexpr XLONG FRAMES = 32;
  static constexpr XULONG STEP_MS = 20;

  CTurnArrow() = default;
  ~CTurnArrow() override { Stop(); }
  CTurnArrow(const CTurnArrow&) = delete;
  CTurnArrow& operator=(const CTurnArrow&) = delete;

  // Loads the arrow's picture (a file) in the screen's format and builds the downward triangle
  // of `halfWidth` x `halfHeight` with its tip at the origin; the arrow is seen by `camera` and
  // its shadow cast by `light` (neither owned) onto the plane at `shadowHeight`. 0 with the
  // reason recorded.
  XLONG Load(const char* file, const CCamera3D* camera, const TPoint3D* light, XDOUBLE halfWidth,
             XDOUBLE halfHeight, XDOUBLE shadowHeight = 10.0);
  // Per seat: the path from a[i] towards b[i] in 16 steps and back, and the arrow's turn.
  XLONG SetSeatPositions(XLONG count, const TPoint3D* a, const TPoint3D* b,
                         const TPoint3D* rotations);
  // Shows the arrow over `seat`; a seat at or past the count (or below 0) shows none.
  void Start(XLONG seat);
  void Stop();
  // Draws the arrow and, when it casts one, its shadow on the screen when a seat is set.
  void Draw(CScreenBase* screen);
  // Whether the arrow casts its shadow (1, as loaded).
  void SetShadow(XLONG on) { shadowOn = on; }
  // The screen's bounding box, in pixels, of the shadow the arrow at `seat` and `frame` of its
  // path would cast; 0 when it would cast none.
  XLONG ShadowArea(XLONG seat, XLONG frame, CRect& area);

  XLONG GetSeat() const { return seat; }
  XLONG GetFrame() const { return frame; }
  XLONG GetNumSeats() const { return static_cast<XLONG>(rotations.size()); }
  // Point `frame` of seat `seat`'s path.
  TPoint3D PathPoint(XLONG seat, XLONG frame) const;
  const CPolygon3D& GetQuad() const { return quad; }
  void TimerHandler(XULONG interval) override;

private:
  // The quad at `frame` of seat `s`'s path, projected; 0 for no seat or when it cannot be seen.
  XLONG Place(XLONG s, XLONG f);

  CBitmap bitmap;
  XLONG loaded = 0;
  CPolygon3D quad;
  const CCamera3D* camera = nullptr;
  const TPoint3D* light = nullptr;
  XDOUBLE shadowHeight = 10.0;
  std::vector<TPoint3D> paths;  // FRAMES points per seat
  std::vector<TPoint3D> rotations;
  XLONG seat = -1;
  XLONG frame = 0;
  XLONG shadowOn = 1;
};
