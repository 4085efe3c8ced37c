#pragma once
// The online start: from the casino server's address to a verified TLS link with the user process
// it names, and the lobby node "InfoNode" on that link. Start blocks in its own frame loop behind
// status window 130; every failure ends in the casino's error box with its cause.
#include "corvex/core/types.h"

class CCommNode;
class CCommRemoteClient;

// Where the casino server's "UserProcess" answer points.
struct TUserProcessAddress {
  char host[256];
  XLONG port;
};

// Reads a "UserProcess" answer: the payload's text up to its first NUL must begin with
// "UserProcess"; the address is the text after the last "=" before the last ":" (1-255 bytes, no
// blank or control byte), the port the decimal number after the last ":" (1-65535). 0 for any
// other payload, which the wait ignores.
XLONG ReadUserProcessAnswer(const XUBYTE* data, XULONG size, TUserProcessAddress* out);

// The client's lobby node "InfoNode" with id `id` (the user process's port online), or null with
// the reason recorded.
CCommNode* CreateLobbyNode(XULONG id, XLONG log);

// Lets the link send what is queued, discarding what comes in, until it is flushed or fails; a
// peer that stops reading holds it for `limit` ms of the framework clock, then it is closed.
void FlushLink(CCommRemoteClient* link, XULONG limit);

class CConnect {
public:
  // Turns an answer or a connect may take.
  static constexpr XLONG WAIT_TURNS = 2000;
  // Turns spent before going on once a step is done.
  static constexpr XLONG SETTLE_TURNS = 30;
  // How long the destructor waits for the link to take what is queued, in ms.
  static constexpr XULONG FLUSH_LIMIT = 5000;

  CConnect() = default;
  ~CConnect();
  CConnect(const CConnect&) = delete;
  CConnect& operator=(const CConnect&) = delete;

  // The PEM file of the CA that the user process's certificate must chain to (copied).
  void SetCAFile(const char* file);
  // 1 when the link to the user process and the lobby node stand; 0 after the error box.
  XLONG Start(const char* host, XLONG port, XLONG commLog);

  CCommRemoteClient* GetLink() const { return link; }
  CCommNode* GetNode() const { return node; }
  // The caller takes the link and the node over; this object forgets them.
  CCommRemoteClient* TakeLink();
  CCommNode* TakeNode();
  XLONG GetState() const { return state; }
  XLONG GetUserProcessPort() const { return address.port; }
  const char* GetUserProcessHost() const { return address.host; }
  XULONG GetLatency() const { return latency; }
  // Why the last Start failed; empty after a success.
  const char* GetFailure() const { return failure; }

private:
  XLONG CreateCasinoLink();
  XLONG CreateUserProcessLink();
  XLONG Step();
  // Runs the link's connect until it stands; counts the turn. 0 once the wait is over.
  XLONG WaitConnected(XLONG next);
  // The next raw message of the link, or null (freed by the caller with delete[]).
  XUBYTE* ReadAnswer(XULONG& size);
  // Records `text` (and, when set, the framework's text before it as the cause); returns 0.
  XLONG Fail(const char* text, bool keepCause);
  void FailWith(const char* cause);
  void SetStatus(XLONG stringId);
  void DropLink();
  void ShowFailure();

  CCommRemoteClient* link = nullptr;
  CCommNode* node = nullptr;
  char caFile[512] = "casino-ca.pem";
  char host[256] = {0};
  XLONG port = 0;
  XLONG commLog = 0;
  XLONG state = 0;
  XLONG counter = 0;
  XULONG pingSent = 0;
  XULONG latency = 0;
  XLONG statusOpen = 0;
  TUserProcessAddress address{};
  char failure[768] = {0};
};
