// The client program's parts, case by case: the server's raw packets, the infodesk's entries
// and pages, the player pictures' places and the games list.
#include <climits>
#include <cstring>

#include "corvex/tests/client/mainclient_fixture.h"
#include "corvex/tests/support/output.h"
#include "std/main/gameslist.h"
#include "std/main/infodesk.h"
#include "std/main/machineinfo.h"
#include "std/main/playericons.h"
#include "std/main/servermsg.h"

namespace {

// A value-initialised record, so each case starts with pending 0 and empty title and text.
TServerMessage Fresh() {
  TServerMessage m{};
  return m;
}

// Concatenates the parts in order; parts built with an explicit length keep their embedded NUL
// bytes.
std::string Bytes(std::initializer_list<std::string> parts) {
  std::string all;
  for (const std::string& p : parts) all += p;
  return all;
}

// Stores the payload as a fuzz seed under "servermsg", then parses it with its full length, so
// embedded NULs count.
TRawPayload Read(const std::string& payload, TServerMessage* m) {
  CorvexFuzzSeed("servermsg", payload);
  return ReadRawPayload(reinterpret_cast<const XUBYTE*>(payload.data()),
                        static_cast<XULONG>(payload.size()), m);
}

}  // namespace

TEST(ServerMessageTest, PingIsAnsweredAndOtherRawTextsStayOnTheLink) {
  TServerMessage m = Fresh();
  // Only the five bytes "Ping" plus its terminating NUL are a ping; the bare four bytes, trailing
  // bytes after the NUL, a longer word, an empty payload or a short "Ms" are all other.
  EXPECT_EQ(Read(std::string("Ping", 5), &m), RAW_PING);
  EXPECT_EQ(Read("Ping", &m), RAW_OTHER);
  EXPECT_EQ(Read(std::string("Ping\0x", 6), &m), RAW_OTHER);
  EXPECT_EQ(Read("PingPong", &m), RAW_OTHER);
  EXPECT_EQ(Read("", &m), RAW_OTHER);
  EXPECT_EQ(Read("Ms", &m), RAW_OTHER);
  // No raw text here is a message, so the record is never marked pending.
  EXPECT_EQ(m.pending, 0u);
}

TEST(ServerMessageTest, MessagesAreReadWithinTheirPayload) {
  struct TCase {
    std::string payload;
    TRawPayload kind;
    XULONG pending;
    XUBYTE state, boxKind;
    std::string title, text;
  };
  const std::string sep("\x01", 1);
  // A message payload is "Msg", a state byte, a kind byte, the title up to a 0x01 separator, one
  // skipped byte, then the text; the record is pending only once both header bytes are read.
  const TCase cases[] = {
      // Too short for the state and kind: consumed, nothing read.
      {"Msg", RAW_MSG, 0, 0, 0, "", ""},
      {"Msg\x02", RAW_MSG, 0, 0, 0, "", ""},
      {Bytes({"Msg", std::string("\x02\x03", 2)}), RAW_MSG, 1, 2, 2, "",
       "Unable to extract server msg"},
      {Bytes({"Msg", std::string("\x02\x03", 2), "Hello", sep, "-", "World"}), RAW_MSG, 1, 2, 2,
       "Hello", "World"},
      // Titles keep at most 999 bytes.
      {Bytes({"Msg", std::string("\x00\x01", 2), std::string(999, 'a'), sep, "-", "t"}), RAW_MSG, 1,
       0, 0, std::string(999, 'a'), "t"},
      {Bytes({"Msg", std::string("\x00\x01", 2), std::string(1000, 'a'), sep, "-", "t"}), RAW_MSG,
       1, 0, 0, std::string(999, 'a'), "t"},
      {Bytes({"Msg", std::string("\x00\x01", 2), std::string(2000, 'a'), sep, "-", "t"}), RAW_MSG,
       1, 0, 0, std::string(999, 'a'), "t"},
      // A separator at the end, or with only the skipped byte after it: no text.
      {Bytes({"Msg", std::string("\x00\x01", 2), "Title", sep}), RAW_MSG, 1, 0, 0, "Title", ""},
      {Bytes({"Msg", std::string("\x00\x01", 2), "Title", sep, "x"}), RAW_MSG, 1, 0, 0, "Title",
       ""},
      {Bytes({"Msg", std::string("\x00\x01", 2), "Title"}), RAW_MSG, 1, 0, 0, "Title",
       "Unable to extract server msg"},
      // Kind bytes: one less, wrapping below 1.
      {Bytes({"Msg", std::string("\x00\x00", 2), "k", sep, "-", "x"}), RAW_MSG, 1, 0, 255, "k",
       "x"},
      {Bytes({"Msg", std::string("\x00\x0b", 2), "k", sep, "-", "x"}), RAW_MSG, 1, 0, 10, "k", "x"},
      {Bytes({"Msg", std::string("\x00\x0d", 2), "k", sep, "-", "x"}), RAW_MSG, 1, 0, 12, "k", "x"},
      // The text is cut to its field.
      {Bytes({"Msg", std::string("\x00\x01", 2), "T", sep, "-", std::string(3000, 'z')}), RAW_MSG,
       1, 0, 0, "T", std::string(1001, 'z')},
  };
  // The first 20 bytes in the trace tell the failing case apart.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.payload.substr(0, 20));
    TServerMessage m = Fresh();
    EXPECT_EQ(Read(c.payload, &m), c.kind);
    EXPECT_EQ(m.pending, c.pending);
    EXPECT_EQ(m.state, c.state);
    EXPECT_EQ(m.kind, c.boxKind);
    EXPECT_EQ(std::string(m.title), c.title);
    EXPECT_EQ(std::string(m.text), c.text);
  }
  // Without a record a message is still consumed.
  EXPECT_EQ(Read("Msg\x02\x03Hi", nullptr), RAW_MSG);
}

