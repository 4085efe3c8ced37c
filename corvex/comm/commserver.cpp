// The listeners: the loopback one on 127.0.0.1 and the remote one on every address, plain or
// TLS. Each turn looks for one client and offers it to the owner's callback.
#include "corvex/comm/commserver.h"

#include "corvex/comm/commbase.h"
#include "corvex/comm/commclient.h"
#include "corvex/core/byteorder.h"
#include "corvex/core/error.h"

namespace {

// 127.0.0.1 in network order.
const XULONG kLoopback = XULONG_FromProcToStd(0x7F000001);

// One look for a client (or a wait for one, blocked) and the callback for it. A rejected client
// is closed; the non-blocked turn forgets the accepted socket either way, the blocked one keeps
// a handed-over socket until the next accept. 0 when the socket layer failed, a client that
// failed its first handshake step included; its text is the cause the handler keeps.
template <class Execute>
XLONG ListenTurn(TCommListen& l, XLONG& running, bool blocked, Execute execute) {
  XLONG accepted = 0;
  const XLONG r = blocked ? xBlockedListenHandler(l.sock, l.accepted, l.peerAddr, running, accepted,
                                                  l.cryptData)
                          : xNonBlockedListenHandler(l.sock, l.accepted, l.peerAddr, running,
                                                     accepted, l.cryptData);
  // Only exactly 1 from the socket layer counts as success.
  if (r != 1) return 0;
  // No client arrived this turn.
  if (l.accepted == INVALID_SOCKET) return 1;
  // A client the callback rejects is closed here. After one it takes, the non-blocked turn drops
  // the handle, while the blocked one keeps it.
  if (!execute()) {
    xCloseSocket(l.accepted, l.cryptData);
  } else if (!blocked) {
    l.accepted = INVALID_SOCKET;
  }
  return 1;
}

// Closes what a listener still holds when it goes away.
void CloseListen(TCommListen& l, XLONG& running) {
  // Listening stops and any accepted socket still held is closed.
  xStopListenSocket(l.sock, running, l.cryptData);
  xCloseSocket(l.accepted, l.cryptData);
}

}  // namespace

// ---- CCommLocalServer ----

CCommLocalServer::CCommLocalServer() : port(DEFAULT_PORT) {}

CCommLocalServer::~CCommLocalServer() {
  CloseListen(listen, running);
  Closedown();
}

XLONG CCommLocalServer::Startup() {
  // The server registers before the sockets start. A failed socket startup leaves it registered.
  if (!RegisterLocalServer())
    return xErrorTxt("CCommLocalServer::Startup: RegisterLocalServer failed.");
  xFreeEncryption(listen.cryptData);
  if (!xStartupSockets(listen.startupCode, 1, listen.cryptData))
    return xErrorTxt("CCommLocalServer::Startup: xStartupSockets returned FALSE.");
  return 1;
}

XLONG CCommLocalServer::Closedown() {
  // As in the client, the crypt record pointer is cleared even when closedown fails.
  const XLONG r = xClosedownSockets(listen.startupCode, listen.cryptData);
  listen.cryptData = nullptr;
  if (!r) return xErrorTxt("CCommLocalServer::Closedown: xClosedownSockets failed.");
  // The server is unregistered only after the socket layer closed down.
  UnRegisterLocalServer();
  return 1;
}

XLONG CCommLocalServer::StartListen() {
  if (!listen.startupCode)
    return xErrorTxt(
        "CCommLocalServer::StartListen: startupCode is zero, the object is not initialized.");
  if (!xStartListenSocket(port, listen.sock, listen.localAddr, listen.cryptData, kLoopback))
    return xErrorTxt("CCommLocalServer::StartListen: xStartListebSocket failed.");
  return 1;
}

XLONG CCommLocalServer::StopListen() {
  if (!listen.startupCode)
    return xErrorTxt(
        "CCommLocalServer::StopListen: startupCode is zero, the object is not initialized.");
  // Stopping is allowed only while running is exactly 1.
  if (running != 1)
    return Fail("CCommLocalServer::StopListen: running is FALSE, this object was not listening");
  return xStopListenSocket(listen.sock, running, listen.cryptData);
}

