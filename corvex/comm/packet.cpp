/*
 * Lays out, checks and converts packets kept as raw byte blocks. Each block has a base header with
 * a "PCKT" tag, a type and a total size, and node packets add a node header with an id, a session
 * index, a node type and a name. Multi-byte fields are stored in a fixed byte order and always go
 * through Load and Store. BuildPacket allocates and fills a block, and ExtractPacket copies its
 * payload out into a separate allocation. Every getter checks the header again before it reads, so
 * an unchecked block can be queried directly.
 */
#include "corvex/comm/packet.h"

#include <cstring>

#include "corvex/core/byteorder.h"
#include "corvex/core/error.h"

namespace {

// memcpy copies byte by byte, so the field needs no alignment. The value is then turned from the
// stored byte order into the processor's.
XULONG Load(const XUBYTE* field) {
  XULONG v;
  memcpy(&v, field, 4);
  return XULONG_FromStdToProc(v);
}

// Does the reverse of Load: converts to the stored order first, then copies the four bytes in.
void Store(XUBYTE* field, XULONG value) {
  const XULONG v = XULONG_FromProcToStd(value);
  memcpy(field, &v, 4);
}

bool IsNodeType(XULONG t) { return t == CNODE_ANY || t == CNODE_SERVER || t == CNODE_CLIENT; }

bool IsNodePacketType(XUBYTE t) {
  return t == PACKET_TYPE_CNODE || t == PACKET_TYPE_CNODEREG || t == PACKET_TYPE_CNODEUNREG;
}

// A node field, read only from a frame whose node header is sound.
XLONG ReadNodeField(const SXPacketCNode* node, const XUBYTE* field, XULONG& value,
                    const char* failure) {
  // The whole node header, including its size, is checked on every read, so the field lies inside
  // the frame before it is loaded.
  if (!node->ValidateNodeHeader()) return xErrorTxt(failure);
  value = Load(field);
  return 1;
}

}  // namespace

// ---- SXPacket ----

void SXPacket::SXPacket_Init() {
  // The tag is not set here, so ValidateHeader fails until MakePacket writes it. The size starts
  // at a bare header.
  packetType = 0;
  memset(reserved, 0, sizeof(reserved));
  Store(packetSize, HEADER_SIZE);
}

void SXPacket::MakePacket(XUBYTE type, XULONG size) {
  memcpy(magic, "PCKT", 4);
  packetType = type;
  Store(packetSize, size);
}

XLONG SXPacket::ValidateHeader() const {
  // With the size at least HEADER_SIZE, the raw data size that ExtractPacket takes as size minus
  // HEADER_SIZE cannot wrap.
  if (Load(packetSize) < HEADER_SIZE)
    return xErrorTxt(
        "SXPacket::ValidateHeader: Packetsize is invalid (smaller than the packetheader witch is "
        "impossible)");
  // Types are accepted by range, so protocol frames also pass this check.
  if (packetType < PACKET_TYPE_RAW || packetType > PACKET_TYPE_PROTOCOL)
    return xErrorTxt(
        "SXPacket::ValidateHeader: Invalid header, not supported type (PACKET_TYPE_RAW, "
        "PACKET_TYPE_CNODE, PACKET_TYPE_CNODEREG or PACKET_TYPE_CNODEUNREG.");
  if (memcmp(magic, "PCKT", 4) != 0)
    return xErrorTxt("SXPacket::ValidateHeader: Invalid header, headerstring is not PCKT.");
  return 1;
}

XLONG SXPacket::GetPacketType(XUBYTE& type) const {
  if (!ValidateHeader())
    return xErrorTxt("SXPacket::GetPacketType: ValidateHeader returned error.");
  type = packetType;
  return 1;
}

XLONG SXPacket::GetPacketSize(XULONG& size) const {
  if (!ValidateHeader())
    return xErrorTxt("SXPacket::GetPacketSize: ValidateHeader returned error.");
  size = Load(packetSize);
  return 1;
}

XLONG SXPacket::GetDataPtr(XUBYTE*& data) {
  if (!ValidateHeader()) return xErrorTxt("SXPacket::GetDataPtr: ValidateHeader returned error.");
  // The pointer leads into this block, right after the fixed header. The data is not copied.
  data = reinterpret_cast<XUBYTE*>(this) + HEADER_SIZE;
  return 1;
}

XLONG SXPacket::GetFullHeaderSize(XULONG& size) const {
  if (!ValidateHeader())
    return xErrorTxt("SXPacket::GetFullHeaderSize: ValidateHeader returned error.");
  size = HEADER_SIZE;
  return 1;
}

