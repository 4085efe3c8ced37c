#pragma once
// The lobby's windows outside the program: the staged installation's scripts on the dummy
// driver's 800 x 600 screen, the client's message box, the lobby node "InfoNode" and stand-ins
// for its peers (server-type nodes of this process in place of the user process or a table).
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "corvex/comm/commnode.h"
#include "corvex/core/db/dbconn.h"
#include "corvex/tests/gui/input_fixture.h"
#include "std/main/clientdialogs.h"
#include "std/main/clientui.h"
#include "std/main/upserver.h"

// A node named `name` with id `id`, server-type unless told; what it receives is kept as KCBL
// text.
class CStandIn {
public:
  CStandIn(const std::string& name, XULONG id, XULONG type = CNODE_SERVER) {
    node.SetId(id);
    node.SetName(name.c_str());
    node.SetObjName("StandIn");
    node.InitCommNode(type);
  }
  ~CStandIn() { node.ExitCommNode(); }
  CStandIn(const CStandIn&) = delete;
  CStandIn& operator=(const CStandIn&) = delete;

  // Takes what arrived since the last call.
  std::vector<std::string>& Received() {
    while (node.IsDataAvailable() && node.RecvKCBLPacket()) {
      XLONG length = 0;
      node.RecvDocument().ExportSize(&length);
      std::string text(static_cast<size_t>(length) + 1, '\0');
      node.RecvDocument().Export(text.data(), length + 1, &length, 0);
      text.resize(static_cast<size_t>(length));
      received.push_back(text);
      node.RecvKCBLFree();
    }
    return received;
  }
  // Sends one packet with the items `fill` writes.
  XLONG Send(const std::function<void(CKCBL&)>& fill) {
    if (!node.SendInit()) return 0;
    fill(node.SendDocument());
    return node.SendKCBLPacket();
  }

  CCommNode node;
  std::vector<std::string> received;
};

// The first long of item `item` in a KCBL text, or -1 when there is none.
inline long LongOf(const std::string& text, const char* item, XLONG index = 0) {
  CKCBL doc;
  XLONG v = 0;
  if (!doc.Import(text.c_str())) return -1;
  doc.RestartMode(1);
  doc.MainChunk();
  doc.FirstItem();
  return doc.FindItem(item) && doc.GetLong(index, &v) ? v : -1;
}
inline std::string StringOf(const std::string& text, const char* item, XLONG index = 0) {
  CKCBL doc;
  if (!doc.Import(text.c_str())) return "";
  doc.MainChunk();
  doc.FirstItem();
  const char* s = doc.FindItem(item) ? doc.GetString(index) : nullptr;
  return s ? s : "";
}

class LobbyPartsTest : public InputTest {
protected:
  static constexpr XULONG kLobbyNode = 1111;

  void SetUp() override {
    InputTest::SetUp();
    xTestSetFakeClock(true, 100000);
    screen = Dib(800, 600, 24);
    ASSERT_EQ(CommBaseStartup(), 1);
    std::filesystem::create_directory_symlink(CORVEX_STAGE_DIR "/xrs", "xrs");
    ASSERT_EQ(defaults.Load("xrs/default.xrs"), 1) << LastError();
    ASSERT_EQ(program.Load("xrs/mc_main.xrs"), 1) << LastError();
    ASSERT_EQ(messages.Load("xrs/message.xrs"), 1) << LastError();
    ui = new CClientDialogs(&program, &messages);
    SetClientUi(ui);
    lobby.SetId(kLobbyNode);
    lobby.SetName("InfoNode");
    lobby.SetObjName("ClientInfoNode");
    ASSERT_EQ(lobby.InitCommNode(CNODE_CLIENT), 1);
    Motion(0, 0);
    xHandler();
  }
  void TearDown() override {
    delete userProcess;
    userProcess = nullptr;
    lobby.ExitCommNode();
    SetClientUi(nullptr);
    delete ui;
    messages.Free();
    program.Free();
    defaults.Free();
    CommBaseExit();
    xTestSetFakeClock(false, 0);
    InputTest::TearDown();
  }

  // The offline user process, logged in as a player of play for fun with `cash`.
  void StartUserProcess(double cash = 5000.0) {
    obdbUser u{};
    strcpy(u.userName, "quillon");
    strcpy(u.password, "moltrane");
    strcpy(u.nickName, "Quill");
    CDBConn db;
    db.Init();
    XULONG id = 0;
    XLONG made = 0;
    ASSERT_EQ(db.CreateUser(&u, id, "", "", made), 1);
    XLONG done = 0;
    db.SetUserCash(id, cash, done);
    userId = id;
    userProcess = new CUPServer;
    ASSERT_EQ(userProcess->Init(111111, kLobbyNode), 1) << LastError();
    ASSERT_EQ(lobby.SendInit(), 1);
    lobby.SendDocument().NewItem("Login", KSTRING, "quillon", KSTRING, "moltrane", KEND);
    ASSERT_EQ(lobby.SendKCBLPacket(), 1);
    userProcess->Poll();
    ASSERT_TRUE(lobby.IsDataAvailable());
    ASSERT_EQ(lobby.RecvKCBLPacket(), 1);
    lobby.RecvKCBLFree();
  }
  // A click in the middle of control `id` of `dialog` (at `dx` from its left when given), one
  // event a frame, `turn` after each.
  void ClickControl(CDialog* dialog, XLONG id, const std::function<void()>& turn, XLONG dx = -1) {
    ASSERT_NE(dialog, nullptr);
    CControlBase* c = dialog->GetCtrl(id);
    ASSERT_NE(c, nullptr) << id;
    XLONG cx = 0, cy = 0, w = 0, h = 0;
    c->GetPos(cx, cy);
    c->GetSize(w, h);
    const int x = screen->windowOffsetX + dialog->x + cx + (dx >= 0 ? dx : w / 2);
    const int y = screen->windowOffsetY + dialog->y + cy + h / 2;
    Motion(x, y);
    turn();
    Button(SDL_BUTTON_LEFT, true, x, y);
    turn();
    Button(SDL_BUTTON_LEFT, false, x, y);
    turn();
    turn();
  }
  static std::string MessageBoxText(XLONG control) {
    auto* box = static_cast<CClientDialogs*>(GetClientUi())->GetMessageBox();
    const char* t = box ? box->GetTextBuffer(control, 0) : nullptr;
    return t ? t : "";
  }

  CDibScreen* screen = nullptr;
  CResData defaults, program, messages;
  CClientDialogs* ui = nullptr;
  CCommNode lobby;
  CUPServer* userProcess = nullptr;
  XULONG userId = 0;
};
