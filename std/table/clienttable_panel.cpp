// The client table's lines in the panel: the ticker's scroll text, the chat and the server's
// messages.
#include "corvex/core/error.h"
#include "corvex/core/xstring.h"
#include "corvex/gui/dialog.h"
#include "corvex/gui/scrolltext.h"
#include "std/main/chatclient.h"
#include "std/table/clienttable.h"
#include "std/table/tablepanel.h"

// Ticks the chat client, then drains every new line into the panel; each line comes back as an
// array the caller owns, so it is freed with `delete[]` once shown.
void CClientTableBase::RunChat() {
  if (!chatClient) return;
  chatClient->Ticker();
  while (char* line = chatClient->GetNewLine()) {
    AddChatLine(line);
    delete[] line;
  }
}

// Only a scroll-text control under the bets dialog's ticker id is accepted; the result is whatever
// `ticker.Start` returns for it.
XLONG CClientTableBase::ClientInitScroll() {
  CDialog* bets = panel ? panel->GetDialog(CTablePanel::DLG_BETS) : nullptr;
  const TGuiCtrl* entry = bets ? bets->GetGuiCtrl(CTablePanel::ID_TICKER) : nullptr;
  if (!entry || entry->type != XGUI_SCROLLTEXT)
    return xErrorTxt("CClientTableBase::ClientInitScroll: Couldn't find the scroll text");
  return ticker.Start(static_cast<CScrollText*>(entry->control));
}

XLONG CClientTableBase::ClientExitScroll() {
  // The ticker stops first, then the control itself if it is found; this returns 1 even without a
  // panel or control.
  ticker.Stop();
  CDialog* bets = panel ? panel->GetDialog(CTablePanel::DLG_BETS) : nullptr;
  const TGuiCtrl* entry = bets ? bets->GetGuiCtrl(CTablePanel::ID_TICKER) : nullptr;
  if (entry && entry->type == XGUI_SCROLLTEXT) static_cast<CScrollText*>(entry->control)->Stop();
  return 1;
}

XLONG CClientTableBase::AddChatLine(const char* text) {
  // A chat line with no chat client or no ready panel is dropped, and the call still returns 1.
  if (chatClient && panel && panel->IsReady()) panel->AddChatText(text);
  return 1;
}

XLONG CClientTableBase::ShowServerLine(const char* text) {
  // The text is kept even while the panel is not ready; null becomes "", and it is cut to
  // `SERVER_MSG_TEXT` characters.
  xStrncpy(lastServerMsg, text ? text : "", SERVER_MSG_TEXT);
  if (panel && panel->IsReady()) panel->AddChatText(lastServerMsg);
  return 1;
}
