// The receive side of a comm object: what becomes of each complete frame (raw frames queue for
// the owner, registrations keep the list of the peer's nodes, node data goes to this process's
// nodes). Everything a peer can make a link hold is capped: the dispatch waits for room in the
// owner's queues, and a frame handed over past a cap is refused and closes the link.
#include <strings.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "corvex/comm/commbase.h"
#include "corvex/comm/commnode.h"
#include "corvex/core/error.h"
#include "corvex/core/listwalk.h"
#include "corvex/core/xstring.h"

// The fields of a node frame that the routing reads; `name` points into the frame.
struct TCommNodeFields {
  XULONG id = 0;
  XULONG type = 0;
  XULONG packetSize = 0;
  XULONG nameSize = 0;
  const char* name = nullptr;
};

namespace {

// A name of exactly `size` bytes equal to `name` (letter case counts unless `anyCase`).
bool SameName(const char* stored, const char* name, XULONG size, bool anyCase = false) {
  // The length check comes first, so a stored "ab" never matches a 3-byte name "abc". It also
  // keeps the byte compare from reading past the end of the stored string.
  if (strlen(stored) != size) return false;
  return anyCase ? strncasecmp(stored, name, size) == 0 : memcmp(stored, name, size) == 0;
}

// Whether a node of `sender` type may talk to an announced node of `entry` type.
bool TypesFit(XULONG sender, XULONG entry) {
  // Example: CLIENT to SERVER fits, but CLIENT to CLIENT does not; ANY fits all three; any other
  // sender type fits nothing.
  switch (sender) {
    case CNODE_ANY:
      return entry == CNODE_ANY || entry == CNODE_SERVER || entry == CNODE_CLIENT;
    case CNODE_CLIENT:
      return entry == CNODE_ANY || entry == CNODE_SERVER;
    case CNODE_SERVER:
      return entry == CNODE_ANY || entry == CNODE_CLIENT;
    default:
      return false;
  }
}

}  // namespace

// Judges the frame at the head of the incoming list: ROOM_YES to dispatch now, ROOM_WAIT to hold
// it, ROOM_NEVER when it can never fit. Only the waiting answers write why. Frames it cannot parse
// get ROOM_YES, so the receive path refuses them with its own text.
XLONG CCommBase::DispatchRoom(SXPacket* packet, char* why, size_t size) {
  XULONG packetSize = 0;
  if (!packet->GetPacketSize(packetSize)) return ROOM_YES;  // refused with its own text
  if (packet->packetType == PACKET_TYPE_RAW) {
    // Raw frames wait only when raw data is accepted and the raw queue lacks room; unaccepted raw
    // frames are refused later in RecvRaw.
    if (acceptRaw != 1 || RawQueueRoom(packetSize)) return ROOM_YES;
    snprintf(why, size,
             "CCommBase::RecvHandler: The receive queue is full (cap %" PRId32 " frames or %" PRIu32
             " bytes)",
             linkMaxEntries, linkMaxBytes);
    return ROOM_WAIT;
  }
  if (packet->packetType != PACKET_TYPE_CNODE || acceptNode != 1) return ROOM_YES;
  SXPacketCNode* frame = static_cast<SXPacketCNode*>(packet);
  XULONG id = 0, nameSize = 0, header = 0;
  // The header > packetSize test keeps the subtraction below from wrapping around.
  if (!frame->GetNodeId(id) || !frame->GetNodeNameSize(nameSize) ||
      !frame->GetFullNodeHeaderSize(header) || header > packetSize)
    return ROOM_YES;
  const XULONG dataSize = packetSize - header;
  // The first initialised node with the frame's id and name that lacks room decides the answer.
  // Matching nodes that have room are passed over.
  for (thisSideNodes.First(); thisSideNodes.Exists(); thisSideNodes.Next()) {
    const CCommNode* node = static_cast<CCommNode*>(thisSideNodes.Get());
    if (!node->IsInitialised() || node->GetId() != id ||
        !SameName(node->GetName(), frame->nodeName, nameSize))
      continue;
    const XLONG room = node->QueueRoom(dataSize);
    if (room == 1) continue;
    // A negative room means the data exceeds the node's whole byte cap, so waiting cannot help and
    // the frame is refused for good.
    if (room < 0) {
      snprintf(why, size,
               "CCommBase::RecvHandler: A packet of %" PRIu32
               " bytes is larger than the receive queue of node %s (id %" PRIu32
               ") takes (cap %" PRIu32 " bytes)",
               dataSize, node->GetName(), id, node->GetRecvQueueMaxBytes());
      return ROOM_NEVER;
    }
    snprintf(why, size,
             "CCommBase::RecvHandler: The receive queue of node %s (id %" PRIu32
             ") is full (cap %" PRId32 " packets or %" PRIu32 " bytes)",
             node->GetName(), id, node->GetRecvQueueMaxPackets(), node->GetRecvQueueMaxBytes());
    return ROOM_WAIT;
  }
  return ROOM_YES;
}

