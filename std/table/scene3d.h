#pragma once
// A card scene: the quads it draws, the objects they belong to, and the move lists that run in
// it, stepped once a frame and caught up after late frames.
#include "corvex/core/llist.h"
#include "std/table/view3d.h"

class CMoveList;
class CObject3D;
class CPolygon3D;
class CScreenBase;

class CScene3D {
public:
  // Milliseconds of one step when the framework has no update time.
  static constexpr XULONG DEFAULT_STEP_MS = 20;

  CScene3D() = default;
  virtual ~CScene3D();
  CScene3D(const CScene3D&) = delete;
  CScene3D& operator=(const CScene3D&) = delete;

  // Adds the object and its quads once; the object learns that this scene holds it.
  XLONG AddObject(CObject3D* object);
  void RemoveObject(CObject3D* object);
  XLONG AddPolygon(CPolygon3D* polygon);
  void RemovePolygon(CPolygon3D* polygon);
  // Empties the draw list: every object leaves the scene.
  void ClearDrawList();

  // Adds the object, registers the list as running and starts it.
  XLONG StartMoveList(CObject3D* object, CMoveList* list);
  // Puts the object at the end of its list at once; the list stops running.
  XLONG FinishMoveList(CObject3D* object, CMoveList* list);
  void StopMoveList(CMoveList* list) { running.DeleteItem(list); }
  // Steps every running list, with one extra step for each further update time that passed
  // since its last step; 1 while any still moves.
  XLONG StepMoves();
  XLONG IsMoving() const { return running.GetNumNodes() > 0; }

  // Draws every visible quad of the draw list: changed ones on the screen and into the
  // persistent layer (growing their object's rectangle), the others with their shadow on the
  // screen, fading as they stand up from lying level, unless seen too nearly edge-on to lie
  // over it. A quad with a corner at or behind the
  // camera is left out, shadow and all.
  void Render(CScreenBase* screen, const CCamera3D& camera, const TPoint3D& light,
              XDOUBLE planeHeight);

  XLONG shadows = 1;
  XLONG polygonMode = 1;
  XLONG noScreenDrawing = 0;
  XLONG noPersistentDrawing = 0;

  CLList drawList;  // CPolygon3D*
  CLList objects;   // CObject3D*
  CLList running;   // CMoveList*
};
