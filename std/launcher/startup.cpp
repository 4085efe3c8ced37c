// The launcher's screen: the driver of the windowed display mode, 640x480 on a desktop of at
// least 800x600, the resource script, the background and the sound.
#include "corvex/corvex.h"
#include "corvex/platform/appwindow.h"
#include "corvex/platform/maximize.h"
#include "std/launcher/launcher.h"
#include "std/main/options.h"

namespace {

void ClearError() {
  if (xGetErrorObject()) xGetErrorObject()->Clear();
}

constexpr XLONG kWidth = 640, kHeight = 480;
constexpr XLONG kMinDesktopWidth = 800, kMinDesktopHeight = 600;
// The display mode of a windowed screen (SVmode::windowed).
constexpr XLONG kDisplayWindowed = 1;
constexpr XLONG kFrameTime = 20;
constexpr char kScript[] = "xrs/lc_main.xrs";
constexpr char kOptionNames[] = "xrs/optdef.xrs";
constexpr char kBackground[] = "background";
// The mixer's rate, output flags and channels, and the automatic channels of the effects.
constexpr XULONG kMixRate = 32000;
constexpr XUWORD kMixFlags = 12, kMixChannels = 10, kAutoChannels = 5;

// The first registered driver that offers a mode of the display mode becomes the active screen.
XLONG GiveMeAScreen(XLONG displayMode) {
  for (glb->screens->First(); glb->screens->Exists(); glb->screens->Next()) {
    CScreenBase* s = glb->screens->Get();
    if (!s->ScreenAvailable() || !s->GetVideoModes()) continue;
    for (s->ModeFirst(); s->ModeExists(); s->ModeNext()) {
      if (s->ModeGet()->windowed != displayMode) continue;
      glb->activeScreen = s;
      return 1;
    }
  }
  return xErrorf("GiveMeAScreen: No screen was available in displaymode: %ld",
                 static_cast<long>(displayMode));
}

// The window icon from the picture file resource 101 names; a missing one leaves the default.
void SetIcon(const char* file) {
  CBitmap icon, rgb;
  if (file && icon.Load(file, 0) &&
      rgb.CreateRGB(icon.width, icon.height, 24, 8, 8, 8, 16, 8, 0, 1)) {
    rgb.Blt(&icon, 0, 0, 0, 0, icon.width, icon.height, 0, 0, 0);
    xPlatformSetWindowIcon(rgb.pixels, rgb.width, rgb.height, rgb.pitch);
  }
  ClearError();
}

}  // namespace

XLONG CLauncher::Startup(XLONG argc, char** argv) {
  SetApplicationName(" ");
  initialised = true;
  if (!xInit(argc, argv)) return xErrorTxt("Startup: xInit failed!");
  if (!GiveMeAScreen(kDisplayWindowed)) return 0;
  CScreenBase* screen = glb->activeScreen;
  XLONG depth = screen->GetDepth();
  if (depth == 0) depth = 16;
  if (depth > 24) depth = 24;

  XLONG width = 0, height = 0, bits = 0;
  if (!xPresenter()->DesktopMode(&width, &height, &bits) || width < kMinDesktopWidth ||
      height < kMinDesktopHeight) {
    xPlatformMessageBox("Error: Minimum resolution", "Desktop display area is to small!");
    return 0;
  }
  if (!screen->InitModeRez(kWidth, kHeight, depth, -1))
    return xErrorf("Startup: InitModeRez 640x480x%ld failed!", static_cast<long>(depth));
  xPlatformMaximizeWindow();
  if (depth == 16) {
    if (!PreCalcShade()) return xErrorTxt("Startup: PreCalcShade() failed");
  } else {
    PreCalcShade24();
  }
  shadeTables = 1;

  if (!res) res = new CResData;
  if (!res || !res->Load(kScript))
    return xErrorf("Startup: Couldn't load resurcescript: %s", kScript);
  xPlatformSetWindowTitle(GetString(STR_TITLE));
  SetIcon(res->GetResString(STR_ICON));
  screen->SetSystemPalette();
  if (!InitBitmaps()) return xErrorTxt("Startup: InitBitmaps failed");

  if (glb->mouse && res->GetResString(STR_CURSOR)) {
    // One frame, the whole picture, its hot spot top left.
    TPoint frames[2] = {{0, 0}, {-1, -1}};
    const XULONG cursor =
        glb->mouse->AllocCursor(res->GetResString(STR_CURSOR), frames, 0, 0, 0, 0);
    if (cursor) glb->mouse->SetCursor(cursor, 0);
    ClearError();
  }
  SetMinimumFrameTime(kFrameTime);
  SetUpdateTime(kFrameTime);
  options = new COptions;
  if (!options || !options->Load(res, "Launcher", nullptr)) return 0;
  return 1;
}

