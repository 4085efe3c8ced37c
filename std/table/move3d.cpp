/*
 * Animates scene objects over frames. `CMoveTrack` interpolates one value per step, straight or
 * curved; `CMove3D` steps six tracks and writes them into its target's position and rotation on
 * each `Step`; `CMoveList` steps its current move until that ends, then restarts and steps the
 * next. `SetFromObject` must come before the curved setters, which use the frame count it stores.
 * An owning list frees its moves and their objects.
 */
#include "std/table/move3d.h"

#include <cmath>

#include "corvex/core/error.h"
#include "std/table/object3d.h"

XDOUBLE CMoveTrack::Value() const {
  // A track never set returns -1.
  if (mode != MODE_LINEAR && mode != MODE_CURVED) return -1.0;
  // Zero steps or past the end gives `end`.
  if (n == 0 || i > n) return end;
  // E.g. start 0, end 10, n 4, i 1 gives 2.5.
  if (mode == MODE_LINEAR) return start + (end - start) * i / n;
  // The step is scaled onto `CURVE_STEPS` and truncated: n 4, i 1 gives t 32, total 128, u 96;
  // with zero controls, start 0 and end 10 give 2.5; i 0 gives `start`, i n gives `end`.
  const XDOUBLE k = CURVE_STEPS / n;
  const XDOUBLE t = std::trunc(i * k), total = std::trunc(n * k), u = total - t;
  return ((u * endControl + end) * t + (t * startControl + start) * u) / total;
}

void CMove3D::Reset() { *this = CMove3D(); }

void CMove3D::SetFromObject(CObject3D* object, XLONG frameCount) {
  Reset();
  target = object;
  if (object) {
    const XDOUBLE v[TRACKS] = {object->position.x, object->position.y, object->position.z,
                               object->rotation.x, object->rotation.y, object->rotation.z};
    // With n -1 every track already counts as ended and `Value` returns the held value.
    for (int t = 0; t < TRACKS; t++) tracks[t].SetLinear(v[t], v[t], -1);
  }
  frames = frameCount;
}

void CMove3D::SetMoveX(XDOUBLE s, XDOUBLE sc, XDOUBLE e, XDOUBLE ec) {
  // Frames 0 gives n -1, so the track counts as ended at once.
  tracks[X].SetCurved(s, sc, e, ec, frames - 1);
}
void CMove3D::SetMoveY(XDOUBLE s, XDOUBLE sc, XDOUBLE e, XDOUBLE ec) {
  tracks[Y].SetCurved(s, sc, e, ec, frames - 1);
}
void CMove3D::SetMoveZ(XDOUBLE s, XDOUBLE sc, XDOUBLE e, XDOUBLE ec) {
  tracks[Z].SetCurved(s, sc, e, ec, frames - 1);
}
void CMove3D::SetTurnX(XDOUBLE s, XDOUBLE sc, XDOUBLE e, XDOUBLE ec) {
  tracks[TURN_X].SetCurved(s, sc, e, ec, frames - 1);
}
void CMove3D::SetTurnY(XDOUBLE s, XDOUBLE sc, XDOUBLE e, XDOUBLE ec) {
  tracks[TURN_Y].SetCurved(s, sc, e, ec, frames - 1);
}
void CMove3D::SetTurnZ(XDOUBLE s, XDOUBLE sc, XDOUBLE e, XDOUBLE ec) {
  tracks[TURN_Z].SetCurved(s, sc, e, ec, frames - 1);
}
// These keep the current step, unlike the curved setters, which restart at 0.
void CMove3D::SetMoveX(XDOUBLE s, XDOUBLE e, XLONG f) { tracks[X].SetLinear(s, e, f - 1); }
void CMove3D::SetMoveY(XDOUBLE s, XDOUBLE e, XLONG f) { tracks[Y].SetLinear(s, e, f - 1); }
void CMove3D::SetMoveZ(XDOUBLE s, XDOUBLE e, XLONG f) { tracks[Z].SetLinear(s, e, f - 1); }
void CMove3D::SetTurnX(XDOUBLE s, XDOUBLE e, XLONG f) { tracks[TURN_X].SetLinear(s, e, f - 1); }
void CMove3D::SetTurnY(XDOUBLE s, XDOUBLE e, XLONG f) { tracks[TURN_Y].SetLinear(s, e, f - 1); }
void CMove3D::SetTurnZ(XDOUBLE s, XDOUBLE e, XLONG f) { tracks[TURN_Z].SetLinear(s, e, f - 1); }

