// The chat client: what it sends, what it makes of the server's records, its local commands and
// caps, over a stand-in chat server of the test's own on 127.0.0.1.
#include <filesystem>
#include <string>
#include <vector>

#include "corvex/platform/testing/answers.h"
#include "corvex/startup/dynamiclibrary.h"
#include "corvex/tests/client/chat_support.h"
#include "corvex/tests/support/fixture.h"
#include "std/main/chatclient.h"
#include "std/main/cmdstring.h"

namespace {

using Strings = std::vector<std::string>;

// The length is passed explicitly so NUL bytes inside the data are kept; DecodeRecords relies on
// those NULs to find where each text record ends.
std::string Bytes(const XUBYTE* data, XLONG size) {
  return std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
}

// The lines waiting to be sent, each as the text of its 17 record after a 16 record of 0.
Strings Outgoing(CChatClient& chat) {
  Strings out;
  CLList* list = chat.GetOutgoing();
  for (list->First(); list->Exists(); list->Next()) {
    const CCmdString* s = static_cast<CCmdString*>(list->Get());
    // A queued line must decode to exactly two records, "16:0" then "17:<text>". Anything else,
    // such as an extra record or a different first record, shows up as "malformed" in place of the
    // text.
    const Strings records = DecodeRecords(Bytes(s->GetData(), s->GetLength()));
    if (records.size() != 2 || records[0] != "16:0" || records[1].rfind("17:", 0) != 0)
      out.push_back("malformed");
    else
      out.push_back(records[1].substr(3));
  }
  return out;
}

// The text lines, each as "<kind>|<text>".
Strings Lines(CChatClient& chat) {
  Strings out;
  CLList* list = chat.GetTextLines();
  for (list->First(); list->Exists(); list->Next()) {
    const char* line = static_cast<const char*>(list->Get());
    // The first byte of each stored line is its kind, printed as a number, and the text follows
    // it. For example, a line received through LineRecord(1, "note") is stored as the byte 1 then
    // "note", and reads back as "1|note".
    out.push_back(std::to_string(static_cast<unsigned char>(line[0])) + "|" + (line + 1));
  }
  return out;
}

Strings List(CLList* list) {
  Strings out;
  // A null list gives an empty vector, so a null "no change" answer from GetUserList(1) can be
  // compared like an empty list.
  if (!list) return out;
  for (list->First(); list->Exists(); list->Next())
    out.push_back(static_cast<const char*>(list->Get()));
  return out;
}

std::string Take(CChatClient& chat) {
  // GetNewLine hands over an array that the caller frees with delete[]. A null result becomes
  // "(none)" so the tests can compare plain strings.
  char* line = chat.GetNewLine();
  std::string s = line ? line : "(none)";
  delete[] line;
  return s;
}

// A server message as the client receives it.
void Receive(CChatClient& chat, const std::string& bytes) {
  // The message is stored and then parsed without any socket, so records reach the client with no
  // server at all.
  chat.TakeMessage(bytes.data(), static_cast<XLONG>(bytes.size()));
  chat.ProcessReceived();
}

std::string LineRecord(XUBYTE kind, const std::string& text) {
  // A line record is byte 128, the kind byte, the text and a closing NUL. For example,
  // LineRecord(0, "hi") is the five bytes 80 00 68 69 00; TextRecord drops the kind byte.
  return std::string("\x80") + static_cast<char>(kind) + text + '\0';
}
std::string TextRecord(XUBYTE code, const std::string& text) {
  return static_cast<char>(code) + text + '\0';
}

class ChatClientTest : public CorvexTest {
protected:
  void SetUp() override {
    CorvexTest::SetUp();
    // Sockets are used by both the client and the Listener inside ChatStandIn, so the comm layer
    // must be up before any test body runs.
    ASSERT_EQ(CommBaseStartup(), 1);
  }
  void TearDown() override {
    // The client and the stand-in go while the framework is still up.
    owned.reset();
    ownedServer.reset();
    CommBaseExit();
    CorvexTest::TearDown();
  }
  // The client started against the stand-in, its link up and taken by the stand-in.
  void Up() {
    ASSERT_EQ(chat.Startup("127.0.0.1", server.Port()), 1) << LastError();
    ASSERT_TRUE(server.Accept());
    ASSERT_TRUE(Until([&] {
      // The connect is non-blocking: the handler is driven each turn until the link reports itself
      // connected.
      if (!chat.IsConnected()) chat.GetLink()->NonBlockedConnectHandler();
      return chat.IsConnected() != 0;
    }));
  }
  // Runs the client and the stand-in until `n` frames have arrived.
  std::vector<std::string> Sent(size_t n) {
    // Until's result is not checked here; a short list of frames shows up as a failed comparison
    // in the caller instead.
    Until([&] {
      chat.Ticker();
      server.Read();
      return server.frames.size() >= n;
    });
    return server.TakeData();
  }
  // The text of each 17 record the stand-in received in `n` frames.
  Strings SentLines(size_t n) {
    Strings out;
    for (const std::string& data : Sent(n)) {
      const Strings records = DecodeRecords(data);
      // On the wire each frame carries three records: 16 with 0, the 17 text, and a closing code
      // 0. Anything else is reported as "malformed".
      out.push_back(records.size() == 3 && records[0] == "16:0" && records[2] == "0" &&
                            records[1].rfind("17:", 0) == 0
                        ? records[1].substr(3)
                        : "malformed");
    }
    return out;
  }

