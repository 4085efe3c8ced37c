#include "std/main/lobbybackdrop.h"

#include "corvex/core/globals.h"
#include "corvex/gfx/screens/screen.h"
#include "corvex/gui/dialog.h"
#include "std/main/clientdialogs.h"
#include "std/main/mainclient.h"

namespace {
// Before the message boxes' holder removes a closed box and before the window manager draws;
// the screen takes a grey picture after the frame is drawn (-102).
constexpr XULONG kFrameMessage = CClientDialogs::FRAME_MESSAGE;
constexpr XLONG kBeforeBoxes = CClientDialogs::BEFORE_DRAWING + 1;
}  // namespace

CLobbyBackdrop::CLobbyBackdrop(MainClient* owner, CClientDialogs* holder)
    : lobby(owner), boxes(holder) {}

CLobbyBackdrop::~CLobbyBackdrop() { UnRegisterMsgAll(this); }

XLONG CLobbyBackdrop::Start() { return RegisterMsg(this, kFrameMessage, kBeforeBoxes); }

bool CLobbyBackdrop::BoxOpen() {
  return boxes && (boxes->IsMessageBoxOpen() || boxes->IsServerMessageOpen());
}

void CLobbyBackdrop::ShowBoxes(bool show) {
  if (!boxes) return;
  for (CDialog* box : {boxes->GetMessageBox(), boxes->GetServerMessageBox()})
    if (box) show ? box->ShowWindow() : box->HideWindow();
}

void CLobbyBackdrop::Release() {
  if (step == GREYING) ShowBoxes(true);
  step = IDLE;
}

XLONG CLobbyBackdrop::MsgHandler(XULONG message, XLONG, XLONG) {
  if (message != kFrameMessage || !lobby) return 1;
  CScreenBase* screen = glb ? glb->activeScreen : nullptr;
  switch (step) {
    case IDLE:
      // This frame draws the bright lobby without the box, and the screen greys it.
      if (BoxOpen() && lobby->LobbyShown() && screen) {
        ShowBoxes(false);
        screen->SetScreenToPersistentGrey();
        step = GREYING;
      }
      break;
    case GREYING:
      lobby->ShowLobbyWindows(false);
      ShowBoxes(true);
      step = DIMMED;
      break;
    case DIMMED:
      if (!BoxOpen()) {
        lobby->DrawLobbyBackground();
        lobby->ShowLobbyWindows(true);
        step = IDLE;
      }
      break;
  }
  return 1;
}
