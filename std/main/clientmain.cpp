// The client program's main function: one casino process on an 800x600 screen, offline with
// fewer than four arguments, online with the casino server's and the chat server's addresses.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "corvex/core/debug.h"
#include "corvex/core/error.h"
#include "corvex/core/frameloop.h"
#include "corvex/core/globals.h"
#include "corvex/core/random.h"
#include "corvex/core/timing.h"
#include "corvex/gfx/bitmap.h"
#include "corvex/gfx/pixtables.h"
#include "corvex/gfx/screens/screen.h"
#include "corvex/gui/mouse.h"
#include "corvex/gui/resdata.h"
#include "corvex/gui/winctrl.h"
#include "corvex/platform/appwindow.h"
#include "corvex/platform/filename.h"
#include "corvex/platform/maximize.h"
#include "corvex/platform/namedmutex.h"
#include "corvex/platform/platform.h"
#include "corvex/startup/main.h"
#include "corvex/startup/startup.h"
#include "std/main/mainclient.h"
#include "std/main/options.h"

namespace {

// Name of the process-wide mutex; xMain stops with a message only when creating it fails because
// it already exists.
constexpr char kMutexName[] = "ORLA_Casino";
constexpr XLONG kWidth = 800;
constexpr XLONG kHeight = 600;
constexpr XLONG kWindowIcon = 101;
constexpr XLONG kPointer = 102;
// String resources of "xrs/mc_main.xrs" naming the window title, the three cursor files and the
// start picture.
constexpr XLONG kTitle = 10054;
constexpr XLONG kCursors[3] = {10055, 10056, 10057};
constexpr XLONG kStartPicture = 10051;
// Longest host name taken from the command line, matching the 51 in xMain's error text.
constexpr size_t kMaxHost = 51;

// What the screen set-up holds until the program ends.
struct TScreenParts {
  // Loaded by SetUpScreen; xMain frees and deletes it after the client is gone, even when set-up
  // failed after allocating it.
  CResData* res = nullptr;
  // Owned; ExitScreen deletes it after the screen mode has ended.
  CBitmap* startPicture = nullptr;
};

// The screen mode of "options.cfg": windowed unless it says full screen.
XLONG WantsWindow() {
  CResData defaults;
  // Without the defaults container no options can be read, so the screen is windowed.
  if (!defaults.Load("xrs/optdef.xrs")) return 1;
  COptions options;
  XLONG mode = COptions::SCREENMODE_WINDOWED;
  // An option that cannot be read counts as its default: a window.
  if (!options.Load(&defaults, nullptr, nullptr) ||
      !options.GetLong(COptions::OPTION_SCREENMODE, &mode))
    mode = COptions::SCREENMODE_WINDOWED;
  // The options are released before the container they were loaded with.
  options.Exit();
  defaults.Free();
  return mode == COptions::SCREENMODE_WINDOWED;
}

// The first driver with a mode of the choice at 24 bits, else 16.
CScreenBase* ChooseScreen(XLONG windowed) {
  CScreenBaseList* list = glb->screens;
  if (!list) return nullptr;
  for (list->First(); list->Exists(); list->Next()) {
    CScreenBase* screen = list->Get();
    // The depth loop runs inside each driver, so an earlier driver with only a 16-bit match wins
    // over a later one with 24 bits: with A offering windowed 16 and B windowed 24, A is returned.
    for (XLONG depth : {24, 16}) {
      for (screen->ModeFirst(); screen->ModeExists(); screen->ModeNext()) {
        SVmode* mode = screen->ModeGet();
        // The flags are compared as booleans, so any windowed value other than 1 counts as full
        // screen on both sides.
        if (mode && (mode->windowed == 1) == (windowed == 1) && mode->depth == depth) {
          return screen;
        }
      }
    }
  }
  return nullptr;
}

void SetWindowIcon(CResData* res) {
  const char* file = res->GetResString(kWindowIcon);
  CBitmap icon;
  // Any missing file, failed load or failed conversion leaves the window's icon unchanged.
  if (file && icon.Load(file, 0) && icon.ConvertRGB(0, 0, 24, 8, 8, 8, 16, 8, 0, 0))
    xPlatformSetWindowIcon(icon.pixels, icon.width, icon.height, icon.pitch);
}

void LoadCursors(CResData* res) {
  CMouse* mouse = glb->mouse;
  if (!mouse) return;
  XULONG first = 0;
  for (XLONG id : kCursors) {
    const char* file = res->GetResString(id);
    // A cursor whose string is missing yields 0, and the first non-zero cursor becomes the current
    // one: if 10055 is missing and 10056 loads, 10056 is shown.
    const XULONG cursor = file ? mouse->AllocCursor(file, nullptr, 0, 0, 0, 0) : 0;
    if (!first) first = cursor;
  }
  if (first) mouse->SetCursor(first, 0);
  // Only the presence of string 102 is checked; its file is never loaded here.
  if (glb->winCtrl && res->GetResString(kPointer)) glb->winCtrl->buttonCursor = XCURSOR_FINGER;
}

void ShowStartPicture(CResData* res, TScreenParts* parts) {
  CScreenBase* screen = glb->activeScreen;
  const char* file = res->GetResString(kStartPicture);
  CBitmap* picture = new CBitmap;
  // A missing string or picture is no error: set-up goes on without a start picture.
  if (!picture || !file || !picture->Load(file, 0)) {
    delete picture;
    return;
  }
  screen->MakeScreenBitmap(picture, 1);
  // The picture is drawn only when both persistent calls report 1, covering the full 800x600 area.
  if (screen->SetPersistent(1) == 1 && screen->SetPersistentMode(1) == 1)
    screen->DrawBitmapPersistent(picture, 0, 0, 0, 0, kWidth, kHeight, 0, 0);
  // One pass of the frame handler so the picture is shown before the client's own loading starts.
  xHandler();
  parts->startPicture = picture;
}

void ExitScreen(TScreenParts* parts) {
  // Each step checks glb, so this also runs after xInit failed in SetUpScreen.
  if (glb && glb->mouse) glb->mouse->FreeAllCursors();
  if (glb && glb->activeScreen) glb->activeScreen->ExitMode();
  if (glb) glb->activeScreen = nullptr;
  delete parts->startPicture;
  parts->startPicture = nullptr;
  xExit();
}

XLONG SetUpScreen(XLONG argc, char** argv, TScreenParts* parts) {
  SetApplicationName(" ");
  // xInit must succeed before glb and its screen list are used.
  if (!xInit(argc, argv)) return 0;
  const XLONG windowed = WantsWindow();
  CScreenBase* screen = ChooseScreen(windowed);
  if (!screen) return xErrorTxt("xMain: No screen driver offers the screen mode");
  glb->activeScreen = screen;
  XLONG depth = screen->GetDepth();
  // A reported depth of 0 becomes 16 and anything above 24 becomes 24, so a 32-bit desktop runs at
  // 24 bits.
  if (depth == 0) depth = 16;
  if (depth > 24) depth = 24;
  screen->SetDefaultScreenWindowProperties(0);
  if (!screen->InitModeRez(kWidth, kHeight, depth, windowed)) {
    xPlatformMessageBox("Error: Minimum resolution", "Desktop display area is to small!");
    return xErrorTxt("Desktop display area is to small!");
  }
  // The palette lookup caches of an earlier run are stale.
  xPlatformDeleteMatching("*.tab");
  parts->res = new CResData;
  // On a failed load parts->res stays allocated; xMain frees and deletes it.
  if (!parts->res || !parts->res->Load("xrs/mc_main.xrs")) return 0;
  CResData* res = parts->res;
  if (windowed) {
    XULONG properties = 0;
    // FirstItem rewinds before each search, so the order of the two items does not matter; only a
    // frame gives properties 2, both give 3.
    res->EnterDataChunk();
    res->FirstItem();
    if (res->FindItem("WINDOW_TITLEBAR")) properties |= 1;
    res->FirstItem();
    if (res->FindItem("WINDOW_FRAME")) properties |= 2;
    res->ExitDataChunk();
    screen->SetScreenWindowProperties(properties);
  }
  // The window takes the desktop; the windowed screen centres its picture in it.
  xPlatformMaximizeWindow();
  const char* title = res->GetResString(kTitle);
  xPlatformSetWindowTitle(title ? title : "");
  SetWindowIcon(res);
  // The 16-bit shade tables can fail and stop set-up; the 24-bit ones are not checked.
  if (depth == 16) {
    if (!PreCalcShade()) return 0;
  } else {
    PreCalcShade24();
  }
  LoadCursors(res);
  ShowStartPicture(res, parts);
  SetMinimumFrameTime(20);
  SetUpdateTime(20);
  return 1;
}

// A port of the command line: a decimal 1 to 65535, or 0.
XLONG ReadPort(const char* text) {
  // strtol would accept leading spaces, but a trailing character fails the *end check: "80x" gives
  // 0, as does "70000".
  if (!text || !*text) return 0;
  char* end = nullptr;
  // Cleared so an errno left by an earlier call is not taken as an overflow.
  errno = 0;
  const long port = strtol(text, &end, 10);
  if (errno || *end || port < 1 || port > 65535) return 0;
  return static_cast<XLONG>(port);
}

}  // namespace

