// The FTP client's life: set-up, connect, status, the log and the step of each frame.
#include "corvex/comm/ftp/ftp.h"

#include <cstdio>
#include <cstring>

#include "corvex/core/error.h"
#include "corvex/core/frameloop.h"
#include "corvex/core/timing.h"
#include "corvex/platform/dbfile.h"

namespace {

// A user name or password goes into a command line, so a line end in it would add a command.
bool HoldsLineEnd(const char* s) { return s && strpbrk(s, "\r\n"); }

}  // namespace

XULONG xFTPRate(XULONG received, XULONG elapsedMs) {
  if (elapsedMs == 0) return 0;
  const XULONGLONG rate = static_cast<XULONGLONG>(received) * 1000 / elapsedMs;
  return rate > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<XULONG>(rate);
}

// timeout is set before Init, and Init leaves it untouched, so the 30 s default holds until
// SetTimeout changes it.
CFTP::CFTP()
    : controlSock(INVALID_SOCKET),
      dataSock(INVALID_SOCKET),
      listenSock(INVALID_SOCKET),
      linkSettings{},
      logging(0),
      timeout(DEFAULT_TIMEOUT) {
  Init();
}

CFTP::~CFTP() {
  Disconnect();
  EndLog();
  delete[] linkSettings.host;
}

// Resets only the session: timeout, linkSettings and the log are left alone, so SetTimeout and
// StartLog still apply after a later Connect.
void CFTP::Init() {
  status = TFTPStatus{};
  status.state = FTP_STATE_DISCONNECTED;
  controlSock = dataSock = listenSock = INVALID_SOCKET;
  controlAddr = dataAddr = listenAddr = localAddr = peerAddr = TSockAddr{};
  controlConnected = dataConnected = listening = 0;
  memset(queue, 0, sizeof(queue));
  waiting = 0;
  greetingDue = draining = false;
  user[0] = password[0] = 0;
  transferring = sizeAnnounced = finalSeen = false;
  passive = 0;
  reader.Reset();
  lastActivity = 0;
}

// Also copied into linkSettings so that the connect and handshake wait just as long as replies do.
void CFTP::SetTimeout(XULONG ms) {
  timeout = ms ? ms : DEFAULT_TIMEOUT;
  linkSettings.handshakeTimeout = timeout;
}

void CFTP::Touch() { lastActivity = xGetTime(); }

// For example, with a 30000 ms timeout and the last Touch 31 s ago, this yields true. Each Touch
// restarts the count.
XLONG CFTP::TimedOut() const { return xTimeDiff(lastActivity, xGetTime()) >= timeout; }

XLONG CFTP::Connect(const char* host, XUWORD port, const char* userName, const char* pass,
                    XULONG flags) {
  // A session still open is closed first; its sockets would be lost otherwise.
  Abort();
  Init();
  if (HoldsLineEnd(userName) || HoldsLineEnd(pass))
    return xErrorTxt("CFTP::Connect: The user name or password holds a line end");
  // snprintf truncates, keeping at most USER_SIZE (64) and PASSWORD_SIZE (32) characters.
  if (userName) snprintf(user, sizeof(user), "%s", userName);
  if (pass) snprintf(password, sizeof(password), "%s", pass);
  passive = (flags & FTP_PASSIVE) != 0;
  linkSettings.handshakeTimeout = timeout;
  if (!xConnectSocket(host, port, controlSock, controlAddr, &linkSettings))
    return xErrorTxt("Unable to connection to the specfied ftp site");
  Touch();
  status.state = FTP_STATE_CONNECTING;
  // Without FTP_CONNECT_WAIT the call returns in state 2, and Update finishes the connect on later
  // frames.
  if (!(flags & FTP_CONNECT_WAIT)) return 1;
  // Frames keep turning while waiting. The deadline is measured from the Touch above, and either a
  // failed step or the deadline closes everything.
  while (!controlConnected) {
    xHandler();
    if (!xNonBlockedConnectHandler(controlSock, controlConnected, &linkSettings) ||
        (!controlConnected && TimedOut())) {
      Abort();
      return xErrorTxt("Unable to connection to the specfied ftp site");
    }
  }
  if (!xGetSocketName(controlSock, localAddr) || !xGetPeerName(controlSock, peerAddr)) {
    Abort();
    return 0;
  }
  // The server's greeting is the first reply expected; ReadReplies handles it once Update runs.
  status.state = FTP_STATE_LOGIN;
  greetingDue = true;
  Touch();
  return 1;
}