void CCommBase::SetLinkLimits(XLONG entries, XULONG bytes) {
  // A zero or negative entry count, or zero bytes, falls back to the default. For example,
  // SetLinkLimits(0, 4096) keeps the default entry cap and 4096 bytes.
  linkMaxEntries = entries > 0 ? entries : DEFAULT_LINK_ENTRIES;
  linkMaxBytes = bytes ? bytes : DEFAULT_LINK_BYTES;
}

// ---- Receiving ----

XLONG CCommBase::RecvPacketFromRemote(SXPacket* packet) {
  // Every path from here either passes packet on to a handler that owns it from then on, or frees
  // it before returning.
  if (!packet->ValidateHeader()) {
    xDeletePacket(packet);
    return Fail("CommBase::RecvPacketFromRemote: Invalid data header");
  }
  XLONG keep = 1;
  // The hook can fail the frame, which closes with an error, or clear keep to drop it quietly,
  // which counts as success.
  if (!recvHook(packet, reinterpret_cast<SXPacketCNode*>(packet), keep)) {
    xDeletePacket(packet);
    return Fail("CommBase::RecvPacketFromRemote: receive callback returned FALSE");
  }
  if (!keep) {
    xDeletePacket(packet);
    return 1;
  }
  switch (packet->packetType) {
    case PACKET_TYPE_CNODEREG:
      return RecvRegistration(packet);
    case PACKET_TYPE_CNODEUNREG:
      return RecvUnregistration(packet);
    case PACKET_TYPE_RAW:
      return RecvRaw(packet);
    case PACKET_TYPE_CNODE:
      return RecvNodeData(packet);
    default:
      xDeletePacket(packet);
      return Fail("CommBase::RecvPacketFromRemote: Not a valid type of packed");
  }
}

// Reads the fields in order and stops at the first that fails. On failure it frees packet and
// returns 0, so callers must return without touching it. idFailure lets each caller supply its own
// text for a missing id.
XLONG CCommBase::ReadNodeFields(SXPacket* packet, TCommNodeFields& f, const char* idFailure) {
  SXPacketCNode* node = static_cast<SXPacketCNode*>(packet);
  const char* failure = nullptr;
  if (acceptNode != 1)
    failure = "CommBase::RecvPacketFromRemote: Nodedata not accepted (acceptNode == FALSE)";
  else if (!node->GetNodeId(f.id))
    failure = idFailure;
  else if (!node->GetNodeType(f.type))
    failure = "CommBase::RecvPacketFromRemote: Unable to get nodetype";
  else if (!node->GetPacketSize(f.packetSize))
    failure = "CommBase::RecvPacketFromRemote: Unable to get packetSize";
  else if (!node->GetNodeNameSize(f.nameSize))
    failure = "CommBase::RecvPacketFromRemote: Unable to get nodenamesize";
  else if (!(f.name = node->GetNodeName()))
    failure = "CommBase::RecvPacketFromRemote: Unable to get nodename";
  if (!failure) return 1;
  xDeletePacket(packet);
  return Fail(failure);
}

XLONG CCommBase::RecvRegistration(SXPacket* packet) {
  TCommNodeFields f;
  if (!ReadNodeFields(packet, f, "CommBase::RecvPacketFromRemote: Unable to get nodeid")) return 0;
  for (otherSideNodes.First(); otherSideNodes.Exists(); otherSideNodes.Next()) {
    SOtherSideNode* n = static_cast<SOtherSideNode*>(otherSideNodes.Get());
    // A repeated registration matches on id, type and name, ignoring letter case. It raises the
    // count instead of adding an entry, stopping at 0x7FFFFFFF so the count cannot overflow. The
    // frame is still passed to the other comm objects.
    if (n->id == f.id && n->type == f.type && SameName(n->name, f.name, f.nameSize, true)) {
      if (n->count < 0x7FFFFFFF) n->count++;
      SendCommNodeRegToAllComm(this, packet);
      xDeletePacket(packet);
      return 1;
    }
  }
  // The entry cap applies only to new nodes; repeats of a listed node never reach this check.
  if (otherSideNodes.GetNumNodes() >= linkMaxEntries) {
    xDeletePacket(packet);
    char text[160];
    snprintf(text, sizeof(text),
             "CommBase::RecvPacketFromRemote: The other-side node list is full (cap %" PRId32
             " nodes)",
             linkMaxEntries);
    return Fail(text);
  }
  SOtherSideNode* entry = new SOtherSideNode{f.id, f.type, nullptr, 1};
  // The name block is one byte longer than nameSize and zero-filled, so the copied name ends in
  // NUL. For example, nameSize 4 gives a 5-byte block.
  char* name = entry ? new char[f.nameSize + 1]() : nullptr;
  if (!name) {
    delete entry;
    xDeletePacket(packet);
    return Fail("CommBase::RecvPacketFromRemote: Unable to allocate memory for nodename");
  }
  memcpy(name, f.name, f.nameSize);
  entry->name = name;
  LogData(">Add commnode to comm (othersidenode)<", packet, f.packetSize);
  // If listing fails, the name, the entry and the frame are all freed.
  if (!otherSideNodes.InsertLast(entry)) {
    delete[] name;
    delete entry;
    xDeletePacket(packet);
    return Fail("CommBase::RecvPacketFromRemote: CLList.InsertLast function failed");
  }
  LogData(">RECV:Comm node register<", packet, f.packetSize);
  SendCommNodeRegToAllComm(this, packet);
  xDeletePacket(packet);
  return 1;
}

