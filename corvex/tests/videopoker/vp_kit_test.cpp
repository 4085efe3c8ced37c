// The video-poker kit as the build stages it: the pictures load at their sizes, the samples are
// short 16-bit mono PCM, and the least usable script: each key the table, its screens and cards
// need, taken out in turn, fails the set-up with that key's text.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "corvex/tests/table/options_dialog_check.h"
#include "corvex/tests/videopoker/vp_client_fixture.h"

namespace vp {
namespace {

namespace fs = std::filesystem;

// A screen's host that takes everything and asks for nothing.
class CNoHost : public drawpoker::CScreenHost {
public:
  // The host's callbacks do nothing, it reports neither replaying nor a local machine, and it
  // gives no background, so a screen can be set up with only its resources.
  void AnimationCallback(XLONG) override {}
  void SetControlAppearance(XLONG, XLONG) override {}
  XLONG IsReplaying() override { return 0; }
  XLONG IsLocalMachine() override { return 0; }
  CBitmap* Background() override { return nullptr; }
};

// Each test gets its own copy of the kit and can rewrite the main script; the pristine text stays
// in `script` for later cases to start from.
class VpKitTest : public VpClientTest {
protected:
  // The kit in a folder of the test's own: every staged file linked, the table's script copied,
  // so that a test can change it.
  void SetUp() override {
    VpClientTest::SetUp();
    // Any earlier test's folder is removed before the fresh one is made, so each test starts from
    // the staged files alone.
    fs::remove("xrs");
    fs::create_directory("xrs");
    // Every staged file except the main script is linked, so pictures and samples are read from
    // the stage itself. The main script is read through a stream and written back as a plain file,
    // so WriteScript can replace it without touching the stage.
    for (const auto& e : fs::directory_iterator(fs::path(CORVEX_STAGE_DIR) / "xrs"))
      if (e.path().filename() != "drawpoker_main.xrs")
        fs::create_symlink(e.path(), fs::path("xrs") / e.path().filename());
    std::ifstream in(fs::path(CORVEX_STAGE_DIR) / "xrs" / "drawpoker_main.xrs");
    std::stringstream text;
    text << in.rdbuf();
    script = text.str();
    WriteScript(script);
  }
  // Truncating means each call replaces the whole file, so a shorter text leaves no tail of the
  // one written before.
  void WriteScript(const std::string& text) {
    std::ofstream out("xrs/drawpoker_main.xrs", std::ios::trunc);
    out << text;
  }
  // The script without the Data chunk's line of `key`.
  std::string Without(const std::string& key) {
    // Lines are taken from `script`, never from the file last written, so each case lacks exactly
    // one key and not every key taken out before it.
    std::stringstream in(script), out;
    std::string line;
    bool dropped = false;
    while (std::getline(in, line)) {
      const size_t at = line.find_first_not_of(' ');
      // Leading spaces are skipped and the key must be followed by " = ". For example, "CARD3DPOS"
      // does not match "CARD3DPOSLEFT = ", because "LEFT" follows the key. Only the first matching
      // line is dropped.
      if (!dropped && at != std::string::npos && line.compare(at, key.size() + 3, key + " = ") == 0) {
        dropped = true;
        continue;
      }
      out << line << "\n";
    }
    // A key that no line carries fails here, so a case whose key has vanished from the script
    // cannot pass unnoticed.
    EXPECT_TRUE(dropped) << key;
    return out.str();
  }
  std::string script;
};

TEST_F(VpKitTest, PicturesLoadAtTheirSizes) {
  struct SPicture {
    const char* name;
    XLONG width, height;
  };
  const SPicture pictures[] = {
      {"machinel", 200, 516}, {"machinem", 400, 516}, {"machiner", 200, 516},
      {"bushl", 200, 516},    {"bushr", 200, 516},    {"lamps", 212, 72},
      {"signs", 360, 36},     {"digits", 160, 24},    {"coindrop", 288, 24},
      {"coininsert", 192, 24}};
  for (const SPicture& p : pictures) {
    CBitmap b;
    const std::string file = std::string("xrs/drawpoker_") + p.name + ".bmp";
    // Load must return 1 before the size is checked; a missing file stops the test with the
    // loader's text.
    ASSERT_EQ(b.Load(file.c_str(), 0), 1) << file << ": " << LastError();
    EXPECT_EQ(b.width, p.width) << file;
    EXPECT_EQ(b.height, p.height) << file;
  }
}

TEST_F(VpKitTest, SamplesAreShortMonoPcm) {
  for (int n = 0; n < 6; n++) {
    const std::string file = "xrs/drawpoker_s" + std::to_string(n) + ".wav";
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The header is read at fixed offsets that assume a 16-byte fmt chunk followed at once by the
    // data chunk, 44 bytes in all, with at least one byte of sound after it.
    ASSERT_GT(bytes.size(), 44u) << file;
    // Reads `n` bytes at `at` as a little-endian number, highest byte first into the shift. For
    // example, bytes 0x22 then 0x56 give 0x5622, which is 22050.
    auto le = [&bytes](size_t at, int n) {
      uint32_t v = 0;
      for (int i = n - 1; i >= 0; i--) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
      return v;
    };
    EXPECT_EQ(bytes.substr(0, 4), "RIFF") << file;
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ") << file;
    EXPECT_EQ(le(20, 2), 1u) << file;       // PCM
    EXPECT_EQ(le(22, 2), 1u) << file;       // mono
    EXPECT_EQ(le(24, 4), 22050u) << file;   // rate
    EXPECT_EQ(le(34, 2), 16u) << file;      // bits
    EXPECT_EQ(bytes.substr(36, 4), "data") << file;
    const uint32_t data = le(40, 4);
    // The data length must be everything after the header, so no further chunk trails the samples.
    EXPECT_EQ(data, bytes.size() - 44) << file;
    // Between a hundredth and a half of a second.
    EXPECT_GT(data, 22050u * 2 / 100) << file;
    EXPECT_LT(data, 22050u * 2 / 2) << file;
  }
}

// Each case names the key, the part of the set-up that reads it, and the text LastError must hold
// once that part fails.
TEST_F(VpKitTest, EachRequiredKeyMissingFailsWithItsText) {
  enum TPart { PARAMS, SCREEN, CARDS };
  struct SCase {
    const char* key;
    TPart part;
    const char* text;
  };
  const SCase cases[] = {
      {"PLAYERICONS_WIDTH", PARAMS, "Couldn't find picture width"},
      {"PLAYERICONS_HEIGHT", PARAMS, "Couldn't find picture height"},
      {"PLAYERICONS_MALE", PARAMS, "Couldn't find picture number of male pictures"},
      {"PLAYERICONS_FEMALE", PARAMS, "Couldn't find picture number of female pictures"},
      {"PANEL_ANIMFRAMES", PARAMS, "Couldn't get panel anim frames"},
      {"CoinValueSignPos", PARAMS, "Couldn't find Coinvalue sign cordinates"},
      {"Left_Slot_Position", PARAMS, "Couldn't find left machine cordinates"},
      {"Right_Slot_Position", PARAMS, "Couldn't find right machine cordinates"},
      {"Middle_Slot_Position", PARAMS, "Couldn't find middle machine cordinates"},
      {"Left_Slot_Size", PARAMS, "Couldn't find left machine size"},
      {"Right_Slot_Size", PARAMS, "Couldn't find right machine size"},
      {"Middle_Slot_Size", PARAMS, "Couldn't find middle machine size"},
      {"DefaultChip", PARAMS, "Couldn't find data on default chip"},
      {"Left_Slot_Pos", SCREEN, "CDrawpokerScreen::Init(), unable to init vars!"},
      {"CashOutInfo", SCREEN, "CDrawpokerScreen::Init(), unable to init vars!"},
      {"WinIDFlashDelay", SCREEN, "CDrawpokerScreen::Init(), unable to init vars!"},
      {"LogoDelay", SCREEN, "CDrawpokerScreen::Init(), unable to init vars!"},
      {"CounterInfo", SCREEN, "CDrawpokerScreen::Init(), unable to init counters!"},
      {"CountersPos", SCREEN, "CDrawpokerScreen::Init(), unable to init counters!"},
      {"CounterPingLimits", SCREEN, "CDrawpokerScreen::Init(), unable to init counters!"},
      {"CoinDrop2", SCREEN, "CDrawpokerScreen::Init(), unable to init animations!"},
      {"CARD3DPOS", CARDS, "Unable to find CARD3DPOS in res!"},
      {"CARD3DPOSLEFT", CARDS, "Unable to find CARD3DPOSLEFT in res!"},
      {"CARD3DOFFSET", CARDS, "Unable to find CARD3DOFFSET in res!"},
      {"CARDWIDTH", CARDS, "Unable to find CARDWIDTH in res!"},
      {"TURNSPEED", CARDS, "Unable to find TURNSPEED in res!"},
      {"CAMERAROTZ0", CARDS, "Unable to find CAMERAROTZ0 in res!"},
      {"VFOV", CARDS, "Unable to find VFOV in res!"},
      {"TURNCARDDELAY", CARDS, "Unable to find TURNCARDDELAY in res!"},
      {"CardTilt", CARDS, "Unable to find TILTANGLE in res!"},
      {"DefaultTurn", CARDS, "Unable to find DEFAULTTURN in res!"},
  };
  class CNoOwner : public CDrawpokerCardsOwner {
  public:
    void CardsEvent(XLONG) override {}
    void CardTurnSound() override {}
    XLONG IsReplaying() override { return 0; }
    CBitmap* CardsBackground() override { return nullptr; }
  } owner;
  CNoHost host;
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.key);
    const std::string text = Without(c.key);
    WriteScript(text);
    // The parameters are read by a whole client table after its GUI is up. Exiting it and removing
    // every window lets the next case start with an empty window manager.
    if (c.part == PARAMS) {
      CDrawpokerClientTable table;
      ASSERT_EQ(table.ClientGUIInit(), 1) << LastError();
      EXPECT_EQ(table.ClientGetParams(), 0);
      EXPECT_EQ(LastError(), c.text);
      table.ClientExit();
      glb->winCtrl->RemoveAll();
      continue;
    }
    // The screen and the cards read their keys from a loaded resource handed to them, so each case
    // loads the script it has just written.
    CResData res;
    ASSERT_EQ(res.Load("xrs/drawpoker_main.xrs"), 1) << LastError();
    if (c.part == SCREEN) {
      CDrawpokerScreen screen(&host, nullptr);
      EXPECT_EQ(screen.Init(&res), 0);
    } else {
      CDrawpokerCards cards(&owner);
      EXPECT_EQ(cards.Create(&res), 0);
    }
    EXPECT_EQ(LastError(), c.text);
    res.Free();
  }
  // The whole script sets up with no text left.
  WriteScript(script);
  ASSERT_EQ(InitClient(), 1) << LastError();
  EXPECT_EQ(LastError(), "No error");
}

