// The second process of the two-process comm tests: dials the test's listener (plain, or TLS
// with a CA file), then exchanges raw texts and node messages with it. Its loop calls only
// xHandler. Exit status 0 when every exchange went as expected.
// usage: comm_peer PORT [CAFILE]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "corvex/testing.h"
#include "corvex/tests/comm/comm_text.h"

namespace {

// Turns the frame loop until `done` holds; false after 15 s.
bool Loop(const std::function<bool()>& done) {
  const XULONG start = xGetTime();
  while (xGetTime() - start < 15000) {
    xHandler();
    if (done()) return true;
  }
  return false;
}

int Fail(const char* what) {
  CErrorBase* e = xGetErrorObject();
  fprintf(stderr, "comm_peer: %s (%s)\n", what, e ? e->GetError(nullptr) : "");
  return 1;
}

int Run(XLONG port, const char* ca) {
  CCommNode node;
  node.SetId(7);
  node.SetName("Table");
  if (!node.InitCommNode(CNODE_CLIENT)) return Fail("node");
  CCommRemoteClient client;
  if (!client.Startup()) return Fail("startup");
  client.SetPacketTypes(1, 1);
  client.SetRemoteLocation("127.0.0.1", port);
  if (ca) {
    client.SetEncryption(1);
    client.SetEncryptionCAFile(ca);
  }
  if (!client.Connect()) return Fail("connect");
  while (!client.IsConnected())
    if (!client.BlockedConnectHandler(10000)) return Fail("connect handler");
  if (!client.SendRawData("raw from peer", 13)) return Fail("raw send");
  std::string text;
  if (!Loop([&] { return !(text = RawText(client)).empty(); }) || text != "raw from test")
    return Fail(("raw reply: " + text).c_str());
  // The test's server node is announced before it speaks; data goes once it is known.
  if (!Loop([&] { return client.HasOtherSideNode("Table", 5, 7, CNODE_CLIENT) == 1; }))
    return Fail("server node never announced");
  if (!Say(node, "node from peer")) return Fail("node send");
  if (!Loop([&] { return !(text = Said(node)).empty(); }) || text != "node from test")
    return Fail(("node reply: " + text).c_str());
  // Ends when the test closes the link.
  if (!Loop([&] { return !client.IsConnected(); })) return Fail("never closed");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  CGlobalsScope globals;
  if (!globals.Started() || !CommBaseStartup()) return Fail("globals");
  const int status =
      Run(static_cast<XLONG>(strtol(argv[1], nullptr, 10)), argc > 2 ? argv[2] : nullptr);
  CommBaseExit();
  return status;
}
