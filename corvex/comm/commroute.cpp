// The routing of registrations and node data between the process's links: a frame from one
// comm object is copied to every other client comm object whose route flags let it through.
#include "corvex/comm/commbase.h"
#include "corvex/comm/commwalk_internal.h"
#include "corvex/core/error.h"

namespace {

// Whether a target's To flags keep frames of nodes of `type` away from it.
bool RoutedAway(CCommBase* target, XULONG type) {
  return (type == CNODE_CLIENT && target->GetNeverRouteNode_To_Client()) ||
         (type == CNODE_SERVER && target->GetNeverRouteNode_To_Server());
}

// Whether the source's From flags keep frames of nodes of `type` where they arrived.
bool KeptHere(CCommBase* source, XULONG type) {
  return (type == CNODE_SERVER && source->GetNeverRouteNode_From_Server()) ||
         (type == CNODE_CLIENT && source->GetNeverRouteNode_From_Client());
}

const char* const kRouteListTexts[2][3] = {
    {"SendCommNodeRegToAllComm: glb is NULL.",
     "SendCommNodeRegToAllComm: glb->localClientRegList is NULL.",
     "SendCommNodeRegToAllComm: glb->remoteClientRegList is NULL"},
    {"SendCommNodeToAllComm: glb is NULL", "SendCommNodeToAllComm: glb->localClientRegList is NULL",
     "SendCommNodeToAllComm: glb->remoteClientRegList is NULL"},
};

bool RouteListsReady(const char* const texts[3]) {
  if (!glb) return xErrorTxt(texts[0]);
  if (!glb->localClientRegList) return xErrorTxt(texts[1]);
  if (!glb->remoteClientRegList) return xErrorTxt(texts[2]);
  return true;
}

// Copies a frame to every client comm object but the source that carries nodes and that
// `wanted` accepts; `register` selects the captions and texts of registrations. A failed copy
// stops the walk for registrations and is passed over for node data. 1 when a copy went out.
template <class Wanted>
XLONG Route(CCommBase* source, SXPacket* packet, XULONG size, bool registration, Wanted wanted) {
  const char* prefix = registration ? "SendCommNodeRegToAllComm" : "SendCommNodeToAllComm";
  bool routed = false;
  const bool whole = xForEachClientComm([&](CCommBase* target, bool local) {
    if (target == source || !target->AcceptNodes() || !wanted(target)) return true;
    SXPacket* copy = nullptr;
    if (!packet->MakeNewPacket(copy)) {
      xErrorf("%s: MakeNewPacket function failed", prefix);
      return !registration;
    }
    if (!target->SendPacket(copy)) {
      xDeletePacket(copy);
      xErrorf("%s: comm->SendPacket function failed", prefix);
      return !registration;
    }
    const char* caption =
        registration ? (local ? ">Register Route (to local)<" : ">Register Route (to remote)<")
                     : (local ? ">Route (to local)<" : ">Route (to remote)<");
    target->LogRoute(source, caption, packet, size);
    routed = true;
    return true;
  });
  return whole && routed ? 1 : 0;
}
}  // namespace

XLONG SendCommNodeRegToAllComm(CCommBase* source, SXPacket* packet) {
  SXPacketCNode* node = static_cast<SXPacketCNode*>(packet);
  XULONG type = 0, size = 0;
  if (!node->GetNodeType(type)) return xErrorTxt("SendCommNodeRegToAllComm: GetNodeType failed.");
  if (!node->GetPacketSize(size))
    return xErrorTxt("SendCommNodeRegToAllComm: GetPacketSize failed.");
  if (KeptHere(source, type)) return 1;
  if (!RouteListsReady(kRouteListTexts[0])) return 0;
  return Route(source, packet, size, true,
               [type](CCommBase* target) { return !RoutedAway(target, type); });
}

XLONG SendCommNodeToAllComm(CCommBase* source, SXPacket* packet) {
  SXPacketCNode* node = static_cast<SXPacketCNode*>(packet);
  XULONG type = 0, size = 0, nameSize = 0, id = 0;
  if (!node->GetNodeType(type)) return xErrorTxt("SendCommNodeToAllComm: GetNodeType failed.");
  if (!node->GetPacketSize(size)) return xErrorTxt("SendCommNodeToAllComm: GetPacketSize failed.");
  if (!node->GetNodeNameSize(nameSize))
    return xErrorTxt("SendCommNodeToAllComm: GetNodeNameSize failed.");
  if (!node->GetNodeId(id)) return xErrorTxt("SendCommNodeToAllComm: GetNodeId failed.");
  const char* name = node->GetNodeName();
  if (!name) return xErrorTxt("SendCommNodeToAllComm: GetNodeName failed.");
  if (KeptHere(source, type)) return 1;
  if (!RouteListsReady(kRouteListTexts[1])) return 0;
  return Route(source, packet, size, false, [&](CCommBase* target) {
    return !RoutedAway(target, type) && target->HasOtherSideNode(name, nameSize, id, type);
  });
}
