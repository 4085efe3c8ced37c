// The program online with the stand-in chat server: the lobby joins its channel, the infodesk
// lists the casino's players from the chat, and the table selection window lists the game's
// players at their tables and ignores one at a click.
#include "corvex/tests/client/online_fixture.h"
#include "std/main/chatclient.h"
#include "std/main/login.h"
#include "std/main/tablewindow.h"

namespace {

constexpr XLONG kLobbyWindow = 2000;
constexpr XLONG kDetails = 160;
constexpr XLONG kBar = 2002;
constexpr XLONG kQuit = 135;
constexpr XLONG kInfodesk = 3100;
constexpr XLONG kInfodeskClose = 3101;

std::string Line(XLONG line, XLONG part) {
  CControlBase* c = mainClient->InfodeskLine(line, part);
  return c && c->GetTextBuffer(0) ? c->GetTextBuffer(0) : "";
}

XLONG InfodeskLineOf(const std::string& name) {
  for (XLONG line = 0; line < 10; line++)
    if (Line(line, 0) == name) return line;
  return -1;
}

}  // namespace

class OnlineChatTest : public OnlineTest {
protected:
  void SetUp() override {
    OnlineTest::SetUp();
    // Every game of the staged list is offered: the installation check is skipped.
    glb->debugByte = 1;
  }
  void TearDown() override {
    glb->debugByte = 0;
    if (chatPid > 0) kill(chatPid, SIGKILL);
    if (chatServer) pclose(chatServer);
    OnlineTest::TearDown();
  }
  // The stand-in chat server, with players elsewhere in the casino.
  void StartChat(const std::vector<std::string>& others) {
    std::string command = std::string("/usr/bin/python3 -u ") + std::getenv("CORVEX_TEST_SRC") +
                          "/corvex/tests/client/chat_server.py " + dir + "/connects.txt " + dir +
                          "/chatlines.txt";
    for (const std::string& o : others) command += " '" + o + "'";
    chatServer = popen(command.c_str(), "r");
    ASSERT_NE(chatServer, nullptr);
    ASSERT_EQ(fscanf(chatServer, "%d %d", &chatPort, &chatPid), 2);
  }
  // Logged in as lou, the lobby's infodesk button.
  void LogInToTheInfodesk() {
    LogIn("lou", "lucky7");
    player.Then(
        "the lobby", [] { return InState(10) && CPlayerDriver::Window(kLobbyWindow); },
        [this] { player.Click(kLobbyWindow, 201); });
  }
  // Then the infodesk's "My details"; `act` once the form shows lou's record.
  void OpenDetails(std::function<void()> act = [] {}) {
    LogInToTheInfodesk();
    player.Then(
        "the infodesk", [] { return InState(12); }, [this] { player.Click(kInfodesk, 3102); });
    player.Then(
        "the details, filled",
        [] { return CPlayerDriver::Window(kDetails) && CPlayerDriver::Text(kDetails, 173) == "Lucky Lou"; },
        std::move(act));
  }
  // Back in the lobby, the bar's Quit and the question's yes.
  void QuitFromTheLobby() {
    player.Then(
        "the lobby at the end", [] { return InState(10) && CPlayerDriver::Window(kLobbyWindow); },
        [this] { player.Click(kBar, 1002); });
    player.Then(
        "the quit question", [] { return CPlayerDriver::Window(kQuit) != nullptr; },
        [this] { player.Click(kQuit, 101); });
  }
  // The chat server's lines once they end with `last`, or as they stand after ten minutes (a hung
  // server: a loaded machine's is never that slow).
  std::string ChatLinesEndingWith(const std::string& last) {
    std::string lines;
    for (int i = 0; i < 6000; i++) {
      lines = ReadFile("chatlines.txt");
      if (lines.size() >= last.size() && lines.compare(lines.size() - last.size(), npos, last) == 0)
        break;
      usleep(100000);
    }
    return lines;
  }
  FILE* chatServer = nullptr;
  int chatPid = -1;
};

