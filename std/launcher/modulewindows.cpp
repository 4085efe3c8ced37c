// The update procedure's questions and progress windows: the new-module question (dialog 130),
// the choice of optional modules (dialog 170), and the check and unpack progress (180, 190).
#include <algorithm>
#include <string>
#include <vector>

#include "corvex/corvex.h"
#include "std/fversion/fvstatus.h"
#include "std/launcher/launcher.h"
#include "std/launcher/realmode.h"
#include "std/launcher/windows.h"

namespace {

constexpr XLONG kYes = 131, kNo = 132, kModuleName = 133, kQuestion = 134;
constexpr XLONG kModuleList = 171, kOk = 101;
constexpr XLONG kProgress = 123, kUnpackName = 125;
// A module's row in the list: a check box of this size.
constexpr XLONG kRowWidth = 150, kRowHeight = 15, kBoxSize = 14;
// The check and the listing of the optional modules draw at most one frame in this many ms.
constexpr XULONG kCheckFrameTime = 19;

// The progress windows live from their start callback to their end callback.
CLauncherWindow* checkWindow = nullptr;
CLauncherWindow* unpackWindow = nullptr;
XULONG lastCheckFrame = 0;

bool IsStatusItem(CKCBL* list) {
  return list->ItemType() == 1 && xStricmp(list->GetKeyword(), "modstatus") == 0;
}

void Advance(CLauncherWindow* window) {
  CProgress* bar = window ? window->GetProgress(kProgress) : nullptr;
  if (bar) bar->SetValue(bar->GetValue() + 1);
}

// Opens a progress window with range 0 to `count`; 0 with the text of what failed.
XLONG OpenProgress(CLauncherWindow*& window, XLONG id, XLONG count, const char* noMemory,
                   const char* noWindow, const char* noProgress) {
  delete window;
  window = new CLauncherWindow;
  if (!window) return xErrorTxt(noMemory);
  if (!window->Open(id)) {
    delete window;
    window = nullptr;
    return xErrorTxt(noWindow);
  }
  CProgress* bar = window->GetProgress(kProgress);
  if (!bar) {
    delete window;
    window = nullptr;
    return xErrorTxt(noProgress);
  }
  bar->SetRange(0, count);
  bar->SetValue(0);
  return 1;
}

XLONG CloseProgress(CLauncherWindow*& window) {
  if (window) window->Close();
  delete window;
  window = nullptr;
  return 1;
}

}  // namespace

XLONG CRealMode::CB_AskNewModule(const char* moduleName, XLONG, XLONG* answer) {
  if (answer) *answer = 0;
  if (!moduleName || !answer) return xErrorTxt("CNewModule::Show: Parameters is NULL, aborting\n");
  // A launcher asked to end (its window closed, SIGTERM) fails the run here, as its check does:
  // nothing is written yet, and a map of thousands of modules would ask on for each.
  if (LauncherAborted(false)) return 0;
  CLauncherWindow window;
  if (!window.Open(CLauncher::DLG_NEWMODULE))
    return xErrorTxt("CNewModule::Show: Unable to create new module window\n");
  char question[256];
  snprintf(question, sizeof(question), "Do you want the new module %s?", moduleName);
  if (!window.SetText(kModuleName, moduleName) || !window.SetText(kQuestion, question))
    return xErrorTxt("CNewModule::Show: Unable to get infotext buffer handles, aborting\n");
  for (;;) {
    LauncherFrame();
    const XLONG pressed = window.TakePressed();
    if (pressed == kYes || pressed == kNo) {
      *answer = pressed == kYes ? 1 : 0;
      break;
    }
    if (LauncherAborted(false)) {
      window.Close();
      return 0;
    }
  }
  window.Close();
  return 1;
}