// The count is full pages plus one: 25 entries give 2 full pages and so 3, 20 give 2 and so 3,
// while 0 and 9 give 1.
TEST(InfodeskPagesTest, OneMoreThanTheFullPages) {
  EXPECT_EQ(InfodeskPageCount(25, 10), 3);
  EXPECT_EQ(InfodeskPageCount(20, 10), 3);
  EXPECT_EQ(InfodeskPageCount(0, 10), 1);
  EXPECT_EQ(InfodeskPageCount(9, 10), 1);
}

// A sheet whose every picture is filled with its own colour (row, index, 77) and whose gaps are
// black, in the kit's sizes.
class PlayerIconsTest : public ::testing::Test {
protected:
  // The sheet has six columns and three rows of pictures, each framed by one-pixel black gutters;
  // its width is (64+1)*6+1 = 391.
  void SetUp() override {
    const XLONG w = icons.width, h = icons.height;
    ASSERT_EQ(sheet.CreateRGB((w + 1) * 6 + 1, 3 * (h + 1) + 1, 24, 8, 8, 8, 16, 8, 0, 1), 1);
    const XLONG counts[3] = {icons.male, icons.female, icons.other};
    const TRGBA black(0, 0, 0);
    for (XLONG y = 0; y < sheet.height; y++)
      for (XLONG x = 0; x < sheet.width; x++) sheet.PutPixel(x, y, &black);
    for (XLONG row = 0; row < 3; row++)
      for (XLONG k = 0; k < counts[row]; k++) {
        // Red gives the row plus one and green the index plus one, so each copied pixel names its
        // source picture; a gutter pixel would read as zero.
        const TRGBA c(static_cast<XUBYTE>(row + 1), static_cast<XUBYTE>(k + 1), 77);
        for (XLONG y = 0; y < h; y++)
          for (XLONG x = 0; x < w; x++)
            sheet.PutPixel((w + 1) * k + 1 + x, row * (h + 1) + 1 + y, &c);
      }
  }
  // As the cases bear out, pictures are 64 by 64, the first two rows hold six each and the shared
  // row holds four.
  TPlayerIcons icons{64, 64, 6, 6, 4};
  CGlobalsScope framework;
  CBitmap sheet;
};

