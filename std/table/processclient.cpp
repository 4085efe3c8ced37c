/*
 * Links a table or user process to the process manager on the local host and carries text commands
 * both ways. Ticker polls the link and passes each received text to TakeText. TakeText either sets
 * a flag for a control word, or splits a packet's data strings into dataStrings and marks the
 * packet pending. GetPacket then takes the pending kind, and GetDataString walks the strings.
 * Outgoing strings collect in outgoing until SendData joins them behind a command word. A
 * file-scope pointer lets the static callbacks log each packet through the live instance.
 */
#include "std/table/processclient.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "corvex/core/error.h"
#include "corvex/platform/dbfile.h"
#include "std/table/tablealloc.h"

namespace {

// The process's link: the frame callbacks reach it through this.
CProcessClient* current = nullptr;

// Maps a received text's leading word to a packet kind. TakeText tests the entries in order and
// takes the first prefix that matches.
struct SPacketName {
  const char* prefix;
  XLONG kind;
};
const SPacketName kPackets[] = {
    {"RequestPermission", CProcessClient::PACKET_REQUEST_PERMISSION},
    {"RemoveCrashedUser", CProcessClient::PACKET_REMOVE_CRASHED_USER},
    {"ServerMsg", CProcessClient::PACKET_SERVER_MSG},
    {"RequestAnswer", CProcessClient::PACKET_REQUEST_ANSWER},
    {"RequestPending", CProcessClient::PACKET_REQUEST_PENDING},
    {"ProcessCreated", CProcessClient::PACKET_PROCESS_CREATED},
    {"ReconnectCreated", CProcessClient::PACKET_RECONNECT_CREATED},
    {"UserQuit", CProcessClient::PACKET_USER_QUIT},
};

char* CopyText(const char* text, size_t length) {
  char* copy = TableNewArray<char>(static_cast<XLONG>(length + 1));
  // A zero length copies nothing, which happens for an empty string between two separators.
  if (copy && length) memcpy(copy, text, length);
  return copy;
}

}  // namespace

void xTableMessageLog(const char* module, const char* text, XLONG length) {
  char date[16] = "", clock[16] = "";
  const time_t now = time(nullptr);
  struct tm local {};
  if (localtime_r(&now, &local)) {
    strftime(date, sizeof(date), "%Y%m%d", &local);
    strftime(clock, sizeof(clock), "%H%M%S", &local);
  }
  // The length is held to 0..LOG_TEXT so that the %.*s part fits the static line, which keeps 256
  // more bytes for date, time and module. Every call shares that one buffer.
  if (length < 0) length = 0;
  if (length > CProcessClient::LOG_TEXT) length = CProcessClient::LOG_TEXT;
  static char line[CProcessClient::LOG_TEXT + 256];
  const int n = snprintf(line, sizeof(line), "%s %s %s: %.*s\n", date, clock,
                         module && module[0] ? module : "Unknown Module", static_cast<int>(length),
                         text ? text : "");
  // snprintf returns the length it would have written; a longer line is cut to the buffer less its
  // NUL.
  if (n > 0)
    xPlatformAppendPrivate("messages.log", line,
                           static_cast<size_t>(n) < sizeof(line) ? static_cast<size_t>(n)
                                                                 : sizeof(line) - 1);
}

// The newest instance becomes the one the callbacks log through.
CProcessClient::CProcessClient() { current = this; }

CProcessClient::~CProcessClient() {
  if (link) {
    link->Disconnect();
    link->Closedown();
    delete link;
    link = nullptr;
  }
  FreeList(dataStrings);
  FreeList(outgoing);
  // The pointer is cleared only if no later instance has taken its place.
  if (current == this) current = nullptr;
}

void CProcessClient::FreeList(CLList& list) {
  // Entries are freed with delete[], so every string put in these lists must be an array
  // allocation.
  for (list.First(); list.Exists(); list.Next()) delete[] static_cast<char*>(list.Get());
  list.KillAll();
}

