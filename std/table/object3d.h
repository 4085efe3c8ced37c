#pragma once
// A thing of a card scene: its quads, the scenes that show it, where it stands and how it is
// turned, and the screen rectangle that its persistent drawing covered.
#include "corvex/core/llist.h"
#include "corvex/core/rect.h"
#include "std/table/view3d.h"

class CPolygon3D;
class CScene3D;

class CObject3D {
public:
  CObject3D();
  ~CObject3D();
  CObject3D(const CObject3D&) = delete;
  CObject3D& operator=(const CObject3D&) = delete;

  // Takes the quad (owned from now on): sets its owner and adds it once to the object and to
  // every scene that holds the object.
  XLONG AddPolygon(CPolygon3D* polygon);
  // Adds copies of the source's quads.
  XLONG Copy(const CObject3D& source);
  // Removes the quads and the object from every scene and deletes the quads.
  void Free();

  void SetPosition(XDOUBLE x, XDOUBLE y, XDOUBLE z) { position = {x, y, z}; }
  void SetRotation(XDOUBLE ax, XDOUBLE ay, XDOUBLE az) { rotation = {ax, ay, az}; }
  // Grows the screen rectangle by r (the first rectangle replaces the unset one).
  void AddToRect(const CRect& r);
  void ResetRect() { rect.Set(-1, -1, -1, -1); }
  const CRect& GetRect() const { return rect; }
  XLONG HasRect() const { return rect.left != -1 || rect.right != -1; }

  CLList polygons;  // CPolygon3D*, owned
  CLList scenes;    // CScene3D*
  CRect rect{-1, -1, -1, -1};
  TPoint3D position{0, 0, 0};
  TPoint3D rotation{0, 0, 0};
};
