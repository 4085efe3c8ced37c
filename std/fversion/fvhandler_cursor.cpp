// The cursor interface of a module list and the disk checks of the current file.
#include "corvex/core/error.h"
#include "corvex/core/xstring.h"
#include "std/fversion/fvcallbacks.h"
#include "std/fversion/fvhandler.h"

namespace {

// Records the missing module through xErrorf and returns what that returns; the pointer getters
// drop that value with the comma operator and return null instead.
XLONG NoModule(const char* op) { return xErrorf("CFVModuleHandler::%s:currModule is not set", op); }

XLONG NoFile(const char* op) { return xErrorf("CFVModuleHandler::%s:currNormFile is not set", op); }

// Moves the cursor of `list` to `item`, keeping the cursor of the list; 0 when it is not there.
template <class T>
T* Step(CLList* list, T* item, bool next) {
  list->Push();
  T* result = nullptr;
  if (!item) {
    if (list->First()) result = static_cast<T*>(list->Get());
  } else {
    // With an item given, the list is searched from its start. Each Next therefore walks up to the
    // current file: stepping through 4 files compares 1, 2, 3 and then 4 items.
    for (list->First(); list->Exists(); list->Next()) {
      if (list->Get() != item) continue;
      // When the item is the last one, list->Next() fails and result stays null, which ends the
      // walk. An item no longer in the list also gives null, because the loop runs out.
      if (next && list->Next()) result = static_cast<T*>(list->Get());
      break;
    }
  }
  list->Pop();
  return result;
}

}  // namespace

// Both file cursors point into the old module's lists, so changing module clears them.
void CFVModuleHandler::SetCurrModule(CFVModule* module) {
  currModule = module;
  currNormFile = nullptr;
  currIndFile = nullptr;
}

const char* CFVModuleHandler::CurrModule_GetName() {
  if (!currModule) return NoModule("CurrModule_GetName"), nullptr;
  return currModule->name;
}

const char* CFVModuleHandler::CurrModule_GetDescription() {
  if (!currModule) return NoModule("CurrModule_GetDescription"), nullptr;
  return currModule->description;
}

XLONG CFVModuleHandler::CurrModule_GetMode() {
  if (!currModule) return NoModule("CurrModule_GetMode");
  return currModule->mode;
}

XLONG CFVModuleHandler::CurrModule_GetForceDownload() {
  if (!currModule) return NoModule("CurrModule_GetForceDownload");
  return currModule->forced;
}

const char* CFVModuleHandler::CurrModule_GetClassName() {
  if (!currModule) return NoModule("CurrModule_GetClassName"), nullptr;
  return currModule->className;
}

XLONG CFVModuleHandler::CurrModule_SetModValidState(XLONG state) {
  if (!currModule) return NoModule("CurrModule_SetModValidState");
  currModule->validState = state;
  return 1;
}

XLONG CFVModuleHandler::NormalFile_First() {
  if (!currModule) return NoFile("NormalFile_First");
  currNormFile = Step<CFVNormFile>(&currModule->normFiles, nullptr, false);
  return currNormFile != nullptr;
}

// No error is recorded here, because 0 is the normal end of a walk.
XLONG CFVModuleHandler::NormalFile_Exists() { return currModule && currNormFile; }

XLONG CFVModuleHandler::NormalFile_Next() {
  if (!currModule || !currNormFile) return NoFile("NormalFile_Next");
  currNormFile = Step(&currModule->normFiles, currNormFile, true);
  return currNormFile != nullptr;
}

XLONG CFVModuleHandler::NormalFile_Fetch(const char* normName) {
  if (!currModule) return NoModule("NormalFile_Fetch");
  // FileNamed searches the current module only. A failed fetch leaves no current file, so a later
  // NormalFile_Next records an error.
  currNormFile = currModule->FileNamed(normName);
  return currNormFile != nullptr;
}

CFVNormFile* CFVModuleHandler::NormalFile_Get() {
  if (!currModule || !currNormFile) return NoFile("NormalFile_Get"), nullptr;
  return currNormFile;
}