XLONG CCommBase::RecvUnregistration(SXPacket* packet) {
  TCommNodeFields f;
  if (!ReadNodeFields(packet, f, "CommBase::RecvPacketFromRemote: Unable to get nodeid")) return 0;
  for (otherSideNodes.First(); otherSideNodes.Exists(); otherSideNodes.Next()) {
    SOtherSideNode* n = static_cast<SOtherSideNode*>(otherSideNodes.Get());
    // Only the first entry with the same id, type and exact name is counted down.
    if (n->id != f.id || n->type != f.type || !SameName(n->name, f.name, f.nameSize)) continue;
    // The entry is freed once its last registration is withdrawn. An unknown node changes nothing
    // and still returns 1.
    if (--n->count <= 0) {
      delete[] n->name;
      delete n;
      otherSideNodes.Delete(1);
    }
    break;
  }
  xDeletePacket(packet);
  return 1;
}

XLONG CCommBase::RecvRaw(SXPacket* packet) {
  XULONG size = 0;
  const char* failure = nullptr;
  // The checks run in order: pending owner acknowledgement, size, raw acceptance, then room.
  if (InDataWaits())
    failure = "CommBase::RecvPacketFromRemote: Old data not acknoledged";
  else if (!packet->GetPacketSize(size))
    failure = "CommBase::RecvPacketFromRemote: Unable to get packetSize";
  else if (acceptRaw != 1)
    failure = "CommBase::RecvPacketFromRemote: Rawdata not accepted (acceptRaw is FALSE)";
  else if (connected && !RawQueueRoom(size))  // a link that went down hands over what it held
    failure = "";
  else if (!recvQueue.InsertLast(packet))
    failure = "CommBase::RecvPacketFromRemote: CLList.InsertLast function failed";
  if (failure) {
    xDeletePacket(packet);
    if (*failure) return Fail(failure);
    char text[160];
    snprintf(text, sizeof(text),
             "CommBase::RecvPacketFromRemote: The receive queue is full (cap %" PRId32
             " frames or %" PRIu32 " bytes)",
             linkMaxEntries, linkMaxBytes);
    return Fail(text);
  }
  // recvQueueBytes counts whole frames, header included; RecvRawData and RecvQueDelete subtract
  // the same sizes.
  recvQueueBytes += size;
  // Clearing inDataAcked marks received data as not yet acknowledged by the owner.
  inDataAcked = 0;
  LogData(">RECV:RawData<", packet, size);
  return 1;
}

