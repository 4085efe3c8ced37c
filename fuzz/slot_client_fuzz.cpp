// Feeds the slot client table arbitrary table-node documents, as a server could send them: the
// first byte's low four bits choose the seats someone holds (bit 1 the player's own), the second
// the coin value, the rest is the document. The table then runs its turns, the scenes'
// animations included. A refused document ends the game (the table is made again for the next
// input); nothing may crash or trip a sanitizer.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "corvex/testing.h"
#include "fuzz_start.h"
#include "std/reels/slmachineclienttable.h"
#include "std/table/testing/client_harness.h"

namespace {

constexpr XULONG kTable = 3, kUser = 41;

struct SGame {
  std::unique_ptr<CSlMachineClientTable> client;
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
    client = std::make_unique<CSlMachineClientTable>();
    client->SetUserId(kUser);
    client->SetUserName("ann");
    server = std::make_unique<CScriptedServer>("MMQX", kTable, kUser);
    if (!client->InitTable(kTable, 0, 0, 0)) return false;
    Turn();
    server->AnswerTimeDiff();
    for (int i = 0; i < 200 && !client->IsJoined(); i++) {
      if (i == 20) server->AnswerReconnect({}, true);
      Turn();
    }
    server->Send(CScriptedServer::TABLE, "ChangeClientState = 4\n");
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
    FuzzStartScreen("slotclient", "", 800, 600, 24);
    FuzzScratchFolder("slotclient");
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
  CSlMachineClientTable& t = *g->client;
  for (XLONG s = 0; s < CSlMachineClientTable::SEATS; s++) {
    if (data[0] & (1 << s))
      t.AllocateSlot(s, s == 1 ? kUser : kUser + 1 + s);
    else
      t.DeallocateSlot(s);
    if (CClientMachine* m = t.Machine(s)) m->SetActive(s == 1 && (data[0] & 2));
  }
  const std::string gameSettings =
      "GameSpec\nmaxIdle = 2\nCoinValue = " + std::to_string(data[1] % 5) + "\n";
  g->server->Send(CScriptedServer::PLAYER, gameSettings);
  g->server->Send(CScriptedServer::TABLE,
                  std::string(reinterpret_cast<const char*>(data + 2), size - 2));
  bool ok = true;
  for (int i = 0; i < 80 && ok; i++) ok = g->Turn() != 0;
  if (!ok) g->End();
  return 0;
}