XLONG CCommLocalServer::BlockedStartListenHandler(XLONG) {
  if (!listen.startupCode)
    return xErrorTxt(
        "CCommLocalServer::BlockedStartListenHandler: startupCode is zero, the object is not "
        "initialized.");
  if (!xBlockedStartListenHandler(listen.sock, listen.accepted, running, listen.cryptData))
    return Fail(
        "CCommLocalServer::BlockedStartListenHandler:xBlockedStartListenHandler returned FALSE");
  return 1;
}

XLONG CCommLocalServer::NonBlockedStartListenHandler() {
  if (!listen.startupCode)
    return xErrorTxt(
        "CCommLocalServer::NonBlockedStartListenHandler: startupCode is zero, the object is not "
        "initialized.");
  if (!xBlockedStartListenHandler(listen.sock, listen.accepted, running, listen.cryptData))
    return Fail(
        "CCommLocalServer::NonBlockedStartListenHandler:xNonBlockedStartListenHandler returned "
        "FALSE");
  return 1;
}

XLONG CCommLocalServer::NonBlockedHandler() {
  if (!listen.startupCode)
    return Fail(
        "CCommLocalServer::NonBlockedHandler: startupCode is zero, the object is not initialized");
  if (running != 1)
    return Fail(
        "CCommLocalServer::NonBlockedHandler: running is FALSE, this object is not listening");
  // A failed turn is reported through FailListen with this text.
  if (!ListenTurn(listen, running, false, [this] { return ExecuteCallback(); }))
    return FailListen(
        "CCommLocalServer::NonBlockedHandler: xNonBlockedListenHandler returned FALSE");
  return 1;
}

XLONG CCommLocalServer::BlockedHandler(XLONG) {
  if (!listen.startupCode)
    return Fail(
        "CCommLocalServer::BlockedHandler: startupCode is zero, the object is not initialized");
  if (running != 1)
    return Fail("CCommLocalServer::BlockedHandler: running is FALSE, this object is not listening");
  if (!ListenTurn(listen, running, true, [this] { return ExecuteCallback(); }))
    return FailListen("CCommLocalServer::BlockedHandler: xBlockedListenHandler returned FALSE");
  return 1;
}

// ---- CCommRemoteServer ----

CCommRemoteServer::CCommRemoteServer()
    : encryption(0), privateKeyFile(nullptr), certificateFile(nullptr), handshakeTimeout(0) {}

CCommRemoteServer::~CCommRemoteServer() {
  CloseListen(listen, running);
  Closedown();
}

XLONG CCommRemoteServer::Startup() {
  if (!RegisterRemoteServer())
    return Fail("CCommRemoteServer::Startup: RegisterRemoteServer failed");
  xFreeEncryption(listen.cryptData);
  if (!xStartupSockets(listen.startupCode, 1, listen.cryptData))
    return Fail("CCommRemoteServer::Startup: xStartupSockets failed");
  return 1;
}

XLONG CCommRemoteServer::Closedown() {
  const XLONG r = xClosedownSockets(listen.startupCode, listen.cryptData);
  listen.cryptData = nullptr;
  if (!r)
    return xErrorf(
        "CCommRemoteServer::Closedown: xClosedownSockets function failed (classname:%s objectname: "
        "%s)",
        GetClassName(), objName ? objName : "(null)");
  UnRegisterRemoteServer();
  return 1;
}

// The key and certificate pointers are kept as given, not copied, so those strings must stay valid
// until StartListen uses them.
XLONG CCommRemoteServer::SetEncryption(XLONG flag, const char* key, const char* cert) {
  encryption = flag;
  privateKeyFile = key;
  certificateFile = cert;
  return 1;
}

