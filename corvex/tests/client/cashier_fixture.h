#pragma once
// The cashier on the staged kit's windows, outside the program: a stand-in user process on the
// lobby node records its requests and sends the answers a test writes, and a recording message
// box keeps every box it shows.
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "corvex/tests/client/lobbyparts_fixture.h"
#include "corvex/tests/support/quiet_client_ui.h"
#include "std/main/cashier.h"
#include "std/main/clientui.h"
#include "std/main/dialogtext.h"

// Keeps each box's title and text; no box stays open.
class CRecordingBoxes : public CQuietClientUi {
public:
  XLONG ShowMessageBox(const char* title, const char* text, XULONG) override {
    boxes.emplace_back(title, text);
    return 1;
  }
  // Whether a box with this text was shown since the last Clear.
  bool Saw(const std::string& text) const {
    for (const auto& b : boxes)
      if (b.second == text) return true;
    return false;
  }
  std::string All() const {
    std::string all;
    for (const auto& b : boxes) all += "[" + b.first + "] " + b.second + "\n";
    return all;
  }
  std::vector<std::pair<std::string, std::string>> boxes;
};

class CashierTest : public LobbyPartsTest {
protected:
  static constexpr XULONG kUser = 77;
  static constexpr XLONG kMain = 1000, kDeposit = 1100, kBankDraft = 1101, kWire = 1103;
  static constexpr XLONG kLog = 1105, kAddCard = 1106, kWait = 1110, kError = 1111;
  static constexpr XLONG kAmount = 1200;

  void SetUp() override {
    LobbyPartsTest::SetUp();
    SetClientUi(&boxes);
    server = std::make_unique<CStandIn>("InfoNode", kLobbyNode);
  }
  void TearDown() override {
    cashier.Destroy();
    server.reset();
    SetClientUi(ui);
    LobbyPartsTest::TearDown();
  }

  // The staged kit, with `from` replaced by `to` when given, as a script of the test folder.
  static std::string Kit(const std::string& from = "", const std::string& to = "") {
    std::ifstream in(CORVEX_STAGE_DIR "/xrs/cashier.xrs");
    std::stringstream text;
    text << in.rdbuf();
    std::string kit = text.str();
    if (!from.empty()) {
      const size_t at = kit.find(from);
      EXPECT_NE(at, std::string::npos) << from;
      if (at != std::string::npos) kit.replace(at, from.size(), to);
    }
    std::ofstream("cashier_test.xrs") << kit;
    return "cashier_test.xrs";
  }
  void Create(const std::string& script = "xrs/cashier.xrs") {
    ASSERT_EQ(cashier.Create(script.c_str(), &lobby, kUser, "Customer no. "), 1) << boxes.All();
  }
  // One turn of the cashier, then one of the frame loop.
  XLONG Step() {
    const XLONG result = cashier.Step();
    xHandler();
    return result;
  }
  // Sends an answer whose "Cashier" chunk `fill` writes.
  void Answer(const std::function<void(CKCBL&)>& fill) {
    ASSERT_EQ(server->Send([&](CKCBL& out) {
      out.NewChunk(KSTRING, "PrivatePlayerData", KSTRING, "Cashier", KLONG,
                   static_cast<XLONG>(kUser), KLONG, 0, KEND);
      fill(out);
      out.ExitChunk();
    }),
              1);
  }
  // A first answer as the offline user process gives it, with `disable` as the deposit's list.
  static void FirstAnswer(CKCBL& out, const std::vector<std::string>& disable = {"IDB_ADDCC"}) {
    out.NewChunk(KSTRING, "TransferInfo", KEND);
    out.NewChunk(KSTRING, "IDW_DCREDITCARD", KEND);
    std::vector<TKCBLArg> args;
    for (const std::string& d : disable) {
      TKCBLArg a{};
      a.tag = KSTRING.number;
      a.s = d.c_str();
      args.push_back(a);
    }
    TKCBLArg end{};
    end.tag = KEND.number;
    args.push_back(end);
    if (!disable.empty()) out.NewItemList("Disable", args.data());
    out.NewItem("1", KSTRING, "No limits.", KEND);
    out.NewItem("2", KSTRING, "", KEND);
    out.NewItem("3", KSTRING, "", KEND);
    out.NewItem("4", KSTRING, "", KEND);
    out.ExitChunk();
    out.NewChunk(KSTRING, "IDW_WWIRETRANSFER", KEND);
    out.NewItem("1", KSTRING, "@Wire it.", KEND);
    out.ExitChunk();
    out.ExitChunk();
    TextCodes(out);
  }
  static void TextCodes(CKCBL& out) {
    out.NewChunk(KSTRING, "TextCodes", KEND);
    out.NewItem("Offline", KSTRING, "You are playing in offline mode.", KEND);
    out.NewItem("UserName", KSTRING, "Ann", KEND);
    out.NewItem("UserBalance", KSTRING, "5000.00", KEND);
    out.NewItem("SecCodeAmount", KSTRING, "500", KEND);
    out.NewItem("Pincode", KSTRING, "OFFLINE", KEND);
    out.NewItem("UserAddress", KSTRING, "Ann A\nStreet 1", KEND);
    out.ExitChunk();
  }
  // Created, first request answered, "Start" run: the main and the deposit windows open.
  void Start() {
    Create();
    ASSERT_EQ(Step(), 1);
    Answer([](CKCBL& out) { FirstAnswer(out); });
    ASSERT_EQ(Step(), 1);
    ASSERT_NE(cashier.FindWindow(kDeposit), nullptr) << boxes.All();
    server->Received().clear();
    boxes.boxes.clear();
  }
  void Run(const std::string& command, std::vector<std::string> args = {},
           CDialog* from = nullptr) {
    cashier.RunCommands({{command, std::move(args)}}, from);
  }
  CControlBase* Control(XLONG window, XLONG id) {
    CDialog* w = cashier.FindWindow(window);
    return w ? w->GetCtrl(id) : nullptr;
  }
  std::string Text(XLONG window, XLONG id) {
    CControlBase* c = Control(window, id);
    return c && c->GetTextBuffer(0) ? c->GetTextBuffer(0) : "";
  }
  XLONG Id(const char* name) {
    XLONG id = 0;
    EXPECT_EQ(cashier.GetResId(name, &id), 1) << name;
    return id;
  }
  // The only packet the stand-in got since the last look, as a document entered into its
  // "Cashier" chunk.
  bool Request(CKCBL& doc) {
    auto& got = server->Received();
    EXPECT_EQ(got.size(), 1u);
    if (got.size() != 1) return false;
    const bool ok = doc.Import(got[0].c_str()) && (doc.MainChunk(), doc.FirstItem()) &&
                    doc.FindSubChunk("PrivatePlayerData", "Cashier") && doc.EnterChunk();
    got.clear();
    return ok;
  }
  // Sends the selection of combo box row `row` to the cashier as the box does.
  void Select(XLONG window, XLONG combo, XLONG row) {
    CControlBase* c = Control(window, combo);
    ASSERT_NE(c, nullptr);
    c->SetSelected(row);
    glb->winCtrl->SendMessageA(GUIMSG_SELECT, window, combo, 0, nullptr);
  }

  CRecordingBoxes boxes;
  std::unique_ptr<CStandIn> server;
  CCashierClient cashier;
};
