/*
 * Tests the debug settings and outputs kept in the global state glb: option lines read by
 * xGetDebugOptions, the level mask, the default standard and level outputs, their behaviour while
 * glb is null, and how a symbolic link under a debug file's name is met. Option tests write a
 * one-line file, run the parser and compare the globals and the pairs Collect stored in passed.
 * Output tests capture stdout and read the files DbgStd.txt and DbgLevel.txt.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "corvex/tests/support/fixture.h"

using DebugTest = CorvexTest;

namespace {

// Pairs the option callback received, in order; cleared before each case.
std::vector<std::pair<std::string, std::string>> passed;
void Collect(const char* key, const char* value) { passed.emplace_back(key, value); }

bool Exists(const char* name) {
  struct stat st;
  return stat(name, &st) == 0;
}

mode_t Mode(const char* name) {
  struct stat st;
  return stat(name, &st) == 0 ? (st.st_mode & 0777) : 0;
}

}  // namespace

TEST_F(DebugTest, OptionLines) {
  struct Case {
    const char* line;
    XLONG level;       // the level afterwards (it starts at 0x100)
    XLONG flag;        // the debug flag afterwards (it starts at 7)
    XUBYTE skip;       // the skip-validation flag afterwards (it starts at 0)
    XUBYTE commLog;    // the comm-log flag afterwards (it starts at 0)
    bool stdFileGone;  // "DbgStd.txt" was deleted
    const char* key;   // what the callback saw, or null
    const char* value;
  };
  // Spaces around key and value are trimmed, dbgl_all is taken in lower case while DBGL_SOUND
  // leaves the level at 0x100, and debugflag ON or off also deletes DbgStd.txt. Quoted commlog
  // values are taken, yet the quoted Validate line leaves the skip flag at 0. Only x = y = z
  // reaches the callback, split at its last '=' into key x = y and value z.
  const Case cases[] = {
      {"   debuglevel = DBGL_KCBL\n", DBGL_KCBL, 7, 0, 0, false, nullptr, nullptr},
      {"debugflag=ON\n", 0x100, 1, 0, 0, true, nullptr, nullptr},
      {"a=b\n", 0x100, 7, 0, 0, false, nullptr, nullptr},
      {"x = y = z\n", 0x100, 7, 0, 0, false, "x = y", "z"},
      {"validate=off\n", 0x100, 7, 1, 0, false, nullptr, nullptr},
      {"\"Validate\" = \"On\"\n", 0x100, 7, 0, 0, false, nullptr, nullptr},
      {"debuglevel = DBGL_SOUND\n", 0x100, 7, 0, 0, false, nullptr, nullptr},
      {"debuglevel = dbgl_all\n", DBGL_ALL, 7, 0, 0, false, nullptr, nullptr},
      {"debugflag = off\n", 0x100, 0, 0, 0, true, nullptr, nullptr},
      {"key =\n", 0x100, 7, 0, 0, false, nullptr, nullptr},
      {"no equals sign\n", 0x100, 7, 0, 0, false, nullptr, nullptr},
      {"commlog = on\n", 0x100, 7, 0, 1, false, nullptr, nullptr},
      {"\"CommLog\"=\"ON\"\n", 0x100, 7, 0, 1, false, nullptr, nullptr},
      {"commlog = off\n", 0x100, 7, 0, 0, false, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Every case starts from the same globals and an existing DbgStd.txt, so each shows only its
    // own line's effect.
    xSetDebugLevel(0x100);
    glb->debugFlag = 7;
    glb->debugByte = 0;
    glb->commLogByte = 0;
    WriteFile("DbgStd.txt", "old");
    WriteFile("options.txt", c.line);
    passed.clear();
    xGetDebugOptions("options.txt", Collect);
    EXPECT_EQ(glb->debugWord, c.level);
    EXPECT_EQ(glb->debugFlag, c.flag);
    EXPECT_EQ(xGetSkipValidation(), c.skip);
    EXPECT_EQ(xGetCommLog(), c.commLog);
    EXPECT_EQ(Exists("DbgStd.txt"), !c.stdFileGone);
    if (c.key) {
      ASSERT_EQ(passed.size(), 1u);
      EXPECT_EQ(passed[0].first, c.key);
      EXPECT_EQ(passed[0].second, c.value);
    } else {
      EXPECT_TRUE(passed.empty());
    }
  }
  // A missing file and a missing callback change nothing.
  xGetDebugOptions("missing.txt", Collect);
  WriteFile("options.txt", "other = 1\n");
  xGetDebugOptions("options.txt", nullptr);
  EXPECT_EQ(LastCode(), 0);
}

TEST_F(DebugTest, LevelMasks) {
  // xGetDebugLevel gives 1 when the mask shares any bit with the set level, so DBGL_ALL matches
  // while DBGL_MEMORY does not.
  xSetDebugLevel(DBGL_RESDATA | DBGL_KCBL);
  EXPECT_EQ(xGetDebugLevel(DBGL_MEMORY), 0);
  EXPECT_EQ(xGetDebugLevel(DBGL_KCBL), 1);
  EXPECT_EQ(xGetDebugLevel(DBGL_ALL), 1);
  xSetDebugLevel(DBGL_NONE);
  EXPECT_EQ(xGetDebugLevel(DBGL_ALL), 0);
}

TEST_F(DebugTest, DefaultOutputsAppendToFileAndStdout) {
  // Both words are 1 before the writes and 0 after them.
  glb->debugWords[0] = glb->debugWords[1] = 1;
  testing::internal::CaptureStdout();
  glb->debugStdOut("one\n");
  glb->debugStdOut("two\n");
  glb->debugLevelOut("level\n");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "one\ntwo\nlevel\n");
  // Each output appends to its own file, and all three lines also reach stdout.
  EXPECT_EQ(ReadFile("DbgStd.txt"), "one\ntwo\n");
  EXPECT_EQ(ReadFile("DbgLevel.txt"), "level\n");
  EXPECT_EQ(Mode("DbgStd.txt"), 0600u);
  EXPECT_EQ(Mode("DbgLevel.txt"), 0600u);
  EXPECT_EQ(glb->debugWords[0], 0u);
  EXPECT_EQ(glb->debugWords[1], 0u);

  // Installing a standard output starts the level file afresh.
  xSetDbgStdOut(xDefaultDbgStdOut);
  EXPECT_FALSE(Exists("DbgLevel.txt"));
  // xStartStdDebug(1) likewise removes DbgStd.txt.
  xStartStdDebug(1);
  EXPECT_FALSE(Exists("DbgStd.txt"));
}

TEST_F(DebugTest, WithoutStateOnlyTheOutputsWork) {
  // With glb null the setters and the parser leave no trace: the level reads 0, and once glb is
  // back its flag and word are still 0, while the level output still writes to stdout and its
  // file.
  SGlobals* saved = glb;
  glb = nullptr;
  xStartStdDebug(1);
  xSetDebugLevel(DBGL_ALL);
  const XLONG level = xGetDebugLevel(DBGL_ALL);
  WriteFile("options.txt", "debuglevel = DBGL_ALL\n");
  xGetDebugOptions("options.txt", nullptr);
  testing::internal::CaptureStdout();
  xDefaultDbgLvlOut("still\n");
  const std::string out = testing::internal::GetCapturedStdout();
  glb = saved;
  EXPECT_EQ(level, 0);
  EXPECT_EQ(glb->debugFlag, 0);
  EXPECT_EQ(glb->debugWord, 0);
  EXPECT_EQ(out, "still\n");
  EXPECT_EQ(ReadFile("DbgLevel.txt"), "still\n");
}

// A link planted under a debug file's name takes none of its lines: what it names is neither
// written nor made, and with the link gone the file is written again.
TEST_F(DebugTest, ALinkPlantedUnderADebugFilesNameTakesNothing) {
  // The pid keeps the outside path apart from other runs.
  const std::string outside = "/tmp/cvx-dbg-planted-" + std::to_string(getpid());
  for (const bool present : {true, false}) {
    SCOPED_TRACE(present ? "a file outside" : "a missing path");
    unlink(outside.c_str());
    if (present) WriteFile(outside, "precious");
    // The link points once at an existing file and once at a path that does not exist.
    ASSERT_EQ(symlink(outside.c_str(), "DbgStd.txt"), 0);
    testing::internal::CaptureStdout();
    xDefaultDbgStdOut("one\n");
    // The line still reaches stdout; the target keeps its content, or stays absent.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "one\n");
    EXPECT_EQ(Exists(outside.c_str()), present);
    if (present) EXPECT_EQ(ReadFile(outside), "precious");
    ASSERT_EQ(unlink("DbgStd.txt"), 0);
  }
  unlink(outside.c_str());
  testing::internal::CaptureStdout();
  xDefaultDbgStdOut("two\n");
  testing::internal::GetCapturedStdout();
  // With no link, the output creates the file and writes the line.
  EXPECT_EQ(ReadFile("DbgStd.txt"), "two\n");
}
