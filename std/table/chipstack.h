#pragma once
// An amount of money shown as a pile of chips (500, 100, 25, 5 and 1 dollars, one more chip for
// cents), drawn in place or slid across the table in steps, one a frame.
#include "corvex/core/types.h"

class CBitmap;

class CChipStack {
public:
  static constexpr XLONG DENOMINATIONS = 5;
  static constexpr XLONG CHIP_SPACING = 3;  // pixels between two chips of the pile
  static constexpr XLONG DEFAULT_STEPS = 20;

  CChipStack() = default;
  ~CChipStack() { FreeBitmap(); }
  CChipStack(const CChipStack&) = delete;
  CChipStack& operator=(const CChipStack&) = delete;

  // The work bitmap in the strip's format, one chip wide and `height` high.
  XLONG CreateBitmap(XLONG height);
  void FreeBitmap();
  // The strip (not owned): chip cells one pixel wider than a chip, 1, 5, 25, 100 and 500.
  void SetChipBitmap(CBitmap* strip) { chips = strip; }
  void SetChipSize(XLONG width, XLONG height) {
    chipWidth = width;
    chipHeight = height;
  }
  // Steps of a move; fewer than 1 count as 1.
  void SetSteps(XLONG n) { steps = n < 1 ? 1 : n; }
  void SetAnimate(XLONG flag) { animate = flag; }

  // Builds the pile for the amount into the work bitmap; 0 (nothing built) for no chips.
  XLONG Build(XDOUBLE amount);
  // Draws the pile into the persistent layer, its bottom chip centred on (x, y); nothing for 0.
  XLONG Draw(XDOUBLE amount, XLONG x, XLONG y);
  XLONG StartMove(XLONG drawAtEnd, XDOUBLE amount, XLONG x0, XLONG y0, XLONG x1, XLONG y1);
  // One frame of the move: the pile on the screen, then a step on; `IsDone` afterwards.
  void Animate();
  XLONG IsDone() const { return done; }

  XLONG GetChipCount() const;
  XLONG GetCount(XLONG denomination) const { return counts[denomination]; }
  XLONG GetStackHeight() const { return stackHeight; }
  CBitmap* GetWorkBitmap() const { return work; }
  XDOUBLE GetPosX() const { return x; }
  XDOUBLE GetPosY() const { return y; }
  XLONG GetTargetX() const { return targetX; }
  XLONG GetTargetY() const { return targetY; }

  static constexpr XLONG VALUES[DENOMINATIONS] = {500, 100, 25, 5, 1};

private:
  // Draws the pile with its bottom chip centred on (cx, cy).
  void DrawAt(XLONG cx, XLONG cy, XLONG persistent);

  CBitmap* chips = nullptr;
  CBitmap* work = nullptr;
  XLONG chipWidth = 0, chipHeight = 0;
  XLONG stackHeight = 0;
  XLONG counts[DENOMINATIONS] = {};  // 500, 100, 25, 5, 1
  XLONG cents = 0;                   // 1 when the amount had cents
  XDOUBLE x = 0, y = 0, dx = 0, dy = 0;
  XLONG targetX = 0, targetY = 0;
  XLONG steps = DEFAULT_STEPS;
  XLONG animate = 1;
  XLONG drawAtEnd = 0;
  XLONG done = 1;
};
