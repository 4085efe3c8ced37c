/*
 * Draws a bobbing, textured triangle over one seat of the 3D scene. Load builds the triangle and
 * keeps the camera and light. SetSeatPositions precomputes FRAMES path points and one rotation per
 * seat. Start picks a seat and runs a timer that advances the frame counter every STEP_MS; Start
 * does not reset that counter, so it carries over between seats. Draw and ShadowArea both go
 * through Place, which rotates, offsets and projects the quad for a seat and frame.
 */
#include "std/table/turnarrow.h"

#include <algorithm>

#include "corvex/core/error.h"
#include "corvex/core/globals.h"
#include "corvex/gfx/screens/screen.h"

XLONG CTurnArrow::Load(const char* file, const CCamera3D* cam, const TPoint3D* lightPos,
                       XDOUBLE halfWidth, XDOUBLE halfHeight, XDOUBLE height) {
  loaded = 0;
  CScreenBase* screen = glb ? glb->activeScreen : nullptr;
  if (!file || !bitmap.Load(file, 0)) return xErrorTxt("CTurnArrow::Load: Couldn't load the arrow");
  if (!screen || !screen->MakeScreenFormat(&bitmap, 0))
    return xErrorTxt("CTurnArrow::Load: Couldn't convert the arrow");
  // The tip (the picture's top row) points down at the origin; the wide end stands above.
  quad.SetCorners(0, -halfHeight, 0, 0, -halfHeight, 0, halfWidth, halfHeight, 0, -halfWidth,
                  halfHeight, 0);
  quad.SetTexture(&bitmap);
  camera = cam ? cam : xGetDefaultCamera3D();
  light = lightPos;
  shadowHeight = height;
  loaded = 1;
  return 1;
}

XLONG CTurnArrow::SetSeatPositions(XLONG count, const TPoint3D* a, const TPoint3D* b,
                                   const TPoint3D* turns) {
  if (!loaded) return xErrorTxt("CTurnArrow::SetSeatPositions: Arrow bitmap not loaded");
  if (count < 0 || (count > 0 && (!a || !b || !turns)))
    return xErrorTxt("CTurnArrow::SetSeatPositions: no seat positions");
  // Stopping clears the seat, so a seat chosen under the old count is not drawn against the new
  // paths.
  Stop();
  // The seat count comes from rotations' size, so paths and rotations are always resized together.
  paths.assign(static_cast<size_t>(count) * FRAMES, TPoint3D{0, 0, 0});
  rotations.assign(turns, turns + count);
  for (XLONG s = 0; s < count; s++) {
    const TPoint3D d{a[s].x - b[s].x, a[s].y - b[s].y, a[s].z - b[s].z};
    TPoint3D* path = &paths[static_cast<size_t>(s) * FRAMES];
    // d = a - b. For a.y = 16 and b.y = 0, frames 0..15 give y = 16 down to 1, and frames 16..31
    // give 0 up to 15. Wrapping to frame 0 returns to 16, so the arrow bobs without a jump.
    for (XLONG i = 0; i < FRAMES / 2; i++) {
      path[i] = {a[s].x - i * d.x / 16, a[s].y - i * d.y / 16, a[s].z - i * d.z / 16};
      path[FRAMES / 2 + i] = {b[s].x + i * d.x / 16, b[s].y + i * d.y / 16, b[s].z + i * d.z / 16};
    }
  }
  return 1;
}

TPoint3D CTurnArrow::PathPoint(XLONG s, XLONG f) const {
  if (s < 0 || s >= GetNumSeats() || f < 0 || f >= FRAMES) return {0, 0, 0};
  return paths[static_cast<size_t>(s) * FRAMES + static_cast<size_t>(f)];
}

void CTurnArrow::Start(XLONG s) {
  Stop();
  if (s < 0 || s >= GetNumSeats()) return;
  seat = s;
  AddTimer(STEP_MS);
}

void CTurnArrow::Stop() {
  seat = -1;
  RemoveAllTimers();
}

void CTurnArrow::TimerHandler(XULONG) {
  // The frame only advances while a seat is set, and it wraps from 31 to 0.
  if (seat >= 0) frame = (frame + 1) % FRAMES;
}

XLONG CTurnArrow::Place(XLONG s, XLONG f) {
  // Seat -1 after Stop fails here, so Draw draws nothing.
  if (s < 0 || s >= GetNumSeats() || !loaded || !camera) return 0;
  const TPoint3D& turn = rotations[static_cast<size_t>(s)];
  quad.SetRotation(turn.x, turn.y, turn.z);
  quad.SetOffset(PathPoint(s, f));
  quad.Transform();
  return quad.Project(*camera);
}

void CTurnArrow::Draw(CScreenBase* screen) {
  if (!screen || !Place(seat, frame)) return;
  screen->SetPolygonMode(1, 0);
  // The shadow goes down first, so the arrow covers it where they overlap.
  if (light && shadowOn) quad.DrawShadow(screen, *camera, *light, shadowHeight);
  quad.Draw(screen, 0, nullptr);
}

XLONG CTurnArrow::ShadowArea(XLONG s, XLONG f, CRect& area) {
  XLONG sx[4], sy[4];
  if (!light || !Place(s, f) || !quad.ShadowCorners(*camera, *light, shadowHeight, sx, sy))
    return 0;
  // Projected corners count half pixels.
  area.Set(sx[0], sy[0], sx[0], sy[0]);
  for (int i = 1; i < 4; i++) {
    area.left = std::min(area.left, sx[i]), area.right = std::max(area.right, sx[i]);
    area.top = std::min(area.top, sy[i]), area.bottom = std::max(area.bottom, sy[i]);
  }
  // Corners come in doubled units from the projection. Left and top round down and right and
  // bottom round up, so doubled x 5..10 becomes pixels 2..5.
  area.Set(area.left / 2, area.top / 2, (area.right + 1) / 2, (area.bottom + 1) / 2);
  return 1;
}