  // Members are built in declaration order, so both unique_ptrs exist before the references below
  // bind to them. If the references were declared first, they would bind through null pointers.
  std::unique_ptr<ChatStandIn> ownedServer = std::make_unique<ChatStandIn>();
  std::unique_ptr<CChatClient> owned = std::make_unique<CChatClient>();
  ChatStandIn& server = *ownedServer;
  CChatClient& chat = *owned;
};

TEST_F(ChatClientTest, LinesGoOutAsOneRawFrameOfCommandStringRecords) {
  // Before the link is up nothing is queued.
  ASSERT_EQ(chat.Startup("127.0.0.1", server.Port()), 1) << LastError();
  EXPECT_EQ(Lines(chat), (Strings{"1|Chat client v1.0 initialized...", "1|"}));
  EXPECT_EQ(chat.GetPort(), server.Port());
  EXPECT_EQ(chat.Connect(7, "ann", "de", 1, 1), 0);
  EXPECT_TRUE(Outgoing(chat).empty());
  ASSERT_TRUE(server.Accept());
  // Retried each turn until the link is up. The fourth argument of 1 also brings the "/join Lobby"
  // frame seen below.
  ASSERT_TRUE(Until([&] { return chat.Connect(7, "ann", "de", 1, 0) == 1; })) << LastError();

  ASSERT_EQ(chat.SendLine("hi", 0), 1);
  const std::vector<std::string> frames = [&] {
    Until([&] {
      chat.Ticker();
      server.Read();
      return server.frames.size() >= 3;
    });
    return server.frames;
  }();
  ASSERT_EQ(frames.size(), 3u);
  // Worked size: the data is 10 bytes (10 00 00 00 00, then 11 68 69 00, then 00), so the whole
  // size is 12 + 10 = 22 = 0x16 in the header's last four bytes.
  EXPECT_EQ(HexOf(frames[2]),
            "50 43 4B 54 01 00 00 00 00 00 00 16 10 00 00 00 00 11 68 69 00 00");
  // Clearing the frames means SentLines(1) below counts only the frame that JoinChannel sends.
  server.frames.clear();
  std::vector<Strings> records;
  for (const std::string& f : frames) records.push_back(DecodeRecords(f.substr(12)));
  EXPECT_EQ(records, (std::vector<Strings>{{"16:0", "17:/connect \"ann\" \"de\"", "0"},
                                           {"16:0", "17:/join Lobby", "0"},
                                           {"16:0", "17:hi", "0"}}));
  ASSERT_EQ(chat.JoinChannel("Lobby"), 1);
  EXPECT_EQ(SentLines(1), (Strings{"/join Lobby"}));
}

TEST_F(ChatClientTest, ConnectRefusesQuotesAndNeedsADisplayName) {
  Up();
  struct Case {
    const char* display;
    const char* second;
    std::string error;
  } cases[] = {{"a\"b", "de", "CChatClient::Connect: the display name holds a quote mark"},
               {"ann", "d\"e", "CChatClient::Connect: the second name holds a quote mark"},
               {"", "de", ""},
               {nullptr, "de", ""}};
  for (const Case& c : cases) {
    xGetErrorObject()->Clear();
    // Every case must be refused. The empty and null display names are refused without a
    // particular error text being checked.
    EXPECT_EQ(chat.Connect(1, c.display, c.second, 1, 1), 0);
    if (!c.error.empty()) {
      EXPECT_EQ(LastError(), c.error);
    }
    // Checked for every case: no error text may echo the second name's contents.
    EXPECT_EQ(LastError().find("d\"e"), std::string::npos);
  }
  EXPECT_TRUE(Outgoing(chat).empty());
  // Without a second name the line still has its two quoted fields.
  ASSERT_EQ(chat.Connect(1, "ann", nullptr, 0, 1), 1);
  EXPECT_EQ(Outgoing(chat), (Strings{"/connect \"ann\" \"\""}));
}

TEST_F(ChatClientTest, SendLineRunsLocalCommandsAndQueuesTheRest) {
  const std::string longLine(1100, 'x');
  struct Step {
    std::string line;
    XLONG commands;
    XLONG result;
    Strings sent;    // texts queued for the server
    Strings lines;   // local reports added
    Strings ignore;  // the ignore list afterwards
  } steps[] = {
      {"hello all", 0, 1, {"hello all"}, {}, {}},
      {"/join x", 0, 1, {" join x"}, {}, {}},
      {"/join x", 1, 1, {"/join x"}, {}, {}},
      {"/IGNORE bob", 0, 1, {}, {"1|\"bob\" added to the ignore list"}, {"bob"}},
      {"/IGNORE bob", 0, 0, {}, {"1|\"bob\" is allready in the ignore list"}, {"bob"}},
      {"/ignore \"Mr X\"", 1, 1, {}, {"1|\"Mr X\" added to the ignore list"}, {"bob", "Mr X"}},
      {"/ignore", 0, 0, {}, {}, {"bob", "Mr X"}},
      {"/ignore   ", 0, 0, {}, {}, {"bob", "Mr X"}},
      {"/listignores", 0, 1, {},
       {"1|People on the ignore list", "1|", "1| bob", "1| Mr X", "1|", "1|Total : 2", "1|"},
       {"bob", "Mr X"}},
      {"/unignore carl", 0, 0, {}, {"1|Unable to find \"carl\""}, {"bob", "Mr X"}},
      {"/UnIgnore bob", 0, 1, {}, {"1|Removed \"bob\" from the ignore list"}, {"Mr X"}},
      {"", 0, 0, {}, {}, {"Mr X"}},
      {longLine, 0, 0, {}, {}, {"Mr X"}},
  };
  for (const Step& s : steps) {
    // Only the report lines added by this step are compared. ClearLists at the end of each step
    // empties the queued and text lines but keeps the ignore list, as its last column shows.
    const size_t before = Lines(chat).size();
    xGetErrorObject()->Clear();
    EXPECT_EQ(chat.SendLine(s.line.c_str(), s.commands), s.result) << s.line;
    EXPECT_EQ(Outgoing(chat), s.sent) << s.line;
    const Strings all = Lines(chat);
    EXPECT_EQ(Strings(all.begin() + static_cast<long>(before), all.end()), s.lines) << s.line;
    EXPECT_EQ(List(chat.GetIgnoreList()), s.ignore) << s.line;
    chat.ClearLists();
  }
  // The line that does not fit is refused whole, with the command string's text.
  EXPECT_EQ(chat.SendLine(longLine.c_str(), 0), 0);
  // The error text comes from the command string itself, not from the chat client.
  EXPECT_EQ(LastError(), "No space left for command data in CCmdString::AddCommand");
  // The longest line that fits with its closing code: 5 + 1 + 1015 + 1 + 1 = 1023 bytes, and a
  // command string stays below its 1024.
  EXPECT_EQ(chat.SendLine(std::string(1015, 'y').c_str(), 0), 1);
  // One more byte makes 1024 and is refused, so only the 1015-byte line stays queued.
  EXPECT_EQ(chat.SendLine(std::string(1016, 'y').c_str(), 0), 0);
  EXPECT_EQ(Outgoing(chat).size(), 1u);
}

TEST_F(ChatClientTest, IgnoreAndUnignoreGoThroughTheLocalCommand) {
  // Ignore returns 1 when the list changes. It returns 0 for a name already listed or one holding
  // a quote mark, and Unignore returns 0 for a name not listed. Each change adds a report line.
  EXPECT_EQ(chat.Ignore("ann"), 1);
  EXPECT_EQ(chat.IsIgnored("ann"), 1);
  EXPECT_EQ(chat.Ignore("ann"), 0);
  EXPECT_EQ(chat.Ignore("Mr X"), 1);
  EXPECT_EQ(chat.Ignore("a\"b"), 0);
  EXPECT_EQ(LastError(), "CChatClient::Ignore: the name holds a quote mark");
  EXPECT_EQ(chat.Unignore("nobody"), 0);
  EXPECT_EQ(chat.Unignore("Mr X"), 1);
  EXPECT_EQ(List(chat.GetIgnoreList()), (Strings{"ann"}));
  EXPECT_TRUE(Outgoing(chat).empty());  // the list is this side's own
  EXPECT_EQ(Lines(chat), (Strings{"1|\"ann\" added to the ignore list",
                                  "1|\"Mr X\" added to the ignore list",
                                  "1|Removed \"Mr X\" from the ignore list"}));
}

TEST_F(ChatClientTest, SavelogWritesEveryLineIntoTheUsersFolderOnlyAndAsksBeforeReplacing) {
  // The user's own folder.
  const std::string config = dir + "/config";
  // Pointing the user's config folder into the test's own dir makes the save land under dir. The
  // path that is checked is that folder, the program's subfolder, then the file name.
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  const std::string saved = config + "/ORLA_Casino/chat.txt";
  // Three received lines, one of them empty and of kind 1. The file holds each line's text
  // followed by a newline, so the empty line becomes a bare "\n", and "%n%n%s" is written
  // literally.
  Receive(chat, LineRecord(0, "<ann> hi") + LineRecord(0, "%n%n%s") + LineRecord(1, ""));
  ASSERT_EQ(chat.SendLine("/savelog chat.txt", 0), 1);
  EXPECT_EQ(ReadFile(saved), std::string("<ann> hi\n%n%n%s\n\n"));
  EXPECT_EQ(Lines(chat).back(), "1|Log file saved to \"" + saved + "\"");
  EXPECT_FALSE(std::filesystem::exists("chat.txt"));

  // Nothing but a plain file name: no folder of the player's choosing, no path out.
  WriteFile("mine.txt", "the player's own file");
  const std::string refused =
      "1|Unable to save log file: give a file name of letters, digits, \".\", \"_\" or \"-\"";
  const std::string absolute = "/savelog " + dir + "/abs.txt";
  // Refused in turn: a folder part, a step up to the parent, ".." alone, an absolute path, no name
  // at all, and a character outside the allowed set. Each returns 0 and adds the same report.
  for (const std::string& bad : {std::string("/SAVELOG missing/chat.txt"),
                                 std::string("/savelog ../mine.txt"), std::string("/savelog .."),
                                 absolute, std::string("/savelog"), std::string("/savelog a;b")}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(chat.SendLine(bad.c_str(), 0), 0);
    EXPECT_EQ(Lines(chat).back(), refused);
  }
  EXPECT_FALSE(std::filesystem::exists("missing"));
  EXPECT_FALSE(std::filesystem::exists(dir + "/abs.txt"));
  EXPECT_EQ(ReadFile("mine.txt"), "the player's own file");

  // A file of that name stays unless the player says to replace it.
  const std::string first = ReadFile(saved);
  // The answer given to the replace question: 0 keeps the file and 1 replaces it.
  xTestSetYesNoAnswer(0);
  EXPECT_EQ(chat.SendLine("/savelog chat.txt", 0), 0);
  EXPECT_EQ(Lines(chat).back(), "1|The log was not saved: \"" + saved + "\" exists");
  EXPECT_EQ(ReadFile(saved), first);
  xTestSetYesNoAnswer(1);
  EXPECT_EQ(chat.SendLine("/savelog chat.txt", 0), 1);
  EXPECT_NE(ReadFile(saved), first);
  // The replacing save starts with the earlier contents because the text lines were never cleared;
  // the new file holds the old lines followed by the later reports.
  EXPECT_EQ(ReadFile(saved).rfind(first, 0), 0u);

  // Another spelling of the name finds the same file: the question's answer and the report name
  // the file that is replaced, not one that would stand beside it.
  xTestSetYesNoAnswer(0);
  // The upper-case name resolves to the existing lower-case file, so the report names that file's
  // path.
  EXPECT_EQ(chat.SendLine("/savelog CHAT.TXT", 0), 0);
  EXPECT_EQ(Lines(chat).back(), "1|The log was not saved: \"" + saved + "\" exists");
  xTestSetYesNoAnswer(1);
  EXPECT_EQ(chat.SendLine("/savelog CHAT.TXT", 0), 1);
  EXPECT_EQ(Lines(chat).back(), "1|Log file saved to \"" + saved + "\"");
  xTestSetYesNoAnswer(-1);
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_TRUE(Outgoing(chat).empty());
}

// Other players' lines are written as printable text only: their control bytes (a terminal's
// escape, a bell, a carriage return) never reach the file; tabs become blanks.
TEST_F(ChatClientTest, SavelogWritesPrintableTextOnly) {
  const std::string config = dir + "/config";
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  // Expected result: the escape byte, bell, carriage return, 0x7f and 0x85 are dropped, the tab
  // becomes a blank, and 0xe9 stays. So "<bob> a\rb\tc\x7f\x85d" is saved as "<bob> ab cd". The
  // literal is split before "d" so that "\x85d" is not read as one hex escape.
  Receive(chat, LineRecord(0, "<ann> \x1b[2Jred\x07") +
                    LineRecord(0,
                               "<bob> a\rb\tc\x7f\x85"
                               "d") +
                    LineRecord(0, "<cy> caf\xe9"));
  ASSERT_EQ(chat.SendLine("/savelog clean.txt", 0), 1);
  EXPECT_EQ(ReadFile(config + "/ORLA_Casino/clean.txt"),
            std::string("<ann> [2Jred\n<bob> ab cd\n<cy> caf\xe9\n"));
  unsetenv("XDG_CONFIG_HOME");
}

TEST_F(ChatClientTest, ReceivedRecordsBecomeLinesAndUsers) {
  const std::string fifty(50, 'n'), fortyNine(49, 'n');
  struct Case {
    const char* what;
    Strings ignore;
    std::string bytes;
    Strings lines;
    Strings users;
    bool changed;
  } cases[] = {
      {"lines of both kinds", {}, LineRecord(0, "<ann> hi") + LineRecord(1, "note"),
       {"0|<ann> hi", "1|note"}, {}, false},
      {"an ignored prefix drops", {"an"}, LineRecord(0, "<ann> hi") + LineRecord(0, "<bob> yo"),
       {"0|<bob> yo"}, {}, false},
      {"another ignored name keeps", {"bob"}, LineRecord(0, "<ann> hi"), {"0|<ann> hi"}, {}, false},
      {"129 skips its byte, stray bytes skipped",
       {},
       std::string("\x81\x80") + "\x05\x7f" + LineRecord(0, "x"),
       {"0|x"},
       {},
       false},
      {"130 takes names ended by a bar", {}, TextRecord(130, "a<x<Lobby|b<x<3|c"), {},
       {"a<x<Lobby", "b<x<3"}, true},
      {"130 skips empty names", {}, TextRecord(130, "||a|"), {}, {"a"}, true},
      {"130 replaces, 131 adds", {}, TextRecord(130, "a|") + TextRecord(131, "b|c|a|"), {},
       {"a", "b", "c", "a"}, true},
      {"132 once per name", {}, TextRecord(132, "ann<1") + TextRecord(132, "ann<2"), {},
       {"ann<1"}, true},
      {"132 names of 1 to 49", {},
       TextRecord(132, "") + TextRecord(132, "<x") + TextRecord(132, fifty + "<x") +
           TextRecord(132, fortyNine + "<x"),
       {}, {fortyNine + "<x"}, true},
      {"133 removes every equal entry", {},
       TextRecord(131, "a<1|b|a<1|a<2|") + TextRecord(133, "a<1"), {}, {"b", "a<2"}, true},
      {"133 of an unlisted entry", {}, TextRecord(133, "z"), {}, {}, false},
      {"a text without its NUL ends the walk", {},
       LineRecord(0, "kept") + std::string("\x80\x00open", 6) , {"0|kept"}, {}, false},
      {"a line record cut after its code", {}, std::string("\x80"), {}, {}, false},
      {"outside text is no format", {}, LineRecord(0, "%n%n%s"), {"0|%n%n%s"}, {}, false},
  };
  for (const Case& c : cases) {
    CorvexFuzzSeed("chat", c.bytes);
    CChatClient fresh;
    for (const std::string& name : c.ignore) ASSERT_EQ(fresh.Ignore(name.c_str()), 1);
    // Clearing drops the ignore reports, so the lines hold only what the received bytes produced.
    fresh.ClearLists();
    Receive(fresh, c.bytes);
    EXPECT_EQ(Lines(fresh), c.lines) << c.what;
    EXPECT_EQ(List(fresh.GetUserList(0)), c.users) << c.what;
    // GetUserList(1) returns a list only when the last message changed the users.
    EXPECT_EQ(fresh.GetUserList(1) != nullptr, c.changed) << c.what;
  }
}

TEST_F(ChatClientTest, TheUserListAnswersOncePerChange) {
  EXPECT_EQ(chat.GetUserList(1), nullptr);
  Receive(chat, TextRecord(130, "a|b|"));
  EXPECT_EQ(List(chat.GetUserList(1)), (Strings{"a", "b"}));
  EXPECT_EQ(chat.GetUserList(1), nullptr);
  Receive(chat, TextRecord(132, "a"));  // listed already: no change
  EXPECT_EQ(chat.GetUserList(1), nullptr);
  Receive(chat, TextRecord(133, "a"));
  EXPECT_EQ(List(chat.GetUserList(1)), (Strings{"b"}));
  EXPECT_EQ(List(chat.GetUserList(0)), (Strings{"b"}));
  EXPECT_EQ(chat.GetUserList(1), nullptr);
  // Emptying the lists leaves the users and the ignore list.
  chat.Ignore("x");
  chat.ClearLists();
  EXPECT_EQ(List(chat.GetUserList(0)), (Strings{"b"}));
  EXPECT_EQ(chat.IsIgnored("x"), 1);
}

TEST_F(ChatClientTest, LinesHistoryAndChannelNamesAreBounded) {
  for (int i = 1; i <= 101; i++) Receive(chat, LineRecord(0, "line " + std::to_string(i)));
  ASSERT_EQ(chat.GetTextLines()->GetNumNodes(), 100);
  EXPECT_EQ(Take(chat), "line 2");
  for (int i = 3; i <= 25; i++) EXPECT_EQ(Take(chat), "line " + std::to_string(i));
  Strings history = List(chat.GetHistory());
  ASSERT_EQ(history.size(), 20u);
  EXPECT_EQ(history.front(), "line 6");
  EXPECT_EQ(history.back(), "line 25");
  chat.ClearLists();
  EXPECT_EQ(Take(chat), "(none)");
  EXPECT_EQ(chat.GetHistory()->GetNumNodes(), 0);

  // A channel name must be 1 to 50 characters long. Refused names queue nothing.
  EXPECT_EQ(chat.JoinChannel(""), 0);
  EXPECT_EQ(chat.JoinChannel(nullptr), 0);
  EXPECT_EQ(chat.JoinChannel(std::string(51, 'c').c_str()), 0);
  EXPECT_TRUE(Outgoing(chat).empty());
  EXPECT_EQ(chat.JoinChannel(std::string(50, 'c').c_str()), 1);
  EXPECT_EQ(Outgoing(chat), (Strings{"/join " + std::string(50, 'c')}));
}

TEST_F(ChatClientTest, ALostLinkStaysDown) {
  Up();
  ASSERT_EQ(chat.Ticker(), 1);
  server.Close();
  EXPECT_TRUE(Until([&] { return chat.Ticker() == 0; }));
  // Nobody dials again: the listener sees no second client, and every turn stays 0.
  for (int i = 0; i < 20; i++) EXPECT_EQ(chat.Ticker(), 0);
  XSOCKET again = INVALID_SOCKET;
  TSockAddr peer{};
  XLONG flag = 0;
  // A single poll of the listener; a flag of 0 means no second connection arrived.
  xNonBlockedListenHandler(server.listener.sock, again, peer, server.listener.listening, flag,
                           nullptr);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(chat.SendLine("after", 0), 1);  // queued, never sent
  // With the link down, Connect returns 0 while SendLine still queues and returns 1.
  EXPECT_EQ(chat.Connect(1, "ann", "de", 0, 0), 0);
}

TEST_F(ChatClientTest, AServerThatRefusesLeavesTheClientDown) {
  XUWORD closed = 0;
  {
    // The listener goes out of scope here, so its port is closed and the client's connect is
    // refused.
    Listener gone;
    closed = gone.addr.port;
  }
  ASSERT_EQ(chat.Startup("127.0.0.1", closed), 1) << LastError();
  // Until's result is not checked; the loop below holds the client to 0 on every turn.
  Until([&] { return chat.Connect(1, "ann", "de", 1, 0) == 0 && !chat.IsConnected(); }, 200);
  for (int i = 0; i < 5; i++) {
    EXPECT_EQ(chat.Connect(1, "ann", "de", 1, 0), 0);
    EXPECT_EQ(chat.Ticker(), 0);
  }
  EXPECT_TRUE(Outgoing(chat).empty());
}

TEST_F(ChatClientTest, AHostileServerIsHeldToTheCaps) {
  Up();
  chat.ClearLists();
  xGetErrorObject()->Clear();
  // Over the command string's size: refused with its text, nothing taken.
  server.Send(LineRecord(0, std::string(1022, 'x')));  // 1025 bytes
  EXPECT_TRUE(Until([&] {
    chat.Ticker();
    return chat.GetLink()->NumRecvQuePackets() == 0 && !LastError().empty();
  }));
  EXPECT_EQ(LastError(), "No space left for command in CCmdString:SetCmdString");
  // A line record that runs to the end of a full message without its NUL.
  server.Send(LineRecord(0, "first") + "\x80" + '\0' + std::string(1024 - 10, 'y'));
  // Ten thousand names that differ, in messages of up to 1024 bytes.
  std::string message;
  int messages = 0;
  for (int i = 0; i < 10000; i++) {
    const std::string record = TextRecord(132, "u" + std::to_string(i) + "<x");
    // The 132 records are packed into messages of at most 1024 bytes. The 10000 distinct names
    // exceed the user cap.
    if (message.size() + record.size() > 1024) {
      server.Send(message);
      messages++;
      message.clear();
    }
    message += record;
  }
  // The final line marks the end of the flood: once it is shown, every earlier message has been
  // handled.
  server.Send(message + LineRecord(0, "%n%n%s"));
  EXPECT_TRUE(Until([&] {
    server.Read();
    chat.Ticker();
    return !Lines(chat).empty() && Lines(chat).back() == "0|%n%n%s";
  }, 20000));
  EXPECT_EQ(Lines(chat), (Strings{"0|first", "0|%n%n%s"}));
  EXPECT_EQ(chat.GetUserList(0)->GetNumNodes(), CChatClient::DEFAULT_MAX_USERS);
  // Past the cap each new name is dropped with this error, and the link is not closed.
  EXPECT_EQ(LastError(), "CChatClient: the user list holds 4096 entries, a new one is dropped");
  EXPECT_EQ(chat.Ticker(), 1);  // the link stays up
}

TEST_F(ChatClientTest, TheUserCapIsAField) {
  chat.SetMaxUsers(2);
  // With a cap of 2, code 131 adds "a" and "b" and then drops "c", and 132 drops "d". The later
  // 130 replaces the whole list, so it becomes "e".
  Receive(chat, TextRecord(131, "a|b|c|") + TextRecord(132, "d"));
  EXPECT_EQ(List(chat.GetUserList(0)), (Strings{"a", "b"}));
  Receive(chat, TextRecord(130, "e|"));
  EXPECT_EQ(List(chat.GetUserList(0)), (Strings{"e"}));
}

TEST_F(ChatClientTest, TheSecondNameGoesOnlyIntoTheConnectLine) {
  const std::string secret = "acct-7Qz-secret";
  // Standard output and error are captured so the test can check that the marker string never
  // appears in them.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  Up();
  ASSERT_EQ(chat.Connect(1, "ann", secret.c_str(), 1, 1), 1);
  ASSERT_EQ(SentLines(2), (Strings{"/connect \"ann\" \"" + secret + "\"", "/join Lobby"}));
  chat.Ticker();
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(out.find(secret), std::string::npos);
  EXPECT_EQ(err.find(secret), std::string::npos);
  EXPECT_EQ(LastError().find(secret), std::string::npos);
  for (const std::string& line : Lines(chat)) EXPECT_EQ(line.find(secret), std::string::npos);
  // Every regular file under the working dir is searched for the marker, and no LOG.LOG may be
  // created.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(".")) {
    if (!entry.is_regular_file()) continue;
    EXPECT_EQ(ReadFile(entry.path().string()).find(secret), std::string::npos) << entry.path();
  }
  EXPECT_FALSE(std::filesystem::exists("LOG.LOG"));
}

TEST_F(ChatClientTest, APlugInDrivesTheHostsClientThroughItsOwnCopy) {
  Receive(chat, LineRecord(0, "<ann> welcome"));
  const char* text = nullptr;
  const XLONG id = LoadDynamicLibrary("plug_chat", XDYNLIB_INHERIT, &text);
  ASSERT_NE(id, 0) << (text ? text : "");
  typedef XLONG (*TMain)(XULONG, XULONG, void*, void*, const char*, void*, void*, XULONG);
  // The entry is looked up by name and cast to the signature declared above. The host's client is
  // passed as the third argument.
  auto entry = reinterpret_cast<TMain>(GetLibraryFunction(id, "xMain", &text));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry(7, 1003, &chat, nullptr, "ann", nullptr, nullptr, 0), 1);
  EXPECT_EQ(FreeDynamicLibrary(id, &text), 1);
  // What the module did is in the program's object, and the module is gone.
  EXPECT_EQ(Outgoing(chat), (Strings{"/join 1003", " wave from the table"}));
  EXPECT_EQ(List(chat.GetHistory()), (Strings{"<ann> welcome"}));
  EXPECT_EQ(chat.GetTextLines()->GetNumNodes(), 0);
}

}  // namespace
