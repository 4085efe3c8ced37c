#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>

#include "corvex/core/testing/failpoints.h"
#include "corvex/platform/filename.h"
#include "corvex/tests/support/fixture.h"

using FileTest = CorvexTest;

TEST_F(FileTest, TypedValuesFollowTheByteOrderBits) {
  struct Case {
    XLONG order;
    const char* bytes;
  } cases[] = {
      {0, "44 33 22 11"},
      {XFILE_BIG, "11 22 33 44"},
      {XFILE_LITTLE, "44 33 22 11"},
      {XFILE_LITTLE | XFILE_BIG, "44 33 22 11"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    CFile f;
    ASSERT_EQ(f.Open("long.bin", XFILE_WRITE | c.order), 1);
    EXPECT_EQ(f.WriteLong(0x11223344), 1);
    f.Close();
    EXPECT_EQ(HexOf(ReadFile("long.bin")), c.bytes);

    // Reading the little-endian bytes back under each order inverts the writing.
    WriteFile("le.bin", std::string("\x44\x33\x22\x11", 4));
    ASSERT_EQ(f.Open("le.bin", XFILE_READ | c.order), 1);
    XLONG v = 0;
    EXPECT_EQ(f.ReadLong(&v), 1);
    EXPECT_EQ(static_cast<XULONG>(v), c.order == XFILE_BIG ? 0x44332211u : 0x11223344u);
  }
}

TEST_F(FileTest, TypedValuesMoveExactlyTheirSize) {
  CFile f;
  ASSERT_EQ(f.Open("typed.bin", XFILE_WRITE | XFILE_BIG), 1);
  EXPECT_EQ(f.WriteByte(static_cast<XBYTE>(-2)), 1);
  EXPECT_EQ(f.WriteWord(static_cast<XWORD>(0x1234)), 1);
  EXPECT_EQ(f.WriteLong(static_cast<XULONG>(0xDEADBEEF)), 1);
  EXPECT_EQ(f.WriteFloat(1.5f), 1);
  EXPECT_EQ(f.WriteDouble(-0.25), 1);
  f.Close();
  EXPECT_EQ(HexOf(ReadFile("typed.bin")),
            "FE 12 34 DE AD BE EF 3F C0 00 00 BF D0 00 00 00 00 00 00");

  ASSERT_EQ(f.Open("typed.bin", XFILE_READ | XFILE_BIG), 1);
  XUBYTE b;
  XUWORD w;
  XULONG l;
  XFLOAT fl;
  XDOUBLE d;
  EXPECT_EQ(f.ReadByte(&b), 1);
  EXPECT_EQ(f.ReadWord(&w), 1);
  EXPECT_EQ(f.ReadLong(&l), 1);
  EXPECT_EQ(f.ReadFloat(&fl), 1);
  EXPECT_EQ(f.ReadDouble(&d), 1);
  EXPECT_EQ(b, 0xFE);
  EXPECT_EQ(w, 0x1234);
  EXPECT_EQ(l, 0xDEADBEEFu);
  EXPECT_EQ(fl, 1.5f);
  EXPECT_EQ(d, -0.25);
  // The end: a byte read is silent, a typed read reports it.
  EXPECT_EQ(f.ReadByte(&b), 0);
  EXPECT_EQ(LastCode(), XERR_NONE);
  EXPECT_EQ(f.ReadLong(&l), 0);
  EXPECT_EQ(LastCode(), XERR_EOF);
}

TEST_F(FileTest, WindowsBoundSizeSeekAndPosition) {
  WriteFile("350.bin", std::string(350, 'x'));
  CFile f;
  ASSERT_EQ(f.Open("350.bin", XFILE_READ), 1);
  XULONG size = 0, pos = 0;

  f.SetFileBounds(100, 0);
  ASSERT_EQ(f.Seek(7, XSEEK_START), 1);
  EXPECT_EQ(f.GetSize(&size), 1);
  EXPECT_EQ(size, 250u);
  EXPECT_EQ(f.GetPos(&pos, 0), 1);
  EXPECT_EQ(pos, 7u);

  f.SetFileBounds(100, 20);
  EXPECT_EQ(f.GetSize(&size), 1);
  EXPECT_EQ(size, 20u);
  EXPECT_EQ(f.GetPos(&pos, XPOS_ABSOLUTE), 1);
  EXPECT_EQ(pos, 107u);

  ASSERT_EQ(f.Seek(-5, XSEEK_END), 1);
  EXPECT_EQ(f.GetPos(&pos, XPOS_ABSOLUTE), 1);
  EXPECT_EQ(pos, 115u);
  ASSERT_EQ(f.Seek(-5, XSEEK_END | XSEEK_ABSOLUTE), 1);
  EXPECT_EQ(f.GetPos(&pos, XPOS_ABSOLUTE), 1);
  EXPECT_EQ(pos, 345u);
  ASSERT_EQ(f.Seek(-10, XSEEK_CURRENT), 1);
  EXPECT_EQ(f.GetPos(&pos, 0), 1);
  EXPECT_EQ(pos, 235u);

  ASSERT_EQ(f.Seek(0, XSEEK_START | XSEEK_ABSOLUTE), 1);
  EXPECT_EQ(f.GetPos(&pos, XPOS_ABSOLUTE), 1);
  EXPECT_EQ(pos, 0u);
  EXPECT_EQ(f.GetPos(&pos, 0), 1);
  EXPECT_EQ(pos, static_cast<XULONG>(-100));
}

TEST_F(FileTest, CallerErrorsAndFailuresCarryTheirCodes) {
  CFile f;
  EXPECT_EQ(f.Open("any.bin", XFILE_LITTLE), 0);
  EXPECT_EQ(LastCode(), XERR_OPEN);

  EXPECT_EQ(f.Open("missing.bin", XFILE_READWRITE), 0);
  EXPECT_EQ(LastError(), "Unable to open file \"missing.bin\" with read and write access");
  EXPECT_EQ(f.Open("missing.bin", XFILE_READ), 0);
  EXPECT_EQ(LastError(), "Unable to open file \"missing.bin\" with read access");
  mkdir("folder", 0755);
  EXPECT_EQ(f.Open("folder", XFILE_READ), 0);  // a folder is not a file

  WriteFile("a.bin", "abc");
  ASSERT_EQ(f.Open("a.bin", XFILE_READ), 1);
  EXPECT_EQ(f.Seek(0, 0), 0);
  EXPECT_EQ(LastCode(), XERR_SEEK);
  EXPECT_EQ(f.Seek(-1, XSEEK_START), 0);
  EXPECT_EQ(LastCode(), XERR_SEEK);
  char buf[8];
  EXPECT_EQ(f.Read(buf, 4), 0);
  EXPECT_EQ(LastCode(), XERR_EOF);
  f.Close();
  f.Close();
  EXPECT_EQ(f.Read(buf, 1), 0);
  EXPECT_EQ(f.Write(buf, 1), 0);
}

TEST_F(FileTest, PrintAndReadStringWorkLineByLine) {
  CFile f;
  ASSERT_EQ(f.Open("p.txt", XFILE_WRITE), 1);
  EXPECT_EQ(f.Print("%s=%d\n", "a", 12), 1);
  EXPECT_EQ(f.Print("%s\n", std::string(1022, 'y').c_str()), 1);  // 1023 characters still fit
  EXPECT_EQ(f.Print("%s", std::string(2000, 'z').c_str()), 1);
  f.Close();
  EXPECT_EQ(ReadFile("p.txt"), "a=12\n" + std::string(1022, 'y') + "\n**** STRING TO LONG ****\n");

  ASSERT_EQ(f.Open("p.txt", XFILE_READ), 1);
  char line[8], rest[100];
  EXPECT_EQ(f.ReadString(line, sizeof(line)), 5);
  EXPECT_STREQ(line, "a=12\n");
  EXPECT_EQ(f.ReadString(line, sizeof(line)), 7);  // a long line comes in pieces
  EXPECT_EQ(f.Seek(-25, XSEEK_END), 1);
  EXPECT_EQ(f.ReadString(line, sizeof(line)), 7);
  EXPECT_EQ(f.ReadString(rest, sizeof(rest)), 18);
  EXPECT_EQ(f.ReadString(line, sizeof(line)), 0);
  EXPECT_EQ(LastCode(), XERR_NONE);
}

TEST_F(FileTest, ReadAndWriteTurnsInAnUpdateStream) {
  WriteFile("u.bin", "0123456789");
  CFile f;
  ASSERT_EQ(f.Open("u.bin", XFILE_READWRITE), 1);
  char two[2];
  ASSERT_EQ(f.Read(two, 2), 1);
  ASSERT_EQ(f.Write("ab", 2), 1);
  ASSERT_EQ(f.Read(two, 2), 1);
  EXPECT_EQ(std::string(two, 2), "45");
  f.Close();
  EXPECT_EQ(ReadFile("u.bin"), "01ab456789");
}

TEST_F(FileTest, BitFileTakesMostSignificantFirst) {
  CBitFile b;
  ASSERT_EQ(b.Open("bits.bin", XFILE_WRITE), 1);
  EXPECT_EQ(b.WriteBit(1), 1);
  EXPECT_EQ(b.WriteBit(0), 1);
  EXPECT_EQ(b.WriteBit(1), 1);
  EXPECT_EQ(b.FlushBits(), 1);
  EXPECT_EQ(b.WriteBits(0x1F, 5), 1);
  EXPECT_EQ(b.WriteBits(0x7, 3), 1);
  EXPECT_EQ(b.WriteBits(0xABCD, 16), 1);
  EXPECT_EQ(b.WriteBits(0, 0), 1);
  EXPECT_EQ(b.FlushBits(), 1);  // nothing pending: nothing written
  b.Close();
  EXPECT_EQ(HexOf(ReadFile("bits.bin")), "A0 FF AB CD");

  ASSERT_EQ(b.Open("bits.bin", XFILE_READ), 1);
  EXPECT_EQ(b.ReadBits(3), 5);
  EXPECT_EQ(b.ReadBits(0), 0);
  EXPECT_EQ(b.ReadBits(-1), 0);
  b.FlushBitbuf();
  EXPECT_EQ(b.ReadBits(4), 0xF);
  EXPECT_EQ(b.ReadBits(12), 0xFAB);
  EXPECT_EQ(static_cast<XUWORD>(b.ReadBits(8)), 0xCDu);
  EXPECT_EQ(b.ReadBits(8), 0);  // past the end
}

TEST_F(FileTest, CryptTestFindsTheScrambledTrailer) {
  std::string plain = "BM" + std::string(300, 'p');
  WriteFile("plain.bmp", plain);
  WriteFile("short.bmp", std::string(12, 'q'));
  const char* scramble =
      "/usr/bin/python3 -c \"import sys; d=open('plain.bmp','rb').read()+b'XICRYPTEDFILE';"
      " open('crypt.bmp','wb').write(bytes(c ^ 0x6D for c in d))\"";
  ASSERT_EQ(std::system(scramble), 0);

  CFile f;
  XULONG pos;
  ASSERT_EQ(f.Open("crypt.bmp", XFILE_READ), 1);
  EXPECT_EQ(xIsFileCrypt(&f), 1);
  EXPECT_EQ(f.GetPos(&pos, XPOS_ABSOLUTE), 1);
  EXPECT_EQ(pos, 0u);
  // Inside a window the trailer is sought at the window's end and the position returns to its
  // start.
  f.SetFileBounds(2, static_cast<XULONG>(plain.size() + 11));
  EXPECT_EQ(xIsFileCrypt(&f), 1);
  EXPECT_EQ(f.GetPos(&pos, XPOS_ABSOLUTE), 1);
  EXPECT_EQ(pos, 2u);
  f.SetFileBounds(2, 100);
  EXPECT_EQ(xIsFileCrypt(&f), 0);

  ASSERT_EQ(f.Open("plain.bmp", XFILE_READ), 1);
  ASSERT_EQ(f.Seek(40, XSEEK_START), 1);
  EXPECT_EQ(xIsFileCrypt(&f), 0);
  EXPECT_EQ(f.GetPos(&pos, 0), 1);
  EXPECT_EQ(pos, 0u);
  ASSERT_EQ(f.Open("short.bmp", XFILE_READ), 1);
  EXPECT_EQ(xIsFileCrypt(&f), 0);
  EXPECT_EQ(xIsFileCrypt(nullptr), 0);
}

TEST_F(FileTest, NamesIgnoreCaseAndBackslashesWhenMissingAsWritten) {
  mkdir("xrs", 0755);
  WriteFile("xrs/lobby.txt", "lobby");
  CFile f;
  for (const char* name :
       {"xrs/lobby.txt", "Xrs/lobby.txt", "XRS\\LOBBY.TXT", "./xrs//Lobby.txt"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(xFileExists(name), 1);
    ASSERT_EQ(f.Open(name, XFILE_READ), 1);
    f.Close();
  }
  // A new file lands in the folder found, under its own name.
  ASSERT_EQ(xWriteFile("Xrs\\New.txt", "n", 1), 1);
  EXPECT_EQ(ReadFile("xrs/New.txt"), "n");
  EXPECT_EQ(xFileExists("xrs/missing.txt"), 0);
  EXPECT_EQ(xFileExists("nodir/lobby.txt"), 0);
  EXPECT_EQ(LastCode(), XERR_NONE);
}

// Inside a listings scope a folder is read once for any number of names missing as written, each
// matched as outside it; once the scope ends the folder is read afresh and a change is seen.
TEST_F(FileTest, FolderListingsReadAFolderOnceWhileTheyLive) {
  mkdir("xrs", 0755);
  WriteFile("xrs/Lobby.txt", "lobby");
  const XULONG before = xTestFolderReads();
  {
    CPlatformFolderListings listings;
    {
      CPlatformFolderListings nested;
      EXPECT_EQ(xFileExists("xrs/LOBBY.TXT"), 1);
    }
    for (int i = 0; i < 50; i++) EXPECT_EQ(xFileExists(("xrs/m" + std::to_string(i)).c_str()), 0);
    EXPECT_EQ(xFileExists("xrs/lobby.txt"), 1);
    EXPECT_EQ(xReadFile("XRS/lobby.TXT", nullptr, 0), 1);
  }
  // "xrs" and, for "XRS", the working folder.
  EXPECT_EQ(xTestFolderReads() - before, 2u);
  WriteFile("xrs/Other.txt", "o");
  EXPECT_EQ(xFileExists("xrs/other.TXT"), 1);
  EXPECT_EQ(xFileExists("xrs/none"), 0);
  EXPECT_EQ(xTestFolderReads() - before, 4u);
}

TEST_F(FileTest, WholeFileHelpers) {
  ASSERT_EQ(xWriteFile("a", "hello", 5), 1);
  XULONG size = 0;
  EXPECT_EQ(xFileSize("a", &size), 1);
  EXPECT_EQ(size, 5u);
  char buf[5];
  EXPECT_EQ(xReadFile("a", buf, 5), 1);
  EXPECT_EQ(std::string(buf, 5), "hello");
  EXPECT_EQ(xReadFile("a", buf, 6), 0);
  EXPECT_EQ(LastCode(), XERR_EOF);

  std::string big(1300, 0);
  for (size_t i = 0; i < big.size(); i++) big[i] = static_cast<char>(i * 7);
  WriteFile("big", big);
  EXPECT_EQ(xCopyFile("copy/of/big", "big"), 1);  // folders made on the way
  EXPECT_EQ(ReadFile("copy/of/big"), big);
  EXPECT_EQ(xCopyFile("Big", "big"), 0);  // onto itself: refused, the data stays
  EXPECT_EQ(ReadFile("big"), big);
  EXPECT_EQ(xCopyFile("c", "nothing"), 0);
  EXPECT_EQ(xDoFileExists("c"), 0);

  // Renaming takes the new name first.
  EXPECT_EQ(xFileRename("b", "a"), 1);
  EXPECT_EQ(xFileExists("a"), 0);
  EXPECT_EQ(ReadFile("b"), "hello");
  EXPECT_EQ(xFileRename("c", "a"), 0);
  EXPECT_EQ(LastCode(), XERR_NOTFOUND);
  EXPECT_EQ(xFileRename("nodir/c", "b"), 0);
  EXPECT_EQ(LastCode(), XERR_NOTFOUND);
  mkdir("d", 0755);
  WriteFile("d/x", "x");
  EXPECT_EQ(xFileRename("d", "b"), 0);  // a file cannot replace a folder
  EXPECT_EQ(LastCode(), XERR_RENAME);

  EXPECT_EQ(xFileDelete("B"), 1);
  EXPECT_EQ(xFileExists("b"), 0);
  EXPECT_EQ(xFileDelete("b"), 0);
  EXPECT_EQ(LastCode(), XERR_DELETE);
  EXPECT_EQ(xFileDelete("d"), 0);
  EXPECT_EQ(LastCode(), XERR_DELETE);
}

TEST_F(FileTest, MissingFoldersAreMadeOnRequestUnderTheCaseFound) {
  mkdir("xrs", 0755);
  CFile f;
  EXPECT_EQ(f.Open("XRS/fonts/a.xbf", XFILE_WRITE), 0);
  ASSERT_EQ(f.Open("XRS/fonts/a.xbf", XFILE_WRITE | XFILE_MKDIRS), 1);
  f.Close();
  EXPECT_EQ(xDoFileExists("xrs/fonts/a.xbf"), 1);
  struct stat st;
  EXPECT_NE(stat("XRS", &st), 0);
  // Reading never makes folders.
  EXPECT_EQ(f.Open("new/b", XFILE_READ | XFILE_MKDIRS), 0);
  EXPECT_NE(stat("new", &st), 0);
}

namespace {

// Files "f0".."f<count-1>" holding their names in `folder`.
void FillFolder(const std::string& folder, int count) {
  mkdir(folder.c_str(), 0755);
  for (int i = 0; i < count; i++)
    std::ofstream(folder + "/f" + std::to_string(i)) << "f" << i;
}

int FilesIn(const std::string& folder, int count) {
  int found = 0;
  for (int i = 0; i < count; i++) {
    std::string text;
    std::ifstream(folder + "/f" + std::to_string(i)) >> text;
    found += text == "f" + std::to_string(i);
  }
  return found;
}

bool Exists(const char* name) {
  struct stat st;
  return lstat(name, &st) == 0;
}

// Swaps "tree/a" for a link to "outside" as the removal comes to the first file inside it.
void SwapFolderForLink(const char* name) {
  if (name[0] != 'f') return;
  xTestFolderTreeHook(nullptr);
  ASSERT_EQ(rename("tree/a", "moved"), 0);
  ASSERT_EQ(symlink("../outside", "tree/a"), 0);
}

}  // namespace

// A folder tree is removed with everything in it and nothing else: links inside go as links
// (whatever they point at keeps its files), one made in place of a folder during the removal
// too, and a folder of another case is another folder.
TEST_F(FileTest, AFolderTreeGoesWithNothingOutsideIt) {
  constexpr int kFiles = 20;
  FillFolder("outside", kFiles);
  mkdir("tree", 0755);
  FillFolder("tree/a", kFiles);
  mkdir("tree/b", 0755);
  FillFolder("tree/b/c", 3);
  ASSERT_EQ(symlink("../outside", "tree/folder-link"), 0);
  ASSERT_EQ(symlink("../outside/f0", "tree/file-link"), 0);
  ASSERT_EQ(symlink("missing", "tree/dangling"), 0);
  EXPECT_EQ(xFolderDeleteTree("tree"), 1) << LastError();
  EXPECT_FALSE(Exists("tree"));
  EXPECT_EQ(FilesIn("outside", kFiles), kFiles);

  // The folder being removed is swapped for a link while its files go.
  mkdir("tree", 0755);
  FillFolder("tree/a", kFiles);
  xTestFolderTreeHook(SwapFolderForLink);
  EXPECT_EQ(xFolderDeleteTree("tree"), 1) << LastError();
  xTestFolderTreeHook(nullptr);
  EXPECT_FALSE(Exists("tree"));
  EXPECT_EQ(FilesIn("outside", kFiles), kFiles);

  // Only the exact name: a missing "tree" is no "Tree"; a link named so goes as a link.
  FillFolder("Tree", 2);
  EXPECT_EQ(xFolderDeleteTree("tree"), 1) << LastError();
  EXPECT_EQ(FilesIn("Tree", 2), 2);
  ASSERT_EQ(symlink("outside", "tree"), 0);
  EXPECT_EQ(xFolderDeleteTree("tree"), 1) << LastError();
  EXPECT_FALSE(Exists("tree"));
  EXPECT_EQ(FilesIn("outside", kFiles), kFiles);
  EXPECT_EQ(LastCode(), XERR_NONE);
}

// Opened, renamed or deleted with no link on the way, a file of a tree reaches nothing outside it:
// a link as a folder of the path or as the file itself refuses the call (a link stands on its
// way), while plain paths work as the ordinary calls do, missing folders made on request.
TEST_F(FileTest, NoLinkOnTheWayKeepsFileCallsInsideTheTree) {
  FillFolder("outside", 1);
  mkdir("tree", 0755);
  ASSERT_EQ(symlink("../outside", "tree/linked"), 0);
  ASSERT_EQ(symlink("../outside/f0", "tree/f0"), 0);
  for (const char* name : {"tree/linked/f0", "tree/f0"}) {
    SCOPED_TRACE(name);
    for (XLONG mode : std::initializer_list<XLONG>{XFILE_READ, XFILE_WRITE | XFILE_MKDIRS,
                                                   XFILE_READWRITE, XFILE_APPEND}) {
      CFile f;
      EXPECT_EQ(f.Open(name, mode | XFILE_NOLINKS), 0);
      EXPECT_TRUE(errno == ELOOP || errno == ENOTDIR) << errno;
      EXPECT_NE(LastError().find("a link stands on its way"), std::string::npos) << LastError();
    }
  }
  std::ofstream("tree/real") << "real";
  EXPECT_EQ(xFileRenameNoLinks("tree/linked/f0", "tree/real"), 0);
  EXPECT_EQ(xFileRenameNoLinks("tree/real", "tree/linked/f0"), 0);
  EXPECT_EQ(xFileDeleteNoLinks("tree/linked/f0"), 0);
  EXPECT_EQ(xFolderDeleteNoLinks("tree/linked/sub"), 0);
  EXPECT_NE(LastError().find("a link stands on its way"), std::string::npos) << LastError();
  EXPECT_EQ(FilesIn("outside", 1), 1);
  EXPECT_TRUE(Exists("tree/real"));
  // A link itself goes as a file, never as a folder.
  EXPECT_EQ(xFileDeleteNoLinks("tree/f0"), 1);
  EXPECT_EQ(xFolderDeleteNoLinks("tree/linked"), 0);
  EXPECT_EQ(FilesIn("outside", 1), 1);

  // Plain paths, missing ones and what is no file.
  CFile f;
  EXPECT_EQ(f.Open("tree/new/deep/g", XFILE_WRITE | XFILE_NOLINKS), 0);
  ASSERT_EQ(f.Open("tree/new/deep/g", XFILE_WRITE | XFILE_MKDIRS | XFILE_NOLINKS), 1)
      << LastError();
  EXPECT_EQ(f.Write("g", 1), 1);
  f.Close();
  EXPECT_EQ(xFileRenameNoLinks("tree/new/deep/h", "tree/new/deep/g"), 1) << LastError();
  ASSERT_EQ(f.Open("TREE/new/deep/h", XFILE_READ | XFILE_NOLINKS), 1) << LastError();
  char c = 0;
  EXPECT_EQ(f.Read(&c, 1), 1);
  EXPECT_EQ(c, 'g');
  f.Close();
  ASSERT_EQ(mkfifo("tree/pipe", 0600), 0);
  EXPECT_EQ(f.Open("tree/pipe", XFILE_READ | XFILE_NOLINKS), 0);
  EXPECT_EQ(f.Open("tree/new", XFILE_READ | XFILE_NOLINKS), 0);
  EXPECT_EQ(xFolderDeleteNoLinks("tree/new/deep"), 0);
  EXPECT_EQ(xFileDeleteNoLinks("tree/new/deep/h"), 1) << LastError();
  EXPECT_EQ(xFolderDeleteNoLinks("tree/new/deep"), 1) << LastError();
  for (const char* missing : {"tree/new/deep/h", "tree/gone/h"}) {
    EXPECT_EQ(xFileDeleteNoLinks(missing), 1) << missing;
    EXPECT_EQ(xFolderDeleteNoLinks(missing), 1) << missing;
  }
  EXPECT_TRUE(Exists("tree/new"));
}
