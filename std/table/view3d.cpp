/*
 * Holds one process-wide view. xInit3DView sets the fields of view and derives the screen centre
 * and projection scales. The sine and cosine tables are built lazily on the first call that needs
 * them. xRotate3D turns points through those tables, and xProject3D divides by depth, scales, and
 * offsets by the centre in doubled units. The cameras go through both functions.
 */
#include "std/table/view3d.h"

#include <algorithm>
#include <cmath>

#include "corvex/core/globals.h"
#include "corvex/gfx/screens/screen.h"

namespace {

S3DView view;
XDOUBLE sinTable[S3DView::TABLE_SIZE];
XDOUBLE cosTable[S3DView::TABLE_SIZE];
bool tablesBuilt = false;
CCamera3D defaultCamera;

void BuildTables() {
  if (tablesBuilt) return;
  for (XLONG i = 0; i < S3DView::TABLE_SIZE; i++) {
    sinTable[i] = std::sin(i * 2 * M_PI / S3DView::TABLE_SIZE);
    cosTable[i] = std::cos(i * 2 * M_PI / S3DView::TABLE_SIZE);
  }
  tablesBuilt = true;
}

XLONG ToScreen(XDOUBLE v) {
  // NaN falls to 0; anything else is held inside the rasteriser's reach.
  if (!(v == v)) return 0;
  return static_cast<XLONG>(std::clamp(std::trunc(v), -MAX_SCREEN_3D, MAX_SCREEN_3D));
}

}  // namespace

XLONG xInit3DView(XDOUBLE hfov, XDOUBLE vfov) {
  view.hfov = hfov;
  view.vfov = vfov;
  XLONG w = 800, h = 600;
  if (glb && glb->activeScreen && glb->activeScreen->GetActiveMode()) {
    w = glb->activeScreen->GetActiveMode()->width;
    h = glb->activeScreen->GetActiveMode()->height;
  }
  view.centreX = w / 2;
  view.centreY = h / 2;
  // The scale is the half-width over the tangent of the half-field. For 800 pixels and 36.4
  // degrees: 400 / tan(18.2 degrees) is about 1217, so a point on the edge of the field lands at
  // the screen edge.
  view.scaleX = view.centreX / std::tan(hfov * M_PI / 360);
  view.scaleY = view.centreY / std::tan(vfov * M_PI / 360);
  BuildTables();
  return 1;
}

const S3DView& xGet3DView() { return view; }

XLONG xAngleToIndex(XDOUBLE degrees) {
  // For 90 degrees the index is 2048. For -90 degrees, fmod gives -2048, which becomes 6144 once
  // 8192 is added.
  const XDOUBLE t = std::trunc(degrees * S3DView::TABLE_SIZE / 360);
  if (!std::isfinite(t)) return 0;
  XDOUBLE r = std::fmod(t, S3DView::TABLE_SIZE);
  if (r < 0) r += S3DView::TABLE_SIZE;
  return static_cast<XLONG>(r);
}

const XDOUBLE* xSinTable3D() {
  BuildTables();
  return sinTable;
}

const XDOUBLE* xCosTable3D() {
  BuildTables();
  return cosTable;
}

TPoint3D xRotate3D(const TPoint3D& p, XDOUBLE a, XDOUBLE b, XDOUBLE c) {
  BuildTables();
  const XLONG ia = xAngleToIndex(a), ib = xAngleToIndex(b), ic = xAngleToIndex(c);
  const XDOUBLE sa = sinTable[ia], ca = cosTable[ia];
  const XDOUBLE sb = sinTable[ib], cb = cosTable[ib];
  const XDOUBLE sc = sinTable[ic], cc = cosTable[ic];
  // The point turns about z by c first, then about y by b, then about x by a.
  const XDOUBLE u = p.x * sc - p.y * cc, w = p.x * cc + p.y * sc;
  const XDOUBLE X = w * cb - p.z * sb, v = w * sb + p.z * cb;
  return {X, u * ca - v * sa, v * ca + u * sa};
}

XLONG xProject3D(const TPoint3D& p, XLONG& sx, XLONG& sy) {
  if (!(p.z > NEAR_Z_3D)) return 0;
  // Doubling keeps half pixels as integers; callers halve the result when they need pixels.
  sx = ToScreen(2 * (view.centreX + view.scaleX * p.x / p.z));
  sy = ToScreen(2 * (view.centreY + view.scaleY * p.y / p.z));
  return 1;
}

CCamera3D* xGetDefaultCamera3D() { return &defaultCamera; }
