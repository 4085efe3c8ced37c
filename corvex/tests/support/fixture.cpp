/*
 * Gives each test a fresh temporary working folder with its own framework globals, and undoes both
 * when the test ends. Other helpers start and stop a windowed screen, read the last recorded
 * error, read and write files, show bytes as hex, and save fuzz seeds.
 */
#include "corvex/tests/support/fixture.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "corvex/gfx/screens/screendrivers.h"

void CorvexTest::SetUp() {
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
  oldDir = cwd;
  std::string tmpl = (std::filesystem::temp_directory_path() / "corvex-test-XXXXXX").string();
  // `mkdtemp` replaces the XXXXXX in place, so the folder's real name is read back from `tmpl`.
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  dir = tmpl;
  ASSERT_EQ(chdir(dir.c_str()), 0);
  // The globals are made after the change of folder, so files the framework creates land in the
  // test folder.
  globals.emplace();
  ASSERT_TRUE(globals->Started());
}

void CorvexTest::TearDown() {
  // The framework state ends first, while its folder still exists; only then is the folder left
  // and deleted.
  globals.reset();
  if (chdir(oldDir.c_str()) != 0) ADD_FAILURE() << "cannot return to " << oldDir;
  std::error_code ec;
  // Errors go into `ec`, so a folder that cannot be deleted does not fail the test.
  std::filesystem::remove_all(dir, ec);
}

CDibScreen* StartWindowedScreen(const char* name, XLONG width, XLONG height, XLONG depth) {
  SetApplicationName(name);
  if (!xInit(0, nullptr)) return nullptr;
  CDibScreen* screen = sglb->dibScreen;
  if (!screen) return nullptr;
  // The driver's modes are listed only when its list is still empty.
  if (screen->modes.GetNumNodes() == 0) screen->GetVideoModes();
  if (!screen->InitModeRez(width, height, depth, 1)) return nullptr;
  glb->activeScreen = screen;
  return screen;
}

void StopWindowedScreen(CDibScreen* screen) {
  // `glb` can already be null. The active screen is cleared before its mode is closed.
  if (glb) glb->activeScreen = nullptr;
  if (screen) screen->ExitMode();
  xExit();
}

std::string CorvexTest::LastError() {
  CErrorBase* e = xGetErrorObject();
  return e ? e->GetError(nullptr) : "";
}

XLONG CorvexTest::LastCode() {
  CErrorBase* e = xGetErrorObject();
  return e ? e->GetErrCode() : 0;
}

void CorvexTest::WriteFile(const std::string& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary);
  out << data;
}

std::string CorvexTest::ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string CorvexTest::HexOf(const std::string& bytes) {
  std::string out;
  char b[4];
  for (unsigned char c : bytes) {
    // `b` holds two hex digits, a blank and the terminator.
    snprintf(b, sizeof(b), "%02X ", c);
    out += b;
  }
  // Drops the last blank. Empty input gives "".
  if (!out.empty()) out.pop_back();
  return out;
}

void CorvexFuzzSeed(const std::string& target, const std::string& data) {
  const char* root = std::getenv("CORVEX_FUZZ_CORPUS");
  // With the variable unset or empty, nothing is written.
  if (!root || !*root) return;
  const std::filesystem::path folder = std::filesystem::path(root) / target;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  char name[32];
  // The file is named by the data's hash as 16 zero-padded hex digits, so the same data offered
  // twice overwrites one file.
  snprintf(name, sizeof(name), "%016zx", std::hash<std::string>{}(data));
  std::ofstream out(folder / name, std::ios::binary);
  out << data;
}
