// The TCP client: dials any host, plain or TLS (verified against the owner's CA file), or takes
// over a socket that a listener accepted. Any failed turn closes and unregisters the link.
#include "corvex/comm/commclient.h"
#include "corvex/comm/commserver.h"
#include "corvex/comm/connect.h"
#include "corvex/core/error.h"
#include "corvex/core/xstring.h"

namespace {
// The link error recorded when Handler finds the peer closed the link in an orderly way.
const char kPeerClosed[] = "The peer closed the link";
}  // namespace

CCommRemoteClient::CCommRemoteClient() : encryption(0), caFile(nullptr), handshakeTimeout(0) {
  connected = 0;
}

CCommRemoteClient::~CCommRemoteClient() {
  // An open descriptor would outlive the object.
  if (link.sock != INVALID_SOCKET) xDisconnectSocket(link.sock, connected, link.cryptData);
  // After the socket, the transfer state and queues are cleared. Closedown then releases the
  // socket layer and the crypt record.
  link.ResetTransfer();
  EmptyQues();
  Closedown();
  delete[] caFile;
}

XLONG CCommRemoteClient::Startup() {
  // Any crypt record left from an earlier startup is freed before xStartupSockets fills
  // link.cryptData anew.
  xFreeEncryption(link.cryptData);
  if (!xStartupSockets(link.startupCode, 1, link.cryptData))
    return Fail("CCommRemoteClient::Startup: xStartupSockets returned FALSE");
  LogData(">Startup<", nullptr, 0);
  return 1;
}

XLONG CCommRemoteClient::Closedown() {
  const XLONG r = xClosedownSockets(link.startupCode, link.cryptData);
  // The pointer is cleared whether or not closedown succeeded, since xClosedownSockets was given
  // the record.
  link.cryptData = nullptr;
  if (!r) return Fail("CCommRemoteClient::Startup: xClosedownSockets function failed");
  LogData(">Closedown<", nullptr, 0);
  return 1;
}

XLONG CCommRemoteClient::SetEncryptData(SCryptData* cryptData) {
  // The client takes the given record and frees its old one, unless the same record is passed
  // again.
  if (cryptData != link.cryptData) xFreeEncryption(link.cryptData);
  link.cryptData = cryptData;
  return 1;
}

XLONG CCommRemoteClient::SetEncryptionCAFile(const char* file) {
  // The copy is made before the old name is freed, so a failed allocation keeps the old CA file. A
  // null file clears it.
  char* copy = file ? xStrDup(file) : nullptr;
  if (file && !copy)
    return Fail("CCommRemoteClient::SetEncryptionCAFile: Unable to allocate memory");
  delete[] caFile;
  caFile = copy;
  return 1;
}

XLONG CCommRemoteClient::EmptyQues() {
  FreeQueues();
  return 1;
}

XLONG CCommRemoteClient::Connect() {
  if (!link.startupCode)
    return Fail("CCommRemoteClient::Connect: startupCode is zero, this object is not initialized");
  // This guards the XUWORD cast below: 70000 would otherwise dial port 4464 (70000 − 65536).
  if (port > 65535) return Fail("CCommRemoteServer::Connect: port is invalid (>65525)");
  // A reconnect starts clean: nothing of the last link is sent or read on this one.
  ResetLink(link);
  if (!link.cryptData) return Fail("CCommRemoteClient::Connect: No crypt record");
  // The timeout is copied into the crypt record on each connect, so a change made between
  // reconnects takes effect.
  link.cryptData->handshakeTimeout = handshakeTimeout;
  // With encryption 1, a given CA file is set first, then client encryption; either failure fails
  // Connect. Any other value dials in plain.
  if (encryption == 1 && ((caFile && !xSetEncryptionCAFile(link.cryptData, caFile)) ||
                          !xSetClientEncryption(link.cryptData)))
    return Fail("CCommRemoteClient::Connect: xSetClientEncryption returned FALSE");
  // This only starts the dial. BlockedConnectHandler or NonBlockedConnectHandler finishes it.
  if (!xConnectSocket(host, static_cast<XUWORD>(port), link.sock, link.addr, link.cryptData))
    return Fail("CCommRemoteClient::Connect: xConnectSocket returned FALSE");
  return 1;
}

XLONG CCommRemoteClient::ConnectStep(XLONG stepResult, const char* stepFailure) {
  // The owner reads why the socket layer gave up (a certificate's verify result, a refusal) as
  // the link's error.
  if (!stepResult) {
    NoteLinkError();
    return Fail(stepFailure);
  }
  // The dial is still in progress: 1 tells the caller to run the connect handler again.
  if (!connected) return 1;
  // Registration happens once, on the turn that finds the link connected. If it fails, the socket
  // is closed and the object unregistered.
  if (!ConnectInit()) {
    ConnectExit();
    return Fail("CCommRemoteClient::BlockedConnectHandler: ConnectInit failed");
  }
  return 1;
}

XLONG CCommRemoteClient::BlockedConnectHandler(XLONG timeout) {
  if (!link.startupCode)
    return Fail(
        "CCommRemoteClient::BlockedConnectHandler: startupCode is zero, this object is not "
        "connected");
  // Without a socket (Connect not called, or failed), 0 is returned with no text.
  if (link.sock == INVALID_SOCKET) return 0;
  if (connected)
    return Fail(
        "CCommRemoteClient::BlockedConnectHandler: connected is TRUE, this object is already "
        "connected");
  return ConnectStep(
      xBlockedConnectHandler(link.sock, connected, timeout, link.cryptData),
      "CCommRemoteClient::BlockedConnectHandler: xBlockedConnectHandler returned FALSE");
}