XLONG SXPacket::MakeNewPacket(SXPacket*& copy) const {
  const XULONG size = Load(packetSize);
  // The copy is as long as the header claims. The caller owns the XUBYTE array allocated with
  // new[].
  XUBYTE* block = new XUBYTE[size];
  if (!block) return xErrorTxt("SXPacket::MakeNewPacket: Unable to allocate memory");
  memcpy(block, this, size);
  copy = reinterpret_cast<SXPacket*>(block);
  return 1;
}

// ---- SXPacketCNode ----

void SXPacketCNode::SXPacketCNode_Init() {
  SXPacket_Init();
  Store(nodeId, 0);
  Store(sessionIndex, 0);
  Store(nodeType, 0);
  Store(nodeNameSize, 0);
  nodeName[0] = 0;
}

void SXPacketCNode::SetNodeId(XULONG id) { Store(nodeId, id); }
void SXPacketCNode::SetNodeSessionIndex(XULONG index) { Store(sessionIndex, index); }
void SXPacketCNode::SetNodeType(XULONG type) { Store(nodeType, type); }
void SXPacketCNode::SetNodeNameSize(XULONG size) { Store(nodeNameSize, size); }

XLONG SXPacketCNode::SetNodeName(const char* name) {
  // The name size must be stored first, as BuildPacket does. For example, a stored size of 4
  // accepts "node" and rejects "nodes".
  const XULONG size = Load(nodeNameSize);
  if (!name || strlen(name) != size)
    return xErrorTxt(
        "SXPacketCNode::SetNodeName: Node name don't fit (nodename size specified in packet is "
        "smaller than actual name).");
  // Copies size + 1 bytes so that the terminator comes along.
  memcpy(nodeName, name, size + 1);
  return 1;
}

XLONG SXPacketCNode::ValidateNodeHeader() const {
  if (!ValidateHeader())
    return xErrorTxt("SXPacketCNode::ValidateNodeHeader: ValidateHeader returned error.");
  // Checked before any node field is read, so a raw frame is never read as a node header.
  if (!IsNodePacketType(packetType))
    return xErrorTxt("SXPacketCNode::ValidateNodeHeader: Invalid header, not a node packet");
  // The size is checked against the fixed node header before the name size is read, so a
  // short frame is never read past its end; the sum is taken in 64 bits so that a huge name
  // size cannot wrap past the check.
  const XULONG size = Load(packetSize);
  // For example, a name size of 0xFFFFFFFF added in 32 bits would come out as NODE_HEADER_SIZE -
  // 1. In 64 bits it stays above every possible 32-bit packet size.
  if (size < NODE_HEADER_SIZE ||
      size < static_cast<XULONGLONG>(Load(nodeNameSize)) + NODE_HEADER_SIZE)
    return xErrorTxt(
        "SXPacketCNode::ValidateNodeHeader: Invalid header, packet header is smaller than the "
        "size of a nodepacket header");
  if (!IsNodeType(Load(nodeType)))
    return xErrorTxt("SXPacketCNode::ValidateNodeHeader: Invalid header, nodetype is invalid.");
  return 1;
}

XLONG SXPacketCNode::GetNodeId(XULONG& id) const {
  return ReadNodeField(this, nodeId, id,
                       "SXPacketCNode::GetNodeId: ValidateNodeHeader returned error.");
}

XLONG SXPacketCNode::GetNodeSessionIndex(XULONG& index) const {
  return ReadNodeField(this, sessionIndex, index,
                       "SXPacketCNode::GetNodeSessionIndex: ValidateNodeHeader returned error.");
}

XLONG SXPacketCNode::GetNodeType(XULONG& type) const {
  return ReadNodeField(this, nodeType, type,
                       "SXPacketCNode::GetNodeType: ValidateNodeHeader returned error.");
}

XLONG SXPacketCNode::GetNodeNameSize(XULONG& size) const {
  return ReadNodeField(this, nodeNameSize, size,
                       "SXPacketCNode::GetNodeNameSize: ValidateNodeHeader returned error.");
}

char* SXPacketCNode::GetNodeName() {
  if (!ValidateNodeHeader()) {
    xErrorTxt("SXPacketCNode::GetNodeName: ValidateNodeHeader returned error.");
    return nullptr;
  }
  // The byte after the name must be zero for the pointer to work as a C string. The name lives
  // inside the packet and is not copied.
  if (nodeName[Load(nodeNameSize)] != 0) {
    xErrorTxt("SXPacketCNode::GetNodeName: Node name is not correctly NULL terminated.");
    return nullptr;
  }
  return nodeName;
}

