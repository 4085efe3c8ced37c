// IPv4 TCP sockets on POSIX for the comm links: non-blocking connects and accepts judged with
// poll, one-step sends and receives, and the encrypted variants through tls.cpp.
#include "corvex/platform/socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "corvex/core/error.h"
#include "corvex/core/timing.h"
#include "corvex/core/xstring.h"
#include "corvex/platform/posix/socket_internal.h"

namespace {

constexpr XLONG kTimedOut = 10060;
// Longest real wait of one turn of a blocked handshake, so the caller's frame loop keeps turning.
constexpr int kTurnWaitMs = 10;

std::vector<std::pair<XSOCKET, XULONG>>& Deadlines() {
  static std::vector<std::pair<XSOCKET, XULONG>> deadlines;
  return deadlines;
}

// Links whose send failed with a reset, and the text of that failure: they read what had arrived
// before it, then close with the text.
std::vector<std::pair<XSOCKET, std::string>>& Resets() {
  static std::vector<std::pair<XSOCKET, std::string>> resets;
  return resets;
}

const std::string* ResetOf(XSOCKET sock) {
  for (const auto& [s, text] : Resets())
    if (s == sock) return &text;
  return nullptr;
}

// Forgets what is kept about a socket that is being closed.
void Forget(XSOCKET sock) {
  xSocketClearDeadline(sock);
  auto& r = Resets();
  for (size_t i = 0; i < r.size(); i++)
    if (r[i].first == sock) {
      r.erase(r.begin() + static_cast<long>(i));
      return;
    }
}

// Reports errno as the socket error.
XLONG ReportErrno() {
  xSocketSetLastError(errno);
  return xSetSocketError();
}

void Close(XSOCKET& sock, XLONG& flag) {
  xSocketCloseHandle(sock);
  flag = 0;
}

// Closes a link that failed: socket, flag and any TLS state of its record.
void Drop(XSOCKET& sock, XLONG& connected, SCryptData* c) {
  Close(sock, connected);
  if (xTlsOn(c)) xTlsFree(c);
}

XLONG TimedOut(XSOCKET& sock, XLONG& connected, SCryptData* c) {
  Drop(sock, connected, c);
  return xSetSocketErrorCode(kTimedOut);
}

void FillAddr(TSockAddr& addr, const sockaddr_in& sa) {
  addr.address = sa.sin_addr.s_addr;
  addr.port = ntohs(sa.sin_port);
}

bool SetNonBlocking(XSOCKET sock, bool on) {
  const int flags = fcntl(sock, F_GETFL);
  if (flags < 0) return false;
  // Every transfer step asks for its mode; it is changed only when it differs.
  const int wanted = on ? flags | O_NONBLOCK : flags & ~O_NONBLOCK;
  return wanted == flags || fcntl(sock, F_SETFL, wanted) == 0;
}

// Frames leave whole in one send or as the tail of a large one; waiting to coalesce that tail
// with data that never comes (Nagle against the peer's delayed acknowledgement) stalls a link.
void NoDelay(XSOCKET sock) {
  const int on = 1;
  setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
}

// poll on one socket; retried when a signal interrupts it.
int PollOne(XSOCKET sock, short events, int timeoutMs, short* revents) {
  pollfd p{sock, events, 0};
  int r;
  do r = poll(&p, 1, timeoutMs);
  while (r < 0 && errno == EINTR);
  *revents = p.revents;
  return r;
}

// The pending error of a socket whose connect poll reported: a failed connect on Linux is
// reported writable too, so only SO_ERROR tells.
XLONG PendingError(XSOCKET sock, int* error) {
  socklen_t len = sizeof(*error);
  return getsockopt(sock, SOL_SOCKET, SO_ERROR, error, &len) == 0;
}

// The TCP link is up (fresh) or its handshake goes on: finish the link, or step the handshake.
XLONG LinkUp(XSOCKET& sock, XLONG& connected, SCryptData* c, XULONG timeout, bool fresh) {
  if (xTlsOn(c) && fresh) {
    if (!xTlsNewConnection(sock, c, false, "xBlockedConnectHandler: SSL_new failed.")) {
      Drop(sock, connected, c);
      return 0;
    }
    xSocketSetDeadline(sock, timeout);
  }
  if (xTlsOn(c)) {
    const XLONG step = xTlsHandshakeStep(c, "xBlockedConnectHandler: SSL_connect failed.");
    if (step == TLS_FAILED) {
      Drop(sock, connected, c);
      return 0;
    }
    if (step == TLS_PENDING) return xSocketTimeLeft(sock) == 0 ? TimedOut(sock, connected, c) : 1;
  }
  const int on = 1;
  setsockopt(sock, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof(on));
  NoDelay(sock);
  xSocketClearDeadline(sock);
  connected = 1;
  return 1;
}

// Judges a connect that poll reported on (writable, error or hang-up).
XLONG ConnectReported(XSOCKET& sock, XLONG& connected, SCryptData* c, XULONG timeout) {
  int error = 0;
  if (!PendingError(sock, &error)) {
    Drop(sock, connected, c);
    return xErrorTxt("xNonBlockedConnectHandler:Connection failed");
  }
  if (error) {
    Drop(sock, connected, c);
    xSocketSetLastError(error);
    return xSetSocketError();
  }
  return LinkUp(sock, connected, c, timeout, true);
}

}  // namespace

