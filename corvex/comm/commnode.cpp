/*
 * Manages a node's identity, its lifetime, its place in the process-wide node list and its
 * registrations with comm objects. SetName and SetId must come before InitCommNode, which records
 * the type, joins the list (created on demand in the globals), registers with the comm objects and
 * writes the INIT log entry. ExitCommNode undoes this: it logs EXIT, frees the receive queue,
 * unregisters, leaves the list and frees the node, object and log file names. The node must be
 * named again before another InitCommNode. The static helpers walk every listed node to register
 * or unregister it with one comm object.
 */
#include "corvex/comm/commnode.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "corvex/comm/commbase.h"
#include "corvex/core/error.h"
#include "corvex/core/globals.h"
#include "corvex/core/listwalk.h"
#include "corvex/core/xstring.h"

namespace {

// The process's node list, made on first use.
CLList* NodeList() {
  // Without globals there is no list, so ForEachNode returns 0 and InitCommNode fails.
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
  // The walk goes over the snapshot, not the live list; if the snapshot cannot be made, the whole
  // walk fails with 0.
  CListSnapshot snapshot(nodes);
  if (!snapshot.Ok()) return 0;
  // Without stopAtFailure a failing step is ignored, so the removal helpers report 1 whenever the
  // walk can start.
  for (XLONG i = 0; i < snapshot.Count(); i++)
    if (!step(static_cast<CCommNode*>(snapshot[i])) && stopAtFailure) return 0;
  return 1;
}

const char kDefaultObjName[] = "default commnode object name";
const char kDefaultLogFile[] = "commnode.log";

}  // namespace

// Data starts acknowledged and ack modes on, nodes private, sessions off (index 0); name stays
// null until SetName, while the object and log file names start as copies of the defaults.
CCommNode::CCommNode()
    : initialised(0),
      nameSet(0),
      idSet(0),
      isPrivate(1),
      snooping(0),
      objName(xStrDup(kDefaultObjName)),
      logFileName(xStrDup(kDefaultLogFile)),
      logOn(0),
      id(0),
      name(nullptr),
      sessionIndex(0),
      sessionDebug(0),
      nodeType(0),
      inDataAcked(1),
      outDataAcked(1),
      inAckMode(1),
      outAckMode(1),
      recvHeld(0),
      sendStarted(0),
      sendCallback(nullptr),
      recvCallback(nullptr),
      maxQueuePackets(DEFAULT_RECV_QUEUE_PACKETS),
      maxQueueBytes(DEFAULT_RECV_QUEUE_BYTES),
      queuedBytes(0) {}

CCommNode::~CCommNode() { ExitCommNode(); }

XLONG CCommNode::Fail(const char* text) const {
  return xErrorf("%s (id:%" PRIu32 " name:%s type:%" PRIu32 " objectname:%s", text, id, GetName(),
                 nodeType, GetObjName());
}

void CCommNode::SetId(XULONG newId) {
  id = newId;
  idSet = 1;
}

XLONG CCommNode::SetName(const char* newName) {
  // The old name is freed first, so a failing call (null text or no memory) leaves the node with
  // no name.
  delete[] name;
  name = newName ? xStrDup(newName) : nullptr;
  if (!name) return Fail("CCommNode::SetName:Failed to allocate memory for node name");
  nameSet = 1;
  return 1;
}

XLONG CCommNode::SetName(const char* first, const char* second) {
  std::string joined = std::string(first ? first : "") + (second ? second : "");
  return SetName(joined.c_str());
}

XLONG CCommNode::SetName(const char* text, XULONG n1, XULONG n2, XULONG n3) {
  std::string joined = text ? text : "";
  // Zeros are skipped, not written: Node, 0, 0, 3 gives Node_3.
  for (XULONG n : {n1, n2, n3})
    if (n) joined.append("_").append(std::to_string(n));
  return SetName(joined.c_str());
}

XLONG CCommNode::SetName(const char* first, const char* second, XULONG n1, XULONG n2, XULONG n3) {
  std::string joined = std::string(first ? first : "") + (second ? second : "");
  return SetName(joined.c_str(), n1, n2, n3);
}

XLONG CCommNode::SetObjName(const char* text) {
  delete[] objName;
  // A null text restores the default object name instead of failing.
  objName = xStrDup(text ? text : kDefaultObjName);
  if (!objName) return Fail("CCommNode::SetObjName Unable to allocate memory for objectname");
  return 1;
}

XLONG CCommNode::SetObjName(const char* first, const char* second) {
  return SetObjName((std::string(first ? first : "") + (second ? second : "")).c_str());
}

XLONG CCommNode::SetObjName(const char* text, XULONG number) {
  // The number is appended with no separator: Obj and 7 give Obj7.
  return SetObjName((std::string(text ? text : "") + std::to_string(number)).c_str());
}

