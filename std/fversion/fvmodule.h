#pragma once
// A named module: a list of normal files and, for a normal module, the indirect files it uses.
#include "corvex/core/llist.h"
#include "corvex/core/types.h"
#include "std/fversion/fvmemory.h"

enum : XLONG {
  FV_MODE_NORMAL = 1,
  FV_MODE_INDIRECT = 2,
};

class CFVModule : public CFVTracked {
public:
  CFVModule() = default;
  ~CFVModule();
  CFVModule(const CFVModule&) = delete;
  CFVModule& operator=(const CFVModule&) = delete;

  char* name = nullptr;
  char* description = nullptr;
  char* className = nullptr;
  XLONG mode = 0;
  XLONG forced = 0;  // must-download
  XLONG validState = 0;
  CLList normFiles;  // CFVNormFile
  CLList indFiles;   // CFVIndFile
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
