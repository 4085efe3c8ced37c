// The FTP control link: the command queue, sending, and what each reply leads to.
#include <cstdio>
#include <cstring>

#include "corvex/comm/ftp/ftp.h"
#include "corvex/core/error.h"
#include "corvex/core/frameloop.h"
#include "corvex/core/timing.h"

namespace {

struct TCommandForm {
  const char* keyword;
  bool argument;
};

// By command code (FTP_CMD_*).
const TCommandForm kCommands[] = {
    {"", false},     {"CWD", true},   {"DELE", true}, {"PASS", true},  {"PORT", true},
    {"RETR", true},  {"STOR", true},  {"TYPE", true}, {"USER", true},  {"PASV", false},
    {"ABOR", false}, {"LIST", false}, {"PWD", false}, {"QUIT", false},
};

bool Is(const std::string& reply, const char* code) { return reply.compare(0, 3, code) == 0; }

// Reads up to three digits at `p` into `value`; the position after them, or null.
const char* ReadNumber(const char* p, XULONG& value) {
  value = 0;
  const char* start = p;
  while (*p >= '0' && *p <= '9') {
    if (p - start == 3) return nullptr;
    value = value * 10 + static_cast<XULONG>(*p++ - '0');
  }
  return p == start ? nullptr : p;
}

}  // namespace

XLONG CFTP::Queue(XULONG code, const char* argument) {
  if (waiting >= 3) return xErrorTxt("CFTP: The command queue is full");
  Command& c = queue[1 + waiting++];
  c.code = code;
  snprintf(c.argument, sizeof(c.argument), "%s", argument ? argument : "");
  return SendNext();
}

XLONG CFTP::SendNext() {
  if (waiting == 0 || queue[0].code != FTP_CMD_NONE) return 1;
  const Command next = queue[1];
  memmove(queue, queue + 1, 3 * sizeof(Command));
  memset(&queue[3], 0, sizeof(Command));
  waiting--;
  const TCommandForm& form = kCommands[next.code];
  char line[ARGUMENT_SIZE + 16];
  const int n = form.argument
                    ? snprintf(line, sizeof(line), "%s %s\r\n", form.keyword, next.argument)
                    : snprintf(line, sizeof(line), "%s\r\n", form.keyword);
  if (next.code == FTP_CMD_RETR) {
    finalSeen = false;
    if (passive && dataConnected) {
      status.state = FTP_STATE_RECEIVING;
      status.startTime = xGetTime();
      status.rate = 0;
    }
  }
  status.lastCommand = next.code;
  Touch();
  return SendLine(line, static_cast<size_t>(n), next.code);
}

XLONG CFTP::SendLine(const char* line, size_t length, XULONG code) {
  const XULONG start = xGetTime();
  XULONG sent = 0;
  while (sent < length) {
    xHandler();
    if (!controlConnected) return ControlLost("CFTP: The control connection is closed");
    XULONG none = 0;
    if (!xSocketHandler(controlSock, controlConnected, nullptr, none, 0,
                        reinterpret_cast<const XUBYTE*>(line), sent, static_cast<XULONG>(length),
                        &linkSettings))
      return ControlLost(nullptr);
    if (sent < length && xTimeDiff(start, xGetTime()) >= timeout)
      return ControlLost("CFTP: Sending a command timed out");
  }
  LogCommand(line, length, code);
  return 1;
}

XLONG CFTP::ReadReplies() {
  XUBYTE buffer[REPLY_BUFFER_SIZE];
  XULONG got = 0, none = 0;
  if (!xSocketHandler(controlSock, controlConnected, buffer, got, sizeof(buffer), nullptr, none, 0,
                      &linkSettings))
    return ControlLost(nullptr);
  if (got) {
    LogBytes(buffer, got);
    reader.Feed(buffer, got);
  }
  // Replies that came before a close still count: a final reply may end a transfer.
  XLONG result = 1;
  std::string reply;
  for (;;) {
    const CFTPReplyReader::Result r = reader.Next(reply);
    if (r == CFTPReplyReader::NONE) break;
    if (r == CFTPReplyReader::LINE_TOO_LONG)
      return ControlLost("CFTP::Update: A reply line is longer than 4096 bytes");
    Touch();
    if (!ProcessReply(reply)) result = 0;
    if (status.state == FTP_STATE_DISCONNECTED) return 0;
  }
  if (!controlConnected)
    return ControlLost("CFTP::Update: The server closed the control connection");
  return result;
}

