// The dialog demonstration: shows one window of a resource script in an 800 x 600 window, after
// the default script, and prints what it does, one line each, flushed at once:
//   "ready"                                  the dialog is shown
//   "control <id> <x> <y> <width> <height>"  where each control lies on the desktop
//   "event <msg> window <id> control <id> value <n>"   every event its controls report
// The title bar's close button ends it with status 0.
//
//   dlgdemo <installation folder> <script> <window name>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "corvex/corvex.h"
#include "tools/toolhost.h"

namespace {

bool gClosed = false;

void Report(XLONG msg, XLONG window, XLONG control, XLONG value, void*) {
  std::printf("event %d window %d control %d value %d\n", msg, window, control, value);
  std::fflush(stdout);
  if (msg == GUIMSG_RELEASED && control == ID_CLOSE_BUTTON) gClosed = true;
}

// Prints where each control of the dialog lies on the desktop.
void ReportPlaces(CDialog& dialog, CDibScreen* screen) {
  XLONG sx = 0, sy = 0;
  screen->GetScreenPos(&sx, &sy, nullptr, nullptr);
  sx += screen->windowOffsetX + dialog.x;
  sy += screen->windowOffsetY + dialog.y;
  for (dialog.First(); dialog.Exists(); dialog.Next()) {
    const TGuiCtrl* e = dialog.GetGuiCtrl(-1);
    CControlBase* c = e->control;
    XLONG cx = 0, cy = 0, w = 0, h = 0;
    c->GetPos(cx, cy);
    c->GetSize(w, h);
    std::printf("control %d %d %d %d %d\n", e->id, sx + cx, sy + cy, w, h);
  }
  if (CTitlebar* bar = dialog.GetTitlebar(); bar && bar->closeButton) {
    XLONG cx = 0, cy = 0, w = 0, h = 0;
    bar->closeButton->GetPos(cx, cy);
    bar->closeButton->GetSize(w, h);
    std::printf("control %d %d %d %d %d\n", ID_CLOSE_BUTTON, sx + cx, sy + cy, w, h);
  }
  std::printf("ready\n");
  std::fflush(stdout);
}

int Fail(const char* what) {
  CErrorBase* e = xGetErrorObject();
  std::fprintf(stderr, "dlgdemo: %s: %s\n", what, e ? e->GetError(nullptr) : "");
  return 1;
}

int Run(const char* script, const char* windowName) {
  CDibScreen* screen = sglb->dibScreen;
  if (!screen || !screen->InitModeRez(800, 600, screen->GetDepth(), 1))
    return Fail("no 800 x 600 window");
  glb->activeScreen = screen;
  SetMinimumFrameTime(10);
  CResData defaults, res;
  if (!defaults.Load("xrs/default.xrs")) return Fail("xrs/default.xrs");
  if (!res.Load(script)) return Fail(script);
  XLONG id = 0;
  if (!res.GetResId(windowName, &id)) return Fail(windowName);
  CDialog dialog;
  if (!dialog.Create(&res, id, Report, 0, nullptr)) return Fail(windowName);
  // One frame shows the dialog before anyone is told where it is.
  xHandler();
  ReportPlaces(dialog, screen);
  while (!gClosed && !xDoUserWantToQuit()) xHandler();
  dialog.Destroy();
  glb->activeScreen = nullptr;
  screen->ExitMode();
  return gClosed ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: dlgdemo <installation folder> <script> <window name>\n");
    return 2;
  }
  const std::string script = std::filesystem::absolute(argv[2]);
  if (chdir(argv[1]) != 0) {
    std::fprintf(stderr, "dlgdemo: cannot enter %s\n", argv[1]);
    return 2;
  }
  const int status = ToolStart("Dialog demo") ? Run(script.c_str(), argv[3]) : 1;
  ToolStop();
  return status;
}
