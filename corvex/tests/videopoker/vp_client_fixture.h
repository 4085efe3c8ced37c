#pragma once
// The video-poker client table beside the real server table in one process, as the plug-in runs
// them offline: an 800 x 600 screen on the dummy driver, the staged kit, the file database with
// the player, decks that deal what a test asks for, and the plug-in's loop on the fake clock.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "corvex/tests/table/game_client_fixture.h"
#include "corvex/tests/videopoker/vp_table_fixture.h"
#include "std/drawpoker/drawpokerclienttable.h"
#include "std/drawpoker/drawpokerwire.h"
#include "std/table/tablepanel.h"
#include "std/table/tablesources.h"

namespace vp {

class VpClientTest
    : public GameClientTest<CDrawpokerClientTable, CDrawpokerServerTable, 2037> {
protected:
  VpClientTest() : GameClientTest("Video poker table", 37, 1000.0) {}

  // Both tables, as the plug-in's entry makes them offline, at coin choice `coins`.
  void Start(XLONG coins = 2) {
    server = std::make_unique<CDrawpokerServerTable>();
    server->SetSenderMap(&local);
    server->SetRandom(&chance);
    server->SetMaxIdle(2);
    ASSERT_EQ(server->InitTable(TABLE_ID, 0, 0, 0), 1) << LastError();
    server->SetCoinValue(coins);
    serverStarted = true;
    ASSERT_EQ(InitClient(), 1) << LastError();
  }
  // This game's waits give up sooner than the other tables'.
  bool LoopUntil(const std::function<bool()>& done, int turns = 5000) {
    return GameClientTest::LoopUntil(done, turns);
  }
  // Joined and in play, the table's "GameSpec" read.
  void StartAndJoin(XLONG coins = 2) {
    Start(coins);
    ASSERT_TRUE(LoopUntil([&] {
      return client->IsJoined() && client->GetClientState() == CClientTableBase::STATE_GAME &&
             client->GetCoinChoice() == coins;
    })) << LastError();
  }
  // Seated on the middle machine (the view's), its money known.
  void Sit() {
    client->OnControl(CDrawpokerClientTable::ID_SEAT);
    ASSERT_TRUE(LoopUntil([&] {
      return client->GetMySlot() >= 0 && client->GetVirtualMoney(client->GetMySlot()) > 0;
    })) << LastError() << " slot " << client->GetMySlot() << " money "
        << (client->GetMySlot() >= 0 ? client->SeatMoney(client->GetMySlot()) : -9);
    seat = client->GetMySlot();
  }
  CDrawpokerClientMachine& Mine() { return *client->Machine(seat); }
  // Waits until no card of any machine turns and the machine's buttons are set again.
  bool Settle() {
    return LoopUntil([&] {
      for (XLONG s = 0; s < CDrawpokerClientTable::SEATS; s++)
        if (client->Machine(s)->GetScreen()->GetCards().IsTurning()) return false;
      return !client->GetTableNode()->IsDataAvailable();
    });
  }
  void Chip(XLONG chip) { client->GetPanel()->SelectChip(chip); }
  // The next deal and draw give these cards (fresh deck per deal, as the server machine draws).
  void Script(const std::vector<XLONG>& cards) {
    chance.Set(DeckScript(cards));
  }

  XLONG seat = -1;
};

}  // namespace vp
