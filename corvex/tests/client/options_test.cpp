// The options file: its exact text, where new chunks and options go, which item counts, and
// files that are missing, empty, broken or cut by a killed writer.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "corvex/tests/client/options_support.h"

namespace {

// The exact text the first Save writes for an empty user name and module "Main". The user chunk,
// with its empty Global and module chunks, comes first, and the staged defaults follow at the top
// level after it.
const std::string kFresh =
    "{ = User, \"\"\n"
    "    { = Global\n"
    "    }\n"
    "    { = Main\n"
    "    }\n"
    "}\n"
    "OPT_SCREENMODE = 420100\n"
    "OPT_MUSIC = TRUE\n"
    "OPT_SOUNDFX = TRUE\n";

// The chunk that a later Save appends for another user and module. The test compares the whole
// file to kFresh + kZunk, so nothing already in the file may move or change.
const std::string kZunk =
    "{ = User, Zunk\n"
    "    { = Global\n"
    "    }\n"
    "    { = JoinTable\n"
    "    }\n"
    "}\n";

}  // namespace

TEST_F(OptionsTest, FreshInstallationSavesTheDefaultsAndTheUsersChunks) {
  COptions options;
  // Load builds the document in memory only. No file exists yet, and LastCode still stays
  // XERR_NONE, so a missing file is not an error.
  ASSERT_EQ(options.Load(&staged, "Main", ""), 1) << LastError();
  EXPECT_EQ(LastCode(), XERR_NONE);
  EXPECT_FALSE(std::filesystem::exists("options.cfg")) << "nothing is written before Save";
  // The comparison is against the whole text, so any change in order, spacing or indentation in
  // the writer breaks this test.
  ASSERT_EQ(options.Save(), 1) << LastError();
  EXPECT_EQ(ReadFile("options.cfg"), kFresh);

  // Read and written again, byte for byte.
  COptions again;
  // Loading over the saved file must find the user chunk, the module chunk and the defaults
  // already there and add none of them again; otherwise the bytes would differ.
  ASSERT_EQ(again.Load(&staged, "Main", ""), 1);
  ASSERT_EQ(again.Save(), 1);
  EXPECT_EQ(ReadFile("options.cfg"), kFresh);

  // Another player and module join at the end.
  COptions later;
  // A new user and module get a new chunk at the end of the file, and the first user's chunk stays
  // as it was.
  ASSERT_EQ(later.Load(&staged, "JoinTable", "Zunk"), 1);
  ASSERT_EQ(later.Save(), 1);
  EXPECT_EQ(ReadFile("options.cfg"), kFresh + kZunk);

  // Without a user, no user chunk; the defaults alone.
  std::filesystem::remove("options.cfg");
  COptions machine;
  // A null user means no User chunk at all. The file is then only the part of kFresh from its
  // first "OPT_".
  ASSERT_EQ(machine.Load(&staged, "Main", nullptr), 1);
  ASSERT_EQ(machine.Save(), 1);
  EXPECT_EQ(ReadFile("options.cfg"), kFresh.substr(kFresh.find("OPT_")));
  // Without a resource script the load fails, even when a user is given.
  EXPECT_EQ(machine.Load(nullptr, "Main", "x"), 0);
}

