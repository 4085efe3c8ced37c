// Feeds the video-poker client table arbitrary table-node documents, as a server could send them:
// the first byte gives the four machines' states (two bits each), the second the seats the player
// holds, the third the coin choice; the rest is the document. The table then runs its turns, the
// cards' turns and coin animations included. A refused document ends the game (the table is made
// again for the next input); nothing may crash or trip a sanitizer.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "corvex/testing.h"
#include "fuzz_start.h"
#include "std/drawpoker/drawpokerclienttable.h"
#include "std/table/testing/client_harness.h"

namespace {

constexpr XULONG kTable = 2037, kUser = 41;

struct SGame {
  std::unique_ptr<CDrawpokerClientTable> client;
  std::unique_ptr<CScriptedServer> server;

  XLONG Turn() {
    xTestAdvanceClock(20);
    xHandler();
    const XLONG r = client->ClientHandler();
    server->Poll();
    server->received.clear();
    return r;
  }
  bool Join() {
    client = std::make_unique<CDrawpokerClientTable>();
    client->SetUserId(kUser);
    client->SetUserName("ann");
    server = std::make_unique<CScriptedServer>("MDRAWPOKER", kTable, kUser);
    if (!client->InitTable(kTable, 0, 0, 0)) return false;
    Turn();
    server->AnswerTimeDiff();
    for (int i = 0; i < 200 && !client->IsJoined(); i++) {
      if (i == 20) server->AnswerReconnect({}, true);
      Turn();
    }
    if (client->IsJoined()) server->Send(CScriptedServer::TABLE, "ChangeClientState = 4\n");
    for (int i = 0; i < 5; i++) Turn();
    return client->IsJoined() != 0;
  }
  void End() {
    if (client) client->ExitTable();
    client.reset();
    server.reset();
  }
};

SGame* Game() {
  static SGame* game = [] {
    FuzzStartScreen("vpclient", "", 800, 600, 24);
    FuzzScratchFolder("vpclient");
    std::filesystem::create_directory_symlink(std::filesystem::path(CORVEX_STAGE_DIR) / "xrs",
                                              "xrs");
    static CResData defaults;
    if (!CommBaseStartup() || !defaults.Load("xrs/default.xrs")) abort();
    xTestSetFakeClock(true, 100000);
    SGame* g = new SGame;
    atexit([] {
      Game()->End();
      delete Game();
      defaults.Free();
      CommBaseExit();
    });
    return g;
  }();
  return game;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  SGame* g = Game();
  if (!g->client && !g->Join()) {
    g->End();
    return 0;
  }
  CDrawpokerClientTable& t = *g->client;
  for (XLONG s = 0; s < CDrawpokerClientTable::SEATS; s++) {
    if (data[1] & (1 << s))
      t.AllocateSlot(s, kUser);
    else
      t.DeallocateSlot(s);
    t.Machine(s)->SetState((data[0] >> (2 * s)) % 3);
  }
  t.SetCoinChoice(data[2] % 5);
  g->server->Send(CScriptedServer::TABLE,
                  std::string(reinterpret_cast<const char*>(data + 3), size - 3));
  bool ok = true;
  for (int i = 0; i < 120 && ok; i++) ok = g->Turn() != 0;
  if (!ok) g->End();
  return 0;
}
