// The cashier of the client program in-process, offline over a copy of the staged installation:
// the lobby's cashier button, deposits and withdrawals booked by the offline user process with
// play money, its refusals and fixed texts, and the lobby's balance afterwards; a first answer
// that the cashier cannot use ends it and brings the lobby back.
#include <cstring>
#include <memory>

#include "corvex/comm/commnode.h"
#include "corvex/core/db/dbconn.h"
#include "corvex/tests/client/cashier_program.h"
#include "corvex/tests/client/lobbyparts_fixture.h"
#include "corvex/tests/client/mainclient_fixture.h"
#include "std/main/login.h"

namespace {

// Opens its own database connection and looks the account up by name before reading its cash. Any
// failed step, or a name that is not found, gives -1, so a failed read never matches an expected
// 0.0 or 5100.0.
double StoredCash() {
  CDBConn db;
  db.Init();
  XULONG id = 0;
  XLONG found = 0, read = 0;
  double cash = -1;
  if (!db.GetUserId("quillon", id, found) || !found || !db.GetUserCash(id, cash, read)) return -1;
  return cash;
}

}  // namespace

// Each test starts with the account already made, so the program goes straight to the lobby.
// `windows` listens to the per-frame message 2, as the player driver does, and its `seen` set
// records which windows came up.
class MainClientCashierTest : public MainClientTest {
protected:
  void SetUp() override {
    MainClientTest::SetUp();
    MakeAccount(QuillDetails());
    // Registered before any step runs, so windows that show for a single frame, such as the wait
    // window, are still recorded.
    ASSERT_EQ(RegisterMsg(&windows, 2, 1), 1);
  }
  // Unregisters here because the base TearDown only unregisters the player before it shuts down
  // communication.
  void TearDown() override {
    UnRegisterMsgAll(&windows);
    MainClientTest::TearDown();
  }
  // Queues one step. `act` runs once the lobby machine is in state 10 and the lobby window exists.
  void InLobby(const std::string& what, std::function<void()> act) {
    player.Then(
        what, [] { return InState(10) && CPlayerDriver::Window(kLobby); }, std::move(act));
  }
  // Queues two steps: the cashier button is clicked in the lobby, then `act` waits for state 26
  // with the deposit window, which the cashier shows first.
  void OpenCashier(const std::string& what, std::function<void()> act) {
    InLobby("the lobby before " + what, [this] { player.Click(kLobby, kCashierButton); });
    player.Then(
        what, [] { return InState(26) && CPlayerDriver::Window(kDeposit); }, std::move(act));
  }
  // Backspaces `n` times; the tests use it to clear the three characters typed before.
  void Erase(int n) {
    for (int i = 0; i < n; i++) player.Key(SDL_SCANCODE_BACKSPACE);
  }
  // The bar's Quit (1002), then the quit question's answer (101). The test's Run returns only
  // after these steps.
  void Leave() {
    InLobby("the lobby to leave", [this] { player.Click(kBar, 1002); });
    player.Then(
        "the quit question", [] { return CPlayerDriver::Window(kQuit) != nullptr; },
        [this] { player.Click(kQuit, 101); });
  }

  CCashierMessageLog windows;
};

// The balance starts at the 5000 given to the account; a deposit of 100.00 should make it 5100 in
// both the cashier and the lobby.
TEST_F(MainClientCashierTest, DepositIsBookedAndShownInTheLobby) {
  OpenCashier("the cashier's deposit window", [this] {
    EXPECT_EQ(CPlayerDriver::Window(kLobby), nullptr);
    ASSERT_NE(CPlayerDriver::Window(kMain), nullptr);
    EXPECT_EQ(CPlayerDriver::Text(kMain, kBalance), "Balance: $5000.00");
    EXPECT_EQ(CPlayerDriver::Text(kDeposit, kOffline), kOfflineText);
    EXPECT_EQ(CPlayerDriver::Text(kDeposit, kDepositInfo),
              "Amount:\nThere are no minimum or maximum amounts for deposits of fun money.\n\n"
              "Detailed information about deposits is found in the Help information.\n\n");
    EXPECT_EQ(CPlayerDriver::Control(kDeposit, kAddCard)->GetState(), CS_DISABLED);
    auto* cards = static_cast<CCombobox*>(CPlayerDriver::Control(kDeposit, kCards));
    ASSERT_EQ(cards->Rows(), 1);
    EXPECT_STREQ(cards->RowAt(1)->GetTextBuffer(0), "<No credit card registered>");
    player.Click(kDeposit, kAmount);
    player.Type("499");
  });
  player.Do("499 typed", [this] {
    EXPECT_EQ(CPlayerDriver::Text(kDeposit, kAmount), "499");
    // At 499 the security note stays hidden; it shows only from 500 up.
    EXPECT_EQ(CPlayerDriver::Control(kDeposit, kSecNote)->GetState(), CS_HIDDEN);
    Erase(3);
    player.Type("500");
  });
  player.Do("500 typed", [this] {
    EXPECT_EQ(CPlayerDriver::Text(kDeposit, kAmount), "500");
    EXPECT_EQ(CPlayerDriver::Control(kDeposit, kSecNote)->GetState(), CS_NORMAL);
    Erase(3);
    player.Type("100.00");
    player.Click(kDeposit, kDepositSend);
  });
  // By the time the success box shows, the wait window has already come and gone, which is why
  // `seen` is checked rather than the window itself.
  player.Then(
      "the success message", [] { return CPlayerDriver::Window(kOk) != nullptr; },
      [this] {
        EXPECT_TRUE(windows.seen.count(kWait));
        EXPECT_EQ(CPlayerDriver::Window(kWait), nullptr);
        EXPECT_EQ(CPlayerDriver::Text(kOk, kMessage),
                  "The money was successfully deposited to your local play-for-fun account.");
        // The cashier's own balance line, before the lobby's.
        EXPECT_EQ(CPlayerDriver::Text(kMain, kBalance), "Balance: $5100.00");
        player.Click(kOk, kOkButton);
      });
  // Once the lobby is back, the cashier object is gone.
  InLobby("the lobby after the deposit", [] { EXPECT_EQ(mainClient->GetCashier(), nullptr); });
  // The balance's answer comes on a later turn.
  player.Then(
      "the new balance",
      [] { return CPlayerDriver::Text(kLobby, MainClient::BALANCE) == "$5100.00"; }, [] {});
  Leave();
  // The steps only queue work. Run starts xMain, and the driver plays the steps frame by frame
  // during the run.
  EXPECT_EQ(Run(), 1) << LastError();
  // Checks that the deposit reached the database, not only the screen.
  EXPECT_EQ(StoredCash(), 5100.0);
}

