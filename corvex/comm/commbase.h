#pragma once
// The shared half of every client comm object: which frames it carries, its queues, the nodes of
// this side and of the peer, sending, the registration of this side's nodes with the peer, the
// packet hooks, names and the per-object log ("comm.log"). Concrete classes add the link.
#include "corvex/comm/packet.h"
#include "corvex/comm/packettransfer.h"
#include "corvex/core/llist.h"
#include "corvex/core/types.h"

class CCommNode;
class CCommBaseServer;
struct TCommLink;
struct TCommNodeFields;

// A packet hook sees every frame sent (or received); 0 fails the operation, and clearing `keep`
// swallows the frame.
typedef XLONG (*TCommPacketCallback)(SXPacket* packet, SXPacketCNode* node, XLONG& keep);

// A node that the peer announced.
struct SOtherSideNode {
  XULONG id;
  XULONG type;  // CNODE_ANY, CNODE_SERVER or CNODE_CLIENT
  char* name;
  XLONG count;  // registrations outstanding
};

class CORVEX_API CCommBase {
public:
  // The largest frame a link sends or takes, unless the owner sets another.
  static constexpr XULONG DEFAULT_MAX_FRAME_SIZE = 16u << 20;
  // What a peer may make a link hold: nodes announced, raw frames unread, frames undispatched.
  static constexpr XLONG DEFAULT_LINK_ENTRIES = 1024;
  static constexpr XULONG DEFAULT_LINK_BYTES = 32u << 20;
  // What may wait to be written to a peer that is behind in reading.
  static constexpr XULONG DEFAULT_SEND_BYTES = 32u << 20;
  // How long a link may stand at a cap before it closes, in ms.
  static constexpr XULONG DEFAULT_STALL_TIMEOUT = 30000;

  CCommBase();
  virtual ~CCommBase();
  CCommBase(const CCommBase&) = delete;
  CCommBase& operator=(const CCommBase&) = delete;

  // Whether the link counts as private for the nodes (remote links are, loopback links not).
  virtual XLONG IsPrivate() = 0;
  virtual XLONG BlockedHandler(XLONG timeout) = 0;
  virtual XLONG NonBlockedHandler() = 0;
  virtual const char* GetClassName() = 0;
  // Closes the link; the frame loop calls it when NonBlockedHandler fails.
  virtual XLONG Disconnect() = 0;

  // ---- Flags ----
  void SetPacketTypes(XLONG raw, XLONG node) {
    acceptRaw = raw;
    acceptNode = node;
  }
  XLONG GetAcceptRaw() const { return acceptRaw; }
  XLONG GetAcceptNode() const { return acceptNode; }
  XLONG AcceptNodes() const { return acceptNode; }
  XLONG IsConnected() const { return connected; }
  void SetInAckMode(XLONG flag) { inAckFlag = flag; }
  void SetOutAckMode(XLONG flag) { outAckFlag = flag; }
  void AckInData() { inDataAcked = 1; }
  void AckOutData() { outDataAcked = 1; }
  void SetPacketCallbackSend(TCommPacketCallback hook) { sendHook = hook; }
  void SetPacketCallbackRecv(TCommPacketCallback hook) { recvHook = hook; }
  void SetNeverRouteNode_To_Client(XUBYTE f) { NeverRouteNode_To_Client = f; }
  void SetNeverRouteNode_To_Server(XUBYTE f) { NeverRouteNode_To_Server = f; }
  void SetNeverRouteNode_From_Client(XUBYTE f) { NeverRouteNode_From_Client = f; }
  void SetNeverRouteNode_From_Server(XUBYTE f) { NeverRouteNode_From_Server = f; }
  XUBYTE GetNeverRouteNode_To_Client() const { return NeverRouteNode_To_Client; }
  XUBYTE GetNeverRouteNode_To_Server() const { return NeverRouteNode_To_Server; }
  XUBYTE GetNeverRouteNode_From_Client() const { return NeverRouteNode_From_Client; }
  XUBYTE GetNeverRouteNode_From_Server() const { return NeverRouteNode_From_Server; }
  void SetLog(XLONG flag) { logOn = flag; }
  const char* GetObjName() const { return objName; }
  // Frames larger than this are refused; 0 restores the default.
  void SetMaxFrameSize(XULONG size) { maxFrameSize = size ? size : DEFAULT_MAX_FRAME_SIZE; }
  XULONG GetMaxFrameSize() const { return maxFrameSize; }
  // Caps of the peer's node list (entries), of the unread raw frames and of the frames waiting to
  // be dispatched (entries and bytes). A peer over the node cap closes the link; a full receive
  // queue (or a full queue of a node the link feeds) holds the received frames, and the link
  // reads nothing more from its peer until the owner takes some. 0 restores a default.
  void SetLinkLimits(XLONG entries, XULONG bytes);
  XLONG GetLinkMaxEntries() const { return linkMaxEntries; }
  XULONG GetLinkMaxBytes() const { return linkMaxBytes; }
  // Cap of the bytes waiting to be written to the peer, together with the received raw frames
  // the owner has not taken (each may become an answer): past it the link reads nothing more
  // from its peer. 0 restores the default.
  void SetSendLimit(XULONG bytes) { sendMaxBytes = bytes ? bytes : DEFAULT_SEND_BYTES; }
  XULONG GetSendLimit() const { return sendMaxBytes; }
  // How long a link may stand at a cap before it closes with a text naming the cap: the owner
  // taking nothing from a full queue, or the peer reading nothing while what waits for it is at
  // the send cap. 0 restores the default.
  void SetStallTimeout(XULONG ms) { stallTimeout = ms ? ms : DEFAULT_STALL_TIMEOUT; }
  XULONG GetStallTimeout() const { return stallTimeout; }
  // Why the link last went down: the first text of the turn that failed (later texts of the
  // same failure overwrite the framework's error); empty until then.
  const char* GetLinkError() const { return linkError ? linkError : ""; }
  XLONG PingHandler() { return 1; }
  void LogCurrentStatus() {}

