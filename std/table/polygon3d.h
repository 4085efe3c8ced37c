#pragma once
// A textured quad of a card scene: four corners with their model, transformed and projected
// positions, its own turn, and the texture mapped over it in 16.16 fixed point. It draws itself
// and its shadow through the screen's software rasteriser.
#include "corvex/core/rect.h"
#include "std/table/view3d.h"

class CBitmap;
class CObject3D;
class CScreenBase;

struct TCorner3D {
  TPoint3D model;
  TPoint3D transformed;
  XLONG sx, sy;  // doubled screen units
};

class CPolygon3D {
public:
  CPolygon3D();

  void SetOwner(CObject3D* object) { owner = object; }
  CObject3D* GetOwner() const { return owner; }
  // The model corners; the transformed positions start equal to them.
  void SetCorners(XDOUBLE x0, XDOUBLE y0, XDOUBLE z0, XDOUBLE x1, XDOUBLE y1, XDOUBLE z1,
                  XDOUBLE x2, XDOUBLE y2, XDOUBLE z2, XDOUBLE x3, XDOUBLE y3, XDOUBLE z3);
  // The whole bitmap over the quad, (0, 0) at corner 0 and (w, h) at corner 2.
  void SetTexture(CBitmap* bitmap);
  CBitmap* GetTexture() const { return texture; }
  void SetRotation(XDOUBLE ax, XDOUBLE ay, XDOUBLE az) {
    rotX = ax;
    rotY = ay;
    rotZ = az;
  }
  // Moves the turned corners by this offset (the owner's position).
  void SetOffset(const TPoint3D& p) { offset = p; }
  // Every model corner turned by the quad's angles, then moved by its offset.
  void Transform();
  // Every transformed corner through the camera; 0 when one lies at or behind it.
  XLONG Project(const CCamera3D& camera);
  // The projected quad with its texture on the screen (persistent: into the persistent layer);
  // `drawn` receives the covered rectangle. 0 when nothing could be drawn.
  XLONG Draw(CScreenBase* screen, XLONG persistent, CRect* drawn);
  // The projected corners of the transformed quad's shadow from `light` on the plane at
  // `height`; 0 when a corner is at or above the light or a shadow corner lies behind the camera.
  XLONG ShadowCorners(const CCamera3D& camera, const TPoint3D& light, XDOUBLE height, XLONG sx[4],
                      XLONG sy[4]) const;
  // The transformed quad's shadow from `light` on the plane at `height`, darkening the screen.
  // None (0) when a corner is at or above the light, or a shadow corner lies behind the camera.
  // `steps` says how dark (CScreenBase::shadowSteps); full by default.
  XLONG DrawShadow(CScreenBase* screen, const CCamera3D& camera, const TPoint3D& light,
                   XDOUBLE height, XLONG steps = -1);
  // How dark the transformed quad's shadow falls: full while it lies level, fading with its tilt
  // to none when it stands on edge. A card turning over has a footprint as thin as itself, and
  // a full-dark strip under a card standing up reads as a block on the cloth, not a shadow.
  XLONG ShadowSteps() const;
  // Whether the quad lies level or its projection covers at least as much of the screen as its
  // shadow from `light` on the plane at `height`. A tilted quad seen more nearly edge-on (a card
  // turning over on the cloth) would leave more shadow than card in view: a dark block beside a
  // thin card.
  XLONG ShadowFitsUnder(const CCamera3D& camera, const TPoint3D& light, XDOUBLE height) const;

  CObject3D* owner = nullptr;
  CBitmap* texture = nullptr;
  XLONG visible = 1;
  XLONG changed = 0;
  TCorner3D corners[4];
  XDOUBLE rotX = 0, rotY = 0, rotZ = 0;
  TPoint3D offset{0, 0, 0};
  XLONG texCoords[8] = {};  // u0, v0 .. u3, v3 in 16.16
};
