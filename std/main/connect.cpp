// The online start: casino server, its answer, the TLS link to the user process, the echo and the
// lobby node.
#include "std/main/connect.h"

#include <cstdio>
#include <cstring>

#include "corvex/comm/commclient.h"
#include "corvex/comm/commnode.h"
#include "corvex/core/error.h"
#include "corvex/core/file.h"
#include "corvex/core/frameloop.h"
#include "corvex/core/timing.h"
#include "corvex/core/xstring.h"
#include "std/main/clientui.h"

namespace {

// Window 130 of the program's container with its text control 104, and the string resources shown
// in it during the start.
constexpr XLONG kStatusWindow = 130;
constexpr XLONG kStatusText = 104;
constexpr XLONG kConnecting = 10200;
constexpr XLONG kAsking = 10201;
constexpr XLONG kMeasuring = 10202;
constexpr XLONG kFailedTitle = 10203;
constexpr XLONG kFailedText = 10204;
constexpr XLONG kSecuring = 10205;
// Final states of Step; Start's loop ends on either.
constexpr XLONG kFailed = 12;
constexpr XLONG kDone = 13;

// Requests sent with their NUL, so "PingPong" goes as 9 bytes.
const char kRequestUserProcess[] = "RequestUserProcess";
const char kPingPong[] = "PingPong";
const char kRequestNode[] = "RequestNode";
// Prefix an answer must begin with.
const char kAnswerName[] = "UserProcess";

// Never null, so it can go straight into a %s.
const char* RecordedText() {
  CErrorBase* e = xGetErrorObject();
  const char* text = e ? e->GetError(nullptr) : nullptr;
  return text ? text : "";
}

XLONG SendText(CCommRemoteClient* link, const char* text) {
  return link->SendRawData(text, static_cast<XULONG>(strlen(text) + 1));
}

}  // namespace

// The text ends at its first NUL or at size. Both searches run backwards from the end, so
// "UserProcess=h:1:2" gives host "h:1" and port 2, and "UserProcess=host:4000" gives "host" and
// 4000.
XLONG ReadUserProcessAnswer(const XUBYTE* data, XULONG size, TUserProcessAddress* out) {
  if (!data || !out) return 0;
  const char* text = reinterpret_cast<const char*>(data);
  const void* nul = memchr(data, 0, size);
  const size_t length = nul ? static_cast<size_t>(static_cast<const XUBYTE*>(nul) - data) : size;
  const size_t nameSize = sizeof(kAnswerName) - 1;
  if (length < nameSize || memcmp(text, kAnswerName, nameSize) != 0) return 0;
  // The address runs from the last "=" to the last ":"; the port follows that ":".
  size_t colon = length;
  while (colon > nameSize && text[colon - 1] != ':') colon--;
  // No ':' after the prefix.
  if (colon == nameSize) return 0;
  // colon now indexes the ':' itself, and equals ends just past the last '=' before it.
  colon--;
  size_t equals = colon;
  while (equals > nameSize && text[equals - 1] != '=') equals--;
  if (equals == nameSize) return 0;
  const size_t hostSize = colon - equals;
  // The host must leave room for its NUL in out->host.
  if (hostSize < 1 || hostSize >= sizeof(out->host)) return 0;
  for (size_t i = equals; i < colon; i++)
    if (static_cast<XUBYTE>(text[i]) <= ' ' || text[i] == 0x7F) return 0;
  const size_t digits = length - colon - 1;
  // At most five digits, so the sum cannot overflow before the range check: "70000" passes here
  // and fails below.
  if (digits < 1 || digits > 5) return 0;
  XLONG port = 0;
  for (size_t i = colon + 1; i < length; i++) {
    if (text[i] < '0' || text[i] > '9') return 0;
    port = port * 10 + (text[i] - '0');
  }
  if (port < 1 || port > 65535) return 0;
  // out is written only once every check has passed.
  memcpy(out->host, text + equals, hostSize);
  out->host[hostSize] = 0;
  out->port = port;
  return 1;
}