TEST_F(PlayerIconsTest, EveryChoiceLandsOnOnePictureOfTheSheet) {
  struct TCase {
    XLONG gender, index;
    XLONG row, k;  // the picture expected
  };
  // A negative index clamps to the first picture of its row. An index past its row's six carries
  // into the shared row (6 gives shared 0, 9 gives shared 3) and clamps at its last (10 and
  // INT_MAX give 3). Gender 2, or an unknown gender such as 7 or -1, uses the shared row directly.
  const TCase cases[] = {
      {0, -1, 0, 0}, {0, 0, 0, 0},       {0, 5, 0, 5},  {0, 6, 2, 0},       {0, 9, 2, 3},
      {0, 10, 2, 3}, {0, INT_MAX, 2, 3}, {1, 2, 1, 2},  {1, 50, 2, 3},      {2, 0, 2, 0},
      {2, 5, 2, 3},  {7, INT_MIN, 2, 0}, {-1, 3, 2, 3}, {1, INT_MIN, 1, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.gender << ", " << c.index);
    CBitmap one;
    ASSERT_EQ(one.CreateRGB(64, 64, 24, 8, 8, 8, 16, 8, 0, 1), 1);
    ASSERT_EQ(CopyPlayerIcon(icons, &sheet, &one, c.gender, c.index), 1);
    // Corners and centre are sampled, so a copy shifted by even one pixel into a gutter fails.
    for (XLONG y : {0, 31, 63})
      for (XLONG x : {0, 31, 63}) {
        TRGBA got;
        one.GetPixel(x, y, &got);
        EXPECT_EQ(got.red, c.row + 1);
        EXPECT_EQ(got.green, c.k + 1);
        EXPECT_EQ(got.blue, 77);
      }
  }
}

class GamesListTest : public MainClientTest {
protected:
  // A games list of the staged games in the order given, each "module:order:mode".
  static std::string Game(const char* module, const char* name, XLONG id, XLONG order,
                          XLONG mode = 0, const char* respath = nullptr) {
    // One game record, with its picture fixed at 260 by 64 and the resource path defaulting to the
    // shared tables script.
    char text[600];
    snprintf(text, sizeof(text),
             "{ = Game\n module = %s\n name = \"%s\"\n id = %d\n respath = %s\n order = %d\n"
             " mode = %d\n iconbm = xrs/game_twentyone.bmp\n iconsize = 260, 64\n}\n",
             module, name, id, respath ? respath : "xrs/x_tables.xrs", order, mode);
    return text;
  }
  static std::vector<std::string> Names(CGamesList& list) {
    std::vector<std::string> names;
    // A trailing "-" marks an entry that is listed but not offered.
    for (TGameEntry* e : list.Entries())
      names.push_back(std::string(e->name) + (e->available ? "" : "-"));
    return names;
  }
  CLList installed;
  void Install(std::initializer_list<const char*> names) {
    // The list holds char pointers, hence the cast on the literals.
    for (const char* n : names) installed.InsertLast(const_cast<char*>(n));
  }
  // The picture types come with xInit.
  void SetUp() override {
    MainClientTest::SetUp();
    ASSERT_EQ(xInit(0, nullptr), 1) << LastError();
  }
  void TearDown() override {
    installed.KillAll();
    xExit();
    MainClientTest::TearDown();
  }
};

TEST_F(GamesListTest, OfferedFirstByOrderTiesInFileOrderThenTheOthers) {
  WriteFile("games.txt", Game("a", "A", 1000, 2) + Game("b", "B", 2000, 1) +
                             Game("c", "C", 3000, 2) + Game("d", "D", 4000, 1) +
                             Game("e", "E", 5000, 0));
  Install({"A", "B", "C", "D"});
  CGamesList list;
  ASSERT_EQ(list.Load("games.txt", &installed), 1) << LastError();
  // Offered games are sorted by ascending order with ties kept in file order (B, D at 1, then A, C
  // at 2); the uninstalled E comes last.
  EXPECT_EQ(Names(list), (std::vector<std::string>{"B", "D", "A", "C", "E-"}));
  EXPECT_EQ(list.CountAvailable(), 4);
  EXPECT_STREQ(list.GetModule(2000), "b");
  EXPECT_EQ(list.GetModule(5000), nullptr);  // listed, not offered
  EXPECT_STREQ(list.GetNameById(5000), "E");
  list.Select(3);
  // Select is 1-based over the offered games: the third is A, whose module becomes the one
  // returned for id 0.
  EXPECT_STREQ(list.GetModule(0), "a");
  list.Select(5);  // past the offered ones: nothing changes
  EXPECT_STREQ(list.GetModule(0), "a");
}

