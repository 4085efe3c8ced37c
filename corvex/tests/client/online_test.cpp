// The program online from start to lobby: the casino server names our stand-in user process, the
// player logs in over the verified link, the chat is wired (or missing), and the player quits.
#include <fstream>

#include "corvex/tests/client/launch_fixture.h"
#include "corvex/tests/client/online_fixture.h"
#include "std/main/reconnectinfo.h"

namespace {

constexpr XLONG kLobbyWindow = 2000;
constexpr XLONG kLobbyName = 225;
constexpr XLONG kLobbyBalance = 226;
constexpr XLONG kQuit = 135;
constexpr XLONG kQuitYes = 101;

// Total memory as /proc/meminfo tells it, in units of 10^6 bytes.
unsigned long MemTotalMB() {
  std::ifstream in("/proc/meminfo");
  std::string key;
  unsigned long kb = 0;
  while (in >> key >> kb)
    if (key == "MemTotal:") return kb * 1024 / 1000000;
  return 0;
}

}  // namespace

class OnlineLoginTest : public OnlineTest {
protected:
  // The lobby's "MainClient Error!" box of a missing chat server, closed.
  void ChatBox() {
    player.Then(
        "the chat's box",
        [] { return CPlayerDriver::Window(kBox) && CPlayerDriver::Text(kBox, kBoxTitle) ==
                                                       "MainClient Error!"; },
        [this] {
          chatBox = CPlayerDriver::Text(kBox, kBoxText);
          player.Click(kBox, kBoxClose);
        });
  }
  // The lobby read, then the quit question answered.
  void LobbyThenQuit() {
    player.Then(
        "the lobby", [] { return InState(10) && CPlayerDriver::Window(kLobbyWindow); },
        [this] {
          lobbyName = CPlayerDriver::Text(kLobbyWindow, kLobbyName);
          lobbyBalance = CPlayerDriver::Text(kLobbyWindow, kLobbyBalance);
          player.Close();
        });
    player.Then(
        "the quit question", [] { return CPlayerDriver::Window(kQuit) != nullptr; },
        [this] { player.Click(kQuit, kQuitYes); });
  }
  std::string chatBox, lobbyName, lobbyBalance;
};

TEST_F(OnlineLoginTest, LogsInOverTheVerifiedLinkAndReachesTheLobbyWithoutAChat) {
  StartUserProcess("serve");
  LogIn("lou", "lucky7");
  ChatBox();
  LobbyThenQuit();
  EXPECT_EQ(RunOnline(), 1) << LastError();
  EXPECT_EQ(lobbyName, "Lucky Lou");
  EXPECT_EQ(lobbyBalance, "$1234.50");
  EXPECT_EQ(chatBox, "Unable to connect to chatserver");
  // One packet carried the login and the machine's description; the password is masked.
  ASSERT_TRUE(Until([&] { return ReadFile("up/UserProc.LOG").find("UserQuit") != npos; }))
      << ReadFile("up/UserProc.LOG") << ReadFile("up/err.txt");
  const std::string log = ReadFile("up/UserProc.LOG");
  EXPECT_EQ(log.find("lucky7"), npos) << log;
  // The record of the one packet that carried both items.
  const size_t machine = log.find("MachineInfo = ");
  ASSERT_NE(machine, npos) << log;
  const size_t record = log.rfind(">READ<", machine);
  ASSERT_NE(record, npos);
  const std::string packet = log.substr(record, machine - record);
  EXPECT_NE(packet.find("Login = xxxxx"), npos) << packet;
  // Total memory is the sixth value, in 10^6 bytes.
  const std::string line = log.substr(machine, log.find('\n', machine) - machine);
  size_t at = 0;
  for (int comma = 0; comma < 5 && at != npos; comma++) at = line.find(", ", at + 1);
  ASSERT_NE(at, npos) << line;
  const long total = strtol(line.c_str() + at + 2, nullptr, 10);
  EXPECT_LE(std::labs(total - static_cast<long>(MemTotalMB())), 1) << line;
}