XLONG SXPacketCNode::GetFullNodeHeaderSize(XULONG& size) const {
  if (!ValidateNodeHeader())
    return xErrorTxt("SXPacketCNode::GetFullNodeHeaderSize: ValidateNodeHeader returned error.");
  XULONG nameSize = 0;
  if (!GetNodeNameSize(nameSize))
    return xErrorTxt("SXPacketCNode::GetFullNodeHeaderSize: GetNodeNameSize returned error.");
  // This sum is also the offset of the node data: the fixed node header followed by nameSize bytes
  // of name.
  size = NODE_HEADER_SIZE + nameSize;
  return 1;
}

XLONG SXPacketCNode::GetNodeDataPtr(XUBYTE*& data) {
  if (!ValidateNodeHeader())
    return xErrorTxt("SXPacketCNode::GetNodeDataPtr: ValidateNodeHeader returned error.");
  XULONG headerSize;
  if (!GetFullNodeHeaderSize(headerSize))
    return xErrorTxt("SXPacketCNode::GetNodeDataPtr: GetFullNodeHeaderSize returned error.");
  data = reinterpret_cast<XUBYTE*>(this) + headerSize;
  return 1;
}

// ---- Protocol frames ----

void SXPacketProtocolHeader::SXPacketProtocolHeader_Init() {
  SXPacket_Init();
  // Each protocol Init below calls this first and then overwrites protocolType, so the order of
  // the two steps matters.
  protocolType = 0;
}

void SXPacketProtocolPing::SXPacketProtocolPing_Init() {
  SXPacketProtocolHeader_Init();
  protocolType = 1;
}

void SXPacketProtocolPingAnswer::SXPacketProtocolPingAnswer_Init() {
  SXPacketProtocolHeader_Init();
  protocolType = 2;
}

void SXPacketProtocolGetUID::SXPacketProtocolGetUID_Init() {
  SXPacketProtocolHeader_Init();
  protocolType = 3;
}

void SXPacketProtocolGetUIDAnswer::SXPacketProtocolGetUIDAnswer_Init() {
  SXPacketProtocolHeader_Init();
  protocolType = 4;
  memset(uid, 0, sizeof(uid));
}

void SXPacketProtocolGetUIDAnswer::SetUID(XULONG w0, XULONG w1, XULONG w2, XULONG w3) {
  // Stores four words at 4-byte steps into the 16-byte uid, each in the stored byte order.
  Store(uid, w0);
  Store(uid + 4, w1);
  Store(uid + 8, w2);
  Store(uid + 12, w3);
}

// ---- Building and splitting ----

SXPacket* BuildPacket(XUBYTE type, XULONG nodeId, const char* nodeName, XULONG nodeType,
                      XULONG sessionIndex, const void* data, XULONG dataSize) {
  if (type == PACKET_TYPE_RAW) {
    // Summed in 64 bits, a dataSize near 0xFFFFFFFF plus the header cannot wrap to a small block.
    // Anything above 0xFFFFFFFF allocates nothing, and null is returned.
    const XULONGLONG total = static_cast<XULONGLONG>(dataSize) + SXPacket::HEADER_SIZE;
    XUBYTE* block = total > 0xFFFFFFFFu ? nullptr : new XUBYTE[total];
    if (!block) {
      xErrorTxt("BuildPacket: Unable to allocate memory for packet (rawpacket)");
      return nullptr;
    }
    SXPacket* packet = reinterpret_cast<SXPacket*>(block);
    packet->SXPacket_Init();
    packet->MakePacket(PACKET_TYPE_RAW, static_cast<XULONG>(total));
    // With no data or a zero size, the payload bytes are left as allocated.
    if (dataSize && data) memcpy(block + SXPacket::HEADER_SIZE, data, dataSize);
    return packet;
  }
  if (IsNodePacketType(type)) {
    // A null name is treated as empty, so the name size becomes 0.
    if (!nodeName) nodeName = "";
    if (!IsNodeType(nodeType)) {
      xErrorTxt("BuildPacket: nodetype is invalid (not CNODE_ANY, CNODE_SERVER or CNODE_CLIENT)");
      return nullptr;
    }
    const size_t nameSize = strlen(nodeName);
    const XULONGLONG total =
        static_cast<XULONGLONG>(nameSize) + dataSize + SXPacketCNode::NODE_HEADER_SIZE;
    XUBYTE* block = total > 0xFFFFFFFFu ? nullptr : new XUBYTE[total];
    if (!block) {
      xErrorTxt("BuildPacket: Unable to allocate memory for packet (nodepacket)");
      return nullptr;
    }
    SXPacketCNode* packet = reinterpret_cast<SXPacketCNode*>(block);
    // The name size is stored before SetNodeName because SetNodeName checks the name against it.
    packet->SXPacketCNode_Init();
    packet->MakePacket(type, static_cast<XULONG>(total));
    packet->SetNodeNameSize(static_cast<XULONG>(nameSize));
    packet->SetNodeName(nodeName);
    packet->SetNodeId(nodeId);
    packet->SetNodeSessionIndex(sessionIndex);
    packet->SetNodeType(nodeType);
    // The payload goes after the node header and the name, at the same offset GetNodeDataPtr
    // computes.
    if (dataSize && data)
      memcpy(block + SXPacketCNode::NODE_HEADER_SIZE + nameSize, data, dataSize);
    return packet;
  }
  xErrorTxt("BuildPacket: Not a valid packet type.");
  return nullptr;
}