TEST_F(OptionsTest, ValuesAreReadFromTheFirstPlaceThatHoldsThem) {
  WriteFile("options.cfg",
            "OPT_MUSIC = FALSE\n"
            "{ = User, Zunk\n"
            "    { = Global\n"
            "        OPT_MUSIC = TRUE\n"
            "        OPT_TEST_VOLUME = 7\n"
            "        OPT_TEST_ROOM = 1\n"
            "    }\n"
            "    { = Main\n"
            "        OPT_TEST_ROOM = 2\n"
            "    }\n"
            "    { = Lobby\n"
            "        OPT_TEST_ROOM = 3\n"
            "    }\n"
            "}\n"
            "{ = User, Other\n"
            "    { = Global\n"
            "        OPT_TEST_VOLUME = 9\n"
            "    }\n"
            "}\n");
  COptions options;
  // Lookup order: top level, then this user's Global chunk, then this user's module chunk. The
  // first place that holds the option wins.
  ASSERT_EQ(options.Load(&res, "Main", "Zunk"), 1);
  XLONG v = -1;
  // The top level comes before the user's chunk.
  EXPECT_EQ(options.GetBool(COptions::OPTION_MUSIC, &v), 1);
  // The top-level FALSE wins over the Global TRUE.
  EXPECT_EQ(v, 0);
  EXPECT_EQ(options.GetLong(OPT_TEST_VOLUME, &v), 1);
  // The other user's 9 is never seen, so the Global 7 is read.
  EXPECT_EQ(v, 7);
  // "Global" before the module's chunk.
  EXPECT_EQ(options.GetLong(OPT_TEST_ROOM, &v), 1);
  // The Global 1 is read, not Main's 2; Lobby's 3 belongs to another module.
  EXPECT_EQ(v, 1);
  // The defaults missing from the file were added at the top level, after what was there.
  EXPECT_EQ(options.GetLong(COptions::OPTION_SCREENMODE, &v), 1);
  // The file has no screen mode, so the default added on load is what is found.
  EXPECT_EQ(v, 420100);

  // Only this user's chunks and this module's count.
  WriteFile("options.cfg",
            "{ = User, Zunk\n    { = Lobby\n        OPT_TEST_ROOM = 3\n    }\n}\n"
            "{ = User, Other\n    { = Global\n        OPT_TEST_VOLUME = 9\n    }\n}\n");
  // Loading into the same object again replaces the earlier document: no value read from the
  // previous file remains.
  ASSERT_EQ(options.Load(&res, "Main", "Zunk"), 1);
  EXPECT_EQ(options.GetLong(OPT_TEST_ROOM, &v), 0);
  // A failed Get sets this error text.
  EXPECT_EQ(LastError(), "Unable to find the option");
  EXPECT_EQ(options.GetLong(OPT_TEST_VOLUME, &v), 0);
  // Under module "Lobby" that chunk counts, so room 3 is found.
  ASSERT_EQ(options.Load(&res, "Lobby", "Zunk"), 1);
  EXPECT_EQ(options.GetLong(OPT_TEST_ROOM, &v), 1);
  EXPECT_EQ(v, 3);
}

TEST_F(OptionsTest, AddSetAndGetOnTheirLevels) {
  COptions options;
  ASSERT_EQ(options.Load(&res, "Main", "Zunk"), 1);
  // With LEVEL_GLOBAL the item goes into the user's Global chunk, and with LEVEL_MODULE into the
  // "Main" chunk, as the saved text below shows.
  EXPECT_EQ(options.AddLong(OPT_TEST_VOLUME, 5, COptions::LEVEL_GLOBAL), 1);
  EXPECT_EQ(options.AddLong(OPT_TEST_ROOM, 2, COptions::LEVEL_MODULE), 1);
  // Already there, wherever it is: not added again.
  EXPECT_EQ(options.AddLong(OPT_TEST_VOLUME, 6, COptions::LEVEL_TOP), 0);
  // The music default already sits at the top level, so adding it on the module level is refused
  // too.
  EXPECT_EQ(options.AddBool(COptions::OPTION_MUSIC, 0, COptions::LEVEL_MODULE), 0);
  // Set changes the item wherever it is found: the volume in Global, the sound and screen mode at
  // the top level.
  EXPECT_EQ(options.SetLong(OPT_TEST_VOLUME, 11), 1);
  EXPECT_EQ(options.SetBool(COptions::OPTION_SOUNDFX, 0), 1);
  EXPECT_EQ(options.SetLong(COptions::OPTION_SCREENMODE, 420101), 1);
  ASSERT_EQ(options.Save(), 1);
  EXPECT_EQ(ReadFile("options.cfg"),
            "{ = User, Zunk\n"
            "    { = Global\n"
            "        OPT_TEST_VOLUME = 11\n"
            "    }\n"
            "    { = Main\n"
            "        OPT_TEST_ROOM = 2\n"
            "    }\n"
            "}\n"
            "OPT_SCREENMODE = 420101\n"
            "OPT_MUSIC = TRUE\n"
            "OPT_SOUNDFX = FALSE\n");

  // A module level without a module, and the user levels without a user, add nothing.
  COptions bare;
  // A null module and a null user are accepted. The file is then removed, so the next load starts
  // from the defaults alone.
  ASSERT_EQ(bare.Load(&res, nullptr, nullptr), 1);
  std::filesystem::remove("options.cfg");
  ASSERT_EQ(bare.Load(&res, "", nullptr), 1);
  // An empty module name gives no module chunk, and no user gives no Global chunk, so both adds
  // return 0.
  EXPECT_EQ(bare.AddLong(OPT_TEST_ROOM, 1, COptions::LEVEL_MODULE), 0);
  EXPECT_EQ(bare.AddLong(OPT_TEST_ROOM, 1, COptions::LEVEL_GLOBAL), 0);
  // Set never adds an item, so it fails on the absent id.
  EXPECT_EQ(bare.SetLong(OPT_TEST_ROOM, 1), 0);
  EXPECT_EQ(bare.SetBool(OPT_TEST_ROOM, 1), 0);
  EXPECT_EQ(LastError(), "Unable to find the option");
  // The top level is the one level this object can add to, and Get then reads the value back.
  EXPECT_EQ(bare.AddLong(OPT_TEST_ROOM, 1, COptions::LEVEL_TOP), 1);
  XLONG v = 0;
  EXPECT_EQ(bare.GetLong(OPT_TEST_ROOM, &v), 1);
  EXPECT_EQ(v, 1);
}

