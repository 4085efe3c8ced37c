#pragma once
// The wire frame of every comm link: a 12-byte header ("PCKT", type byte, total size) and a
// raw, node or protocol body. The records overlay a received frame in memory, so every field is
// a byte array (alignment 1) read and written in the standard (big-endian) order.
#include "corvex/core/types.h"

enum : XUBYTE {
  PACKET_TYPE_RAW = 1,
  PACKET_TYPE_CNODE = 2,
  PACKET_TYPE_CNODEREG = 3,
  PACKET_TYPE_CNODEUNREG = 4,
  PACKET_TYPE_PROTOCOL = 5,
};

enum : XULONG {
  CNODE_ANY = 1,
  CNODE_SERVER = 2,
  CNODE_CLIENT = 3,
};

struct CORVEX_API SXPacket {
  static constexpr XULONG HEADER_SIZE = 12;

  void SXPacket_Init();
  void MakePacket(XUBYTE type, XULONG size);
  XLONG ValidateHeader() const;
  XLONG GetPacketType(XUBYTE& type) const;
  XLONG GetPacketSize(XULONG& size) const;
  XLONG GetDataPtr(XUBYTE*& data);
  XLONG GetFullHeaderSize(XULONG& size) const;
  // A copy of the whole frame (its size field's worth of bytes) in a new block.
  XLONG MakeNewPacket(SXPacket*& copy) const;

  char magic[4];
  XUBYTE packetType;
  XUBYTE reserved[3];
  XUBYTE packetSize[4];
};

struct CORVEX_API SXPacketCNode : SXPacket {
  // Node header without the name, and with its NUL: 29 + name size bytes in all.
  static constexpr XULONG NODE_HEADER_SIZE = 29;

  void SXPacketCNode_Init();
  void SetNodeId(XULONG id);
  void SetNodeSessionIndex(XULONG index);
  void SetNodeType(XULONG type);
  void SetNodeNameSize(XULONG size);
  XLONG SetNodeName(const char* name);
  XLONG ValidateNodeHeader() const;
  XLONG GetNodeId(XULONG& id) const;
  XLONG GetNodeSessionIndex(XULONG& index) const;
  XLONG GetNodeType(XULONG& type) const;
  XLONG GetNodeNameSize(XULONG& size) const;
  // Points into the frame; null when the name is not NUL-terminated.
  char* GetNodeName();
  XLONG GetFullNodeHeaderSize(XULONG& size) const;
  XLONG GetNodeDataPtr(XUBYTE*& data);

  XUBYTE nodeId[4];
  XUBYTE sessionIndex[4];
  XUBYTE nodeType[4];
  XUBYTE nodeNameSize[4];
  char nodeName[1];
};

struct CORVEX_API SXPacketProtocolHeader : SXPacket {
  void SXPacketProtocolHeader_Init();
  XUBYTE GetProtocolType() const { return protocolType; }

  XUBYTE protocolType;
};

struct CORVEX_API SXPacketProtocolPing : SXPacketProtocolHeader {
  void SXPacketProtocolPing_Init();
};

struct CORVEX_API SXPacketProtocolPingAnswer : SXPacketProtocolHeader {
  void SXPacketProtocolPingAnswer_Init();
};

struct CORVEX_API SXPacketProtocolGetUID : SXPacketProtocolHeader {
  void SXPacketProtocolGetUID_Init();
};

struct CORVEX_API SXPacketProtocolGetUIDAnswer : SXPacketProtocolHeader {
  void SXPacketProtocolGetUIDAnswer_Init();
  void SetUID(XULONG w0, XULONG w1, XULONG w2, XULONG w3);

  XUBYTE uid[16];
};

static_assert(sizeof(SXPacket) == 12 && alignof(SXPacket) == 1);
static_assert(sizeof(SXPacketCNode) == 29);
static_assert(sizeof(SXPacketProtocolHeader) == 13);
static_assert(sizeof(SXPacketProtocolGetUIDAnswer) == 29);

// Frees a frame made by BuildPacket, MakeNewPacket or the transfer.
inline void xDeletePacket(SXPacket* packet) { delete[] reinterpret_cast<XUBYTE*>(packet); }

// One complete raw (type 1) or node (types 2-4) frame in a new block; null on failure.
CORVEX_API SXPacket* BuildPacket(XUBYTE type, XULONG nodeId, const char* nodeName, XULONG nodeType,
                                 XULONG sessionIndex, const void* data, XULONG dataSize);
// Splits a raw or node frame. `data` is a new block the caller frees; `nodeName` points into
// the frame. The frame's size field must not exceed the bytes it holds.
CORVEX_API XLONG ExtractPacket(SXPacket* packet, XUBYTE& type, XULONG& nodeId, char*& nodeName,
                               XULONG& nodeType, XULONG& sessionIndex, XUBYTE*& data,
                               XULONG& dataSize);
