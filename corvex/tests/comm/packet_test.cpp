/*
 * Checks the frame codec against hand-built bytes and against a Python codec run in another
 * process. Frames built by BuildPacket are compared byte for byte with a worked example and with
 * the Python encoder. A thousand random frames travel through both codecs, and each side decodes
 * what the other wrote. A table of malformed byte frames goes through ValidateHeader,
 * ValidateNodeHeader, the accessors and ExtractPacket. Each of these checks the result, the error
 * text left in the error object, and that the frame is left as it was. Protocol records are then
 * checked for the bytes their Init methods write.
 */
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <vector>

#include "corvex/tests/support/fixture.h"
#include "corvex/tests/support/output.h"

using Bytes = std::vector<XUBYTE>;
using PacketTest = CorvexTest;

namespace {

// Appends v big-endian, most significant byte first; 1111 becomes 00 00 04 57.
void Put32(Bytes& b, XULONG v) {
  for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<XUBYTE>(v >> shift));
}

// Builds the 12-byte frame header: 4 magic bytes, the type byte, 3 zero reserved bytes, then the
// 32-bit size.
Bytes Header(const char* magic, XUBYTE type, XULONG size) {
  Bytes b(magic, magic + 4);
  b.push_back(type);
  b.insert(b.end(), 3, 0);
  Put32(b, size);
  return b;
}

// A node frame whose size field counts the bytes it really holds unless `size` is given.
Bytes NodeFrame(XUBYTE type, XULONG nodeType, XULONG nameSize, const std::string& name,
                const std::string& data, XULONG size = 0) {
  // Body fields in wire order: id 1111, session 0, node type, name size, then the name bytes and
  // the data as given. No NUL is added, so a case controls the name terminator itself.
  Bytes body;
  Put32(body, 1111);
  Put32(body, 0);
  Put32(body, nodeType);
  Put32(body, nameSize);
  body.insert(body.end(), name.begin(), name.end());
  body.insert(body.end(), data.begin(), data.end());
  // The default size is the 12-byte header plus the body. An explicit size lets a case lie about
  // the length.
  Bytes b = Header("PCKT", type, size ? size : static_cast<XULONG>(12 + body.size()));
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

// Gives "-" for zero bytes so an empty name or data still forms one token in a cases.txt line.
std::string Hex(const void* p, size_t n) {
  std::string s;
  char buf[3];
  for (size_t i = 0; i < n; ++i) {
    snprintf(buf, sizeof(buf), "%02x", static_cast<const XUBYTE*>(p)[i]);
    s += buf;
  }
  return s.empty() ? "-" : s;
}

struct Extracted {
  XLONG ok;
  XUBYTE type;
  XULONG id, nodeType, session, dataSize;
  char* name;
  XUBYTE* data;
};

Extracted Extract(void* frame) {
  Extracted e{};
  // Sentinels set before extraction. Any field ExtractPacket does not write keeps 0xDEADBEEF, so
  // the test can tell untouched fields from written zeros.
  e.nodeType = e.session = 0xDEADBEEF;
  e.ok = ExtractPacket(static_cast<SXPacket*>(frame), e.type, e.id, e.name, e.nodeType, e.session,
                       e.data, e.dataSize);
  return e;
}

}  // namespace

