// The update procedure over a server map of 1,000 files and one of 20,000: the launcher's update
// pass (every file scheduled for download) and the client's check at each start (every file in
// place). Both should grow with the number of files, not with its square. Beside them a hostile
// map of 16 MiB (the info link's cap) of empty chunks inside a module, refused at the entry
// bound, against nlohmann::json reading the same tree as JSON and stopping at the same bound.
// Last a map within the bounds of 64,000 distinct files of ~80-character names that the
// installation lacks (14.6 MB): the client's check at its start, against nlohmann::json reading
// the same files as JSON, looking each up on the disk and writing the tree back.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "scratch.h"
#include "std/fversion/fversion.h"
#include "std/fversion/fvhandler.h"

namespace {

// One must-download module of `files` pictures.
std::string Map(int files) {
  std::string text =
      "{ = module, casino\nDescription = d\nClassname = Game\nMode = NORMAL\nMustDownload = "
      "TRUE\n";
  for (int f = 0; f < files; f++) {
    const std::string name = "pics/p" + std::to_string(f) + ".bmp";
    const std::string crc = std::to_string(1000u + static_cast<unsigned>(f));
    text += "File = TRUE, " + name + ", TRUE, " + crc + ", TRUE, 4096, TRUE, " + name +
            ".zpk, TRUE, " + crc + ", TRUE, 2048\n";
  }
  return text + "}\n";
}

XLONG One() { return 1; }
XLONG OneFiles(XLONG) { return 1; }
XLONG OneName(const char*) { return 1; }
XLONG OneCheckStart(XLONG, XLONG, XLONG) { return 1; }
XLONG OneCopy(const char*, const char*) { return 1; }
XLONG OneUnpack(const char*, const char*, const char*, char*) { return 1; }
XLONG OneAsk(const char*, XLONG, XLONG* answer) { return *answer = 1; }
XLONG OneStatus(CKCBL*) { return 1; }
XLONG OneRestart(XLONG) { return 1; }
XLONG OneAvailable(const char*, XLONG, const char*, XLONG) { return 1; }
XLONG NoCrc(const char*, XULONG*) { return 0; }
XLONG NoSize(const char*, XULONG*) { return 0; }
// The update pass fetches nothing: the schedule is what is measured.
XLONG FetchNothing(CLList*, CLList*, XLONG* noUnpack) { return *noUnpack = 1; }
// The lists are on the disk; the installed files are all there at the client's start and none
// at the update's.
bool filesThere = false;
XLONG Exists(const char* name) {
  return (filesThere && xStrncmp(name, "pics/", 5) == 0) || xFileExists(name);
}

void Register() {
  SetSysFunc_FileExists(Exists);
  SetSysFunc_FileCalcCRC(NoCrc);
  SetSysFunc_FileFileSize(NoSize);
  SetSysFunc_PackFile(OneUnpack);
  SetSysFunc_UnpackFile(OneUnpack);
  SetSysFunc_EraseFile(OneName);
  SetSysFunc_DownloadFile(FetchNothing);
  SetSysFunc_CopyFile(OneCopy);
  SetSysFunc_CheckStart(OneCheckStart);
  SetSysFunc_CheckProgress(One);
  SetSysFunc_CheckEnd(One);
  SetSysFunc_LoadStart(One);
  SetSysFunc_LoadEnd(One);
  SetSysFunc_SaveStart(One);
  SetSysFunc_SaveEnd(One);
  SetSysFunc_UnpackStart(OneFiles);
  SetSysFunc_UnpackProgress(OneName);
  SetSysFunc_UnpackEnd(One);
  SetSysFunc_AskNewModule(OneAsk);
  SetSysFunc_CheckDownload(OneStatus);
  SetSysFunc_Restart(OneRestart);
  SetSysFunc_MissingCriticalFiles(One);
  SetSysFunc_ModuleAvailable(OneAvailable);
}

void UpdatePass(benchmark::State& state) {
  CScratch scratch;
  Register();
  filesThere = false;
  const std::string map = Map(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove("filemap.lst");
    std::filesystem::remove("modstatus.lst");
    if (!xWriteFile("srvmap.lst", map.data(), static_cast<XULONG>(map.size()))) abort();
    state.ResumeTiming();
    if (FVersion("srvmap.lst", "filemap.lst", "modstatus.lst", FV_MODE_UPDATE) != 1) abort();
  }
  state.SetComplexityN(state.range(0));
}

void ClientCheck(benchmark::State& state) {
  CScratch scratch;
  Register();
  const std::string map = Map(static_cast<int>(state.range(0)));
  if (!xWriteFile("srvmap.lst", map.data(), static_cast<XULONG>(map.size())) ||
      !xWriteFile("filemap.lst", map.data(), static_cast<XULONG>(map.size())))
    abort();
  filesThere = true;
  for (auto _ : state)
    if (FVersion("srvmap.lst", "filemap.lst", "modstatus.lst", FV_MODE_CHECK) != 1) abort();
  filesThere = false;
  state.SetComplexityN(state.range(0));
}

// 16 MiB of empty chunks ("{", "}") inside one module, as KCBL and as JSON.
constexpr size_t kHostileBytes = 16u << 20;

std::string HostileMap() {
  std::string text =
      "{ = module, casino\nDescription = d\nClassname = Game\nMode = NORMAL\nMustDownload = "
      "TRUE\n";
  while (text.size() + 6 < kHostileBytes) text += "{\n}\n";
  return text + "}\n";
}

std::string HostileJson() {
  std::string text = "[\"module\",\"casino\",[";
  while (text.size() + 6 < kHostileBytes) text += "[],";
  return text + "[]]]";
}

void HostileMapOurs(benchmark::State& state) {
  CScratch scratch;
  Register();
  filesThere = false;
  const std::string map = HostileMap();
  // A refused list is never written back: one copy serves every run.
  if (!xWriteFile("srvmap.lst", map.data(), static_cast<XULONG>(map.size()))) abort();
  for (auto _ : state)
    if (FVersion("srvmap.lst", "filemap.lst", "modstatus.lst", FV_MODE_UPDATE) != 0) abort();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * map.size()));
}