TEST_F(OnlineChatTest, TheLobbyTheInfodeskAndTheTablesFollowTheChat) {
  StartChat({"bob<Bobby<10240003", "cy<Cyd<Blackjack", "dee<Dee<10368001"});
  StartUserProcess("serve");
  LogInToTheInfodesk();
  // The infodesk asks the chat for its users and shows them with their places.
  XLONG bobLine = -1;
  player.Then(
      "the chat's players in the infodesk",
      [&] { return InState(12) && (bobLine = InfodeskLineOf("bob")) >= 0; },
      [&] {
        EXPECT_EQ(Line(bobLine, 1), "Bobby");
        EXPECT_EQ(Line(bobLine, 2), "Blackjack");
        const XLONG dee = InfodeskLineOf("dee");
        ASSERT_GE(dee, 0);
        EXPECT_EQ(Line(dee, 2), "Video Poker");
        const XLONG self = InfodeskLineOf("Lucky Lou");
        ASSERT_GE(self, 0);
        EXPECT_EQ(Line(self, 1), "Canada");
        EXPECT_EQ(Line(self, 2), "Lobby");
        player.Click(kInfodesk, MainClient::INFODESK_LINE_BUTTON + bobLine);
      });
  player.Then(
      "bob's details asked for",
      [] { return ReadFile("up/UserProc.LOG").find("GetPlayerInfo = bob") != npos; },
      [this] { player.Click(kInfodesk, kInfodeskClose); });
  // The game's tables list the game's players: cy in its channel, bob at table 3. The window's
  // timers run on the fake clock, which each frame now moves on.
  player.Then(
      "the lobby again", [] { return InState(10) && CPlayerDriver::Window(kLobbyWindow); },
      [this] { player.Click(kLobbyWindow, 220); });
  player.Then(
      "the tables", [] { return InState(19); },
      [this] { pacer.each = [] { xTestAdvanceClock(25); }; });
  const auto players = [] {
    CTableWindow* w = mainClient->GetTableWindow();
    std::string out;
    if (w)
      for (const TTablePlayer& p : w->Players())
        out += std::string(p.name) + ":" + std::to_string(p.table) + " ";
    return out;
  };
  // Lines are 20 pixels from y 2: bob's is the second.
  const XLONG bobY = 2 + 20 + 10;
  player.Then(
      "the game's players", [&] { return InState(19) && players() == "cy:0 bob:3 "; },
      [&] {
        EXPECT_EQ(CPlayerDriver::Text(CTableWindow::WINDOW, CTableWindow::STATUS),
                  "Room 1 Users 2");
        player.Click(CTableWindow::WINDOW, CTableWindow::USERS, -1, bobY);
      });
  player.Then(
      "bob ignored", [] { return mainClient->GetChat()->IsIgnored("bob") == 1; },
      [&] {
        EXPECT_EQ(mainClient->GetChat()->IsIgnored("cy"), 0);
        player.Click(CTableWindow::WINDOW, CTableWindow::USERS, -1, bobY);
      });
  const auto asked = [] {
    const std::string lines = ReadFile("chatlines.txt");
    size_t n = 0;
    for (size_t at = 0; (at = lines.find("/users\n", at)) != npos; at++) n++;
    return n;
  };
  player.Then(
      "bob heard again", [] { return mainClient->GetChat()->IsIgnored("bob") == 0; }, [] {});
  // The infodesk's, the window's at once, and the window's every three seconds.
  player.Then(
      "the users asked for again", [&] { return asked() >= 4; },
      [this] { player.Click(CTableWindow::WINDOW, CTableWindow::LEAVE); });
  player.Then(
      "the lobby after the tables",
      [] { return InState(10) && CPlayerDriver::Window(kLobbyWindow); },
      [this] { player.Click(kBar, 1002); });
  player.Then(
      "the quit question", [] { return CPlayerDriver::Window(kQuit) != nullptr; },
      [this] { player.Click(kQuit, 101); });
  EXPECT_EQ(RunOnline(), 1) << LastError();
  // What the chat server heard, in order; ignoring is the client's own affair. The server
  // writes a line when it has read it, which may come after the program has ended: the last
  // line is waited for.
  const std::string lines = ChatLinesEndingWith("/join Lobby\n");
  std::vector<std::string> heard;
  for (size_t at = 0, end; (end = lines.find('\n', at)) != npos; at = end + 1)
    heard.push_back(lines.substr(at, end - at));
  ASSERT_GE(heard.size(), 5u) << lines;
  EXPECT_EQ(heard[0], "/connect \"Lucky Lou\" \"Canada\"") << lines;
  EXPECT_EQ(heard[1], "/join Lobby") << lines;
  EXPECT_EQ(heard[2], "/users") << lines;  // the infodesk
  EXPECT_EQ(heard[3], "/users") << lines;  // the tables, at once
  EXPECT_EQ(heard.back(), "/join Lobby") << lines;
  EXPECT_EQ(lines.find("ignore"), npos) << lines;
}

