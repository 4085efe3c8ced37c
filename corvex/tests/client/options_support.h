#pragma once
// The option names of the staged optdef.xrs, and a few more of a test module.
#include <filesystem>
#include <string>

#include "corvex/tests/support/fixture.h"
#include "std/main/options.h"

// Option ids the tests add beside the defaults.
constexpr XLONG OPT_TEST_VOLUME = 420020;
constexpr XLONG OPT_TEST_ROOM = 420030;
constexpr XLONG OPT_TEST_UNNAMED = 420999;

class OptionsTest : public CorvexTest {
protected:
  void SetUp() override {
    CorvexTest::SetUp();
    ASSERT_EQ(staged.Load(CORVEX_STAGE_DIR "/xrs/optdef.xrs"), 1) << LastError();
    ASSERT_EQ(res.Import(("; script\n{ = Defines\n" + StagedDefines() +
                          "    OPT_TEST_VOLUME = 420020\n    OPT_TEST_ROOM = 420030\n}\n")
                             .c_str()),
              1)
        << LastError();
  }
  void TearDown() override {
    res.Free();
    staged.Free();
    CorvexTest::TearDown();
  }
  // The define lines of the staged optdef.xrs.
  static std::string StagedDefines() {
    const std::string text = ReadFile(CORVEX_STAGE_DIR "/xrs/optdef.xrs");
    std::string lines;
    size_t at = 0;
    while ((at = text.find("OPT_", at)) != std::string::npos) {
      const size_t end = text.find('\n', at);
      lines += "    " + text.substr(at, end - at) + "\n";
      at = end;
    }
    return lines;
  }

  // The staged script alone, and with the test module's names.
  CResData staged;
  CResData res;
};
