#pragma once
// The client comm objects that own a link: CCommLocalClient dials a listener of this machine,
// CCommRemoteClient dials any host (plain or TLS) or takes over a socket a listener accepted.
// The frame loop polls them once connected; each turn moves frames both ways.
#include "corvex/comm/commbase.h"
#include "corvex/comm/packettransfer.h"

class CCommRemoteServer;

class CORVEX_API CCommLocalClient : public CCommLocalClientBase {
public:
  // The local server's port unless the owner sets another.
  static constexpr XUWORD DEFAULT_PORT = 6001;

  CCommLocalClient();
  ~CCommLocalClient() override;

  XLONG BlockedHandler(XLONG timeout) override;
  XLONG NonBlockedHandler() override;
  const char* GetClassName() override { return "CCommLocalClient"; }
  virtual XLONG Startup();
  virtual XLONG Closedown();
  virtual XLONG Connect();
  XLONG Disconnect() override;
  virtual XLONG BlockedConnectHandler(XLONG timeout);
  virtual XLONG NonBlockedConnectHandler();
  virtual XLONG IsFlushed();

  // One turn of sending and receiving.
  XLONG Handler(XLONG blocked, XLONG timeout);
  XLONG ConnectInit();
  XLONG ConnectExit();
  // The port of the local server to dial.
  void SetPort(XUWORD newPort) { port = newPort; }
  XUWORD GetPort() const { return port; }

protected:
  // Finishes a connect step: registers a link that came up.
  XLONG ConnectStep(XLONG stepResult, const char* stepFailure);

  TCommLink link;
  XUWORD port;
};

class CORVEX_API CCommRemoteClient : public CCommRemoteClientBase {
public:
  CCommRemoteClient();
  ~CCommRemoteClient() override;

  XLONG BlockedHandler(XLONG timeout) override;
  XLONG NonBlockedHandler() override;
  const char* GetClassName() override { return "CCommRemoteClient"; }
  virtual XLONG Startup();
  virtual XLONG Closedown();
  virtual XLONG Connect();
  XLONG Disconnect() override;
  virtual XLONG BlockedConnectHandler(XLONG timeout);
  virtual XLONG NonBlockedConnectHandler();
  // Takes over the socket the listener has just accepted, with its TLS record.
  virtual XLONG SetConnectFromServer(CCommRemoteServer* listener);
  virtual XLONG IsFlushed();
  virtual XLONG SetEncryption(XLONG flag) {
    encryption = flag;
    return 1;
  }
  // Replaces the link's crypt record, which this object owns from then on; the old one is freed.
  virtual XLONG SetEncryptData(SCryptData* cryptData);
  // One turn of sending and receiving; any failure closes and unregisters the link.
  virtual XLONG Handler(XLONG blocked, XLONG timeout);

  // The CA file that the server's certificate must chain to (copied); needed for TLS.
  XLONG SetEncryptionCAFile(const char* caFile);
  // The connect and handshake time-out in ms (0: the socket layer's default).
  void SetHandshakeTimeout(XULONG ms) { handshakeTimeout = ms; }
  SCryptData* GetEncryptData() const { return link.cryptData; }
  XLONG GetEncryption() const { return encryption; }
  XLONG EmptyQues();
  XLONG ConnectInit();
  XLONG ConnectExit();

protected:
  XLONG ConnectStep(XLONG stepResult, const char* stepFailure);

  TCommLink link;
  XLONG encryption;
  char* caFile;
  XULONG handshakeTimeout;
};
