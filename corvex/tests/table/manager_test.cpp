// The link to the table-process manager: its texts taken apart within their length, and a
// hosted table against a stand-in manager in Python (manager_standin.py, on frame_codec.py).
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>

#include "corvex/tests/support/output.h"
#include "corvex/tests/table/table_fixture.h"
#include "std/table/processclient.h"

namespace {

using C = CScriptedClient;

// Turns each byte into two lowercase hex digits, high half first, so the byte "\xa3" becomes "a3";
// packets go to manager_standin.py on its command line in this form, and its log is compared in
// the same form.
std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string s;
  for (unsigned char b : bytes) {
    s += digits[b >> 4];
    s += digits[b & 15];
  }
  return s;
}

// The one byte between a packet's name and each of its data strings; a packet is built as name,
// kSep, string, kSep and so on.
const std::string kSep = "\xa3";

// Passes the exact size of the text, so a NUL inside it is handed over as data rather than ending
// it; the result is TakeText's, 1 when taken and 0 when a packet is still pending.
XLONG Take(CProcessClient& link, const std::string& text) {
  return link.TakeText(reinterpret_cast<const XUBYTE*>(text.data()),
                       static_cast<XULONG>(text.size()));
}

// Calls GetDataString until it gives null; each is copied as a C string, so a string ends at its
// first NUL.
std::vector<std::string> Strings(CProcessClient& link) {
  std::vector<std::string> all;
  while (const char* s = link.GetDataString()) all.push_back(s);
  return all;
}

// The file's lines without their newlines; a missing file gives an empty list.
std::vector<std::string> Lines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

// Each case uses a fresh link, so no case's pending packet or strings reach the next.
TEST(ProcessClientTexts, PacketsAndCommandsAreReadWithinTheirLength) {
  CGlobalsScope globals;
  struct Case {
    const char* what;
    std::string text;
    XLONG kind;
    std::vector<std::string> strings;
  };
  const std::string big(64 * 1024, 'x');
  const std::vector<Case> cases = {
      {"one string and its separator", "ServerMsg" + kSep + "Hello all" + kSep + std::string(1, '\0'),
       CProcessClient::PACKET_SERVER_MSG, {"Hello all"}},
      {"a last string without separator, no NUL", "RequestPermission" + kSep + "12" + kSep + "why",
       CProcessClient::PACKET_REQUEST_PERMISSION, {"12", "why"}},
      {"bytes after the NUL are not read", "UserQuit" + kSep + "5" + kSep + std::string(1, '\0') +
                                                "9" + kSep,
       CProcessClient::PACKET_USER_QUIT, {"5"}},
      {"no data", "RequestPending", CProcessClient::PACKET_REQUEST_PENDING, {}},
      {"an empty string", "RemoveCrashedUser" + kSep + kSep, CProcessClient::PACKET_REMOVE_CRASHED_USER,
       {""}},
      {"64 KB", "ServerMsg" + kSep + big, CProcessClient::PACKET_SERVER_MSG, {big}},
      {"unknown", "Hello" + kSep + "x" + kSep, CProcessClient::PACKET_NONE, {}},
      {"a command word with more after it", "DieYouBastards", CProcessClient::PACKET_NONE, {}},
  };
  // All case texts joined, each followed by the byte 0xff, become the manager fuzz target's seed.
  std::string seed;
  for (const Case& k : cases) {
    seed += k.text + "\xff";
    SCOPED_TRACE(k.what);
    CProcessClient link;
    EXPECT_EQ(Take(link, k.text), 1);
    EXPECT_EQ(link.GetPacket(), k.kind);
    EXPECT_EQ(Strings(link), k.strings);
    EXPECT_EQ(link.IsRunning(), 1);
  }
  CorvexFuzzSeed("manager", seed);
  // At most so many data strings.
  CProcessClient many;
  // One hundred data strings "0" to "99"; only MAX_DATA_STRINGS of them come back.
  std::string text = "ServerMsg";
  for (int i = 0; i < 100; i++) text += kSep + std::to_string(i);
  Take(many, text);
  EXPECT_EQ(many.GetPacket(), CProcessClient::PACKET_SERVER_MSG);
  EXPECT_EQ(Strings(many).size(), static_cast<size_t>(CProcessClient::MAX_DATA_STRINGS));

  // A second packet before the first was taken is dropped; the first stays whole.
  CProcessClient link;
  Take(link, "ServerMsg" + kSep + "first" + kSep);
  // The second text is refused while the first packet is unread, and the error names why.
  EXPECT_EQ(Take(link, "UserQuit" + kSep + "3" + kSep), 0);
  EXPECT_EQ(std::string(glb->error.GetError(nullptr)),
            "CProcessClient::GetPacket: Packet pending, unable to receive packet");
  EXPECT_EQ(link.GetPacket(), CProcessClient::PACKET_SERVER_MSG);
  EXPECT_EQ(Strings(link), std::vector<std::string>{"first"});
  // A packet is reported once; after its strings are read, nothing is pending.
  EXPECT_EQ(link.GetPacket(), CProcessClient::PACKET_NONE);

  // The raw commands, over their whole length.
  EXPECT_EQ(link.HasIncomingClient(), 0);
  // The command is followed by its NUL, as the case of a longer word shows that a match must cover
  // the whole word.
  Take(link, std::string("IncomingClient") + '\0');
  EXPECT_EQ(link.HasIncomingClient(), 1);
  // Without NUL, and ending the link, unlike "DieYouBastards" above, which leaves it running.
  Take(link, "DieYouBastard");
  EXPECT_EQ(link.IsRunning(), 0);
}

