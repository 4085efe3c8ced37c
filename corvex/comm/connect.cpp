// The blocked connect: the socket layer waits and steps, the frame loop turns between its waits.
#include "corvex/comm/connect.h"

#include "corvex/core/frameloop.h"

XLONG xBlockedConnectHandler(XSOCKET& sock, XLONG& connected, XLONG timeout, SCryptData* c) {
  if (!xConnectWaitTcp(sock, connected, timeout, c)) return 0;
  // A TLS server may take seconds to answer; the frames keep turning meanwhile.
  for (;;) {
    const XLONG turn = xConnectHandshakeTurn(sock, connected, c);
    if (turn == XCONNECT_IDLE) {
      xHandler();
    } else if (turn != XCONNECT_STEPPED) {
      return turn;
    }
  }
}