// Counts every value and array as it is read and stops past the same bound.
struct CBoundedSax : nlohmann::json_sax<nlohmann::json> {
  long left = FV_MAX_ENTRIES;
  bool Count() { return --left >= 0; }
  bool null() override { return Count(); }
  bool boolean(bool) override { return Count(); }
  bool number_integer(number_integer_t) override { return Count(); }
  bool number_unsigned(number_unsigned_t) override { return Count(); }
  bool number_float(number_float_t, const string_t&) override { return Count(); }
  bool string(string_t&) override { return Count(); }
  bool binary(binary_t&) override { return Count(); }
  bool start_object(std::size_t) override { return Count(); }
  bool key(string_t&) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return Count(); }
  bool end_array() override { return true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }
};

void HostileMapJson(benchmark::State& state) {
  const std::string map = HostileJson();
  for (auto _ : state) {
    CBoundedSax sax;
    if (nlohmann::json::sax_parse(map, &sax) || sax.left >= 0) abort();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * map.size()));
}

// 64,000 files named and packed under ~80-character names, none of them installed.
constexpr int kMissingFiles = 64000;

std::string MissingName(int f) {
  char number[16];
  snprintf(number, sizeof(number), "%08d", f);
  return std::string("xrs/") + number + std::string(68, 'a');
}

std::string MissingMap() {
  std::string text =
      "{ = module, Casino\n    Description = \"x\"\n    Classname = Main\n    Mode = Normal\n"
      "    MustDownload = TRUE\n";
  for (int f = 0; f < kMissingFiles; f++) {
    const std::string n = MissingName(f);
    text += "    File = TRUE, " + n + ", TRUE, 1, TRUE, 10, TRUE, " + n +
            ".zpk, TRUE, 1, TRUE, 10\n";
  }
  return text + "}\n{ = FileFtps\n    ftp = \"127.0.0.1\", \"player\", \"pw\", \"upd\"\n}\n";
}

std::string MissingJson() {
  nlohmann::json files = nlohmann::json::array();
  for (int f = 0; f < kMissingFiles; f++) {
    const std::string n = MissingName(f);
    files.push_back({"TRUE", n, "TRUE", 1, "TRUE", 10, "TRUE", n + ".zpk", "TRUE", 1, "TRUE", 10});
  }
  return nlohmann::json{"module", "Casino", "x", "Main", "Normal", "TRUE", files}.dump();
}

// A folder of the installation the names fall into, with some files of its own.
void MakeInstallation() {
  std::filesystem::create_directory("xrs");
  for (int i = 0; i < 200; i++)
    if (!xWriteFile(("xrs/file" + std::to_string(i)).c_str(), "x", 1)) abort();
}

void MissingMapOurs(benchmark::State& state) {
  CScratch scratch;
  Register();
  filesThere = false;
  MakeInstallation();
  const std::string map = MissingMap();
  // The check writes the map back as it read it: one copy serves every run.
  if (!xWriteFile("srvmap.lst", map.data(), static_cast<XULONG>(map.size()))) abort();
  for (auto _ : state)
    if (FVersion("srvmap.lst", "filemap.lst", "modstatus.lst", FV_MODE_CHECK) != 1) abort();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * map.size()));
}

void MissingMapJson(benchmark::State& state) {
  CScratch scratch;
  MakeInstallation();
  const std::string map = MissingJson();
  for (auto _ : state) {
    const nlohmann::json doc = nlohmann::json::parse(map);
    int missing = 0;
    for (const nlohmann::json& file : doc.at(6))
      missing += !std::filesystem::exists(file.at(1).get<std::string>());
    const std::string back = doc.dump();
    if (missing != kMissingFiles ||
        !xWriteFile("srvmap.json", back.data(), static_cast<XULONG>(back.size())))
      abort();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * map.size()));
}

}  // namespace

BENCHMARK(MissingMapOurs)->Name("HostileMap/missing/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(MissingMapJson)->Name("HostileMap/missing/json")->Unit(benchmark::kMillisecond);
BENCHMARK(HostileMapOurs)->Name("HostileMap/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(HostileMapJson)->Name("HostileMap/json")->Unit(benchmark::kMillisecond);
BENCHMARK(UpdatePass)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(ClientCheck)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();