TEST_F(MainClientCashierTest, WithdrawalRefusalsAndOfflineTexts) {
  // The deposit window shows first, so `act` switches straight to the wire-transfer window.
  OpenCashier("the cashier", [this] { player.Click(kMain, kWireButton); });
  player.Then(
      "the wire-transfer window", [] { return CPlayerDriver::Window(kWire) != nullptr; },
      [this] {
        EXPECT_EQ(CPlayerDriver::Window(kDeposit), nullptr);
        for (XLONG id : {1271, 1274, 1281, 1282, 1287, 1288})
          EXPECT_EQ(CPlayerDriver::Control(kWire, id)->GetState(), CS_DISABLED) << id;
        player.Click(kWire, kAmount);
        // 9999 is more than the 5000 balance; the test expects a success message and a balance of
        // 0 afterwards.
        player.Type("9999");
        player.Click(kWire, kWireSend);
      });
  player.Then(
      "the withdrawal's message", [] { return CPlayerDriver::Window(kOk) != nullptr; },
      [this] {
        EXPECT_EQ(CPlayerDriver::Text(kOk, kMessage),
                  "The money was successfully withdrawn from your local play-for-fun account.");
        player.Click(kOk, kOkButton);
      });
  // The whole balance and no more.
  OpenCashier("the cashier again", [this] {
    // Both the database and the client's login record must read 0 once the cashier is open again.
    EXPECT_EQ(StoredCash(), 0.0);
    EXPECT_EQ(mainClient->GetLogin()->balance, 0.0);
    // Sent with the amount field left empty, which should bring up an error box.
    player.Click(kDeposit, kDepositSend);
  });
  player.Then(
      "the refusal of a deposit without an amount",
      [] { return CPlayerDriver::Window(kError) != nullptr; },
      [this] {
        EXPECT_EQ(CPlayerDriver::Text(kError, kMessage), "Please specify the amount to deposit");
        player.Click(kError, kErrorOk);
        // The error box is closed before the security-code button is clicked, so the next step
        // checks that no error window remains.
        player.Click(kMain, kSecurityButton);
      });
  player.Then(
      "the security-code window", [] { return CPlayerDriver::Window(kSecurity) != nullptr; },
      [this] {
        EXPECT_EQ(CPlayerDriver::Window(kError), nullptr);
        EXPECT_EQ(CPlayerDriver::Text(kSecurity, kOffline), kOfflineText);
        EXPECT_EQ(CPlayerDriver::Text(kSecurity, 1301), "Your customer number: OFFLINE");
        EXPECT_EQ(CPlayerDriver::Control(kSecurity, 1302)->GetState(), CS_DISABLED);
        player.Click(kMain, kLogButton);
      });
  player.Then(
      "the log window", [] { return CPlayerDriver::Window(kLog) != nullptr; },
      [this] {
        EXPECT_EQ(CPlayerDriver::Text(kLog, 1316), kOfflineText);
        EXPECT_EQ(static_cast<CCombobox*>(CPlayerDriver::Control(kLog, 1310))->Rows(), 5);
        player.Click(kMain, kQuitButton);
      });
  InLobby("the lobby",
          [] { EXPECT_EQ(CPlayerDriver::Text(kLobby, MainClient::BALANCE), "$ 0.00"); });
  Leave();
  EXPECT_EQ(Run(), 1) << LastError();
  EXPECT_EQ(StoredCash(), 0.0);
}

