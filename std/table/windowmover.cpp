/*
 * Moves windows gradually toward a target. MoveTo replaces any earlier move of the same window
 * with an owned SMove that stores its per-step delta and running position as doubles, so
 * fractional steps accumulate. One shared timer serves every move. On each tick the window gets
 * the truncated position, or exactly the target once it has arrived, and finished moves leave the
 * list. The timer stops when the list empties.
 */
#include "std/table/windowmover.h"

#include "corvex/core/error.h"
#include "corvex/core/listwalk.h"
#include "corvex/core/memory.h"
#include "corvex/gui/windowbase.h"

namespace {

// An axis has arrived when the step has reached or passed the target; one without a step has.
bool Arrived(XDOUBLE value, XDOUBLE step, XLONG target) {
  if (step > 0) return value >= target;
  if (step < 0) return value <= target;
  return true;
}

}  // namespace

void CWindowMover::Drop(CWindowBase* window) {
  xListDeleteIf<SMove>(&moves, [window](SMove* move) { return move->window == window; });
}

XLONG CWindowMover::MoveTo(CWindowBase* window, XLONG x, XLONG y, XLONG steps) {
  if (!window) return 0;
  Drop(window);
  XLONG cx = 0, cy = 0;
  window->GetPos(cx, cy);
  if (cx == x && cy == y) {
    // Drop may have removed the only queued move, so the timer stops with nothing to serve.
    if (!moves.GetNumNodes()) RemoveAllTimers();
    return 0;
  }
  // Fewer than one step would divide by zero and never arrive.
  if (steps < 1) steps = 1;
  SMove* move = static_cast<SMove*>(XALLOC(sizeof(SMove)));
  if (!move) return xErrorTxt("CWindowMover::MoveTo: no memory for a move");
  *move = {window, static_cast<XDOUBLE>(x - cx) / steps, static_cast<XDOUBLE>(y - cy) / steps,
           x,      y,
           static_cast<XDOUBLE>(cx), static_cast<XDOUBLE>(cy)};
  // Only the first queued move starts the timer, since one timer serves them all.
  const bool wasEmpty = moves.GetNumNodes() == 0;
  if (!moves.InsertLast(move)) {
    XFREE(move);
    return xErrorTxt("CWindowMover::MoveTo: no memory for a move");
  }
  if (wasEmpty && !AddTimer(STEP_MS)) {
    // Without a timer the move would never advance, so it is taken out again.
    Drop(window);
    return 0;
  }
  return 1;
}

void CWindowMover::Clear() {
  xListDeleteIf<SMove>(&moves, [](SMove*) { return true; });
  RemoveAllTimers();
}

void CWindowMover::TimerHandler(XULONG) {
  xListDeleteIf<SMove>(&moves, [](SMove* move) {
    const XDOUBLE nx = move->x + move->dx;
    const XDOUBLE ny = move->y + move->dy;
    // For 0 to 10 in 4 steps, dx = 2.5 and the window goes to 2, 5 and 7; the fourth tick reaches
    // 10 and lands exactly on the target.
    if (Arrived(nx, move->dx, move->targetX) && Arrived(ny, move->dy, move->targetY)) {
      move->window->SetPos(move->targetX, move->targetY);
      return true;
    }
    move->window->SetPos(static_cast<XLONG>(nx), static_cast<XLONG>(ny));
    move->x = nx;
    move->y = ny;
    return false;
  });
  if (!moves.GetNumNodes()) RemoveAllTimers();
}
