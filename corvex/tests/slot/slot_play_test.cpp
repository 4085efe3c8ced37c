// The slot machines end to end, offline: the client program in-process over a copy of the staged
// installation opens the slot game from the games list, creates a table at $0.25, and the player
// plays reels.so by clicks (a $5 bill, bet max, spin, bet one, the handle, cash out, close). A
// listener on the table's node adds up the stakes and pays of every "SpinnResult"; the database
// ends at 5000 less the stakes plus the pays.
#include "corvex/tests/client/mainclient_fixture.h"
#include "std/main/gameslist.h"
#include "std/main/login.h"
#include "std/main/tablewindow.h"
#include "std/table/clientcreatetable.h"
#include "std/table/tablepanel.h"

namespace {

constexpr XLONG kLobby = 2000;
constexpr XLONG kMachine = 166;  // the window of seat 0, the first one viewed
constexpr XDOUBLE kCoin = 0.25;
// The third table of the slots, the one the player opens.
constexpr XULONG kOpenedTable = 10496003;

// The table node's broadcasts as every player at the table hears them.
class CSpinListener : public CMsgSys {
public:
  ~CSpinListener() override { Stop(); }
  bool Start(XULONG tableId) {
    node = new CCommNode;
    return node->SetName("MMQX", "", tableId, 0, 0) && node->SetObjName("MMQX", "Listener") &&
           (node->SetId(0), node->InitCommNode(CNODE_CLIENT));
  }
  void Stop() {
    delete node;
    node = nullptr;
  }
  XLONG MsgHandler(XULONG message, XLONG, XLONG) override {
    if (message != 2 || !node) return 1;
    while (node->IsDataAvailable() && node->RecvKCBLPacket()) {
      CKCBL& doc = node->RecvDocument();
      doc.MainChunk();
      doc.FirstItem();
      if (doc.FindSubChunk("PlayerData", "SpinnResult") && doc.EnterChunk()) {
        XLONG win = 0, bonus = 0, coins = 0;
        doc.FirstItem();
        doc.GetItem("WinAmount", KLONG, &win, KEND);
        doc.FirstItem();
        doc.GetItem("BonusWinAmount", KLONG, &bonus, KEND);
        doc.FirstItem();
        doc.GetItem("CoinsBetted", KLONG, &coins, KEND);
        spins++;
        stakes += coins * kCoin;
        pays += (win + bonus) * kCoin;
      }
      doc.MainChunk();
      doc.FirstItem();
      if (doc.FindSubChunk("PlayerData", "MegaJackPot") && doc.EnterChunk()) {
        XDOUBLE amount = 0;
        doc.FirstItem();
        doc.GetItem("WinAmount", KDOUBLE, &amount, KEND);
        pays += amount;
      }
      node->RecvKCBLFree();
    }
    return 1;
  }
  CCommNode* node = nullptr;
  XLONG spins = 0;
  XDOUBLE stakes = 0, pays = 0;
};

// A shown window `id` that holds control `control` (several windows share id 110).
CWindowBase* ShownWith(XLONG id, XLONG control) {
  CWinCtrl* windows = glb ? glb->winCtrl : nullptr;
  if (!windows) return nullptr;
  for (windows->WinFirst(); windows->WinExists(); windows->WinNext()) {
    CWindowBase* w = windows->GetWindow();
    auto* d = dynamic_cast<CDialog*>(w);
    if (d && w->GetID() == id && !(w->GetFlags() & XWIN_HIDDEN) && d->GetCtrl(control)) return w;
  }
  return nullptr;
}

bool Enabled(XLONG window, XLONG control) {
  CControlBase* c = CPlayerDriver::Control(window, control);
  return c && c->GetState() != CS_DISABLED && c->GetState() != CS_HIDDEN;
}

class SlotPlayTest : public MainClientTest {
protected:
  void SetUp() override {
    MainClientTest::SetUp();
    MakeAccount(obdbUser{});
    ASSERT_EQ(RegisterMsg(&listener, 2, 3), 1);
  }
  void TearDown() override {
    UnRegisterMsgAll(&listener);
    listener.Stop();
    MainClientTest::TearDown();
  }
  void ClickIn(XLONG id, XLONG owner, XLONG control) {
    CWindowBase* w = ShownWith(id, owner);
    auto* d = dynamic_cast<CDialog*>(w);
    ASSERT_NE(d, nullptr) << "no window " << id;
    player.ClickOn(w, d->GetCtrl(control));
  }
  CSpinListener listener;
};

TEST_F(SlotPlayTest, ASlotTableIsPlayedThroughTheLobbyAndTheMoneyIsExact) {
  XULONG user = 0;
  player.Then(
      "the lobby", [] { return InState(10) && CPlayerDriver::Window(kLobby); },
      [this] {
        const auto& entries = mainClient->GetGamesList()->Entries();
        XLONG button = -1;
        for (size_t i = 0; i < entries.size(); i++)
          if (entries[i]->available && !strcmp(entries[i]->module, "reels"))
            button = CGamesList::FIRST_BUTTON + static_cast<XLONG>(i) + 1 -
                     mainClient->GetGamesList()->FirstVisible();
        ASSERT_GE(button, CGamesList::FIRST_BUTTON) << "the slots are not offered";
        player.Click(kLobby, button);
      });
  player.Then(
      "the tables", [] { return InState(19) && CPlayerDriver::Window(CTableWindow::WINDOW); },
      [this] { player.Click(CTableWindow::WINDOW, CTableWindow::FIRST_TABLE + 2); });
  player.Then(
      "the options", [] { return InState(16) && ShownWith(CClientCreateTable::DIALOG_ID, 119); },
      [&] {
        user = static_cast<XULONG>(mainClient->GetLogin()->userId);
        // Offline the game plays the table the player opened.
        ASSERT_TRUE(listener.Start(kOpenedTable));
        auto* d = dynamic_cast<CDialog*>(ShownWith(CClientCreateTable::DIALOG_ID, 119));
        // $0.25 is chosen from the start.
        EXPECT_EQ(d->GetCtrl(119)->GetSelected(), 115);
        ClickIn(CClientCreateTable::DIALOG_ID, 119, CClientCreateTable::BUTTON_OK);
      });
  player.Then(
      "the seat", [] { return CPlayerDriver::Window(kMachine) && Enabled(kMachine, 122); },
      [this] { player.Click(kMachine, 122); });
  player.Then(
      "the $5 bill", [] { return Enabled(CTablePanel::DLG_CHIPS, CTablePanel::ID_CHIP1 + 2); },
      [this] { player.Click(CTablePanel::DLG_CHIPS, CTablePanel::ID_CHIP1 + 2); });
  player.Then(
      "the insert", [] { return Enabled(kMachine, 157); }, [this] { player.Click(kMachine, 157); });
  player.Then(
      "bet max", [] { return Enabled(kMachine, 152); }, [this] { player.Click(kMachine, 152); });
  player.Then(
      "spin",
      [this] { return listener.spins == 1 && Enabled(kMachine, 151) && Enabled(kMachine, 159); },
      [this] { player.Click(kMachine, 150); });
  player.Then(
      "bet one", [] { return Enabled(kMachine, 151); }, [this] { player.Click(kMachine, 151); });
  player.Then(
      "the handle", [] { return Enabled(kMachine, 158); }, [this] { player.Click(kMachine, 158); });
  player.Then(
      "cash out",
      [this] { return listener.spins == 2 && Enabled(kMachine, 159) && !Enabled(kMachine, 158); },
      [this] { player.Click(kMachine, 159); });
  player.Then(
      "close", [] { return Enabled(kMachine, 122) && ShownWith(110, 13); },
      [this] { ClickIn(110, 13, 13); });
  player.Then(
      "the tables again", [] { return InState(19) && CPlayerDriver::Window(CTableWindow::WINDOW); },
      [&] {
        EXPECT_EQ(listener.spins, 2);
        EXPECT_EQ(listener.stakes, 1.25);
        EXPECT_EQ(DatabaseCash(user), 5000.0 - listener.stakes + listener.pays);
        EXPECT_EQ(glb->winCtrl->FindWindow(kMachine), nullptr);
        listener.Stop();
        player.Click(CTableWindow::WINDOW, CTableWindow::LEAVE);
      });
  LeaveAndQuit();
  EXPECT_EQ(Run(), 1) << LastError();
}

}  // namespace