XLONG CCommBase::RecvNodeData(SXPacket* packet) {
  if (InDataWaits()) {
    xDeletePacket(packet);
    return Fail("CommBase::RecvPacketFromRemote: Old data not acknoledged");
  }
  TCommNodeFields f;
  if (!ReadNodeFields(packet, f, "CommBase::RecvPacketFromRemote: Unable to get nodeid ")) return 0;
  bool known = false;
  // A node counts as known when the peer announced its id and name; its type is not compared here.
  for (otherSideNodes.First(); otherSideNodes.Exists() && !known; otherSideNodes.Next()) {
    const SOtherSideNode* n = static_cast<SOtherSideNode*>(otherSideNodes.Get());
    known = n->id == f.id && SameName(n->name, f.name, f.nameSize);
  }
  LogData(">RECV:Node data<", packet, f.packetSize);
  const XLONG routed = SendCommNodeToAllComm(this, packet);
  // It is an error only when the peer never announced the node and no other comm object took the
  // frame.
  if (!known && !routed) {
    const XLONG r = xErrorf(
        "CommBase::RecvPacketFromRemote: Remote node not found (classname: %s objectname: %s) "
        "Node(Name:%s Id:%" PRId32 ")",
        GetClassName(), objName ? objName : "(null)", f.name, static_cast<XLONG>(f.id));
    xDeletePacket(packet);
    return r;
  }
  // Every node of this side hears of it; a receive callback may end nodes meanwhile. A node
  // whose full queue refused it closes the link: nothing is dropped without a word.
  const XULONG dataSize = f.packetSize - SXPacketCNode::NODE_HEADER_SIZE - f.nameSize;
  char full[200] = "";
  bool taken = false;
  // Ok() false means the snapshot could not be taken, and then no node of this side is told of the
  // frame.
  CListSnapshot snapshot(&thisSideNodes);
  for (XLONG i = 0; snapshot.Ok() && i < snapshot.Count(); i++) {
    CCommNode* node = static_cast<CCommNode*>(snapshot[i]);
    if (!thisSideNodes.IsItemInList(node) || !node->IsInitialised()) continue;
    const bool addressed = node->GetId() == f.id && SameName(node->GetName(), f.name, f.nameSize);
    // Only the addressed node is offered the frame; every other listed node is logged as DENY.
    const bool accept =
        addressed && node->RecvIncomingFromComm(packet, !connected, SPacketSource{this, 0}) == 1;
    // The callback may also have unregistered the node: its name is read only while listed.
    if (!thisSideNodes.IsItemInList(node)) continue;
    const char* name = node->GetName();
    // Only the first full-queue refusal is kept, and only when the node really lacks room
    // (QueueRoom not 1). A refusal for any other reason does not close the link.
    if (addressed && !accept && !*full && node->QueueRoom(dataSize) != 1)
      snprintf(full, sizeof(full),
               "CommBase::RecvPacketFromRemote: The receive queue of node %s (id %" PRIu32
               ") is full (cap %" PRId32 " packets or %" PRIu32 " bytes)",
               name, f.id, node->GetRecvQueueMaxPackets(), node->GetRecvQueueMaxBytes());
    LogData(accept ? ">RECV:Node data\t- ACCEPT -<" : ">RECV:Node data\t- DENY -<", name,
            static_cast<XULONG>(strlen(name)));
    taken |= accept;
  }
  if (!taken) LogData(">RECV:Node data\t- NOT SENT TO ANY NODE -<", packet, f.packetSize);
  xDeletePacket(packet);
  inDataAcked = 0;
  // The kept text makes this a failure, which the receive turn treats as a link error.
  return *full ? Fail(full) : 1;
}

XLONG CCommBase::RecvRawData(XUBYTE*& data, XULONG& size) {
  // Returns the first raw frame in the queue and skips frames of other types; it returns 0 when no
  // raw frame waits.
  for (recvQueue.First(); recvQueue.Exists(); recvQueue.Next()) {
    SXPacket* packet = static_cast<SXPacket*>(recvQueue.Get());
    XUBYTE type = 0;
    if (!packet->GetPacketType(type))
      return Fail("CCommBase::RecvRawData: Unable to get packet type");
    if (type != PACKET_TYPE_RAW) continue;
    XULONG packetSize = 0;
    if (!packet->GetPacketSize(packetSize))
      return Fail("CCommBase::RecvRawData: connected is FALSE, this object is not connected");
    // The caller gets the frame's own block with the data moved to its front: a second block
    // and copy of a large frame cost more than the move, and the caller frees it just the same.
    XUBYTE* block = reinterpret_cast<XUBYTE*>(packet);
    const XULONG dataSize = packetSize - SXPacket::HEADER_SIZE;
    // The memmove overlaps its own block. For example, a 100-byte frame moves 100 - HEADER_SIZE
    // data bytes to the front.
    memmove(block, block + SXPacket::HEADER_SIZE, dataSize);
    data = block;
    size = dataSize;
    recvQueueBytes -= packetSize;
    // The entry leaves the queue while the block itself now belongs to the caller. The cursor is
    // then rewound to the front.
    recvQueue.Delete(1);
    recvQueue.First();
    return 1;
  }
  return 0;
}

XLONG CCommBase::RecvQueDelete() {
  // The current frame's size is subtracted before it is deleted, so the byte count follows the
  // queue. With no current item, only DeleteCurrent runs.
  if (recvQueue.Exists()) {
    XULONG size = 0;
    if (static_cast<SXPacket*>(recvQueue.Get())->GetPacketSize(size)) recvQueueBytes -= size;
  }
  return DeleteCurrent(recvQueue);
}

XLONG CCommBase::HasOtherSideNode(const char* name, XULONG nameSize, XULONG id, XULONG type) {
  // Only acceptNode 0 stops the search. The asked type acts as the sender in TypesFit, and the
  // name must match exactly.
  if (acceptNode == 0) return 0;
  for (otherSideNodes.First(); otherSideNodes.Exists(); otherSideNodes.Next()) {
    const SOtherSideNode* n = static_cast<SOtherSideNode*>(otherSideNodes.Get());
    if (n->id == id && SameName(n->name, name, nameSize) && TypesFit(type, n->type)) return 1;
  }
  return 0;
}