// ---- Helpers shared with tls.cpp ----

void xSocketSetDeadline(XSOCKET sock, XULONG ms) {
  xSocketClearDeadline(sock);
  Deadlines().emplace_back(sock, xGetTime() + ms);
}

void xSocketClearDeadline(XSOCKET sock) {
  auto& d = Deadlines();
  for (size_t i = 0; i < d.size(); i++)
    if (d[i].first == sock) {
      d.erase(d.begin() + static_cast<long>(i));
      return;
    }
}

XLONG xSocketTimeLeft(XSOCKET sock) {
  for (const auto& [s, deadline] : Deadlines())
    if (s == sock) {
      const XLONG left = static_cast<XLONG>(deadline - xGetTime());
      return left > 0 ? left : 0;
    }
  return -1;
}

XULONG xSocketTimeout(const SCryptData* c) {
  return c && c->handshakeTimeout ? c->handshakeTimeout : XSOCKET_DEFAULT_TIMEOUT;
}

void xSocketCloseHandle(XSOCKET& sock) {
  if (sock == INVALID_SOCKET) return;
  Forget(sock);
  close(sock);
  sock = INVALID_SOCKET;
}

// ---- Names and addresses ----

XULONG xSocketGetAddr(const char* host, SCryptData*) {
  if (!host) return 0;
  const in_addr_t dotted = inet_addr(host);
  if (dotted != INADDR_NONE || strcmp(host, "255.255.255.255") == 0) return dotted;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const int r = getaddrinfo(host, nullptr, &hints, &found);
  if (r != 0) {
    xSocketSetLastError(r == EAI_SYSTEM ? errno : r);
    return 0;
  }
  const XULONG address = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
  freeaddrinfo(found);
  return address;
}

XULONG xGetLocalIp() {
  char name[100];
  if (gethostname(name, sizeof(name)) != 0) return 0;
  name[sizeof(name) - 1] = 0;
  return xSocketGetAddr(name, nullptr);
}

