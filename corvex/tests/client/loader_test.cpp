// The plug-in loader over test modules built as the games are (corvex_add_plugin) into the test
// program's own folder. After every failure the module must be gone from the process.
#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "corvex/startup/dynamiclibrary.h"
#include "corvex/tests/support/fixture.h"

namespace {

const std::string kDot = "LoadDynamicLibrary: filename included '.', no extension is allowed";
const std::string kInvalid = "LoadDynamicLibrary: invalid module name";
const std::string kCannotLoad = "LoadDynamicLibrary: Unable to load dynamic library";
const std::string kBadMode = "LoadDynamicLibrary: Invalid library mode";
const std::string kNoFunction = "GetLibraryFunction: Unable to receive pointer to function";
const std::string kNoLibrary = "GetLibraryFunction: Unable to find the specified dynamic library";
const std::string kNotListed = "FreeDynamicLibrary: Unable to find specified library (handle)";

std::filesystem::path ProgramFolder() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

// Whether module `name` of the program's folder is mapped into the process now.
bool IsLoaded(const std::string& name) {
  const std::string path = (ProgramFolder() / (name + ".so")).string();
  void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (h) dlclose(h);
  return h != nullptr;
}

std::string Text(const char* t) { return t ? t : "(null)"; }

}  // namespace

class LoaderTest : public CorvexTest {
protected:
  void TearDown() override {
    for (XLONG id : loaded) FreeDynamicLibrary(id, nullptr);
    CorvexTest::TearDown();
  }
  XLONG Load(const char* name, XLONG mode) {
    text = nullptr;
    const XLONG id = LoadDynamicLibrary(name, mode, &text);
    if (id) loaded.push_back(id);
    return id;
  }
  XLONG Free(XLONG id) {
    text = nullptr;
    const XLONG ok = FreeDynamicLibrary(id, &text);
    if (ok) std::erase(loaded, id);
    return ok;
  }

  const char* text = nullptr;
  std::vector<XLONG> loaded;
};

TEST_F(LoaderTest, IdsCountUpAndAreNeverReused) {
  const XLONG first = Load("plug_minimal", XDYNLIB_PLAIN);
  ASSERT_NE(first, 0) << Text(text);
  const XLONG second = Load("plug_plain", XDYNLIB_PLAIN);
  EXPECT_EQ(second, first + 1);
  EXPECT_EQ(Free(first), 1);
  EXPECT_EQ(Load("plug_minimal", XDYNLIB_PLAIN), first + 2);
  // An id already freed, and 0, the failure value, are not listed.
  for (XLONG id : {first, XLONG(0), XLONG(first + 100)}) {
    EXPECT_EQ(Free(id), 0);
    EXPECT_EQ(Text(text), kNotListed) << id;
    EXPECT_EQ(GetLibraryFunction(id, "xMain", &text), nullptr);
    EXPECT_EQ(Text(text), kNoLibrary);
  }
}

TEST_F(LoaderTest, BadNamesAreRefusedBeforeAnyFileIsTouched) {
  // Decoys where a path-like name would lead: below the working folder and by an absolute path.
  const std::filesystem::path decoy = ProgramFolder() / "plug_decoy.so";
  std::filesystem::create_directories("a");
  std::filesystem::copy_file(decoy, "a/b.so");
  std::filesystem::copy_file(decoy, "x.so");
  const std::string absolute = dir + "/x";
  const std::string& absoluteWant = absolute.find('.') == std::string::npos ? kInvalid : kDot;
  const std::string fifty(50, 'm');
  const std::string fortyNine(49, 'm');
  struct Case {
    const char* name;
    const std::string& want;
  } cases[] = {{"a.b", kDot},
               {"../x", kDot},
               {"plug_minimal.so", kDot},
               {absolute.c_str(), absoluteWant},
               {"/tmp/x", kInvalid},
               {"a/b", kInvalid},
               {"", kInvalid},
               {nullptr, kInvalid},
               {fifty.c_str(), kInvalid},
               {"x y", kInvalid},
               {"x\ny", kInvalid},
               {fortyNine.c_str(), kCannotLoad},
               {"no_such_module", kCannotLoad}};
  for (const Case& c : cases) {
    EXPECT_EQ(Load(c.name, XDYNLIB_INHERIT), 0) << Text(c.name);
    EXPECT_EQ(Text(text), c.want) << Text(c.name);
  }
  EXPECT_FALSE(std::filesystem::exists("decoy-loaded"));
}

