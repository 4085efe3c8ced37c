// The lobby's data as the build stages it: every window, control, string, data item and picture
// the client reads from xrs/mc_main.xrs and xrs/message.xrs, the games list, the sounds, and
// the generators giving the same bytes again.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <regex>

#include "corvex/tests/gui/res_fixture.h"

namespace {

// The staged installation the tests run in, and the folder holding the lobbyart and lobbysound
// generators.
const std::string kStage = CORVEX_STAGE_DIR;
const std::string kTools = CORVEX_TOOLS_DIR;

// std::system's status: 0 only when the shell ran the command and it exited with 0; the tests rely
// on that for the Python check and the generators.
int Shell(const std::string& command) { return std::system(command.c_str()); }

// The control ids the client reads in each window, and the least text buffer of those it
// writes texts into.
struct TBuffer {
  // `least` is a lower bound: the buffer the window gives control `id` may be larger, never
  // smaller.
  XLONG id, least;
};
// One window of a script: created by its id, then every id in `controls` must be found in it and
// every buffer must be at least its `least`.
struct TExpectedWindow {
  XLONG window;
  std::vector<XLONG> controls;
  std::vector<TBuffer> buffers;
};

// Both ends included, so Range(220, 227) gives the eight ids 220 to 227; a first above last gives
// an empty list.
std::vector<XLONG> Range(XLONG first, XLONG last) {
  std::vector<XLONG> ids;
  for (XLONG id = first; id <= last; id++) ids.push_back(id);
  return ids;
}

// Concatenates in the order given and keeps duplicates, so a window's list reads as its parts.
std::vector<XLONG> Join(std::initializer_list<std::vector<XLONG>> parts) {
  std::vector<XLONG> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Checked against xrs/mc_main.xrs; an id 1002 also passes when the dialog has a title bar with a
// close box.
const std::vector<TExpectedWindow> kProgramWindows = {
    // The lobby: its main window and its bar between them hold these buttons.
    {2000, Join({{201, 202, 203}, Range(220, 227), {240, 241}}), {{225, 101}, {226, 10}}},
    {2002, {206, 207, 208, 209, 213, 235, 1002}, {}},
    {2001, {420000, 420010, 420011, 420100, 420101}, {}},
    {135, {101, 106}, {}},
    {3100,
     Join({Range(3101, 3109), {3111, 3112, 3113, 3120}}),
     {{3106, 30}, {3107, 10}, {3108, 30}, {3109, 256}, {3111, 40}, {3112, 40}, {3113, 40}}},
    {140, {141, 142, 143, 144, 106, 1002}, {{143, 100}, {144, 100}}},
    {152, {150, 151, 153, 101, 106, 1002}, {}},
    {160, Join({Range(161, 164), Range(166, 178), Range(183, 186), {101, 106, 1002}}), {{172, 20}}},
    {130, {104}, {{104, 100}}},
};
// Checked against xrs/message.xrs: the program's box (16) and the server's (10).
const std::vector<TExpectedWindow> kMessageWindows = {
    {16, {11, 12, 14, 15}, {{12, 100}, {14, 1000}}},
    {10, {11, 12, 13, 14}, {{12, 1001}, {14, 1002}}},
};

// Ids that must each give a non-empty string from mc_main.xrs.
const std::vector<XLONG> kStrings = Join({{101, 102},
                                          Range(10051, 10059),
                                          Range(10100, 10102),
                                          Range(10300, 10304),
                                          Range(10400, 10403),
                                          Range(10500, 10508),
                                          {10511, 10700, 10750, 10751, 10752, 10753}});

// A pixel's colour without its alpha byte, which 24-bit pictures leave alone.
XULONG Rgb(TRGBA c) { return XULONG(c.red) << 16 | XULONG(c.green) << 8 | c.blue; }

// The strings that name a file of the installation.
bool NamesFile(const std::string& text) {
  // The whole text must match: lowercase letters, digits, '_' and '/', then one dot and a known
  // extension. "xrs/click.wav" names a file; "XRS/click.wav" and "a.b.bmp" do not.
  return std::regex_match(text, std::regex("[a-z0-9_/]+\\.(bmp|jpg|wav|mp3|mid|xrs|xbf)"));
}

class LobbyKitTest : public ResTest {
protected:
  // Each test runs from the staged folder, so every relative path (xrs/..., games.txt) resolves
  // against the staged installation; TearDown goes back to the fixture's own folder.
  void SetUp() override {
    ResTest::SetUp();
    ASSERT_EQ(chdir(kStage.c_str()), 0);
  }
  void TearDown() override {
    ASSERT_EQ(chdir(dir.c_str()), 0);
    ResTest::TearDown();
  }
  // The client's screen: 800 x 600 at 16 or 24 bits.
  void OpenClientScreen(XLONG depth) {
    // The screen pointer is cleared before the assignment destroys the old screen, so the global
    // never points at a freed screen, even briefly.
    res.reset();
    glb->activeScreen = nullptr;
    screen = std::make_unique<CMemoryScreen>();
    // The modes are read before InitModeRez asks for 800 x 600, which must return 1.
    screen->GetVideoModes();
    ASSERT_EQ(screen->InitModeRez(800, 600, depth, -1), 1);
    glb->activeScreen = screen.get();
  }
  // A staged script loaded with nothing recorded.
  static std::unique_ptr<CResData> Script(const char* name) {
    // Clearing first means the LastCode check sees only what this Load recorded.
    xGetErrorObject()->Clear();
    auto r = std::make_unique<CResData>();
    EXPECT_EQ(r->Load(name), 1) << name << ": " << LastError();
    EXPECT_EQ(LastCode(), 0) << name << ": " << LastError();
    return r;
  }
  // Each window is created hidden and destroyed within its own iteration; SCOPED_TRACE tags any
  // failure with the window's id.
  static void CheckWindows(CResData& r, const std::vector<TExpectedWindow>& windows) {
    for (const TExpectedWindow& want : windows) {
      SCOPED_TRACE("window " + std::to_string(want.window));
      CDialog dialog;
      ASSERT_EQ(dialog.Create(&r, want.window, nullptr, XDLG_HIDDEN, nullptr), 1) << LastError();
      for (XLONG id : want.controls) {
        // 1002 is either a control of its own or the close button of the title bar.
        const bool closeBox =
            id == ID_CLOSE_BUTTON && dialog.GetTitlebar() && (dialog.GetFlags() & XWIN_CLOSE);
        EXPECT_TRUE(dialog.GetCtrl(id) || closeBox) << "control " << id;
      }
      for (const TBuffer& b : want.buffers)
        EXPECT_GE(dialog.GetTextBufferSize(b.id), b.least) << "control " << b.id;
      dialog.Destroy();
    }
  }
  // Needs the data chunk entered (EnterDataChunk) first. Each lookup rewinds with RestartMode(1);
  // a missing item fails the expectation and returns -1.
  static XLONG DataLong(CResData& r, const char* item) {
    XLONG value = -1;
    r.RestartMode(1);
    EXPECT_EQ(r.GetItem(item, KLONG, &value, KEND), 1) << item;
    return value;
  }
  // A failed load is only recorded; the bitmap is still returned, and the caller checks its size.
  static std::unique_ptr<CBitmap> Picture(const std::string& file) {
    auto b = std::make_unique<CBitmap>();
    EXPECT_EQ(b->Load(file.c_str(), 0), 1) << file << ": " << LastError();
    return b;
  }
};

TEST_F(LobbyKitTest, ScriptsBuildEveryWindowAndControlTheClientReads) {
  // Both colour depths the client supports get a fresh screen, with every script loaded and freed
  // again.
  for (XLONG depth : {16, 24}) {
    SCOPED_TRACE(std::to_string(depth) + " bits");
    OpenClientScreen(depth);
    // The client reads the option names from optdef.xrs, frees it, then binds them by the same
    // names in its own script.
    std::unique_ptr<CResData> optdef = Script("xrs/optdef.xrs");
    std::map<std::string, XLONG> options;
    // options[name] inserts the entry, and GetResId fills it with the id that optdef.xrs gives the
    // name.
    for (const char* name :
         {"OPT_SCREENMODE", "OPT_MUSIC", "OPT_SOUNDFX", "OPT_WINDOWED", "OPT_FULLSCREEN"})
      ASSERT_EQ(optdef->GetResId(name, &options[name]), 1) << name;
    optdef.reset();
    std::unique_ptr<CResData> program = Script("xrs/mc_main.xrs");
    // The binding must hold both ways: the name gives the same id in mc_main.xrs, and that id
    // gives back the name.
    for (const auto& [name, id] : options) {
      XLONG here = 0;
      EXPECT_EQ(program->GetResId(name.c_str(), &here), 1) << name;
      EXPECT_EQ(here, id) << name;
      EXPECT_STREQ(program->GetResName(id), name.c_str());
    }
    // The script is the client's whole look.
    EXPECT_EQ(glb->winCtrl->defaultFont, program->GetFont("default"));
    EXPECT_NE(glb->winCtrl->closeBitmaps[0], nullptr);
    std::unique_ptr<CResData> message = Script("xrs/message.xrs");
    CheckWindows(*program, kProgramWindows);
    CheckWindows(*message, kMessageWindows);

    // The bound controls are of the kinds the options store binds.
    CDialog options2001;
    ASSERT_EQ(options2001.Create(program.get(), 2001, nullptr, XDLG_HIDDEN, nullptr), 1);
    EXPECT_EQ(options2001.GetGuiCtrl(420000)->type, XGUI_GROUPBOX);
    for (XLONG radio : {420100, 420101}) EXPECT_EQ(options2001.GetGuiCtrl(radio)->type, XGUI_RADIO);
    for (XLONG box : {420010, 420011}) EXPECT_EQ(options2001.GetGuiCtrl(box)->type, XGUI_CHECKBOX);
    options2001.Destroy();
    // The ticker scrolls; the country is a combo box with entries.
    CDialog lobby, details;
    ASSERT_EQ(lobby.Create(program.get(), 2000, nullptr, XDLG_HIDDEN, nullptr), 1);
    EXPECT_EQ(lobby.GetGuiCtrl(227)->type, XGUI_SCROLLTEXT);
    lobby.Destroy();
    ASSERT_EQ(details.Create(program.get(), 160, nullptr, XDLG_HIDDEN, nullptr), 1);
    ASSERT_EQ(details.GetGuiCtrl(169)->type, XGUI_COMBOBOX);
    EXPECT_GT(static_cast<CListBase*>(details.GetCtrl(169))->Rows(), 10);
    EXPECT_EQ(details.GetGuiCtrl(176)->type, XGUI_GROUPBOX);
    details.Destroy();
    // The message script is freed before the program script, the reverse of the order they were
    // loaded in.
    message.reset();
    program.reset();
  }
}

TEST_F(LobbyKitTest, StringsDataItemsAndNamedFilesAreThere) {
  OpenClientScreen(24);
  std::unique_ptr<CResData> program = Script("xrs/mc_main.xrs");
  for (XLONG id : kStrings) {
    const char* text = program->GetResString(id);
    ASSERT_NE(text, nullptr) << "string " << id;
    EXPECT_GT(strlen(text), 0u) << "string " << id;
  }
  // Every string that names a file names a staged one; these ids must.
  const std::vector<XLONG> files = {101,   102,   10051, 10055, 10056, 10057,
                                    10059, 10511, 10750, 10751, 10752, 10753};
  for (XLONG id : files) EXPECT_TRUE(NamesFile(program->GetResString(id))) << "string " << id;
  // This walks every string of the script, not just the ids above; each one that looks like a file
  // must exist under the staged folder.
  for (program->strings.First(); program->strings.Exists(); program->strings.Next()) {
    const TResString* s = static_cast<TResString*>(program->strings.Get());
    if (NamesFile(s->text)) {
      EXPECT_EQ(xDoFileExists(s->text), 1) << s->text;
    }
  }
  // The browser's addresses.
  for (XLONG id : {10052, 10053})
    EXPECT_TRUE(std::regex_match(program->GetResString(id), std::regex("https://[^ ]+")));

  // The data items below are read only between EnterDataChunk and ExitDataChunk.
  ASSERT_EQ(program->EnterDataChunk(), 1);
  const XLONG lines = DataLong(*program, "INFODESK_NUMLINES");
  EXPECT_GT(lines, 0);
  const XLONG lineSpace = DataLong(*program, "INFODESK_LINESPACE");
  EXPECT_GT(lineSpace, 0);
  const XLONG w = DataLong(*program, "PLAYERICONS_WIDTH"),
              h = DataLong(*program, "PLAYERICONS_HEIGHT");
  const XLONG counts[3] = {DataLong(*program, "PLAYERICONS_MALE"),
                           DataLong(*program, "PLAYERICONS_FEMALE"),
                           DataLong(*program, "PLAYERICONS_OTHER")};
  const XLONG visible = DataLong(*program, "NUMVISIBLEGAMES");
  EXPECT_EQ(visible, 5);  // buttons 220-224
  const XLONG mode = DataLong(*program, "MENU_MODE");
  EXPECT_TRUE(mode == 1 || mode == 2);
  // The seven values of MENU_DATA, as used below: [0] the buttons' x, [1] the first button's y,
  // [2] and [4] the clip's left and right, [5] the clip's bottom, [6] the step between buttons.
  XLONG menu[7];
  program->RestartMode(1);
  ASSERT_EQ(program->GetItem("MENU_DATA", KLONG, &menu[0], KLONG, &menu[1], KLONG, &menu[2], KLONG,
                             &menu[3], KLONG, &menu[4], KLONG, &menu[5], KLONG, &menu[6], KEND),
            1);
  EXPECT_EQ(program->GetNumStrings(), 7);
  program->RestartMode(1);
  EXPECT_EQ(program->FindItem("WINDOW_TITLEBAR"), 1);
  ASSERT_EQ(program->ExitDataChunk(), 1);

  // The infodesk's lines fit its window below line 0.
  CDialog infodesk;
  ASSERT_EQ(infodesk.Create(program.get(), 3100, nullptr, XDLG_HIDDEN, nullptr), 1);
  XLONG x = 0, y = 0, cw = 0, ch = 0, pagingY = 0;
  // Only the y of control 3103 is kept; it is the bound that the last line must not pass.
  infodesk.GetCtrl(3103)->GetPos(x, pagingY);
  for (XLONG id : {3111, 3112, 3113, 3120}) {
    infodesk.GetCtrl(id)->GetPos(x, y);
    infodesk.GetCtrl(id)->GetSize(cw, ch);
    // For example, y 40, 5 lines, 20 apart, 16 high: 40 + 4 * 20 + 16 = 136 must not exceed the
    // paging control's y.
    EXPECT_LE(y + (lines - 1) * lineSpace + ch, pagingY) << id;
  }
  infodesk.Destroy();
  // The game buttons stand where the menu slides them, inside its clip; the menu picture
  // (clip right - left wide) holds a whole face.
  CDialog lobby;
  ASSERT_EQ(lobby.Create(program.get(), 2000, nullptr, XDLG_HIDDEN, nullptr), 1);
  for (XLONG i = 0; i < visible; i++) {
    lobby.GetCtrl(220 + i)->GetPos(x, y);
    lobby.GetCtrl(220 + i)->GetSize(cw, ch);
    EXPECT_EQ(x, menu[0]) << 220 + i;
    // Button i stands i steps below the first: with menu[1] 100 and menu[6] 70, button 222 is at y
    // 240.
    EXPECT_EQ(y, menu[1] + i * menu[6]) << 220 + i;
    EXPECT_GE(menu[4] - menu[2], cw);
    EXPECT_LE(y + ch, menu[5]);
  }
  lobby.Destroy();

  // The player-icon sheet: three rows of w x h pictures with one-pixel gaps, as wide as the
  // longest row needs; every gap is one colour, so no picture spills into a neighbour's place.
  auto sheet = Picture(program->GetResString(10511));
  // For h = 32 the sheet is 3 * 33 + 1 = 100 rows high, with gap lines at rows 0, 33, 66 and 99.
  EXPECT_EQ(sheet->height, 3 * (h + 1) + 1);
  EXPECT_GE(sheet->width, (w + 1) * *std::max_element(counts, counts + 3) + 1);
  TRGBA gap(0, 0, 0), c(0, 0, 0);
  // The gap colour is whatever pixel (0, 0) holds; every other gap pixel must match it in RGB,
  // ignoring alpha.
  sheet->GetPixel(0, 0, &gap);
  // Vertical gaps: columns (w + 1) * k for k from 0 to the row's count, over the full h + 2 rows
  // of that band, including both of its horizontal gap lines.
  for (XLONG row = 0; row < 3; row++)
    for (XLONG k = 0; k <= counts[row]; k++)
      for (XLONG j = 0; j <= h + 1; j++) {
        sheet->GetPixel((w + 1) * k, (h + 1) * row + j, &c);
        ASSERT_EQ(Rgb(c), Rgb(gap)) << "row " << row << " gap " << k;
      }
  // The four horizontal gap lines run across the sheet's whole width, including any part past the
  // longest row.
  for (XLONG line = 0; line < 4; line++)
    for (XLONG i = 0; i < sheet->width; i++) {
      sheet->GetPixel(i, (h + 1) * line, &c);
      ASSERT_EQ(Rgb(c), Rgb(gap)) << "gap line " << line;
    }
  // The pictures of the screen set-up.
  const struct {
    XLONG id, width, height;
  } sizes[] = {{10051, 800, 600}, {10059, 800, 600}, {10055, 32, 32}, {10056, 32, 32},
               {10057, 32, 32},   {101, 32, 32},     {102, 32, 32}};
  for (const auto& s : sizes) {
    auto p = Picture(program->GetResString(s.id));
    EXPECT_EQ(p->width, s.width) << s.id;
    EXPECT_EQ(p->height, s.height) << s.id;
  }
  std::unique_ptr<CResData> message = Script("xrs/message.xrs");
  CBitmap* icons = message->GetBm("iconBm");
  ASSERT_NE(icons, nullptr);
  // The message boxes' icons form one strip of ten 48 x 48 cells.
  EXPECT_EQ(icons->width, 10 * 48);
  EXPECT_EQ(icons->height, 48);
}

TEST_F(LobbyKitTest, GamesListOffersTheFourGames) {
  OpenClientScreen(24);
  const std::string text = ReadFile("games.txt");
  CorvexFuzzSeed("kcbl", text);
  CKCBL games;
  ASSERT_EQ(games.Load("games.txt"), 1) << LastError();
  struct TGame {
    std::string module, name;
    XLONG id, order;
  };
  const std::vector<TGame> expected = {{"twentyone", "Blackjack", 10240000, 1},
                                       {"drawpoker", "Video Poker", 10368000, 2},
                                       {"reels", "Slots", 10496000, 3},
                                       {"wheel", "Roulette", 10624000, 4}};
  std::vector<TGame> found;
  games.MainChunk();
  games.RestartMode(1);
  // Only items of type 2 are entered as Game chunks; every other item at the top level is skipped.
  for (XLONG more = games.FirstItem(); more; more = games.NextItem(0)) {
    if (games.ItemType() != 2) continue;
    ASSERT_STREQ(games.GetString(0), "Game");
    ASSERT_EQ(games.EnterChunk(), 1);
    // Each length passed to GetItem is one less than its buffer, which leaves room for the
    // terminating zero.
    char module[50] = "", name[50] = "", respath[256] = "", iconbm[256] = "";
    XLONG id = 0, order = 0, mode = -1, w = 0, h = 0;
    EXPECT_EQ(games.GetItem("module", KSTRING, 49, module, KEND), 1);
    EXPECT_EQ(games.GetItem("name", KSTRING, 49, name, KEND), 1);
    EXPECT_EQ(games.GetItem("id", KLONG, &id, KEND), 1);
    EXPECT_EQ(games.GetItem("respath", KSTRING, 255, respath, KEND), 1);
    EXPECT_EQ(games.GetItem("order", KLONG, &order, KEND), 1);
    EXPECT_EQ(games.GetItem("mode", KLONG, &mode, KEND), 1);
    EXPECT_EQ(games.GetItem("iconbm", KSTRING, 255, iconbm, KEND), 1);
    EXPECT_EQ(games.GetItem("iconsize", KLONG, &w, KLONG, &h, KEND), 1);
    games.ExitChunk();
    SCOPED_TRACE(module);
    EXPECT_TRUE(std::regex_match(module, std::regex("[A-Za-z0-9_]{1,49}")));
    EXPECT_EQ(mode, 0);
    // For example, Roulette's 10624000 passes and 10624500 would not.
    EXPECT_EQ(id % 1000, 0);
    EXPECT_EQ(std::string(respath), "xrs/" + std::string(module) + "_tables.xrs");
    EXPECT_EQ(xCheckOutsidePath(respath), 1);
    EXPECT_EQ(xCheckOutsidePath(iconbm), 1);
    auto faces = Picture(iconbm);
    // The icon picture holds two faces side by side, each iconsize wide and high.
    EXPECT_EQ(faces->width, 2 * w);
    EXPECT_EQ(faces->height, h);
    found.push_back({module, name, id, order});
  }
  // The games are compared index by index, so the file must list them in the expected order as
  // well.
  ASSERT_EQ(found.size(), expected.size());
  for (size_t i = 0; i < expected.size(); i++) {
    EXPECT_EQ(found[i].module, expected[i].module);
    EXPECT_EQ(found[i].name, expected[i].name);
    EXPECT_EQ(found[i].id, expected[i].id);
    EXPECT_EQ(found[i].order, expected[i].order);
  }
  // The game buttons of the lobby are as large as a face.
  std::unique_ptr<CResData> program = Script("xrs/mc_main.xrs");
  CDialog lobby;
  ASSERT_EQ(lobby.Create(program.get(), 2000, nullptr, XDLG_HIDDEN, nullptr), 1);
  XLONG bw = 0, bh = 0;
  lobby.GetCtrl(220)->GetSize(bw, bh);
  EXPECT_EQ(bw, 260);
  EXPECT_EQ(bh, 64);
  lobby.Destroy();
}

TEST_F(LobbyKitTest, SoundsHaveTheirFormatAndLoad) {
  // Python's wave module and a walk over the MIDI file's chunks: presence, length and format.
  const std::string script =
      std::string(getenv("CORVEX_TEST_SRC")) + "/corvex/tests/client/lobbykit_sounds.py";
  // The Python script checks the format of the three samples and walks the MIDI file's chunks; it
  // must exit with 0.
  EXPECT_EQ(Shell("/usr/bin/python3 " + script +
                  " xrs/click.wav xrs/chip.wav xrs/tick.wav xrs/lobby.mid"),
            0);
  CSound sound;
  ASSERT_EQ(sound.Init(32000, 12, 20), 1) << LastError();
  for (const char* wav : {"xrs/click.wav", "xrs/chip.wav", "xrs/tick.wav"}) {
    // LoadSample gives 0 on failure; otherwise the id reports a non-empty sample.
    const XULONG id = sound.LoadSample(wav);
    ASSERT_NE(id, 0u) << wav << ": " << LastError();
    EXPECT_GT(sound.GetSampleSize(id), 0u);
  }
#ifdef CORVEX_HAS_MIDI
  // The MIDI file is opened only in builds that define CORVEX_HAS_MIDI.
  EXPECT_EQ(sound.MIDI_Open("xrs/lobby.mid"), 1) << LastError();
  sound.MIDI_Close();
#endif
  sound.Exit();
}

TEST_F(LobbyKitTest, GeneratorsGiveTheStagedBytesAgain) {
  // The regenerated files are written in the fixture's folder so that the staged files they are
  // compared with stay untouched.
  ASSERT_EQ(chdir(dir.c_str()), 0);
  const std::vector<std::pair<std::string, std::string>> pictures = {
      {"start", "start.bmp"},
      {"lobby", "lobby.bmp"},
      {"arrow", "cursor_arrow.bmp"},
      {"hand", "cursor_hand.bmp"},
      {"wait", "cursor_wait.bmp"},
      {"icon", "icon.bmp"},
      {"players", "players.bmp"},
      {"twentyone", "game_twentyone.bmp"},
      {"drawpoker", "game_drawpoker.bmp"},
      {"reels", "game_reels.bmp"},
      {"wheel", "game_wheel.bmp"}};
  for (const auto& [picture, file] : pictures) {
    // Each generator overwrites again.bmp, and the result must equal the staged picture byte for
    // byte.
    ASSERT_EQ(Shell(kTools + "/lobbyart " + picture + " again.bmp"), 0) << picture;
    EXPECT_TRUE(ReadFile("again.bmp") == ReadFile(kStage + "/xrs/" + file)) << file;
  }
  const std::vector<std::pair<std::string, std::string>> sounds = {
      {"click", "click.wav"}, {"chip", "chip.wav"}, {"tick", "tick.wav"}, {"lobby", "lobby.mid"}};
  for (const auto& [sound, file] : sounds) {
    ASSERT_EQ(Shell(kTools + "/lobbysound " + sound + " again.snd"), 0) << sound;
    EXPECT_TRUE(ReadFile("again.snd") == ReadFile(kStage + "/xrs/" + file)) << file;
  }
  // An unknown picture or sound name must make the tool fail; its error text is discarded.
  EXPECT_NE(Shell(kTools + "/lobbyart nothing out.bmp 2>/dev/null"), 0);
  EXPECT_NE(Shell(kTools + "/lobbysound nothing out.wav 2>/dev/null"), 0);
  // The test goes back to the staged folder that SetUp left it in.
  ASSERT_EQ(chdir(kStage.c_str()), 0);
}

}  // namespace
