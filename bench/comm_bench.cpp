// Loopback links: node-message round trips and 1 MiB raw frames through our comm objects, beside
// a bare TCP peer moving the very same frame bytes with blocking send and recv. The far end runs
// in a forked child; both of our loops turn the frame loop unpaced.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "corvex/testing.h"

namespace {

constexpr XULONG kNodeId = 1;
const char kNodeName[] = "Bench";
constexpr XULONG kMiB = 1u << 20;

// The framework with its comm layer, the frame loop unpaced, for the span of a scope.
class CCommScope {
public:
  CCommScope() {
    CommBaseStartup();
    SetMinimumFrameTime(0);
  }
  ~CCommScope() { CommBaseExit(); }

private:
  CGlobalsScope globals;
};

// Runs `child` in a forked process that reports a port through a pipe; the port, or 0.
XUWORD Fork(pid_t& pid, const std::function<void(int portPipe)>& child) {
  int fds[2];
  if (pipe(fds) != 0) return 0;
  pid = fork();
  if (pid == 0) {
    close(fds[0]);
    child(fds[1]);
    _exit(0);
  }
  close(fds[1]);
  XUWORD port = 0;
  if (read(fds[0], &port, sizeof(port)) != sizeof(port)) port = 0;
  close(fds[0]);
  return port;
}

// The time of each iteration. Its median is what a quiet machine gives: on a loaded one the mean
// also carries the moments in which a busy loop lost its processor to other work.
class IterationTimes {
public:
  IterationTimes() { us.reserve(1 << 16); }
  // Records the median in microseconds as the counter "median_us".
  void Report(benchmark::State& state) {
    if (us.empty()) return;
    std::nth_element(us.begin(), us.begin() + us.size() / 2, us.end());
    state.counters["median_us"] = us[us.size() / 2];
  }

  // Times one iteration, from its construction to its end.
  class Lap {
  public:
    explicit Lap(IterationTimes& t) : times(t) {}
    ~Lap() {
      times.us.push_back(
          std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
              .count());
    }

  private:
    IterationTimes& times;
    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  };

private:
  std::vector<double> us;
};

void Reap(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
}

// ---- Ours: the child's listener hands the link to a remote client ----

CCommRemoteClient* accepted = nullptr;

XLONG Take(CCommRemoteServerBase* listener, void*, XLONG) {
  accepted = new CCommRemoteClient;
  accepted->Startup();
  accepted->SetPacketTypes(1, 1);
  return accepted->SetConnectFromServer(static_cast<CCommRemoteServer*>(listener));
}

// The child's frame loop until its link goes down; `turn` runs after each frame.
void Serve(int portPipe, const std::function<void()>& turn) {
  {
    CCommScope comm;
    CCommNode node;
    node.SetId(kNodeId);
    node.SetName(kNodeName);
    node.InitCommNode(CNODE_SERVER);
    CCommRemoteServer server;
    server.Startup();
    server.SetPort(0);
    server.SetCallbackFunction(Take, nullptr, 0);
    server.StartListen();
    server.NonBlockedStartListenHandler();
    const XUWORD port = server.GetLocalAddress().port;
    if (write(portPipe, &port, sizeof(port)) != sizeof(port)) return;
    while (!accepted) server.NonBlockedHandler();
    while (accepted->IsConnected()) {
      xHandler();
      // Echo every node message at once.
      XUBYTE* data = nullptr;
      XULONG size = 0;
      while (node.IsDataAvailable() && node.RecvPacket(data, size)) {
        node.RecvFree();
        if (node.SendInit()) node.SendPacket(data, size);
        delete[] data;
      }
      turn();
    }
    delete accepted;
    accepted = nullptr;
  }
}

// The parent's end: a client node on a client dialled to the child.
struct OurEnd {
  CCommNode node;
  CCommRemoteClient client;
  explicit OurEnd(XUWORD port) {
    node.SetId(kNodeId);
    node.SetName(kNodeName);
    node.InitCommNode(CNODE_CLIENT);
    client.Startup();
    client.SetPacketTypes(1, 1);
    client.SetRemoteLocation("127.0.0.1", port);
    client.Connect();
    while (!client.IsConnected() && client.BlockedConnectHandler(10000)) {
    }
    while (client.IsConnected() && !client.HasOtherSideNode(kNodeName, 5, kNodeId, CNODE_CLIENT))
      xHandler();
  }
};

void NodeRoundTripOurs(benchmark::State& state) {
  pid_t pid = -1;
  const XUWORD port = Fork(pid, [](int p) { Serve(p, [] {}); });
  {
    CCommScope comm;
    OurEnd end(port);
    const std::string message(64, 'n');
    IterationTimes times;
    for (auto _ : state) {
      IterationTimes::Lap lap(times);
      end.node.SendInit();
      end.node.SendPacket(message.data(), 64);
      while (!end.node.IsDataAvailable() && end.client.IsConnected()) xHandler();
      XUBYTE* data = nullptr;
      XULONG size = 0;
      if (!end.node.RecvPacket(data, size)) state.SkipWithError("no answer");
      end.node.RecvFree();
      delete[] data;
    }
    times.Report(state);
    end.client.Disconnect();
  }
  Reap(pid);
  state.SetItemsProcessed(state.iterations());
}

void RawFrameOurs(benchmark::State& state) {
  pid_t pid = -1;
  // The child acknowledges each frame with one byte.
  const XUWORD port = Fork(pid, [](int p) {
    Serve(p, [] {
      XUBYTE* data = nullptr;
      XULONG size = 0;
      while (accepted->RecvRawData(data, size)) {
        delete[] data;
        accepted->SendRawData("k", 1);
      }
    });
  });
  {
    CCommScope comm;
    OurEnd end(port);
    const std::string frame(kMiB, 'r');
    double turns = 0;
    IterationTimes times;
    for (auto _ : state) {
      IterationTimes::Lap lap(times);
      end.client.SendRawData(frame.data(), kMiB);
      XUBYTE* data = nullptr;
      XULONG size = 0;
      while (!end.client.RecvRawData(data, size) && end.client.IsConnected()) {
        xHandler();
        turns++;
      }
      delete[] data;
    }
    state.counters["turns"] = turns / static_cast<double>(state.iterations());
    times.Report(state);
    end.client.Disconnect();
  }
  Reap(pid);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kMiB);
}