  // ---- Queue walkers ----
  XLONG SendQueFirst() { return sendQueue.First(); }
  XLONG SendQueNext() { return sendQueue.Next(); }
  XLONG SendQueExists() { return sendQueue.Exists(); }
  SXPacket* SendQueGetPacket() { return static_cast<SXPacket*>(sendQueue.Get()); }
  // Removes the current entry with its frame.
  XLONG SendQueDelete() { return DeleteCurrent(sendQueue); }
  XLONG NumSendQuePackets() { return sendQueue.GetNumNodes(); }
  XLONG RecvQueFirst() { return recvQueue.First(); }
  XLONG RecvQueNext() { return recvQueue.Next(); }
  XLONG RecvQueExists() { return recvQueue.Exists(); }
  SXPacket* RecvQueGetPacket() { return static_cast<SXPacket*>(recvQueue.Get()); }
  XLONG RecvQueDelete();
  XLONG NumRecvQuePackets() { return recvQueue.GetNumNodes(); }
  // Received frames not dispatched yet.
  XLONG NumIncomingPackets() const { return incomingList.GetNumNodes(); }
  // Frames and bytes waiting to be written to the peer: the send queue, the outgoing list and
  // what is left of the frame being written.
  XLONG NumOutgoingPackets() const {
    return sendQueue.GetNumNodes() + outgoingList.GetNumNodes() + (sendingRest ? 1 : 0);
  }
  XULONGLONG GetOutgoingBytes();
  XLONG ThisSideNodes_First() { return thisSideNodes.First(); }
  XLONG ThisSideNodes_Exists() { return thisSideNodes.Exists(); }
  XLONG ThisSideNodes_Next() { return thisSideNodes.Next(); }
  CCommNode* ThisSideNodes_Get() { return static_cast<CCommNode*>(thisSideNodes.Get()); }
  XLONG OtherSideNodes_First() { return otherSideNodes.First(); }
  XLONG OtherSideNodes_Exists() { return otherSideNodes.Exists(); }
  XLONG OtherSideNodes_Next() { return otherSideNodes.Next(); }
  SOtherSideNode* OtherSideNodes_Get() {
    return static_cast<SOtherSideNode*>(otherSideNodes.Get());
  }

  // ---- Sending ----
  XLONG SendRawData(const void* data, XULONG size);
  XLONG SendCommNodeData(const char* nodeName, XULONG nodeId, XULONG nodeType, XULONG sessionIndex,
                         const void* data, XULONG size);
  // Queues a finished frame, which then belongs to this object; a refused frame stays the
  // caller's.
  XLONG SendPacket(SXPacket* packet);
  XLONG SendQueAdd(SXPacket* packet);
  // One registration frame per node the peer announced, sent on `target`.
  XLONG SendOtherSideNodes(CCommBase* target);