XLONG CRealMode::CB_CheckDownload(CKCBL* list) {
  if (!list) return xErrorTxt("COldModule::Show: Parameters is NULL, aborting\n");
  bool allWanted = true;
  list->MainChunk();
  for (XLONG ok = list->FirstItem(); ok; ok = list->NextItem(0)) {
    XLONG flag = 0;
    if (IsStatusItem(list) && (!list->GetLong(1, &flag) || flag == 0)) allWanted = false;
  }
  if (allWanted) return 1;

  CLauncherWindow window;
  if (!window.Open(CLauncher::DLG_OLDMODULE))
    return xErrorTxt("COldModule::Show: Unable to create old module window\n");
  TGuiCtrl* entry = window.GetDialog()->GetGuiCtrl(kModuleList);
  if (!entry || entry->type != XGUI_LISTBOX)
    return xErrorTxt("COldModule::Show: Unable to get listbox control, aborting\n");
  CListbox* rows = static_cast<CListbox*>(entry->control);
  std::vector<CControlBase*> boxes;
  XLONG rowId = 1;
  // The window shows once its first page of rows is made, and frames go on at the check's pace
  // while the rest are made: a status list of tens of thousands of rows takes a while, and a
  // closed window or SIGTERM ends the run at once, the answers unchanged, as at the shown list.
  XLONG fieldHeight = 1;
  rows->GetFieldHeight(fieldHeight);
  const size_t page = static_cast<size_t>(std::max<XLONG>(rows->height / fieldHeight, 1));
  bool shown = false;
  XULONG lastFrame = 0;
  list->MainChunk();
  for (XLONG ok = list->FirstItem(); ok; ok = list->NextItem(0)) {
    if (!IsStatusItem(list)) continue;
    if (LauncherAborted(false)) {
      window.Close();
      return 0;
    }
    XLONG flag = 0;
    list->GetLong(1, &flag);
    const char* name = list->GetString(0);
    CCheckbox* box = new CCheckbox;
    if (!box ||
        !box->Create(rowId++, name ? name : "", 0, 0, kRowWidth, kRowHeight, kBoxSize, 0, 0)) {
      delete box;
      return xErrorTxt("COldModule::Show: Unable to get checkbox control, aborting\n");
    }
    box->SetState(flag == 1 ? CS_SELECTED : CS_UNSELECTED);
    rows->Add(box);
    boxes.push_back(box);
    if (shown ? xGetTime() - lastFrame >= kCheckFrameTime : boxes.size() == page) {
      LauncherFrame();
      shown = true;
      lastFrame = xGetTime();
    }
  }
  for (;;) {
    LauncherFrame();
    const XLONG pressed = window.TakePressed();
    if (pressed == kOk || pressed == kNo) break;
    // Asked to end (its window closed, SIGTERM): the run fails here with the list unchanged, as
    // at the new-module questions.
    if (LauncherAborted(false)) {
      window.Close();
      return 0;
    }
  }
  // Each module's answer, in the order shown: the boxes as added, since finding a row of the
  // list walks it from its first row.
  size_t row = 0;
  list->MainChunk();
  for (XLONG ok = list->FirstItem(); ok; ok = list->NextItem(0)) {
    if (!IsStatusItem(list)) continue;
    CControlBase* box = row < boxes.size() ? boxes[row] : nullptr;
    row++;
    const char* name = list->GetString(0);
    std::string kept = name ? name : "";
    const XLONG ticked = box && box->GetState() == CS_SELECTED ? 1 : 0;
    list->ReplaceItem("modstatus", KSTRING, kept.c_str(), KLONG, ticked, KEND);
  }
  window.Close();
  return 1;
}

XLONG CRealMode::CB_CheckStart(XLONG, XLONG count, XLONG) {
  lastCheckFrame = xGetTime();
  return OpenProgress(checkWindow, CLauncher::DLG_CHECK, count,
                      "CRealMode::CB_CheckStart: Not enough memory for check object",
                      "CCheckFiles::Show: Unable to create check files window\n",
                      "CCheckFiles::Show: Unable to get progress control, aborting\n");
}

XLONG CRealMode::CB_CheckProgress() {
  Advance(checkWindow);
  // The pace counts from the frame's end: counted from its start, a frame that takes as long as
  // the pace (drawing and the frame loop's own pacing) left no time to check between frames.
  if (xGetTime() - lastCheckFrame >= kCheckFrameTime) {
    LauncherFrame();
    lastCheckFrame = xGetTime();
  }
  // A launcher asked to end (its window closed, SIGTERM) stops the check: it has written nothing
  // yet, and a long list would keep it for as long as the check takes.
  return LauncherAborted(false) ? 0 : 1;
}

XLONG CRealMode::CB_CheckEnd() { return CloseProgress(checkWindow); }

XLONG CRealMode::CB_UnpackStart(XLONG files) {
  if (!OpenProgress(unpackWindow, CLauncher::DLG_UNPACK, files,
                    "CRealMode::CB_UnpackStart: Not enough memory for unpack object",
                    "CUnpackFiles::Show: Unable to create check files window\n",
                    "CUnpackFiles::Show: Unable to get progress control, aborting\n"))
    return 0;
  if (!unpackWindow->SetText(kUnpackName, "")) {
    CloseProgress(unpackWindow);
    return xErrorTxt("CUnpackFiles::Show: Unable to get text control, aborting\n");
  }
  return 1;
}

XLONG CRealMode::CB_UnpackProgress(const char* packedName) {
  Advance(unpackWindow);
  if (unpackWindow) {
    unpackWindow->SetText(kUnpackName, packedName);
    // Its button only clicks: an unpack is not stopped half way.
    unpackWindow->TakePressed();
  }
  LauncherFrame();
  return 1;
}

XLONG CRealMode::CB_UnpackEnd() { return CloseProgress(unpackWindow); }
