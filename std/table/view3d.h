#pragma once
// The view of the card scenes, one per process: the fields of view, the screen centre and the
// projection scales, the 8192-entry sine and cosine tables, the rotation of a point and its
// perspective projection to doubled screen coordinates; and the camera.
#include "corvex/core/types.h"

struct TPoint3D {
  XDOUBLE x, y, z;
};

struct S3DView {
  static constexpr XLONG TABLE_SIZE = 8192;
  XDOUBLE hfov = 36.4, vfov = 27.0;  // degrees
  XLONG centreX = 0, centreY = 0;
  XDOUBLE scaleX = 0, scaleY = 0;
};

// A corner closer to the eye than this is not projected: the quad it belongs to is not drawn.
constexpr XDOUBLE NEAR_Z_3D = 0.001;
// Projected values are clamped to this before they become integers.
constexpr XDOUBLE MAX_SCREEN_3D = 1073741824.0;

// Stores the fields of view and takes centre and scales from the active screen (800 x 600 when
// there is none); builds the tables on first use. 1.
XLONG xInit3DView(XDOUBLE hfov, XDOUBLE vfov);
const S3DView& xGet3DView();
// trunc(degrees x 8192 / 360) brought into 0..8191; a value that is not finite gives 0.
XLONG xAngleToIndex(XDOUBLE degrees);
const XDOUBLE* xSinTable3D();
const XDOUBLE* xCosTable3D();
// Rotates by a about x, b about y, c about z (degrees) through the tables; at zero angles the
// result is (x, -y, z): scene y runs upwards, screen y downwards.
TPoint3D xRotate3D(const TPoint3D& p, XDOUBLE a, XDOUBLE b, XDOUBLE c);
// A camera-space point to doubled screen units; 0 (nothing written) when Z <= NEAR_Z_3D.
XLONG xProject3D(const TPoint3D& p, XLONG& sx, XLONG& sy);

class CCamera3D {
public:
  void SetPosition(XDOUBLE px, XDOUBLE py, XDOUBLE pz) {
    x = px;
    y = py;
    z = pz;
  }
  void SetRotation(XDOUBLE ax, XDOUBLE ay, XDOUBLE az) {
    rotX = ax;
    rotY = ay;
    rotZ = az;
  }
  // Scene point to camera space: less the position, turned by the negated angles.
  TPoint3D ToCamera(const TPoint3D& p) const {
    return xRotate3D({p.x - x, p.y - y, p.z - z}, -rotX, -rotY, -rotZ);
  }
  // Scene point to doubled screen units; 0 when it lies at or behind the camera.
  XLONG Project(const TPoint3D& p, XLONG& sx, XLONG& sy) const {
    return xProject3D(ToCamera(p), sx, sy);
  }

  XDOUBLE x = 0, y = 0, z = 0;
  XDOUBLE rotX = 0, rotY = 0, rotZ = 0;
};

// The camera of whoever passes none.
CCamera3D* xGetDefaultCamera3D();
