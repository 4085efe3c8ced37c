#include "corvex/tests/support/fixture.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

void CorvexStartGlobals() {
  glb = new SGlobals;
  sglb = new SSysGlobals;
  ASSERT_EQ(xCreateGlobals(), 1);
}

void CorvexStopGlobals() {
  xFreeGlobals();
  delete sglb;
  delete glb;
  sglb = nullptr;
  glb = nullptr;
}

void CorvexTest::SetUp() {
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
  oldDir = cwd;
  std::string tmpl = (std::filesystem::temp_directory_path() / "corvex-test-XXXXXX").string();
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  dir = tmpl;
  ASSERT_EQ(chdir(dir.c_str()), 0);
  CorvexStartGlobals();
}

void CorvexTest::TearDown() {
  CorvexStopGlobals();
  if (chdir(oldDir.c_str()) != 0) ADD_FAILURE() << "cannot return to " << oldDir;
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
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
    snprintf(b, sizeof(b), "%02X ", c);
    out += b;
  }
  if (!out.empty()) out.pop_back();
  return out;
}