// The login window's answers, in the order a player meets them: missing fields are caught
// before anything is sent, the casino's own words are shown as they come, a refusal without
// words gets the window's own text, and after each the window takes another try.
TEST_F(OnlineLoginTest, EachRefusalShowsItsTextAndTheWindowTakesAnotherTry) {
  StartUserProcess("serve");
  TBoxes boxes;
  const auto box = [&](const std::string& what) { KeepBox(what, boxes); };
  player.Then(
      "the login window", [] { return CPlayerDriver::Window(kLogin) != nullptr; },
      [this] { player.Click(kLogin, kLoginOk); });
  box("no name");
  player.Do("a name", [this] {
    player.Click(kLogin, kLoginName);
    player.Type("lou");
    player.Click(kLogin, kLoginOk);
  });
  box("no password");
  player.Do("a wrong password", [this] {
    player.Click(kLogin, kLoginPassword);
    player.Type("lucky8");
    player.Click(kLogin, kLoginOk);
  });
  box("the casino's words");
  player.Do("the right password", [this] {
    player.Click(kLogin, kLoginPassword);
    player.Key(SDL_SCANCODE_BACKSPACE);
    player.Type("7");
    player.Click(kLogin, kLoginOk);
  });
  ChatBox();
  LobbyThenQuit();
  EXPECT_EQ(RunOnline(), 1) << LastError();
  ASSERT_EQ(boxes.size(), 3u);
  for (const auto& b : boxes) EXPECT_EQ(b.first, "Log in");
  EXPECT_EQ(boxes[0].second, "Please enter your user name.");
  EXPECT_EQ(boxes[1].second, "Please enter your password.");
  EXPECT_EQ(boxes[2].second.rfind("Wrong username or password.", 0), 0u) << boxes[2].second;
  EXPECT_EQ(lobbyName, "Lucky Lou");
}

// A "Login" answer with neither "Success" nor words, or a "Success" whose balance no account can
// hold, is a refusal in the window's own words.
class OnlineRefusalTest : public OnlineLoginTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(OnlineRefusalTest, IsShownInTheWindowsOwnWords) {
  StartUserProcess(GetParam());
  std::string text;
  LogIn("lou", "lucky7");
  player.Then(
      "the refusal", [] { return CPlayerDriver::Window(kBox) != nullptr; },
      [&] {
        text = CPlayerDriver::Text(kBox, kBoxText);
        player.Click(kBox, kBoxClose);
      });
  player.Then(
      "the login window again",
      [] { return !CPlayerDriver::Window(kBox) && CPlayerDriver::Window(kLogin); },
      [this] { player.Click(kLogin, kLoginCancel); });
  EXPECT_EQ(RunOnline(), 1) << LastError();
  EXPECT_EQ(text, "The casino did not accept the login. Please try again.");
  EXPECT_FALSE(InState(10));
}

INSTANTIATE_TEST_SUITE_P(Answers, OnlineRefusalTest,
                         ::testing::Values("neither", "negative", "infinite"));

// A casino that never answers: the window waits its 2000 turns with its buttons off, then takes
// the player's next try.
TEST_F(OnlineLoginTest, ASilentCasinoGivesTheWindowBackAfterItsWait) {
  StartUserProcess("mute");
  const auto okState = [] {
    CControlBase* ok = CPlayerDriver::Control(kLogin, kLoginOk);
    return ok ? ok->GetState() : -1;
  };
  const auto logins = [] {
    const std::string log = ReadFile("up/logins.txt");
    return std::count(log.begin(), log.end(), '\n');
  };
  LogIn("lou", "lucky7");
  player.Then("the wait", [&] { return okState() == CS_DISABLED && logins() == 1; }, [] {});
  player.Then(
      "the window back", [&] { return okState() != CS_DISABLED; },
      [this] { player.Click(kLogin, kLoginOk); });
  player.Then(
      "the second try sent", [&] { return logins() == 2; }, [this] { player.Close(); });
  EXPECT_EQ(RunOnline(), 1) << LastError();
  EXPECT_FALSE(InState(10));
}


// The user process hangs up while the player is in the lobby: the program says so and ends.
TEST_F(OnlineLoginTest, ALostLinkEndsTheProgramWithItsBox) {
  StartUserProcess("drop");
  LogIn("lou", "lucky7");
  ChatBox();
  player.Then(
      "the lobby", [] { return InState(10) && CPlayerDriver::Window(kLobbyWindow); },
      [] { WriteFile("up/drop", ""); });
  std::string title, text;
  player.Then(
      "the box", [] { return CPlayerDriver::Window(kBox) != nullptr; },
      [&] {
        title = CPlayerDriver::Text(kBox, kBoxTitle);
        text = CPlayerDriver::Text(kBox, kBoxText);
        player.Click(kBox, kBoxClose);
      });
  // The program ends as after a quit, once the box is closed.
  EXPECT_EQ(RunOnline(), 1);
  EXPECT_FALSE(InState(10));
  EXPECT_EQ(title, "You were disconnected");
  EXPECT_EQ(text, "Please restart the casino");
}

