#include "std/reels/slotentry.h"

#include "std/reels/slmachineclienttable.h"
#include "std/reels/slmachineservertable.h"

namespace {

// The table factories are plain functions; the source for the run's server table waits here.
CTableRandom* serverDraws = nullptr;

CClientTableBase* NewClient() { return new (std::nothrow) CSlMachineClientTable; }

CServerTableBase* NewServer() {
  auto* server = new (std::nothrow) CSlMachineServerTable;
  if (!server) return nullptr;
  server->SetLocalPlay(1);
  if (serverDraws) server->SetRandom(serverDraws);
  return server;
}

}  // namespace

XLONG xRunSlotEntry(const TGameArgs& args, CTableRandom* draws) {
  const TTableGame game{&NewClient, &NewServer};
  serverDraws = draws;
  const XLONG result = xRunTableEntry(game, args, xSlotEntryRules());
  serverDraws = nullptr;
  return result;
}
