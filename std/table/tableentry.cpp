// The plug-in entry's run: set-up of both tables, the frame loop and its two failure paths.
#include "std/table/tableentry.h"

#include <cstdio>
#include <vector>

#include "corvex/comm/commclient.h"
#include "corvex/core/error.h"
#include "corvex/core/frameloop.h"
#include "corvex/core/globals.h"
#include "corvex/gfx/screens/screen.h"
#include "corvex/gui/winctrl.h"
#include "corvex/gui/windowbase.h"
#include "std/main/chatclient.h"
#include "std/table/clienttable.h"
#include "std/table/servertable.h"
#include "std/table/tablesources.h"

namespace {

const char kFatalTitle[] = "Fatal Error!";
const char kFatalText[] =
    "Connection to server lost. Please restart the casino and replay the game from the crashed "
    "location!";
const char kRestartText[] =
    "You were disconnected. Please restart the casino and replay the game from the crashed "
    "location!";

void SetFlip(XLONG on) {
  if (glb->activeScreen) glb->activeScreen->SetFlipScreen(on);
}

// A failed step of the set-up: its text, when the game has one, goes on the error object.
bool Failed(const char* text) {
  if (text) xErrorTxt(text);
  return false;
}

void HideWaitWindows() {
  CWinCtrl* windows = glb->winCtrl;
  if (!windows) return;
  // Collected first: hiding may reorder the list being walked.
  std::vector<CWindowBase*> waiting;
  for (windows->WinFirst(); windows->WinExists(); windows->WinNext()) {
    CWindowBase* w = windows->GetWindow();
    if (w && w->GetID() == XGAME_WAIT_WINDOW) waiting.push_back(w);
  }
  for (CWindowBase* w : waiting) w->HideWindow();
}

// One frame turn; false once the player closed the program's window, so that no wait below
// outlives the program.
bool Turn() {
  xHandler();
  return !xDoUserWantToQuit();
}

// The lost-link box: shown until the player closes it, then one more turn. Always 0.
XLONG Fatal(CClientTableBase* client, const TTableEntryRules& rules) {
  SetFlip(1);
  client->ShowServerMsg(kFatalTitle, rules.lostLinkText ? rules.lostLinkText : kFatalText, 1);
  while (!client->IsMessageClosed() && Turn()) {
  }
  client->CloseServerMsg();
  xHandler();
  return 0;
}

// The plug-in's frame loop: 1 when the game ended normally, 0 on failure.
XLONG Loop(CClientTableBase* client, CServerTableBase* server, CCommRemoteClient* link,
           XLONG online, const TTableEntryRules& rules) {
  SetMinimumFrameTime(20);
  SetUpdateTime(20);
  for (;;) {
    xHandler();
    if (server && !server->ServerHandler()) return rules.plainFailures ? 0 : 1;
    if (!client->ClientHandler()) {
      if (rules.plainFailures) return 0;
      // What was queued for the server goes out before the player hears of the failure.
      if (online && link)
        while (!link->IsFlushed() && link->NonBlockedHandler() && Turn()) {
        }
      return Fatal(client, rules);
    }
    // The other games end with IsDone's own value, blackjack with 1.
    if (const XLONG done = client->IsDone()) return rules.plainFailures ? done : 1;
    if (online && !link->NonBlockedHandler()) return Fatal(client, rules);
  }
}

}  // namespace

TTableEntryRules xPlainTableRules() {
  TTableEntryRules rules;
  rules.plainFailures = true;
  rules.lostLinkText = kRestartText;
  return rules;
}

XLONG xRunTableEntry(const TTableGame& game, const TGameArgs& args) {
  return xRunTableEntry(game, args, TTableEntryRules{});
}

XLONG xRunTableEntry(const TTableGame& game, const TGameArgs& args, const TTableEntryRules& rules) {
  const XLONG reconnect = (args.flags & XGAME_RECONNECT) != 0;
  const XLONG commLog = (args.flags & XGAME_COMMLOG) != 0;
  const XLONG online = (args.flags & XGAME_ONLINE) != 0;
  const XLONG creator = (args.flags & XGAME_CREATOR) != 0;

  const TTableEntryTexts& texts = rules.texts;
  CClientTableBase* client = game.newClient();
  if (!client) return Failed(texts.clientMemory);
  // A resumed game rejoins its table without the chat.
  CChatClient* chat = reconnect ? nullptr : args.chat;
  client->SetUserId(args.userId);
  client->SetHostRecord(args.serverMessage);
  client->SetSound(args.sound);
  client->SetChatClient(chat);
  client->SetHostConnection(args.hostLink);
  if (!creator) SetFlip(0);
  if (!rules.hideWaitLate) HideWaitWindows();

  CServerTableBase* server = nullptr;
  CLocalSenderMap localPlayer(args.userId);
  XLONG result = 0;
  bool ready = false;
  if (client->InitTable(args.tableId, online, 0, 0)) {
    client->SetCommLog(commLog);
    client->SetCreateTable(creator);
    client->SetReconnect(reconnect);
    if (chat) {
      char channel[16];
      snprintf(channel, sizeof(channel), "%lu", static_cast<unsigned long>(args.tableId));
      chat->JoinChannel(channel);
    }
    client->SetUserName(args.userName);
    ready = true;
  } else {
    Failed(texts.clientInit);
  }
  if (ready && !online) {
    server = game.newServer();
    ready = server ? true : Failed(texts.serverMemory);
    if (ready) {
      // Offline every request comes from this process, and so from the one local player.
      server->SetSenderMap(&localPlayer);
      server->SetReconnect(rules.serverResumes ? reconnect : 0);
      server->SetCreatorId(args.userId);
      ready = server->InitTable(args.tableId, 0, 0, 0) ? true : Failed(texts.serverInit);
      if (ready) {
        server->SetCommLog(commLog);
        server->SetMaxIdle(rules.maxIdle);
      }
    }
  }
  if (ready && online && !args.hostLink) ready = Failed(texts.noLink);
  if (ready && rules.hideWaitLate) HideWaitWindows();
  if (ready) {
    xHandler();
    if (creator) {
      SetFlip(1);
      if (glb->activeScreen) glb->activeScreen->SetSystemPalette();
    }
    result = Loop(client, server, args.hostLink, online, rules);
  }
  // Both tables go whatever happened: ExitTable after a failed InitTable frees what it made.
  client->ExitTable();
  if (server) server->ExitTable();
  delete client;
  delete server;
  SetFlip(1);
  return result;
}
