#pragma once
// Slides windows to a target position in equal steps, one step every 20 ms.
#include "corvex/core/llist.h"
#include "corvex/core/timer.h"
#include "corvex/core/types.h"

class CWindowBase;

class CWindowMover : public CTimer {
public:
  static constexpr XULONG STEP_MS = 20;

  CWindowMover() = default;
  ~CWindowMover() override { Clear(); }
  CWindowMover(const CWindowMover&) = delete;
  CWindowMover& operator=(const CWindowMover&) = delete;

  // Replaces any queued move of the window by one to (x, y) in `steps` steps (below 1 counts
  // as 1); 0 when the window already stands there, 1 when the move was queued.
  XLONG MoveTo(CWindowBase* window, XLONG x, XLONG y, XLONG steps);
  // Drops every queued move.
  void Clear();
  XLONG GetNumMoves() const { return moves.GetNumNodes(); }
  void TimerHandler(XULONG interval) override;

private:
  struct SMove {
    CWindowBase* window;
    XDOUBLE dx, dy;
    XLONG targetX, targetY;
    XDOUBLE x, y;
  };
  void Drop(CWindowBase* window);

  CLList moves;  // SMove*, owned
};