CCommNode* CreateLobbyNode(XULONG id, XLONG log) {
  CCommNode* node = new CCommNode;
  if (!node) {
    xErrorTxt("CreateLobbyNode: Out of memory");
    return nullptr;
  }
  const char* failure = nullptr;
  // A failed log name does not stop SetLog and SetId; each later step runs only while nothing has
  // failed.
  if (!node->SetLogFileName("INFONODE.LOG"))
    failure = "CConnect::CreateMyNode: (casinoserver connection) SetLogFileName failed.";
  node->SetLog(log);
  node->SetId(id);
  if (!failure && !node->SetName("InfoNode"))
    failure = "CConnect::CreateMyNode: (casinoserver connection) SetName failed.";
  if (!failure && !node->SetObjName("ClientInfoNode"))
    failure = "CConnect::CreateMyNode: (casinoserver connection) SetObjName failed.";
  if (!failure && !node->InitCommNode(CNODE_CLIENT))
    failure = "CConnect::CreateMyNode: (casinoserver connection) InitCommNode failed.";
  if (!failure) return node;
  char text[CErrorBase::TEXT_SIZE];
  // The first failing step's text is joined with the recorded error, truncated to the error
  // object's text size; the caller owns the node only on success.
  snprintf(text, sizeof(text), "%s %s", failure, RecordedText());
  delete node;
  xErrorTxt(text);
  return nullptr;
}

// Pumps the link until it is flushed, disconnected or its handler fails, discarding every packet
// received; after `limit` ms it disconnects.
void FlushLink(CCommRemoteClient* link, XULONG limit) {
  if (!link) return;
  const XULONG start = xGetTime();
  while (link->IsConnected() && !link->IsFlushed()) {
    if (!link->NonBlockedHandler()) break;
    XUBYTE* data = nullptr;
    XULONG size = 0;
    while (link->RecvRawData(data, size)) delete[] data;
    xHandler();
    if (xTimeDiff(start, xGetTime()) >= limit) {
      link->Disconnect();
      break;
    }
  }
}

// A link or node taken by TakeLink or TakeNode is null here, so only what the start left behind is
// closed, the link after at most FLUSH_LIMIT of flushing.
CConnect::~CConnect() {
  if (statusOpen)
    if (CClientUi* ui = GetClientUi()) ui->CloseDialog(kStatusWindow);
  if (node) node->ExitCommNode();
  delete node;
  if (!link) return;
  FlushLink(link, FLUSH_LIMIT);
  DropLink();
}

void CConnect::SetCAFile(const char* file) { xStrncpy(caFile, file ? file : "", sizeof(caFile) - 1); }

// Passes ownership to the caller, so the destructor neither flushes nor deletes it.
CCommRemoteClient* CConnect::TakeLink() {
  CCommRemoteClient* taken = link;
  link = nullptr;
  return taken;
}

CCommNode* CConnect::TakeNode() {
  CCommNode* taken = node;
  node = nullptr;
  return taken;
}

void CConnect::DropLink() {
  if (!link) return;
  if (link->IsConnected()) link->Disconnect();
  delete link;
  link = nullptr;
}

// Records the text, with the recorded error appended when keepCause is set, and returns 0 so
// creators can return it directly; the state is left to the caller.
XLONG CConnect::Fail(const char* text, bool keepCause) {
  if (keepCause)
    snprintf(failure, sizeof(failure), "%s %s", text, RecordedText());
  else
    xStrncpy(failure, text, sizeof(failure) - 1);
  xErrorTxt(failure);
  return 0;
}

// Unlike Fail, also ends the start by setting the failed state.
void CConnect::FailWith(const char* cause) {
  xStrncpy(failure, cause, sizeof(failure) - 1);
  xErrorTxt(failure);
  state = kFailed;
}

// Nothing happens unless Start opened the status window; a missing string shows empty text.
void CConnect::SetStatus(XLONG stringId) {
  CClientUi* ui = GetClientUi();
  if (!ui || !statusOpen) return;
  const char* text = ui->GetString(stringId);
  ui->SetDialogText(kStatusWindow, kStatusText, text ? text : "");
}

// The casino link runs without acknowledgements or encryption; on failure `link` stays set and
// Start drops it.
XLONG CConnect::CreateCasinoLink() {
  link = new CCommRemoteClient;
  if (!link) return Fail("CConnect::CreateMyConnection: Out of memory", false);
  if (!link->SetLogFileName("COMM.LOG"))
    return Fail("CConnect::CreateMyConnection: (casinoserver connection) SetLogFileName failed.",
                true);
  link->SetLog(0);
  if (!link->SetRemoteLocation(host, port))
    return Fail(
        "CConnect::CreateMyConnection: (casinoserver connection) SetRemoteLocation failed.", true);
  link->SetInAckMode(0);
  link->SetOutAckMode(0);
  link->SetPacketTypes(1, 0);
  if (!link->SetObjName("ClientCommToServer"))
    return Fail("CConnect::CreateMyConnection: (casinoserver connection) SetObjName failed.",
                true);
  if (!link->Startup())
    return Fail("CConnect::CreateMyConnection: (casinoserver connection) Startup failed.", true);
  if (!link->Connect())
    return Fail("CConnect::CreateMyConnection: (casinoserver connection) Connect failed.", true);
  return 1;
}