// Works in a new temporary directory, so "messages.log" is made here and holds only these two
// lines.
TEST(ProcessClientTexts, MessageLogLines) {
  CGlobalsScope globals;
  char dir[] = "/tmp/corvex-msglog-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string old = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  // An empty module name is logged as "Unknown Module".
  xTableMessageLog("", "text", 4);
  xTableMessageLog("TableId >> 7", std::string(20000, 'y').c_str(), 20000);
  const std::vector<std::string> lines = Lines("messages.log");
  struct stat st {};
  ASSERT_EQ(stat("messages.log", &st), 0);
  // Owner read and write only, since the log holds packet data.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::filesystem::current_path(old);
  std::filesystem::remove_all(dir);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(\d{8} \d{6} Unknown Module: text)")))
      << lines[0];
  // "YYYYMMDD HHMMSS" is 15, then a blank, "TableId >> 7" is 12, ": " is 2, then the 20000-byte
  // text cut to LOG_TEXT.
  EXPECT_EQ(lines[1].size(), 15 + 1 + 12 + 2 + static_cast<size_t>(CProcessClient::LOG_TEXT));
}

class ManagerTest : public AnnAndBobTest {
protected:
  void TearDown() override {
    // The pipe is closed here only if the test did not stop the manager itself.
    if (peer) pclose(peer);
    AnnAndBobTest::TearDown();
  }
  // Starts the stand-in with its actions; its port.
  XLONG StartManager(const std::vector<std::string>& actions) {
    const char* src = getenv("CORVEX_TEST_SRC");
    // The script's log is "manager.log", and each action is passed as its own argument.
    std::string command = "/usr/bin/python3 " + std::string(src ? src : ".") +
                          "/corvex/tests/table/manager_standin.py manager.log";
    for (const std::string& a : actions) command += " " + a;
    peer = popen(command.c_str(), "r");
    char line[32] = "";
    // The script's first line is its port; 0 when popen fails or nothing is printed.
    if (!peer || !fgets(line, sizeof(line), peer)) return 0;
    return atoi(line);
  }
  int StopManager() {
    // pclose gives the script's wait status, so 0 means it exited with 0 after playing every
    // action.
    const int status = pclose(peer);
    peer = nullptr;
    return status;
  }
  // Turns, a millisecond of real time apart (the link is real), until `done`.
  bool Until(const std::function<bool()>& done) {
    // At most 5000 turns of about a millisecond each; a failing turn ends the wait, and then done
    // alone decides.
    for (int i = 0; i < 5000; i++) {
      if (done()) return true;
      if (!Turn()) return done();
      const timespec ms{0, 1000000};
      nanosleep(&ms, nullptr);
    }
    return done();
  }
  FILE* peer = nullptr;
};

