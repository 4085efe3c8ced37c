#pragma once
// SendLobbyRequest's body: the node's header is needed only where requests are sent.
#include "corvex/comm/commnode.h"

template <class... A>
XLONG SendLobbyRequest(CCommNode* node, const char* name, A&&... values) {
  if (!node || !node->SendInit()) return 0;
  node->SendDocument().NewItem(name, std::forward<A>(values)..., KEND);
  return node->SendKCBLPacket();
}