XLONG CLauncher::DrawBackground(const char* failure) {
  CScreenBase* screen = glb->activeScreen;
  CBitmap* background = res->GetBm(kBackground);
  if (!background)
    return xErrorTxt("InitBitmaps: Couldn't get bitmap 'background' from resource file!");
  if (!screen->MakeScreenFormat(background, 0)) dprintf("%s", failure);
  if (!screen->SetPersistent(1) || !screen->SetPersistentMode(1))
    return xErrorTxt("InitBitmaps: SetPersistent failed");
  // The whole screen, whatever the picture's size: the screen is what is shown.
  const SVmode* mode = screen->GetActiveMode();
  screen->DrawBitmapPersistent(background, 0, 0, 0, 0, mode ? mode->width : kWidth,
                               mode ? mode->height : kHeight, 0, 0);
  screen->CachePersistentBitmap();
  return 1;
}

XLONG CLauncher::InitBitmaps() { return DrawBackground("Unable to make screen bitmap\n"); }

void CLauncher::ToggluGUI(XLONG on) {
  if (on) {
    DrawBackground("ToggluGUI: Unable to make screen bitmap");
    if (mainWindow) mainWindow->ShowWindow();
    return;
  }
  glb->activeScreen->SetScreenToPersistentGrey();
  Frame();
  if (mainWindow) mainWindow->HideWindow();
}

void CLauncher::SoundSwitch(XLONG on) {
  if (!on) {
    if (!sound) return;
    sound->MIDI_Close();
    sound->Stop();
    delete sound;
    sound = nullptr;
    samplesLoaded = false;
    return;
  }
  if (sound) return;
  sound = new CSound;
  if (!sound || !sound->Init(kMixRate, kMixFlags, kMixChannels)) {
    // The launcher runs silent.
    delete sound;
    sound = nullptr;
    ClearError();
    return;
  }
  if (!samplesLoaded) {
    sound->AllocAutoChannels(kAutoChannels);
    const XLONG ids[2] = {STR_SAMPLE_OPEN, STR_SAMPLE_CLICK};
    for (int i = 0; i < 2; i++) {
      const char* file = res->GetResString(ids[i]);
      samples[i] = file ? static_cast<XLONG>(sound->LoadSample(file)) : 0;
    }
    samplesLoaded = true;
  }
  const char* music = res->GetResString(STR_MUSIC);
  if (music) {
    CResData names;
    COptions settings;
    XLONG play = 0;
    if (names.Load(kOptionNames) && settings.Load(&names, "Launcher", nullptr))
      settings.GetBool(COptions::OPTION_MUSIC, &play);
    sound->MIDI_OpenTune(music, play);
    settings.Exit();
  }
  // Music is a nicety: a missing synthesiser or file is no error of the launcher.
  ClearError();
}

void CLauncher::PlaySoundEffect(XLONG index) {
  if (!sound || index < 0 || index > 1 || !samples[index]) return;
  sound->Play(static_cast<XULONG>(samples[index]), 0xFFFF, 0, 255, 128, 0, 0);
}