TEST_F(ManagerTest, AHostedTableReportsItselfAndServesItsManager) {
  // Sent below with a trailing NUL, but logged by the table without it.
  const std::string askText = "RequestPermission" + kSep + std::to_string(bob) + kSep + "let me in" + kSep;
  // Receive the table's id, send a server message and bob's join request, receive the owner's
  // answer, then send the stop command.
  const XLONG port = StartManager({"recv", "send:" + Hex("ServerMsg" + kSep + "Closing soon" + kSep),
                                   "send:" + Hex(askText + '\0'), "recv",
                                   "send:" + Hex(std::string("DieYouBastard") + '\0')});
  ASSERT_GT(port, 0);
  MakeTable();
  table->SetManagerPort(port);
  ASSERT_EQ(table->InitTable(TABLE_ID, 7, 0, 0), 1) << LastError();
  started = true;
  ASSERT_EQ(table->IsProcessLinkInUse(), 1);
  C& a = ClientOf(ann);
  a.AllocateSlot(0);
  Turn();
  // The owner is set only after ann has a seat, so that the join request goes to her.
  table->SetTableOwner(ann);

  // The manager's message reaches every client, and the join request the owner.
  ASSERT_TRUE(Until([&] { return a.Count(C::PLAYER, "ServerMsg") > 0; })) << LastError();
  ASSERT_TRUE(Until([&] { return a.Count(C::SLOT_ALLOC, "RequestId") > 0; })) << LastError();
  EXPECT_EQ(a.LastLong(C::SLOT_ALLOC, "RequestId", nullptr), static_cast<XLONG>(bob));
  EXPECT_EQ(table->GetPendingRequest(), bob);
  a.RequestAnswer(static_cast<XLONG>(bob), 1);
  // "DieYouBastard" follows the answer: the table ends normally.
  ASSERT_TRUE(Until([&] { return driver->lastResult == 0; }));
  EXPECT_EQ(LastError(),
            "CServerTableBase::ServerHandler: We aren't allowed to run by ProcessClient! NORMAL "
            "TERMINATION!");
  EXPECT_EQ(StopManager(), 0);
  // One line per packet the script received, its bytes in hex after "1 ", the trailing NUL
  // included.
  EXPECT_EQ(Lines("manager.log"),
            (std::vector<std::string>{
                "1 " + Hex(std::string("TableProcessID:7") + '\0'),
                "1 " + Hex("RequestAnswer" + kSep + std::to_string(bob) + kSep + "1" + kSep + '\0'),
            }));

  // Every packet after the id, both ways, in "messages.log" with today's date.
  int status = 0;
  // The date comes from the shell's date command, in the log's YYYYMMDD form.
  const std::vector<std::string> today = OutputLines("date +%Y%m%d", &status);
  ASSERT_EQ(today.size(), 1u);
  const std::vector<std::string> log = Lines("messages.log");
  ASSERT_EQ(log.size(), 4u);
  // "<<" marks packets from the manager and ">>" packets to it; the id sent first is not logged.
  const std::regex line(today[0] + R"( \d{6} TableId (<<|>>) 7: Data: .*)");
  for (const std::string& l : log) EXPECT_TRUE(std::regex_match(l, line)) << l;
  // Offset 16 skips the "YYYYMMDD HHMMSS " prefix, 8 + 1 + 6 + 1 characters.
  EXPECT_EQ(log[0].substr(16), "TableId << 7: Data: ServerMsg" + kSep + "Closing soon" + kSep);
  EXPECT_EQ(log[1].substr(16), "TableId << 7: Data: " + askText);
  EXPECT_EQ(log[2].substr(16),
            "TableId >> 7: Data: RequestAnswer" + kSep + std::to_string(bob) + kSep + "1" + kSep);
  EXPECT_EQ(log[3].substr(16), "TableId << 7: Data: DieYouBastard");
  struct stat st {};
  ASSERT_EQ(stat("messages.log", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(ManagerTest, BadIdsFromTheManagerChangeNothing) {
  // A number with letters after it, 4294967296 (one past 32 bits), and a negative id are each
  // ignored; only the plain id of ann acts.
  const XLONG port = StartManager(
      {"recv", "send:" + Hex("RemoveCrashedUser" + kSep + "12abc" + kSep),
       "send:" + Hex("UserQuit" + kSep + "4294967296" + kSep),
       "send:" + Hex("RemoveCrashedUser" + kSep + "-" + std::to_string(ann) + kSep),
       "send:" + Hex("UserQuit" + kSep + std::to_string(ann) + kSep), "recv"});
  ASSERT_GT(port, 0);
  MakeTable();
  table->SetManagerPort(port);
  ASSERT_EQ(table->InitTable(TABLE_ID, 7, 0, 0), 1) << LastError();
  started = true;
  C& a = ClientOf(ann);
  a.AllocateSlot(0);
  Turn();
  ASSERT_EQ(table->Seat(0)->userId, ann);
  // Only the last, a good id, has ann leave.
  ASSERT_TRUE(Until([&] { return a.Count(C::SLOT_ALLOC, "Exit") > 0; })) << LastError();
  // No bad RemoveCrashedUser id put anyone on the crashed list.
  EXPECT_TRUE(table->crashed.empty());
  // The manager heard that she left, then closed the link: the table ends.
  EXPECT_TRUE(Until([&] { return driver->lastResult == 0; }));
  EXPECT_EQ(StopManager(), 0);
  EXPECT_EQ(Lines("manager.log"),
            (std::vector<std::string>{
                "1 " + Hex(std::string("TableProcessID:7") + '\0'),
                "1 " + Hex("UserLeft" + kSep + std::to_string(ann) + kSep + '\0'),
            }));
}

TEST_F(ManagerTest, NoManagerNoTable) {
  MakeTable();
  // With no listener the table's link cannot open, so InitTable returns 0.
  table->SetManagerPort(1);  // nobody listens there
  EXPECT_EQ(table->InitTable(TABLE_ID, 7, 0, 0), 0);
  EXPECT_NE(LastError().find("CServerTableBase::Init: Processclient initialize failed!"),
            std::string::npos)
      << LastError();
  started = true;
}