XLONG xMain(XLONG argc, char** argv) {
  xStartStdDebug(0);
  xSetDebugLevel(0);
  // The randomizer is seeded with the current time, so each run differs.
  xSeedRandomizer(static_cast<XLONG>(xGetTime()));
  XLONG existed = 0;
  TNamedMutex* mutex = xNamedMutexCreate(kMutexName, &existed);
  if (!mutex && existed) {
    xPlatformMessageBox("Error", "A casino process is already running on this computer!");
    return 1;
  }
  TScreenParts parts;
  XLONG result = 1;
  MainClient* client = nullptr;
  if (!SetUpScreen(argc, argv, &parts)) {
    result = 0;
  } else {
    const char* host = "";
    const char* chat = "";
    XLONG port = 0, chatPort = 0;
    // With four or more arguments, argv[0] and argv[1] are the casino host and port, argv[2] and
    // argv[3] the chat host and port; otherwise the empty host and port 0 are passed to Init.
    if (argc >= 4) {
      host = argv[0];
      chat = argv[2];
      port = ReadPort(argv[1]);
      chatPort = ReadPort(argv[3]);
      // The checks run in this order and only the first failure is reported, so a 60-character
      // chat host is named even when the chat port is also bad.
      if (!*host || !port)
        result = xErrorTxt("xMain: The casino server's port must be 1-65535");
      else if (strlen(host) > kMaxHost || strlen(chat) > kMaxHost)
        result = xErrorTxt("xMain: A server's host name has more than 51 characters");
      else if (!chatPort)
        result = xErrorTxt("xMain: The chat server's port must be 1-65535");
    }
    if (result) {
      client = new MainClient(parts.res);
      // A failed Init still leaves the client to be deleted below.
      if (!client || !client->Init(host, port, chat, chatPort)) {
        result = 0;
      } else {
        client->SetCommLog(xGetCommLog());
        while (client->Tick()) xHandler();
      }
    }
  }
  // The client goes before the container it was built over, since its dialogs use that container's
  // texts in place.
  delete client;
  if (parts.res) parts.res->Free();
  delete parts.res;
  // A normal end shows no error.
  if (result) xGetErrorObject()->Clear();
  // Runs on every path, including a partial set-up, and ends with xExit.
  ExitScreen(&parts);
  xNamedMutexRelease(mutex);
  return result;
}