  // ---- Receiving ----
  // Takes a complete received frame (and its ownership) and dispatches it by type.
  XLONG RecvPacketFromRemote(SXPacket* packet);
  // The data of the oldest raw frame in a new block, which the caller frees with delete[].
  XLONG RecvRawData(XUBYTE*& data, XULONG& size);
  // Whether the peer announced a node that takes data from a node of this name, id and type.
  XLONG HasOtherSideNode(const char* name, XULONG nameSize, XULONG id, XULONG type);

  // ---- Transfer ----
  // Moves the send queue to the outgoing list, in order.
  XLONG SendHandler();
  // Dispatches the complete received frames.
  XLONG RecvHandler();

  // ---- Nodes ----
  XLONG RegisterCommNode(CCommNode* node);
  XLONG UnregisterCommNode(CCommNode* node);
  // Drops a node that is going away from this side's list, without telling the peer.
  void ForgetThisSideNode(CCommNode* node) { thisSideNodes.DeleteItem(node); }
  // Empties this side's list (the nodes forget this object) and frees the peer's nodes.
  void Cleanup();

  // ---- Names and log ----
  XLONG SetObjName(const char* name);
  XLONG SetObjName(const char* name, XULONG number);
  XLONG SetObjName(const char* first, const char* second);
  XLONG SetObjName(const char* first, const char* second, XULONG number);
  XLONG SetLogFileName(const char* name);
  // One record in the log file; KCBL values of secret items in `data` are written as "xxxxx".
  void LogData(const char* caption, const void* data, XULONG size);
  // One record of a frame routed here from `source`.
  void LogRoute(CCommBase* source, const char* caption, const void* data, XULONG size);
  const char* GetErrorMessage();

protected:
  // Records "<text> (classname: <class> objectname: <name>)". Returns 0.
  XLONG Fail(const char* text);
  // 1, or the out-of-memory text of SetObjName.
  XLONG NameResult(bool stored);
  static XLONG DeleteCurrent(CLList& queue);
  // Up to 256 transfer steps while they move something; the last step's result.
  XLONG TransferTurn(TCommLink& link, XLONG blocked, XLONG timeout);
  // Frees the partial frames, every queued frame and the peer's nodes: a link starts clean.
  void ResetLink(TCommLink& link);
  // Frees the frames of the receive queue and the send queue.
  void FreeQueues();
  // Nothing waits to be sent or read: no send frame, no partial counts, both queues empty.
  XLONG IsLinkFlushed(const TCommLink& link) const;
  // Keeps `text`, or the framework's current error text, as the link's error unless one is kept.
  void NoteLinkError(const char* text = nullptr);

private:
  enum { ROOM_YES, ROOM_WAIT, ROOM_NEVER };
  // Whether the queue that a received frame goes to takes it now; otherwise `why` names the cap.
  XLONG DispatchRoom(SXPacket* packet, char* why, size_t size);
  bool RawQueueRoom(XULONG size) const {
    return recvQueue.GetNumNodes() < linkMaxEntries && recvQueueBytes + size <= linkMaxBytes;
  }
  // Starts the clock of a stall at a cap (`stalled` 0), or tells whether it has lasted the stall
  // time-out.
  bool StallOver(XLONG& stalled, XULONG& since) const;
  XLONG ReadNodeFields(SXPacket* packet, TCommNodeFields& fields, const char* idFailure);
  XLONG RecvRegistration(SXPacket* packet);
  XLONG RecvUnregistration(SXPacket* packet);
  XLONG RecvRaw(SXPacket* packet);
  XLONG RecvNodeData(SXPacket* packet);
  // In in-ack mode with the last raw or node frame not acknowledged yet.
  bool InDataWaits() const { return inAckFlag == 1 && inDataAcked == 0; }

protected:
  XLONG acceptRaw;
  XLONG acceptNode;
  CLList thisSideNodes;   // CCommNode*, not owned
  CLList otherSideNodes;  // SOtherSideNode*, owned
  CLList sendQueue;       // SXPacket*, owned
  CLList outgoingList;    // SXPacket*, owned, in sending order
  CLList recvQueue;       // received raw frames, owned
  CLList incomingList;    // received frames not dispatched yet, owned
  XLONG connected;
  XLONG inDataAcked;
  XLONG outDataAcked;
  XLONG inAckFlag;
  XLONG outAckFlag;
  char* objName;
  char* logFileName;
  XLONG logOn;
  XUBYTE NeverRouteNode_To_Client;
  XUBYTE NeverRouteNode_To_Server;
  XUBYTE NeverRouteNode_From_Client;
  XUBYTE NeverRouteNode_From_Server;
  TCommPacketCallback sendHook;
  TCommPacketCallback recvHook;
  XULONG maxFrameSize;
  XLONG linkMaxEntries;
  XULONG linkMaxBytes;
  XULONG sendMaxBytes;
  XULONG stallTimeout;
  XULONGLONG outgoingBytes;   // of the outgoing list
  XULONG sendingRest;         // of the frame being written, not written yet
  XULONGLONG recvQueueBytes;  // of the receive queue
  XLONG ownerBehind;          // a received frame waits for room in the owner's queue
  XULONG ownerBehindSince;
  XLONG peerBehind;  // the peer reads nothing while what waits for it is at the send cap
  XULONG peerBehindSince;
  char* linkError;
};

