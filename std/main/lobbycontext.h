#pragma once
// What the lobby's dialogs share: the program's resource data, the link to the user process
// (none offline), the lobby node "InfoNode" where requests go and answers come, the offline user
// process that answers them in play for fun, and the sound of the buttons' clicks.
#include <utility>

#include "corvex/core/kcbl/kcbl.h"
#include "corvex/core/types.h"

class CCommNode;
class CCommRemoteClient;
class CResData;
class CSound;
class CUPServer;

struct TLobbyContext {
  CResData* res = nullptr;
  CCommRemoteClient* link = nullptr;
  CCommNode* node = nullptr;
  CUPServer* userProcess = nullptr;
  CSound* sound = nullptr;  // none: no clicks
  XULONG click = 0;         // the click sample

  XLONG IsOffline() const { return link == nullptr; }
  // One turn of a dialog's own loop: the frame, the offline user process, the link.
  void Turn() const;
  // The click sample at full volume, when there is sound and the sample is loaded.
  void Click() const;
  // The program's string `id`, or "".
  const char* String(XLONG id) const;
};

// Sends one lobby request: item `name` with the values given (type tags and values, KEND added),
// in a packet of its own. 0 when it could not be sent; nobody is told.
template <class... A>
XLONG SendLobbyRequest(CCommNode* node, const char* name, A&&... values);

// Shows the program's message box and runs frames until it is closed or the player quits.
void ShowBoxAndWait(const char* title, const char* text, XULONG kind);

// Searches the whole document for a plain item `keyword`; the cursor ends on it.
bool FindLobbyItem(CKCBL& doc, const char* keyword);

// A balance an account can hold: finite and not below zero.
bool IsAccountBalance(double cash);
// The balance of a "BalanceCheck" "Success" answer into *cash; false when the document is none
// or its balance is no account's.
bool TakeBalanceCheck(CKCBL& doc, double* cash);

#include "std/main/lobbycontext_send.h"