// ---- Bare TCP: the same frame bytes with blocking calls ----

bool RecvAll(int fd, std::string& buf) {
  for (size_t at = 0; at < buf.size();) {
    const ssize_t n = recv(fd, buf.data() + at, buf.size() - at, 0);
    if (n <= 0) return false;
    at += static_cast<size_t>(n);
  }
  return true;
}

bool SendAll(int fd, const std::string& buf) {
  return send(fd, buf.data(), buf.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(buf.size());
}

std::string FrameBytes(XUBYTE type, const std::string& data) {
  SXPacket* p = BuildPacket(type, kNodeId, kNodeName, CNODE_CLIENT, 0, data.data(),
                            static_cast<XULONG>(data.size()));
  XULONG size = 0;
  p->GetPacketSize(size);
  std::string s(reinterpret_cast<char*>(p), size);
  xDeletePacket(p);
  return s;
}

// The child's end: accepts one link and answers each `in`-sized message with `reply`.
XUWORD BareServer(pid_t& pid, size_t in, const std::string& reply) {
  return Fork(pid, [&](int portPipe) {
    const int l = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(sa);
    if (bind(l, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) != 0 || listen(l, 1) != 0 ||
        getsockname(l, reinterpret_cast<sockaddr*>(&sa), &len) != 0)
      return;
    const XUWORD port = ntohs(sa.sin_port);
    if (write(portPipe, &port, sizeof(port)) != sizeof(port)) return;
    const int fd = accept(l, nullptr, nullptr);
    std::string buf(in, '\0');
    while (RecvAll(fd, buf) && SendAll(fd, reply.empty() ? buf : reply)) {
    }
    close(fd);
    close(l);
  });
}

int BareDial(XUWORD port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  sa.sin_port = htons(port);
  connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa));
  return fd;
}

// Sends `frame` to a bare peer and waits for its answer (`ack`, or the frame itself when empty).
void RunBare(benchmark::State& state, const std::string& frame, const std::string& ack) {
  pid_t pid = -1;
  const int fd = BareDial(BareServer(pid, frame.size(), ack));
  std::string buf(ack.empty() ? frame.size() : ack.size(), '\0');
  IterationTimes times;
  for (auto _ : state) {
    IterationTimes::Lap lap(times);
    if (!SendAll(fd, frame) || !RecvAll(fd, buf)) state.SkipWithError("link lost");
  }
  times.Report(state);
  close(fd);
  Reap(pid);
}

void NodeRoundTripBare(benchmark::State& state) {
  std::string frame;
  {
    CCommScope comm;
    frame = FrameBytes(PACKET_TYPE_CNODE, std::string(64, 'n'));
  }
  RunBare(state, frame, "");
  state.SetItemsProcessed(state.iterations());
}

void RawFrameBare(benchmark::State& state) {
  std::string frame, ack;
  {
    CCommScope comm;
    frame = FrameBytes(PACKET_TYPE_RAW, std::string(kMiB, 'r'));
    ack = FrameBytes(PACKET_TYPE_RAW, "k");
  }
  RunBare(state, frame, ack);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kMiB);
}

}  // namespace

BENCHMARK(NodeRoundTripOurs)->Name("NodeRoundTrip64/ours")->UseRealTime();
BENCHMARK(NodeRoundTripBare)->Name("NodeRoundTrip64/bare_tcp")->UseRealTime();
BENCHMARK(RawFrameOurs)->Name("RawFrame1MiB/ours")->UseRealTime();
BENCHMARK(RawFrameBare)->Name("RawFrame1MiB/bare_tcp")->UseRealTime();
