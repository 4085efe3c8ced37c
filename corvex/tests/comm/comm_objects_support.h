#pragma once
// Helpers of the comm object tests: listeners whose callback hands each accepted socket to a new
// remote client, clients that dial them, and a frame loop driven until something holds.
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <vector>

#include "corvex/tests/comm/comm_text.h"
#include "corvex/tests/comm/link_support.h"

// Every client a listener accepted, in order.
struct Accepted {
  std::vector<std::unique_ptr<CCommRemoteClient>> clients;
  XLONG raw = 1, node = 1;
  // The byte cap and the stall time-out of each link (0: the defaults).
  XULONG linkBytes = 0, stall = 0;

  static XLONG Take(CCommRemoteServerBase* listener, void* context, XLONG) {
    Accepted* self = static_cast<Accepted*>(context);
    auto client = std::make_unique<CCommRemoteClient>();
    client->SetObjName("accepted", static_cast<XULONG>(self->clients.size()));
    if (!client->Startup()) return 0;
    client->SetPacketTypes(self->raw, self->node);
    client->SetLinkLimits(0, self->linkBytes);
    client->SetStallTimeout(self->stall);
    const XLONG r = client->SetConnectFromServer(static_cast<CCommRemoteServer*>(listener));
    self->clients.push_back(std::move(client));
    return r;
  }
};

// A listener on a free port of every address; TLS when given a key and a certificate.
inline void StartServer(CCommRemoteServer& server, Accepted& accepted, const char* key = nullptr,
                        const char* cert = nullptr) {
  ASSERT_EQ(server.Startup(), 1);
  server.SetPort(0);
  if (key) server.SetEncryption(1, key, cert);
  server.SetCallbackFunction(Accepted::Take, &accepted, 0);
  ASSERT_EQ(server.StartListen(), 1) << server.GetErrorMessage();
  ASSERT_EQ(server.NonBlockedStartListenHandler(), 1);
}

// Starts a client's connect to 127.0.0.1:port; TLS when given a CA file.
inline void Dial(CCommRemoteClient& client, XUWORD port, const char* ca = nullptr) {
  ASSERT_EQ(client.Startup(), 1);
  client.SetPacketTypes(1, 1);
  client.SetRemoteLocation("127.0.0.1", port);
  if (ca) {
    client.SetEncryption(1);
    client.SetEncryptionCAFile(ca);
  }
  ASSERT_EQ(client.Connect(), 1) << client.GetErrorMessage();
}

// Turns the frame loop, the listener and the pending connects until `done` holds.
inline bool Turn(CCommRemoteServer* server, std::vector<CCommRemoteClient*> connecting,
                 const std::function<bool()>& done, int ms = 10000) {
  return Until(
      [&] {
        for (CCommRemoteClient* c : connecting)
          if (!c->IsConnected() && !c->NonBlockedConnectHandler()) return true;
        if (server) server->NonBlockedHandler();
        xHandler();
        return done();
      },
      ms);
}

// A plain TCP peer of the listener, outside the framework.
inline int RawPeer(XUWORD port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = kLoopback;
  sa.sin_port = htons(port);
  EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)), 0);
  return fd;
}

inline void CloseWithReset(int fd) {
  const linger l{1, 0};
  setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof(l));
  close(fd);
}

// Lets loopback deliver what was just sent or closed.
inline void Settle() {
  Until([] { return false; }, 30);
}

inline bool InRemoteList(CCommBase* comm) {
  return glb->remoteClientRegList->IsItemInList(comm) != 0;
}

// Makes a throwaway CA and a certificate for 127.0.0.1 signed by it (EC keys, quick to make):
// ca.pem, srv.key, srv.pem. Returns the script's status.
inline int MakeCertificates() {
  return std::system(
      "/bin/bash -c 'set -e; exec 2>certs.log;"
      " openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2"
      " -subj /CN=TestCA -keyout ca.key -out ca.pem;"
      " openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj /CN=localhost"
      " -keyout srv.key -out srv.csr;"
      " printf \"subjectAltName=IP:127.0.0.1,DNS:localhost\\n\" > srv.ext;"
      " openssl x509 -req -in srv.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2"
      " -out srv.pem -extfile srv.ext'");
}