// Unlike the casino link, packet types (1, 1) and encryption verified against caFile.
XLONG CConnect::CreateUserProcessLink() {
  link = new CCommRemoteClient;
  if (!link) return Fail("CConnect::Start: Out of memory", false);
  if (!link->SetRemoteLocation(address.host, address.port))
    return Fail("CConnect::Start: Unable to set remote internet location.", true);
  if (!link->SetObjName("ClientCommToUserProcess"))
    return Fail("CConnect::Start: Unable to set object name.", true);
  link->SetPacketTypes(1, 1);
  if (!link->SetLogFileName("COMM2.LOG"))
    return Fail("CConnect::Start: Unable to set logfile name.", true);
  link->SetLog(0);
  // The user process proves who it is: its certificate must chain to the casino's CA and name
  // the address dialled.
  if (!caFile[0] || !xFileExists(caFile)) {
    char text[700];
    snprintf(text, sizeof(text),
             "CConnect::Start: Unable to set encryption. No CA file \"%s\" to verify the user "
             "process with.",
             caFile);
    return Fail(text, false);
  }
  // Both the encryption and its CA file must be accepted before Startup.
  if (!link->SetEncryption(1) || !link->SetEncryptionCAFile(caFile))
    return Fail("CConnect::Start: Unable to set encryption.", true);
  if (!link->Startup())
    return Fail("CConnect::Start: (userprocess connection) Unable to call Startup.", true);
  if (!link->Connect())
    return Fail("CConnect::Start: (userprocess connection) Unable to call Connect.", true);
  return 1;
}

// One handler pass, then at most one packet; the caller deletes[] it. Null when the handler fails
// or nothing has arrived.
XUBYTE* CConnect::ReadAnswer(XULONG& size) {
  if (!link->NonBlockedHandler()) return nullptr;
  XUBYTE* data = nullptr;
  size = 0;
  return link->RecvRawData(data, size) ? data : nullptr;
}

// Once connected, the state moves to `next` only after SETTLE_TURNS more calls; while not
// connected, WAIT_TURNS calls are allowed. Both share `counter`, which callers reset.
XLONG CConnect::WaitConnected(XLONG next) {
  if (link->IsConnected()) {
    if (++counter > SETTLE_TURNS) state = next;
    return 1;
  }
  if (!link->NonBlockedConnectHandler() && !link->IsConnected()) {
    // A refused connect or a certificate that does not verify: nothing was sent.
    char text[700];
    snprintf(text, sizeof(text), "CConnect::Start: The connection was refused: %s",
             link->GetLinkError()[0] ? link->GetLinkError() : RecordedText());
    FailWith(text);
    return 0;
  }
  if (++counter > WAIT_TURNS) {
    FailWith("CConnect::Start: No connection within the time allowed.");
    return 0;
  }
  return 1;
}

