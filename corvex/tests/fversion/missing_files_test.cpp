// A server map that lists many files the installation lacks: what the check costs per file.
#include <malloc.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>

#include "corvex/core/globals.h"
#include "corvex/core/memory.h"
#include "corvex/core/testing/failpoints.h"
#include "corvex/tests/fversion/fv_support.h"
#include "corvex/tests/support/memory_measured.h"
#include "corvex/tests/support/peak_memory.h"
#include "std/fversion/fvhandler.h"

namespace {

constexpr XLONG kFiles = 2000;

// The name of the map's file `f`: in "pics/", or with `ownFolders` in a folder of its own.
std::string MapName(XLONG f, bool ownFolders) {
  const std::string base = "p" + std::to_string(f) + std::string(64, 'a') + ".bmp";
  return (ownFolders ? "d" + std::to_string(f) : std::string("pics")) + "/" + base;
}

// One must-download module of `files` files, with names as long as a hostile map's.
std::string Map(XLONG files, bool ownFolders = false) {
  std::string text =
      "{ = module, Core\nDescription = d\nClassname = Game\nMode = NORMAL\nMustDownload = TRUE\n";
  for (XLONG f = 0; f < files; f++) {
    const std::string name = MapName(f, ownFolders);
    text += FvFileItem(name, FvCrc("p" + std::to_string(f)), 2 + (f >= 10), name + ".zpk", 5, 3);
  }
  return text + "}\n";
}

// A tracker that notes the largest block asked of it.
struct CLargestBlock : public CMemory {
  void* Alloc(size_t size, const char* file, XLONG line) override {
    largest = std::max(largest, size);
    return CMemory::Alloc(size, file, line);
  }
  size_t largest = 0;
};

}  // namespace

using MissingFilesTest = FvTest;

// The folder of the missing files is read once for the whole check, not once a file, and a file
// there whose name differs only in case is still found.
TEST_F(MissingFilesTest, TheCheckReadsTheFolderOfManyMissingFilesOnce) {
  mkdir("pics", 0755);
  WriteFile("pics/P7" + std::string(64, 'A') + ".bmp", "p7");
  WriteFile("srvmap.lst", Map(kFiles));
  // The update pass reads the folder as the check does (it fails later, at the unpack).
  for (const XLONG mode : {FV_MODE_UPDATE, FV_MODE_CHECK}) {
    SCOPED_TRACE(mode);
    const XULONG before = xTestFolderReads();
    const XLONG ok = FVersion("srvmap.lst", "filemap.lst", "modstatus.lst", mode);
    EXPECT_LT(xTestFolderReads() - before, 10u);
    if (mode == FV_MODE_UPDATE) continue;
    EXPECT_EQ(ok, 1) << LastError();
    CFVModuleHandler local;
    ASSERT_EQ(local.ReadModuleList("filemap.lst", 1), 1) << LastError();
    local.SetCurrModule(local.FindModule("Core"));
    EXPECT_EQ(local.NormalFile_Fetch(("pics/p7" + std::string(64, 'a') + ".bmp").c_str()), 1);
    EXPECT_EQ(local.NormalFile_Fetch(("pics/p8" + std::string(64, 'a') + ".bmp").c_str()), 0);
  }
}

// A list read or written keeps no document of its text besides its records.
// With each file in a folder of its own, most of them missing, the update's clean-up of a killed
// run's temporary files reads the installation's folder once, not once a folder, and still finds
// a folder whose name differs only in case.
TEST_F(MissingFilesTest, TheCleanUpReadsTheFoldersOfManyMissingFilesOnce) {
  WriteFile("srvmap.lst", Map(kFiles, true));
  const std::string left[] = {"d1/.p1" + std::string(64, 'a') + ".bmp.Ab12Cd",
                              "D2/.p2" + std::string(64, 'a') + ".bmp.Ab12Cd"};
  for (const std::string& temp : left) {
    mkdir(temp.substr(0, 2).c_str(), 0755);
    WriteFile(temp, "left");
  }
  const XULONG before = xTestFolderReads();
  FVersion("srvmap.lst", "filemap.lst", "modstatus.lst", FV_MODE_UPDATE);
  EXPECT_LT(xTestFolderReads() - before, 10u);
  struct stat st;
  for (const std::string& temp : left) EXPECT_NE(stat(temp.c_str(), &st), 0) << temp;
}

TEST_F(MissingFilesTest, AListKeepsNoCopyOfItsTextOnceReadOrWritten) {
  WriteFile("srvmap.lst", Map(kFiles));
  CFVModuleHandler map;
  const size_t before = mallinfo2().uordblks;
  ASSERT_EQ(map.ReadModuleList("srvmap.lst", 1), 1) << LastError();
  const size_t read = mallinfo2().uordblks - before;
  ASSERT_EQ(map.WriteModuleList("again.lst", 1), 1) << LastError();
  const size_t written = mallinfo2().uordblks - before;
  // A document item of a file takes over 400 bytes; the records themselves less than 1500.
  EXPECT_LT(read, static_cast<size_t>(kFiles) * 1500);
  EXPECT_LT(written, read + static_cast<size_t>(kFiles) * 100);
  CFVModuleHandler again;
  ASSERT_EQ(again.ReadModuleList("again.lst", 1), 1) << LastError();
  EXPECT_EQ(again.GetNumNormalFiles(), kFiles);
}

// The heap in use when the check begins and when the download list is handed over.
size_t heapAtCheck = 0, heapAtDownload = 0;
bool downloadReached = false;
XLONG NoteCheckStart(XLONG, XLONG, XLONG) {
  heapAtCheck = mallinfo2().uordblks;
  return 1;
}
XLONG NoteDownload(CLList* files, CLList*, XLONG*) {
  heapAtDownload = mallinfo2().uordblks;
  downloadReached = true;
  return files->GetNumNodes() == kFiles;
}