// A game launched online starts with the chat's lists empty, and when it ends the chat is back
// in "Lobby", though the game left it in its table's channel.
TEST_F(OnlineChatTest, AGameStartsWithTheChatEmptiedAndEndsBackInTheLobbyChannel) {
  namespace fs = std::filesystem;
  fs::copy_file(fs::read_symlink("/proc/self/exe").parent_path() / "plug_chatseen.so",
                fs::path(dir) / "plug_chatseen.so");
  std::string games = ReadFile("games.txt");
  const size_t module = games.find("module = twentyone");
  ASSERT_NE(module, npos) << games;
  WriteFile("games.txt", games.replace(module, 18, "module = plug_chatseen"));
  StartChat({"bob<Bobby<10240003"});
  StartUserProcess("serve");
  LogIn("lou", "lucky7");
  player.Then(
      "the lobby", [] { return InState(10) && CPlayerDriver::Window(kLobbyWindow); },
      [this] { player.Click(kLobbyWindow, 220); });
  // A line said while the tables show comes back from the channel: the chat holds it.
  player.Then(
      "the tables", [] { return InState(19) && CPlayerDriver::Window(CTableWindow::WINDOW); },
      [this] {
        pacer.each = [] { xTestAdvanceClock(25); };
        ASSERT_EQ(mainClient->GetChat()->SendLine("hello, tables", 0), 1);
      });
  player.Then(
      "the line back",
      [] { return mainClient->GetChat()->GetTextLines()->GetNumNodes() > 0; },
      [this] { player.Click(CTableWindow::WINDOW, CTableWindow::FIRST_TABLE + 2); });
  // The game's join, then the lobby's: no other join between them.
  const auto backInTheLobby = [] {
    const std::string lines = ReadFile("chatlines.txt");
    const size_t table = lines.find("/join 10240003\n");
    if (table == npos) return false;
    const size_t next = lines.find("/join ", table + 1);
    return next != npos && lines.compare(next, 12, "/join Lobby\n") == 0;
  };
  player.Then(
      "the tables after the game, the chat in the lobby's channel",
      [&] { return InState(19) && CPlayerDriver::Window(CTableWindow::WINDOW) && backInTheLobby(); },
      [this] { player.Click(CTableWindow::WINDOW, CTableWindow::LEAVE); });
  QuitFromTheLobby();
  EXPECT_EQ(RunOnline(), 1) << LastError();
  EXPECT_EQ(ReadFile("chatseen.txt"), "lines 0 history 0 outgoing 0\n");
  EXPECT_TRUE(backInTheLobby()) << ReadFile("chatlines.txt");
}

