/*
 * Gives the lobby's dialogs their shared helpers: one turn of a dialog's own loop, the button
 * click, resource strings that fall back to an empty string, a message box that blocks until it
 * closes, and the lookup and check of a balance answer. A dialog calls Turn on each pass of its
 * loop, so frames, the offline user process and the link keep running while it waits.
 */
#include "std/main/lobbycontext.h"

#include <cmath>

#include "corvex/comm/commclient.h"
#include "corvex/core/frameloop.h"
#include "corvex/gui/resdata.h"
#include "corvex/sound/sound.h"
#include "std/main/clientui.h"
#include "std/main/upserver.h"

void TLobbyContext::Turn() const {
  xHandler();
  if (userProcess) userProcess->Poll();
  if (link) link->NonBlockedHandler();
}

void TLobbyContext::Click() const {
  if (sound && click && sound->GetSample(click))
    sound->Play(click, XSND_NONE, 0, 255, 0, XSND_KEEP, 0);
}

const char* TLobbyContext::String(XLONG id) const {
  const char* s = res ? res->GetResString(id) : nullptr;
  return s ? s : "";
}

void ShowBoxAndWait(const char* title, const char* text, XULONG kind) {
  if (!ShowMessageBox(title, text, kind)) return;
  while (IsMessageBoxOpen())
    if (xHandler() != 0 || xDoUserWantToQuit()) break;
}

bool FindLobbyItem(CKCBL& doc, const char* keyword) {
  doc.MainChunk();
  doc.FirstItem();
  // A match whose type is not 1 counts as not found.
  return doc.FindItem(keyword) && doc.ItemType() == 1;
}

bool IsAccountBalance(double cash) { return std::isfinite(cash) && cash >= 0; }

bool TakeBalanceCheck(CKCBL& doc, double* cash) {
  double value = 0;
  // The cursor has to end on "Success" so that GetDouble(0) reads its first value; a NaN or
  // negative balance fails the whole take, and *cash is left unchanged.
  if (!FindLobbyItem(doc, "BalanceCheck") || !FindLobbyItem(doc, "Success") ||
      !doc.GetDouble(0, &value) || !IsAccountBalance(value))
    return false;
  *cash = value;
  return true;
}