TEST_F(GamesListTest, WithoutAModuleListOnlyASkippedCheckOffersEverything) {
  WriteFile("games.txt", Game("a", "A", 1000, 1) + Game("b", "B", 2000, 2));
  CGamesList list;
  // With no module list and the check not skipped, the load fails.
  EXPECT_EQ(list.Load("games.txt", nullptr), 0);
  // "validate = off" in a debug options file skips the installation check.
  WriteFile("debug.cfg", "validate = off\n");
  xGetDebugOptions("debug.cfg", nullptr);
  ASSERT_EQ(list.Load("games.txt", nullptr), 1) << LastError();
  EXPECT_EQ(list.CountAvailable(), 2);
  // The staged list's four games, each on its own faces.
  ASSERT_EQ(list.Load(CORVEX_STAGE_DIR "/games.txt", nullptr), 1) << LastError();
  EXPECT_EQ(Names(list),
            (std::vector<std::string>{"Blackjack", "Video Poker", "Slots", "Roulette"}));
  for (TGameEntry* e : list.Entries()) {
    ASSERT_NE(e->faces[0], nullptr);
    // Faces 0 and 3 share one picture and faces 1 and 2 another, each 260 wide as the record's
    // size gives.
    EXPECT_EQ(e->faces[0], e->faces[3]);
    EXPECT_EQ(e->faces[1], e->faces[2]);
    EXPECT_EQ(e->faces[0]->width, 260);
  }
  // The debug option sets debugByte; it is cleared so later tests run with the installation check
  // again.
  glb->debugByte = 0;
}

TEST_F(GamesListTest, OfferedEntriesMustBeSafeOfModeZeroAndCarryTwoFaces) {
  Install({"A", "B", "C", "D", "E"});
  // Names that reach outside the installation are not offered; the rest still loads.
  WriteFile("games.txt", Game("a.b", "A", 1000, 1) + Game("b", "B", 2000, 1, 0, "../x.xrs") +
                             Game("c", "C", 3000, 1));
  CGamesList list;
  ASSERT_EQ(list.Load("games.txt", &installed), 1) << LastError();
  // Unsafe entries stay listed but unoffered, after the offered ones and in file order.
  EXPECT_EQ(Names(list), (std::vector<std::string>{"C", "A-", "B-"}));
  // An offered game of another mode fails the whole list.
  WriteFile("games.txt", Game("c", "C", 3000, 1) + Game("d", "D", 4000, 2, 1));
  EXPECT_EQ(list.Load("games.txt", &installed), 0);
  // A button picture smaller than its two faces fails like a missing one.
  std::string small = Game("e", "E", 5000, 1);
  small.replace(small.find("260, 64"), 7, "261, 64");
  WriteFile("games.txt", small);
  EXPECT_EQ(list.Load("games.txt", &installed), 0);
  // A record with only a module, or a missing file, also fails the load.
  WriteFile("games.txt", "{ = Game\n module = e\n}\n");
  EXPECT_EQ(list.Load("games.txt", &installed), 0);
  EXPECT_EQ(list.Load("missing.txt", &installed), 0);
}

