// The loopback client: dials the local server's port on 127.0.0.1.
#include "corvex/comm/commclient.h"
#include "corvex/comm/connect.h"
#include "corvex/core/error.h"

namespace {
// This text is recorded as the link's error when a turn finds the connection gone.
const char kPeerClosed[] = "The peer closed the link";
}  // namespace

CCommLocalClient::CCommLocalClient() : port(DEFAULT_PORT) { connected = 0; }

CCommLocalClient::~CCommLocalClient() {
  // An open descriptor would outlive the object.
  if (link.sock != INVALID_SOCKET) xDisconnectSocket(link.sock, connected, link.cryptData);
  // The sockets layer is closed before the object leaves the local client list, and the transfer
  // state is reset last.
  Closedown();
  LocalClientList_Remove(this);
  link.ResetTransfer();
}

XLONG CCommLocalClient::Startup() {
  // Any earlier crypt record is freed before the startup fills link.cryptData again.
  xFreeEncryption(link.cryptData);
  const XLONG r = xStartupSockets(link.startupCode, 1, link.cryptData);
  if (!r) return xErrorTxt("CCommLocalClient::Startup: xStartupSockets failed");
  LogData(">Startup<", nullptr, 0);
  return r;
}

XLONG CCommLocalClient::Closedown() {
  const XLONG r = xClosedownSockets(link.startupCode, link.cryptData);
  // The record was handed to xClosedownSockets, so the pointer is cleared and no later call reuses
  // it.
  link.cryptData = nullptr;
  if (!r) return xErrorTxt("CCommLocalClient::Closedown: xClosedownSockets failed");
  LogData(">Closedown<", nullptr, 0);
  return 1;
}

XLONG CCommLocalClient::Connect() {
  // Connect needs the startup code from Startup and an object that is not already connected.
  if (!link.startupCode)
    return xErrorTxt(
        "CCommLocalClient::Connect: startupCode is not set, this object is not initialized");
  if (connected)
    return xErrorTxt(
        "CCommLocalClient::Connect: connected is TRUE, this object is already "
        "connected");
  // Each dial starts from a reset link.
  ResetLink(link);
  // Connect only starts the dial; connected turns on later in one of the connect handlers.
  if (!xConnectSocket("127.0.0.1", port, link.sock, link.addr, link.cryptData))
    return xErrorTxt("CCommLocalClient::Connect: xConnectSocket failed");
  return 1;
}

XLONG CCommLocalClient::ConnectStep(XLONG stepResult, const char* stepFailure) {
  // The owner reads why the socket layer gave up as the link's error.
  if (!stepResult) {
    NoteLinkError();
    return xErrorTxt(stepFailure);
  }
  // The dial is still in progress, so the caller polls again.
  if (!connected) return 1;
  // When registration fails, ConnectExit undoes any partial registration and the socket is closed,
  // so no half-registered link remains.
  if (!ConnectInit()) {
    ConnectExit();
    xDisconnectSocket(link.sock, connected, link.cryptData);
    return xErrorTxt("CCommLocalClient::Connect: ConnectInit failed.");
  }
  return 1;
}

XLONG CCommLocalClient::BlockedConnectHandler(XLONG timeout) {
  if (!link.startupCode)
    return xErrorTxt(
        "CCommLocalClient::BlockedConenctHandler: startupCode is not set, this object is not "
        "initialized");
  // Without a socket, meaning Connect was not called or failed, this returns 0 and writes no error
  // text.
  if (link.sock == INVALID_SOCKET) return 0;
  return ConnectStep(xBlockedConnectHandler(link.sock, connected, timeout, link.cryptData),
                     "CCommLocalClient::BlockedConenctHandler: xBlockedConnectHandler returned "
                     "FALSE");
}

XLONG CCommLocalClient::NonBlockedConnectHandler() {
  if (!link.startupCode)
    return xErrorTxt(
        "CCommLocalClient::NonBlockedConenctHandler: startupCode is not set, this object is not "
        "initialized");
  if (link.sock == INVALID_SOCKET) return 0;
  return ConnectStep(xNonBlockedConnectHandler(link.sock, connected, link.cryptData),
                     "CCommLocalClient::NonBlockedConenctHandler: xNonBlockedConnectHandler "
                     "returned FALSE");
}

XLONG CCommLocalClient::ConnectInit() {
  if (!RegisterLocalClient())
    return xErrorTxt("CCommLocalClient::Startup: RegisterLocalClient failed");
  LogData(">ConnectInit<", nullptr, 0);
  return 1;
}

XLONG CCommLocalClient::ConnectExit() {
  UnRegisterLocalClient();
  LogData(">ConnectExit<", nullptr, 0);
  return 1;
}

XLONG CCommLocalClient::Disconnect() {
  if (!link.startupCode)
    return xErrorTxt(
        "CCommLocalClient::Disconnect: startupCode is not set, this object is not initialized");
  if (connected != 1)
    return xErrorTxt(
        "CCommLocalClient::Disconnect: connected is FALSE, this object is not connected");
  xDisconnectSocket(link.sock, connected, link.cryptData);
  return ConnectExit();
}

XLONG CCommLocalClient::Handler(XLONG blocked, XLONG timeout) {
  if (!link.startupCode)
    return xErrorTxt("CCommLocalClient::Handler: startupCode is zero (uninitialized object)");
  if (!connected)
    return xErrorTxt("CCommLocalClient::Handler:LocalClient is not connected (connected = FALSE)");
  // A failed queue handoff skips the transfer turn. RecvHandler still runs, so frames already
  // received are dispatched anyway.
  XLONG result = SendHandler();
  if (!result) {
    NoteLinkError();
    xErrorTxt("CCommLocalClient::Handler: SendHandler failed.");
  } else {
    result = TransferTurn(link, blocked, timeout);
  }
  if (!RecvHandler()) {
    xErrorTxt("CCommLocalClient::Handler: RecvCommProtocolHandler failed.");
    result = 0;
  }
  // The connection may drop during the turn; the link then records kPeerClosed and unregisters
  // itself.
  if (!connected) {
    NoteLinkError(kPeerClosed);
    ConnectExit();
    result = 0;
  }
  if (!result) return xErrorTxt("CCommLocalClient::Handler: PacketTransferHandler failed.");
  return 1;
}

XLONG CCommLocalClient::NonBlockedHandler() {
  if (!link.startupCode)
    return xErrorTxt("CCommLocalClient::NonBlockedHandler:Localclient has no valid startup code");
  if (!connected)
    return xErrorTxt(
        "CCommLocalClient::NonBlockedHandler:LocalClient is not connected (connected = FALSE)");
  // The non-blocking turn passes blocked 0 with no timeout; BlockedHandler passes 1 with the
  // caller's timeout.
  if (!Handler(0, 0))
    return xErrorTxt("CCommLocalClient::NonBlockedHandler: Handler returned FALSE");
  return 1;
}

XLONG CCommLocalClient::BlockedHandler(XLONG timeout) {
  if (!link.startupCode)
    return xErrorTxt("CCommLocalClient::BlockedHandler: Localclient has no valid startup code");
  if (!connected)
    return xErrorTxt(
        "CCommLocalClient::BlockedHandler: LocalClient is not connected (connected = FALSE)");
  if (!Handler(1, timeout))
    return xErrorTxt("CCommLocalClient::BlockedHandler: Handler returned FALSE");
  return 1;
}

XLONG CCommLocalClient::IsFlushed() { return IsLinkFlushed(link); }
