#pragma once
// A game's client table for the client fuzz targets: joined to a scripted server on the staged
// kit, on a screen and the fake clock made once for the whole run, ended at exit.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "corvex/testing.h"
#include "fuzz_start.h"
#include "std/table/testing/client_harness.h"

template <class TTable>
struct SClientFuzzGame {
  static constexpr XULONG kUser = 41;
  // Turns every input runs before an idle table ends it (the document reaches the table, its
  // answer goes out).
  static constexpr int kSettle = 3;
  std::unique_ptr<TTable> client;
  std::unique_ptr<CScriptedServer> server;
  const char* code = "";
  XULONG tableId = 0;
  int joins = 0;  // tables joined so far: a new one has seen none of the inputs' settings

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
    joins++;
    client = std::make_unique<TTable>();
    client->SetUserId(kUser);
    client->SetUserName("ann");
    server = std::make_unique<CScriptedServer>(code, tableId, kUser);
    if (!client->InitTable(tableId, 0, 0, 0)) return false;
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
  // The table in play: joined once, and again only after a game the program would have left (it
  // ended itself or lost its table node), since joining costs far more than an input. Each input
  // starts from that table: what an earlier one left queued on the table node is dropped, `onJoin`
  // (when given) is sent and `settle` turns run; the target then sets the seats and the state it
  // fuzzes. A join that fails owes nothing to the inputs (a stale staged kit, a broken start):
  // the run stops with the reason rather than go on fuzzing the join alone.
  TTable& Table(const char* onJoin = nullptr, int settle = 0) {
    if (!client && !Join()) {
      XLONG errorCode = 0;
      const char* error = glb->error.GetError(&errorCode);
      fprintf(stderr, "%s client fuzz target: joining table %u failed (join %d): %s\n", code,
              static_cast<unsigned>(tableId), joins, error && *error ? error : "no error text");
      End();
      exit(1);
    }
    CCommNode* node = client->GetTableNode();
    while (node->IsDataAvailable() && node->SnoopDeletePacket()) {
    }
    if (onJoin) server->Send(CScriptedServer::TABLE, onJoin);
    for (int i = 0; i < settle; i++) Turn();
    return *client;
  }
  // Sends `doc` as the table node's document, then runs up to `turns` turns, fewer once the table
  // has nothing left to do (no animation, nothing queued): a turn draws the table, so idle ones
  // would cost most of an input. A turn that refuses the document ends the input.
  void Feed(const uint8_t* doc, size_t size, int turns) {
    server->Send(CScriptedServer::TABLE, std::string(reinterpret_cast<const char*>(doc), size));
    for (int i = 0; i < turns && Turn(); i++)
      if (i >= kSettle && !client->IsAnimating() && !client->GetTableNode()->IsDataAvailable())
        break;
    if (client->IsDone() || !client->GetTableNode()) End();
  }

  // The run's game: the framework, its screen and scratch folder `name`, the staged kit.
  static SClientFuzzGame* Get(const char* name, const char* gameCode, XULONG table) {
    static SClientFuzzGame* game = [&] {
      FuzzStartScreen(name, "", 800, 600, 24);
      FuzzScratchFolder(name);
      std::filesystem::create_directory_symlink(std::filesystem::path(CORVEX_STAGE_DIR) / "xrs",
                                                "xrs");
      static CResData defaults;
      if (!CommBaseStartup() || !defaults.Load("xrs/default.xrs")) abort();
      xTestSetFakeClock(true, 100000);
      auto* g = new SClientFuzzGame;
      g->code = gameCode;
      g->tableId = table;
      atexit([] {
        game->End();
        delete game;
        defaults.Free();
        CommBaseExit();
      });
      return g;
    }();
    return game;
  }
};