XLONG CProcessClient::Fail(const char* text) { return xErrorTxt(text); }

XLONG CProcessClient::Initialize(XLONG id, XLONG kind, XLONG argument) {
  link = TableNew<CCommRemoteClient>();
  if (!link) return Fail("CProcessClient::Initialize: Unable to allocate memory for CCommRemoteClient.");
  // The setup steps run in order, and the first one that fails ends Initialize with its error
  // text.
  if (!link->SetRemoteLocation("127.0.0.1", managerPort))
    return Fail("CProcessClient::Initialize: CCommRemoteClient->SetRemoteLocation returned FALSE");
  link->SetPacketTypes(1, 0);
  if (!link->SetObjName("TableProcessToServer"))
    return Fail("CProcessClient::Initialize: CCommRemoteClient->SetObjName returned FALSE");
  if (!link->SetLogFileName("CommServer.LOG"))
    return Fail("CProcessClient::Initialize: CCommRemoteClient->SetLogFileName returned FALSE");
  link->SetLog(0);
  if (!link->Startup())
    return Fail("CProcessClient::Initialize: CCommRemoteClient->Startup returned FALSE");
  if (!link->Connect()) return Fail("CProcessClient::Initialize: Unable to send connect request.");
  if (!link->BlockedConnectHandler(2000))
    return Fail("CProcessClient::Initialize: CCommRemoteClient->BlockedConnectHandler returned "
                "FALSE.");
  if (!link->IsConnected())
    return Fail("CProcessClient::Initialize: Unable to connect to processmanager.");
  // The ids are stored before SendIDToManager, which reads them. The callbacks are set only after
  // the id has been sent.
  processId = id;
  idKind = kind;
  logArgument = argument;
  if (!SendIDToManager()) return 0;
  link->SetPacketCallbackSend(&SendPacketCallback);
  link->SetPacketCallbackRecv(&RecvPacketCallback);
  return 1;
}

XLONG CProcessClient::SendIDToManager() {
  char text[64];
  // The NUL is sent as well (n + 1 bytes): process 7 of the user kind sends "UserProcessID:7" in
  // 16 bytes.
  const int n = snprintf(text, sizeof(text),
                         idKind == ID_USER_PROCESS ? "UserProcessID:%d" : "TableProcessID:%d",
                         static_cast<int>(processId));
  if (!link || n <= 0 || !link->SendRawData(text, static_cast<XULONG>(n) + 1))
    return Fail("CProcessClient::SendIDToManager: Unable to Send data to ProcessManager.");
  return 1;
}

XLONG CProcessClient::Ticker() {
  if (!link) return 1;
  // A handler failure or a dropped link clears running; a control word can clear it too.
  if (!link->NonBlockedHandler()) {
    running = 0;
    return Fail("CProcessClient::Ticker:  CCommRemoteClient->NonBlockedHandler returned FALSE.");
  }
  if (!link->IsConnected()) running = 0;
  XUBYTE* data = nullptr;
  XULONG size = 0;
  // At most one packet is taken per tick, and its buffer is freed after TakeText.
  if (link->NumRecvQuePackets() > 0 && link->RecvRawData(data, size)) {
    TakeText(data, size);
    delete[] data;
  }
  return 1;
}

