// The cashier online: the stand-in user process answers it with the offline cashier's answers
// and sends scripts of its own; a deposit is booked by it, the customer number's prefix stands in
// front of the pin code, a sent "ShowUrl" reaches the browser, a user process that keeps silent
// brings the time-out's script, and no file keeps a card number typed into the cashier.
#include <filesystem>

#include "corvex/tests/client/cashier_program.h"
#include "corvex/tests/client/online_fixture.h"

namespace {

constexpr XLONG kCustomerPrefix = 10800;

}  // namespace

class OnlineCashierTest : public OnlineTest {
protected:
  void SetUp() override {
    OnlineTest::SetUp();
    ASSERT_EQ(RegisterMsg(&messages, 2, 1), 1);
  }
  void TearDown() override {
    UnRegisterMsgAll(&messages);
    OnlineTest::TearDown();
  }
  // Logged in as lou, the chat's box closed, the lobby's cashier button; `act` in the deposit
  // window that the cashier's "Start" opens.
  void OpenCashier(std::function<void()> act) {
    LogIn("lou", "lucky7");
    player.Then(
        "the chat's box",
        [] {
          return CPlayerDriver::Window(kBox) &&
                 CPlayerDriver::Text(kBox, kBoxTitle) == "MainClient Error!";
        },
        [this] { player.Click(kBox, kBoxClose); });
    player.Then(
        "the lobby", [] { return InState(10) && CPlayerDriver::Window(kLobby); },
        [this] { player.Click(kLobby, kCashierButton); });
    player.Then(
        "the deposit window", [] { return InState(26) && CPlayerDriver::Window(kDeposit); },
        std::move(act));
  }
  // Back in the lobby (by the cashier's own ending), then the bar's Quit.
  void LeaveFromTheLobby(std::function<void()> inLobby = [] {}) {
    player.Then(
        "the lobby after the cashier", [] { return InState(10) && CPlayerDriver::Window(kLobby); },
        [this, inLobby] {
          inLobby();
          player.Click(kBar, 1002);
        });
    player.Then(
        "the quit question", [] { return CPlayerDriver::Window(kQuit) != nullptr; },
        [this] { player.Click(kQuit, 101); });
  }
  // The success message after the wait window, its button, then the lobby with the balance the
  // user process tells: its own database's.
  void SucceedsWithBalance(const std::string& text, const std::string& balance) {
    player.Then(
        "the success message", [] { return CPlayerDriver::Window(kOk) != nullptr; },
        [this, text] {
          EXPECT_TRUE(messages.seen.count(kWait));
          EXPECT_EQ(CPlayerDriver::Window(kWait), nullptr);
          EXPECT_EQ(CPlayerDriver::Text(kOk, kMessage), text);
          player.Click(kOk, kOkButton);
        });
    player.Then(
        "the balance " + balance,
        [balance] {
          return InState(10) && CPlayerDriver::Text(kLobby, MainClient::BALANCE) == balance;
        },
        [] {});
  }
  // Has the stand-in send these script items as a cashier answer.
  void SendScript(const std::string& items) {
    WriteFile(dir + "/up/cashier_script.part", items);
    std::filesystem::rename(dir + "/up/cashier_script.part", dir + "/up/cashier_script");
  }
  void Erase(int n) {
    for (int i = 0; i < n; i++) player.Key(SDL_SCANCODE_BACKSPACE);
  }

  CCashierMessageLog messages;
};

TEST_F(OnlineCashierTest, DepositPincodeAndAScriptedAddressForTheBrowser) {
  // A browser that notes how it was started.
  std::filesystem::create_directory(dir + "/bin");
  WriteFile(
      dir + "/bin/xdg-open",
      "#!/bin/sh\n{ echo $#; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } >> \"$REC\"\n");
  std::filesystem::permissions(dir + "/bin/xdg-open", std::filesystem::perms::owner_all);
  env.Set("PATH", dir + "/bin:" + (getenv("PATH") ? getenv("PATH") : ""));
  env.Set("REC", dir + "/browser.txt");
  StartUserProcess("serve");
  std::string prefix;
  OpenCashier([&] {
    EXPECT_EQ(CPlayerDriver::Text(kDeposit, kOffline), kOfflineText);
    CResData lobbyScript;
    ASSERT_TRUE(lobbyScript.Load("xrs/mc_main.xrs"));
    const char* resource = lobbyScript.GetResString(kCustomerPrefix);
    ASSERT_NE(resource, nullptr);
    // The cashier shows the whole of it.
    prefix = resource;
    player.Click(kMain, kSecurityButton);
  });
  player.Then(
      "the security-code window", [] { return CPlayerDriver::Window(kSecurity) != nullptr; },
      [&] {
        EXPECT_EQ(CPlayerDriver::Text(kSecurity, kPincode),
                  "Your customer number: " + prefix + "OFFLINE");
        SendScript("ShowUrl = \"https://pay.example/a?b=1&c=2\"\n");
      });
  player.Then(
      "the browser started by the user process's script",
      [] { return ReadFile("browser.txt").find("c=2\n") != npos; },
      [this] {
        EXPECT_EQ(ReadFile("browser.txt"), "1\nhttps://pay.example/a?b=1&c=2\n");
        EXPECT_EQ(CPlayerDriver::Window(kBox), nullptr) << CPlayerDriver::Text(kBox, kBoxText);
        player.Click(kMain, kDepositButton);
      });
  player.Then(
      "the deposit window again", [] { return CPlayerDriver::Window(kDeposit) != nullptr; },
      [this] {
        player.Click(kDeposit, kAmount);
        player.Type("100.00");
        player.Click(kDeposit, kDepositSend);
      });
  SucceedsWithBalance("The money was successfully deposited to your local play-for-fun account.",
                      "$1334.50");
  LeaveFromTheLobby();
  EXPECT_EQ(RunOnline(), 1) << LastError();
  const std::string log = ReadFile("up/UserProc.LOG");
  EXPECT_NE(log.find("UserLeftCashier"), npos) << log;
  EXPECT_NE(log.find("IDE_AMOUNT = xxxxx"), npos) << log;
  EXPECT_EQ(log.find("100.00"), npos) << log;
}

