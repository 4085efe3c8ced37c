// The process's registration lists of comm objects, the frame loop's poll over them, and the
// registration of client comm objects and their nodes.
#include <cstring>
#include <initializer_list>

#include "corvex/comm/commbase.h"
#include "corvex/comm/commnode.h"
#include "corvex/comm/commwalk_internal.h"
#include "corvex/core/commpoll.h"
#include "corvex/core/error.h"
#include "corvex/core/globals.h"
#include "corvex/core/listwalk.h"
#include "corvex/core/xstring.h"

namespace {

// Adds to (if missing) or removes from one list, with that list's two texts.
XLONG ListAdd(CLList* SGlobals::*list, void* item, const char* noGlb, const char* noList) {
  // The list is chosen through a member pointer into the global record. Each missing piece returns
  // its own text through xErrorTxt. IfNotInsertLast keeps an item from being listed twice.
  if (!glb) return xErrorTxt(noGlb);
  if (!(glb->*list)) return xErrorTxt(noList);
  return (glb->*list)->IfNotInsertLast(item) ? 1 : 0;
}

// The result is the list's own answer from DeleteItem, mapped to 1 or 0.
XLONG ListRemove(CLList* SGlobals::*list, void* item, const char* noGlb, const char* noList) {
  if (!glb) return xErrorTxt(noGlb);
  if (!(glb->*list)) return xErrorTxt(noList);
  return (glb->*list)->DeleteItem(item) ? 1 : 0;
}

// One poll: every connected object's NonBlockedHandler, and Disconnect when that fails. The
// walk is over a snapshot, since a handler may drop its object from the list; an object no
// longer listed is skipped.
void Poll(CLList* list) {
  // A null list, or a snapshot that could not be taken, makes the poll a no-op.
  if (!list) return;
  CListSnapshot snapshot(list);
  if (!snapshot.Ok()) return;
  for (XLONG i = 0; i < snapshot.Count(); i++) {
    CCommBase* comm = static_cast<CCommBase*>(snapshot[i]);
    if (!list->IsItemInList(comm) || !comm->IsConnected()) continue;
    // A failing handler disconnects only its own object; the poll goes on with the rest.
    if (!comm->NonBlockedHandler()) comm->Disconnect();
  }
}

// The global record and both client lists exist; otherwise the matching text of `texts`.
bool ClientListsReady(const char* const texts[3]) {
  // Each check returns the result of xErrorTxt with its own text, so the caller sees which piece
  // is missing.
  if (!glb) return xErrorTxt(texts[0]);
  if (!glb->localClientRegList) return xErrorTxt(texts[1]);
  if (!glb->remoteClientRegList) return xErrorTxt(texts[2]);
  return true;
}

// Runs `step` on every registered client comm object that carries nodes, until a step fails.
template <class Step>
bool ForEachNodeComm(Step step) {
  // Objects that do not accept nodes count as success, so the walk goes past them. It stops at the
  // first step that returns false.
  return xForEachClientComm(
      [&step](CCommBase* comm, bool) { return !comm->AcceptNodes() || step(comm); });
}

}  // namespace

// ---- The lists ----

XLONG CommBaseExit() {
  if (!glb) return xErrorTxt("CommBaseExit: glb is NULL");
  // All four lists are deleted and set to null. A second call therefore deletes nothing, because
  // delete of a null pointer does nothing.
  for (CLList** l : {&glb->remoteClientRegList, &glb->remoteServerRegList, &glb->localClientRegList,
                     &glb->localServerRegList}) {
    delete *l;
    *l = nullptr;
  }
  return 1;
}

XLONG CommBaseStartup() {
  // Any lists from an earlier startup are deleted first, so the comm objects registered in them
  // are forgotten.
  CommBaseExit();
  if (!glb) return xErrorTxt("CommBaseStartup: glb is NULL");
  glb->remoteClientRegList = new CLList;
  glb->remoteServerRegList = new CLList;
  glb->localClientRegList = new CLList;
  glb->localServerRegList = new CLList;
  if (!glb->remoteClientRegList || !glb->remoteServerRegList || !glb->localClientRegList ||
      !glb->localServerRegList)
    return xErrorTxt("CommBaseStartup: One or more pointers are NULL");
  return 1;
}