// A new player online: the fields are checked in order, a name the casino knows is refused in its
// words with the dialog left open, and a free one opens the registration form, where the name and
// password change is not offered.
TEST_F(OnlineLoginTest, ANewPlayersNameIsCheckedBeforeTheForm) {
  constexpr XLONG kNewUser = 152;
  constexpr XLONG kForm = 160;
  StartUserProcess("serve");
  TBoxes boxes;
  const auto tryThenBox = [&](const std::string& what, std::function<void()> fill) {
    TryThenBox(what, kNewUser, 101, fill, boxes);
  };
  player.Then(
      "the login window", [] { return CPlayerDriver::Window(kLogin) != nullptr; },
      [this] { player.Click(kLogin, 142); });
  player.Then(
      "the new player's dialog", [=] { return CPlayerDriver::Window(kNewUser) != nullptr; },
      [] {});
  tryThenBox("nothing", [] {});
  tryThenBox("a name", [this] {
    player.Click(kNewUser, 150);
    player.Type("lou");
  });
  tryThenBox("a password", [this] {
    player.Click(kNewUser, 151);
    player.Type("pw1");
  });
  tryThenBox("another password again", [this] {
    player.Click(kNewUser, 153);
    player.Type("pw2");
  });
  tryThenBox("a name the casino knows", [this] {
    player.Click(kNewUser, 153);
    player.Key(SDL_SCANCODE_BACKSPACE);
    player.Type("1");
  });
  player.Do("a free name", [this] {
    EXPECT_NE(CPlayerDriver::Window(kNewUser), nullptr);
    player.Click(kNewUser, 150);
    for (int i = 0; i < 3; i++) player.Key(SDL_SCANCODE_BACKSPACE);
    player.Type("newbie");
    player.Click(kNewUser, 101);
  });
  player.Then(
      "the registration form", [=] { return CPlayerDriver::Window(kForm) != nullptr; },
      [=, this] {
        EXPECT_EQ(CPlayerDriver::Control(kForm, 186)->GetState(), CS_DISABLED);
        EXPECT_NE(CPlayerDriver::Control(kForm, 161)->GetState(), CS_DISABLED);
        player.Click(kForm, 106);
      });
  EXPECT_EQ(RunOnline(), 1) << LastError();
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"New player", "Please choose a user name."},
      {"New player", "Please choose a password."},
      {"New player", "Please type the password a second time."},
      {"New player", "The two passwords are not the same. Please type them again."},
      {"New player", "This name allready exists! please, choose another one.\n"}};
  EXPECT_EQ(boxes, expected);
  EXPECT_FALSE(InState(10));
}

// A new player registers online: the form goes to the casino in the registration's layout with
// the stored customer number, the number the casino gives back is stored, and the player is
// logged in under the new name. Where the number cannot be stored the player is told so and
// still logged in.
class OnlineRegistrationTest : public OnlineLoginTest,
                               public ::testing::WithParamInterface<bool> {};

