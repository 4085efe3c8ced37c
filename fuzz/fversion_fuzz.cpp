// Reads arbitrary bytes as a module list, then writes what was read and reads that back: no crash,
// leak or sanitizer report, and every block of the module is returned.
#include <cstdint>
#include <cstdio>

#include "fuzz_start.h"
#include "std/fversion/fversion.h"

namespace {

// Path of the scratch file that each input is written to and that both passes read and write.
std::string listPath;

// System hooks that answer at once: sizes and CRCs come back as 0, unpacking, downloads and copies
// report 0, and the new-module question is answered 1.
XLONG Yes() { return 1; }
XLONG Exists(const char*) { return 1; }
XLONG Value(const char*, XULONG* v) { return *v = 0, 1; }
XLONG Unpack(const char*, const char*, const char*, char*) { return 0; }
XLONG Name(const char*) { return 1; }
XLONG Download(CLList*, CLList*, XLONG*) { return 0; }
XLONG Copy(const char*, const char*) { return 0; }
XLONG Start(XLONG, XLONG, XLONG) { return 1; }
XLONG Count(XLONG) { return 1; }
XLONG Ask(const char*, XLONG, XLONG* answer) { return *answer = 1, 1; }
XLONG Status(CKCBL*) { return 1; }
XLONG Restart(XLONG) { return 1; }
XLONG Available(const char*, XLONG, const char*, XLONG) { return 1; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  listPath = FuzzStart("fversion");
  SetSysFunc_FileExists(Exists);
  SetSysFunc_FileCalcCRC(Value);
  SetSysFunc_FileFileSize(Value);
  SetSysFunc_PackFile(Unpack);
  SetSysFunc_UnpackFile(Unpack);
  SetSysFunc_EraseFile(Name);
  SetSysFunc_DownloadFile(Download);
  SetSysFunc_CopyFile(Copy);
  SetSysFunc_CheckStart(Start);
  SetSysFunc_CheckProgress(Yes);
  SetSysFunc_CheckEnd(Yes);
  SetSysFunc_LoadStart(Yes);
  SetSysFunc_LoadEnd(Yes);
  SetSysFunc_SaveStart(Yes);
  SetSysFunc_SaveEnd(Yes);
  SetSysFunc_UnpackStart(Count);
  SetSysFunc_UnpackProgress(Name);
  SetSysFunc_UnpackEnd(Yes);
  SetSysFunc_AskNewModule(Ask);
  SetSysFunc_CheckDownload(Status);
  SetSysFunc_Restart(Restart);
  SetSysFunc_MissingCriticalFiles(Yes);
  SetSysFunc_ModuleAvailable(Available);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Inputs over 1 MiB are skipped.
  if (size > (1u << 20)) return 0;
  FILE* f = fopen(listPath.c_str(), "wb");
  if (!f) return 0;
  fwrite(data, 1, size, f);
  fclose(f);
  // The second pass (full = 1) reads whatever the first pass wrote back, not the raw input,
  // whenever the first read and write both succeeded.
  for (XLONG full = 0; full < 2; full++) {
    CFVModuleHandler h;
    if (h.ReadModuleList(listPath.c_str(), full) && h.WriteModuleList(listPath.c_str(), full)) {
      CFVModuleHandler again;
      // A list the handler wrote itself must read back, or the run aborts.
      if (!again.ReadModuleList(listPath.c_str(), full)) abort();
    }
  }
  // Both handlers have gone out of scope here, so any byte the framework still counts as allocated
  // is a leak.
  if (glb->memory->GetBytesAlloc() != 0) abort();
  return 0;
}