XLONG LocalClientList_Add(CCommBase* comm) {
  return ListAdd(&SGlobals::localClientRegList, comm, "LocalClientList_Add:glb is NULL",
                 "LocalClientList_Add:glb->localClientRegList is NULL");
}

XLONG LocalClientList_Remove(CCommBase* comm) {
  return ListRemove(&SGlobals::localClientRegList, comm, "LocalClientList_Remove:glb is NULL",
                    "LocalClientList_Remove:glb->localClientRegList is NULL");
}

XLONG LocalServerList_Add(CCommBaseServer* server) {
  return ListAdd(&SGlobals::localServerRegList, server, "LocalServerList_Add: glb is NULL",
                 "LocalServerList_Add: glb->localServerRegList is NULL");
}

XLONG LocalServerList_Remove(CCommBaseServer* server) {
  return ListRemove(&SGlobals::localServerRegList, server, "LocalServerList_Remove: glb is NULL",
                    "LocalServerList_Remove: glb->localServerRegList is NULL");
}

XLONG RemoteClientList_Add(CCommBase* comm) {
  return ListAdd(&SGlobals::remoteClientRegList, comm, "RemoteClientList_Add: glb is NULL",
                 "RemoteClientList_Add: glb->remoteClientRegList is NULL");
}

XLONG RemoteClientList_Remove(CCommBase* comm) {
  return ListRemove(&SGlobals::remoteClientRegList, comm, "RemoteClientList_Remove: glb is NULL",
                    "RemoteClientList_Remove: glb->remoteClientRegList is NULL");
}

XLONG RemoteServerList_Add(CCommBaseServer* server) {
  return ListAdd(&SGlobals::remoteServerRegList, server, "RemoteServerList_Add: glb is NULL",
                 "RemoteServerList_Add: glb->remoteServerRegList is NULL");
}

XLONG RemoteServerList_Remove(CCommBaseServer* server) {
  return ListRemove(&SGlobals::remoteServerRegList, server, "RemoteServerList_Remove: glb is NULL",
                    "RemoteServerList_Remove: glb->remoteServerRegList is NULL");
}

void LocalClientList_Handler() {
  if (glb) Poll(glb->localClientRegList);
}

void RemoteClientList_Handler() {
  if (glb) Poll(glb->remoteClientRegList);
}

// Local client objects are polled before remote ones on each frame.
void xPollClientComms() {
  LocalClientList_Handler();
  RemoteClientList_Handler();
}

// ---- Nodes and comm objects ----

XLONG AddCommNodeToComm(CCommNode* node) {
  static const char* const texts[3] = {"AddCommNodeToComm: glb is NULL",
                                       "AddCommNodeToComm: glb->localClientRegList is NULL",
                                       "AddCommNodeToComm: glb->remoteClientRegList is NULL"};
  // The node is registered with each node-carrying client comm object in turn. The first failure
  // stops the walk, and the registrations already made stay in place.
  if (!ClientListsReady(texts)) return 0;
  if (!ForEachNodeComm([node](CCommBase* c) { return c->RegisterCommNode(node); }))
    return xErrorTxt("AddCommNodeToComm: comm->RegisterCommNode function failed");
  return 1;
}

XLONG RemoveCommNodeFromComm(CCommNode* node) {
  static const char* const texts[3] = {"RemoveCommNodeFromComm: glb is NULL",
                                       "RemoveCommNodeFromComm: glb->localClientRegList is NULL",
                                       "RemoveCommNodeFromComm: glb->remoteClientRegList is NULL"};
  if (!ClientListsReady(texts)) return 0;
  // Every object is visited, because each step returns true whatever UnregisterCommNode returns.
  ForEachNodeComm([node](CCommBase* c) {
    c->UnregisterCommNode(node);  // failures are of no consequence here
    return true;
  });
  return 1;
}