XLONG ExtractPacket(SXPacket* packet, XUBYTE& type, XULONG& nodeId, char*& nodeName,
                    XULONG& nodeType, XULONG& sessionIndex, XUBYTE*& data, XULONG& dataSize) {
  // These are cleared first so they hold known values if the call fails early.
  nodeId = 0;
  nodeName = nullptr;
  if (!packet->ValidateHeader()) return 0;
  XULONG size = 0;
  packet->GetPacketType(type);
  packet->GetPacketSize(size);
  const XUBYTE* bytes = reinterpret_cast<const XUBYTE*>(packet);

  if (type == PACKET_TYPE_RAW) {
    // This cannot wrap because the header check ensures size is at least HEADER_SIZE. For example,
    // a size of HEADER_SIZE + 10 gives 10 bytes.
    dataSize = size - SXPacket::HEADER_SIZE;
    // The caller owns this new[] copy.
    data = new XUBYTE[dataSize];
    if (!data) return xErrorTxt("ExtractPacket: Unable to allocate memory (rawpacket)");
    memcpy(data, bytes + SXPacket::HEADER_SIZE, dataSize);
    return 1;
  }
  if (IsNodePacketType(type)) {
    SXPacketCNode* node = static_cast<SXPacketCNode*>(packet);
    if (size < SXPacketCNode::NODE_HEADER_SIZE)
      return xErrorTxt(
          "ExtractPacket: Packetsize is invalid (smaller than the size of a nodepacket header "
          "(nodepacket)");
    XULONG nameSize = 0;
    // GetNodeId runs ValidateNodeHeader, which ensures size is at least nameSize +
    // NODE_HEADER_SIZE, so the dataSize subtraction below cannot wrap.
    if (!node->GetNodeId(nodeId)) return xErrorTxt("ExtractPacket: GetNodeId failed.");
    if (!node->GetNodeType(nodeType)) return xErrorTxt("ExtractPacket: GetNodeType failed.");
    if (!node->GetNodeNameSize(nameSize))
      return xErrorTxt("ExtractPacket: GetNodeNameSize failed.");
    // For example, a frame of NODE_HEADER_SIZE + 5 + 20 bytes with a name size of 5 leaves 20 data
    // bytes.
    dataSize = size - nameSize - SXPacketCNode::NODE_HEADER_SIZE;
    data = new XUBYTE[dataSize];
    if (!data) return xErrorTxt("ExtractPacket: Unable to allocate memory (nodepacket)");
    memcpy(data, bytes + SXPacketCNode::NODE_HEADER_SIZE + nameSize, dataSize);
    // nodeName points into the packet, not into data. It is null when the byte after the name is
    // not zero, and the call goes on regardless.
    nodeName = node->GetNodeName();
    if (!node->GetNodeSessionIndex(sessionIndex)) {
      // Freed here so that a failed call leaves the caller nothing to release.
      delete[] data;
      data = nullptr;
      return xErrorTxt("ExtractPacket: GetNodeSessionIndex failed.");
    }
    return 1;
  }
  // Types that pass the header check but are neither raw nor node, such as protocol frames, end
  // here.
  return xErrorTxt("ExtractPacket: Invalid header, not a valid type of packet");
}
