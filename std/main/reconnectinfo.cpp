/*
 * Runs the modal reconnect question. Run sends "GetReconnectInfo" and then turns until step is
 * DONE or LEFT. ReadAnswers moves step from the server's answers, OnDialog moves it from buttons,
 * and the switch acts on the new step each turn. ShowDialog builds the dialog text from the stored
 * amount and game. The dialog is deleted when Run ends.
 */
#include "std/main/reconnectinfo.h"

#include <cmath>
#include <cstdio>

#include "corvex/comm/commnode.h"
#include "corvex/core/error.h"
#include "corvex/core/frameloop.h"
#include "corvex/gui/dialog.h"
#include "std/main/clientui.h"
#include "std/main/dialogtext.h"
#include "std/main/gameslist.h"

namespace {

enum : XLONG {
  WAITING = 0,
  SHOW = 1,
  GIVE_UP_CHOSEN = 2,
  RESTORE_CHOSEN = 3,
  SENT = 4,
  REFUSED = 5,
  DONE = 6,
  LEFT = 7
};

constexpr XLONG kRefused = 10403;
constexpr XLONG kTitle = 10450;
constexpr XLONG kNoAnswer = 10451;
constexpr XLONG kBefore = 10452;
constexpr XLONG kAmount = 10453;
constexpr XLONG kAfter = 10454;

}  // namespace

CReconnectInfo::~CReconnectInfo() { delete dialog; }

void CReconnectInfo::OnDialog(XLONG msg, XLONG, XLONG control, XLONG, void* data) {
  CReconnectInfo* self = static_cast<CReconnectInfo*>(data);
  // Buttons count only while WAITING, so clicks during a pending choice or a refusal are ignored.
  if (msg != GUIMSG_RELEASED || self->step != WAITING) return;
  if (control == GIVE_UP) self->step = GIVE_UP_CHOSEN;
  if (control == RESTORE) self->step = RESTORE_CHOSEN;
  if (control == LEAVE || control == CLOSE) self->step = LEFT;
  if (control == GIVE_UP || control == RESTORE) self->context->Click();
}

XLONG CReconnectInfo::Run(const TLobbyContext& c, CGamesList* list) {
  context = &c;
  games = list;
  restored = 0;
  step = WAITING;
  counter = 0;
  // A failed send is only logged, and the loop keeps waiting for an answer.
  if (!SendLobbyRequest(c.node, "GetReconnectInfo"))
    dprintf("Unable to send KCBL packet on node\n");
  while (step != DONE && step != LEFT) {
    c.Turn();
    ReadAnswers();
    switch (step) {
      case SHOW:
        // If the dialog cannot be made, Run ends and returns 0.
        if (!ShowDialog()) {
          step = LEFT;
          break;
        }
        step = WAITING;
        break;
      case GIVE_UP_CHOSEN:
      case RESTORE_CHOSEN: {
        // The dialog stays disabled until an answer arrives or the wait below runs out.
        if (dialog) dialog->Enable(0);
        const XLONG sent = step == GIVE_UP_CHOSEN
                               ? SendLobbyRequest(c.node, "DeleteReconnect")
                               : SendLobbyRequest(c.node, "RestoreReconnect", KLONG, 1);
        if (!sent) dprintf("Unable to send KCBL packet on node\n");
        counter = 0;
        step = SENT;
        break;
      }
      case SENT:
        // After WAIT_LIMIT (2000) turns without an answer, the player is told and can choose
        // again.
        if (++counter >= WAIT_LIMIT) {
          ShowMessageBox(c.String(kTitle), c.String(kNoAnswer), 0);
          if (dialog) dialog->Enable(1);
          step = WAITING;
        }
        break;
      case REFUSED:
        // A refusal ends Run only once its message box is closed.
        if (!IsMessageBoxOpen()) step = LEFT;
        break;
      default:
        break;
    }
    // The casino cannot be closed while this question stands.
    xSetUserWantToQuit(0);
  }
  delete dialog;
  dialog = nullptr;
  return step == DONE;
}

void CReconnectInfo::Refused(CKCBL& doc, XLONG shortMessage) {
  char text[256];
  if (FindLobbyItem(doc, "Message")) {
    const char* message = doc.GetString(0);
    if (!message && shortMessage) message = "Unable to get error mesage";
    // With shortMessage set, the text is cut to 99 characters. A missing string then shows a fixed
    // notice instead of the generic refusal text.
    snprintf(text, shortMessage ? 100 : sizeof(text), "%s",
             message ? message : context->String(kRefused));
  } else {
    snprintf(text, sizeof(text), "%s", context->String(kRefused));
  }
  ShowMessageBox(context->String(kTitle), text, 0);
  step = REFUSED;
}

void CReconnectInfo::ReadAnswers() {
  CCommNode* node = context->node;
  if (!node || !node->IsDataAvailable()) return;
  if (!node->RecvKCBLPacket()) {
    dprintf("MainClient-->Unable to receive KCBL packet, This is an unstable state!\n");
    return;
  }
  CKCBL& in = node->RecvDocument();
  in.RestartMode(1);
  // Each answer item is checked on its own, so one packet may move step more than once.
  if (FindLobbyItem(in, "ReconnectAnswer")) {
    double cash = 0;
    XLONG game = 0;
    // An amount or game that no stored game can have counts as a refusal.
    if (FindLobbyItem(in, "Success") && in.GetDouble(0, &cash) && in.GetLong(1, &game) &&
        std::isfinite(cash) && cash >= 0 && game >= 0) {
      amount = cash;
      gameId = game;
      step = SHOW;
    } else {
      Refused(in, 0);
    }
  }
  if (FindLobbyItem(in, "ReconnectCreated")) {
    XLONG table = 0;
    if (FindLobbyItem(in, "Success") && in.GetLong(0, &table)) {
      newTableId = table;
      restored = 1;
      step = DONE;
    } else {
      Refused(in, 1);
    }
  }
  // Any "DeleteReconnect" answer ends the question as given up, with restored left at 0.
  if (FindLobbyItem(in, "DeleteReconnect")) {
    restored = 0;
    step = DONE;
  }
  // Every packet that was received is freed, whatever it held.
  node->RecvKCBLFree();
}

XLONG CReconnectInfo::ShowDialog() {
  delete dialog;
  dialog = NewDialog(context->res, WINDOW, OnDialog, this);
  if (!dialog) return 0;
  // Integer division rounds down to whole thousands: 12345 becomes 12000.
  gameId = gameId / 1000 * 1000;
  const TGameEntry* game = games ? games->FindById(gameId) : nullptr;
  const char* name = game && game->available ? game->name : nullptr;
  // For a game not in the list or not available, only giving up or leaving remains possible.
  if (!name) {
    name = "Uninstalled";
    EnableControl(dialog, RESTORE, 0);
  }
  char text[512];
  // The amount is printed with two decimals in a field at least five characters wide.
  snprintf(text, sizeof(text), "%s%s%s%5.2f%s", context->String(kBefore), name,
           context->String(kAmount), amount, context->String(kAfter));
  CopyControlText(dialog, TEXT, text);
  return 1;
}
