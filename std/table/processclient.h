#pragma once
// A hosted table's link to the table-process manager on the same machine: a plain TCP link to
// 127.0.0.1 carrying short raw texts, a command word followed by data strings, each closed by
// the byte 0xA3. Every packet on the link is also appended to "messages.log".
#include "corvex/comm/commclient.h"
#include "corvex/core/llist.h"
#include "corvex/core/types.h"

class CProcessClient {
public:
  enum : XLONG {
    PACKET_NONE = -1,
    PACKET_REQUEST_PERMISSION = 0,
    PACKET_REMOVE_CRASHED_USER,
    PACKET_SERVER_MSG,
    PACKET_REQUEST_ANSWER,
    PACKET_REQUEST_PENDING,
    PACKET_PROCESS_CREATED,
    PACKET_RECONNECT_CREATED,
    PACKET_USER_QUIT,
  };
  enum : XLONG { ID_USER_PROCESS = 0, ID_TABLE_PROCESS = 1 };
  static constexpr XLONG DEFAULT_PORT = 16350;
  static constexpr XUBYTE SEPARATOR = 0xA3;
  // Data strings of one received packet at most; the rest are dropped.
  static constexpr XLONG MAX_DATA_STRINGS = 64;
  // Text of one message-log line at most.
  static constexpr XLONG LOG_TEXT = 16 * 1024;

  CProcessClient();
  ~CProcessClient();
  CProcessClient(const CProcessClient&) = delete;
  CProcessClient& operator=(const CProcessClient&) = delete;

  // The manager's port on 127.0.0.1 (before Initialize).
  void SetPort(XLONG port) { managerPort = port; }
  XLONG Initialize(XLONG processId, XLONG idKind, XLONG logArgument);
  XLONG SendIDToManager();
  // One turn of the link: sends and receives, then takes one received text.
  XLONG Ticker();
  XLONG IsRunning() const { return running; }
  XLONG HasIncomingClient() const { return incomingClient; }
  // The kind of the packet received last (PACKET_NONE when none waits); taking it clears it.
  XLONG GetPacket();
  // The received packet's next data string, or null.
  const char* GetDataString();
  XLONG AddDataString(const char* text);
  void ClearDataStrings();
  XLONG SendData(const char* command);
  CCommRemoteClient* GetLink() const { return link; }

  // Takes one received raw text of `size` bytes: a packet, a raw command, or nothing.
  XLONG TakeText(const XUBYTE* data, XULONG size);

private:
  static XLONG SendPacketCallback(SXPacket* packet, SXPacketCNode* node, XLONG& keep);
  static XLONG RecvPacketCallback(SXPacket* packet, SXPacketCNode* node, XLONG& keep);
  // One line of "messages.log" for a frame; `sent` says which way it went.
  void LogPacket(SXPacket* packet, bool sent, const char* side);
  XLONG Fail(const char* text);
  void FreeList(CLList& list);

  CCommRemoteClient* link = nullptr;
  XLONG managerPort = DEFAULT_PORT;
  XLONG incomingClient = 0;
  XLONG processId = 0;
  XLONG idKind = ID_TABLE_PROCESS;
  XLONG running = 1;
  XLONG logArgument = 0;
  XLONG pendingKind = PACKET_NONE;
  CLList dataStrings;  // char*, owned
  CLList outgoing;     // char*, owned
  bool readStarted = false;
};

// One line of "messages.log": the local date and time, the module text ("Unknown Module" when
// empty) and the message, cut at `LOG_TEXT` characters.
void xTableMessageLog(const char* module, const char* text, XLONG length);