XLONG SendOtherSideNodesToComm(CCommBase* comm) {
  // A target that carries no nodes has nothing to receive, so this is a success with no work.
  if (!comm->AcceptNodes()) return 1;
  static const char* const texts[3] = {
      "SendOtherSideNodesToComm: glb is NULL",
      "SendOtherSideNodesToComm: glb->localClientRegList is NULL",
      "SendOtherSideNodesToComm: glb->remoteClientRegList is NULL"};
  if (!ClientListsReady(texts)) return 0;
  // Each other node-carrying object sends the nodes it knows to `comm`. The target itself is
  // skipped, since it would only send its own nodes back.
  if (!ForEachNodeComm(
          [comm](CCommBase* other) { return other == comm || other->SendOtherSideNodes(comm); }))
    return xErrorTxt("SendOtherSideNodesToComm: comm->SendOtherSideNodes function failed");
  return 1;
}

// ---- Client registration ----

XLONG CCommRemoteClientBase::RegisterRemoteClient() {
  // The steps run in order: the list, then the nodes, then the log, then the other side's nodes. A
  // later failure does not undo the earlier steps here.
  if (!RemoteClientList_Add(this))
    return Fail("CCommRemoteClientBase::RegisterRemoteClient: Unable to add object to list");
  if (CCommNode::AddRemoteCommToCommNode(this) != 1)
    return Fail(
        "CCommRemoteClientBase::RegisterRemoteClient:AddRemoteCommToCommNode: Function failed");
  LogData(">Register<", nullptr, 0);
  if (!SendOtherSideNodesToComm(this))
    return Fail(
        "CCommRemoteClientBase::RegisterRemoteClient:SendOtherSideNodesToComm: Function failed");
  return 1;
}

// The object leaves the nodes before it leaves the list. The result is that of the list removal
// alone.
XLONG CCommRemoteClientBase::UnRegisterRemoteClient() {
  LogData(">UnRegister<", nullptr, 0);
  CCommNode::RemoveRemoteCommFromCommNode(this);
  return RemoteClientList_Remove(this);
}

XLONG CCommLocalClientBase::RegisterLocalClient() {
  if (!LocalClientList_Add(this))
    return Fail("CCommLocalClientBase::RegisterLocalClient: Unable to add object to list");
  if (CCommNode::AddLocalCommToCommNode(this) != 1)
    return Fail(
        "CCommLocalClientBase::RegisterLocalClient:AddLocalCommToCommNode: Function failed");
  LogData(">Register<", nullptr, 0);
  if (!SendOtherSideNodesToComm(this))
    return Fail(
        "CCommLocalClientBase::RegisterLocalClient:SendOtherSideNodesToComm: Function failed");
  return 1;
}

XLONG CCommLocalClientBase::UnRegisterLocalClient() {
  LogData(">UnRegister<", nullptr, 0);
  // As in the remote case, the nodes drop the object first, and the list removal gives the result.
  CCommNode::RemoveLocalCommFromCommNode(this);
  return LocalClientList_Remove(this);
}

CCommRemoteClientBase::CCommRemoteClientBase() : host(nullptr), port(0) { connected = 0; }

CCommRemoteClientBase::~CCommRemoteClientBase() {
  // A destroyed client is always taken out of the nodes and the list, even if it never registered.
  UnRegisterRemoteClient();
  delete[] host;
}

XLONG CCommRemoteClientBase::SetRemoteLocation(const char* newHost, XLONG newPort) {
  // The copy is made before the old host is freed, so a failed allocation leaves host and port
  // unchanged. A null newHost clears the host.
  char* copy = newHost ? xStrDup(newHost) : nullptr;
  if (newHost && !copy)
    return xErrorTxt("CCommRemoteClientBase::SetRemoteLocation: Unable to allocate memory");
  delete[] host;
  host = copy;
  port = newPort;
  return 1;
}