TEST_F(PacketTest, InfoNodeExampleIsByteExact) {
  SXPacket* p = BuildPacket(PACKET_TYPE_CNODE, 1111, "InfoNode", CNODE_CLIENT, 0, "abc", 3);
  ASSERT_NE(p, nullptr);
  // 40 bytes: a 12-byte header, id 0x457, session 0, node type 3, name size 8, "InfoNode", a NUL,
  // then "abc".
  const std::string want =
      "50434b5402000000000000280000045700000000000000030000000849"
      "6e666f4e6f646500616263";
  // Python codec via CORVEX_TEST_SRC: encode(type, id, session, node type, name, data) as hex must
  // match these bytes.
  EXPECT_EQ(Hex(p, 40), want);
  // The same frame from the independent codec.
  std::string cmd = std::string("/usr/bin/python3 -c \"import sys; sys.path.insert(0, '") +
                    getenv("CORVEX_TEST_SRC") +
                    "/corvex/tests/comm'); import frame_codec as c; "
                    "sys.stdout.write(c.encode(2, 1111, 0, 3, b'InfoNode', b'abc').hex())\"";
  int status;
  const std::string out = Output(cmd, &status);
  ASSERT_NE(status, -1);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out, want);

  XULONG v = 0;
  auto* node = static_cast<SXPacketCNode*>(p);
  EXPECT_TRUE(node->GetPacketSize(v) && v == 40);
  EXPECT_TRUE(node->GetNodeId(v) && v == 1111);
  EXPECT_TRUE(node->GetNodeType(v) && v == CNODE_CLIENT);
  EXPECT_TRUE(node->GetNodeNameSize(v) && v == 8);
  // 37 = 28 bytes of fixed fields + 8 name bytes + 1 NUL, so the node data starts at 37.
  // GetDataPtr instead points just past the 12-byte frame header.
  EXPECT_TRUE(node->GetFullNodeHeaderSize(v) && v == 37);
  XUBYTE* data = nullptr;
  EXPECT_TRUE(node->GetNodeDataPtr(data) && data == reinterpret_cast<XUBYTE*>(p) + 37);
  EXPECT_TRUE(p->GetDataPtr(data) && data == reinterpret_cast<XUBYTE*>(p) + 12);
  SXPacket* copy = nullptr;
  // MakeNewPacket must allocate a separate buffer with identical bytes. Both buffers are freed as
  // byte arrays, the same way the built frames are freed.
  ASSERT_TRUE(p->MakeNewPacket(copy));
  EXPECT_NE(copy, p);
  EXPECT_EQ(memcmp(copy, p, 40), 0);
  delete[] reinterpret_cast<XUBYTE*>(copy);
  delete[] reinterpret_cast<XUBYTE*>(p);
}

// 1000 random frames: the Python codec decodes ours to their fields, and we decode its frames.
TEST_F(PacketTest, RandomFramesAgreeWithPythonCodec) {
  // A fixed seed makes the 1000 cases the same on every run.
  std::mt19937 rng(20240601);
  // The bound is inclusive: rnd(3) yields 0 to 3.
  auto rnd = [&](XULONG n) { return std::uniform_int_distribution<XULONG>(0, n)(rng); };
  struct Desc {
    XUBYTE type;
    XULONG id, session, nodeType;
    std::string name, data;
  };
  std::vector<Desc> descs;
  std::ofstream cases("cases.txt"), ours("ours.bin", std::ios::binary);
  for (int i = 0; i < 1000; ++i) {
    // Packet types 1 to 4 and node types 1 to 3.
    Desc d{static_cast<XUBYTE>(1 + rnd(3)), rnd(0xFFFFFFFF), rnd(0xFFFFFFFF), 1 + rnd(2), "", ""};
    // Name bytes run from 1 to 255 and never include 0, because the name is handed over through
    // c_str() and a NUL would cut it short.
    for (XULONG n = rnd(40); n; --n) d.name += static_cast<char>(1 + rnd(254));
    for (XULONG n = rnd(4096); n; --n) d.data += static_cast<char>(rnd(255));
    SXPacket* p = BuildPacket(d.type, d.id, d.name.c_str(), d.nodeType, d.session, d.data.data(),
                              static_cast<XULONG>(d.data.size()));
    ASSERT_NE(p, nullptr);
    XULONG size = 0;
    p->GetPacketSize(size);
    ours.write(reinterpret_cast<char*>(p), size);
    // The first 16 encoded frames also go to the fuzz corpus under "packet".
    if (i < 16) CorvexFuzzSeed("packet", std::string(reinterpret_cast<char*>(p), size));
    delete[] reinterpret_cast<XUBYTE*>(p);
    cases << int(d.type) << ' ' << d.id << ' ' << d.session << ' ' << d.nodeType << ' '
          << Hex(d.name.data(), d.name.size()) << ' ' << Hex(d.data.data(), d.data.size()) << '\n';
    descs.push_back(d);
  }
  cases.close();
  ours.close();
  // The script reads the described fields from cases.txt, decodes ours.bin against them, and
  // writes its own encoding to theirs.bin. A nonzero exit means a disagreement.
  std::string cmd = std::string("/usr/bin/python3 ") + getenv("CORVEX_TEST_SRC") +
                    "/corvex/tests/comm/frame_codec.py cases.txt ours.bin theirs.bin";
  ASSERT_EQ(std::system(cmd.c_str()), 0);

  std::string theirs = ReadFile("theirs.bin");
  // Byte-for-byte equality of the two encodings; the loop below then checks that our decoder reads
  // the Python frames back to the original fields.
  ASSERT_EQ(theirs, ReadFile("ours.bin"));
  size_t pos = 0;
  for (const Desc& d : descs) {
    // The size is read from a 12-byte header copy first, then the whole frame is copied, so the
    // read never runs past the stream.
    ASSERT_LE(pos + 12, theirs.size());
    Bytes frame(theirs.begin() + pos, theirs.begin() + pos + 12);
    XULONG size = 0;
    ASSERT_TRUE(reinterpret_cast<SXPacket*>(frame.data())->GetPacketSize(size));
    frame.assign(theirs.begin() + pos, theirs.begin() + pos + size);
    pos += size;
    Extracted e = Extract(frame.data());
    ASSERT_EQ(e.ok, 1);
    EXPECT_EQ(e.type, d.type);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(e.data), e.dataSize), d.data);
    if (d.type == PACKET_TYPE_RAW) {
      EXPECT_EQ(e.id, 0u);
      EXPECT_EQ(e.name, nullptr);
      EXPECT_EQ(e.nodeType, 0xDEADBEEFu);  // raw frames leave these alone
    } else {
      EXPECT_EQ(e.id, d.id);
      EXPECT_EQ(e.session, d.session);
      EXPECT_EQ(e.nodeType, d.nodeType);
      ASSERT_NE(e.name, nullptr);
      EXPECT_EQ(std::string(e.name), d.name);
    }
    delete[] e.data;
  }
  // The sizes must account for every byte, with nothing trailing.
  EXPECT_EQ(pos, theirs.size());
}