TEST_F(OptionsTest, AnIdWithoutANameIsNeitherFoundNorAdded) {
  // An item that happens to carry the id's number as its name is no match either.
  WriteFile("options.cfg", "420999 = 5\n");
  COptions options;
  ASSERT_EQ(options.Load(&res, "Main", ""), 1);
  XLONG v = -1;
  for (XLONG level : {COptions::LEVEL_TOP, COptions::LEVEL_GLOBAL, COptions::LEVEL_MODULE}) {
    // Every level refuses with the same error, which names the number.
    EXPECT_EQ(options.AddLong(OPT_TEST_UNNAMED, 1, level), 0);
    EXPECT_EQ(LastError(), "Unable to find the name of option 420999");
  }
  EXPECT_EQ(options.AddBool(OPT_TEST_UNNAMED, 1, COptions::LEVEL_TOP), 0);
  EXPECT_EQ(options.GetLong(OPT_TEST_UNNAMED, &v), 0);
  EXPECT_EQ(options.GetBool(OPT_TEST_UNNAMED, &v), 0);
  EXPECT_EQ(options.SetLong(OPT_TEST_UNNAMED, 1), 0);
  EXPECT_EQ(options.SetBool(OPT_TEST_UNNAMED, 1), 0);
  // None of the failed Gets wrote to v.
  EXPECT_EQ(v, -1);
  ASSERT_EQ(options.Save(), 1);
  // The item that is no option is kept untouched at the front, and the fresh chunks and defaults
  // follow it.
  EXPECT_EQ(ReadFile("options.cfg"), "420999 = 5\n" + kFresh);
}

TEST_F(OptionsTest, BrokenFilesStartAfresh) {
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"missing", ""},
      {"empty", ""},
      {"binary", std::string("\x7f"
                             "ELF\x02\x01\x01\x00\xff\xfe{{{\x01\x80",
                             16)},
      {"unterminated quote", "OPT_MUSIC = FALSE\nOPT_SOUNDFX = \"FALSE\nOPT_SCREENMODE = 1\n"},
  };
  // "missing" writes no file, while "empty" writes an empty one. Both have empty text but differ
  // in whether the file exists.
  for (const auto& c : cases) {
    std::filesystem::remove("options.cfg");
    if (std::string(c.what) != "missing") WriteFile("options.cfg", c.text);
    COptions options;
    ASSERT_EQ(options.Load(&staged, "Main", ""), 1) << c.what;
    // A broken file is not an error: LastCode stays XERR_NONE and the defaults are used.
    EXPECT_EQ(LastCode(), XERR_NONE) << c.what << ": " << LastError();
    XLONG v = -1;
    EXPECT_EQ(options.GetBool(COptions::OPTION_MUSIC, &v), 1) << c.what;
    // Even the OPT_MUSIC = FALSE line before the broken quote is lost. The whole file is dropped,
    // not read up to the fault.
    EXPECT_EQ(v, 1) << c.what;
    EXPECT_EQ(options.GetBool(COptions::OPTION_SOUNDFX, &v), 1) << c.what;
    EXPECT_EQ(v, 1) << c.what;
    EXPECT_EQ(options.GetLong(COptions::OPTION_SCREENMODE, &v), 1) << c.what;
    EXPECT_EQ(v, 420100) << c.what;
    // Nothing of the broken file is saved back.
    ASSERT_EQ(options.Save(), 1);
    // Saving back gives exactly kFresh, so no byte of the broken file survives.
    EXPECT_EQ(ReadFile("options.cfg"), kFresh) << c.what;
  }
}