const char* CFVModuleHandler::NormalFile_GetNormName() {
  // A missing module or file is reported through NormalFile_Get. A file without a normal name
  // gives null with no error.
  CFVNormFile* f = NormalFile_Get();
  return f ? f->GetNormName() : nullptr;
}

XLONG CFVModuleHandler::NormalFile_SetNormalCRC(XULONG crc) {
  if (!currModule || !currNormFile) return NoFile("NormalFile_SetNormalCRC");
  return currNormFile->SetNormCRC(crc);
}

XLONG CFVModuleHandler::IndirectFile_First() {
  if (!currModule) return NoModule("IndirectFile_First");
  currIndFile = Step<CFVIndFile>(&currModule->indFiles, nullptr, false);
  return currIndFile != nullptr;
}

XLONG CFVModuleHandler::IndirectFile_Exists() { return currModule && currIndFile; }

XLONG CFVModuleHandler::IndirectFile_Next() {
  if (!currModule) return NoModule("IndirectFile_Next");
  // Past the end of a walk this returns plain 0 and records no error, unlike NormalFile_Next.
  if (!currIndFile) return 0;
  currIndFile = Step(&currModule->indFiles, currIndFile, true);
  return currIndFile != nullptr;
}

XLONG CFVModuleHandler::IndirectFile_Fetch(const char* fileName) {
  if (!currModule) return NoModule("IndirectFile_Fetch");
  currIndFile = currModule->IndFileNamed(fileName);
  return currIndFile != nullptr;
}

XLONG CFVModuleHandler::IndirectFile_Delete() {
  if (!currModule) return NoModule("IndirectFile_Delete");
  if (!currIndFile) return 0;
  // The users index is keyed by the folded file name, read from currIndFile. So the index entry
  // must be dropped while the file still exists, before it is removed and deleted.
  DropOne(&indirectUsers, FVFoldName(currIndFile->GetName()), currModule);
  currModule->RemoveIndFile(currIndFile);
  // The cursor is cleared because it would point to freed memory. A walk over indirect files
  // cannot go on with Next after a delete and must start again with IndirectFile_First.
  delete currIndFile;
  currIndFile = nullptr;
  return 1;
}

const char* CFVModuleHandler::IndirectFile_GetName() {
  if (!currModule) return NoModule("IndirectFile_GetName"), nullptr;
  // A missing current file gives null without an error; only a missing module is reported.
  return currIndFile ? currIndFile->GetName() : nullptr;
}

XLONG CFVModuleHandler::NormalFile_RealFile_ExistsNormName() {
  if (!fvCallbacks.fileExists)
    return xErrorTxt(
        "CFVModuleHandler::NormalFile_RealFile_ExistsNormName:sysFunc_FileExists is not set");
  const char* name = NormalFile_GetNormName();
  // The callback runs only when the current file has a normal name. Otherwise the result is 0, and
  // an error is recorded only when the module or the file is missing.
  return name && fvCallbacks.fileExists(name);
}

XLONG CFVModuleHandler::NormalFile_RealFile_GetNormCRC(XULONG* crc) {
  if (!fvCallbacks.fileCalcCRC)
    return xErrorTxt(
        "CFVModuleHandler::NormalFile_RealFile_GetNormCRC:sysFunc_FileCalcCRC is not set");
  const char* name = NormalFile_GetNormName();
  // Only the callback writes through crc. When the name check fails, *crc is left as it was.
  return name && fvCallbacks.fileCalcCRC(name, crc);
}

XLONG CFVModuleHandler::NormalFile_RealFile_GetNormFileSize(XULONG* size) {
  if (!fvCallbacks.fileFileSize)
    return xErrorTxt(
        "CFVModuleHandler::NormalFile_RealFile_GetNormFileSize:sysFunc_FileFileSize is not set");
  const char* name = NormalFile_GetNormName();
  return name && fvCallbacks.fileFileSize(name, size);
}
