#pragma once
// Each test runs in a fresh temporary folder with its own framework state.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "corvex/testing.h"

class CorvexTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;
  // The text of the last recorded error.
  static std::string LastError();
  static XLONG LastCode();
  // Writes a file below the test folder.
  static void WriteFile(const std::string& path, const std::string& data);
  static std::string ReadFile(const std::string& path);
  // The bytes as upper-case hex pairs separated by blanks, "58 49 46 46".
  static std::string HexOf(const std::string& bytes);

  std::string dir;
  std::string oldDir;
  std::optional<CGlobalsScope> globals;
};

class CDibScreen;

// The framework's window, titled `name`, and a windowed `width` x `height` x `depth` mode of its
// DIB driver made the active screen; null (the error recorded) when a step fails.
CDibScreen* StartWindowedScreen(const char* name, XLONG width, XLONG height, XLONG depth);
// Its end: no active screen, the mode closed, then the window.
void StopWindowedScreen(CDibScreen* screen);

// Offers a document to the fuzz target `target` as a seed: written below
// $CORVEX_FUZZ_CORPUS/<target>/ when that is set (CI sets it while the plain build's tests run).
void CorvexFuzzSeed(const std::string& target, const std::string& data);