TEST_P(OnlineRegistrationTest, TheCasinosCustomerNumberIsStoredAndThePlayerLoggedIn) {
  constexpr XLONG kNewUser = 152;
  constexpr XLONG kForm = 160;
  constexpr XLONG kCountry = 169;
  const bool writable = GetParam();
  const std::string folder = dir + "/config/ORLA_Casino";
  std::filesystem::create_directories(dir + "/config");
  if (writable) {
    std::filesystem::create_directories(folder);
    WriteFile("config/ORLA_Casino/Vel", "99");
  } else {
    // A file where the folder belongs: nothing can be stored there, not even by root.
    WriteFile("config/ORLA_Casino", "");
  }
  StartUserProcess("register");
  const auto combo = [] { return static_cast<CCombobox*>(CPlayerDriver::Control(kForm, kCountry)); };
  const auto rowText = [](CControlBase* row) {
    const char* t = row ? row->GetTextBuffer(0) : nullptr;
    return std::string(t ? t : "");
  };
  // Where row n of the open list lies, from the combo's top.
  const auto rowY = [&](XLONG n) {
    XLONG w = 0, h = 0;
    combo()->GetSize(w, h);
    return h + (n - 1) * (h - 2) + (h - 2) / 2;
  };
  std::string country, saveBox;
  player.Then(
      "the login window", [] { return CPlayerDriver::Window(kLogin) != nullptr; },
      [this] { player.Click(kLogin, 142); });
  player.Then(
      "the new player's dialog", [] { return CPlayerDriver::Window(kNewUser) != nullptr; },
      [this] {
        for (const auto& [id, text] :
             std::vector<std::pair<XLONG, const char*>>{{150, "newbie"}, {151, "pw1"}, {153, "pw1"}}) {
          player.Click(kNewUser, id);
          player.Type(text);
        }
        player.Click(kNewUser, 101);
      });
  player.Then(
      "the registration form", [] { return CPlayerDriver::Window(kForm) != nullptr; },
      [&, this] {
        for (const auto& [id, text] : std::vector<std::pair<XLONG, const char*>>{
                 {161, "Nina"}, {162, "Newman"}, {166, "10115"}, {167, "Berlin"},
                 {170, "555-0199"}, {171, "nina@example.com"}, {173, "Nina N"}, {174, "30"}}) {
          player.Click(kForm, id);
          player.Type(text);
        }
        XLONG w = 0, h = 0;
        combo()->GetSize(w, h);
        player.Click(kForm, kCountry, w - 7, h / 2);
      });
  player.Then(
      "the country list open", [&] { return combo()->IsOpen() != 0; },
      [&, this] { player.Click(kForm, kCountry, 20, rowY(2)); });
  player.Then(
      "a country chosen", [&] { return !combo()->IsOpen() && combo()->GetSelected() == 2; },
      [&, this] {
        country = rowText(combo()->GetSelectedControl());
        player.Click(kForm, 101);
      });
  if (!writable)
    player.Then(
        "the box of the number not stored",
        [] { return CPlayerDriver::Window(kBox) && CPlayerDriver::Window(kForm); },
        [&, this] {
          saveBox = CPlayerDriver::Text(kBox, kBoxText);
          player.Click(kBox, kBoxClose);
        });
  ChatBox();
  LobbyThenQuit();
  EXPECT_EQ(RunOnline(), 1) << LastError();
  EXPECT_EQ(lobbyName, "newbie");
  EXPECT_EQ(ReadFile("up/logins.txt"), "Login newbie\n");
  // Fourteen texts (the pair, then the form's: blanks stand for the empty address lines and the
  // last text), an empty text, gender, age and icon, then the customer number.
  ASSERT_FALSE(country.empty());
  const std::string expected = "newbie\npw1\nNina\nNewman\n \n \n10115\nBerlin\n\n" + country +
                               "\n555-0199\nnina@example.com\nNina N\n \n\n0\n30\n0\n" +
                               (writable ? "99" : "0") + "\n";
  EXPECT_EQ(ReadFile("up/registration.txt"), expected);
  if (writable) {
    EXPECT_EQ(ReadFile("config/ORLA_Casino/Vel"), "4711");
  } else {
    EXPECT_EQ(saveBox, "Unable to save VEL");
  }
}

INSTANTIATE_TEST_SUITE_P(ConfigFolder, OnlineRegistrationTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Writable" : "Unwritable"; });

// A game stored at the casino is resumed: the login answer says so, the reconnect question is
// answered "restore", the lobby is drawn and made (states 9, 5, 6) and the game starts over the
// hidden lobby (16); after it the lobby shows (10). The game is a test module.
TEST_F(OnlineLoginTest, AStoredGameIsResumedOverTheHiddenLobby) {
  ASSERT_NO_FATAL_FAILURE(OfferTestGame(dir, "plug_minimal", "10624000"));
  StartUserProcess("resume");
  struct TStates : CMsgSys {
    XLONG MsgHandler(XULONG message, XLONG, XLONG) override {
      if (message != 2 || !mainClient) return 1;
      const XLONG state = mainClient->GetState();
      if (!order.empty() && order.back() == state) return 1;
      order.push_back(state);
      // The first frame of the game's launch.
      CDialog* lobby = mainClient->GetLobbyWindow();
      if (state == 16) lobbyShownAtLaunch = lobby && !(lobby->GetFlags() & XWIN_HIDDEN);
      return 1;
    }
    std::vector<XLONG> order;
    int lobbyShownAtLaunch = -1;
  } states;
  ASSERT_EQ(RegisterMsg(&states, 2, 2), 1);
  LogIn("lou", "lucky7");
  ChatBox();
  player.Then(
      "the stored game", [] { return CPlayerDriver::Window(CReconnectInfo::WINDOW) != nullptr; },
      [this] { player.Click(CReconnectInfo::WINDOW, CReconnectInfo::RESTORE); });
  LobbyThenQuit();
  EXPECT_EQ(RunOnline(), 1) << LastError();
  UnRegisterMsgAll(&states);
  EXPECT_EQ(lobbyName, "Lucky Lou");
  // The module ran (its entry wrote its file) at the resumed table.
  EXPECT_TRUE(std::filesystem::exists(dir + "/plug_minimal.txt"));
  const auto resumed = std::find(states.order.begin(), states.order.end(), 9);
  ASSERT_NE(resumed, states.order.end());
  EXPECT_EQ(std::vector<XLONG>(resumed, std::min(resumed + 5, states.order.end())),
            (std::vector<XLONG>{9, 5, 6, 16, 10}));
  EXPECT_EQ(states.lobbyShownAtLaunch, 0);
}