XLONG CProcessClient::TakeText(const XUBYTE* data, XULONG size) {
  const char* text = reinterpret_cast<const char*>(data);
  // The text ends at its NUL or at the end of what came, whichever is first.
  const void* nul = memchr(text, 0, size);
  const size_t length = nul ? static_cast<size_t>(static_cast<const char*>(nul) - text) : size;
  struct SCommand {
    const char* word;
    XLONG* flag;
    XLONG value;
  };
  XLONG reply = 0;
  // Control words must match the whole text. Because reply is local, only ReplyWithID answers with
  // the id; the other two words set members.
  const SCommand commands[] = {{"ReplyWithID", &reply, 1},
                               {"DieYouBastard", &running, 0},
                               {"IncomingClient", &incomingClient, 1}};
  for (const SCommand& c : commands) {
    if (length != strlen(c.word) || memcmp(text, c.word, length) != 0) continue;
    *c.flag = c.value;
    return reply ? SendIDToManager() : 1;
  }
  for (const SPacketName& p : kPackets) {
    const size_t word = strlen(p.prefix);
    if (length < word || memcmp(text, p.prefix, word) != 0) continue;
    // A packet that arrives before GetPacket has taken the earlier one is refused, and the earlier
    // packet's strings stay.
    if (pendingKind != PACKET_NONE)
      return Fail("CProcessClient::GetPacket: Packet pending, unable to receive packet");
    FreeList(dataStrings);
    readStarted = false;
    // The data strings begin one character after the command word.
    size_t at = word + 1;
    // Strings are split at SEPARATOR, and any past MAX_DATA_STRINGS are dropped. With S as the
    // separator, "ServerMsgSaSb" gives "a" and "b". A trailing S adds nothing, because at then
    // equals length, but two S in a row give an empty string.
    while (at < length && dataStrings.GetNumNodes() < MAX_DATA_STRINGS) {
      const void* sep = memchr(text + at, SEPARATOR, length - at);
      const size_t end = sep ? static_cast<size_t>(static_cast<const char*>(sep) - text) : length;
      char* copy = CopyText(text + at, end - at);
      // When a copy fails, the list is emptied and no packet is marked pending.
      if (!copy || !dataStrings.InsertLast(copy)) {
        delete[] copy;
        FreeList(dataStrings);
        return Fail("CProcessClient::GetPacket: No memory for a data string");
      }
      at = end + 1;
    }
    pendingKind = p.kind;
    return 1;
  }
  return 1;
}

XLONG CProcessClient::GetPacket() {
  // Taking the kind frees the slot for the next packet; its strings stay readable until that
  // packet arrives.
  const XLONG kind = pendingKind;
  pendingKind = PACKET_NONE;
  return kind;
}

const char* CProcessClient::GetDataString() {
  // The first call after a packet moves to the first string and later calls step on; null marks
  // the end.
  if (!readStarted) {
    readStarted = true;
    if (!dataStrings.First()) return nullptr;
  } else if (!dataStrings.Exists() || !dataStrings.Next()) {
    return nullptr;
  }
  return static_cast<const char*>(dataStrings.Get());
}

XLONG CProcessClient::AddDataString(const char* text) {
  char* copy = CopyText(text ? text : "", text ? strlen(text) : 0);
  if (!copy || !outgoing.InsertLast(copy)) {
    delete[] copy;
    return Fail("CProcessClient::AddDataString: No memory for a data string");
  }
  return 1;
}

void CProcessClient::ClearDataStrings() { FreeList(outgoing); }

XLONG CProcessClient::SendData(const char* command) {
  if (!command) return Fail("CProcessClient::SendData: command is NULL.");
  // There is room for the command, one separator after each part and the final NUL. "Bet" with "5"
  // and "10" needs 5 + 2 + 3 = 10 bytes.
  size_t size = strlen(command) + 2;
  for (outgoing.First(); outgoing.Exists(); outgoing.Next())
    size += strlen(static_cast<char*>(outgoing.Get())) + 1;
  char* message = TableNewArray<char>(static_cast<XLONG>(size));
  if (!message) {
    // Outgoing strings are dropped on every path, so a failed send does not carry them into the
    // next command.
    ClearDataStrings();
    return Fail("CProcessClient::SendData: Unable to allocate memory for message to server");
  }
  size_t at = strlen(command);
  memcpy(message, command, at);
  message[at++] = static_cast<char>(SEPARATOR);
  for (outgoing.First(); outgoing.Exists(); outgoing.Next()) {
    const char* s = static_cast<char*>(outgoing.Get());
    memcpy(message + at, s, strlen(s));
    at += strlen(s);
    message[at++] = static_cast<char>(SEPARATOR);
  }
  message[at++] = 0;
  ClearDataStrings();
  // at counts the NUL, so the manager receives it as well.
  const XLONG sent = link && link->SendRawData(message, static_cast<XULONG>(at));
  delete[] message;
  if (!sent)
    return Fail("CProcessClient::SendData: Unable to Send data to ProcessManager. "
                "(CCommRemoteClient->SendRawData returned FALSE)");
  return 1;
}

