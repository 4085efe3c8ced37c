// Finding a module's files by name while files of names that differ only in case come and go.
#include "corvex/tests/fversion/fv_support.h"
#include "std/fversion/fvhandler.h"

using ListIndexTest = FvTest;

// The first file of a spelling goes: the next one of that spelling is found by any spelling, the
// one gone by none, and a file added again of that spelling comes after the one left.
TEST_F(ListIndexTest, FilesOfOneSpellingAreFoundAfterTheFirstGoes) {
  CFVModuleHandler h;
  ASSERT_EQ(h.AddModule("Core", "d", "Game", FV_MODE_NORMAL, 0), 1);
  const std::string tail(60, 'q');
  const std::string first = "pics/Pic" + tail, second = "pics/PIC" + tail;
  const std::string any = "PICS/pic" + tail;
  for (const std::string& name : {first, second}) {
    ASSERT_EQ(h.AddNormalFile("Core", 1, name.c_str(), 0, 0, 0, 0, 1, (name + ".zpk").c_str(), 0,
                              0, 0, 0),
              1);
    ASSERT_EQ(h.AddIndirectFile("Core", name.c_str()), 1);
  }
  CFVModule* m = h.FindModule("Core");
  ASSERT_EQ(h.RemoveNormalFile("Core", 1, first.c_str(), 0, nullptr), 1);
  h.SetCurrModule(m);
  ASSERT_EQ(h.IndirectFile_Fetch(first.c_str()), 1);
  ASSERT_STREQ(h.IndirectFile_GetName(), first.c_str());
  ASSERT_EQ(h.IndirectFile_Delete(), 1);
  // Blocks of the size of the names gone, written over, so that nothing can read them still.
  const std::string hashes(first.size(), '#');
  std::vector<char*> reuse;
  for (int i = 0; i < 4; i++) reuse.push_back(FvStrDup(hashes.c_str()));
  for (const std::string& spelling : {first, second, any}) {
    SCOPED_TRACE(spelling);
    ASSERT_NE(m->FileNamed(spelling.c_str()), nullptr);
    EXPECT_STREQ(m->FileNamed(spelling.c_str())->NormName(), second.c_str());
    ASSERT_NE(m->IndFileNamed(spelling.c_str()), nullptr);
    EXPECT_STREQ(m->IndFileNamed(spelling.c_str())->GetName(), second.c_str());
  }
  for (char* r : reuse) FvFree(r);
  EXPECT_EQ(m->FileByNormName(first.c_str()), nullptr);
  EXPECT_EQ(m->FileByPackedName((first + ".zpk").c_str()), nullptr);
  EXPECT_EQ(m->IndFileByName(first.c_str()), nullptr);
  ASSERT_EQ(h.AddNormalFile("Core", 1, first.c_str(), 0, 0, 0, 0, 0, nullptr, 0, 0, 0, 0), 1);
  EXPECT_STREQ(m->FileNamed(any.c_str())->NormName(), second.c_str());
  EXPECT_STREQ(m->FileByNormName(first.c_str())->NormName(), first.c_str());
  ASSERT_EQ(h.RemoveNormalFile("Core", 1, second.c_str(), 0, nullptr), 1);
  EXPECT_STREQ(m->FileNamed(any.c_str())->NormName(), first.c_str());
}
