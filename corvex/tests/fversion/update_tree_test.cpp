// The update check over a tree that an independent generator wrote (Python, crcmod, os.stat).
#include <cstdio>
#include <fstream>

#include "corvex/tests/fversion/fv_support.h"
#include "corvex/tests/support/output.h"

namespace {

// Builds the generator's path from the CORVEX_TEST_SRC environment variable, which the test run
// must set.
std::string Script() {
  return std::string(getenv("CORVEX_TEST_SRC")) + "/corvex/tests/fversion/fv_tree.py";
}

// Toggles bit 0x20 of the byte at offset 17 in place, using one stream opened for reading and
// writing, so the file keeps its size but its content no longer matches what the generator listed.
void FlipByte(const std::string& path) {
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  char c;
  f.seekg(17);
  f.get(c);
  f.seekp(17);
  f.put(static_cast<char>(c ^ 0x20));
}

}  // namespace

class UpdateTreeTest : public FvTest {
protected:
  void SetUp() override {
    FvTest::SetUp();
    // Each test starts from a fresh tree that the Python generator writes into the current folder,
    // and the test stops if the script fails.
    ASSERT_EQ(system(("/usr/bin/python3 " + Script() + " make . 1234").c_str()), 0);
  }
  // The modules reported unavailable, in order.
  std::string Unavailable() {
    // Clears the trace so that only calls made by this run are parsed.
    rec.trace.clear();
    EXPECT_EQ(FVersion("srvmap.lst", "filemap.lst", "modstatus.lst", 0), 1) << LastError();
    std::string out;
    // Keeps the trace entries that start with "ModuleAvailable(" and contain " 0 ", taking the
    // name between that 16-character prefix and the first space; for example
    // "ModuleAvailable(Wheel 0 game)" adds "Wheel ".
    for (const std::string& t : rec.trace)
      if (t.rfind("ModuleAvailable(", 0) == 0 && t.find(" 0 ") != std::string::npos)
        out += t.substr(16, t.find(' ') - 16) + " ";
    // A check must not start a download, whatever it finds.
    EXPECT_EQ(rec.Trace().find("Download"), std::string::npos);
    return out;
  }
  std::string ListedCrc(const std::string& file) {
    // A separate handler reads the list, so the fixture's own state is untouched; the value ends
    // in a newline so it compares with the script's printed output.
    CFVModuleHandler local;
    EXPECT_EQ(local.ReadModuleList("filemap.lst", 1), 1) << LastError();
    // Normal and indirect modules are searched alike, and the first file with a matching name
    // wins; an empty result means the file is not listed.
    for (CLList* list : {local.NormalModules(), local.IndirectModules()})
      for (list->First(); list->Exists(); list->Next()) {
        CFVModule* m = static_cast<CFVModule*>(list->Get());
        for (m->normFiles.First(); m->normFiles.Exists(); m->normFiles.Next()) {
          CFVNormFile* f = static_cast<CFVNormFile*>(m->normFiles.Get());
          if (file == f->NormName()) return std::to_string(f->GetNormCRC()) + "\n";
        }
      }
    return "";
  }
};

TEST_F(UpdateTreeTest, FlippedCodeBytesMakeExactlyTheirModuleUnavailable) {
  EXPECT_EQ(Unavailable(), "");
  EXPECT_EQ(rec.Trace().find("ModuleAvailable(Wheel 1 game)") != std::string::npos, true);
  const struct {
    const char* file;
    const char* module;
  } code[] = {{"twentyone.so", "Twentyone "},
              {"xrs/reels/reels.xrs", "Reels "},
              {"main.exe", "Casino "},
              {"corvex.dll", "Casino "},
              {"wheel.so", "Wheel "}};
  // A flip must make only the owning module unavailable (main.exe and corvex.dll both belong to
  // Casino), and restoring the saved bytes must undo it fully.
  for (const auto& c : code) {
    SCOPED_TRACE(c.file);
    const std::string before = ReadFile(c.file);
    FlipByte(c.file);
    EXPECT_EQ(Unavailable(), c.module);
    // The CRC held in the module list must equal what the generator's crc command prints for the
    // same file.
    EXPECT_EQ(ListedCrc(c.file), Output("/usr/bin/python3 " + Script() + " crc " + c.file));
    WriteFile(c.file, before);
    EXPECT_EQ(Unavailable(), "");
  }
  // A picture is checked by the list's values only.
  FlipByte("pics/table.bmp");
  EXPECT_EQ(Unavailable(), "");
  // A deleted file makes its module unavailable.
  ASSERT_EQ(remove("xrs/wheel.xrs"), 0);
  EXPECT_EQ(Unavailable(), "Wheel ");
}
