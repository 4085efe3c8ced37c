// Feeds the blackjack client table arbitrary table-node documents in each game state, as a server
// could send them: the first byte chooses the game state (1 to 16), the second the seats the
// player holds, the rest is the document. The table then runs its turns, animations included. A
// refused document ends the game (the table is made again for the next input); nothing may crash
// or trip a sanitizer.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "corvex/testing.h"
#include "fuzz_start.h"
#include "std/blackjack/blackjackclient.h"
#include "std/table/testing/client_harness.h"

namespace {

constexpr XULONG kTable = 2107, kUser = 41;

struct SGame {
  std::unique_ptr<CBlackJackClientTable> client;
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
    client = std::make_unique<CBlackJackClientTable>();
    client->SetUserId(kUser);
    client->SetUserName("ann");
    server = std::make_unique<CScriptedServer>("MTWENTYONE", kTable, kUser);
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
    FuzzStartScreen("bjclient", "", 800, 600, 24);
    FuzzScratchFolder("bjclient");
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
  CBlackJackClientTable& t = *g->client;
  t.ZeroTable();
  for (XLONG s = 0; s < CBlackJackClientTable::SEATS; s++) {
    if (data[1] & (1 << s))
      t.AllocateSlot(s, kUser);
    else
      t.DeallocateSlot(s);
  }
  const XLONG state = 1 + data[0] % 16;
  g->server->Send(CScriptedServer::TABLE, "ChangeGameState = " + std::to_string(state) + "\n");
  g->server->Send(CScriptedServer::TABLE,
                  std::string(reinterpret_cast<const char*>(data + 2), size - 2));
  bool ok = true;
  for (int i = 0; i < 120 && ok; i++) ok = g->Turn() != 0;
  if (!ok) g->End();
  return 0;
}
