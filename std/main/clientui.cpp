/*
 * Holds the registered CClientUi and forwards the free message-box calls to it, answering 0 when
 * none is registered.
 */
#include "std/main/clientui.h"

namespace {
CClientUi* clientUi = nullptr;
}

void SetClientUi(CClientUi* ui) { clientUi = ui; }

CClientUi* GetClientUi() { return clientUi; }

XLONG ShowMessageBox(const char* title, const char* text, XULONG kind) {
  return clientUi ? clientUi->ShowMessageBox(title ? title : "", text ? text : "", kind) : 0;
}

XLONG IsMessageBoxOpen() { return clientUi ? clientUi->IsMessageBoxOpen() : 0; }
