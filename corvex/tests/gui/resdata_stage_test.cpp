// The framework's own data as the build stages it: packed scripts read back to the same
// document, the generators give the same bytes again, and the default script sets every default
// of the window manager.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "corvex/tests/gui/res_fixture.h"

namespace {

// The staging folder holds the installed data (xrs/default.xrs and the files it names), and the
// tools folder holds respack, guisheet and xbfmake; both paths are fixed when the tests are built.
const std::string kStage = CORVEX_STAGE_DIR;
const std::string kTools = CORVEX_TOOLS_DIR;

// std::system's status is compared with 0, so a tool that exits non-zero, or a shell that cannot
// run it, fails the calling assertion.
int Shell(const std::string& command) { return std::system(command.c_str()); }

// Only the files directly in the source tree's data/xrs folder with the .xrs extension are taken,
// in whatever order the directory gives; CORVEX_TEST_SRC must be set.
std::vector<std::string> DataScripts() {
  std::vector<std::string> out;
  const auto folder = std::filesystem::path(getenv("CORVEX_TEST_SRC")) / "data" / "xrs";
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().extension() == ".xrs") out.push_back(entry.path().string());
  return out;
}

// ExportSize gives the length, the buffer gets one byte more for the terminating null, and the
// text is cut back to the length Export reports, so two exports compare by their characters alone.
std::string Exported(CResData& r) {
  XLONG length = 0;
  r.ExportSize(&length);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  EXPECT_EQ(r.Export(text.data(), length + 1, &length, 0), 1);
  text.resize(static_cast<size_t>(length));
  return text;
}

// Each EnterStage is paired with a LeaveStage so relative names such as bad.xrs, again.bmp and
// one.xrs land in the test's own folder (dir), not in the staging folder.
class ResStageTest : public ResTest {
protected:
  // The installation folder is the working folder of every program.
  void EnterStage() { ASSERT_EQ(chdir(kStage.c_str()), 0); }
  void LeaveStage() { ASSERT_EQ(chdir(dir.c_str()), 0); }
};

TEST_F(ResStageTest, EveryScriptPackedReadsBackTheSameDocument) {
  const std::vector<std::string> scripts = DataScripts();
  ASSERT_FALSE(scripts.empty());
  OpenScreen(24);
  for (const std::string& script : scripts) {
    // An absolute path, so the packed file is still found after EnterStage changes the working
    // folder.
    const std::string packed = dir + "/packed.xrs";
    ASSERT_EQ(Shell(kTools + "/respack '" + script + "' '" + packed + "'"), 0) << script;
    // The header as Python's struct reads it: "PRES", length = size - 12, reserved 0.
    ASSERT_EQ(Shell("/usr/bin/python3 -c \"import os, struct, sys\n"
                  "d = open(sys.argv[1], 'rb').read()\n"
                  "m, n, r = struct.unpack('<4sII', d[:12])\n"
                  "sys.exit(0 if (m, n, r) == (b'PRES', os.path.getsize(sys.argv[1]) - 12, 0) "
                  "else 1)\" '" +
                  packed + "'"),
              0)
        << script;
    // Both forms of each script are kept as seeds for the resdata fuzzer.
    CorvexFuzzSeed("resdata", ReadFile(packed));
    CorvexFuzzSeed("resdata", ReadFile(script));
    // Scripts name their pictures and fonts relative to the installation folder, so both loads run
    // from there.
    EnterStage();
    CResData text, pres;
    ASSERT_EQ(text.Load(script.c_str()), 1) << LastError();
    ASSERT_EQ(pres.Load(packed.c_str()), 1) << LastError();
    // Equal exports mean packing and unpacking lost nothing of the document.
    EXPECT_EQ(Exported(text), Exported(pres)) << script;
    EXPECT_GT(Exported(pres).size(), 0u);
    text.Free();
    pres.Free();
    // Leaving the stage each round keeps the next respack output, and bad.xrs below, in the test's
    // folder.
    LeaveStage();
  }
  // A text that is no KCBL document is not packed.
  WriteFile("bad.xrs", "; script\n\x01\n");
  EXPECT_NE(Shell(kTools + "/respack bad.xrs out.xrs 2>/dev/null"), 0);
  EXPECT_FALSE(std::filesystem::exists("out.xrs"));
}