XLONG CCommRemoteClient::NonBlockedConnectHandler() {
  if (!link.startupCode)
    return Fail(
        "CCommRemoteClient::NonBlockedConnectHandler: startupCode is zero, this object is not "
        "initialized");
  if (link.sock == INVALID_SOCKET) return 0;
  if (connected)
    return Fail(
        "CCommRemoteClient::NonBlockedConnectHandler: connected is TRUE, this object is already "
        "connected");
  return ConnectStep(
      xNonBlockedConnectHandler(link.sock, connected, link.cryptData),
      "CCommRemoteClient::NonBlockedConnectHandler: xNonBlockedConnectHandler returned FALSE");
}

XLONG CCommRemoteClient::ConnectInit() {
  if (!RegisterRemoteClient())
    return Fail("CCommRemoteClient::Startup: RegisterRemoteClient function failed");
  LogData(">ConnectInit<", nullptr, 0);
  return 1;
}

XLONG CCommRemoteClient::ConnectExit() {
  xDisconnectSocket(link.sock, connected, link.cryptData);
  UnRegisterRemoteClient();
  LogData(">ConnectExit<", nullptr, 0);
  return 1;
}

XLONG CCommRemoteClient::Disconnect() {
  if (!link.startupCode)
    return Fail(
        "CCommRemoteClient::Disconnect: startupCode is zero, this object is not initialized");
  if (connected != 1)
    return Fail(
        "CCommRemoteClient::Disconnect: connected is not TRUE, this object is not connected");
  xDisconnectSocket(link.sock, connected, link.cryptData);
  // xDisconnectSocket is expected to clear `connected`. If it does not, that is only logged, and
  // ConnectExit still runs.
  if (connected)
    xErrorf("CCommRemoteClient::Disconnect: connected is still TRUE, unable to disconnect?");
  return ConnectExit();
}

XLONG CCommRemoteClient::SetConnectFromServer(CCommRemoteServer* listener) {
  if (!link.startupCode)
    return Fail(
        "CCommRemoteClient::SetConnectFromServer: startupCode is zero, this object is not "
        "initialized");
  if (connected)
    return Fail(
        "CCommRemoteClient::SetConnectFromServer: connected is TRUE,  this object is already "
        "connected");
  // A link taken over from a listener starts clean, like a reconnect.
  ResetLink(link);
  link.sock = listener->GetConnectedSocket();
  connected = 1;
  // For an encrypted listener, the client gets the listener's crypt record through
  // GetEncryptionDataToClient.
  if (listener->GetEncryptionFlag() == 1) {
    encryption = 1;
    if (!listener->GetEncryptionDataToClient(this)) {
      // The socket is closed and `connected` cleared, so the object is left unconnected and was
      // never registered.
      xCloseSocket(link.sock, nullptr);
      connected = 0;
      return Fail(
          "CCommRemoteClient::SetConnectFromServer: Unable to get encryption data from server "
          "object");
    }
  }
  if (!ConnectInit()) {
    ConnectExit();
    return Fail("CCommRemoteClient::SetConnectFromServer: ConnectInit failed");
  }
  return 1;
}

XLONG CCommRemoteClient::Handler(XLONG blocked, XLONG timeout) {
  if (!link.startupCode)
    return Fail("CCommRemoteClient:: Handler: startupCode is zero, this object is not initialized");
  if (!connected)
    return Fail("CCommRemoteClient:: Handler: connected is FALSE, this object is not connected");
  // Each turn sends, moves bytes, then receives. A failed send skips the transfer, but the receive
  // still runs.
  XLONG result = SendHandler();
  if (!result) {
    NoteLinkError();
    xErrorTxt("CCommRemoteClient::Handler: SendHandler failed.");
  } else if (!(result = TransferTurn(link, blocked, timeout))) {
    Fail("CCommRemoteClient::Handler: PacketTransferHandler function failed");
  }
  // Frames that came in before a failure are still dispatched.
  if (!RecvHandler()) {
    xErrorTxt("CCommRemoteClient::Handler: RecvHandler failed.");
    result = 0;
  }
  // A peer that closed in order leaves nothing to fail on, but the link is gone all the same.
  if (result && !connected) {
    NoteLinkError(kPeerClosed);
    Fail("CCommRemoteClient::Handler: The peer closed the link");
    result = 0;
  }
  // Any failure, an orderly close included, closes the socket and unregisters the link.
  if (!result) ConnectExit();
  return result;
}

XLONG CCommRemoteClient::NonBlockedHandler() {
  if (!link.startupCode)
    return Fail(
        "CCommRemoteClient::NonBlockedHandler: startupCode is zero, this object is not "
        "initialized");
  if (!connected)
    return Fail(
        "CCommRemoteClient::NonBlockedHandler: connected is zero, this object is not connected");
  // The non-blocked turn is Handler with blocked 0 and timeout 0.
  if (!Handler(0, 0)) return Fail("CCommRemoteClient::NonBlockedHandler: Handler returned FALSE");
  return 1;
}

XLONG CCommRemoteClient::BlockedHandler(XLONG timeout) {
  if (!link.startupCode)
    return Fail(
        "CCommRemoteClient::BlockedHandler: startupCode is zero, this object is not initialized");
  if (!connected)
    return Fail(
        "CCommRemoteClient::BlockedHandler: connected is zero, this object is not connected");
  if (!Handler(1, timeout))
    return Fail("CCommRemoteClient::BlockedHandler: Handler returned FALSE");
  return 1;
}

XLONG CCommRemoteClient::IsFlushed() {
  if (!connected) {
    Fail("CCommRemoteClient::IsFlushed: connected is FALSE, this object is not connected");
    // An unconnected client has nothing left to send, so it counts as flushed after the error
    // text.
    return 1;
  }
  return IsLinkFlushed(link);
}
