#pragma once
// A comm node: an addressed endpoint (name, id, type) for KCBL messages. Nodes of one name and
// id and fitting types hear each other inside the process at once, and through every client comm
// object that carries node frames. Received packets wait in the node's queue.
#include <string>

#include "corvex/comm/packet.h"
#include "corvex/core/kcbl/kcbl.h"
#include "corvex/core/llist.h"
#include "corvex/core/types.h"

class CCommBase;
class CCommLocalClientBase;
class CCommRemoteClientBase;
class CCommNode;

// Who handed a packet to a node: the comm object it came through, or the node of this process
// that sent it. An identity only, never followed; hosts map it to the user behind it.
struct SPacketSource {
  const void* from = nullptr;
  XLONG inProcess = 0;
};

// Sees every packet a node sends (or queues). 0 fails the operation; the callback may point
// `data` and `size` at other bytes, which stay its own; clearing `keep` swallows the packet.
typedef XLONG (*TNodePacketCallback)(CCommNode* node, void*& data, XULONG& size, XLONG& keep);

class CORVEX_API CCommNode {
public:
  // A full receive queue refuses further packets.
  static constexpr XLONG DEFAULT_RECV_QUEUE_PACKETS = 1024;
  static constexpr XULONG DEFAULT_RECV_QUEUE_BYTES = 32u << 20;

  CCommNode();
  ~CCommNode();
  CCommNode(const CCommNode&) = delete;
  CCommNode& operator=(const CCommNode&) = delete;

  // ---- Identity and settings ----
  void SetId(XULONG id);
  XLONG SetName(const char* name);
  XLONG SetName(const char* first, const char* second);
  // Appends "_<n>" for each non-zero number: Table, 5, 0, 9 gives Table_5_9.
  XLONG SetName(const char* name, XULONG n1, XULONG n2, XULONG n3);
  XLONG SetName(const char* first, const char* second, XULONG n1, XULONG n2, XULONG n3);
  XLONG SetObjName(const char* name);
  XLONG SetObjName(const char* first, const char* second);
  XLONG SetObjName(const char* name, XULONG number);
  XLONG SetObjName(const char* first, const char* second, XULONG number);
  XLONG SetLogFileName(const char* name);
  void SetLog(XLONG flag) { logOn = flag; }
  void SetPrivate(XLONG flag) { isPrivate = flag; }
  // Sessions on start at index 1; off is index 0.
  void SetUseSessionIndex(XLONG flag) { sessionIndex = flag ? 1 : 0; }
  void SetDebugSessionIndex(XLONG flag) { sessionDebug = flag; }
  void SetInAckMode(XLONG flag) { inAckMode = flag; }
  void SetOutAckMode(XLONG flag) { outAckMode = flag; }
  void SnoopSetSnooping(XLONG flag) { snooping = flag; }
  void SetPacketCallbackSend(TNodePacketCallback callback) { sendCallback = callback; }
  void SetPacketCallbackRecv(TNodePacketCallback callback) { recvCallback = callback; }
  // Caps of the receive queue: packets and bytes waiting; 0 restores a default.
  void SetRecvQueueLimits(XLONG packets, XULONG bytes);
  XLONG GetRecvQueueMaxPackets() const { return maxQueuePackets; }
  XULONG GetRecvQueueMaxBytes() const { return maxQueueBytes; }
  // Whether the receive queue takes a packet of `size` bytes: 1 now, 0 once the owner has taken
  // some, -1 never (it is larger than the byte cap).
  XLONG QueueRoom(XULONG size) const;
  XULONG GetId() const { return id; }
  // An empty text while no name is set.
  const char* GetName() const { return name ? name : ""; }
  XULONG GetType() const { return nodeType; }
  const char* GetObjName() const { return objName ? objName : ""; }
  XULONG GetSessionIndex() const { return sessionIndex; }
  XLONG IsPrivate() const { return isPrivate; }
  XLONG IsInitialised() const { return initialised; }
  // Moves the session on; never to 0, which means sessions off.
  void NewSessionIndex();

  // Joins the process's node list and registers with the comm objects; needs a name and an id.
  XLONG InitCommNode(XULONG type);
  // Frees the queue, unregisters from the comm objects, leaves the node list, drops the names.
  void ExitCommNode();

  // ---- Sending ----
  XLONG SendInit();
  CKCBL& SendDocument() { return sendKCBL; }
  XLONG SendKCBLPacket() { return SendKCBLPacket(&sendKCBL); }
  XLONG SendKCBLPacket(CKCBL* document);
  XLONG SendPacket(const void* data, XULONG size);
  void AckInData() { inDataAcked = 1; }
  void AckOutData() { outDataAcked = 1; }

