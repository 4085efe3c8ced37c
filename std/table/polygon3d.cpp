/*
 * Carries a textured quad through its drawing steps. SetCorners stores the model corners;
 * Transform turns them by the quad's angles and adds the offset. Project maps them through the
 * camera to screen points, and Draw hands those points and the texture coordinates to the screen's
 * rasteriser. The shadow methods cast the transformed corners from a point light onto a level
 * plane, and ShadowSteps and ShadowFitsUnder measure the quad against that shadow.
 */
#include "std/table/polygon3d.h"

#include <cmath>

#include "corvex/gfx/bitmap.h"
#include "corvex/gfx/screens/screen.h"

CPolygon3D::CPolygon3D() {
  for (TCorner3D& c : corners) c = {{0, 0, 0}, {0, 0, 0}, 0, 0};
}

void CPolygon3D::SetCorners(XDOUBLE x0, XDOUBLE y0, XDOUBLE z0, XDOUBLE x1, XDOUBLE y1, XDOUBLE z1,
                            XDOUBLE x2, XDOUBLE y2, XDOUBLE z2, XDOUBLE x3, XDOUBLE y3,
                            XDOUBLE z3) {
  const TPoint3D p[4] = {{x0, y0, z0}, {x1, y1, z1}, {x2, y2, z2}, {x3, y3, z3}};
  for (int i = 0; i < 4; i++) corners[i].model = corners[i].transformed = p[i];
}

void CPolygon3D::SetTexture(CBitmap* bitmap) {
  texture = bitmap;
  if (!bitmap) return;
  // In 16.16 fixed point, a bitmap 64 pixels wide gives u = 64 * 65536 - 1 = 4194303, just under
  // 64.0.
  const XLONG u = bitmap->width * 65536 - 1, v = bitmap->height * 65536 - 1;
  const XLONG t[8] = {0, 0, u, 0, u, v, 0, v};
  for (int i = 0; i < 8; i++) texCoords[i] = t[i];
}

void CPolygon3D::Transform() {
  for (TCorner3D& c : corners) {
    const TPoint3D r = xRotate3D(c.model, rotX, rotY, rotZ);
    c.transformed = {r.x + offset.x, r.y + offset.y, r.z + offset.z};
  }
}

XLONG CPolygon3D::Project(const CCamera3D& camera) {
  XLONG sx[4], sy[4];
  // The projections go into temporaries first, so a corner that fails leaves every stored screen
  // point as it was.
  for (int i = 0; i < 4; i++)
    if (!camera.Project(corners[i].transformed, sx[i], sy[i])) return 0;
  for (int i = 0; i < 4; i++) {
    corners[i].sx = sx[i];
    corners[i].sy = sy[i];
  }
  return 1;
}

XLONG CPolygon3D::Draw(CScreenBase* screen, XLONG persistent, CRect* drawn) {
  if (!screen || !texture) return 0;
  const TCorner3D* c = corners;
  screen->SetPolygon(c[0].sx, c[0].sy, 0, c[1].sx, c[1].sy, 0, c[2].sx, c[2].sy, 0, c[3].sx,
                     c[3].sy, 0);
  const XLONG* t = texCoords;
  screen->SetTextureCoords(t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7]);
  screen->SetTexture(texture);
  CRect* out = drawn;
  return persistent ? screen->DrawPolygonPersistent(out) : screen->DrawPolygonScreen(out);
}

XLONG CPolygon3D::ShadowCorners(const CCamera3D& camera, const TPoint3D& light, XDOUBLE height,
                                XLONG sx[4], XLONG sy[4]) const {
  for (int i = 0; i < 4; i++) {
    const TPoint3D& p = corners[i].transformed;
    // The light must stand above every corner, or the corner has no image on the plane.
    if (!(p.y < light.y)) return 0;
    // By similar triangles, f scales the light-to-corner offset until the ray meets y = height.
    // With light.y 10, corner y 5 and height 0, f = (0 - 10) / (5 - 10) = 2, which doubles the x
    // and z offsets.
    const XDOUBLE f = (height - light.y) / (p.y - light.y);
    if (!camera.Project({(p.x - light.x) * f, height, (p.z - light.z) * f}, sx[i], sy[i])) return 0;
  }
  return 1;
}

namespace {

// Twice the area of the quad with these corners, of either winding.
XDOUBLE QuadArea2(const XLONG x[4], const XLONG y[4]) {
  XDOUBLE a = 0;
  // A shoelace sum over the four edges; taking the absolute value makes both windings compare
  // alike.
  for (int i = 0; i < 4; i++)
    a += static_cast<XDOUBLE>(x[i]) * y[(i + 1) % 4] - static_cast<XDOUBLE>(x[(i + 1) % 4]) * y[i];
  return a < 0 ? -a : a;
}

}  // namespace

XLONG CPolygon3D::ShadowFitsUnder(const CCamera3D& camera, const TPoint3D& light,
                                  XDOUBLE height) const {
  XLONG sx[4], sy[4], qx[4], qy[4];
  if (!ShadowCorners(camera, light, height, sx, sy)) return 0;
  // A quad lying level casts its own outline, grown by the light: never a block beside it.
  XDOUBLE low = corners[0].transformed.y, high = low;
  for (const TCorner3D& c : corners) {
    if (c.transformed.y < low) low = c.transformed.y;
    if (c.transformed.y > high) high = c.transformed.y;
  }
  if (high - low < 1e-6) return 1;
  for (int i = 0; i < 4; i++) qx[i] = corners[i].sx, qy[i] = corners[i].sy;
  // Both areas are in the same doubled screen units, so no scaling is needed.
  return QuadArea2(qx, qy) >= QuadArea2(sx, sy);
}

XLONG CPolygon3D::ShadowSteps() const {
  // The quad's normal from two of its edges; its upright part is how level it lies.
  const TPoint3D &a = corners[0].transformed, &b = corners[1].transformed,
                 &d = corners[3].transformed;
  const XDOUBLE ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
  const XDOUBLE vx = d.x - a.x, vy = d.y - a.y, vz = d.z - a.z;
  const XDOUBLE nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
  const XDOUBLE length = std::sqrt(nx * nx + ny * ny + nz * nz);
  if (!(length > 0)) return 0;
  // |ny| / length is the cosine between the normal and the vertical: 1 when level, 0 on edge, 0.5
  // at a 60-degree tilt (half of SHADOW_FULL). The 1e-6 keeps a level quad from truncating to one
  // step less.
  const XDOUBLE level = std::fabs(ny) / length;
  return static_cast<XLONG>(CScreenBase::SHADOW_FULL * level + 1e-6);
}

XLONG CPolygon3D::DrawShadow(CScreenBase* screen, const CCamera3D& camera, const TPoint3D& light,
                             XDOUBLE height, XLONG steps) {
  XLONG sx[4], sy[4];
  if (!screen || !ShadowCorners(camera, light, height, sx, sy)) return 0;
  // With zero steps nothing is drawn, but valid shadow corners still count as success.
  if (steps == 0) return 1;
  screen->SetPolygon(sx[0], sy[0], 0, sx[1], sy[1], 0, sx[2], sy[2], 0, sx[3], sy[3], 0);
  CRect* none = nullptr;
  // A negative value means full. shadowSteps is put back to full afterwards, so later shadow draws
  // start from the default.
  screen->shadowSteps = steps < 0 ? CScreenBase::SHADOW_FULL : steps;
  const XLONG drawn = screen->DrawShadowPolygonScreen(none);
  screen->shadowSteps = CScreenBase::SHADOW_FULL;
  return drawn;
}
