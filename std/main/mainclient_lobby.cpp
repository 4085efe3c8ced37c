// The lobby's windows: showing and hiding them, the background, the options panel, the sound
// options, the ticker and the buttons' callback.
#include "corvex/core/frameloop.h"
#include "corvex/core/globals.h"
#include "corvex/core/xstring.h"
#include "corvex/gfx/bitmap.h"
#include "corvex/gfx/screens/screen.h"
#include "corvex/gui/dialog.h"
#include "corvex/gui/resdata.h"
#include "corvex/gui/scrolltext.h"
#include "corvex/sound/sound.h"
#include "std/main/dialogtext.h"
#include "std/main/gameslist.h"
#include "std/main/lobbybackdrop.h"
#include "std/main/login.h"
#include "std/main/mainclient.h"
#include "std/main/options.h"

namespace {

constexpr XLONG kLobbyPicture = 10059;
constexpr XLONG kTickerText = 10700;
constexpr XLONG kTickerSpeed = 20;
constexpr XLONG kOptionsOpen = 207;
constexpr XLONG kOptionsClose = 235;
// When closed, the options panel is parked at this y, below the screen.
constexpr XLONG kScreenHeight = 600;

}  // namespace

void MainClient::DrawLobbyBackground() {
  CScreenBase* screen = glb->activeScreen;
  // Nothing is drawn unless the screen accepts persistent drawing.
  if (!screen || screen->SetPersistent(1) != 1 || screen->SetPersistentMode(1) != 1) return;
  // The picture is loaded once and kept; a failed load leaves background null, so the next call
  // tries again.
  if (!background) {
    const char* file = res->GetResString(kLobbyPicture);
    background = new CBitmap;
    if (!background || !file || !background->Load(file, 0)) {
      delete background;
      background = nullptr;
      return;
    }
    screen->MakeScreenBitmap(background, 1);
  }
  screen->DrawBitmapPersistent(background, 0, 0, 0, 0, 800, 600, 0, 0);
  screen->CachePersistentBitmap();
}

void MainClient::ShowLobbyWindows(bool show) {
  CDialog* optionsWindow = options ? options->GetDialog() : nullptr;
  for (CDialog* w : {lobbyWindow, lobbyBar, optionsWindow})
    if (w) show ? w->ShowWindow() : w->HideWindow();
}

void MainClient::ShowLobby(XLONG show) {
  // Under a message box the lobby is greyed already: greyed again, the box would stay in it.
  const bool greyed = backdrop && backdrop->Greyed();
  if (backdrop) backdrop->Release();
  lobbyShown = show;
  if (show) {
    DrawLobbyBackground();
    xHandler();
    if (lobbyWindow) lobbyWindow->ShowWindow();
    if (lobbyBar) lobbyBar->ShowWindow();
    if (options) options->Revert();
    if (CDialog* optionsWindow = options ? options->GetDialog() : nullptr)
      optionsWindow->ShowWindow();
  } else {
    // Only a lobby that is not already greyed is greyed and given a frame; the windows are hidden
    // either way.
    if (!greyed && glb->activeScreen) glb->activeScreen->SetScreenToPersistentGrey();
    if (!greyed) xHandler();
    ShowLobbyWindows(false);
  }
}

void MainClient::RegreyLobby() {
  CScreenBase* screen = glb->activeScreen;
  // This acts only while the lobby stands greyed and a screen and lobby window exist.
  if (lobbyShown || !screen || !lobbyWindow) return;
  // Drawn bright once more behind a held screen, without the infodesk, and greyed again.
  screen->SetFlipScreen(0);
  // The infodesk is hidden so the new grey copy does not take it in, and flipping is held so the
  // bright step is never seen.
  if (infodesk) infodesk->HideWindow();
  ShowLobby(1);
  ShowLobby(0);
  if (infodesk) infodesk->ShowWindow();
  screen->SetFlipScreen(1);
}