// The download list of many missing files names them by the map's own records: a copy of both
// names of each file, each a tracked block, took more than the map's records.
TEST_F(MissingFilesTest, TheDownloadListKeepsNoCopyOfTheNames) {
  WriteFile("srvmap.lst", Map(kFiles));
  SetSysFunc_CheckStart(NoteCheckStart);
  SetSysFunc_DownloadFile(NoteDownload);
  heapAtCheck = heapAtDownload = 0;
  downloadReached = false;
  FVersion("srvmap.lst", "filemap.lst", "modstatus.lst", FV_MODE_UPDATE);
  ASSERT_TRUE(downloadReached) << LastError();
  if (kMemoryMeasured) EXPECT_LT(heapAtDownload - heapAtCheck, static_cast<size_t>(kFiles) * 250);
}

// A list's files and their names take little more than their bytes: the tracker's record of each
// of the three blocks of a file (over 200 bytes) took more than the names.
TEST_F(MissingFilesTest, AListsFilesTakeLittleMoreThanTheirNames) {
  WriteFile("srvmap.lst", Map(kFiles));
  const size_t before = mallinfo2().uordblks;
  CFVModuleHandler map;
  ASSERT_EQ(map.ReadModuleList("srvmap.lst", 1), 1) << LastError();
  // Two names of about 80 bytes, the record and the module's indexes of the file.
  EXPECT_LT(mallinfo2().uordblks - before, static_cast<size_t>(kFiles) * 800);
}

// Reading a list holds its document and its records together only a file at a time: each file's
// item goes as its record is made.
TEST_F(MissingFilesTest, ReadingAListHoldsItsFilesOnce) {
  constexpr XLONG kMany = 20000;
  WriteFile("srvmap.lst", Map(kMany));
  CFVModuleHandler map;
  PeakSinceLast();
  const size_t before = PeakSinceLast();
  ASSERT_EQ(map.ReadModuleList("srvmap.lst", 1), 1) << LastError();
  const size_t peak = PeakSinceLast();
  // The document's item of a file takes about 600 bytes; the file's text read whole beside the
  // document took 200 more.
  if (kMemoryMeasured) EXPECT_LT(peak - before, static_cast<size_t>(kMany) * 700);
}

// Writing a list holds one item of its text at a time beside its records: the whole document
// of a long list took as much again as the records.
TEST_F(MissingFilesTest, WritingAListHoldsItsFilesOnce) {
  constexpr XLONG kMany = 20000;
  WriteFile("srvmap.lst", Map(kMany));
  CFVModuleHandler map;
  ASSERT_EQ(map.ReadModuleList("srvmap.lst", 1), 1) << LastError();
  PeakSinceLast();
  const size_t before = PeakSinceLast();
  ASSERT_EQ(map.WriteModuleList("again.lst", 1), 1) << LastError();
  const size_t peak = PeakSinceLast();
  // A document's item of a file takes about 600 bytes.
  if (kMemoryMeasured) EXPECT_LT(peak - before, static_cast<size_t>(kMany) * 100);
}

// What the run holds besides the map's records between reading the lists and checking the
// files, when the names are checked for spellings and the folders cleared of what a killed run
// left: the names themselves, not copies of them.
size_t heldLoaded = 0, peakChecking = 0;
XLONG NoteLoaded() {
  PeakSinceLast();
  heldLoaded = PeakSinceLast();
  return 1;
}
XLONG NotePeakAtCheckStart(XLONG, XLONG, XLONG) {
  peakChecking = PeakSinceLast();
  return 1;
}

TEST_F(MissingFilesTest, CheckingTheNamesOfAListTakesNoCopyOfThem) {
  constexpr XLONG kMany = 20000;
  WriteFile("srvmap.lst", Map(kMany));
  SetSysFunc_LoadEnd(NoteLoaded);
  SetSysFunc_CheckStart(NotePeakAtCheckStart);
  for (const XLONG mode : {FV_MODE_CHECK, FV_MODE_UPDATE}) {
    SCOPED_TRACE(mode);
    heldLoaded = peakChecking = 0;
    FVersion("srvmap.lst", "filemap.lst", "modstatus.lst", mode);
    ASSERT_GT(peakChecking, 0u) << LastError();
    // A set of the names takes some 50 bytes a file; copies of them took 150 more.
    if (kMemoryMeasured) EXPECT_LT(peakChecking - heldLoaded, static_cast<size_t>(kMany) * 100);
  }
}

// A list's text goes into its file as it is made, never whole into memory.
TEST_F(MissingFilesTest, AListIsWrittenWithoutItsWholeText) {
  WriteFile("srvmap.lst", Map(kFiles));
  CFVModuleHandler map;
  ASSERT_EQ(map.ReadModuleList("srvmap.lst", 1), 1) << LastError();
  CMemory* tracker = glb->memory;
  XLONG ok = 0;
  size_t largest = 0;
  {
    // Only blocks asked of it go back to it while it stands in.
    CLargestBlock probe;
    glb->memory = &probe;
    ok = map.WriteModuleList("again.lst", 1);
    glb->memory = tracker;
    largest = probe.largest;
    EXPECT_EQ(probe.GetBytesAlloc(), 0);
  }
  ASSERT_EQ(ok, 1) << LastError();
  EXPECT_LT(largest, 4096u);
  CFVModuleHandler again;
  ASSERT_EQ(again.ReadModuleList("again.lst", 1), 1) << LastError();
  EXPECT_EQ(again.GetNumNormalFiles(), kFiles);
}
