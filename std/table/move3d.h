#pragma once
// Timed moves of scene objects: a track runs one value from start to end over n steps, straight
// or along a curve bent by two controls; a move drives six tracks (position and turn) of one
// object; a move list plays moves one after another.
#include "corvex/core/llist.h"
#include "corvex/core/types.h"

class CObject3D;

struct CMoveTrack {
  enum : XLONG { MODE_NONE = 0, MODE_LINEAR = 1, MODE_CURVED = 2 };
  // Steps of the curve's resolution.
  static constexpr XDOUBLE CURVE_STEPS = 128;

  XDOUBLE start = 0, end = 0;
  XLONG n = 0;  // frame count - 1
  XLONG i = 0;  // current step
  XDOUBLE startControl = 0, endControl = 0;
  XLONG mode = MODE_NONE;

  void SetLinear(XDOUBLE from, XDOUBLE to, XLONG steps) {
    start = from;
    end = to;
    n = steps;
    mode = MODE_LINEAR;
  }
  void SetCurved(XDOUBLE from, XDOUBLE fromControl, XDOUBLE to, XDOUBLE toControl, XLONG steps) {
    start = from;
    startControl = fromControl;
    end = to;
    endControl = toControl;
    n = steps;
    i = 0;
    mode = MODE_CURVED;
  }
  // The value at the current step.
  XDOUBLE Value() const;
  XLONG IsRunning() const { return i <= n; }
  void Step() { i++; }
  void Restart() { i = 0; }
  void Snap() { i = n; }
};

class CMove3D {
public:
  enum : XLONG { X, Y, Z, TURN_X, TURN_Y, TURN_Z, TRACKS };

  void Reset();
  // Targets the object and holds it where it stands: every track linear from its current value
  // to the same, with no steps; then stores the frame count for the setters below.
  void SetFromObject(CObject3D* object, XLONG frames);
  // Curved over the stored frame count, restarted.
  void SetMoveX(XDOUBLE start, XDOUBLE startControl, XDOUBLE end, XDOUBLE endControl);
  void SetMoveY(XDOUBLE start, XDOUBLE startControl, XDOUBLE end, XDOUBLE endControl);
  void SetMoveZ(XDOUBLE start, XDOUBLE startControl, XDOUBLE end, XDOUBLE endControl);
  void SetTurnX(XDOUBLE start, XDOUBLE startControl, XDOUBLE end, XDOUBLE endControl);
  void SetTurnY(XDOUBLE start, XDOUBLE startControl, XDOUBLE end, XDOUBLE endControl);
  void SetTurnZ(XDOUBLE start, XDOUBLE startControl, XDOUBLE end, XDOUBLE endControl);
  // Linear over `frames`, keeping the track's current step.
  void SetMoveX(XDOUBLE start, XDOUBLE end, XLONG frames);
  void SetMoveY(XDOUBLE start, XDOUBLE end, XLONG frames);
  void SetMoveZ(XDOUBLE start, XDOUBLE end, XLONG frames);
  void SetTurnX(XDOUBLE start, XDOUBLE end, XLONG frames);
  void SetTurnY(XDOUBLE start, XDOUBLE end, XLONG frames);
  void SetTurnZ(XDOUBLE start, XDOUBLE end, XLONG frames);

  // Writes the six values into the target's position and turn.
  void Apply();
  XLONG IsRunning() const;
  // Applies the current values and advances every track; 0 (nothing done) once ended.
  XLONG Step();
  void Restart();
  // Every track at its end, applied.
  void Finish();

  CObject3D* target = nullptr;
  CMoveTrack tracks[TRACKS];
  XLONG frames = 0;
};

class CMoveList {
public:
  CMoveList() = default;
  ~CMoveList();
  CMoveList(const CMoveList&) = delete;
  CMoveList& operator=(const CMoveList&) = delete;

  // Forgets the moves (freeing them, and their objects, when owning).
  void Reset();
  // Appends the move once; 0 when it is already in the list or memory is short.
  XLONG Add(CMove3D* move);
  CMove3D* GetCurrent() { return current; }
  // Removes (and when owning frees) the current move; the next one becomes current.
  void DeleteCurrent();
  // The first move becomes current and restarts; with advance-on-start it steps at once.
  void Start();
  // 1 while the current move runs; an ended move hands over to the next, which starts.
  XLONG Step();
  // Every move played to its end at once.
  void Finish();
  XLONG IsEmpty() const { return moves.GetNumNodes() == 0; }

  CLList moves;  // CMove3D*
  CMove3D* current = nullptr;
  XLONG owning = 0;
  XLONG advanceOnStart = 0;
  XULONG lastStepTime = 0;
};