void CMove3D::Apply() {
  if (!target) return;
  target->SetPosition(tracks[X].Value(), tracks[Y].Value(), tracks[Z].Value());
  target->SetRotation(tracks[TURN_X].Value(), tracks[TURN_Y].Value(), tracks[TURN_Z].Value());
}

XLONG CMove3D::IsRunning() const {
  for (const CMoveTrack& t : tracks)
    if (t.IsRunning()) return 1;
  return 0;
}

XLONG CMove3D::Step() {
  if (!IsRunning()) return 0;
  // Applies before advancing, so a track with n steps is applied n+1 times, from step 0 to n.
  Apply();
  for (CMoveTrack& t : tracks) t.Step();
  return 1;
}

void CMove3D::Restart() {
  for (CMoveTrack& t : tracks) t.Restart();
}

void CMove3D::Finish() {
  // Snaps to the last step, applies it, then steps past it so `IsRunning` turns false.
  for (CMoveTrack& t : tracks) t.Snap();
  Apply();
  for (CMoveTrack& t : tracks) t.Step();
}

// Move lists.

CMoveList::~CMoveList() { Reset(); }

void CMoveList::Reset() {
  if (owning) {
    // Several moves may act on one object: each object is freed once.
    CLList objects;
    for (moves.First(); moves.Exists(); moves.Next()) {
      CMove3D* m = static_cast<CMove3D*>(moves.Get());
      if (m->target) objects.IfNotInsertLast(m->target);
      delete m;
    }
    for (objects.First(); objects.Exists(); objects.Next())
      delete static_cast<CObject3D*>(objects.Get());
    objects.KillAll();
  }
  moves.KillAll();
  current = nullptr;
}

XLONG CMoveList::Add(CMove3D* move) {
  // A null or already listed move is refused with 0, without an error.
  if (!move || moves.IsItemInList(move)) return 0;
  if (!moves.InsertLast(move)) return xErrorTxt("CMoveList::Add: no memory");
  return 1;
}

void CMoveList::DeleteCurrent() {
  if (!current) return;
  CMove3D* gone = current;
  current = nullptr;
  XLONG index = 0;
  // The current move's index is found so the move after it can take that index.
  for (moves.First(); moves.Exists() && moves.Get() != gone; moves.Next()) index++;
  if (moves.Exists()) {
    moves.Delete();
    // The move that followed takes the deleted one's place.
    if (index < moves.GetNumNodes()) {
      moves.First();
      for (XLONG k = 0; k < index; k++) moves.Next();
      current = static_cast<CMove3D*>(moves.Get());
    }
  }
  // Freed only after it is unlinked and `current` is cleared.
  if (owning) delete gone;
}

void CMoveList::Start() {
  current = moves.First() ? static_cast<CMove3D*>(moves.Get()) : nullptr;
  if (current) current->Restart();
  // With `advanceOnStart`, the first frame is applied at once.
  if (advanceOnStart) Step();
}

XLONG CMoveList::Step() {
  if (!current) return 0;
  if (current->Step()) return 1;
  // The current move has ended: the next one starts.
  moves.First();
  while (moves.Exists() && moves.Get() != current) moves.Next();
  // No next move, or a current move no longer in the list, ends the play.
  if (!moves.Exists() || !moves.Next()) {
    current = nullptr;
    return 0;
  }
  current = static_cast<CMove3D*>(moves.Get());
  current->Restart();
  // The new move's first frame is applied in this same call.
  return current->Step();
}

void CMoveList::Finish() {
  for (moves.First(); moves.Exists(); moves.Next()) static_cast<CMove3D*>(moves.Get())->Finish();
  // Clearing `current` makes later `Step` calls return 0.
  current = nullptr;
}