// Advances the start by one state per call: 1-4 reach the casino server and read its answer, 6
// then 5 wait for the user process, 7-8 measure the echo, 9-11 ask for the lobby node and settle.
// 1 means go on, 0 failure.
XLONG CConnect::Step() {
  switch (state) {
    case 1:
      SetStatus(kConnecting);
      counter = 0;
      state = 2;
      return 1;
    case 2:
      return WaitConnected(3);
    case 3:
      SetStatus(kAsking);
      counter = 0;
      if (!SendText(link, kRequestUserProcess)) {
        FailWith("CConnect::Start: Unable to ask the casino server for a user process.");
        return 0;
      }
      state = 4;
      return 1;
    case 4: {
      XULONG size = 0;
      XUBYTE* answer = ReadAnswer(size);
      // Each call reads at most one packet; one that is not a valid answer is discarded and the
      // wait goes on.
      const XLONG taken = answer && ReadUserProcessAnswer(answer, size, &address);
      delete[] answer;
      if (taken) {
        // `link` holds one connection, so the casino link is dropped before the user-process link
        // replaces it.
        DropLink();
        if (!CreateUserProcessLink()) {
          state = kFailed;
          return 0;
        }
        SetStatus(kSecuring);
        counter = 0;
        state = 6;
        return 1;
      }
      if (!link->IsConnected()) {
        char text[700];
        snprintf(text, sizeof(text), "CConnect::Start: The casino server closed the link: %s",
                 link->GetLinkError());
        FailWith(text);
        return 0;
      }
      if (++counter >= WAIT_TURNS) {
        FailWith("CConnect::Start: The casino server named no user process.");
        return 0;
      }
      return 1;
    }
    // Entered from 6, after its settling turns.
    case 5:
      return WaitConnected(7);
    case 6:
      if (++counter > SETTLE_TURNS) state = 5;
      return 1;
    case 7:
      SetStatus(kMeasuring);
      counter = 0;
      // Taken before sending, so the latency includes the send.
      pingSent = xGetTime();
      if (!SendText(link, kPingPong)) {
        FailWith("CConnect::Start: Unable to send to the user process.");
        return 0;
      }
      state = 8;
      return 1;
    case 8: {
      XULONG size = 0;
      XUBYTE* answer = ReadAnswer(size);
      // Only the first 8 bytes are compared; the echoed NUL is not required.
      const bool echo = answer && size >= 8 && memcmp(answer, kPingPong, 8) == 0;
      delete[] answer;
      if (echo) {
        latency = xTimeDiff(pingSent, xGetTime());
        dprintf("CConnect: latency %lu ms\n", static_cast<unsigned long>(latency));
        state = 9;
        return 1;
      }
      if (!link->IsConnected()) {
        char text[700];
        snprintf(text, sizeof(text), "CConnect::Start: The user process closed the link: %s",
                 link->GetLinkError());
        FailWith(text);
        return 0;
      }
      if (++counter >= WAIT_TURNS) {
        FailWith("CConnect::Start: The user process did not answer.");
        return 0;
      }
      return 1;
    }
    case 9:
      if (++counter > SETTLE_TURNS) state = 10;
      return 1;
    case 10:
      if (!SendText(link, kRequestNode)) {
        FailWith("CConnect::Start: Unable to ask the user process for the lobby node.");
        return 0;
      }
      // The node's id is the user process's port.
      node = CreateLobbyNode(static_cast<XULONG>(address.port), commLog);
      if (!node) {
        // Joins the node's creation error to the start's prefix.
        Fail("CConnect::Start:", true);
        state = kFailed;
        return 0;
      }
      state = 11;
      return 1;
    case 11:
      if (++counter > SETTLE_TURNS) state = kDone;
      return 1;
    // Any state outside the table fails.
    default:
      state = kFailed;
      return 0;
  }
}

void CConnect::ShowFailure() {
  CClientUi* ui = GetClientUi();
  const char* title = ui ? ui->GetString(kFailedTitle) : nullptr;
  const char* words = ui ? ui->GetString(kFailedText) : nullptr;
  char text[1024];
  // The localized text, a blank line, then the recorded cause.
  snprintf(text, sizeof(text), "%s\n\n%s", words ? words : "", failure);
  // Without a holder or box, returns at once.
  if (!ShowMessageBox(title ? title : "", text, 0)) return;
  // Waits until the box closes, the frame handler returns non-zero or the user asks to quit.
  while (IsMessageBoxOpen())
    if (xHandler() != 0 || xDoUserWantToQuit()) break;
}

// Resets the per-run fields, then runs Step with a frame handler pass each turn. On 1 the link and
// node wait for TakeLink and TakeNode; on 0 the link is dropped and the failure shown.
XLONG CConnect::Start(const char* casinoHost, XLONG casinoPort, XLONG log) {
  xStrncpy(host, casinoHost ? casinoHost : "", sizeof(host) - 1);
  port = casinoPort;
  commLog = log;
  failure[0] = 0;
  address = TUserProcessAddress{};
  state = 1;
  // The status window is optional: without a holder or dialog the start runs silently.
  if (CClientUi* ui = GetClientUi(); ui && ui->OpenDialog(kStatusWindow)) {
    statusOpen = 1;
    ui->SetDialogText(kStatusWindow, kStatusText, "");
  }
  // A failed casino link skips the loop straight to the failure path.
  if (!CreateCasinoLink()) state = kFailed;
  while (state != kFailed && state != kDone) {
    xHandler();
    Step();
  }
  if (statusOpen) {
    if (CClientUi* ui = GetClientUi()) ui->CloseDialog(kStatusWindow);
    statusOpen = 0;
  }
  if (state == kDone) return 1;
  const char* recorded = failure[0] ? failure : "CConnect::Start failed";
  // Copied before ShowFailure can change the error object.
  char kept[sizeof(failure)] = {0};
  xStrncpy(kept, recorded, sizeof(kept) - 1);
  DropLink();
  ShowFailure();
  // The box's loop may have overwritten the error object; the cause is what the caller reads.
  xErrorTxt(kept);
  return 0;
}