void MainClient::OpenLobbyMusic() {
  if (!sound) return;
  const char* song = res->GetResString(LOBBY_MUSIC);
  // The song is marked playing and paused: the music option decides whether it is heard.
  musicOpen = song && sound->MIDI_OpenTune(song, 0);
}

XLONG MainClient::OpenLobby() {
  OpenLobbyMusic();
  // If the windows cannot be made, the program ends through state 29.
  if (!CreateLobbyWindows()) return 29;
  lobbyShown = 1;
  StartTicker();
  ShowBalance();
  if (!reconnectPending) return 10;
  // A resumed game starts over the hidden lobby; it shows again when the game ends.
  ShowLobby(0);
  return 16;
}

XLONG MainClient::CreateLobbyWindows() {
  lobbyWindow = NewDialog(res, LOBBY, DialogCallback, this);
  lobbyBar = NewDialog(res, LOBBY_BAR, DialogCallback, this);
  if (!lobbyWindow || !lobbyBar) return 0;
  // The player's name in the header: a long one ends in dots rather than reading as a shorter one.
  if (CControlBase* name = lobbyWindow->GetCtrl(NAME)) name->FitText(res->GetFont("small"));
  if (!options->ShowDialog(OPTIONS, 0, 0, DialogCallback, 0, this)) return 0;
  CDialog* panel = options->GetDialog();
  // The panel's resource position is kept in optionsX and optionsY, then the panel is parked below
  // the screen so it starts closed, with its close button hidden.
  panel->GetPos(optionsX, optionsY);
  panel->SetPos(optionsX, kScreenHeight);
  ShowControl(lobbyBar, kOptionsClose, 0);
  ApplySoundOptions();
  const XLONG offered = games ? games->CountAvailable() : 0;
  // Buttons beyond the games offered are hidden: with 6 visible and 4 offered, FIRST_BUTTON+4 and
  // FIRST_BUTTON+5 are hidden.
  for (XLONG n = offered; n < visibleGames; n++)
    ShowControl(lobbyWindow, CGamesList::FIRST_BUTTON + n, 0);
  if (games) {
    if (!games->InitMenu(visibleGames, res, lobbyWindow)) return 0;
    games->ShowButtons();
  }
  return 1;
}

void MainClient::ApplySoundOptions() {
  if (!options) return;
  XLONG music = 1, fx = 1;
  // An option that cannot be read counts as its default: on.
  if (!options->GetBool(COptions::OPTION_MUSIC, &music)) music = 1;
  if (!options->GetBool(COptions::OPTION_SOUNDFX, &fx)) fx = 1;
  // Music is played or paused only when the song opened; the options are saved on every call.
  if (sound && musicOpen) sound->MIDI_PlayOrPause(music);
  effects = fx;
  options->Save();
}

void MainClient::StartTicker() {
  CControlBase* ticker = lobbyWindow ? lobbyWindow->GetCtrl(TICKER) : nullptr;
  if (!ticker) return;
  // Offline, the resource's ticker text comes first; online, or when that text is missing, the
  // login's text is used, else an empty string.
  const char* text = offline ? res->GetResString(kTickerText) : nullptr;
  if (!text) text = login ? login->tickerText : "";
  char copy[1024];
  // A text longer than 1023 characters is cut to fit the copy.
  xStrncpy(copy, text, sizeof(copy) - 1);
  copy[sizeof(copy) - 1] = 0;
  CScrollText* scroll = static_cast<CScrollText*>(ticker);
  scroll->SetText(copy);
  scroll->Start(kTickerSpeed);
}

void MainClient::StopTicker() {
  CControlBase* ticker = lobbyWindow ? lobbyWindow->GetCtrl(TICKER) : nullptr;
  if (ticker) static_cast<CScrollText*>(ticker)->Stop();
}

// The context leaves the sound out while the effects are off.
void MainClient::PlayClick() { Context().Click(); }

