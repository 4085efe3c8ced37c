// The client program from start to end, in-process over a copy of the staged installation: the
// first run registers the account of play for fun, later runs log it in by themselves, and the
// lobby's quit question ends the program.
#include <cstring>

#include "corvex/tests/client/mainclient_fixture.h"
#include "std/main/login.h"

namespace {

constexpr XLONG kLobby = 2000;
constexpr XLONG kQuit = 135;
constexpr XLONG kForm = 160;

// The stored account of play for fun.
obdbUser StoredAccount() {
  CDBConn db;
  db.Init();
  XULONG id = 0;
  XLONG found = 0;
  obdbUser u{};
  EXPECT_EQ(db.GetUserId("quillon", id, found), 1);
  EXPECT_EQ(found, 1);
  XLONG read = 0;
  EXPECT_EQ(db.GetUserInfo(id, &u, read), 1);
  return u;
}

// Whether any frame showed the login window: play for fun logs its account in unasked.
struct TLoginWatch : CMsgSys {
  XLONG MsgHandler(XULONG message, XLONG, XLONG) override {
    if (message == 2 && CPlayerDriver::Window(Login::WINDOW)) seen = true;
    return 1;
  }
  bool seen = false;
};

}  // namespace

class MainClientRunTest : public MainClientTest {
protected:
  // Fills the registration form: age, `next` pictures on and `back` back, the nickname when
  // given, OK.
  void Register(const char* nickname, int next = 2, int back = 0) {
    player.Then(
        "the registration form", [] { return CPlayerDriver::Window(kForm) != nullptr; },
        [this, nickname, next, back] {
          for (XLONG id : {161, 162, 163, 164, 166, 167, 168, 169, 170, 171, 186})
            EXPECT_EQ(CPlayerDriver::Control(kForm, id)->GetState(), CS_DISABLED) << id;
          for (XLONG id : {173, 174, 175, 184, 185, 101})
            EXPECT_NE(CPlayerDriver::Control(kForm, id)->GetState(), CS_DISABLED) << id;
          EXPECT_EQ(CPlayerDriver::Text(kForm, 172), "OFFLINE");
          player.Click(kForm, 174);
          player.Type("33");
          for (int i = 0; i < next; i++) player.Click(kForm, 185);
          for (int i = 0; i < back; i++) player.Click(kForm, 184);
          if (nickname) {
            player.Click(kForm, 173);
            player.Type(nickname);
          }
        });
    player.Do("OK", [this, nickname] {
      EXPECT_EQ(CPlayerDriver::Text(kForm, 174), "33");
      EXPECT_EQ(CPlayerDriver::Text(kForm, 173), nickname ? nickname : "");
      player.Click(kForm, 101);
    });
  }
  // Checks the lobby's header, then closes the window and leaves through the quit question.
  void LobbyThenQuit(const std::string& name) {
    player.Then(
        "the lobby", [] { return InState(10) && CPlayerDriver::Window(kLobby); },
        [this, name] {
          EXPECT_EQ(CPlayerDriver::Text(kLobby, MainClient::NAME), name);
          EXPECT_EQ(CPlayerDriver::Text(kLobby, MainClient::BALANCE), "$5000.00");
          CControlBase* ticker = CPlayerDriver::Control(kLobby, MainClient::TICKER);
          ASSERT_NE(ticker, nullptr);
          ASSERT_NE(static_cast<CScrollText*>(ticker)->scrollText, nullptr);
          EXPECT_NE(strstr(static_cast<CScrollText*>(ticker)->scrollText, "playing for fun"),
                    nullptr);
          player.Close();
        });
    player.Then(
        "the quit question", [] { return CPlayerDriver::Window(kQuit) != nullptr; },
        [this] { player.Click(kQuit, 101); });
  }
};

TEST_F(MainClientRunTest, FirstRunRegistersTheAccountAndTheSecondLogsItInByItself) {
  TLoginWatch login;
  ASSERT_EQ(RegisterMsg(&login, 2, 2), 1);
  Register(nullptr);
  LobbyThenQuit("quillon");
  EXPECT_EQ(Run(), 1) << LastError();
  EXPECT_FALSE(login.seen);
  obdbUser u = StoredAccount();
  EXPECT_STREQ(u.nickName, "quillon");
  EXPECT_EQ(u.numberL, 33u);
  EXPECT_EQ(u.numberK, 0u);
  EXPECT_EQ(u.picture, 2u);
  EXPECT_DOUBLE_EQ(u.cash, 5000.0);

  // The second run asks nothing: the lobby comes by itself.
  bool formSeen = false;
  player.Then(
      "the lobby again",
      [&formSeen] {
        formSeen |= CPlayerDriver::Window(kForm) != nullptr;
        return InState(10);
      },
      [] {});
  LobbyThenQuit("quillon");
  EXPECT_EQ(Run(), 1) << LastError();
  UnRegisterMsgAll(&login);
  EXPECT_FALSE(formSeen);
  EXPECT_FALSE(login.seen);
}

