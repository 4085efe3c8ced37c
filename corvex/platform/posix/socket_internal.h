#pragma once
// Shared between the socket files of the platform layer; not part of the public interface.
#include "corvex/platform/socket.h"

// Records the socket error code for an errno value (or getaddrinfo result) as this thread's last.
void xSocketSetLastError(int systemCode);

// Deadlines of connects and handshakes, kept per socket on the frame loop's clock.
void xSocketSetDeadline(XSOCKET sock, XULONG ms);
void xSocketClearDeadline(XSOCKET sock);
// Milliseconds left before the socket's deadline: 0 when it has passed, -1 when none is set.
XLONG xSocketTimeLeft(XSOCKET sock);
// The connect and handshake time-out of a link: its record's setting or the default.
XULONG xSocketTimeout(const SCryptData* cryptData);

// Closes a valid handle, sets it INVALID and forgets its deadline.
void xSocketCloseHandle(XSOCKET& sock);

// ---- TLS (tls.cpp) ----
inline bool xTlsOn(const SCryptData* c) { return c && c->encryption == 1; }
// Makes the record's connection on `sock`; a client also sets the name or address to verify.
// 0 with "<failure> (<reason>)" recorded.
XLONG xTlsNewConnection(XSOCKET sock, SCryptData* c, bool server, const char* failure);
enum { TLS_FAILED = 0, TLS_DONE = 1, TLS_PENDING = 2 };
// One step of the handshake; TLS_FAILED records "<failure> (<reason>)".
XLONG xTlsHandshakeStep(SCryptData* c, const char* failure);
// Whether the record's connection on `sock` is still in its handshake; `wantWrite` tells which
// way it waits.
bool xTlsHandshaking(const SCryptData* c, XSOCKET sock, bool* wantWrite);
// Sends close_notify once without waiting for the peer's.
void xTlsShutdown(SCryptData* c);
// Frees the connection of the record; its context stays.
void xTlsFreeConnection(SCryptData* c);
// Frees the connection and the context of the record.
void xTlsFree(SCryptData* c);
enum { XIO_FAILED = -1, XIO_CLOSED = -2 };
// Bytes moved (0 when it would block), XIO_CLOSED for the peer's close_notify, or XIO_FAILED
// with the error recorded.
XLONG xTlsWrite(SCryptData* c, const XUBYTE* data, XULONG size);
XLONG xTlsRead(SCryptData* c, XUBYTE* data, XULONG size);