TEST_F(GamesListTest, ThePageTurnSlidesInTwentyEasedSteps) {
  std::string text;
  for (XLONG i = 0; i < 6; i++)
    text += Game("m", ("G" + std::to_string(i)).c_str(), 1000 * (i + 1), i);
  WriteFile("games.txt", text);
  // Skips the installation check, so the load below needs no module list.
  glb->debugByte = 1;
  CGamesList list;
  ASSERT_EQ(list.Load("games.txt", nullptr), 1) << LastError();
  CResData res;
  ASSERT_EQ(res.Load("xrs/mc_main.xrs"), 1) << LastError();
  // With six games and five shown at once, the single page forward reaches the last page.
  ASSERT_EQ(list.InitMenu(5, &res, nullptr), 1) << LastError();
  EXPECT_EQ(list.CanPageBack(), 0);
  EXPECT_EQ(list.CanPageForward(), 1);
  list.StartPage(1);
  EXPECT_EQ(list.IsDone(), 0);
  // Offsets from the menu's y (128) up by floor(ease x 76 / 100), worked out by hand.
  const XLONG expected[20] = {128, 128, 127, 125, 124, 122, 119, 115, 106, 97,
                              84,  75,  66,  62,  59,  57,  56,  55,  54,  53};
  for (XLONG step = 0; step < 20; step++) {
    // Before a tick the offset must not move, so each step is driven only by TimerHandler.
    list.Animate();  // nothing before the timer ticked
    EXPECT_EQ(list.Offset(), step ? expected[step - 1] : 128);
    list.TimerHandler(20);
    list.Animate();
    EXPECT_EQ(list.Offset(), expected[step]) << step;
  }
  EXPECT_EQ(list.IsDone(), 1);
  list.EndPage();
  EXPECT_EQ(list.FirstVisible(), 2);
  EXPECT_EQ(list.CanPageBack(), 1);
  EXPECT_EQ(list.CanPageForward(), 0);
  // Forward at the last page only refreshes.
  list.StartPage(1);
  EXPECT_EQ(list.IsDone(), 1);
  EXPECT_EQ(list.FirstVisible(), 2);
  glb->debugByte = 0;
}

TEST_F(GamesListTest, InfodeskEntriesNameTheGameOfTheirTable) {
  glb->debugByte = 1;
  CGamesList list;
  // Loads the staged list copied into the working directory; the cases' table ids resolve against
  // its games.
  ASSERT_EQ(list.Load("games.txt", nullptr), 1) << LastError();
  struct TCase {
    const char* entry;
    const char *name, *second, *third;
  };
  const TCase cases[] = {
      {"a", "a", "", ""},
      {"a<b", "a", "", ""},
      {"a<b<c_d", "a", "b", "d"},
      {"a<b<10240003", "a", "b", "Blackjack"},
      {"a<b<x10624999", "a", "b", "Roulette"},
      {"a<b<1099999", "a", "b", "???"},
      {"a<b<10999999999999999999", "a", "b", "???"},
      {"a<b<lobby", "a", "b", "lobby"},
      {"", "", "", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.entry);
    TInfodeskLine line;
    ReadInfodeskEntry(c.entry, &list, &line);
    EXPECT_STREQ(line.name, c.name);
    EXPECT_STREQ(line.second, c.second);
    EXPECT_STREQ(line.third, c.third);
  }
  TInfodeskLine line;
  // A 60-byte name is cut to 39 bytes.
  ReadInfodeskEntry((std::string(60, 'n') + "<" + std::string(60, 's')).c_str(), &list, &line);
  EXPECT_EQ(std::string(line.name), std::string(39, 'n'));
  glb->debugByte = 0;
}

TEST(MachineInfoTest, NamesTheSystemsItKnowsAsUnknownAndMeasuresThisOne) {
  CGlobalsScope framework;
  TMachineInfo info;
  FillMachineInfo(&info);
  EXPECT_STREQ(info.system, "Unknown ");
  EXPECT_STREQ(info.directX, "DirectX:x.x");
  EXPECT_STREQ(info.processor, "Unknown");
  EXPECT_STREQ(info.features, "MMX SIMD ");  // every x86-64 processor has both
  const std::string meminfo = Output("grep MemTotal /proc/meminfo | tr -s ' ' | cut -d' ' -f2");
  // MemTotal is in kB, so multiplying by 1024 and dividing by 1e6 gives millions of bytes, within
  // 1 of the reported total.
  const double total = std::stod(meminfo) * 1024 / 1e6;
  EXPECT_NEAR(info.totalMemory, total, 1.0);
  EXPECT_LE(info.freeMemory, info.totalMemory);

  char address[16];
  // Sixteen bytes hold the longest dotted IPv4 address plus its NUL; the expected value is the
  // host's first IPv4 address with getent's newline trimmed.
  FormatLocalAddress(address);
  std::string expected = Output("getent ahostsv4 \"$(hostname)\" | head -1 | cut -d' ' -f1");
  if (!expected.empty() && expected.back() == '\n') expected.pop_back();
  EXPECT_EQ(std::string(address), expected);
}
