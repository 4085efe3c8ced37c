#pragma once
// The comm links' connect that blocks its caller but not the frame loop.
#include "corvex/platform/socket.h"

// Waits for the TCP connect of xConnectSocket and, on an encrypted link, for the TLS handshake,
// turning frames (xHandler) while the server has not answered. timeout > 0 ms bounds both, else
// the link's own time-out. 1 when the link is up and blocking; 0 with the error recorded and the
// link closed.
CORVEX_API XLONG xBlockedConnectHandler(XSOCKET& sock, XLONG& connected, XLONG timeout,
                                        SCryptData* cryptData);
