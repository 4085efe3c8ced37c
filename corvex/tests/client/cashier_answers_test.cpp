// The cashier against what user processes send: every script of the kit, sent in a
// "CashierScript" (with the comment and blank lines a hand-written script has), does what the
// kit's own script does; the offline user process's answers to each request are taken without a
// box. Both are offered to the cashier's fuzz target as seeds.
#include <string>
#include <utility>
#include <vector>

#include "corvex/tests/client/cashier_fixture.h"

namespace {

// A value as KCBL text writes it: quoted, with its quotes and backslashes escaped.
std::string Quoted(const char* value) {
  std::string q = "\"";
  for (const char* p = value; *p; p++) {
    if (*p == '"' || *p == '\\') q += '\\';
    q += *p;
  }
  return q + "\"";
}

// The kit's scripts: each one's name and its items as KCBL text.
std::vector<std::pair<std::string, std::string>> KitScripts() {
  std::vector<std::pair<std::string, std::string>> scripts;
  CKCBL kit;
  EXPECT_EQ(kit.Load("xrs/cashier.xrs"), 1);
  kit.MainChunk();
  kit.FirstItem();
  if (!kit.FindSubChunk("Data") || !kit.EnterChunk() ||
      (kit.FirstItem(), !kit.FindSubChunk("Scripts")) || !kit.EnterChunk())
    return scripts;
  for (XLONG more = kit.FirstItem(); more; more = kit.NextItem(0)) {
    if (kit.ItemType() != 2 || !kit.GetString(0)) continue;
    std::string name = kit.GetString(0), items;
    kit.EnterChunk();
    for (XLONG item = kit.ItemExists(); item; item = kit.NextItem(0)) {
      if (kit.ItemType() != 1 || kit.IsComment()) continue;
      items += kit.GetKeyword();
      for (XLONG i = 0; i < kit.GetNumStrings(); i++)
        items += (i ? ", " : " = ") + Quoted(kit.GetString(i));
      items += "\n";
    }
    kit.ExitChunk();
    scripts.emplace_back(name, items);
  }
  return scripts;
}

// What a cashier shows: its state and the ids of its windows, slot by slot.
std::string Shown(const CCashierClient& cashier) {
  std::string shown = "state " + std::to_string(cashier.GetState()) + ":";
  for (XLONG slot = 0; slot < CCashierClient::WINDOW_SLOTS; slot++)
    shown += " " + std::to_string(cashier.Window(slot) ? cashier.Window(slot)->GetID() : 0);
  return shown;
}

}  // namespace

class CashierAnswersTest : public CashierTest {};

TEST_F(CashierAnswersTest, KitScriptsSentByTheUserProcessDoWhatTheKitsDo) {
  const auto scripts = KitScripts();
  ASSERT_GE(scripts.size(), 20u);
  for (const auto& [name, items] : scripts) {
    SCOPED_TRACE(name);
    // The kit's own, by name.
    ASSERT_NO_FATAL_FAILURE(Start());
    cashier.RunScript(name.c_str());
    Step();  // the turn that takes an answer also runs the state a script chose
    const std::string byName = Shown(cashier);
    const std::string boxesByName = boxes.All();
    cashier.Destroy();
    server->Received().clear();
    boxes.boxes.clear();
    // The same items from the user process, written by hand.
    ASSERT_NO_FATAL_FAILURE(Start());
    const std::string packet =
        "{ = PrivatePlayerData, Cashier, 77, 0\n    { = CashierScript\n"
        "        ; as the kit has it\n\n" +
        items + "    }\n}\n";
    CorvexFuzzSeed("cashier", packet);
    ASSERT_EQ(server->Send([&](CKCBL& out) { out.Import(packet.c_str()); }), 1);
    Step();
    EXPECT_EQ(Shown(cashier), byName);
    EXPECT_EQ(boxes.All(), boxesByName);
    cashier.Destroy();
    server->Received().clear();
    boxes.boxes.clear();
  }
}

// The offline user process answers each of the cashier's requests; a client node beside the
// lobby's hears every answer.
TEST_F(CashierAnswersTest, OfflineAnswersAreTakenWithoutABox) {
  ASSERT_NO_FATAL_FAILURE(StartUserProcess(5000.0));
  CStandIn listener("InfoNode", kLobbyNode, CNODE_CLIENT);
  const auto turn = [&] {
    Step();
    userProcess->Poll();
    for (const std::string& text : listener.Received()) CorvexFuzzSeed("cashier", text);
    Step();
  };
  Create();
  turn();
  ASSERT_NE(cashier.FindWindow(kDeposit), nullptr) << boxes.All();
  // A deposit without an amount, then one of 100.00.
  Run("SendTransfer");
  turn();
  ASSERT_NE(cashier.FindWindow(kError), nullptr);
  EXPECT_EQ(Text(kError, Id("IDS_MESSAGE")), "Please specify the amount to deposit");
  Run("CloseWindows", {"IDW_MESSAGEERROR"});
  ASSERT_EQ(CopyControlText(cashier.FindWindow(kDeposit), kAmount, "100.00"), 1);
  Run("SendTransfer");
  turn();
  EXPECT_EQ(Text(1112, Id("IDS_MESSAGE")),
            "The money was successfully deposited to your local play-for-fun account.");
  Run("CloseWindows", {"IDW_MESSAGEOK"});
  // The log of the last 7 days, the card's removal, the security code.
  Run("NewTransfer", {"IDW_LOG"});
  Run("Windows", {"IDW_LOG"});
  Select(kLog, Id("IDC_LOGTIMEFRAME"), 2);
  turn();
  EXPECT_EQ(cashier.FindWindow(kWait), nullptr);
  Run("RemoveCreditcard", {"IDC_CARDS"});
  turn();
  Run("NewTransfer", {"IDW_SECURITYCODE"});
  Run("Windows", {"IDW_SECURITYCODE"});
  Run("SendTransfer");
  turn();
  EXPECT_EQ(Text(1113, Id("IDS_MESSAGE")),
            "You are playing in offline mode. Therefore no security code request was sent.");
  EXPECT_TRUE(boxes.boxes.empty()) << boxes.All();
  EXPECT_EQ(listener.Received().size(), 6u);
}