// The account dialogs online: the name and password change checks its fields in order and sends
// the new pair; a new nickname is saved at once and reaches the chat; a changed address asks first.
// The comm log is on all along, and no file keeps a password.
TEST_F(OnlineChatTest, TheAccountDialogsChangeNameAndPasswordAndDetails) {
  constexpr XLONG kForm = 160;
  constexpr XLONG kNamePass = 180;
  constexpr XLONG kSecurity = 260;
  glb->commLogByte = 1;
  StartChat({});
  StartUserProcess("serve");
  OpenDetails([this] {
    EXPECT_EQ(CPlayerDriver::Text(kForm, 172).rfind("Customer no. ", 0), 0u)
        << CPlayerDriver::Text(kForm, 172);
    for (XLONG id : {161, 169, 186})
      EXPECT_NE(CPlayerDriver::Control(kForm, id)->GetState(), CS_DISABLED) << id;
    player.Click(kForm, 186);
  });
  // Each try, then the box it brings: title and text.
  TBoxes boxes;
  const auto tryThenBox = [&](const std::string& what, std::function<void()> fill) {
    TryThenBox(what, kNamePass, 101, fill, boxes);
  };
  player.Then(
      "the name and password dialog", [=] { return CPlayerDriver::Window(kNamePass) != nullptr; },
      [=] { EXPECT_EQ(CPlayerDriver::Text(kNamePass, 181), "lou"); });
  tryThenBox("no password", [] {});
  tryThenBox("a wrong password", [this] {
    player.Click(kNamePass, 182);
    player.Type("lucky8");
  });
  tryThenBox("a new password alone", [this] {
    player.Click(kNamePass, 182);
    player.Key(SDL_SCANCODE_BACKSPACE);
    player.Type("7");
    player.Click(kNamePass, 144);
    player.Type("newpw7");
  });
  tryThenBox("two new passwords", [this] {
    player.Click(kNamePass, 153);
    player.Type("newpw8");
  });
  player.Do("the same new password twice", [this] {
    player.Click(kNamePass, 153);
    player.Key(SDL_SCANCODE_BACKSPACE);
    player.Type("7");
    player.Click(kNamePass, 101);
  });
  // Back in the details: only the nickname changes, so nothing is asked.
  player.Then(
      "the details again",
      [=] { return !CPlayerDriver::Window(kNamePass) && CPlayerDriver::Window(kForm); },
      [this] {
        player.Click(kForm, 173);
        for (int i = 0; i < 9; i++) player.Key(SDL_SCANCODE_BACKSPACE);
        player.Type("Lou");
        player.Click(kForm, 101);
      });
  player.Then(
      "the new nickname saved",
      [=] { return InState(12) && !CPlayerDriver::Window(kForm) &&
                  std::string(mainClient->GetLogin()->displayName) == "Lou"; },
      [this] {
        EXPECT_STREQ(mainClient->GetLogin()->password, "newpw7");
        EXPECT_EQ(CPlayerDriver::Window(kSecurity), nullptr);
        player.Click(kInfodesk, 3102);
      });
  // A changed first name asks first: back, then save.
  player.Then(
      "the details a third time",
      [=] { return CPlayerDriver::Window(kForm) && CPlayerDriver::Text(kForm, 173) == "Lou"; },
      [this] {
        player.Click(kForm, 161);
        player.Type("y");
        player.Click(kForm, 101);
      });
  player.Then(
      "the question", [=] { return CPlayerDriver::Window(kSecurity) != nullptr; },
      [this] { player.Click(kSecurity, 262); });
  player.Then(
      "the details after going back",
      [=] { return !CPlayerDriver::Window(kSecurity) && CPlayerDriver::Window(kForm); },
      [this] { player.Click(kForm, 101); });
  player.Then(
      "the question again", [=] { return CPlayerDriver::Window(kSecurity) != nullptr; },
      [this] { player.Click(kSecurity, 261); });
  player.Then(
      "the first name saved", [=] { return InState(12) && !CPlayerDriver::Window(kForm); },
      [this] { player.Click(kInfodesk, kInfodeskClose); });
  QuitFromTheLobby();
  EXPECT_EQ(RunOnline(), 1) << LastError();
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Name and password", "Please enter your present user name and password."},
      {"New player", "The present user name or password is not right."},
      {"Name and password", "Please type the new password a second time."},
      {"New player", "The two passwords are not the same. Please type them again."}};
  EXPECT_EQ(boxes, expected);
  // The new nickname reached the chat as a second connect, without a join.
  EXPECT_EQ(ReadFile("connects.txt"),
            "/connect \"Lucky Lou\" \"Canada\"\n/connect \"Lou\" \"Canada\"\n");
  const std::string lines = ReadFile("chatlines.txt");
  EXPECT_EQ(lines.find("/join", lines.find("\"Lou\"")), npos) << lines;
  glb->commLogByte = 0;
  // No file of the client's folder or the user process's (its log included) holds a password.
  ASSERT_NE(ReadFile("up/UserProc.LOG").find("NamePassChange"), npos);
  ASSERT_NE(ReadFile("INFONODE.LOG").find("NamePassChange"), npos);
  size_t files = 0;
  for (const auto& f : std::filesystem::recursive_directory_iterator(dir)) {
    if (!f.is_regular_file()) continue;
    files++;
    const std::string bytes = ReadFile(f.path().string());
    for (const char* secret : {"lucky7", "newpw7"})
      EXPECT_EQ(bytes.find(secret), npos) << secret << " in " << f.path();
  }
  EXPECT_GT(files, 10u);
}

