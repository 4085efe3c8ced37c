#pragma once
// Listeners: they accept TCP links and hand each accepted socket to their owner's callback, which
// normally gives it to a new CCommRemoteClient (SetConnectFromServer). The frame loop does not
// poll listeners; their owner calls a handler each turn.
#include "corvex/core/types.h"
#include "corvex/platform/socket.h"

class CCommRemoteClient;
class CCommLocalServerBase;
class CCommRemoteServerBase;

// Called for each accepted socket; 0 rejects the client, whose socket is then closed.
typedef XLONG (*TCommLocalServerCallback)(CCommLocalServerBase* listener, void* context,
                                          XLONG argument);
typedef XLONG (*TCommRemoteServerCallback)(CCommRemoteServerBase* listener, void* context,
                                           XLONG argument);

class CORVEX_API CCommBaseServer {
public:
  CCommBaseServer();
  virtual ~CCommBaseServer();
  CCommBaseServer(const CCommBaseServer&) = delete;
  CCommBaseServer& operator=(const CCommBaseServer&) = delete;

  virtual const char* GetClassName() = 0;
  XLONG SetObjName(const char* name);
  XLONG SetObjName(const char* name, XULONG number);
  XLONG SetObjName(const char* first, const char* second);
  XLONG SetObjName(const char* first, const char* second, XULONG number);
  const char* GetObjName() const { return objName; }
  const char* GetErrorMessage();
  // Why the last listen turn failed: the socket layer's text (a client's TLS refused at the
  // accept, ...); empty until one fails.
  const char* GetLinkError() const { return linkError ? linkError : ""; }

protected:
  // Records "<text> (classname: <class> objectname: <name>)". Returns 0.
  XLONG Fail(const char* text);
  // The same for a listen turn the socket layer failed, keeping its text as the link error.
  XLONG FailListen(const char* text);

  char* objName;
  char* linkError;
};

// The listening socket of a listener and the socket it has just accepted.
struct CORVEX_API TCommListen {
  XSOCKET sock = INVALID_SOCKET;
  TSockAddr localAddr{};
  XSOCKET accepted = INVALID_SOCKET;
  TSockAddr peerAddr{};
  XULONG startupCode = 0;
  SCryptData* cryptData = nullptr;
};

class CORVEX_API CCommLocalServerBase : public CCommBaseServer {
public:
  CCommLocalServerBase();
  const char* GetClassName() override { return "CCommLocalServerBase"; }
  void SetCallbackFunction(TCommLocalServerCallback fn, void* ctx, XLONG arg);
  XLONG ExecuteCallback();
  XLONG LocalServerRunning() const { return running; }
  XLONG RegisterLocalServer();
  XLONG UnRegisterLocalServer();

protected:
  TCommLocalServerCallback callback;
  void* context;
  XLONG argument;
  XLONG running;
};

class CORVEX_API CCommRemoteServerBase : public CCommBaseServer {
public:
  CCommRemoteServerBase();
  const char* GetClassName() override { return "CCommRemoteServerBase"; }
  void SetCallbackFunction(TCommRemoteServerCallback fn, void* ctx, XLONG arg);
  XLONG ExecuteCallback();
  XLONG RemoteServerRunning() const { return running; }
  XLONG RegisterRemoteServer();
  XLONG UnRegisterRemoteServer();
  XLONG SetPort(XLONG newPort) {
    port = newPort;
    return 1;
  }

protected:
  XLONG port;
  TCommRemoteServerCallback callback;
  void* context;
  XLONG argument;
  XLONG running;
};

// Listens on 127.0.0.1 only: the loopback server is for this machine.
class CORVEX_API CCommLocalServer : public CCommLocalServerBase {
public:
  static constexpr XUWORD DEFAULT_PORT = 6001;

  CCommLocalServer();
  ~CCommLocalServer() override;
  const char* GetClassName() override { return "CCommLocalServer"; }
  virtual XLONG Startup();
  virtual XLONG Closedown();
  virtual XLONG StartListen();
  virtual XLONG StopListen();
  virtual XLONG BlockedStartListenHandler(XLONG timeout);
  virtual XLONG NonBlockedStartListenHandler();
  virtual XLONG BlockedHandler(XLONG timeout);
  virtual XLONG NonBlockedHandler();

  XSOCKET GetConnectedSocket() const { return listen.accepted; }
  // The port to listen on; 0 takes a free one, which GetLocalAddress then tells.
  void SetPort(XUWORD newPort) { port = newPort; }
  const TSockAddr& GetLocalAddress() const { return listen.localAddr; }

protected:
  TCommListen listen;
  XUWORD port;
};

// Listens on every address, plain or TLS; each accepted TLS link gets its own record.
class CORVEX_API CCommRemoteServer : public CCommRemoteServerBase {
public:
  CCommRemoteServer();
  ~CCommRemoteServer() override;
  const char* GetClassName() override { return "CCommRemoteServer"; }
  virtual XLONG Startup();
  virtual XLONG Closedown();
  virtual XLONG StartListen();
  virtual XLONG StopListen();
  virtual XLONG BlockedStartListenHandler(XLONG timeout);
  virtual XLONG NonBlockedStartListenHandler();
  virtual XLONG BlockedHandler(XLONG timeout);
  virtual XLONG NonBlockedHandler();
  // The private-key and certificate file names are used, not copied.
  virtual XLONG SetEncryption(XLONG flag, const char* privateKeyFile, const char* certificateFile);
  // Gives the accepted link the record its TLS connection lives in; keeps a fresh clone.
  virtual XLONG GetEncryptionDataToClient(CCommRemoteClient* client);
  virtual XLONG GetEncryptionFlag() { return encryption; }

  XSOCKET GetConnectedSocket() const { return listen.accepted; }
  const TSockAddr& GetLocalAddress() const { return listen.localAddr; }
  // The TLS handshake time-out of accepted links in ms (0: the socket layer's default).
  void SetHandshakeTimeout(XULONG ms) { handshakeTimeout = ms; }

protected:
  TCommListen listen;
  XLONG encryption;
  const char* privateKeyFile;
  const char* certificateFile;
  XULONG handshakeTimeout;
};
