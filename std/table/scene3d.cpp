/*
 * Keeps a scene's objects, their quads and its running move lists in step: adding an object puts
 * its quads into the draw list and records the scene on the object. StepMoves steps each running
 * list by the time since its stamp and drops finished ones; Render draws the draw list in stored
 * order each frame.
 */
#include "std/table/scene3d.h"

#include "corvex/core/error.h"
#include "corvex/core/globals.h"
#include "corvex/core/timing.h"
#include "corvex/gfx/screens/screen.h"
#include "std/table/move3d.h"
#include "std/table/object3d.h"
#include "std/table/polygon3d.h"

CScene3D::~CScene3D() { ClearDrawList(); }

XLONG CScene3D::AddObject(CObject3D* object) {
  if (!object) return 0;
  // Already held: returns 1 without touching its quads again.
  if (objects.IsItemInList(object)) return 1;
  if (!objects.InsertLast(object) || !object->scenes.IfNotInsertLast(this))
    return xErrorTxt("CScene3D::AddObject: no memory");
  CLList& quads = object->polygons;
  for (quads.First(); quads.Exists(); quads.Next())
    if (!AddPolygon(static_cast<CPolygon3D*>(quads.Get()))) return 0;
  return 1;
}

void CScene3D::RemoveObject(CObject3D* object) {
  if (!object) return;
  objects.DeleteItem(object);
  object->scenes.DeleteItem(this);
  CLList& quads = object->polygons;
  for (quads.First(); quads.Exists(); quads.Next())
    RemovePolygon(static_cast<CPolygon3D*>(quads.Get()));
}

XLONG CScene3D::AddPolygon(CPolygon3D* polygon) {
  if (!polygon) return 0;
  if (!drawList.IfNotInsertLast(polygon)) return xErrorTxt("CScene3D::AddPolygon: no memory");
  return 1;
}

void CScene3D::RemovePolygon(CPolygon3D* polygon) { drawList.DeleteItem(polygon); }

void CScene3D::ClearDrawList() {
  while (objects.First()) RemoveObject(static_cast<CObject3D*>(objects.Get()));
  drawList.KillAll();
}

XLONG CScene3D::StartMoveList(CObject3D* object, CMoveList* list) {
  if (!list) return 0;
  if (object && !AddObject(object)) return 0;
  if (!running.IfNotInsertLast(list)) return xErrorTxt("CScene3D::StartMoveList: no memory");
  list->lastStepTime = xGetTime();
  list->Start();
  return 1;
}

XLONG CScene3D::FinishMoveList(CObject3D* object, CMoveList* list) {
  if (!list) return 0;
  if (object && !AddObject(object)) return 0;
  list->Finish();
  running.DeleteItem(list);
  return 1;
}

XLONG CScene3D::StepMoves() {
  const XULONG stepMs = glb && glb->updateTime ? glb->updateTime : DEFAULT_STEP_MS;
  const XULONG now = xGetTime();
  for (running.First(); running.Exists();) {
    CMoveList* list = static_cast<CMoveList*>(running.Get());
    // With stepMs 20 and 65 ms since the stamp, late is 3: one step here and two in the loop
    // below; under 40 ms, one step only. The stamp moves to now first, so the missed steps are not
    // counted again next frame.
    const XULONG late = xTimeDiff(list->lastStepTime, now) / stepMs;
    list->lastStepTime = now;
    XLONG moving = list->Step();
    // A late frame catches up: the steps it missed run now; a list ends them early.
    for (XULONG k = 1; moving && k < late; k++) moving = list->Step();
    if (moving) {
      running.Next();
    } else {
      const XLONG last = running.GetCurrNodeNr() == running.GetNumNodes() - 1;
      running.Delete();
      if (last) break;
    }
  }
  return running.GetNumNodes() > 0;
}

void CScene3D::Render(CScreenBase* screen, const CCamera3D& camera, const TPoint3D& light,
                      XDOUBLE planeHeight) {
  if (!screen) return;
  for (drawList.First(); drawList.Exists(); drawList.Next()) {
    CPolygon3D* quad = static_cast<CPolygon3D*>(drawList.Get());
    if (!quad->visible) continue;
    // The owner's pose is copied in every frame before Transform, so moving an object moves its
    // quads.
    if (CObject3D* owner = quad->GetOwner()) {
      quad->SetRotation(owner->rotation.x, owner->rotation.y, owner->rotation.z);
      quad->SetOffset(owner->position);
    }
    quad->Transform();
    if (!quad->Project(camera)) continue;
    // Set per quad because a changed quad leaves polygonMode in force.
    screen->SetPolygonMode(1, 0);
    if (quad->changed) {
      quad->changed = 0;
      if (!noScreenDrawing) quad->Draw(screen, 0, nullptr);
      screen->SetPolygonMode(1, polygonMode);
      CRect covered;
      if (!noPersistentDrawing && quad->Draw(screen, 1, &covered) && quad->GetOwner())
        quad->GetOwner()->AddToRect(covered);
      // A changed quad skips its shadow on this frame.
      continue;
    }
    // The shadow goes first so the quad is drawn over it.
    if (shadows && quad->ShadowFitsUnder(camera, light, planeHeight))
      quad->DrawShadow(screen, camera, light, planeHeight, quad->ShadowSteps());
    quad->Draw(screen, 0, nullptr);
  }
}