// The details online: each required field left empty stops the save with its own text, and the
// form stays open for the next try; put back, the form saves.
TEST_F(OnlineChatTest, EachEmptyRequiredDetailStopsTheSaveWithItsText) {
  constexpr XLONG kForm = 160;
  struct TField {
    XLONG id;
    const char* text;  // the account's own
    const char* box;
  };
  const std::vector<TField> fields = {{161, "Lou", "Please enter your first name."},
                                      {162, "Lucky", "Please enter your last name."},
                                      {166, "89501", "Please enter your postcode."},
                                      {167, "Reno", "Please enter your city."},
                                      {170, "555-0100", "Please enter your phone number."},
                                      {171, "lou@example.com", "Please enter your e-mail address."}};
  StartChat({});
  StartUserProcess("serve");
  OpenDetails();
  std::vector<std::pair<std::string, std::string>> boxes;
  for (const TField& f : fields) {
    player.Do(std::string("clear ") + f.text, [this, f] {
      // At the field's right end, behind its text.
      XLONG w = 0, h = 0;
      CPlayerDriver::Control(kForm, f.id)->GetSize(w, h);
      player.Click(kForm, f.id, w - 2);
      for (size_t i = 0; i < strlen(f.text); i++) player.Key(SDL_SCANCODE_BACKSPACE);
      player.Click(kForm, 101);
    });
    player.Then(
        std::string("the box without ") + f.text,
        [] { return CPlayerDriver::Window(kBox) != nullptr; },
        [&, this, f] {
          boxes.emplace_back(CPlayerDriver::Text(kBox, kBoxTitle), CPlayerDriver::Text(kBox, kBoxText));
          EXPECT_NE(CPlayerDriver::Window(kForm), nullptr) << f.text;
          player.Click(kBox, kBoxClose);
        });
    player.Then(
        std::string("the form back for ") + f.text,
        [] { return !CPlayerDriver::Window(kBox) && CPlayerDriver::Window(kForm); },
        [this, f] {
          player.Click(kForm, f.id);
          player.Type(f.text);
        });
  }
  player.Do("save", [this] { player.Click(kForm, 101); });
  player.Then(
      "the details saved", [=] { return InState(12) && !CPlayerDriver::Window(kForm); },
      [this] { player.Click(kInfodesk, kInfodeskClose); });
  QuitFromTheLobby();
  EXPECT_EQ(RunOnline(), 1) << LastError();
  ASSERT_EQ(boxes.size(), fields.size());
  for (size_t i = 0; i < fields.size(); i++)
    EXPECT_EQ(boxes[i], std::make_pair(std::string("Your details"), std::string(fields[i].box)))
        << fields[i].id;
  // Nothing was saved but the last, whole form.
  const std::string log = ReadFile("up/UserProc.LOG");
  size_t saves = 0;
  for (size_t at = log.find("SetUserInfo = "); at != npos; at = log.find("SetUserInfo = ", at + 1))
    saves++;
  EXPECT_EQ(saves, 1u) << log;
}
