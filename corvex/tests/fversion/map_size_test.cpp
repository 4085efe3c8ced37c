// A server map of many entries: read at the bound, refused past it before anything is read,
// downloaded or written.
#include "corvex/tests/fversion/fv_support.h"

namespace {

// One must-download module of `files` files: 4 + `files` entries with the module's four header
// items.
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
  WriteFile("srvmap.lst", Map(FV_MAX_ENTRIES - 4));
  {
    CFVModuleHandler map, again;
    ASSERT_EQ(map.ReadModuleList("srvmap.lst", 1), 1) << LastError();
    ASSERT_EQ(map.WriteModuleList("again.lst", 1), 1) << LastError();
    EXPECT_EQ(again.ReadModuleList("again.lst", 1), 1) << LastError();
    EXPECT_EQ(again.GetNumNormalFiles(), FV_MAX_ENTRIES - 4);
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
  WriteFile("srvmap.lst", Map(FV_MAX_ENTRIES - 3));
  EXPECT_EQ(FVersion("srvmap.lst", "filemap.lst", "modstatus.lst", FV_MODE_UPDATE), 0);
  EXPECT_EQ(LastError(),
            "CFVModuleHandler::ReadModuleList: The list srvmap.lst has more than 65536 entries");
  EXPECT_TRUE(rec.downloaded.empty());
  EXPECT_EQ(ReadFile("core.so"), installed);
  EXPECT_EQ(ReadFile("filemap.lst"), local);
  EXPECT_EQ(ReadFile("modstatus.lst"), status);
}
