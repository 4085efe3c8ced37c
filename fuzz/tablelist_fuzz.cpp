// Feeds arbitrary packets to the table selection window's list as the tables' reports ("Created",
// "Deleted", "Trig", "Stat") on their join-table nodes and as settings answers on the lobby node,
// in any order. The input is a row of messages: a byte naming the sender (bit 0 clear: the lobby's
// user process; set: table 1 + (byte >> 1) % 3), two bytes of length (little-endian), the bytes.
// No crash or sanitizer report; every entry keeps its names terminated within their field and
// its status and settings words among the values the list gives them.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "corvex/comm/commnode.h"
#include "corvex/core/error.h"
#include "corvex/testing.h"
#include "fuzz_start.h"
#include "std/main/tablelist.h"

namespace {

constexpr XULONG kBase = 10624000;
constexpr XLONG kTables = 3;
constexpr XULONG kLobbyId = 1111;

// A server-type node of this process, as the user process or a table speaks.
std::unique_ptr<CCommNode> Peer(const char* name, XULONG id, XULONG table) {
  auto node = std::make_unique<CCommNode>();
  node->SetId(id);
  if (table)
    node->SetName("MWHEEL", ":joinTableNode", table, 0, 0);
  else
    node->SetName(name);
  node->SetObjName("FuzzPeer");
  if (!node->InitCommNode(CNODE_SERVER)) abort();
  return node;
}

void Drain(CCommNode& node) {
  XUBYTE* packet = nullptr;
  XULONG length = 0;
  while (node.IsDataAvailable() && node.RecvPacket(packet, length)) delete[] packet;
}

void Check(CTableList& list) {
  for (XLONG n = 1; n <= kTables; n++) {
    const TTableEntry* e = list.Entry(n);
    if (!e || e->status < TTableEntry::UNKNOWN || e->status > TTableEntry::SETTINGS_ASKED)
      abort();
    for (const char* name : e->names)
      if (!memchr(name, 0, TTableEntry::NAME_LENGTH + 1)) abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzStartGlobals();
  static bool comm = [] {
    if (!CommBaseStartup()) abort();
    atexit([] { CommBaseExit(); });
    return true;
  }();
  (void)comm;
  // The lobby's node and its peer, and the three tables' peers, for this input alone.
  CCommNode lobby;
  lobby.SetId(kLobbyId);
  lobby.SetName("InfoNode");
  lobby.SetObjName("ClientInfoNode");
  if (!lobby.InitCommNode(CNODE_CLIENT)) abort();
  std::unique_ptr<CCommNode> peers[kTables + 1];
  peers[0] = Peer("InfoNode", kLobbyId, 0);
  for (XLONG n = 1; n <= kTables; n++) peers[n] = Peer(nullptr, 0, kBase + n);
  {
    CTableList list;
    CTableList::TSettings s;
    s.tables = kTables;
    s.tablesPerRoom = kTables;
    s.seats = 4;
    s.gameName = "MWHEEL";
    s.requestTime = 5;
    s.removalTime = 30;
    s.baseTableId = kBase;
    s.lobbyNode = &lobby;
    if (!list.Init(s)) abort();
    size_t at = 0;
    while (at + 3 <= size) {
      const uint8_t who = data[at];
      size_t length = data[at + 1] | (data[at + 2] << 8);
      at += 3;
      if (length > size - at) length = size - at;
      CCommNode* from = (who & 1) ? peers[1 + (who >> 1) % kTables].get() : peers[0].get();
      from->SendPacket(data + at, static_cast<XULONG>(length));
      at += length;
      // The settings answers are snooped: asking for them first lets them count.
      list.SendGetTableSettings(1 + (who >> 1) % kTables);
      XLONG changed = 0;
      list.Pump(&changed);
      Check(list);
      // What the lobby node kept that nobody reads goes, as the window leaves it.
      Drain(lobby);
      for (auto& peer : peers) Drain(*peer);
    }
    list.Exit();
  }
  for (auto& peer : peers) peer->ExitCommNode();
  lobby.ExitCommNode();
  xGetErrorObject()->Clear();
  return 0;
}