// Offline nobody takes a bank draft: one error box says so in the player's words, no second box
// stands beside it, and nothing is booked.
TEST_F(MainClientCashierTest, DepositByBankDraftIsRefusedInOnePlainBox) {
  // Starts from the deposit window and goes on to the bank-draft window.
  OpenCashier("the cashier", [this] { player.Click(kMain, kDraftButton); });
  player.Then(
      "the bank-draft window", [] { return CPlayerDriver::Window(kDraft) != nullptr; },
      [this] {
        player.Click(kDraft, kAmount);
        player.Type("25");
        player.Click(kDraft, kDraftSend);
      });
  player.Then(
      "the box after the draft", [] { return CPlayerDriver::Window(kError) != nullptr; },
      [this] {
        EXPECT_EQ(CPlayerDriver::Text(kError, kMessage),
                  "Bank drafts are taken only when you play online.\nTo add play "
                  "money, deposit by card.");
        EXPECT_EQ(CPlayerDriver::Text(kMain, kBalance), "Balance: $5000.00");
        player.Click(kError, kErrorOk);
      });
  // Waits for the error box to close, then checks that the draft window is still open behind it.
  player.Then(
      "the bank-draft window again", [] { return CPlayerDriver::Window(kError) == nullptr; },
      [this] {
        EXPECT_NE(CPlayerDriver::Window(kDraft), nullptr);
        player.Click(kMain, kQuitButton);
      });
  InLobby("the lobby", [this] {
    // Neither a success box nor a message box may have shown on any frame during the whole run.
    EXPECT_FALSE(windows.seen.count(kOk));
    EXPECT_FALSE(windows.seen.count(kMessageBox));
  });
  Leave();
  EXPECT_EQ(Run(), 1) << LastError();
  EXPECT_EQ(StoredCash(), 5000.0);
}

// A stand-in beside the offline user process answers the cashier's first request before it with
// an answer that lacks the transfers: the cashier ends, and the lobby says it left.
TEST_F(MainClientCashierTest, UnusableFirstAnswerEndsTheCashier) {
  // Created lazily on the first frame that finds the lobby in state 10, so it joins alongside the
  // offline user process.
  std::unique_ptr<CStandIn> standIn;
  std::vector<std::string> afterCashier;
  bool answered = false;
  // A per-frame listener for message 2 that hands each frame to `turn`.
  class CAnswerer : public CMsgSys {
  public:
    std::function<void()> turn;
    XLONG MsgHandler(XULONG message, XLONG, XLONG) override {
      if (message == 2 && turn) turn();
      return 1;
    }
  } answerer;
  // Uses the same name and id as the lobby's info node. Only the first packet holding ReqTextCodes
  // is answered: with a Cashier chunk (values 1 and 0) that contains only an empty TextCodes chunk
  // and no transfers. Every later packet is kept in `afterCashier`.
  answerer.turn = [&] {
    if (!standIn && mainClient && mainClient->GetState() == 10)
      standIn = std::make_unique<CStandIn>("InfoNode", 1111);
    if (!standIn) return;
    for (const std::string& text : standIn->Received()) {
      if (!answered && text.find("ReqTextCodes") != std::string::npos) {
        answered = true;
        standIn->Send([](CKCBL& out) {
          out.NewChunk(KSTRING, "PrivatePlayerData", KSTRING, "Cashier", KLONG, 1, KLONG, 0, KEND);
          out.NewChunk(KSTRING, "TextCodes", KEND);
          out.ExitChunk();
          out.ExitChunk();
        });
      } else if (answered) {
        afterCashier.push_back(text);
      }
    }
    // Received() returns the stored vector itself, so it is cleared here to keep the same packets
    // from being handled again on the next frame.
    standIn->Received().clear();
  };
  ASSERT_EQ(RegisterMsg(&answerer, 2, 1), 1);
  InLobby("the lobby", [this] { player.Click(kLobby, kCashierButton); });
  // The box stands over the lobby greyed.
  player.Then(
      "the lobby again, with the cashier's box",
      [&] { return answered && InState(10) && CPlayerDriver::Window(kMessageBox); },
      [&] {
        EXPECT_EQ(mainClient->GetCashier(), nullptr);
        EXPECT_EQ(CPlayerDriver::Window(kMain), nullptr);
        EXPECT_EQ(CPlayerDriver::Text(kMessageBox, 14),
                  "Corrupt packet - Unable to find the TransferInfo chunk!");
        // After the unusable answer, exactly two packets are expected, in this order: the notice
        // that the user left the cashier, then a balance check.
        ASSERT_EQ(afterCashier.size(), 2u);
        EXPECT_NE(afterCashier[0].find("UserLeftCashier"), std::string::npos);
        EXPECT_NE(afterCashier[1].find("BalanceCheck"), std::string::npos);
        // Control 15 closes the box, which lets the lobby steps go on.
        player.Click(kMessageBox, 15);
      });
  Leave();
  EXPECT_EQ(Run(), 1) << LastError();
  UnRegisterMsgAll(&answerer);
  standIn.reset();
}
