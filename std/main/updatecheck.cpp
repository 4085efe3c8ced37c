/*
 * Runs the client's start-up installation check and reports its outcome. Run opens a status
 * dialog, sets the update procedure's callbacks, then runs FVersion in check mode unless
 * validation is skipped, and on failure shows a message and waits for it to close. The callbacks
 * report back through the global updateCheck, which the constructor sets and the destructor
 * clears: MissingCriticalFiles sets missingFiles, and ModuleAvailable adds names to the game
 * module list. File existence, CRC and size go to real disk functions, while pack, unpack, erase,
 * download and copy do nothing and return 0.
 */
#include "std/main/updatecheck.h"

#include <cstdio>

#include "corvex/core/crc.h"
#include "corvex/core/debug.h"
#include "corvex/core/file.h"
#include "corvex/core/frameloop.h"
#include "corvex/core/timing.h"
#include "corvex/core/xstring.h"
#include "corvex/platform/platform.h"
#include "std/fversion/fversion.h"
#include "std/fversion/fvjournal.h"
#include "std/main/clientui.h"

// The free callbacks reach the check only through this pointer, and they test it for null before
// each use.
CUpdateCheck* updateCheck = nullptr;

namespace {

constexpr XULONG kCrcPolynomial = 0x04C11DB7;
// CheckProgress runs a frame when its calls are further apart than this.
constexpr XULONG kProgressFrameMs = 18;
// Time of the previous CheckProgress call; it starts at 0, so the first call is measured against
// time 0.
XULONG lastProgress = 0;

XLONG FileCalcCRC(const char* name, XULONG* crc) { return xCalcFileCrc(name, crc, kCrcPolynomial); }
XLONG FileFileSize(const char* name, XULONG* size) { return xFileSize(name, size); }
XLONG NoUnpack(const char*, const char*, const char*, char*) { return 0; }
XLONG NoErase(const char*) { return 0; }
XLONG NoDownload(CLList*, CLList*, XLONG*) { return 0; }
XLONG NoCopy(const char*, const char*) { return 0; }
XLONG Ok() { return 1; }
XLONG CheckStart(XLONG, XLONG, XLONG) { return 1; }
XLONG UnpackStart(XLONG) { return 1; }
XLONG CheckDownload(CKCBL*) { return 1; }

// The gap is measured from the previous call, not from the previous frame. For example, calls at
// 100 and 110 ms run no frame, and a call at 130 ms runs one because 20 > 18.
XLONG CheckProgress() {
  const XULONG now = xGetTime();
  if (xTimeDiff(lastProgress, now) > kProgressFrameMs) xHandler();
  lastProgress = now;
  return 1;
}

XLONG UnpackProgress(const char*) {
  xHandler();
  return 1;
}

// Returns 0 and leaves *answer untouched when the yes/no box cannot be shown; otherwise it shows
// the choice in an info box and stores 1 or 0. Names that would push the question past 511
// characters are cut.
XLONG AskNewModule(const char* moduleName, XLONG, XLONG* answer) {
  char text[512];
  snprintf(text, sizeof(text), "Do you want the new module %s?", moduleName ? moduleName : "");
  XLONG yes = 0;
  if (!xPlatformAskYesNo("New module", text, &yes)) return 0;
  xPlatformMessageBox("INFO", yes ? "YES" : "NO");
  *answer = yes ? 1 : 0;
  return 1;
}

XLONG MissingCriticalFiles() {
  if (updateCheck) updateCheck->missingFiles = 1;
  return 1;
}

// Only names reported available with class exactly "Game" are kept, and only while a check and its
// list exist; the return is 1 in every case. The list keeps the heap copy, and a copy the list
// refuses is freed here.
XLONG ModuleAvailable(const char* moduleName, XLONG available, const char* className, XLONG) {
  if (!updateCheck || !updateCheck->GetGameModules() || !available || !className ||
      xStrcmp(className, "Game") != 0)
    return 1;
  char* copy = xStrDup(moduleName);
  if (copy && !updateCheck->GetGameModules()->InsertLast(copy)) delete[] copy;
  return 1;
}

}  // namespace

