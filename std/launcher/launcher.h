#pragma once
// The launcher: the program the player starts first. It refuses to run beside the client, shows
// its start-up screen with the main window over "xrs/lc_main.xrs", and ends by starting the
// client for play for fun, or, for real money, by bringing the installation up to date and
// starting the update program with the info server's four values.
#include "corvex/core/types.h"

class CDialog;
class COptions;
class CRealMode;
class CResData;
class CSound;
struct TNamedMutex;

class CLauncher {
public:
  // Windows of lc_main.xrs.
  static constexpr XLONG DLG_MESSAGE = 100;
  static constexpr XLONG DLG_MAIN = 110;
  static constexpr XLONG DLG_PROGRESS = 120;
  static constexpr XLONG DLG_NEWMODULE = 130;
  static constexpr XLONG DLG_UPDATE = 150;
  static constexpr XLONG DLG_OPTIONS = 160;
  static constexpr XLONG DLG_OLDMODULE = 170;
  static constexpr XLONG DLG_CHECK = 180;
  static constexpr XLONG DLG_UNPACK = 190;
  static constexpr XLONG DLG_LICENCE = 200;
  // Buttons of the main window and the licence window.
  static constexpr XLONG BTN_ACCEPT = 101;
  static constexpr XLONG BTN_DECLINE = 104;
  static constexpr XLONG BTN_REALMONEY = 111;
  static constexpr XLONG BTN_FUN = 112;
  static constexpr XLONG BTN_WEBPAGE = 113;
  static constexpr XLONG BTN_OPTIONS = 114;
  // Resource strings.
  static constexpr XLONG STR_ICON = 101;
  static constexpr XLONG STR_CURSOR = 102;
  static constexpr XLONG STR_WEBPAGE = 10053;
  static constexpr XLONG STR_NOBROWSER = 10054;
  static constexpr XLONG STR_TITLE = 10055;
  static constexpr XLONG STR_INFOHOST = 10060;
  static constexpr XLONG STR_CASINONAME = 10061;
  static constexpr XLONG STR_INFOPORT = 10062;
  static constexpr XLONG STR_SAMPLE_OPEN = 10065;
  static constexpr XLONG STR_SAMPLE_CLICK = 10066;
  static constexpr XLONG STR_MUSIC = 10067;
  // Samples of PlaySoundEffect.
  static constexpr XLONG SOUND_OPEN = 0;
  static constexpr XLONG SOUND_CLICK = 1;
  // The key that abandons a wait (F11).
  static constexpr XUWORD KEY_ABORT = 309;
  // Room of the info server's host and the casino name, without their NUL.
  static constexpr XLONG HOST_SIZE = 31;
  static constexpr XLONG NAME_SIZE = 63;

  // Main-loop states.
  enum : XLONG {
    STATE_IDLE = 1,
    STATE_OPEN = 3,
    STATE_FUN = 5,
    STATE_LICENCE = 6,
    STATE_LICENCE_WAIT = 7,
    STATE_REALMONEY = 8,
    STATE_OPTIONS = 9,
    STATE_OPTIONS_WAIT = 10,
    STATE_OPTIONS_CLOSE = 11,
    STATE_WEBPAGE = 12,
    STATE_CHOSEN = 13,
    STATE_QUIT = 14,
  };
  // What starts after the launcher's windows are gone.
  enum : XLONG { EXIT_NOTHING = 0, EXIT_CLIENT = 1, EXIT_UPDATE = 2 };
  // Licence answers.
  enum : XLONG { LICENCE_NONE = 0, LICENCE_ACCEPTED = 1, LICENCE_DECLINED = 2 };

  CLauncher();
  ~CLauncher();
  CLauncher(const CLauncher&) = delete;
  CLauncher& operator=(const CLauncher&) = delete;

  // The whole run (the program's xMain): 1, or 0 with the error recorded.
  XLONG Run(XLONG argc, char** argv);
  // Takes the launcher's mutex (a failure is recorded and the run goes on); 1 when the client
  // program runs.
  XLONG CheckMutexExists();
  // Screen, resources and background; 1 or 0 with the error recorded.
  XLONG Startup(XLONG argc, char** argv);
  // On: the background and the main window again; off: the screen greyed, one frame, the main
  // window hidden.
  void ToggluGUI(XLONG on);
  // On: the mixer, its samples and the music as the options say; off: all of it gone.
  void SoundSwitch(XLONG on);
  void PlaySoundEffect(XLONG index);
  // Until the player chooses: 1 when a way out was chosen, 0 on quit or error.
  XLONG MainLoop(const char* host, XLONG port, const char* name);

  // The resource data and its strings ("" for a missing one where noted).
  CResData* Res() { return res; }
  const char* GetString(XLONG id);
  // Whether the player asked to quit (the waits of the real-money flow give up).
  XLONG IsQuitting() const { return state == STATE_QUIT; }
  XLONG GetState() const { return state; }
  XLONG GetExitMode() const { return exitMode; }
  XLONG GetLicence() const { return licence; }
  CRealMode* GetRealMode() { return realMode; }
  // Frees the windows, the sound, the resource data and the shading tables.
  void Shutdown();
  // Leaves the screen xInit opened (xExit).
  void LeaveScreen();
  // One frame of the launcher's loop: the framework's frame and the quit check.
  void Frame();

private:
  static void OnMainWindow(XLONG msg, XLONG window, XLONG control, XLONG value, void* data);
  XLONG InitBitmaps();
  XLONG DrawBackground(const char* failure);
  XLONG OpenLicence();
  void CloseLicence();
  void OpenWebPage();
  // Starts the program chosen by the exit mode; 0 with the reason recorded.
  XLONG StartChosenProgram();
  void FreeWindows();

  CResData* res = nullptr;
  CDialog* mainWindow = nullptr;
  CDialog* licenceWindow = nullptr;
  COptions* options = nullptr;  // the settings and, while open, the options window
  CRealMode* realMode = nullptr;
  CSound* sound = nullptr;
  XLONG samples[2] = {0, 0};
  bool samplesLoaded = false;
  XLONG state = STATE_OPEN;
  XLONG licence = LICENCE_NONE;
  XLONG exitMode = EXIT_NOTHING;
  TNamedMutex* mutex = nullptr;
  XLONG shadeTables = 0;
  bool initialised = false;  // xInit ran
  char host[HOST_SIZE + 1] = {};
  char name[NAME_SIZE + 1] = {};
  XLONG port = 0;
};

// The running launcher, for the windows and callbacks of the real-money flow; null otherwise.
extern CLauncher* launcher;