XLONG CFTP::ProcessReply(const std::string& reply) {
  const XULONG awaited = queue[0].code;
  const bool preliminary = reply[0] == '1';
  if (!preliminary) greetingDue = false;
  // The reply that ends a transfer given up already is only taken off the queue.
  if (draining) {
    if (preliminary) return 1;
    queue[0].code = FTP_CMD_NONE;
    draining = false;
    return SendNext();
  }
  if (!preliminary && awaited != FTP_CMD_LIST && awaited != FTP_CMD_STOR && awaited != FTP_CMD_RETR)
    queue[0].code = FTP_CMD_NONE;
  switch (reply[0]) {
    case '1':
      if (Is(reply, "125") || Is(reply, "150")) return ReadAnnouncedSize(reply);
      return 1;
    case '2':
      if (awaited == FTP_CMD_NONE && Is(reply, "220")) return Queue(FTP_CMD_USER, user);
      switch (awaited) {
        case FTP_CMD_CWD:
        case FTP_CMD_PASS:
        case FTP_CMD_USER:
          return Queue(FTP_CMD_PWD, nullptr);
        case FTP_CMD_RETR:
          if (!Is(reply, "226") && !Is(reply, "250")) return 1;
          finalSeen = true;
          return status.state == FTP_STATE_RECEIVING && !dataConnected ? DataClosed() : 1;
        case FTP_CMD_PASV:
          // Any other answer leaves no data link to fetch through.
          if (!ProcessPassiveReply(reply)) return 0;
          break;
        case FTP_CMD_PWD:
          status.state = FTP_STATE_READY;
          break;
        default:
          break;
      }
      return SendNext();
    case '3':
      if (Is(reply, "331") && awaited == FTP_CMD_USER) return Queue(FTP_CMD_PASS, password);
      return SendNext();
    case '4':
    case '5':
      return ProcessFailure(reply, awaited);
    default:
      return 1;
  }
}

XLONG CFTP::ProcessFailure(const std::string& reply, XULONG awaited) {
  if (awaited == FTP_CMD_RETR) finalSeen = true;
  const bool transferCommand = awaited == FTP_CMD_PORT || awaited == FTP_CMD_TYPE ||
                               awaited == FTP_CMD_PASV || awaited == FTP_CMD_RETR;
  if (Is(reply, "530") || awaited == FTP_CMD_USER || awaited == FTP_CMD_PASS) {
    if (transferring) return EndTransfer(FTP_EVENT_LOGIN_REFUSED);
    status.event = FTP_EVENT_LOGIN_REFUSED;
    status.state = FTP_STATE_READY;
    return 1;
  }
  if (Is(reply, "550") || (transferring && transferCommand)) {
    if (transferring) return EndTransfer(FTP_EVENT_FAILED);
    status.event = FTP_EVENT_FAILED;
    status.state = FTP_STATE_READY;
    return 1;
  }
  // A refused PWD still ends the login: the folder is only shown, never used.
  if (awaited == FTP_CMD_PWD) status.state = FTP_STATE_READY;
  return SendNext();
}

XLONG CFTP::ProcessPassiveReply(const std::string& reply) {
  // The numbers follow "(", or without one the first digit after the code. Only the port is
  // taken: the data link goes to the site the control link reached, whatever address is named.
  const char* p = strchr(reply.c_str() + 3, '(');
  if (p) {
    p++;
  } else {
    p = reply.c_str() + 3;
    while (*p && (*p < '0' || *p > '9')) p++;
  }
  XULONG values[6];
  for (int i = 0; i < 6 && p; i++) {
    if (i > 0) p = *p == ',' ? p + 1 : nullptr;
    if (p) p = ReadNumber(p, values[i]);
    if (p && values[i] > 255) {
      EndTransfer(FTP_EVENT_FAILED);
      return xErrorTxt("CFTP::Update: The passive reply names a number outside 0 to 255");
    }
  }
  const XULONG port = p ? values[4] * 256 + values[5] : 0;
  if (port == 0) {
    EndTransfer(FTP_EVENT_FAILED);
    return xErrorTxt("CFTP::Update: The passive reply is malformed");
  }
  return ConnectPassive(static_cast<XUWORD>(port));
}

XLONG CFTP::ControlLost(const char* text) {
  Abort();
  // A transfer finished by the last reply before the close keeps its event.
  if (status.event == FTP_EVENT_NONE) status.event = FTP_EVENT_FAILED;
  if (text) xErrorTxt(text);
  return 0;
}

XLONG CFTP::CheckDeadline() {
  const bool expecting = status.state == FTP_STATE_CONNECTING || greetingDue ||
                         queue[0].code != FTP_CMD_NONE || status.state == FTP_STATE_WAIT_DATA ||
                         (status.state == FTP_STATE_RECEIVING && dataConnected);
  if (!expecting || !TimedOut()) return 1;
  if (transferring && queue[0].code == FTP_CMD_RETR) {
    // The data never came or stopped; the control link stays for the next file.
    EndTransfer(FTP_EVENT_FAILED);
    Touch();
    return xErrorTxt("CFTP::Update: The data connection timed out");
  }
  return ControlLost("CFTP::Update: The server did not answer in time");
}
