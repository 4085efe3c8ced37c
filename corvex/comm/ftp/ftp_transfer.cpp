// The FTP data link and the downloaded file: requests, both data-link modes, receiving, and the
// outcome that decides whether the new file replaces the target.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "corvex/comm/ftp/ftp.h"
#include "corvex/core/error.h"
#include "corvex/core/frameloop.h"
#include "corvex/core/path.h"
#include "corvex/core/timing.h"

namespace {

// An address in network order as dotted text.
void FormatAddress(XULONG address, char (&text)[16]) {
  const auto* b = reinterpret_cast<const XUBYTE*>(&address);
  snprintf(text, sizeof(text), "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
}

}  // namespace

XLONG CFTP::RetrieveFile(const char* localName, const char* remoteName, XLONG localMode) {
  if (!controlConnected) return xErrorTxt("CFTP::RetrieveFile: Not connected to an ftp site");
  if (!localName || !remoteName || !*localName || !*remoteName)
    return xErrorTxt("CFTP::RetrieveFile: A file name is missing");
  if (status.state != FTP_STATE_READY)
    return xErrorTxt("CFTP::RetrieveFile: The client is not ready for a transfer");
  // The remote name goes into a command line: a line end would add commands of the caller's
  // data, and a cut name would fetch another file.
  if (strpbrk(remoteName, "\r\n"))
    return xErrorTxt("CFTP::RetrieveFile: The remote file name holds a line end");
  if (strlen(remoteName) > ARGUMENT_SIZE)
    return xErrorTxt("CFTP::RetrieveFile: The remote file name is longer than 128 characters");
  if (!xCheckOutsidePath(localName)) return 0;

  target = localName;
  temporary = target + ".part";
  noLinks = (localMode & XFILE_NOLINKS) != 0;
  if (!file.Open(temporary.c_str(), XFILE_WRITE | XFILE_MKDIRS | (localMode & XFILE_NOLINKS)))
    return 0;
  transferring = true;
  sizeAnnounced = finalSeen = false;
  status.expectedSize = status.received = status.rate = status.startTime = 0;

  XLONG queued;
  if (passive) {
    status.state = FTP_STATE_PASSIVE;
    queued = Queue(FTP_CMD_TYPE, "I") && Queue(FTP_CMD_PASV, nullptr);
  } else {
    char port[ARGUMENT_SIZE + 1];
    queued = StartActive(port) && Queue(FTP_CMD_PORT, port) && Queue(FTP_CMD_TYPE, "I");
  }
  queued = queued && Queue(FTP_CMD_RETR, remoteName);
  if (!queued && transferring) EndTransfer(FTP_EVENT_FAILED);
  return queued;
}

XLONG CFTP::StartActive(char (&argument)[ARGUMENT_SIZE + 1]) {
  status.received = 0;
  // The address our end of the control link has is one the server can reach; the host name's
  // address may not be (Debian maps it to 127.0.1.1).
  if (localAddr.address == 0) return xErrorTxt("Can't get local IP address");
  if (!xStartListenSocket(0, listenSock, listenAddr, nullptr, localAddr.address) ||
      !xBlockedStartListenHandler(listenSock, INVALID_SOCKET, listening, nullptr))
    return xErrorTxt("Unable to start the listen data connection");
  const auto* b = reinterpret_cast<const XUBYTE*>(&localAddr.address);
  snprintf(argument, sizeof(argument), "%u,%u,%u,%u,%u,%u", b[0], b[1], b[2], b[3],
           listenAddr.port >> 8, listenAddr.port & 0xFF);
  status.state = FTP_STATE_WAIT_DATA;
  return 1;
}

XLONG CFTP::PollActive() {
  XSOCKET accepted = INVALID_SOCKET;
  TSockAddr from{};
  XLONG got = 0;
  if (!xNonBlockedListenHandler(listenSock, accepted, from, listening, got, nullptr)) {
    EndTransfer(FTP_EVENT_FAILED);
    return 0;
  }
  if (!got) return 1;
  // Only the site itself may deliver the file; anyone else is turned away and we wait on.
  if (from.address != peerAddr.address) {
    xCloseSocket(accepted, nullptr);
    return 1;
  }
  xStopListenSocket(listenSock, listening, nullptr);
  dataSock = accepted;
  dataConnected = 1;
  status.state = FTP_STATE_RECEIVING;
  status.startTime = xGetTime();
  status.rate = 0;
  Touch();
  return 1;
}

XLONG CFTP::ConnectPassive(XUWORD port) {
  status.received = 0;
  char host[16];
  FormatAddress(peerAddr.address, host);
  if (!xConnectSocket(host, port, dataSock, dataAddr, &linkSettings)) {
    EndTransfer(FTP_EVENT_FAILED);
    return xErrorTxt("Unable to start pasv data connection");
  }
  const XULONG start = xGetTime();
  while (!dataConnected) {
    xHandler();
    if (!xNonBlockedConnectHandler(dataSock, dataConnected, &linkSettings) ||
        (!dataConnected && xTimeDiff(start, xGetTime()) >= timeout)) {
      EndTransfer(FTP_EVENT_FAILED);
      return xErrorTxt("Blocked pasv data connection failed");
    }
  }
  Touch();
  return 1;
}

XLONG CFTP::ReadAnnouncedSize(const std::string& reply) {
  if (!transferring) return 1;
  status.expectedSize = 0;
  sizeAnnounced = false;
  // The last "(N bytes)" group: a "(" in the file name is not a size.
  for (size_t open = reply.rfind('('); open != std::string::npos;
       open = open ? reply.rfind('(', open - 1) : std::string::npos) {
    size_t end = open + 1;
    XULONGLONG size = 0;
    for (; end < reply.size() && reply[end] >= '0' && reply[end] <= '9'; end++)
      if (size <= 0xFFFFFFFFu) size = size * 10 + static_cast<XULONG>(reply[end] - '0');
    if (end == open + 1 || reply.compare(end, 7, " bytes)") != 0) continue;
    if (size > 0xFFFFFFFFu) {
      EndTransfer(FTP_EVENT_FAILED);
      return xErrorTxt("CFTP::Update: The announced size is too large");
    }
    status.expectedSize = static_cast<XULONG>(size);
    sizeAnnounced = true;
    break;
  }
  return 1;
}

XLONG CFTP::ReceiveData() {
  if (!dataConnected) return 1;
  XULONG got = 0, none = 0;
  if (!xSocketHandler(dataSock, dataConnected, dataBuffer, got, DATA_BUFFER_SIZE, nullptr, none, 0,
                      nullptr)) {
    EndTransfer(FTP_EVENT_FAILED);
    return 0;
  }
  if (got) {
    Touch();
    const XULONGLONG total = static_cast<XULONGLONG>(status.received) + got;
    if ((sizeAnnounced && total > status.expectedSize) || total > 0xFFFFFFFFu) {
      EndTransfer(FTP_EVENT_FAILED);
      return xErrorTxt("CFTP::Update: The server sent more data than it announced");
    }
    if (!file.Write(dataBuffer, got)) {
      const int error = errno;
      EndTransfer(FTP_EVENT_FAILED);
      return xErrorf("CFTP::Update: Unable to write the file \"%.200s\" (%s)", target.c_str(),
                     strerror(error));
    }
    status.received = static_cast<XULONG>(total);
    const XULONG elapsed = xTimeDiff(status.startTime, xGetTime());
    if (elapsed > 0) status.rate = xFTPRate(status.received, elapsed);
  }
  return dataConnected ? 1 : DataClosed();
}

XLONG CFTP::DataClosed() {
  if (sizeAnnounced && status.received < status.expectedSize) {
    const XULONG received = status.received, expected = status.expectedSize;
    EndTransfer(FTP_EVENT_FAILED);
    return xErrorf("CFTP::Update: The data connection closed after %u of %u bytes", received,
                   expected);
  }
  // Without a size only the server's final reply tells whether the file is whole.
  if (!finalSeen) {
    Touch();
    return 1;
  }
  return EndTransfer(FTP_EVENT_DONE);
}

XLONG CFTP::EndTransfer(XULONG event) {
  xDisconnectSocket(dataSock, dataConnected, nullptr);
  xStopListenSocket(listenSock, listening, nullptr);
  XLONG result = 1;
  if (event == FTP_EVENT_DONE) {
    if (!CommitFile()) {
      event = FTP_EVENT_FAILED;
      result = 0;
    }
  } else {
    DiscardFile();
  }
  // A RETR still unanswered gets its reply later; that reply must not be read as another's.
  if (queue[0].code == FTP_CMD_RETR) {
    if (finalSeen)
      queue[0].code = FTP_CMD_NONE;
    else
      draining = true;
  }
  memset(queue + 1, 0, 3 * sizeof(Command));
  waiting = 0;
  transferring = false;
  status.state = controlConnected ? FTP_STATE_READY : FTP_STATE_DISCONNECTED;
  status.event = event;
  return result;
}

XLONG CFTP::CommitFile() {
  const XLONG flushed = file.Flush();
  const int error = errno;
  file.Close();
  if (!flushed) {
    DeleteTemporary();
    return xErrorf("CFTP::Update: Unable to write the file \"%.200s\" (%s)", target.c_str(),
                   strerror(error));
  }
  // Without links the rename stays within the folder opened, whatever is swapped in meanwhile.
  if (noLinks ? !xFileRenameNoLinks(target.c_str(), temporary.c_str())
              : !xFileRename(target.c_str(), temporary.c_str())) {
    DeleteTemporary();
    return xErrorf("CFTP::Update: Unable to put the file \"%.200s\" in place", target.c_str());
  }
  return 1;
}

void CFTP::DeleteTemporary() {
  if (noLinks)
    xFileDeleteNoLinks(temporary.c_str());
  else
    xFileDelete(temporary.c_str());
}

void CFTP::DiscardFile() {
  file.Close();
  DeleteTemporary();
}