// The male choice holds ten pictures (six of its own, four for everyone): the next button stops
// at the last, and one back from there is the ninth.
TEST_F(MainClientRunTest, ThePictureButtonsStayAmongThePictures) {
  Register(nullptr, 14, 1);
  LobbyThenQuit("quillon");
  EXPECT_EQ(Run(), 1) << LastError();
  EXPECT_EQ(StoredAccount().picture, 8u);
}

TEST_F(MainClientRunTest, TypedNicknameIsKeptAndShown) {
  Register("Zunk");
  LobbyThenQuit("Zunk");
  EXPECT_EQ(Run(), 1) << LastError();
  EXPECT_STREQ(StoredAccount().nickName, "Zunk");
}

TEST_F(MainClientRunTest, QuitDuringTheLoginEndsWithoutTheQuestion) {
  bool asked = false;
  player.Then(
      "the registration form", [] { return CPlayerDriver::Window(kForm) != nullptr; },
      [this] { player.Close(); });
  player.Then(
      "the end",
      [&asked] {
        asked |= CPlayerDriver::Window(kQuit) != nullptr;
        return false;
      },
      [] {});
  player.Started();
  EXPECT_EQ(xMain(0, nullptr), 1) << LastError();
  EXPECT_FALSE(asked);
}

TEST_F(MainClientRunTest, ThreeArgumentsPlayOffline) {
  Register(nullptr);
  LobbyThenQuit("quillon");
  EXPECT_EQ(Run({"casino.example.com", "7000", "chat.example.com"}), 1) << LastError();
}

TEST_F(MainClientRunTest, BadServerArgumentsEndTheStartNamingThem) {
  struct TCase {
    std::vector<std::string> args;
    const char* text;
  };
  const TCase cases[] = {
      {{std::string(52, 'h'), "7000", "chat", "7001"}, "more than 51 characters"},
      {{"casino", "70000", "chat", "7001"}, "casino server's port"},
      {{"casino", "7x", "chat", "7001"}, "casino server's port"},
      {{"casino", "7000", "chat", "0"}, "chat server's port"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(Run(c.args), 0);
    EXPECT_NE(LastError().find(c.text), std::string::npos) << LastError();
  }
}

TEST_F(MainClientRunTest, DamagedScriptEndsAfterTheMissingFilesBox) {
  std::string script = ReadFile("xrs/mc_main.xrs");
  const size_t comment = script.find("; The casino client's own");
  ASSERT_NE(comment, std::string::npos);
  script[comment + 6] = 'C';
  WriteFile("xrs/mc_main.xrs", script);
  std::string title, text;
  player.Then(
      "the missing-files box", [] { return CPlayerDriver::Window(16) != nullptr; },
      [this, &title, &text] {
        title = CPlayerDriver::Text(16, 12);
        text = CPlayerDriver::Text(16, 14);
        player.Click(16, 15);
      });
  EXPECT_EQ(Run(), 1) << LastError();
  EXPECT_EQ(title, "Files missing");
  EXPECT_NE(text.find("missing or damaged"), std::string::npos);
}

// An install journal planted beside the installation, naming the operator's update key or the
// record of the installed release as its target, puts nothing in place at the client's start:
// it is removed and the start ends after the missing-files box.
TEST_F(MainClientRunTest, AJournalOverTheUpdateKeyIsRefusedAtTheStart) {
  for (const char* target : {"update_key.pem", "release-installed.txt"}) {
    SCOPED_TRACE(target);
    WriteFile("update_key.pem", "the operator's key");
    WriteFile("release-installed.txt", "7\n");
    const std::string temp = std::string(".") + target + ".Ab12Cd";
    WriteFile(temp, "planted bytes");
    WriteFile("fvinstall.jnl", "fvinstall 1\n" + temp + "\n" + target + "\nend\n");
    player.Then(
        "the missing-files box", [] { return CPlayerDriver::Window(16) != nullptr; },
        [this] { player.Click(16, 15); });
    EXPECT_EQ(Run(), 1) << LastError();
    EXPECT_EQ(ReadFile("update_key.pem"), "the operator's key");
    EXPECT_EQ(ReadFile("release-installed.txt"), "7\n");
    EXPECT_FALSE(std::filesystem::exists("fvinstall.jnl"));
    std::filesystem::remove(temp);
  }
}
