#pragma once
// The spotlight over the seat whose turn it is: a brightened copy of the seat's area of the
// table background, drawn into the screen's persistent layer, and the background drawn back to
// take it away. The five lit pictures are made again for every camera pose.
#include "corvex/core/rect.h"
#include "corvex/core/types.h"

class CBitmap;

class CSpotlight {
public:
  static constexpr XLONG SEATS = 5;

  CSpotlight();
  ~CSpotlight();
  CSpotlight(const CSpotlight&) = delete;
  CSpotlight& operator=(const CSpotlight&) = delete;

  // Loads the light's shape (a 24-bit picture); 1 when it loaded.
  XLONG Init(const char* bitmapName);
  // The rectangles of every camera pose: x, y, width and height of each seat, pose after pose.
  void SetRects(const XLONG rects[SEATS * SEATS * 4]);
  // Makes the five lit pictures of camera pose `cameraSeat` over `background` (not owned).
  XLONG Build(XLONG cameraSeat, CBitmap* background);
  // Draws the seat's lit picture; `r` (when given) gets its rectangle.
  XLONG On(XLONG seat, CRect* r = nullptr);
  // Draws the background back over the seat's rectangle; nothing for seat -1.
  XLONG Off(XLONG seat, CRect* r = nullptr);

  // Draws the lit seats' pictures again inside `r`, after the background went over it.
  void Relight(const CRect& r);

  XLONG GetCurrentSeat() const { return current; }
  CBitmap* GetSpotBitmap(XLONG seat) const { return InRange(seat) ? spots[seat] : nullptr; }
  // The rectangle of `seat` in the current pose.
  void GetRect(XLONG seat, XLONG& x, XLONG& y, XLONG& w, XLONG& h) const;

private:
  static bool InRange(XLONG seat) { return seat >= 0 && seat < SEATS; }
  void FreeSpots();

  XLONG current = -1;
  XLONG lit[SEATS] = {};
  CBitmap* shape = nullptr;
  XLONG cameraSeat = 0;
  CBitmap* background = nullptr;
  CBitmap* spots[SEATS] = {};
  XLONG rects[SEATS * SEATS * 4] = {};
};