class CORVEX_API CCommLocalClientBase : public CCommBase {
public:
  XLONG IsPrivate() override { return 0; }
  const char* GetClassName() override { return "CCommLocalClientBase"; }
  XLONG RegisterLocalClient();
  XLONG UnRegisterLocalClient();
};

class CORVEX_API CCommRemoteClientBase : public CCommBase {
public:
  CCommRemoteClientBase();
  ~CCommRemoteClientBase() override;
  XLONG IsPrivate() override { return 1; }
  const char* GetClassName() override { return "CCommRemoteClientBase"; }
  XLONG RegisterRemoteClient();
  XLONG UnRegisterRemoteClient();
  // The host (copied) and port of the next connect.
  XLONG SetRemoteLocation(const char* host, XLONG port);

protected:
  char* host;
  XLONG port;
};

// ---- The registration lists of the process (SGlobals) ----
CORVEX_API XLONG CommBaseStartup();
CORVEX_API XLONG CommBaseExit();
CORVEX_API XLONG LocalClientList_Add(CCommBase* comm);
CORVEX_API XLONG LocalClientList_Remove(CCommBase* comm);
CORVEX_API XLONG LocalServerList_Add(CCommBaseServer* server);
CORVEX_API XLONG LocalServerList_Remove(CCommBaseServer* server);
CORVEX_API XLONG RemoteClientList_Add(CCommBase* comm);
CORVEX_API XLONG RemoteClientList_Remove(CCommBase* comm);
CORVEX_API XLONG RemoteServerList_Add(CCommBaseServer* server);
CORVEX_API XLONG RemoteServerList_Remove(CCommBaseServer* server);
// One poll of the connected client comm objects of a list.
CORVEX_API void LocalClientList_Handler();
CORVEX_API void RemoteClientList_Handler();
// Registers (unregisters) a node with every registered client comm object that carries nodes.
CORVEX_API XLONG AddCommNodeToComm(CCommNode* node);
CORVEX_API XLONG RemoveCommNodeFromComm(CCommNode* node);
// Tells a newly registered comm object about the nodes the other objects' peers announced.
CORVEX_API XLONG SendOtherSideNodesToComm(CCommBase* comm);
// Copy a registration (node data) frame that arrived on `source` to the other client comm objects
// whose peers can use it; 1 when a copy went out or the source's From flag kept it.
CORVEX_API XLONG SendCommNodeRegToAllComm(CCommBase* source, SXPacket* packet);
CORVEX_API XLONG SendCommNodeToAllComm(CCommBase* source, SXPacket* packet);

// Replaces an object name: `first` alone (null: `fallback`), or the parts joined with the number
// in decimal, in which case `fallback` stands when memory runs out. False when out of memory.
bool xCommObjName(char*& field, const char* fallback, const char* first, const char* second,
                  const XULONG* number);
// Records "<text> (classname: <className> objectname: <objName>)". Returns 0.
XLONG xCommFail(const char* text, const char* className, const char* objName);

// Items whose keyword is `keyword` (ignoring case) are logged with every value as "xxxxx", beside
// those whose keyword contains "pass" and the login and user-info requests. A chunk whose first
// value is such a keyword keeps that name and has every other value masked, its items' and its
// sub-chunks' values included.
CORVEX_API XLONG CommAddSecretKeyword(const char* keyword);