void RegisterClientUpdateCallbacks(const char* keyFile) {
  FVJournalSetKeptCheck(keyFile);
  SetSysFunc_FileExists(xDoFileExists);
  SetSysFunc_FileCalcCRC(FileCalcCRC);
  SetSysFunc_FileFileSize(FileFileSize);
  SetSysFunc_PackFile(NoUnpack);
  SetSysFunc_UnpackFile(NoUnpack);
  SetSysFunc_EraseFile(NoErase);
  SetSysFunc_DownloadFile(NoDownload);
  SetSysFunc_CopyFile(NoCopy);
  SetSysFunc_CheckStart(CheckStart);
  SetSysFunc_CheckProgress(CheckProgress);
  SetSysFunc_CheckEnd(Ok);
  SetSysFunc_LoadStart(Ok);
  SetSysFunc_LoadEnd(Ok);
  SetSysFunc_SaveStart(Ok);
  SetSysFunc_SaveEnd(Ok);
  SetSysFunc_UnpackStart(UnpackStart);
  SetSysFunc_UnpackProgress(UnpackProgress);
  SetSysFunc_UnpackEnd(Ok);
  SetSysFunc_AskNewModule(AskNewModule);
  SetSysFunc_CheckDownload(CheckDownload);
  SetSysFunc_Restart(ClientRestartNothing);
  SetSysFunc_MissingCriticalFiles(MissingCriticalFiles);
  SetSysFunc_ModuleAvailable(ModuleAvailable);
}

namespace {

const char* StringOrEmpty(CClientUi* ui, XLONG id) {
  const char* s = ui ? ui->GetString(id) : nullptr;
  return s ? s : "";
}

}  // namespace

XLONG ClientRestartNothing(XLONG) { return 1; }

CUpdateCheck::CUpdateCheck() { updateCheck = this; }

// The global is cleared only if it still points here, so a newer instance stays hooked.
CUpdateCheck::~CUpdateCheck() {
  CloseStatusDialog();
  FreeGameModules();
  if (updateCheck == this) updateCheck = nullptr;
}

void CUpdateCheck::CloseStatusDialog() {
  if (statusDialogOpen && GetClientUi()) GetClientUi()->CloseDialog(STATUS_DIALOG);
  statusDialogOpen = 0;
}

// Each element is a text freed with delete[], as ModuleAvailable frees a refused copy; KillAll
// then drops the nodes before the list itself goes.
void CUpdateCheck::FreeGameModules() {
  if (!gameModules) return;
  for (gameModules->First(); gameModules->Exists(); gameModules->Next())
    delete[] static_cast<char*>(gameModules->Get());
  // A list leaves its nodes to its owner.
  gameModules->KillAll();
  delete gameModules;
  gameModules = nullptr;
}

XLONG CUpdateCheck::Run() {
  missingFiles = 0;
  CClientUi* ui = GetClientUi();
  // A dialog that will not open ends the check with 0 and no message box.
  if (!ui || !ui->OpenDialog(STATUS_DIALOG)) return 0;
  statusDialogOpen = 1;
  const char* checking = ui->GetString(STRING_CHECKING);
  if (checking) ui->SetDialogText(STATUS_DIALOG, STATUS_TEXT_CONTROL, checking);
  RegisterClientUpdateCallbacks(keyFile.empty() ? nullptr : keyFile.c_str());
  // A fresh empty list must exist before FVersion runs, or ModuleAvailable has nowhere to add;
  // with validation skipped it stays empty.
  FreeGameModules();
  gameModules = new CLList;
  const XLONG passed = xGetSkipValidation()
                           ? 1
                           : FVersion("srvmap.lst", "filemap.lst", "modstatus.lst", FV_MODE_CHECK);
  CloseStatusDialog();
  // Success needs a passing check and no missing-files report during it.
  if (passed && gameModules && !missingFiles) return 1;
  ShowMessageBox(StringOrEmpty(ui, STRING_MISSING_TITLE), StringOrEmpty(ui, STRING_MISSING_TEXT),
                 0);
  // A quit request also ends the wait: the player closed the program, not the box.
  while (IsMessageBoxOpen())
    if (xHandler() != 0 || xDoUserWantToQuit()) break;
  return 0;
}