// Only stores the credentials, which are truncated like Connect's. A null argument returns 0 with
// no error text.
XLONG CFTP::Login(const char* userName, const char* pass) {
  if (!userName || !pass) return 0;
  if (HoldsLineEnd(userName) || HoldsLineEnd(pass))
    return xErrorTxt("CFTP::Login: The user name or password holds a line end");
  snprintf(user, sizeof(user), "%s", userName);
  snprintf(password, sizeof(password), "%s", pass);
  return 1;
}

XLONG CFTP::SendFile(const char*, const char*) { return 1; }

XLONG CFTP::GetStatus(TFTPStatus* out) {
  if (out) *out = status;
  return 1;
}

void CFTP::Abort() {
  // The transfer ends first, as failed, so that its temporary file is removed before the links
  // close.
  if (transferring) EndTransfer(FTP_EVENT_FAILED);
  xDisconnectSocket(dataSock, dataConnected, nullptr);
  xStopListenSocket(listenSock, listening, nullptr);
  xDisconnectSocket(controlSock, controlConnected, nullptr);
  memset(queue, 0, sizeof(queue));
  waiting = 0;
  greetingDue = draining = false;
  reader.Reset();
  status.state = FTP_STATE_DISCONNECTED;
}

XLONG CFTP::Disconnect() {
  Abort();
  return 1;
}

// Any open log is closed first. The file is created through xPlatformAppendPrivate before it is
// opened, and only append == 1 appends; any other value truncates.
XLONG CFTP::StartLog(const char* name, XLONG append) {
  EndLog();
  // The log shows the site's replies and our commands: created for the user alone.
  if (!name || !xPlatformAppendPrivate(name, "", 0)) return xError(XERR_OPEN);
  logging = log.Open(name, append == 1 ? XFILE_APPEND : XFILE_WRITE);
  return logging;
}

XLONG CFTP::EndLog() {
  log.Close();
  logging = 0;
  return 1;
}

void CFTP::LogBytes(const void* data, size_t size) {
  // Flushed at once, so that the log of a session that ends badly is whole.
  if (logging && log.Write(data, static_cast<XULONG>(size))) log.Flush();
}

void CFTP::LogCommand(const char* line, size_t length, XULONG code) {
  if (!logging) return;
  // The password never reaches the log; a fixed masked line stands in its place.
  if (code == FTP_CMD_PASS) {
    static const char kMasked[] = "PASS xxxxx\n";
    LogBytes(kMasked, sizeof(kMasked) - 1);
  } else {
    LogBytes(line, length);
  }
}

XLONG CFTP::Update() {
  status.event = FTP_EVENT_NONE;
  if (status.state == FTP_STATE_CONNECTING) {
    if (!xNonBlockedConnectHandler(controlSock, controlConnected, &linkSettings))
      return ControlLost(nullptr);
    // While the connect is pending, only the deadline is checked.
    if (!controlConnected) return CheckDeadline();
    if (!xGetSocketName(controlSock, localAddr) || !xGetPeerName(controlSock, peerAddr))
      return ControlLost(nullptr);
    status.state = FTP_STATE_LOGIN;
    greetingDue = true;
    Touch();
  }
  // A session that is disconnected or lost is not an error: Update does nothing and returns 1.
  if (!controlConnected) return 1;
  // Later steps still run after an earlier one fails, so the deadline is always checked. Any
  // failure makes the result 0.
  XLONG result = ReadReplies();
  if (status.state == FTP_STATE_WAIT_DATA && !PollActive()) result = 0;
  if (status.state == FTP_STATE_RECEIVING && !ReceiveData()) result = 0;
  if (!CheckDeadline()) result = 0;
  return result;
}