namespace {

// getsockname or getpeername into `addr`.
XLONG QueryName(int (*query)(int, sockaddr*, socklen_t*), XSOCKET sock, TSockAddr& addr) {
  sockaddr_in sa{};
  socklen_t len = sizeof(sa);
  if (query(sock, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return ReportErrno();
  FillAddr(addr, sa);
  return 1;
}

}  // namespace

XLONG xGetSocketName(XSOCKET sock, TSockAddr& addr) { return QueryName(getsockname, sock, addr); }

XLONG xGetPeerName(XSOCKET sock, TSockAddr& addr) { return QueryName(getpeername, sock, addr); }

// ---- Connecting ----

XLONG xConnectSocket(const char* host, XUWORD port, XSOCKET& sock, TSockAddr& addr, SCryptData* c) {
  if (!host || port == 0) return xErrorTxt("ConnectSocket: Invalid name or port");
  xSocketCloseHandle(sock);
  addr = TSockAddr{};
  addr.address = xSocketGetAddr(host, c);
  if (addr.address == 0) {
    if (strlen(host) >= 200) return xErrorTxt("xConnectSocket: Can't find server specified");
    return xErrorf("xConnectSocket: Can't find server: %s", host);
  }
  addr.port = port;
  if (c) {
    char* copy = xStrDup(host);
    if (!copy) return xErrorTxt("xConnectSocket: Unable to allocate memory.");
    delete[] c->host;
    c->host = copy;
  }
  sock = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (sock < 0) {
    sock = INVALID_SOCKET;
    return ReportErrno();
  }
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  sa.sin_addr.s_addr = addr.address;
  if (connect(sock, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) != 0 && errno != EINPROGRESS) {
    const int error = errno;
    xSocketCloseHandle(sock);
    xSocketSetLastError(error);
    return xSetSocketError();
  }
  xSocketSetDeadline(sock, xSocketTimeout(c));
  return 1;
}

XLONG xNonBlockedConnectHandler(XSOCKET& sock, XLONG& connected, SCryptData* c) {
  if (sock == INVALID_SOCKET) return xSetSocketErrorCode(10038);
  if (!SetNonBlocking(sock, true)) {
    ReportErrno();
    Drop(sock, connected, c);
    return 0;
  }
  if (xTlsHandshaking(c, sock, nullptr)) return LinkUp(sock, connected, c, 0, false);
  short revents = 0;
  const int r = PollOne(sock, POLLOUT, 0, &revents);
  if (r < 0) {
    ReportErrno();
    Drop(sock, connected, c);
    return 0;
  }
  if (r == 0) return xSocketTimeLeft(sock) == 0 ? TimedOut(sock, connected, c) : 1;
  return ConnectReported(sock, connected, c, xSocketTimeout(c));
}

XLONG xConnectWaitTcp(XSOCKET& sock, XLONG& connected, XLONG timeout, SCryptData* c) {
  if (sock == INVALID_SOCKET) return xSetSocketErrorCode(10038);
  const XULONG limit = timeout > 0 ? static_cast<XULONG>(timeout) : xSocketTimeout(c);
  if (timeout > 0) xSocketSetDeadline(sock, limit);
  if (xTlsHandshaking(c, sock, nullptr)) return 1;
  short revents = 0;
  const XLONG left = xSocketTimeLeft(sock);
  const int r = PollOne(sock, POLLOUT, left < 0 ? static_cast<int>(limit) : left, &revents);
  if (r < 0) {
    ReportErrno();
    Drop(sock, connected, c);
    return 0;
  }
  if (r == 0) return TimedOut(sock, connected, c);
  return ConnectReported(sock, connected, c, limit);
}

XLONG xConnectHandshakeTurn(XSOCKET& sock, XLONG& connected, SCryptData* c) {
  bool wantWrite = false;
  if (sock != INVALID_SOCKET && !connected && xTlsHandshaking(c, sock, &wantWrite)) {
    const XLONG left = xSocketTimeLeft(sock);
    if (left == 0) return TimedOut(sock, connected, c);
    short revents = 0;
    PollOne(sock, wantWrite ? POLLOUT : POLLIN, left > 0 && left < kTurnWaitMs ? left : kTurnWaitMs,
            &revents);
    if (!revents) return XCONNECT_IDLE;
    return LinkUp(sock, connected, c, 0, false) ? XCONNECT_STEPPED : XCONNECT_FAILED;
  }
  if (sock == INVALID_SOCKET) return XCONNECT_FAILED;
  if (connected) SetNonBlocking(sock, false);
  return XCONNECT_DONE;
}

XLONG xCheckConnectionUp(XSOCKET& sock, XLONG& connected, SCryptData* c) {
  int error = 0;
  if (!PendingError(sock, &error)) {
    xSocketSetLastError(errno);
    if (xIsWouldBlockError(xGetLastSocketError())) return 1;
    xSetSocketError();
    Drop(sock, connected, c);
    return 0;
  }
  if (error) {
    xSocketSetLastError(error);
    xSetSocketError();
    Drop(sock, connected, c);
  }
  return 1;
}

XLONG xDisconnectSocket(XSOCKET& sock, XLONG& connected, SCryptData* c) {
  connected = 0;
  if (sock == INVALID_SOCKET) return 1;
  // close_notify first, so the peer sees an orderly close and not a truncated stream.
  if (xTlsOn(c)) xTlsShutdown(c);
  // Closing with unread bytes (a TLS session ticket, say) sends a reset, which can destroy
  // what we sent last before the peer reads it; so what has arrived is read and dropped.
  XUBYTE scrap[4096];
  for (int i = 0; i < 64 && recv(sock, scrap, sizeof(scrap), MSG_DONTWAIT) > 0; i++) {
  }
  Forget(sock);
  // The descriptor is gone whatever close reports; it is never closed twice.
  const int r = close(sock);
  const int error = errno;
  sock = INVALID_SOCKET;
  if (xTlsOn(c)) xTlsFree(c);
  if (r != 0) {
    xSocketSetLastError(error);
    return xSetSocketError();
  }
  return 1;
}

XLONG xCloseSocket(XSOCKET& sock, SCryptData*) {
  xSocketCloseHandle(sock);
  return 1;
}

// ---- Listening and accepting ----

XLONG xStartListenSocket(XUWORD port, XSOCKET& sock, TSockAddr& addr, SCryptData*,
                         XULONG bindAddress) {
  xSocketCloseHandle(sock);
  sock = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (sock < 0) {
    sock = INVALID_SOCKET;
    return ReportErrno();
  }
  // A restarted listener may take its port back while old links linger in TIME_WAIT.
  const int on = 1;
  setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  sa.sin_addr.s_addr = bindAddress;
  socklen_t len = sizeof(sa);
  if (bind(sock, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) != 0 ||
      getsockname(sock, reinterpret_cast<sockaddr*>(&sa), &len) != 0 || listen(sock, 5) != 0) {
    ReportErrno();
    xSocketCloseHandle(sock);
    return 0;
  }
  FillAddr(addr, sa);
  return 1;
}

XLONG xStopListenSocket(XSOCKET& sock, XLONG& listening, SCryptData*) {
  if (sock == INVALID_SOCKET) return 1;
  const int r = close(sock);
  const int error = errno;
  sock = INVALID_SOCKET;
  listening = 0;
  if (r != 0) {
    xSocketSetLastError(error);
    return xSetSocketError();
  }
  return 1;
}

XLONG xBlockedStartListenHandler(XSOCKET, XSOCKET, XLONG& listening, SCryptData*) {
  listening = 1;
  return 1;
}

XLONG xAcceptIncomingConnection(XSOCKET sock, XSOCKET& acceptedSock, TSockAddr& addr,
                                SCryptData* c) {
  acceptedSock = INVALID_SOCKET;
  sockaddr_in sa{};
  socklen_t len = sizeof(sa);
  // Non-blocking, so that a client that never speaks cannot hold up a TLS handshake.
  const XSOCKET s =
      accept4(sock, reinterpret_cast<sockaddr*>(&sa), &len, SOCK_CLOEXEC | SOCK_NONBLOCK);
  if (s < 0) {
    xSocketSetLastError(errno);
    return xIsWouldBlockError(xGetLastSocketError()) ? 1 : xSetSocketError();
  }
  acceptedSock = s;
  NoDelay(s);
  FillAddr(addr, sa);
  if (!xTlsOn(c)) return 1;
  // The record is the listener's: a client that fails here takes only its own connection with
  // it, and the context serves every later client.
  if (!xTlsNewConnection(s, c, true, "xAcceptIncomingConnection: SSL_new failed.")) {
    xSocketCloseHandle(acceptedSock);
    return 0;
  }
  // The server's handshake starts here; the link's xSocketHandler steps finish it.
  xSocketSetDeadline(s, xSocketTimeout(c));
  if (xTlsHandshakeStep(c, "xAcceptIncomingConnection: SSL_accept failed.") == TLS_FAILED) {
    xSocketCloseHandle(acceptedSock);
    xTlsFreeConnection(c);
    return 0;
  }
  return 1;
}

namespace {

// One look at a listening socket (timeout 0) or a wait for a client (-1).
XLONG Listen(XSOCKET& sock, XSOCKET& acceptedSock, TSockAddr& addr, XLONG& listening,
             XLONG& accepted, SCryptData* c, int timeoutMs, const char* failure) {
  accepted = 0;
  acceptedSock = INVALID_SOCKET;
  if (!SetNonBlocking(sock, true)) {
    listening = 0;
    return ReportErrno();
  }
  short revents = 0;
  const int r = PollOne(sock, POLLIN, timeoutMs, &revents);
  if (r < 0) {
    ReportErrno();
    Close(sock, listening);
    return 0;
  }
  if (revents & (POLLERR | POLLHUP | POLLNVAL)) {
    int error = 0;
    if (PendingError(sock, &error) && error) {
      xSocketSetLastError(error);
      xSetSocketError();
    } else {
      xErrorTxt(failure);
    }
    Close(sock, listening);
    return 0;
  }
  if (!(revents & POLLIN)) return 1;
  listening = 1;
  if (!xAcceptIncomingConnection(sock, acceptedSock, addr, c)) {
    xSocketCloseHandle(acceptedSock);
    // The waiting listener gives up listening with the failed client; the polling one goes on.
    if (timeoutMs < 0) listening = 0;
    return 0;
  }
  // A client that left before the accept leaves nobody to hand over.
  accepted = acceptedSock != INVALID_SOCKET;
  return 1;
}

}  // namespace

XLONG xNonBlockedListenHandler(XSOCKET& sock, XSOCKET& acceptedSock, TSockAddr& addr,
                               XLONG& listening, XLONG& accepted, SCryptData* c) {
  return Listen(sock, acceptedSock, addr, listening, accepted, c, 0,
                "xNonBlockedListenHandler:Listening socket failure");
}

XLONG xBlockedListenHandler(XSOCKET& sock, XSOCKET& acceptedSock, TSockAddr& addr, XLONG& listening,
                            XLONG& accepted, SCryptData* c) {
  return Listen(sock, acceptedSock, addr, listening, accepted, c, -1,
                "xBlockedListenHandler:Listening socket failure");
}

// ---- Moving bytes ----

namespace {

// A failed plain send or receive: 0 bytes when it would block, else the failure recorded.
XLONG PlainFailure() {
  xSocketSetLastError(errno);
  if (xIsWouldBlockError(xGetLastSocketError())) return 0;
  xSetSocketError();
  return XIO_FAILED;
}

XLONG Send(XSOCKET sock, SCryptData* c, bool tls, const XUBYTE* data, XULONG size, int flags) {
  if (tls) return xTlsWrite(c, data, size);
  const ssize_t n = send(sock, data, size, MSG_NOSIGNAL | flags);
  return n >= 0 ? static_cast<XLONG>(n) : PlainFailure();
}

XLONG Recv(XSOCKET sock, SCryptData* c, bool tls, XUBYTE* data, XULONG size, int flags) {
  if (tls) return xTlsRead(c, data, size);
  const ssize_t n = recv(sock, data, size, flags);
  if (n == 0) return XIO_CLOSED;
  return n > 0 ? static_cast<XLONG>(n) : PlainFailure();
}

// Counts the bytes moved; on a close or a failure drops the link and gives the step's result
// (1 for the peer's orderly close, 0 for a failure). -1: go on.
int Settle(XLONG n, XULONG& count, XSOCKET& sock, XLONG& connected, SCryptData* c) {
  if (n >= 0) {
    count += static_cast<XULONG>(n);
    return -1;
  }
  Drop(sock, connected, c);
  return n == XIO_CLOSED ? 1 : 0;
}

// A send failure that means the peer is gone: reset, or the pipe broken by its close.
bool IsReset(XLONG code) { return code == 10054 || code == 10058 || code == 10053; }

// Closes a link whose send failed with a reset, with that failure's text; 0.
XLONG Reset(XSOCKET& sock, XLONG& connected, SCryptData* c) {
  const std::string text = *ResetOf(sock);
  Drop(sock, connected, c);
  return xErrorTxt(text.c_str());
}

// One step of xSocketHandler; `flags` go to a plain link's send and recv.
XLONG Step(XSOCKET& sock, XLONG& connected, XUBYTE* recvBuf, XULONG& received, XULONG recvSize,
           const XUBYTE* sendBuf, XULONG& sent, XULONG sendTotal, SCryptData* c, int flags) {
  if (sock == INVALID_SOCKET) {
    connected = 0;
    return xSetSocketErrorCode(10038);
  }
  // An encrypted link never falls back to plain bytes.
  const bool tls = xTlsOn(c);
  if (tls && !c->sslConnection) {
    Drop(sock, connected, c);
    return xErrorTxt("xSocketHandler: The link has no SSL connection.");
  }
  // An accepted link finishes its handshake in these steps, within its deadline.
  if (xTlsHandshaking(c, sock, nullptr) && xSocketTimeLeft(sock) == 0)
    return TimedOut(sock, connected, c);
  if (sendBuf && sent < sendTotal && !ResetOf(sock)) {
    xSocketSetLastError(0);
    const XLONG n = Send(sock, c, tls, sendBuf + sent, sendTotal - sent, flags);
    if (n == XIO_FAILED && IsReset(xGetLastSocketError())) {
      // The peer's last frames may still wait in our buffer: the receive part reads them first.
      CErrorBase* e = xGetErrorObject();
      Resets().emplace_back(sock, e ? e->GetError(nullptr) : "");
    } else {
      const int r = Settle(n, sent, sock, connected, c);
      if (r >= 0) return r;
    }
  }
  // A caller that reads nothing in this step gets the reset now; one whose buffer is full reads
  // on later.
  if (!recvBuf) return ResetOf(sock) ? Reset(sock, connected, c) : 1;
  if (received == recvSize) return 1;
  const XLONG n = Recv(sock, c, tls, recvBuf + received, recvSize - received, flags);
  if (n < 0 && ResetOf(sock)) return Reset(sock, connected, c);
  const int r = Settle(n, received, sock, connected, c);
  return r >= 0 ? r : 1;
}

}  // namespace

XLONG xSocketHandler(XSOCKET& sock, XLONG& connected, XUBYTE* recvBuf, XULONG& received,
                     XULONG recvSize, const XUBYTE* sendBuf, XULONG& sent, XULONG sendTotal,
                     SCryptData* c) {
  return Step(sock, connected, recvBuf, received, recvSize, sendBuf, sent, sendTotal, c, 0);
}

XLONG SetSocketBlockingMode(XSOCKET& sock, XLONG& connected, XLONG nonBlocking, SCryptData* c) {
  if (sock == INVALID_SOCKET) return 1;
  if (!SetNonBlocking(sock, nonBlocking != 0)) {
    ReportErrno();
    Drop(sock, connected, c);
    return 0;
  }
  return 1;
}

XLONG MakeSocketBlocking(XSOCKET& sock, XLONG& connected, SCryptData* c) {
  return SetSocketBlockingMode(sock, connected, 0, c);
}

XLONG MakeSocketNonBlocking(XSOCKET& sock, XLONG& connected, SCryptData* c) {
  return SetSocketBlockingMode(sock, connected, 1, c);
}

XLONG xBlockedHandler(XSOCKET& sock, XLONG& connected, XUBYTE* recvBuf, XULONG& received,
                      XULONG recvSize, const XUBYTE* sendBuf, XULONG& sent, XULONG sendTotal,
                      SCryptData* c) {
  if (!MakeSocketBlocking(sock, connected, c)) return 0;
  return xSocketHandler(sock, connected, recvBuf, received, recvSize, sendBuf, sent, sendTotal, c);
}

XLONG xNonBlockedHandler(XSOCKET& sock, XLONG& connected, XUBYTE* recvBuf, XULONG& received,
                         XULONG recvSize, const XUBYTE* sendBuf, XULONG& sent, XULONG sendTotal,
                         SCryptData* c) {
  // A plain link's step asks for MSG_DONTWAIT, which never blocks whatever the socket's mode, so
  // the frame loop's steps read no mode at all. OpenSSL reads and writes the descriptor itself, so
  // an encrypted link needs the mode.
  if (!xTlsOn(c))
    return Step(sock, connected, recvBuf, received, recvSize, sendBuf, sent, sendTotal, c,
                MSG_DONTWAIT);
  if (!MakeSocketNonBlocking(sock, connected, c)) return 0;
  return xSocketHandler(sock, connected, recvBuf, received, recvSize, sendBuf, sent, sendTotal, c);
}