TEST_F(LoaderTest, InheritModeHandsTheHostsRecords) {
  const XLONG id = Load("plug_minimal", XDYNLIB_INHERIT);
  ASSERT_NE(id, 0) << Text(text);
  char want[128];
  snprintf(want, sizeof(want), "%p %p pointer\n", static_cast<void*>(glb),
           static_cast<void*>(sglb));
  EXPECT_EQ(ReadFile("plug_minimal.txt"), want);
  typedef XLONG (*TMain)(XULONG, XULONG, void*, void*, const char*, void*, void*, XULONG);
  auto entry = reinterpret_cast<TMain>(GetLibraryFunction(id, "xMain", &text));
  ASSERT_NE(entry, nullptr) << Text(text);
  EXPECT_EQ(entry(40, 2, nullptr, nullptr, "", nullptr, nullptr, 0), 42);
  EXPECT_EQ(GetLibraryFunction(id, "NoSuchExport", &text), nullptr);
  EXPECT_EQ(Text(text), kNoFunction);
  EXPECT_EQ(Free(id), 1) << Text(text);
  EXPECT_FALSE(IsLoaded("plug_minimal"));
}

TEST_F(LoaderTest, EveryFailedLoadLeavesNothingLoaded) {
  struct Case {
    const char* module;
    XLONG mode;
    std::string want;
  } cases[] = {
      // The refusal's text lives in the module: it must stay readable after the release.
      {"plug_refuse", XDYNLIB_INHERIT, "plug_refuse: the host's records do not fit"},
      {"plug_plain", XDYNLIB_INHERIT, kNoFunction},
      {"plug_plain", XDYNLIB_OWN, kNoFunction},
      {"plug_minimal", 3, kBadMode},
      {"plug_minimal", -1, kBadMode},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Load(c.module, c.mode), 0) << c.module << " mode " << c.mode;
    EXPECT_EQ(Text(text), c.want) << c.module << " mode " << c.mode;
    EXPECT_FALSE(IsLoaded(c.module)) << c.module << " mode " << c.mode;
  }
  // Nothing was listed either: the next load takes the next id, and the failures' would-be ids
  // find nothing.
  const XLONG id = Load("plug_plain", XDYNLIB_PLAIN);
  ASSERT_NE(id, 0);
  EXPECT_EQ(GetLibraryFunction(id + 1, "PlugPlainAnswer", &text), nullptr);
  EXPECT_EQ(Free(id - 1), 0);
}

TEST_F(LoaderTest, OwnModeCallsInitAndExitWithTheErrorPointer) {
  const XLONG id = Load("plug_own", XDYNLIB_OWN);
  ASSERT_NE(id, 0) << Text(text);
  EXPECT_EQ(ReadFile("plug_own.txt"), "init pointer\n");
  EXPECT_EQ(Free(id), 1) << Text(text);
  EXPECT_EQ(ReadFile("plug_own.txt"), "init pointer\nexit pointer\n");
  EXPECT_FALSE(IsLoaded("plug_own"));

  // An exit that refuses fails the free with its own text; the module is released all the same.
  const XLONG bad = Load("plug_own_badexit", XDYNLIB_OWN);
  ASSERT_NE(bad, 0) << Text(text);
  EXPECT_EQ(Free(bad), 0);
  EXPECT_EQ(Text(text), "plug_own: cannot let go of its state");
  EXPECT_FALSE(IsLoaded("plug_own_badexit"));
  EXPECT_EQ(Free(bad), 0);
  EXPECT_EQ(Text(text), kNotListed);
}

TEST_F(LoaderTest, OneHeapServesHostAndPlugIn) {
  const XLONG id = Load("plug_heap", XDYNLIB_PLAIN);
  ASSERT_NE(id, 0) << Text(text);
  auto newBlock =
      reinterpret_cast<char* (*)(XULONG)>(GetLibraryFunction(id, "PlugNewBlock", &text));
  auto deleteBlock =
      reinterpret_cast<void (*)(char*)>(GetLibraryFunction(id, "PlugDeleteBlock", &text));
  auto grow = reinterpret_cast<std::string* (*)(std::string*, std::vector<int>*)>(
      GetLibraryFunction(id, "PlugGrow", &text));
  ASSERT_TRUE(newBlock && deleteBlock && grow) << Text(text);

  // The plug-in's block, freed by the host, and the host's, freed by the plug-in: both carry
  // the tracked allocator's tag, so a foreign heap would be refused.
  char* theirs = newBlock(64);
  EXPECT_EQ(theirs[63], 0x5A);
  delete[] theirs;
  char* ours = new char[64];
  deleteBlock(ours);
  EXPECT_EQ(LastCode(), XERR_NONE) << LastError();

  std::string text2 = "host ";
  std::vector<int> numbers = {-1};
  std::string* made = grow(&text2, &numbers);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(text2.size(), 5u + 8u * 1000u);
  ASSERT_EQ(numbers.size(), 1001u);
  EXPECT_EQ(numbers.front(), -1);
  EXPECT_EQ(numbers.back(), 999);
  EXPECT_EQ(*made, text2 + "|made by the plug-in");
  delete made;
  text2.append(3000, 'h');
  text2.shrink_to_fit();
  EXPECT_EQ(Free(id), 1) << Text(text);
  EXPECT_FALSE(IsLoaded("plug_heap"));
  EXPECT_EQ(LastCode(), XERR_NONE) << LastError();
}