XLONG CCommRemoteServer::StartListen() {
  if (!listen.startupCode)
    return Fail(
        "CCommRemoteServer::StartListen: startupCode is zero, this object is not initialized");
  // This guards the XUWORD cast below, the same way as in the client's Connect.
  if (port > 65535) return Fail("CCommRemoteServer::StartListen: port is invalid (>65525)");
  // The timeout goes into the crypt record that Startup created, before encryption is set and the
  // socket is opened.
  listen.cryptData->handshakeTimeout = handshakeTimeout;
  // With encryption 1, the private key and certificate files are loaded before listening; other
  // values listen in plain.
  if (encryption == 1 && !xSetServerEncryption(listen.cryptData, privateKeyFile, certificateFile))
    return Fail("CCommRemoteServer::StartListen: xSetServerEncryption failed");
  if (!xStartListenSocket(static_cast<XUWORD>(port), listen.sock, listen.localAddr,
                          listen.cryptData))
    return Fail("CCommRemoteServer::StartListen: xStartListenSocket failed");
  return 1;
}

XLONG CCommRemoteServer::StopListen() {
  if (!listen.startupCode)
    return Fail(
        "CCommRemoteServer::StopListen: startupCode is zero, this object is not initialized");
  if (running != 1)
    return Fail("CCommRemoteServer::StopListen: running is FALSE, this object is not listening");
  return xStopListenSocket(listen.sock, running, listen.cryptData);
}

XLONG CCommRemoteServer::BlockedStartListenHandler(XLONG) {
  if (!listen.startupCode)
    return Fail(
        "CCommRemoteServer::BlockedStartListenHandler: startupCode is zero, this object is not "
        "initialized");
  if (!xBlockedStartListenHandler(listen.sock, listen.accepted, running, listen.cryptData))
    return Fail(
        "CCommRemoteServer::BlockedStartListenHandler: xBlockedStartListenHandler returned FALSE");
  return 1;
}

XLONG CCommRemoteServer::NonBlockedStartListenHandler() {
  if (!listen.startupCode)
    return Fail(
        "CCommRemoteServer::NonBlockedStartListenHandler: startupCode is zero, this object is not "
        "initialized");
  if (!xBlockedStartListenHandler(listen.sock, listen.accepted, running, listen.cryptData))
    return Fail(
        "CCommRemoteServer::NonBlockedStartListenHandler: xNonBlockedStartListenHandler returned "
        "FALSE");
  return 1;
}

XLONG CCommRemoteServer::NonBlockedHandler() {
  if (!listen.startupCode)
    return Fail(
        "CCommRemoteServer::NonBlockedHandler: startupCode is zero, this object is not "
        "initialized");
  if (running != 1)
    return Fail(
        "CCommRemoteServer::NonBlockedHandler: running is FALSE, this object is not listening");
  if (!ListenTurn(listen, running, false, [this] { return ExecuteCallback(); }))
    return FailListen(
        "CCommRemoteServer::NonBlockedHandler: xNonBlockedListenHandler returned FALSE");
  return 1;
}

XLONG CCommRemoteServer::BlockedHandler(XLONG) {
  if (!listen.startupCode)
    return Fail(
        "CCommRemoteServer::BlockedHandler: startupCode is zero, this object is not initialized");
  if (running != 1)
    return Fail(
        "CCommRemoteServer::BlockedHandler: running is FALSE, this object is not listening");
  if (!ListenTurn(listen, running, true, [this] { return ExecuteCallback(); }))
    return FailListen("CCommRemoteServer::BlockedHandler: xBlockedListenHandler returned FALSE");
  return 1;
}

// The listener's current record goes to the client, and the listener goes on with a clone. Each
// failure frees the clone and leaves the listener's record in place.
XLONG CCommRemoteServer::GetEncryptionDataToClient(CCommRemoteClient* client) {
  if (encryption == 0)
    return xErrorTxt("CCommRemoteServer::GetEncryptionDataToClient: Server is not encrypted.");
  SCryptData* fresh = nullptr;
  if (!xCloneEncryption(listen.cryptData, fresh)) {
    xFreeEncryption(fresh);
    return xErrorTxt(
        "CCommRemoteServer::GetEncryptionDataToClient: Unable to create new encrypted data chunk.");
  }
  // SetEncryptData takes this record for the client, so the listener must not free it.
  if (!client->SetEncryptData(listen.cryptData)) {
    xFreeEncryption(fresh);
    return xErrorTxt(
        "CCommRemoteServer::GetEncryptionDataToClient: Unable to set client encryptdata.");
  }
  // From here on, the listener works on the clone, and the client owns the record it was using.
  listen.cryptData = fresh;
  return 1;
}
