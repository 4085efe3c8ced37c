// A server map of many entries: read at the bound, refused past it before anything is read,
// downloaded or written.
#include "corvex/tests/fversion/fv_support.h"

namespace {

// One must-download module of `files` files: 5 + `files` items with the module's chunk and its
// four header items; 9 + `files` as the update writes it back.
std::string Map(XLONG files) {
  std::string text =
      "{ = module, Core\nDescription = d\nClassname = Game\nMode = NORMAL\nMustDownload = TRUE\n";
  for (XLONG f = 0; f < files; f++) {
    const std::string name = "pics/p" + std::to_string(f) + ".bmp";
    text += FvFileItem(name, 7, 9, name + ".zpk", 5, 3);
  }
  return text + "}\n";
}

}  // namespace

using MapSizeTest = FvTest;

TEST_F(MapSizeTest, AMapAtTheBoundReadsAndOnePastItIsRefusedLeavingTheInstallationAsItWas) {
  // At the bound: read, written back as the update writes it, and read again.
  WriteFile("srvmap.lst", Map(FV_MAX_ENTRIES - 9));
  {
    CFVModuleHandler map, again;
    ASSERT_EQ(map.ReadModuleList("srvmap.lst", 1), 1) << LastError();
    ASSERT_EQ(map.WriteModuleList("again.lst", 1), 1) << LastError();
    EXPECT_EQ(again.ReadModuleList("again.lst", 1), 1) << LastError();
    EXPECT_EQ(again.GetNumNormalFiles(), FV_MAX_ENTRIES - 9);
  }
  // One past it: refused before anything is downloaded or written.
  const std::string installed = "installed bytes";
  const std::string local =
      "{ = module, Core\nDescription = d\nClassname = Game\nMode = NORMAL\nMustDownload = TRUE\n" +
      FvFileItem("core.so", FvCrc(installed), static_cast<XULONG>(installed.size()), "core.zpk", 1,
                 1) +
      "}\n";
  const std::string status = "modstatus = Core, 1\n";
  WriteFile("core.so", installed);
  WriteFile("filemap.lst", local);
  WriteFile("modstatus.lst", status);
  WriteFile("srvmap.lst", Map(FV_MAX_ENTRIES - 8));
  EXPECT_EQ(FVersion("srvmap.lst", "filemap.lst", "modstatus.lst", FV_MODE_UPDATE), 0);
  EXPECT_EQ(LastError(),
            "CFVModuleHandler::ReadModuleList: The list srvmap.lst has more than 65536 entries");
  EXPECT_TRUE(rec.downloaded.empty());
  EXPECT_EQ(ReadFile("core.so"), installed);
  EXPECT_EQ(ReadFile("filemap.lst"), local);
  EXPECT_EQ(ReadFile("modstatus.lst"), status);
}

