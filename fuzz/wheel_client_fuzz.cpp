// Feeds the roulette client table arbitrary table-node documents as a server could send them:
// the first byte chooses where they land (the bets' time, the table's informations or the spin),
// the second the seat the player holds (4 and above: none), the rest is the document. The table
// then runs its turns, the wheel's animation included. A refused document ends the game (the
// table is made again for the next input); nothing may crash or trip a sanitizer.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "corvex/testing.h"
#include "fuzz_start.h"
#include "std/table/testing/client_harness.h"
#include "std/wheel/wheelclient.h"

namespace {

constexpr XULONG kTable = 4141, kUser = 41;

struct SGame {
  std::unique_ptr<CRouletteClientTable> client;
  std::unique_ptr<CScriptedServer> server;

  XLONG Turn() {
    xTestAdvanceClock(20);
    xHandler();
    const XLONG r = client->ClientHandler();
    server->Poll();
    server->received.clear();
    return r;
  }
  // A client table joined to its scripted server; false when that fails.
  bool Join() {
    client = std::make_unique<CRouletteClientTable>();
    client->SetUserId(kUser);
    client->SetUserName("ann");
    server = std::make_unique<CScriptedServer>("MWHEEL", kTable, kUser);
    if (!client->InitTable(kTable, 0, 0, 0)) return false;
    Turn();
    server->AnswerTimeDiff();
    for (int i = 0; i < 200 && !client->IsJoined(); i++) {
      if (i == 20) server->AnswerReconnect({}, true);
      Turn();
    }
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
    FuzzStartScreen("wheelclient", "", 800, 600, 24);
    FuzzScratchFolder("wheelclient");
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
  if (size < 2) return 0;
  SGame* g = Game();
  if (!g->client && !g->Join()) {
    g->End();
    return 0;
  }
  CRouletteClientTable& t = *g->client;
  for (XLONG s = 0; s < CRouletteClientTable::SEATS; s++) t.DeallocateSlot(s);
  if (data[1] < CRouletteClientTable::SEATS) t.AllocateSlot(data[1], kUser);
  t.ZeroTable();
  static const char* const kLanding[3] = {"ChangeClientState = 2\n", "ChangeClientState = 3\n",
                                          "ChangeGameState = 1\n"};
  g->server->Send(CScriptedServer::TABLE, kLanding[data[0] % 3]);
  g->server->Send(CScriptedServer::TABLE,
                  std::string(reinterpret_cast<const char*>(data + 2), size - 2));
  bool ok = true;
  for (int i = 0; i < 600 && ok; i++) ok = g->Turn() != 0;
  if (!ok) g->End();
  return 0;
}