// Each generator run again must reproduce its staged file byte for byte, and two packings of the
// same script must match; the font step needs DejaVuSans at its usual system path.
TEST_F(ResStageTest, GeneratorsGiveTheStagedBytesAgain) {
  ASSERT_EQ(Shell(kTools + "/guisheet again.bmp"), 0);
  EXPECT_TRUE(ReadFile("again.bmp") == ReadFile(kStage + "/xrs/gui.bmp"));
  const std::string face = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  ASSERT_EQ(Shell(kTools + "/xbfmake " + face + " 13 again.xbf"), 0);
  EXPECT_TRUE(ReadFile("again.xbf") == ReadFile(kStage + "/xrs/sans13.xbf"));
  const std::string script = kStage + "/xrs/default.xrs";
  ASSERT_EQ(Shell(kTools + "/respack " + script + " one.xrs"), 0);
  ASSERT_EQ(Shell(kTools + "/respack " + script + " two.xrs"), 0);
  EXPECT_TRUE(ReadFile("one.xrs") == ReadFile("two.xrs"));
}

TEST_F(ResStageTest, DefaultScriptSetsEveryWindowManagerDefault) {
  for (XLONG depth : {8, 16, 24}) {
    OpenScreen(depth);
    EnterStage();
    // Cleared first so LastCode reports only what this Load set.
    xGetErrorObject()->Clear();
    res = std::make_unique<CResData>();
    ASSERT_EQ(res->Load("xrs/default.xrs"), 1);
    EXPECT_EQ(LastCode(), 0) << LastError();
    LeaveStage();
    CWinCtrl* wc = glb->winCtrl;
    EXPECT_EQ(wc->defaultFont, res->GetFont("default"));
    ASSERT_NE(wc->defaultFont, nullptr);
    // Latin-1 from the space to 254.
    EXPECT_GT(wc->defaultFont->letters[static_cast<XUBYTE>('\xE9')].width, 0);
    EXPECT_EQ(wc->caretBitmap, res->GetBm("caret"));
    EXPECT_EQ(wc->checkBitmap, res->GetBm("check"));
    ASSERT_NE(wc->caretBitmap, nullptr);
    EXPECT_EQ(wc->caretBitmap->height, 14);
    // Each of the four four-entry bitmap arrays must be filled, and every entry converted to the
    // depth of this round's screen.
    CBitmap** quads[] = {wc->closeBitmaps, wc->dropBitmaps, wc->arrowUpBitmaps,
                         wc->arrowDownBitmaps};
    for (CBitmap** q : quads)
      for (int i = 0; i < 4; i++) {
        ASSERT_NE(q[i], nullptr);
        EXPECT_EQ(q[i]->depth, depth);
      }
    EXPECT_NE(wc->closeBitmaps[0], wc->closeBitmaps[1]);
    TCntrlColor** sets[] = {wc->titlebarColors, wc->frameColors, wc->buttonColors};
    for (TCntrlColor** s : sets)
      for (int i = 0; i < 4; i++) ASSERT_NE(s[i], nullptr);
    // The title bar's background, the colour a screenshot shows.
    EXPECT_EQ(wc->titlebarColors[0]->color[1], TRGBA(30, 80, 150, 0));
    EXPECT_NE(wc->buttonColors[0], wc->buttonColors[1]);
    // The resources go before the screen, and activeScreen is cleared before the screen it points
    // to is freed, so the next depth starts from nothing.
    res.reset();
    glb->activeScreen = nullptr;
    screen.reset();
  }
}

}  // namespace