TEST_F(PacketTest, EdgeCases) {
  const std::string kSmall =
      "SXPacket::ValidateHeader: Packetsize is invalid (smaller than the packetheader witch is "
      "impossible)";
  const std::string kType =
      "SXPacket::ValidateHeader: Invalid header, not supported type (PACKET_TYPE_RAW, "
      "PACKET_TYPE_CNODE, PACKET_TYPE_CNODEREG or PACKET_TYPE_CNODEUNREG.";
  const std::string kNodeSmall =
      "SXPacketCNode::ValidateNodeHeader: Invalid header, packet header is smaller than the size "
      "of a nodepacket header";
  auto validate = [](Bytes& f) { return reinterpret_cast<SXPacket*>(f.data())->ValidateHeader(); };
  auto node = [](Bytes& f) { return reinterpret_cast<SXPacketCNode*>(f.data()); };
  auto nodeValid = [&](Bytes& f) { return node(f)->ValidateNodeHeader(); };
  struct Case {
    const char* what;
    Bytes frame;
    std::function<XLONG(Bytes&)> op;
    XLONG want;
    std::string text;  // the error text left behind; empty: not looked at
  };
  // Each case gives a frame, an operation, the expected result and the expected error text.
  const std::vector<Case> cases = {
      {"size 11", Header("PCKT", 1, 11), validate, 0, kSmall},
      {"12-byte raw frame", Header("PCKT", 1, 12), validate, 1, ""},
      {"lower-case magic", Header("pckt", 1, 12), validate, 0,
       "SXPacket::ValidateHeader: Invalid header, headerstring is not PCKT."},
      {"type 6", Header("PCKT", 6, 12), validate, 0, kType},
      {"type 0", Header("PCKT", 0, 12), validate, 0, kType},
      {"size checked before type", Header("pckt", 9, 3), validate, 0, kSmall},
      {"type 5 passes", Header("PCKT", 5, 13), validate, 1, ""},
      {"reserved bytes not checked",
       [] {
         Bytes b = Header("PCKT", 1, 12);
         b[5] = b[6] = b[7] = 0xAB;
         return b;
       }(),
       validate, 1, ""},
      {"GetPacketType of a bad header", Header("PCKT", 7, 12),
       [](Bytes& f) {
         XUBYTE t;
         return reinterpret_cast<SXPacket*>(f.data())->GetPacketType(t);
       },
       0, "SXPacket::GetPacketType: ValidateHeader returned error."},
      {"raw frame is not a node", Header("PCKT", 1, 40), nodeValid, 0,
       "SXPacketCNode::ValidateNodeHeader: Invalid header, not a node packet"},
      {"node header failing the header check", NodeFrame(2, 3, 0, "", "", 11), nodeValid, 0,
       "SXPacketCNode::ValidateNodeHeader: ValidateHeader returned error."},
      {"name size past the frame", NodeFrame(2, 3, 12, std::string("abcdefghijk\0", 12), "", 40),
       nodeValid, 0, kNodeSmall},
      {"12-byte registration frame is not read past its end", Header("PCKT", 3, 12), nodeValid, 0,
       kNodeSmall},
      {"name size 0xFFFFFFF0 in 40 bytes", NodeFrame(2, 3, 0xFFFFFFF0, std::string(12, 'x'), ""),
       nodeValid, 0, kNodeSmall},
      {"accessor on a wrapping name size", NodeFrame(3, 3, 0xFFFFFFF0, std::string(12, 'x'), ""),
       [&](Bytes& f) {
         XULONG v;
         return node(f)->GetNodeNameSize(v);
       },
       0, "SXPacketCNode::GetNodeNameSize: ValidateNodeHeader returned error."},
      {"node type 4", NodeFrame(2, 4, 0, std::string(1, '\0'), ""), nodeValid, 0,
       "SXPacketCNode::ValidateNodeHeader: Invalid header, nodetype is invalid."},
      {"node type 0 through GetNodeId", NodeFrame(4, 0, 0, std::string(1, '\0'), ""),
       [&](Bytes& f) {
         XULONG v;
         return node(f)->GetNodeId(v);
       },
       0, "SXPacketCNode::GetNodeId: ValidateNodeHeader returned error."},
      {"name without NUL validates", NodeFrame(2, 1, 3, "abcd", ""), nodeValid, 1, ""},
      {"name without NUL: GetNodeName", NodeFrame(2, 1, 3, "abcd", ""),
       [&](Bytes& f) { return node(f)->GetNodeName() ? 1 : 0; }, 0,
       "SXPacketCNode::GetNodeName: Node name is not correctly NULL terminated."},
      {"name without NUL: ExtractPacket", NodeFrame(2, 1, 3, "abcd", "zz"),
       [&](Bytes& f) {
         Extracted e = Extract(f.data());
         XLONG r = e.ok && !e.name && e.dataSize == 2 && memcmp(e.data, "zz", 2) == 0;
         delete[] e.data;
         return r;
       },
       1, "SXPacketCNode::GetNodeName: Node name is not correctly NULL terminated."},
      {"29-byte node frame", NodeFrame(2, 2, 0, std::string(1, '\0'), ""),
       [&](Bytes& f) {
         Extracted e = Extract(f.data());
         XLONG r = e.ok && e.dataSize == 0 && e.data && e.name && !*e.name;
         delete[] e.data;
         return r;
       },
       1, ""},
      {"12-byte raw frame extracts empty", Header("PCKT", 1, 12),
       [&](Bytes& f) {
         Extracted e = Extract(f.data());
         XLONG r = e.ok && e.type == 1 && e.dataSize == 0 && e.data != nullptr;
         delete[] e.data;
         return r;
       },
       1, ""},
      {"ExtractPacket of a protocol frame", Header("PCKT", 5, 13),
       [&](Bytes& f) { return Extract(f.data()).ok; }, 0,
       "ExtractPacket: Invalid header, not a valid type of packet"},
      {"ExtractPacket of a short node frame", Header("PCKT", 2, 28),
       [&](Bytes& f) { return Extract(f.data()).ok; }, 0,
       "ExtractPacket: Packetsize is invalid (smaller than the size of a nodepacket header "
       "(nodepacket)"},
      {"ExtractPacket of a node frame with a bad node type",
       NodeFrame(2, 9, 0, std::string(1, 0), ""), [&](Bytes& f) { return Extract(f.data()).ok; }, 0,
       "ExtractPacket: GetNodeId failed."},
      {"ExtractPacket of a bad header", Header("PCKX", 1, 12),
       [&](Bytes& f) { return Extract(f.data()).ok; }, 0,
       "SXPacket::ValidateHeader: Invalid header, headerstring is not PCKT."},
      {"SetNodeName longer than the size field", NodeFrame(2, 3, 2, std::string(8, '\0'), ""),
       [&](Bytes& f) { return node(f)->SetNodeName("abc"); }, 0,
       "SXPacketCNode::SetNodeName: Node name don't fit (nodename size specified in packet is "
       "smaller than actual name)."},
      {"BuildPacket type 5",
       {},
       [](Bytes&) { return BuildPacket(5, 1, "a", CNODE_ANY, 0, nullptr, 0) ? 1 : 0; },
       0,
       "BuildPacket: Not a valid packet type."},
      {"BuildPacket type 0",
       {},
       [](Bytes&) { return BuildPacket(0, 1, "a", CNODE_ANY, 0, nullptr, 0) ? 1 : 0; },
       0,
       "BuildPacket: Not a valid packet type."},
      {"BuildPacket node type 4",
       {},
       [](Bytes&) { return BuildPacket(2, 1, "a", 4, 0, nullptr, 0) ? 1 : 0; },
       0,
       "BuildPacket: nodetype is invalid (not CNODE_ANY, CNODE_SERVER or CNODE_CLIENT)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared so that LastError shows only what this case left behind.
    xGetErrorObject()->Clear();
    // A mutable copy for the operation; before keeps the original for comparison.
    Bytes frame = c.frame;
    const Bytes before = frame;
    EXPECT_EQ(c.op(frame), c.want);
    if (!c.text.empty()) {
      EXPECT_EQ(LastError(), c.text);
    }
    EXPECT_EQ(frame, before);  // a check never changes the frame
  }
}

TEST_F(PacketTest, BuildNodeFrameWithNullName) {
  SXPacket* p = BuildPacket(PACKET_TYPE_CNODE, 7, nullptr, CNODE_SERVER, 0, "12345", 5);
  ASSERT_NE(p, nullptr);
  const XUBYTE* b = reinterpret_cast<const XUBYTE*>(p);
  // 0x22 = 34 = 28 fixed bytes + 1 NUL for the null name + 5 data bytes. Name size 0, node type 2.
  EXPECT_EQ(Hex(b, 34),
            "50434b5402000000000000220000000700000000000000020000000000" + Hex("12345", 5));
  EXPECT_EQ(b[28], 0);
  delete[] b;

  // A raw frame ignores the node fields; a null data pointer leaves the data area to the caller.
  p = BuildPacket(PACKET_TYPE_RAW, 9, "ignored", 77, 5, nullptr, 4);
  ASSERT_NE(p, nullptr);
  XULONG size = 0;
  // 16 = 12-byte header + 4 data bytes; the node arguments add nothing to a raw frame.
  EXPECT_TRUE(p->GetPacketSize(size) && size == 16);
  delete[] reinterpret_cast<XUBYTE*>(p);
}

TEST_F(PacketTest, ProtocolRecords) {
  XUBYTE buf[29];
  // 0xEE marks every byte that Init and SetUID leave alone.
  memset(buf, 0xEE, sizeof(buf));
  auto* answer = reinterpret_cast<SXPacketProtocolGetUIDAnswer*>(buf);
  answer->SXPacketProtocolGetUIDAnswer_Init();
  answer->SetUID(0x01020304, 0x05060708, 0x090A0B0C, 0x0D0E0F10);
  // Magic untouched, type and reserved cleared, size 12, protocol type 4, words big-endian.
  EXPECT_EQ(Hex(buf, 29),
            "eeeeeeee00000000"
            "0000000c04"
            "0102030405060708090a0b0c0d0e0f10");
  EXPECT_EQ(answer->GetProtocolType(), 4);
  const std::vector<std::pair<std::function<void(XUBYTE*)>, int>> inits = {
      {[](XUBYTE* p) {
         reinterpret_cast<SXPacketProtocolHeader*>(p)->SXPacketProtocolHeader_Init();
       },
       0},
      {[](XUBYTE* p) { reinterpret_cast<SXPacketProtocolPing*>(p)->SXPacketProtocolPing_Init(); },
       1},
      {[](XUBYTE* p) {
         reinterpret_cast<SXPacketProtocolPingAnswer*>(p)->SXPacketProtocolPingAnswer_Init();
       },
       2},
      {[](XUBYTE* p) {
         reinterpret_cast<SXPacketProtocolGetUID*>(p)->SXPacketProtocolGetUID_Init();
       },
       3},
  };
  // The same buffer is reused. Each Init must rewrite the protocol type byte, giving 0 to 3 in
  // order.
  for (auto& [init, type] : inits) {
    init(buf);
    EXPECT_EQ(reinterpret_cast<SXPacketProtocolHeader*>(buf)->GetProtocolType(), type);
  }
}
