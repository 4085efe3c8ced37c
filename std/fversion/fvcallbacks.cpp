/*
 * Keeps the host's update callbacks in one global table, where each setter fills one slot, and
 * verifies that table before a run uses it. The table starts zeroed, so a slot reads null until
 * its setter runs, and calling a setter again replaces the earlier function. FVCheckCallbacks
 * reads the table as it stands at the call, so every required setter must run before it.
 */
#include "std/fversion/fvcallbacks.h"

#include "corvex/core/error.h"

// Zero-initialised: every slot, the optional authenticity one included, starts null.
TFVCallbacks fvCallbacks = {};

void SetSysFunc_FileExists(TFVFileExists f) { fvCallbacks.fileExists = f; }
void SetSysFunc_FileCalcCRC(TFVFileCalcCRC f) { fvCallbacks.fileCalcCRC = f; }
void SetSysFunc_FileFileSize(TFVFileFileSize f) { fvCallbacks.fileFileSize = f; }
// The pack slot takes the unpack callback's signature.
void SetSysFunc_PackFile(TFVUnpackFile f) { fvCallbacks.packFile = f; }
void SetSysFunc_UnpackFile(TFVUnpackFile f) { fvCallbacks.unpackFile = f; }
void SetSysFunc_EraseFile(TFVEraseFile f) { fvCallbacks.eraseFile = f; }
void SetSysFunc_DownloadFile(TFVDownloadFileFunc f) { fvCallbacks.downloadFile = f; }
void SetSysFunc_CopyFile(TFVCopyFile f) { fvCallbacks.copyFile = f; }
void SetSysFunc_CheckStart(TFVCheckStart f) { fvCallbacks.checkStart = f; }
void SetSysFunc_CheckProgress(TFVNotify f) { fvCallbacks.checkProgress = f; }
void SetSysFunc_CheckEnd(TFVNotify f) { fvCallbacks.checkEnd = f; }
void SetSysFunc_LoadStart(TFVNotify f) { fvCallbacks.loadStart = f; }
void SetSysFunc_LoadEnd(TFVNotify f) { fvCallbacks.loadEnd = f; }
void SetSysFunc_SaveStart(TFVNotify f) { fvCallbacks.saveStart = f; }
void SetSysFunc_SaveEnd(TFVNotify f) { fvCallbacks.saveEnd = f; }
void SetSysFunc_UnpackStart(TFVUnpackStart f) { fvCallbacks.unpackStart = f; }
void SetSysFunc_UnpackProgress(TFVUnpackProgress f) { fvCallbacks.unpackProgress = f; }
void SetSysFunc_UnpackEnd(TFVNotify f) { fvCallbacks.unpackEnd = f; }
void SetSysFunc_AskNewModule(TFVAskNewModule f) { fvCallbacks.askNewModule = f; }
void SetSysFunc_CheckDownload(TFVCheckDownload f) { fvCallbacks.checkDownload = f; }
void SetSysFunc_Restart(TFVRestart f) { fvCallbacks.restart = f; }
void SetSysFunc_MissingCriticalFiles(TFVNotify f) { fvCallbacks.missingCriticalFiles = f; }
void SetSysFunc_ModuleAvailable(TFVModuleAvailable f) { fvCallbacks.moduleAvailable = f; }
// The only slot outside the check: it may stay null, and the unpack step tests it before calling.
void SetSysFunc_Authenticity(TFVAuthenticity f) { fvCallbacks.authenticity = f; }

XLONG FVCheckCallbacks(const char* who) {
  // A reference, so the flags reflect every setter called up to this moment.
  const TFVCallbacks& c = fvCallbacks;
  // PackFile is reported under UnpackFile's name.
  const struct {
    bool set;
    const char* name;
  } slots[] = {
      {c.fileExists != nullptr, "sysFunc_FileExists"},
      {c.fileCalcCRC != nullptr, "sysFunc_FileCalcCRC"},
      {c.fileFileSize != nullptr, "sysFunc_FileFileSize"},
      {c.packFile != nullptr, "sysFunc_UnpackFile"},
      {c.unpackFile != nullptr, "sysFunc_UnpackFile"},
      {c.eraseFile != nullptr, "sysFunc_EraseFile"},
      {c.downloadFile != nullptr, "sysFunc_DownloadFile"},
      {c.copyFile != nullptr, "sysFunc_CopyFile"},
      {c.checkStart != nullptr, "sysFunc_CheckStart"},
      {c.checkProgress != nullptr, "sysFunc_CheckProgress"},
      {c.checkEnd != nullptr, "sysFunc_CheckEnd"},
      {c.loadStart != nullptr, "sysFunc_LoadStart"},
      {c.loadEnd != nullptr, "sysFunc_LoadEnd"},
      {c.saveStart != nullptr, "sysFunc_SaveStart"},
      {c.saveEnd != nullptr, "sysFunc_SaveEnd"},
      {c.unpackStart != nullptr, "sysFunc_UnpackStart"},
      {c.unpackProgress != nullptr, "sysFunc_UnpackProgress"},
      {c.unpackEnd != nullptr, "sysFunc_UnpackEnd"},
      {c.askNewModule != nullptr, "sysFunc_AskNewModule"},
      {c.checkDownload != nullptr, "sysFunc_CheckDownload"},
      {c.restart != nullptr, "sysFunc_Restart"},
      {c.missingCriticalFiles != nullptr, "sysFunc_MissingCriticalFiles"},
      {c.moduleAvailable != nullptr, "sysFunc_ModuleAvailable"},
  };
  // Stops at the first null slot: with fileExists and copyFile both unset, only fileExists is
  // named, and copyFile shows up on a later call once fileExists is set.
  for (const auto& s : slots)
    if (!s.set) return xErrorf("%s: %s callback is not set", who, s.name);
  // Reached only when each of the 23 entries of the table is set.
  return 1;
}
