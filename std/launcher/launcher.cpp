#include "std/launcher/launcher.h"

#include <cerrno>
#include <cstdlib>

#include "corvex/corvex.h"
#include "std/launcher/realmode.h"
#include "std/main/options.h"

CLauncher* launcher = nullptr;

namespace {

constexpr char kLauncherMutex[] = "ORLA_Casino_Launcher";
constexpr char kClientMutex[] = "ORLA_Casino";
// The programs of the installation folder, the launcher's working folder, started by their path
// there only: a program of that name elsewhere on the PATH is never run.
constexpr char kClientProgram[] = "./main";
constexpr char kUpdateProgram[] = "./update";

// Copies a resource text into `out` (room for `size` characters); 0 when it is longer.
bool CopyLimited(char* out, const char* text, XLONG size) {
  if (xStrlen(text) > static_cast<size_t>(size)) return false;
  xStrcpy(out, text);
  return true;
}

// A decimal port of 1 to 65535.
bool ParsePort(const char* text, XLONG* port) {
  char* end = nullptr;
  errno = 0;
  const long value = strtol(text, &end, 10);
  if (errno || end == text || value < 1 || value > 65535) return false;
  *port = static_cast<XLONG>(value);
  return true;
}

}  // namespace

CLauncher::CLauncher() { launcher = this; }

CLauncher::~CLauncher() {
  Shutdown();
  LeaveScreen();
  delete realMode;
  xNamedMutexRelease(mutex);
  if (launcher == this) launcher = nullptr;
}

void CLauncher::Shutdown() {
  FreeWindows();
  SoundSwitch(0);
  delete res;
  res = nullptr;
  if (shadeTables) DeleteShade();
  shadeTables = 0;
}

void CLauncher::LeaveScreen() {
  if (!initialised) return;
  glb->activeScreen = nullptr;
  xExit();
  initialised = false;
}

const char* CLauncher::GetString(XLONG id) {
  const char* text = res ? res->GetResString(id) : nullptr;
  return text ? text : "";
}

XLONG CLauncher::CheckMutexExists() {
  XLONG existed = 0;
  if (!mutex) mutex = xNamedMutexCreate(kLauncherMutex, &existed);
  if (!mutex) xErrorTxt("CheckMutexExists: Unable to create launcher mutex handle!");
  return xNamedMutexExists(kClientMutex);
}

void CLauncher::Frame() {
  xHandler();
  if (xDoUserWantToQuit()) state = STATE_QUIT;
}

void CLauncher::FreeWindows() {
  CloseLicence();
  delete mainWindow;
  mainWindow = nullptr;
  if (options) options->Exit();
  delete options;
  options = nullptr;
}

XLONG CLauncher::Run(XLONG argc, char** argv) {
  xStartStdDebug(0);
  xSetDebugLevel(0);
  if (CheckMutexExists()) {
    xPlatformMessageBox("Error", "A casino process is already running on this computer!");
    return 1;
  }
  res = new CResData;
  if (!res) return 0;
  XLONG ok = Startup(argc, argv);
  if (!ok) xErrorTxt("xMain: Unable to initialize screen and bitmaps");
  const char* infoHost = ok ? res->GetResString(STR_INFOHOST) : nullptr;
  const char* casino = ok ? res->GetResString(STR_CASINONAME) : nullptr;
  const char* infoPort = ok ? res->GetResString(STR_INFOPORT) : nullptr;
  // A host or name longer than its room would reach the info server cut: refused instead.
  if (ok && (!infoHost || !casino || !infoPort || !CopyLimited(host, infoHost, HOST_SIZE) ||
             !CopyLimited(name, casino, NAME_SIZE) || !ParsePort(infoPort, &port)))
    ok = xErrorTxt("xMain: Couldn't get IP and NAME for casino from resource file!");
  if (ok) {
    realMode = new CRealMode;
    SoundSwitch(1);
    SetMinimumFrameTime(20);
    SetUpdateTime(20);
    if (!MainLoop(host, port, name)) {
      exitMode = EXIT_NOTHING;
      // A quit is no failure; anything else left its reason recorded.
      ok = state == STATE_QUIT;
    }
  }
  Shutdown();
  if (ok) {
    if (xGetErrorObject()) xGetErrorObject()->Clear();
    // A program that cannot start says why in the start-up's error box.
    ok = StartChosenProgram();
  }
  delete realMode;
  realMode = nullptr;
  LeaveScreen();
  return ok;
}

XLONG CLauncher::StartChosenProgram() {
  if (exitMode == EXIT_CLIENT) {
    const char* none[] = {nullptr};
    if (!xFileExists(kClientProgram))
      return xErrorTxt("The casino program is not installed. Please install the casino again.");
    return xExecuteArgs(kClientProgram, none, XEXEC_DETACH);
  }
  if (exitMode == EXIT_UPDATE && realMode) {
    CInfoConnection* info = realMode->GetInfo();
    const char* values[CInfoConnection::VALUES + 1] = {};
    for (XLONG i = 0; i < CInfoConnection::VALUES; i++) values[i] = info->GetValue(i);
    if (!xFileExists(kUpdateProgram))
      return xErrorTxt("The update program is not installed. Please install the casino again.");
    return xExecuteArgs(kUpdateProgram, values, XEXEC_DETACH);
  }
  return 1;
}
