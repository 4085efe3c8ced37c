// Feeds the cashier arbitrary packets as the user process could send them on the lobby node, on
// the staged kit's windows: the first byte says whether the bytes after it are the first answer
// or come after a sound one, and how fast the clock runs (so the time-out's script runs too). The
// cashier then takes its turns until it ends; nothing may crash, leak or trip a sanitizer.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "corvex/comm/commnode.h"
#include "corvex/testing.h"
#include "fuzz_start.h"
#include "std/main/cashier.h"
#include "corvex/tests/support/quiet_client_ui.h"
#include "std/main/clientui.h"

namespace {

constexpr XULONG kUser = 77;
constexpr XULONG kLobbyNode = 1111;

// The offline user process's first answer, short.
const char kFirstAnswer[] =
    "{ = PrivatePlayerData, Cashier, 77, 0\n"
    "{ = TransferInfo\n"
    "{ = IDW_DCREDITCARD\nDisable = IDB_ADDCC, IDB_REMOVECC\n1 = \"No limits.\"\n2 = \"\"\n"
    "3 = \"\"\n4 = \"@Help\"\n}\n"
    "{ = IDW_WWIRETRANSFER\nDisable = IDG_YESNO\n1 = \"@Wire it.\"\n}\n"
    "{ = IDW_LOG\n}\n"
    "}\n"
    "{ = TextCodes\nOffline = \"Offline.\"\nUserName = Ann\nUserBalance = 5000.00\n"
    "SecCodeAmount = 500\nPincode = OFFLINE\nUserAddress = \"Ann\\nStreet 1\"\n}\n"
    "{ = ReggedCreditcards\n{ = \"<No credit card registered>\"\nIDS_CARDNO = \"\"\n}\n}\n"
    "}\n";

// The lobby's node and the user process's, made for each input so that nothing carries over.
struct SNodes {
  CCommNode lobby, userProcess;
  bool ok = false;
  SNodes() {
    lobby.SetId(kLobbyNode);
    lobby.SetName("InfoNode");
    userProcess.SetId(kLobbyNode);
    userProcess.SetName("InfoNode");
    ok = lobby.InitCommNode(CNODE_CLIENT) && userProcess.InitCommNode(CNODE_SERVER);
  }
  ~SNodes() {
    userProcess.ExitCommNode();
    lobby.ExitCommNode();
  }
  // The cashier's requests are heard and dropped.
  void Drain() {
    while (userProcess.IsDataAvailable() && userProcess.RecvKCBLPacket())
      userProcess.RecvKCBLFree();
  }
  bool Send(const void* data, size_t size) {
    return userProcess.SendInit() && userProcess.SendPacket(data, static_cast<XULONG>(size));
  }
};

void StartOnce() {
  static bool started = [] {
    FuzzStartScreen("cashier", "", 800, 600, 24);
    FuzzScratchFolder("cashier");
    std::filesystem::create_directory_symlink(std::filesystem::path(CORVEX_STAGE_DIR) / "xrs",
                                              "xrs");
    // A "ShowUrl" of an input finds no browser to start.
    setenv("PATH", "/nonexistent", 1);
    static CResData defaults;
    static CQuietClientUi boxes;
    if (!CommBaseStartup() || !defaults.Load("xrs/default.xrs")) abort();
    SetClientUi(&boxes);
    xTestSetFakeClock(true, 100000);
    atexit([] {
      SetClientUi(nullptr);
      defaults.Free();
      CommBaseExit();
    });
    return true;
  }();
  (void)started;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  StartOnce();
  SNodes nodes;
  if (!nodes.ok) return 0;
  auto cashier = std::make_unique<CCashierClient>();
  if (!cashier->Create("xrs/cashier.xrs", &nodes.lobby, kUser, "10800")) return 0;
  const XULONG tick = data[0] & 2 ? 4000 : 20;
  bool going = true;
  auto turn = [&] {
    xTestAdvanceClock(tick);
    going = going && cashier->Step() != 0;
    xHandler();
    nodes.Drain();
  };
  turn();
  if (data[0] & 1) {
    nodes.Send(kFirstAnswer, sizeof(kFirstAnswer));
    turn();
  }
  nodes.Send(data + 1, size - 1);
  for (int i = 0; i < 12 && going; i++) turn();
  cashier->Destroy();
  return 0;
}
