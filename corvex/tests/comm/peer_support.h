#pragma once
// Our listener against peers in other processes: a program run beside the test, and a fixture
// with the test's server node ("Table", id 7), a plain or TLS listener and a loop that turns the
// frame loop and the listener.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "corvex/tests/comm/comm_objects_support.h"
#include "corvex/tests/support/fixture.h"

// A program running beside the test; its stdout and stderr go to peer-err.txt.
struct Process {
  pid_t pid = -1;
  int status = -1;
  explicit Process(const std::vector<std::string>& args) {
    pid = fork();
    if (pid == 0) {
      const int err = open("peer-err.txt", O_WRONLY | O_CREAT | O_APPEND, 0600);
      dup2(err, 1);
      dup2(err, 2);
      std::vector<char*> argv;
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
  }
  bool Exited() {
    if (status == -1 && waitpid(pid, &status, WNOHANG) != pid) status = -1;
    return status != -1;
  }
  // Exited with status 0.
  bool Succeeded() { return Exited() && WIFEXITED(status) && WEXITSTATUS(status) == 0; }
  ~Process() {
    if (!Exited()) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
  }
};

// The Python peer (wire_peer.py) playing `scenario` against port `port`, TLS when `tls`.
inline std::vector<std::string> WirePeerArgs(const std::string& scenario, const std::string& port,
                                             bool tls) {
  const std::string script =
      std::string(getenv("CORVEX_TEST_SRC")) + "/corvex/tests/comm/wire_peer.py";
  std::vector<std::string> args{"/usr/bin/python3", script, scenario, port};
  if (tls) args.push_back("ca.pem");
  return args;
}

class PeerTest : public CorvexTest {
protected:
  void SetUp() override {
    CorvexTest::SetUp();
    // Our TLS must not lean on the system's OpenSSL configuration, nor must the peers'.
    ASSERT_EQ(setenv("OPENSSL_CONF", "/dev/null", 1), 0);
    ASSERT_EQ(CommBaseStartup(), 1);
    node.SetId(7);
    node.SetName("Table");
    ASSERT_EQ(node.InitCommNode(CNODE_SERVER), 1);
  }
  void TearDown() override {
    accepted.clients.clear();
    server.reset();
    node.ExitCommNode();
    CommBaseExit();
    xTestSetFakeClock(false, 0);
    CorvexTest::TearDown();
  }
  void Listen(bool tls) {
    if (tls) {
      ASSERT_EQ(MakeCertificates(), 0) << ReadFile("certs.log");
    }
    server = std::make_unique<CCommRemoteServer>();
    StartServer(*server, accepted, tls ? "srv.key" : nullptr, tls ? "srv.pem" : nullptr);
  }
  std::string Port() const { return std::to_string(server->GetLocalAddress().port); }
  // Turns our loop (the frame loop and the listener only) until `done` holds.
  bool Serve(const std::function<bool()>& done, int ms = 20000) {
    return Until(
        [&] {
          server->NonBlockedHandler();
          xHandler();
          return done();
        },
        ms);
  }
  // Waits for the peer to end; whether it exited with status 0.
  static bool PeerSucceeded(Process& peer) {
    Until([&] { return peer.Exited(); }, 20000);
    return peer.Succeeded();
  }
  CCommRemoteClient* Link(size_t i = 0) {
    return accepted.clients.size() > i ? accepted.clients[i].get() : nullptr;
  }

  CCommNode node;
  Accepted accepted;
  std::unique_ptr<CCommRemoteServer> server;
};
