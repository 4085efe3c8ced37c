/*
 * Keeps an object's quads and the scenes that show it in step. A quad added here becomes the
 * object's and is handed to each scene on its scene list. Free takes the object out of those
 * scenes before it deletes the quads. AddToRect grows a bounding rectangle whose unset state is
 * all -1.
 */
#include "std/table/object3d.h"

#include <algorithm>

#include "corvex/core/error.h"
#include "std/table/polygon3d.h"
#include "std/table/scene3d.h"

CObject3D::CObject3D() = default;

CObject3D::~CObject3D() { Free(); }

XLONG CObject3D::AddPolygon(CPolygon3D* polygon) {
  if (!polygon) return 0;
  polygon->SetOwner(this);
  if (!polygons.IfNotInsertLast(polygon)) return xErrorTxt("CObject3D::AddPolygon: no memory");
  for (scenes.First(); scenes.Exists(); scenes.Next())
    static_cast<CScene3D*>(scenes.Get())->AddPolygon(polygon);
  return 1;
}

XLONG CObject3D::Copy(const CObject3D& source) {
  CLList& from = const_cast<CLList&>(source.polygons);
  from.Push();
  XLONG ok = 1;
  for (from.First(); ok && from.Exists(); from.Next()) {
    CPolygon3D* copy = new CPolygon3D(*static_cast<CPolygon3D*>(from.Get()));
    ok = AddPolygon(copy);
    // A copy that could not be added is not owned by the object, so it is deleted here; copies
    // added before it stay.
    if (!ok) delete copy;
  }
  from.Pop();
  return ok;
}

// The scene loop ends only as each scene's RemoveObject takes this object off its scenes list. The
// quads are deleted before the list is emptied.
void CObject3D::Free() {
  while (scenes.First()) static_cast<CScene3D*>(scenes.Get())->RemoveObject(this);
  for (polygons.First(); polygons.Exists(); polygons.Next())
    delete static_cast<CPolygon3D*>(polygons.Get());
  polygons.KillAll();
  ResetRect();
}

void CObject3D::AddToRect(const CRect& r) {
  CRect n = r;
  n.Normalize();
  if (!HasRect()) {
    rect = n;
    return;
  }
  // Each new rectangle is normalised and joined to the old one: (10, 10, 20, 20) with (30, 5, 25,
  // 15) gives (10, 5, 30, 20).
  rect.Set(std::min(rect.left, n.left), std::min(rect.top, n.top), std::max(rect.right, n.right),
           std::max(rect.bottom, n.bottom));
}