XLONG CCommNode::SetObjName(const char* first, const char* second, XULONG number) {
  return SetObjName(
      (std::string(first ? first : "") + (second ? second : "") + std::to_string(number)).c_str());
}

XLONG CCommNode::SetLogFileName(const char* text) {
  delete[] logFileName;
  logFileName = xStrDup(text ? text : kDefaultLogFile);
  if (!logFileName) return Fail("CCommNode::SetObjName Unable to allocate memory for logfilename");
  return 1;
}

void CCommNode::SetRecvQueueLimits(XLONG packets, XULONG bytes) {
  // A non-positive packet count falls back to 1024 packets, and a zero byte cap falls back to 32
  // MiB (33554432 bytes).
  maxQueuePackets = packets > 0 ? packets : DEFAULT_RECV_QUEUE_PACKETS;
  maxQueueBytes = bytes ? bytes : DEFAULT_RECV_QUEUE_BYTES;
}

void CCommNode::NewSessionIndex() {
  // Index 0 means sessions are off, and moving it would switch them on, so the call only traces.
  if (sessionIndex == 0) {
    SessionTrace(
        "CCommNode::NewSessionIndex: You try to do a new session on a node that doesn't have "
        "sessions enabled.");
    return;
  }
  // Past the top it wraps to 1 and skips 0: 4294967295 becomes 1.
  sessionIndex = sessionIndex == 0xFFFFFFFFu ? 1 : sessionIndex + 1;
}

void CCommNode::SessionTrace(const char* text) const {
  // Only a program that switched debug output on prints or writes traces.
  if (!sessionDebug || !glb || !glb->debugFlag || !glb->debugStdOut) return;
  char line[600];
  // A text longer than 598 characters is cut to fit the 600-byte buffer, and its newline is lost
  // first.
  snprintf(line, sizeof(line), "%s\n", text);
  glb->debugStdOut(line);
}

XLONG CCommNode::InitCommNode(XULONG type) {
  if (!nameSet || !idSet)
    return Fail("CommNode::InitCommNode:SetName not called before this function");
  nodeType = type;
  CLList* nodes = NodeList();
  if (!nodes || !nodes->IfNotInsertLast(this))
    return Fail("CCommNode::InitCommNode:AddLocalCommNode:Function failed");
  // Set before registering, because AddCommObject refuses a node whose initialised is not 1; it is
  // reset if registering fails.
  initialised = 1;
  if (!AddCommNodeToComm(this)) {
    initialised = 0;
    return Fail("CCommNode::InitCommNode:AddCommNodeToComm:Function failed");
  }
  LogFileInit();
  return 1;
}

void CCommNode::ExitCommNode() {
  // The entry is logged before initialised is cleared and the names freed, because it needs both.
  // A second call, such as the destructor's after an explicit exit, finds initialised 0 and writes
  // nothing.
  if (initialised) LogFileExit();
  FreeRecvQueue();
  RemoveCommNodeFromComm(this);
  // Comm objects that are not registered any more still list the node: they forget it too.
  for (commObjects.First(); commObjects.Exists(); commObjects.Next())
    static_cast<CCommBase*>(commObjects.Get())->ForgetThisSideNode(this);
  // The list does not own the comm objects; KillAll only empties it.
  commObjects.KillAll();
  if (glb && glb->nodeList) glb->nodeList->DeleteItem(this);
  initialised = 0;
  // id and idSet are kept, so a later InitCommNode needs only a new SetName.
  nameSet = 0;
  recvHeld = 0;
  sendStarted = 0;
  recvKCBL.Free();
  sendKCBL.Free();
  for (char** text : {&logFileName, &objName, &name}) {
    delete[] * text;
    *text = nullptr;
  }
}

XLONG CCommNode::AddCommObject(CCommBase* comm) {
  if (initialised != 1) return Fail("CCommNode::AddCommObject:commNodeInit is not TRUE");
  // A comm object that is already listed is accepted again without a second entry.
  if (commObjects.IsItemInList(comm)) return 1;
  if (!commObjects.InsertLast(comm))
    return Fail("CCommNode::AddCommObject:Failed to insert comm object to list");
  return 1;
}

XLONG CCommNode::DeleteCommObject(CCommBase* comm) { return commObjects.DeleteItem(comm); }

XLONG CCommNode::AddLocalCommToCommNode(CCommLocalClientBase* comm) {
  // The walk stops at the first node that fails to register and returns 0; nodes registered before
  // it stay registered.
  return ForEachNode([comm](CCommNode* n) { return comm->RegisterCommNode(n); }, true);
}

XLONG CCommNode::AddRemoteCommToCommNode(CCommRemoteClientBase* comm) {
  // A remote object that does not carry nodes counts as success without touching any node.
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
