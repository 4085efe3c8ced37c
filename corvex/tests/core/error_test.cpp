/*
 * Exercises the error record reached through glb->error and the free error functions around it.
 * Tests record an error through a setter and then read it back through GetError, GetFileAndLine,
 * LastError or CreateErrorString. They cover table texts by code, free and formatted texts with
 * their length limit, and the layouts chosen by glb->debugFlag. They also cover calls made while
 * glb is null and texts that must outlive the loaded module that recorded them. The last test
 * separates the library's debug prints from the POSIX dprintf.
 */
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "corvex/tests/support/fixture.h"

using ErrorTest = CorvexTest;

namespace {
// Reads glb on every call instead of caching it, so it always follows the fixture's current global
// record.
CErrorBase& Err() { return glb->error; }
}  // namespace

TEST_F(ErrorTest, TableTexts) {
  struct Case {
    XLONG code;
    const char* text;
  } cases[] = {
      {0, "No error"},
      {4, "Unable to open file"},
      {14, "Out of memory"},
      {24, "Unknown/unsupported picture format"},
      {25, "Unknown error code!"},
      {100, "Unknown error code!"},
      {-2, "Unknown error code!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // SetError hands back its third argument, so 5 is expected whatever the code.
    EXPECT_EQ(Err().SetError(c.code, 0, 5, "f.cpp", 3), 5);
    // Preset to 99 so the check below proves GetError overwrote it with the stored code.
    XLONG code = 99;
    EXPECT_STREQ(Err().GetError(&code), c.text);
    EXPECT_EQ(code, c.code);
  }
  // Free text is stored under code -1, and SetErrorTxt returns 0.
  EXPECT_EQ(Err().SetErrorTxt("free text", 0, nullptr, 1), 0);
  XLONG code = 0;
  EXPECT_STREQ(Err().GetError(&code), "free text");
  EXPECT_EQ(code, -1);
  // A null text reads back as "Undefined error", and GetError accepts a null code pointer.
  Err().SetErrorTxt(nullptr, 0, nullptr, 1);
  EXPECT_STREQ(Err().GetError(nullptr), "Undefined error");
}

TEST_F(ErrorTest, FileAndLineAndClear) {
  Err().SetError(14, 0, 0, nullptr, 0);
  const char* file = nullptr;
  XLONG line = 5;
  Err().GetFileAndLine(&file, &line);
  EXPECT_STREQ(file, "Unknown file");
  EXPECT_EQ(line, 0);
  Err().GetFileAndLine(nullptr, nullptr);

  // Clear returns 1 and resets the location to an empty name and line -1, unlike the null-file
  // case above.
  EXPECT_EQ(Err().Clear(), 1);
  EXPECT_EQ(Err().GetErrCode(), 0);
  Err().GetFileAndLine(&file, &line);
  EXPECT_STREQ(file, "");
  EXPECT_EQ(line, -1);

  EXPECT_EQ(xError_Func(4, "f", 1), 0);
  EXPECT_EQ(LastError(), "Unable to open file");
  EXPECT_EQ(xErrorTxt_Func("t", "g", 2), 0);
  Err().GetFileAndLine(&file, &line);
  EXPECT_STREQ(file, "g");
  EXPECT_EQ(line, 2);
  EXPECT_EQ(xErrorf("n=%d", 3), 0);
  EXPECT_EQ(LastError(), "n=3");
  Err().GetFileAndLine(&file, &line);
  EXPECT_EQ(file, nullptr);
  EXPECT_EQ(line, 0);
}

// 1948 characters is the largest text kept; one more replaces the message with the fixed critical
// notice.
TEST_F(ErrorTest, SetErrorfKeeps1948Characters) {
  const std::string kept(1948, 'k');
  EXPECT_EQ(Err().SetErrorf("%s", kept.c_str()), 0);
  EXPECT_EQ(LastError(), kept);
  const std::string tooLong(1949, 'l');
  Err().SetErrorf("%s", tooLong.c_str());
  EXPECT_EQ(LastError(),
            "CRITICAL ERROR: The real error msg is to big. Please notify the development team "
            "about this as soon as possible");
  // A 3896-character result must also fall back to the notice rather than being cut.
  Err().SetErrorf("%s%s", kept.c_str(), kept.c_str());
  EXPECT_EQ(LastError().substr(0, 15), "CRITICAL ERROR:");
}

// The stored text may be both the format argument and the destination, so formatting must not read
// a buffer it is overwriting.
TEST_F(ErrorTest, MessagesMayQuoteTheCurrentError) {
  Err().SetErrorTxt("inner", 0, "f", 1);
  Err().SetErrorf("outer: %s", Err().GetError(nullptr));
  EXPECT_EQ(LastError(), "outer: inner");
  Err().SetErrorf("again: %s", Err().GetError(nullptr));
  EXPECT_EQ(LastError(), "again: outer: inner");
  // Skips the 7 characters of "again: ", so the source points inside the stored text itself.
  Err().SetErrorTxt(Err().GetError(nullptr) + 7, 0, "f", 1);
  EXPECT_EQ(LastError(), "outer: inner");
}

// Each layout is rendered into buffers of 1, 8, exact and exact+1 bytes; for example, "free text"
// at size 8 gives "free te". Bytes at and past the size must keep their '#' fill. A debug flag
// adds the file and line prefix only when a file was recorded.
TEST_F(ErrorTest, CreateErrorStringLayoutsStayWithinSize) {
  const std::string sys = strerror(2);
  struct Case {
    const char* name;
    XLONG debug;
    void (*record)();
    std::string expected;
  } cases[] = {
      {"text", 0, [] { xErrorTxt_Func("free text", "src.cpp", 7); }, "free text"},
      {"code", 0, [] { xError_Func(4, "src.cpp", 7); }, "Error code 0x4 :\nUnable to open file"},
      {"debug text", 1, [] { xErrorTxt_Func("free text", "src.cpp", 7); },
       "Error in : src.cpp\nOn line : 7\n\nfree text"},
      {"debug code", 1, [] { xError_Func(4, "src.cpp", 7); },
       "Error in : src.cpp\nOn line : 7\n\nError code 0x4 :\nUnable to open file"},
      {"debug formatted", 1, [] { xErrorf("no file %d", 1); }, "no file 1"},
      {"system", 0, [] { glb->error.SetError(4, 2, 0, "src.cpp", 7); },
       "Error code 0x4 :\nUnable to open file\n\nSystem specific error (2):\n" + sys},
      {"debug system", 1, [] { glb->error.SetError(4, 2, 0, "src.cpp", 7); },
       "Error in : src.cpp\nOn line : 7\n\nError code 0x4 :\nUnable to open file\n\nSystem "
       "specific error (2):\n" +
           sys},
  };
  for (const Case& c : cases) {
    glb->debugFlag = c.debug;
    c.record();
    const size_t exact = c.expected.size();
    for (size_t size : {size_t{1}, size_t{8}, exact, exact + 1}) {
      SCOPED_TRACE(std::string(c.name) + " size " + std::to_string(size));
      std::string buf(exact + 16, '#');
      EXPECT_EQ(Err().CreateErrorString(buf.data(), static_cast<XLONG>(size)), 1);
      EXPECT_EQ(std::string(buf.c_str()), c.expected.substr(0, size - 1));
      EXPECT_EQ(buf.substr(size), std::string(buf.size() - size, '#'));
    }
  }
  // With nothing recorded, CreateErrorString returns 0 and leaves the buffer as it was.
  Err().Clear();
  char untouched[4] = "abc";
  EXPECT_EQ(Err().CreateErrorString(untouched, sizeof(untouched)), 0);
  EXPECT_STREQ(untouched, "abc");
}

// With glb null, the free functions must return 0 without touching any record, and the name falls
// back to "Noname".
TEST_F(ErrorTest, FreeFunctionsWithoutStateRecord) {
  SGlobals* saved = glb;
  glb = nullptr;
  EXPECT_EQ(xError_Func(4, "f", 1), 0);
  EXPECT_EQ(xErrorTxt_Func("t", "f", 1), 0);
  EXPECT_EQ(xErrorf("x"), 0);
  EXPECT_EQ(xGetErrorObject(), nullptr);
  EXPECT_STREQ(GetApplicationName(), "Noname");
  glb = saved;
  // Nothing from the null-glb calls reached the restored record.
  EXPECT_EQ(LastCode(), 0);
}

TEST_F(ErrorTest, TextsOutliveTheModuleThatRecordedThem) {
  for (int tableCode : {0, 12}) {
    SCOPED_TRACE(tableCode);
    void* module = dlopen(CORVEX_ERROR_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    auto record = reinterpret_cast<void (*)(int)>(dlsym(module, "RecordModuleError"));
    ASSERT_NE(record, nullptr);
    record(tableCode);
    ASSERT_EQ(dlclose(module), 0);
    // Really gone: its pages are unmapped.
    ASSERT_EQ(dlopen(CORVEX_ERROR_MODULE, RTLD_NOW | RTLD_NOLOAD), nullptr);

    const char* file = nullptr;
    XLONG line = 0;
    Err().GetFileAndLine(&file, &line);
    EXPECT_STREQ(file, "module/source.cpp");
    EXPECT_EQ(line, tableCode ? 78 : 77);
    EXPECT_EQ(LastError(), tableCode ? "File or path not found" : "error text held by the module");
    glb->debugFlag = 1;
    char buf[256];
    ASSERT_EQ(Err().CreateErrorString(buf, sizeof(buf)), 1);
    EXPECT_NE(strstr(buf, "Error in : module/source.cpp"), nullptr);
  }
}

// The library's dprintf and xprintf print nothing and create no DbgStd.txt, while ::dprintf still
// writes to a descriptor.
TEST_F(ErrorTest, TraceOutputLeavesPosixDprintfAlone) {
  dprintf("discarded %d", 1);
  // Neither debug print shows anything, even with debug output on.
  xStartStdDebug(1);
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  dprintf("shown %d", 2);
  xprintf("shown %d", 3);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_NE(access("DbgStd.txt", F_OK), 0);
  xStartStdDebug(0);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // The POSIX call returns the 4 bytes "42-x" written to the pipe.
  EXPECT_EQ(::dprintf(fds[1], "%d-%s", 42, "x"), 4);
  char buf[8] = {0};
  EXPECT_EQ(read(fds[0], buf, sizeof(buf) - 1), 4);
  EXPECT_STREQ(buf, "42-x");
  close(fds[0]);
  close(fds[1]);
}
