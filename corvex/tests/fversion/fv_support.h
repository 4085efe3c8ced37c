#pragma once
// Recording callbacks for the update procedure: every call but the disk checks goes into one
// trace, and each answer can be set by the test.
#include <map>
#include <string>
#include <vector>

#include "corvex/tests/support/fixture.h"
#include "std/fversion/fversion.h"

struct FvRecorder {
  std::vector<std::string> trace;
  std::map<std::string, XLONG> answers;            // AskNewModule: module -> answer (default 0)
  std::map<std::string, std::string> unpackBytes;  // packed name -> bytes the unpack writes
  std::vector<std::string> downloaded;             // packed names handed to DownloadFile
  std::vector<std::string> ftpPasswords;           // seen by DownloadFile
  std::string failAt;                              // a callback of this name returns 0
  std::string unpackWritesTo;                      // unpack writes here and reports it
  XLONG noUnpack = 0;
  XLONG authenticityAnswer = -1;  // -1: no authenticity callback
  std::vector<std::pair<std::string, std::string>> authenticityCalls;

  static FvRecorder* current;

  // Registers all 23 callbacks (and the authenticity check when answered).
  void Install();
  std::string Trace() const;
  XLONG Step(const std::string& entry, const std::string& name);
};

// Clears every slot, the optional one included.
void FvClearCallbacks();

class FvTest : public CorvexTest {
protected:
  void SetUp() override {
    CorvexTest::SetUp();
    FvRecorder::current = &rec;
    rec.Install();
  }
  void TearDown() override {
    FvClearCallbacks();
    FvRecorder::current = nullptr;
    // None of the update module's tracked blocks may be left.
    EXPECT_EQ(glb->memory->GetBytesAlloc(), 0);
    CorvexTest::TearDown();
  }
  FvRecorder rec;
};

// A full "File" item line.
std::string FvFileItem(const std::string& name, XULONG crc, XULONG size, const std::string& packed,
                       XULONG pcrc, XULONG psize);
// The CRC-32/BZIP2 of the bytes.
XULONG FvCrc(const std::string& bytes);
