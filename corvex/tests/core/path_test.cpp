/*
 * Table-driven checks of the path string helpers. They cover splitting a path into directory,
 * name, stem and extension, finding a parent directory, and joining a directory with a name.
 * Allocating and freeing strings is tested too, as is refusing paths that could leave a base
 * folder. Every helper returns a new string, which Take frees and turns into text so that null
 * results compare as well.
 */
#include <functional>
#include <map>
#include <string>

#include "corvex/tests/support/fixture.h"

using PathTest = CorvexTest;

namespace {

constexpr const char* kNull = nullptr;

// The result as text, "<null>" for null; frees it.
std::string Take(char* s) {
  std::string r = s ? s : "<null>";
  String_Free(s);
  return r;
}

}  // namespace

TEST_F(PathTest, OneArgumentFunctions) {
  struct Case {
    const char* fn;
    const char* path;
    const char* want;
  };
  // ParentDir's second argument is bound to 0 or 1; the cases show 1 goes one directory further up
  // and gives null when there is none, as for "a/b".
  const std::map<std::string, std::function<char*(const char*)>> fns = {
      {"Path", String_FileNamePath},
      {"Name", String_FileName},
      {"First", String_FileNameFirstName},
      {"Ext", String_FileNameExtension},
      {"Full", String_FullNameWithoutExtension},
      {"Parent", [](const char* p) { return String_ParentDir(p, 0); }},
      {"Parent1", [](const char* p) { return String_ParentDir(p, 1); }},
  };
  // Both slash kinds separate; a name stops at a blank, so "my file.txt" gives "my"; an empty or
  // blank-only name gives null, while an empty path gives an empty directory or extension.
  const Case cases[] = {
      {"Path", "dir/name.txt", "dir"},
      {"Name", "dir/name.txt", "name.txt"},
      {"First", "dir/name.txt", "name"},
      {"Ext", "dir/name.txt", "txt"},
      {"Full", "dir/name.txt", "dir/name"},
      {"Ext", "dir.x/name", ""},
      {"Path", "a\\b/c\\d.e", "a\\b/c"},
      {"Path", "/x", ""},
      {"Path", "name", ""},
      {"Path", "a/b/", "a/b"},
      {"Path", "", ""},
      {"Path", kNull, "<null>"},
      {"Name", "a\\b.c", "b.c"},
      {"Name", "dir/my file.txt", "my"},
      {"Name", "dir/", "<null>"},
      {"Name", "dir\\", "<null>"},
      {"Name", "", "<null>"},
      {"Name", "   ", "<null>"},
      {"Name", kNull, "<null>"},
      {"First", "dir/a.tar.gz", "a"},
      {"First", "dir/", "<null>"},
      {"First", "", "<null>"},
      {"Ext", "dir/a.tar.gz", "gz"},
      {"Ext", "a.txt x", "txt"},
      {"Ext", "name.", "<null>"},
      {"Ext", "", ""},
      {"Ext", kNull, "<null>"},
      {"Full", "name.txt", "name"},
      {"Full", "dir/", "<null>"},
      {"Full", kNull, "<null>"},
      {"Parent", "dir/sub", "dir"},
      {"Parent", "dir/sub/", "dir"},
      {"Parent", "a/b/c \\ ", "a/b"},
      {"Parent", "sub", ""},
      {"Parent", "", ""},
      {"Parent", kNull, "<null>"},
      {"Parent1", "a/b/c/", "a/b"},
      {"Parent1", "a\\b\\c", "a"},
      {"Parent1", "/a/", ""},
      {"Parent1", "a/b", "<null>"},
      {"Parent1", "", "<null>"},
      {"Parent1", kNull, "<null>"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Take(fns.at(c.fn)(c.path)), c.want)
        << c.fn << "(" << (c.path ? c.path : "null") << ")";
}

TEST_F(PathTest, JoiningFunctions) {
  struct Case {
    bool merge;
    const char* dir;
    const char* sub;
    const char* want;
  };
  // SubDir keeps one separator between the parts, dropping only the first of sub's leading ones
  // and a leading blank; Merge skips the directory's trailing blanks when deciding whether a
  // separator is needed, so "a/ " takes none and "a " gets one.
  const Case cases[] = {
      {false, "a", "/b", "a/b"},     {false, "a/", "b", "a/b"},     {false, "", "/b", "/b"},
      {false, "a\\", "\\b", "a\\b"}, {false, "a", " b", "a/b"},     {false, "a", "//b", "a//b"},
      {false, "", "", ""},           {false, kNull, "b", "<null>"}, {false, "a", kNull, "<null>"},
      {true, "a/ ", "f", "a/ f"},    {true, "", "f", "f"},          {true, "  ", "f", "  f"},
      {true, "a", "f", "a/f"},       {true, "a\\", "f", "a\\f"},    {true, "a ", "f", "a /f"},
      {true, kNull, "f", "<null>"},  {true, "a", kNull, "<null>"},
  };
  for (const Case& c : cases) {
    char* r = c.merge ? String_MergeDirectoryAndFile(c.dir, c.sub) : String_SubDir(c.dir, c.sub);
    EXPECT_EQ(Take(r), c.want) << (c.merge ? "Merge(" : "SubDir(") << (c.dir ? c.dir : "null")
                               << ", " << (c.sub ? c.sub : "null") << ")";
  }
}

TEST_F(PathTest, AllocAndFree) {
  char* s = String_Alloc(8);
  ASSERT_NE(s, nullptr);
  strcpy(s, "1234567");
  String_Free(s);
  String_Free(nullptr);
  EXPECT_EQ(glb->memory->GetBytesAlloc(), 0);
}

TEST_F(PathTest, OutsidePathChecker) {
  // Refused: any ".." segment, absolute and drive paths, a colon anywhere, control characters,
  // empty and null; each sets XERR_TEXT.
  const char* refused[] = {"a/../../x", "/x",    "\\x",    "C:x",  "c:/x",  "a\\..\\x", "..",
                           "a/..",      "a/b:c", "a\x01z", "a\nb", "a\x7f", "",         nullptr};
  for (const char* p : refused) {
    glb->error.Clear();
    EXPECT_EQ(xCheckOutsidePath(p), 0) << (p ? p : "null");
    EXPECT_EQ(LastCode(), XERR_TEXT) << (p ? p : "null");
  }
  // Dots inside a name, a "." segment, a trailing slash and a byte above 0x7F are all accepted.
  const char* taken[] = {"xrs/a.xrs", "a", "a\\b", "..a/b..", "a/./b", "dir/", "\xe4.bmp"};
  for (const char* p : taken) EXPECT_EQ(xCheckOutsidePath(p), 1) << p;
  glb->error.Clear();
  xCheckOutsidePath("a\n");
  EXPECT_EQ(LastError().find('\n'), std::string::npos);
}
