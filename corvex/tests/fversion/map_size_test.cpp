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