// The coin-drop picture is 288 wide, as the pictures test checks. Twelve frames of 24 fill it
// exactly, while thirteen need 312.
TEST_F(VpKitTest, AStripWhoseFramesLeaveItsBitmapIsRefused) {
  // Twelve frames of 24 pixels need 288; thirteen do not fit the strip.
  std::string text = script;
  const std::string from = "CoinDrop2 = CoinDropBm, 340, 300, 24, 24, 12,";
  const size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos);
  // Only the frame count is changed; position and frame size stay as staged.
  text.replace(at, from.size(), "CoinDrop2 = CoinDropBm, 340, 300, 24, 24, 13,");
  WriteScript(text);
  CResData res;
  ASSERT_EQ(res.Load("xrs/drawpoker_main.xrs"), 1);
  CNoHost host;
  CDrawpokerScreen screen(&host, nullptr);
  EXPECT_EQ(screen.Init(&res), 0);
  EXPECT_EQ(LastError(), "CDrawpokerScreen::Init(), unable to init animations!");
  // Beyond the screen's own text, the load failure names the sprite that could not be made.
  EXPECT_STREQ(screen.GetLoadFailure(), "REELSCLIENT: Error: Could not create sprite nr 10601!\n");
  res.Free();
}

// The new table's dialog asks what a coin is worth above its four values, as the slot hall's
// does: a group box's caption is never drawn.
TEST_F(VpKitTest, TheOptionsDialogAsksWhatACoinIsWorthAboveItsValues) {
  // Group 119 holds the four value buttons 115 to 118; the launch test selects 117 in it for $1.00
  // a coin.
  ExpectAQuestionAboveEachGroup("xrs/drawpoker_options.xrs",
                                {{121, 119, "What is one coin worth at this table?",
                                  {115, 116, 117, 118}}});
}

}  // namespace
}  // namespace vp
