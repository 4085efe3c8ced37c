#pragma once
// A named module: a list of normal files and, for a normal module, the indirect files it uses.
// The lists keep their order; beside them, indexes find a file by name at once, since the update
// looks up every file of a map that may list tens of thousands.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "corvex/core/llist.h"
#include "corvex/core/types.h"
#include "std/fversion/fvmemory.h"

class CFVNormFile;
class CFVIndFile;

enum : XLONG {
  FV_MODE_NORMAL = 1,
  FV_MODE_INDIRECT = 2,
};

// A name as the update compares it ignoring case (ASCII).
std::string FVFoldName(const char* name);

// Hashing and comparing names ignoring case (ASCII) without making a folded copy.
struct TFVFoldedHash {
  size_t operator()(std::string_view name) const;
};
struct TFVFoldedEqual {
  bool operator()(std::string_view a, std::string_view b) const;
};
// The same for paths, with "\\" read as "/" besides.
struct TFVPathHash {
  size_t operator()(std::string_view name) const;
};
struct TFVPathEqual {
  bool operator()(std::string_view a, std::string_view b) const;
};

class CFVModule : public CFVTracked {
public:
  CFVModule() = default;
  ~CFVModule();
  CFVModule(const CFVModule&) = delete;
  CFVModule& operator=(const CFVModule&) = delete;

  // Appends to a list and its indexes; false when the list refused it.
  bool AddFile(CFVNormFile* file);
  bool AddIndFile(CFVIndFile* file);
  // Takes the file out of its list and indexes (the caller deletes it).
  void RemoveFile(CFVNormFile* file);
  void RemoveIndFile(CFVIndFile* file);
  // By exact normal or packed name; null when there is none.
  CFVNormFile* FileByNormName(const char* name) const;
  CFVNormFile* FileByPackedName(const char* name) const;
  // The first file in list order whose normal name matches ignoring case.
  CFVNormFile* FileNamed(const char* name) const;
  CFVIndFile* IndFileByName(const char* name) const;
  CFVIndFile* IndFileNamed(const char* name) const;

  char* name = nullptr;
  char* description = nullptr;
  char* className = nullptr;
  XLONG mode = 0;
  XLONG forced = 0;  // must-download
  XLONG validState = 0;
  CLList normFiles;  // CFVNormFile
  CLList indFiles;   // CFVIndFile

  // The indexes' keys are views of the files' own names (a name stays while its file is in the
  // module): copies of them took more than the files. A folded entry's key is the name of its
  // first file.
  template <class T>
  using TByName = std::unordered_map<std::string_view, T*>;
  template <class T>
  using TByFoldedName =
      std::unordered_map<std::string_view, std::vector<T*>, TFVFoldedHash, TFVFoldedEqual>;

private:
  TByName<CFVNormFile> byNormName, byPackedName;
  TByFoldedName<CFVNormFile> byFoldedName;
  TByName<CFVIndFile> indByName;
  TByFoldedName<CFVIndFile> indByFoldedName;
};

// A file that can only be replaced while the program is stopped: it is unpacked under the unpack
// name and a restart finishes the job.
struct TFVRestartFile : public CFVTracked {
  ~TFVRestartFile() {
    FvFree(fileName);
    FvFree(unpackName);
  }
  char* fileName = nullptr;
  char* unpackName = nullptr;
  XLONG fullRestart = 0;
};