  // ---- Receiving ----
  XLONG IsDataAvailable();
  XLONG RecvKCBLPacket();
  CKCBL& RecvDocument() { return recvKCBL; }
  void RecvKCBLFree();
  void RecvFree() { recvHeld = 0; }
  // The first packet, raw: `data` is the caller's, freed with delete[] (XUBYTE*).
  XLONG RecvPacket(XUBYTE*& data, XULONG& size);
  XLONG NumRecvQuePackets() const { return recvQueue.GetNumNodes(); }
  // Offers a received node frame; 1 when taken, not addressed here, or dropped as stale.
  // `pastCaps` 1 queues it even over the caps (a link that went down hands over what it held);
  // `source` stays with the queued packet.
  XLONG RecvIncomingFromComm(SXPacket* packet, XLONG pastCaps = 0, SPacketSource source = {});
  // The source of the packet last taken (RecvKCBLPacket, RecvPacket) or looked at
  // (SnoopRecvKCBLPacket, SnoopRecvPacket); empty before the first.
  SPacketSource GetPacketSource() const { return lastSource; }

  // ---- Snooping ----
  XLONG SnoopIsDataAvailable();
  XLONG SnoopRecvKCBLPacket();
  // The data stays the queue's.
  XLONG SnoopRecvPacket(XUBYTE*& data, XULONG& size);
  XLONG SnoopFreeKCBL();
  XLONG SnoopFree();
  XLONG SnoopDeletePacket();

  // ---- Comm objects this node is registered with ----
  XLONG AddCommObject(CCommBase* comm);
  XLONG DeleteCommObject(CCommBase* comm);
  // Registers every node of the process with a newly registered comm object (the remote one
  // only when it carries nodes); 1 when all were registered.
  static XLONG AddLocalCommToCommNode(CCommLocalClientBase* comm);
  static XLONG AddRemoteCommToCommNode(CCommRemoteClientBase* comm);
  static XLONG RemoveLocalCommFromCommNode(CCommLocalClientBase* comm);
  static XLONG RemoveRemoteCommFromCommNode(CCommRemoteClientBase* comm);

  // ---- Log ("commnode.log", created 0600, secrets masked) ----
  void LogFileRead(const void* data, XULONG size);
  void LogFileWrite(const void* data, XULONG size);
  void LogFileInit();
  void LogFileExit();
  XLONG LogFileWriteData(const char* tag, const void* data, XULONG size);
  // The entry's node-type part: "  | Node type: " and ANY, SERVER, CLIENT or ERROR.
  void LogFileWriteNodeType(std::string& entry) const;
  void LogFileWriteCurrentStatus() {}

protected:
  // Records `text` with the node's ending "(id:.. name:.. type:.. objectname:.."; returns 0.
  XLONG Fail(const char* text) const;
  // A trace of the session rules, when their debugging is on.
  void SessionTrace(const char* text) const;
  XLONG SendInProcess(const void* data, XULONG size);
  XLONG InsertNodePacket(const void* data, XULONG size, XLONG pastCaps = 0,
                         SPacketSource source = {});
  XLONG RecvPacketInternal(XUBYTE*& data, XULONG& size, XLONG remove);
  XLONG TakeKCBL(XLONG remove, const char* operation);
  XLONG SnoopAllowed(const char* operation) const;
  void FreeRecvQueue();

  CKCBL sendKCBL;
  CKCBL recvKCBL;
  XLONG initialised;
  XLONG nameSet;
  XLONG idSet;
  XLONG isPrivate;
  CLList recvQueue;  // TNodePacket*, owned
  XLONG snooping;
  CLList commObjects;  // CCommBase*, not owned
  char* objName;
  char* logFileName;
  XLONG logOn;
  XULONG id;
  char* name;
  XULONG sessionIndex;
  XLONG sessionDebug;
  XULONG nodeType;
  XLONG inDataAcked;
  XLONG outDataAcked;
  XLONG inAckMode;
  XLONG outAckMode;
  XLONG recvHeld;
  XLONG sendStarted;
  TNodePacketCallback sendCallback;
  TNodePacketCallback recvCallback;
  XLONG maxQueuePackets;
  XULONG maxQueueBytes;
  XULONGLONG queuedBytes;
  SPacketSource lastSource;
};