void MainClient::OptionsPanel(XLONG open) {
  CDialog* panel = options ? options->GetDialog() : nullptr;
  if (!panel) return;
  if (!open) {
    // Closing applies the panel's values first, so that ApplySoundOptions below reads the new
    // ones.
    options->ApplyDialog();
    panel->SetPos(optionsX, kScreenHeight);
  } else {
    panel->SetPos(optionsX, optionsY);
  }
  // The open and close buttons swap, so only one of them shows at a time.
  ShowControl(lobbyBar, kOptionsOpen, !open);
  ShowControl(lobbyBar, kOptionsClose, open);
  if (glb->winCtrl) glb->winCtrl->Validate();
  if (!open) ApplySoundOptions();
}

void MainClient::DialogCallback(XLONG msg, XLONG window, XLONG control, XLONG, void* data) {
  if (msg != GUIMSG_RELEASED) return;
  MainClient* self = static_cast<MainClient*>(data);
  // The quit question's two buttons only record the answer in quitAnswer: 1 or 2.
  if (control == 101 && window == QUIT_QUESTION) {
    self->quitAnswer = 1;
    return;
  }
  if (control == 106 && window == QUIT_QUESTION) {
    self->quitAnswer = 2;
    return;
  }
  const XLONG lines = self->infodeskLines;
  // Lobby buttons act only from the idle lobby (state 10); infodesk buttons act only from state 12
  // and only on window 3100.
  const bool inLobbyIdle = self->state == 10;
  const bool inInfodesk = self->state == 12 && window == INFODESK;
  // next stays 0 when a button does not apply in the current state, and the release is then
  // ignored.
  XLONG next = 0;
  switch (control) {
    case 201:
    case 208:
      next = inLobbyIdle ? 11 : 0;
      break;
    case 202:
    case 209:
      next = inLobbyIdle ? 25 : 0;
      break;
    case 203:
    case 213:
      next = inLobbyIdle ? 13 : 0;
      break;
    case 206:
      next = inLobbyIdle ? 14 : 0;
      break;
    case kOptionsOpen:
    case kOptionsClose:
      self->PlayClick();
      self->OptionsPanel(control == kOptionsOpen);
      return;
    case CGamesList::PAGE_BACK:
    case CGamesList::PAGE_FORWARD:
      // The direction is recorded even when the state does not change.
      self->pageForward = control == CGamesList::PAGE_FORWARD;
      next = inLobbyIdle ? 22 : 0;
      break;
    case 1002:
      next = inLobbyIdle ? 17 : 0;
      break;
    case 3101:
      next = inInfodesk ? 15 : 0;
      break;
    case 3102:
      next = inInfodesk ? 21 : 0;
      break;
    case 3103:
    case 3104:
      if (!inInfodesk) return;
      self->PlayClick();
      // Paging stays within 1 to infodeskPages; infodeskChanged makes UpdateInfodesk refill the
      // lines.
      if (control == 3103 && self->infodeskPage > 1) self->infodeskPage--;
      if (control == 3104 && self->infodeskPage < self->infodeskPages) self->infodeskPage++;
      self->infodeskChanged = 1;
      return;
    default:
      if (control >= CGamesList::FIRST_BUTTON &&
          control < CGamesList::FIRST_BUTTON + self->visibleGames && inLobbyIdle && self->games) {
        self->PlayClick();
        // The offset counts from the first visible game: with 4 as the first visible game, button
        // FIRST_BUTTON+2 selects game 6.
        self->games->Select(self->games->FirstVisible() + control - CGamesList::FIRST_BUTTON);
        // The lobby's song goes on at the tables.
        self->tableMusic = nullptr;
        // The state is set directly, so this path plays its own click rather than the shared one
        // below.
        self->state = 18;
        return;
      }
      if (control >= INFODESK_LINE_BUTTON && control < INFODESK_LINE_BUTTON + lines && inInfodesk) {
        self->PlayClick();
        self->OnInfodeskLine(control - INFODESK_LINE_BUTTON);
      }
      return;
  }
  if (!next) return;
  // The click sounds only for a real state change.
  self->PlayClick();
  self->state = next;
}