// Every item counts as it is read, whatever it is and however deep: empty items, items without a
// keyword, comments and empty chunks, inside a module too. The read stops at the bound, so what
// follows it is never looked at (here a byte the reader would refuse).
TEST_F(MapSizeTest, EveryItemAtAnyDepthCountsAndTheReadStopsAtTheBound) {
  const XLONG past = FV_MAX_ENTRIES + 1;
  auto repeat = [](const std::string& line, XLONG n) {
    std::string text;
    text.reserve(line.size() * static_cast<size_t>(n));
    for (XLONG i = 0; i < n; i++) text += line;
    return text;
  };
  const std::string module =
      "{ = module, Core\nDescription = d\nClassname = Game\nMode = NORMAL\nMustDownload = TRUE\n";
  const struct {
    const char* what;
    std::string map;
  } cases[] = {
      {"empty items", repeat("\n", past)},
      {"items without a keyword", repeat("= x, y\n", past)},
      {"comments", repeat("; a comment\n", past)},
      {"empty chunks inside a module", module + repeat("{\n}\n", past) + "}\n"},
      {"empty items in chunks below a module",
       module + "{ = deeper\n{ = deeper still\n" + repeat("\n", past) + "}\n}\n}\n"},
      {"items of unknown keywords inside a module", module + repeat("Other = 1\n", past) + "}\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile("srvmap.lst", c.map + "\x01 past the bound\n");
    CFVModuleHandler map;
    EXPECT_EQ(map.ReadModuleList("srvmap.lst", 1), 0);
    EXPECT_EQ(LastError(),
              "CFVModuleHandler::ReadModuleList: The list srvmap.lst has more than 65536 entries");
    EXPECT_EQ(map.GetNumModules(), 0);
  }
}

// A map that spells a file's name in more than one way, or names one file twice, is refused
// before any file is checked: otherwise a map within the bound makes each check read one large
// file tens of thousands of times.
TEST_F(MapSizeTest, AMapNamingAFileTwiceOrInARoundaboutWayIsRefusedBeforeAnyCheck) {
  const std::string pic(4096, 'p');
  const auto module = [&](const std::string& name, const std::vector<std::string>& files) {
    std::string text = "{ = module, " + name +
                       "\nDescription = d\nClassname = Game\nMode = NORMAL\nMustDownload = TRUE\n";
    for (const std::string& f : files)
      text += FvFileItem(f, FvCrc(pic) + 1, static_cast<XULONG>(pic.size()), f + ".zpk", 5, 3);
    return text + "}\n";
  };
  const struct {
    std::string map, message;
  } cases[] = {
      {module("Core", {"xrs/./p.bmp"}),
       "The update list names a file in a roundabout way: xrs/./p.bmp"},
      {module("Core", {"xrs//p.bmp"}), "The update list names a file in a roundabout way: xrs//p.bmp"},
      {module("Core", {"./xrs/p.bmp"}),
       "The update list names a file in a roundabout way: ./xrs/p.bmp"},
      {module("Core", {"xrs\\.\\p.bmp"}),
       "The update list names a file in a roundabout way: xrs\\.\\p.bmp"},
      {module("Core", {"xrs/p.bmp/"}), "The update list names a file in a roundabout way: xrs/p.bmp/"},
      {module("Core", {"xrs/p.bmp", "xrs\\p.bmp"}),
       "The update list names one file twice: xrs\\p.bmp"},
      {module("Core", {"xrs/p.bmp", "XRS/P.bmp"}),
       "The update list names one file twice: XRS/P.bmp"},
      {module("Core", {"xrs/p.bmp"}) + module("Other", {"Xrs/p.BMP"}),
       "The update list names one file twice: Xrs/p.BMP"},
  };
  WriteFile("xrs/p.bmp", pic);
  for (const XLONG mode : {FV_MODE_CHECK, FV_MODE_UPDATE})
    for (const auto& c : cases) {
      SCOPED_TRACE(c.map + " mode " + std::to_string(mode));
      rec.trace.clear();
      WriteFile("srvmap.lst", c.map);
      EXPECT_EQ(FVersion("srvmap.lst", "filemap.lst", "modstatus.lst", mode), 0);
      EXPECT_EQ(LastError(), c.message);
      EXPECT_EQ(rec.Trace(), "LoadStart LoadEnd");
      EXPECT_FALSE(xDoFileExists("filemap.lst"));
      EXPECT_FALSE(xDoFileExists("modstatus.lst"));
    }
  // The same file once, plainly named, is checked.
  WriteFile("srvmap.lst", module("Core", {"xrs/p.bmp"}) + module("Other", {"xrs/q.bmp"}));
  rec.trace.clear();
  EXPECT_EQ(FVersion("srvmap.lst", "filemap.lst", "modstatus.lst", FV_MODE_CHECK), 1)
      << LastError();
  EXPECT_NE(rec.Trace().find("CheckStart"), std::string::npos);
}

// A map within the bound whose files the local list lacks would take the local list past it
// once merged with the files the local module holds already: the run stops before anything is
// checked or written, so the local list stays one that later runs can read.
TEST_F(MapSizeTest, AMapThatWouldTakeTheLocalListPastTheBoundIsRefusedWritingNothing) {
  const auto module = [](const std::string& files, XLONG n) {
    std::string text =
        "{ = module, Core\nDescription = d\nClassname = Game\nMode = NORMAL\nMustDownload = TRUE\n";
    for (XLONG f = 0; f < n; f++) {
      const std::string name = files + std::to_string(f);
      text += FvFileItem(name, 7, 9, name + ".zpk", 5, 3);
    }
    return text + "}\n";
  };
  // The module writes 8 entries besides its files, the list one more: each list alone is within
  // the bound, the two merged are not.
  const XLONG half = FV_MAX_ENTRIES / 2;
  const std::string local = module("old/f", half);
  const std::string map = module("new/f", half);
  const std::string status = "modstatus = Core, 1\n";
  for (const XLONG mode : {FV_MODE_CHECK, FV_MODE_UPDATE}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    WriteFile("srvmap.lst", map);
    WriteFile("filemap.lst", local);
    WriteFile("modstatus.lst", status);
    rec.trace.clear();
    EXPECT_EQ(FVersion("srvmap.lst", "filemap.lst", "modstatus.lst", mode), 0);
    EXPECT_EQ(LastError(),
              "FVersion: With the server's modules the list filemap.lst would have more than "
              "65536 entries");
    EXPECT_EQ(rec.Trace(), "LoadStart LoadEnd");
    EXPECT_EQ(ReadFile("srvmap.lst"), map);
    EXPECT_EQ(ReadFile("filemap.lst"), local);
    EXPECT_EQ(ReadFile("modstatus.lst"), status);
  }
}