TEST_F(OptionsTest, AValueOfTheWrongKindIsNoValueButStays) {
  WriteFile("options.cfg", "OPT_MUSIC = maybe\nOPT_SCREENMODE = windowed\n");
  COptions options;
  // An empty module and a null user leave only the top level.
  ASSERT_EQ(options.Load(&staged, "", nullptr), 1);
  XLONG v = -1;
  // "maybe" is no bool and "windowed" no number, so each Get returns 0 and leaves v at -1.
  EXPECT_EQ(options.GetBool(COptions::OPTION_MUSIC, &v), 0);
  EXPECT_EQ(options.GetLong(COptions::OPTION_SCREENMODE, &v), 0);
  EXPECT_EQ(v, -1);
  // Both bad values are saved back as written, not replaced by defaults; only the absent
  // OPT_SOUNDFX is appended.
  ASSERT_EQ(options.Save(), 1);
  EXPECT_EQ(ReadFile("options.cfg"),
            "OPT_MUSIC = maybe\nOPT_SCREENMODE = windowed\nOPT_SOUNDFX = TRUE\n");
}

TEST_F(OptionsTest, NamesAreCutTo99Characters) {
  const std::string longUser(150, 'u');
  const std::string longModule(150, 'm');
  COptions options;
  // Both names are 150 characters long. The chunks written carry only the first 99 of each.
  ASSERT_EQ(options.Load(&staged, longModule.c_str(), longUser.c_str()), 1);
  ASSERT_EQ(options.Save(), 1);
  const std::string text = ReadFile("options.cfg");
  EXPECT_NE(text.find("{ = User, " + longUser.substr(0, 99) + "\n"), std::string::npos) << text;
  EXPECT_NE(text.find("{ = " + longModule.substr(0, 99) + "\n"), std::string::npos) << text;
  // Loaded again under the long names, the same chunks are found: nothing is added.
  COptions again;
  // The long names are cut the same way before the search, so the saved chunks match and Save
  // rewrites the identical text.
  ASSERT_EQ(again.Load(&staged, longModule.c_str(), longUser.c_str()), 1);
  ASSERT_EQ(again.Save(), 1);
  EXPECT_EQ(ReadFile("options.cfg"), text);
}

TEST_F(OptionsTest, KilledWriterLeavesTheOldDocumentOrTheNew) {
  // Two documents large enough that a write takes a while.
  COptions docs[2];
  std::string texts[2];
  for (int i = 0; i < 2; i++) {
    std::filesystem::remove("options.cfg");
    // Each document starts from a removed file. Its filler values are offset by i × 100000, so the
    // two texts differ in every filler line.
    ASSERT_EQ(docs[i].Load(&res, "Main", "Zunk"), 1);
    for (int n = 0; n < 3000; n++)
      docs[i].NewItem(("filler" + std::to_string(n)).c_str(), KLONG, i * 100000 + n, KEND);
    ASSERT_EQ(docs[i].Save(), 1);
    texts[i] = ReadFile("options.cfg");
  }
  std::mt19937 rnd(20261213);
  // Each round kills the writer after 1000 plus up to 19999 microseconds, that is 1 to about 21
  // ms.
  for (int kill = 0; kill < 50; kill++) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child saves the two documents in turn forever and ends only through the SIGKILL.
      for (int i = 0;; i ^= 1) docs[i].Save();
    }
    usleep(1000 + rnd() % 20000);
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const std::string now = ReadFile("options.cfg");
    // Whenever the kill lands, the file must equal one full text. A partial or mixed file fails
    // here, and only its size is printed.
    ASSERT_TRUE(now == texts[0] || now == texts[1]) << "kill " << kill << ": " << now.size();
  }
  COptions check;
  ASSERT_EQ(check.Load(&res, "Main", "Zunk"), 1);
  XLONG v = 0;
  // Whatever a killed save left behind, the file still loads and holds the defaults.
  EXPECT_EQ(check.GetBool(COptions::OPTION_MUSIC, &v), 1);
}
