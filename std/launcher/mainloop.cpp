// The launcher's main loop: one frame, then one step of its state, until the player chooses.
#include "corvex/corvex.h"
#include "std/launcher/launcher.h"
#include "std/launcher/realmode.h"
#include "std/main/dialogtext.h"
#include "std/main/options.h"

// Serves both the main window and the licence window, since OpenLicence registers it too. Only
// button releases count, and each one plays the click sound first. The buttons change only `state`
// or `licence`; MainLoop acts on them at its next step.
void CLauncher::OnMainWindow(XLONG msg, XLONG, XLONG control, XLONG, void* data) {
  if (msg != GUIMSG_RELEASED) return;
  CLauncher* self = static_cast<CLauncher*>(data);
  self->PlaySoundEffect(SOUND_CLICK);
  switch (control) {
    case BTN_FUN:
      self->state = STATE_FUN;
      break;
    case BTN_REALMONEY:
      self->state = STATE_LICENCE;
      break;
    case BTN_OPTIONS:
      self->state = STATE_OPTIONS;
      break;
    case BTN_WEBPAGE:
      self->state = STATE_WEBPAGE;
      break;
    case BTN_ACCEPT:
      self->licence = LICENCE_ACCEPTED;
      break;
    case BTN_DECLINE:
      self->licence = LICENCE_DECLINED;
      break;
    case ID_CLOSE_BUTTON:
      self->state = STATE_QUIT;
      break;
    default:
      break;
  }
}

XLONG CLauncher::OpenLicence() {
  // The answer is reset so that an earlier decline does not end the next licence wait at once.
  licence = LICENCE_NONE;
  licenceWindow = NewDialog(res, DLG_LICENCE, OnMainWindow, this);
  return licenceWindow != nullptr;
}

void CLauncher::CloseLicence() {
  delete licenceWindow;
  licenceWindow = nullptr;
}

void CLauncher::OpenWebPage() {
  const char* address = GetString(STR_WEBPAGE);
  if (xShowURL(address)) return;
  const char* before = GetString(STR_NOBROWSER);
  // Both texts plus one byte for the NUL. For example, a 12-character notice and a 20-character
  // address need 33 bytes.
  const size_t size = xStrlen(before) + xStrlen(address) + 1;
  char* text = new char[size];
  snprintf(text, size, "%s%s", before, address);
  xPlatformMessageBox("Failed to find browser", text);
  delete[] text;
}

// Each turn runs Frame first, so a button pressed or a quit asked during that frame is seen in the
// same turn. The result is 1 only through STATE_CHOSEN, and 0 through STATE_QUIT or a recorded
// error.
XLONG CLauncher::MainLoop(const char* infoHost, XLONG infoPort, const char* casino) {
  state = STATE_OPEN;
  for (;;) {
    Frame();
    switch (state) {
      case STATE_IDLE:
        break;
      case STATE_OPEN:
        mainWindow = NewDialog(res, DLG_MAIN, OnMainWindow, this);
        if (!mainWindow) return xErrorTxt("MainLoop: Couldn't init main launcher window");
        PlaySoundEffect(SOUND_OPEN);
        state = STATE_IDLE;
        break;
      case STATE_FUN:
        exitMode = EXIT_CLIENT;
        state = STATE_CHOSEN;
        break;
      case STATE_LICENCE:
        // The player reads the licence on the greyed screen before the real-money flow.
        ToggluGUI(0);
        // ToggluGUI(0) runs a frame, and a quit asked during it must win over opening the licence.
        if (state == STATE_QUIT) break;
        // Accepted once, it holds for the rest of the run.
        if (licence == LICENCE_ACCEPTED) {
          state = STATE_REALMONEY;
          break;
        }
        if (!OpenLicence()) {
          ToggluGUI(1);
          return xErrorTxt("MainLoop: Unable to open the licence dlg");
        }
        state = STATE_LICENCE_WAIT;
        break;
      case STATE_LICENCE_WAIT:
        if (licence == LICENCE_ACCEPTED) {
          CloseLicence();
          state = STATE_REALMONEY;
        } else if (licence == LICENCE_DECLINED) {
          CloseLicence();
          ToggluGUI(1);
          state = STATE_IDLE;
        }
        break;
      case STATE_REALMONEY:
        // Any result other than 1 brings the main window back, unless the player quit during the
        // flow. In that case STATE_QUIT stays set and the next turn returns 0.
        if (realMode->Run(infoHost, infoPort, casino) == 1) {
          exitMode = EXIT_UPDATE;
          state = STATE_CHOSEN;
        } else if (state != STATE_QUIT) {
          ToggluGUI(1);
          state = STATE_IDLE;
        }
        break;
      case STATE_OPTIONS:
        ToggluGUI(0);
        if (state == STATE_QUIT) break;
        // Clears the flag left by the last close, which would otherwise end the new wait at once.
        options->SetDone(0);
        if (!options->ShowDialog(DLG_OPTIONS, BTN_ACCEPT, BTN_DECLINE, nullptr, 0, nullptr))
          return xErrorTxt("MainLoop: Unable to open the options dlg");
        state = STATE_OPTIONS_WAIT;
        break;
      case STATE_OPTIONS_WAIT:
        if (options->IsDone()) state = STATE_OPTIONS_CLOSE;
        break;
      case STATE_OPTIONS_CLOSE:
        options->CloseDialog();
        // The settings go to the file only when it was closed with OK; cancel changed nothing.
        options->Save();
        ToggluGUI(1);
        state = STATE_IDLE;
        break;
      case STATE_WEBPAGE:
        OpenWebPage();
        state = STATE_IDLE;
        break;
      case STATE_CHOSEN:
        return 1;
      case STATE_QUIT:
        return 0;
      // An unexpected state falls back to idle instead of stopping the loop.
      default:
        state = STATE_IDLE;
        break;
    }
  }
}
