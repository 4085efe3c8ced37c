// Writes an installation folder's update lists from its own files: "srvmap.lst" and
// "filemap.lst" (the same list: what is installed is what the server offers) and "modstatus.lst"
// (every optional module wanted, so nobody is asked).
//
//   fvlists <installation folder> <module manifest> [--packed-out <folder>]
//
// The manifest (KCBL) names the modules: "{ = module, <name>" chunks with "Description",
// "Classname", "MustDownload", an optional "Plugin" (a module whose plug-in is not staged is left
// out with its files) and "Files" items of path patterns ("*" stops at "/"). The one must-download
// module is the core: it takes every file no other module claims. Each file is listed with its
// CRC-32 and size, and with those of its LZSS form under its name plus ".zpk"; --packed-out also
// keeps the packed files there. Everything is written in a fixed order, so two runs over the same
// files give the same bytes.
#include <fnmatch.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "corvex/corvex.h"
#include "corvex/testing.h"
#include "std/fversion/fversion.h"
#include "std/main/updatecheck.h"

namespace fs = std::filesystem;

namespace {

constexpr XULONG kCrcPolynomial = 0x04C11DB7;

struct TModule {
  std::string name;
  std::string description;
  std::string className;
  XLONG forced = 0;
  std::string plugin;  // a staged file; empty when the module names none
  std::vector<std::string> patterns;
  std::vector<std::string> files;
  bool installed = true;
};

int Fail(const std::string& text) {
  fprintf(stderr, "fvlists: %s\n", text.c_str());
  return 0;
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Files of the running installation that are not part of what it installs: settings, the
// database and its journals, logs, palette caches, debug switches and the lists themselves.
bool IsRunTimeFile(const std::string& path) {
  const std::string base = Lower(fs::path(path).filename().string());
  for (const char* name :
       {"options.cfg", "dbgstd.txt", "dbglevel.txt", "srvmap.lst", "filemap.lst", "modstatus.lst"})
    if (base == name) return true;
  const std::string ext = Lower(fs::path(path).extension().string());
  for (const char* e : {".db", ".jnl", ".log", ".tab"})
    if (ext == e) return true;
  return false;
}

bool ReadFlag(const char* text, XLONG* flag) {
  if (!text) return false;
  const std::string t = Lower(text);
  if (t == "true" || t == "1") return *flag = 1, true;
  if (t == "false" || t == "0") return *flag = 0, true;
  return false;
}

bool ReadManifest(const char* path, std::vector<TModule>& modules) {
  CKCBL k;
  if (!k.Load(path)) return Fail(std::string("unable to read the manifest ") + path);
  k.MainChunk();
  for (XLONG more = k.FirstItem(); more; more = k.NextItem(0)) {
    if (k.ItemType() != 2 || !k.GetString(0) || xStricmp(k.GetString(0), "module") != 0) continue;
    TModule m;
    m.name = k.GetString(1) ? k.GetString(1) : "";
    if (m.name.empty()) return Fail("a module of the manifest has no name");
    for (const TModule& other : modules)
      if (other.name == m.name) return Fail("module " + m.name + " is named twice");
    k.EnterChunk();
    bool haveDescription = false, haveClass = false, haveForced = false;
    for (XLONG item = k.ItemExists(); item; item = k.NextItem(0)) {
      if (k.ItemType() != 1 || k.IsComment()) continue;
      const char* key = k.GetKeyword();
      const char* value = k.GetString(0);
      if (xStricmp(key, "Description") == 0 && value) {
        m.description = value;
        haveDescription = true;
      } else if (xStricmp(key, "Classname") == 0 && value) {
        m.className = value;
        haveClass = true;
      } else if (xStricmp(key, "MustDownload") == 0) {
        if (!ReadFlag(value, &m.forced)) return Fail("module " + m.name + ": bad MustDownload");
        haveForced = true;
      } else if (xStricmp(key, "Plugin") == 0 && value) {
        m.plugin = value;
      } else if (xStricmp(key, "Files") == 0) {
        for (XLONG i = 0; i < k.GetNumStrings(); i++)
          if (k.GetDataType(i) == 2 && k.GetString(i)) m.patterns.push_back(k.GetString(i));
      } else {
        return Fail("module " + m.name + ": unknown item " + key);
      }
    }
    k.ExitChunk();
    if (!haveDescription || !haveClass || !haveForced)
      return Fail("module " + m.name + " needs Description, Classname and MustDownload");
    modules.push_back(m);
  }
  const auto cores =
      std::count_if(modules.begin(), modules.end(), [](const TModule& m) { return m.forced == 1; });
  if (cores != 1) return Fail("the manifest needs exactly one must-download module (the core)");
  return true;
}

// Every regular file below the folder, as a relative path with "/", sorted bytewise.
std::vector<std::string> StagedFiles(const fs::path& folder, const fs::path& skip) {
  std::vector<std::string> files;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator();
       ++it) {
    if (!skip.empty() && it->is_directory() && fs::equivalent(it->path(), skip)) {
      it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file()) continue;
    const std::string rel = fs::relative(it->path(), folder).generic_string();
    if (!IsRunTimeFile(rel)) files.push_back(rel);
  }
  std::sort(files.begin(), files.end());
  return files;
}

bool Claims(const TModule& m, const std::string& file) {
  if (file == m.plugin) return true;
  for (const std::string& p : m.patterns)
    if (fnmatch(p.c_str(), file.c_str(), FNM_PATHNAME) == 0) return true;
  return false;
}

bool AssignFiles(std::vector<TModule>& modules, const std::vector<std::string>& files) {
  for (TModule& m : modules)
    m.installed = m.plugin.empty() || std::binary_search(files.begin(), files.end(), m.plugin);
  TModule* core = nullptr;
  for (TModule& m : modules)
    if (m.forced) core = &m;
  for (const std::string& f : files) {
    TModule* owner = nullptr;
    for (TModule& m : modules) {
      if (m.forced || !Claims(m, f)) continue;
      if (owner) return Fail(f + " is claimed by " + owner->name + " and " + m.name);
      owner = &m;
    }
    if (!owner) owner = core;
    // A module that is not installed takes its files with it.
    if (owner->installed) owner->files.push_back(f);
  }
  return true;
}

// The CRC and size of a file: 1, or 0 with the reason on stderr.
bool Measure(const std::string& file, XULONG* crc, XULONG* size) {
  if (xCalcFileCrc(file.c_str(), crc, kCrcPolynomial) && xFileSize(file.c_str(), size)) return true;
  CErrorBase* e = xGetErrorObject();
  return Fail("unable to read " + file + ": " + (e ? e->GetError(nullptr) : ""));
}

// Packs the file into `packed` and measures the packed form.
bool Pack(const std::string& file, const std::string& packed, XULONG* crc, XULONG* size) {
  std::error_code ec;
  fs::create_directories(fs::path(packed).parent_path(), ec);
  CLzss lzss;
  if (!lzss.Compress(file.c_str(), packed.c_str())) return Fail("unable to pack " + file);
  return Measure(packed, crc, size);
}

bool BuildLists(const fs::path& folder, std::vector<TModule>& modules, const std::string& packedOut,
                CFVModuleHandler& list, CFVStatusList& status) {
  std::string scratch;
  if (packedOut.empty()) {
    char name[] = "/tmp/fvlists-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) return Fail("unable to make a scratch file");
    close(fd);
    scratch = name;
  }
  bool ok = true;
  for (const TModule& m : modules) {
    if (!m.installed) continue;
    if (!ok) break;
    ok = list.AddModule(m.name.c_str(), m.description.c_str(), m.className.c_str(), FV_MODE_NORMAL,
                        m.forced);
    if (ok && !m.forced) ok = status.NewItem("modstatus", KSTRING, m.name.c_str(), KLONG, 1, KEND);
    for (size_t i = 0; ok && i < m.files.size(); i++) {
      const std::string& f = m.files[i];
      const std::string packedName = f + ".zpk";
      XULONG crc = 0, size = 0, packedCrc = 0, packedSize = 0;
      ok = Measure((folder / f).string(), &crc, &size) &&
           Pack((folder / f).string(),
                packedOut.empty() ? scratch : (fs::path(packedOut) / packedName).string(),
                &packedCrc, &packedSize) &&
           list.AddNormalFile(m.name.c_str(), 1, f.c_str(), 1, crc, 1, size, 1, packedName.c_str(),
                              1, packedCrc, 1, packedSize);
    }
    if (!ok) {
      CErrorBase* e = xGetErrorObject();
      Fail("module " + m.name + ": " + (e ? e->GetError(nullptr) : ""));
    }
  }
  if (!scratch.empty()) unlink(scratch.c_str());
  return ok;
}

int Run(int argc, char** argv) {
  if (argc != 3 && !(argc == 5 && std::string(argv[3]) == "--packed-out")) {
    fprintf(stderr, "usage: fvlists <installation folder> <manifest> [--packed-out <folder>]\n");
    return 2;
  }
  const fs::path folder = argv[1];
  const std::string packedOut = argc == 5 ? fs::absolute(argv[4]).string() : "";
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return Fail(folder.string() + " is not a folder"), 1;
  std::vector<TModule> modules;
  if (!ReadManifest(argv[2], modules)) return 1;
  fs::path skip;
  if (!packedOut.empty()) {
    fs::create_directories(packedOut, ec);
    skip = packedOut;
  }
  if (!AssignFiles(modules, StagedFiles(folder, skip))) return 1;

  RegisterClientUpdateCallbacks();
  CFVModuleHandler list;
  CFVStatusList status;
  if (!BuildLists(folder, modules, packedOut, list, status)) return 1;
  for (const char* name : {"srvmap.lst", "filemap.lst"}) {
    if (!list.WriteModuleList((folder / name).string().c_str(), 1)) {
      CErrorBase* e = xGetErrorObject();
      return Fail(std::string("unable to write ") + name + ": " + (e ? e->GetError(nullptr) : "")),
             1;
    }
  }
  if (!FVSaveDocument(&status, (folder / "modstatus.lst").string().c_str()))
    return Fail("unable to write modstatus.lst"), 1;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CGlobalsScope framework;
  return framework.Started() ? Run(argc, argv) : 1;
}
