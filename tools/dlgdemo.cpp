// The dialog demonstration: shows one window of a resource script in an 800 x 600 window, after
// the default script, and prints what it does, one line each, flushed at once:
//   "origin <x> <y>"                         where the screen's top-left pixel lies on the desktop
//   "control <id> <x> <y> <width> <height>"  where each control lies on the desktop
//   "ready"                                  the dialog is shown
//   "mouse <x> <y> <buttons>"                the mouse as a frame read it, when it changed
//   "event <msg> window <id> control <id> value <n>"   every event its controls report, with
//                                            the value the owner reads from that control
//   "text <id> <text>"                       after an edit's event, the edit's text
// The title bar's close button ends it with status 0.
//
//   dlgdemo <installation folder> <script> <window name>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "corvex/corvex.h"
#include "toolhost.h"

namespace {

bool gClosed = false;
CDialog* gDialog = nullptr;

// What the owner reads from control `id`: a slider's or progress bar's value, the id of the
// radio button its group has selected, else the selected row. A check box tells its new state
// by the event (6 ticked, 7 not); its own state changes at the next frame.
XLONG ValueOf(XLONG id) {
  const TGuiCtrl* e = gDialog ? gDialog->GetGuiCtrl(id) : nullptr;
  if (!e || !e->control) return 0;
  if (e->type == XGUI_SLIDER) return static_cast<CSlider*>(e->control)->GetValue();
  if (e->type == XGUI_PROGRESS) return static_cast<CProgress*>(e->control)->GetValue();
  if (e->type == XGUI_RADIO) {
    CGroupbox* group = static_cast<CRadiobutton*>(e->control)->group;
    return group ? group->GetSelected() : 0;
  }
  return e->control->GetSelected();
}

void Report(XLONG msg, XLONG window, XLONG control, XLONG, void*) {
  std::printf("event %d window %d control %d value %d\n", msg, window, control, ValueOf(control));
  // An edit's events come with its text as it stands.
  const TGuiCtrl* e = gDialog ? gDialog->GetGuiCtrl(control) : nullptr;
  if (e && e->control && (e->type == XGUI_EDIT || e->type == XGUI_MULTIEDIT)) {
    const char* text = e->control->GetTextBuffer(0);
    std::printf("text %d %s\n", control, text ? text : "");
  }
  std::fflush(stdout);
  if (msg == GUIMSG_RELEASED && control == ID_CLOSE_BUTTON) gClosed = true;
}

// Prints where the screen and each control of the dialog lie on the desktop.
void ReportPlaces(CDialog& dialog, CDibScreen* screen) {
  XLONG sx = 0, sy = 0;
  screen->GetScreenPos(&sx, &sy, nullptr, nullptr);
  sx += screen->windowOffsetX;
  sy += screen->windowOffsetY;
  std::printf("origin %d %d\n", sx, sy);
  sx += dialog.x;
  sy += dialog.y;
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
  gDialog = &dialog;
  if (!dialog.Create(&res, id, Report, 0, nullptr)) return Fail(windowName);
  // One frame shows the dialog before anyone is told where it is.
  xHandler();
  ReportPlaces(dialog, screen);
  XLONG seen[3] = {-1, -1, -1};
  while (!gClosed && !xDoUserWantToQuit()) {
    xHandler();
    XLONG now[3] = {0, 0, 0};
    char buttons = 0;
    glb->mouse->GetState(&now[0], &now[1], &buttons);
    now[2] = buttons;
    if (std::equal(now, now + 3, seen)) continue;
    std::copy(now, now + 3, seen);
    std::printf("mouse %d %d %d\n", now[0], now[1], now[2]);
    std::fflush(stdout);
  }
  dialog.Destroy();
  gDialog = nullptr;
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
  CGlobalsScope framework("Dialog demo");
  return ToolStarted(framework, "Dialog demo") ? Run(script.c_str(), argv[3]) : 1;
}