void CProcessClient::LogPacket(SXPacket* packet, bool sent, const char* side) {
  char module[64];
  // The module reads "TableId >> 12" for a sent packet and "TableId << 12" for a received one.
  snprintf(module, sizeof(module), "TableId %s %" PRIu32, sent ? ">>" : "<<",
           static_cast<XULONG>(processId));
  XUBYTE type = 0;
  packet->GetPacketType(type);
  XULONG size = 0;
  packet->GetPacketSize(size);
  char text[LOG_TEXT + 128];
  if (type == PACKET_TYPE_RAW) {
    XUBYTE* data = nullptr;
    packet->GetDataPtr(data);
    // Raw data follows the fixed header. The part shown ends at its first NUL, or after LOG_TEXT
    // bytes when it has none.
    const XULONG length = size > SXPacket::HEADER_SIZE ? size - SXPacket::HEADER_SIZE : 0;
    const void* nul = data ? memchr(data, 0, length) : nullptr;
    const int shown = static_cast<int>(
        nul ? static_cast<const XUBYTE*>(nul) - data : (length < LOG_TEXT ? length : LOG_TEXT));
    const int n = snprintf(text, sizeof(text), "Data: %.*s", shown,
                           data ? reinterpret_cast<const char*>(data) : "");
    xTableMessageLog(module, text, n);
    return;
  }
  if (type != PACKET_TYPE_CNODE) return;
  SXPacketCNode* node = static_cast<SXPacketCNode*>(packet);
  XULONG id = 0, session = 0;
  XUBYTE* data = nullptr;
  char error[128];
  // The first accessor that fails names the missing field; a node without a name is reported as
  // missing nodeDataPtr.
  const char* missing = !node->GetNodeId(id)                 ? "nodeId"
                        : !node->GetNodeSessionIndex(session) ? "nodeSessionIndex"
                        : !node->GetNodeDataPtr(data)         ? "nodeDataPtr"
                                                              : nullptr;
  const char* name = missing ? nullptr : node->GetNodeName();
  if (missing || !name) {
    snprintf(error, sizeof(error), "CProcessClient::%s Unable to extract %s", side,
             missing ? missing : "nodeDataPtr");
    xErrorTxt(error);
    return;
  }
  XULONG header = 0;
  node->GetFullNodeHeaderSize(header);
  const XULONG length = size > header ? size - header : 0;
  const void* nul = memchr(data, 0, length);
  const int shown = static_cast<int>(
      nul ? static_cast<const XUBYTE*>(nul) - data : (length < LOG_TEXT ? length : LOG_TEXT));
  const int n = snprintf(text, sizeof(text), "Name: %s Id: %" PRIu32 " Session: %" PRIu32
                         " Data: %.*s", name, id, session, shown,
                         reinterpret_cast<const char*>(data));
  xTableMessageLog(module, text, n);
}

XLONG CProcessClient::SendPacketCallback(SXPacket* packet, SXPacketCNode*, XLONG& keep) {
  // Both callbacks set keep to 1 and return 1 whatever happens, and they log nothing while no
  // instance is live.
  keep = 1;
  if (current) current->LogPacket(packet, true, "SendPacketCallback");
  return 1;
}

XLONG CProcessClient::RecvPacketCallback(SXPacket* packet, SXPacketCNode*, XLONG& keep) {
  keep = 1;
  if (current) current->LogPacket(packet, false, "RecvPacketCallback");
  return 1;
}