// The user process takes the deposit and says nothing: the cashier's time-out script runs once
// the kit's 30 seconds have passed, and the cashier carries on.
TEST_F(OnlineCashierTest, ASilentUserProcessBringsTheTimeOut) {
  StartUserProcess("serve");
  OpenCashier([this] {
    WriteFile(dir + "/up/cashier_silent", "");
    player.Click(kDeposit, kAmount);
    player.Type("50");
    player.Click(kDeposit, kDepositSend);
  });
  player.Then(
      "the wait window", [] { return CPlayerDriver::Window(kWait) != nullptr; }, [] {});
  // A second a turn until the time-out's window shows.
  XULONG waited = 0;
  player.Then(
      "the time-out's message",
      [&] {
        if (CPlayerDriver::Window(kError)) return true;
        xTestAdvanceClock(1000);
        waited += 1000;
        return false;
      },
      [&] {
        // The turns' own sleeps move the clock on too.
        EXPECT_GE(waited, 25000u);
        EXPECT_LE(waited, 31000u);
        EXPECT_EQ(CPlayerDriver::Window(kWait), nullptr);
        EXPECT_EQ(CPlayerDriver::Text(kError, kMessage),
                  "The cashier did not answer in time. Please try again later.");
        EXPECT_EQ(ReadFile("up/silenced.txt"), "cashier request\n");
        player.Click(kError, kErrorOk);
        player.Click(kMain, kQuitButton);
      });
  LeaveFromTheLobby([] { EXPECT_EQ(mainClient->GetCashier(), nullptr); });
  EXPECT_EQ(RunOnline(), 1) << LastError();
}

// With the comm log on, an account number and a security code typed into the wire-transfer
// window reach the user process, and no file of the client's folder or the user process's holds
// them: the logs name the transfer's fields with their values masked.
TEST_F(OnlineCashierTest, WireTransferFieldsAreInNoFile) {
  const std::string account = "4929123456781234", code = "583016";
  glb->commLogByte = 1;
  StartUserProcess("serve");
  OpenCashier([this] { player.Click(kMain, kWireButton); });
  player.Then(
      "the wire-transfer window", [] { return CPlayerDriver::Window(kWire) != nullptr; },
      [this] {
        // The offline answers disable the account's fields; the user process's script opens them.
        EXPECT_EQ(CPlayerDriver::Control(kWire, kWireAccount)->GetState(), CS_DISABLED);
        SendScript("Enable = IDE_WIREACCOUNTNO, IDE_WIRESECURITYCODE\n");
      });
  player.Then(
      "the account's fields enabled",
      [] { return CPlayerDriver::Control(kWire, kWireSecurityCode)->GetState() != CS_DISABLED; },
      [&] {
        player.Click(kWire, kAmount);
        player.Type("20");
        player.Click(kWire, kWireAccount);
        player.Type(account.c_str());
        player.Click(kWire, kWireSecurityCode);
        player.Type(code.c_str());
      });
  player.Do("the fields typed", [&] {
    EXPECT_EQ(CPlayerDriver::Text(kWire, kWireAccount), account);
    EXPECT_EQ(CPlayerDriver::Text(kWire, kWireSecurityCode), code);
    player.Click(kWire, kWireSend);
  });
  SucceedsWithBalance("The money was successfully withdrawn from your local play-for-fun account.",
                      "$1214.50");
  LeaveFromTheLobby();
  EXPECT_EQ(RunOnline(), 1) << LastError();
  glb->commLogByte = 0;
  // Both sides logged the transfer, its fields named and masked.
  for (const char* file : {"up/UserProc.LOG", "INFONODE.LOG"}) {
    const std::string log = ReadFile(file);
    EXPECT_NE(log.find("IDE_WIREACCOUNTNO = xxxxx"), npos) << file << "\n" << log;
    EXPECT_NE(log.find("IDE_WIRESECURITYCODE = xxxxx"), npos) << file << "\n" << log;
  }
  size_t files = 0;
  for (const auto& f : std::filesystem::recursive_directory_iterator(dir)) {
    if (!f.is_regular_file()) continue;
    files++;
    const std::string bytes = ReadFile(f.path().string());
    for (const std::string& secret : {account, code})
      EXPECT_EQ(bytes.find(secret), npos) << secret << " in " << f.path();
  }
  EXPECT_GT(files, 10u);
}
