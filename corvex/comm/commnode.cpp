#include "corvex/comm/commnode.h"

#include <cinttypes>
#include <cstring>

#include "corvex/comm/commbase.h"
#include "corvex/core/error.h"
#include "corvex/core/globals.h"
#include "corvex/core/listwalk.h"
#include "corvex/core/xstring.h"

namespace {

// The process's node list, made on first use.
CLList* NodeList() {
  if (!glb) return nullptr;
  if (!glb->nodeList) glb->nodeList = new CLList;
  return glb->nodeList;
}

// Runs `step` on `comm` for every node of the process; with `stopAtFailure` the first failure
// ends the walk with 0.
template <class Step>
XLONG ForEachNode(Step step, bool stopAtFailure) {
  CLList* nodes = NodeList();
  if (!nodes) return 0;
  CListSnapshot snapshot(nodes);
  if (!snapshot.Ok()) return 0;
  for (XLONG i = 0; i < snapshot.Count(); i++)
    if (!step(static_cast<CCommNode*>(snapshot[i])) && stopAtFailure) return 0;
  return 1;
}

}  // namespace

CCommNode::CCommNode()
    : initialised(0),
      nameSet(0),
      idSet(0),
      isPrivate(1),
      objName(xStrDup("default commnode object name")),
      id(0),
      name(nullptr),
      sessionIndex(0),
      nodeType(0) {}

CCommNode::~CCommNode() {
  ExitCommNode();
  delete[] objName;
}

XLONG CCommNode::Fail(const char* text) const {
  return xErrorf("%s (id:%" PRIu32 " name:%s type:%" PRIu32 " objectname:%s", text, id, GetName(),
                 nodeType, GetObjName());
}

void CCommNode::SetId(XULONG newId) {
  id = newId;
  idSet = 1;
}

XLONG CCommNode::SetName(const char* newName) {
  delete[] name;
  name = newName ? xStrDup(newName) : nullptr;
  if (!name) return Fail("CCommNode::SetName:Failed to allocate memory for node name");
  nameSet = 1;
  return 1;
}

XLONG CCommNode::InitCommNode(XULONG type) {
  if (!nameSet || !idSet)
    return Fail("CommNode::InitCommNode:SetName not called before this function");
  nodeType = type;
  CLList* nodes = NodeList();
  if (!nodes || !nodes->IfNotInsertLast(this))
    return Fail("CCommNode::InitCommNode:AddLocalCommNode:Function failed");
  initialised = 1;
  if (!AddCommNodeToComm(this)) {
    initialised = 0;
    return Fail("CCommNode::InitCommNode:AddCommNodeToComm:Function failed");
  }
  return 1;
}

void CCommNode::ExitCommNode() {
  RemoveCommNodeFromComm(this);
  // Comm objects that are not registered any more still list the node: they forget it too.
  for (commObjects.First(); commObjects.Exists(); commObjects.Next())
    static_cast<CCommBase*>(commObjects.Get())->ForgetThisSideNode(this);
  commObjects.KillAll();
  if (glb && glb->nodeList) glb->nodeList->DeleteItem(this);
  initialised = 0;
  nameSet = 0;
  delete[] name;
  name = nullptr;
}

XLONG CCommNode::AddCommObject(CCommBase* comm) {
  if (initialised != 1) return Fail("CCommNode::AddCommObject:commNodeInit is not TRUE");
  if (commObjects.IsItemInList(comm)) return 1;
  if (!commObjects.InsertLast(comm))
    return Fail("CCommNode::AddCommObject:Failed to insert comm object to list");
  return 1;
}

XLONG CCommNode::DeleteCommObject(CCommBase* comm) { return commObjects.DeleteItem(comm); }

XLONG CCommNode::AddLocalCommToCommNode(CCommLocalClientBase* comm) {
  return ForEachNode([comm](CCommNode* n) { return comm->RegisterCommNode(n); }, true);
}

XLONG CCommNode::AddRemoteCommToCommNode(CCommRemoteClientBase* comm) {
  if (!comm->AcceptNodes()) return 1;
  return ForEachNode([comm](CCommNode* n) { return comm->RegisterCommNode(n); }, true);
}

XLONG CCommNode::RemoveLocalCommFromCommNode(CCommLocalClientBase* comm) {
  return ForEachNode([comm](CCommNode* n) { return comm->UnregisterCommNode(n); }, false);
}

XLONG CCommNode::RemoveRemoteCommFromCommNode(CCommRemoteClientBase* comm) {
  if (!comm->AcceptNodes()) return 1;
  return ForEachNode([comm](CCommNode* n) { return comm->UnregisterCommNode(n); }, false);
}
