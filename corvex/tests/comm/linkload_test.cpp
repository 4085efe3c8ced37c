// Links under load from a Python peer in another process, on plain and TLS listeners: bursts that
// the owner drains after every turn arrive whole and in order, floods it never drains stop at the
// caps and close after the stall time, a peer that never reads is held at the send cap while
// another client is served, and frames sent just before a reset are delivered.
#include <algorithm>
#include <fstream>

#include "corvex/tests/comm/peer_support.h"

#ifdef CORVEX_SANITIZE
// From the sanitizer's runtime (its header is not always installed).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

constexpr size_t kMiB = 1 << 20;
// The default caps of a link and a node, and how long a link may stand at one.
constexpr size_t kCap = 32 * kMiB;
constexpr XULONG kStall = CCommBase::DEFAULT_STALL_TIMEOUT;
// Caps small beside the network's buffers, so that a burst outgrows them on any machine.
constexpr XULONG kSmallCap = 4 * kMiB;

// The data of frame i of the peer's bursts: its number, over and over.
std::string Pattern(int i, size_t size) {
  char head[16];
  snprintf(head, sizeof(head), "%07d\n", i);
  std::string s;
  s.reserve(size);
  while (s.size() + 8 <= size) s.append(head, 8);
  return s;
}

// The memory this process holds: its resident set, or under the address sanitizer (whose
// quarantine keeps freed blocks resident) the bytes allocated.
size_t HeldMemory() {
#ifdef CORVEX_SANITIZE
  return __sanitizer_get_current_allocated_bytes();
#else
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stoul(line.substr(6)) * 1024;
  return 0;
#endif
}

class LoadTest : public PeerTest, public ::testing::WithParamInterface<bool> {
protected:
  bool Tls() const { return GetParam(); }
  // The peer plays a burst of `frames` frames of 100 KB; after every turn `take` drains what
  // came, counting the frames and those that differ from the pattern. Once, after 100 frames,
  // the owner is busy for a moment and the network's buffers fill. Every frame arrives.
  void Burst(const char* scenario, int frames, const std::function<void(int&, int&)>& take) {
    Listen(Tls());
    burstPeer = std::make_unique<Process>(WirePeerArgs(scenario, Port(), Tls()));
    int count = 0, wrong = 0;
    bool busy = false;
    Serve(
        [&] {
          take(count, wrong);
          if (count >= 100 && !busy) {
            busy = true;
            Until([] { return false; }, 300);
          }
          return count == frames || (Link() && !Link()->IsConnected());
        },
        120000);
    ASSERT_NE(Link(), nullptr) << ReadFile("peer-err.txt");
    EXPECT_EQ(count, frames) << Link()->GetLinkError();
    EXPECT_EQ(wrong, 0);
    ASSERT_EQ(Link()->IsConnected(), 1) << Link()->GetLinkError();
  }
  std::unique_ptr<Process> burstPeer;
};

TEST_P(LoadTest, RawBurstDrainedEveryTurnArrivesWholeAndInOrder) {
  accepted.linkBytes = kSmallCap;
  ASSERT_NO_FATAL_FAILURE(Burst("rawburst", 300, [&](int& count, int& wrong) {
    XUBYTE* data = nullptr;
    XULONG size = 0;
    while (Link() && Link()->RecvRawData(data, size)) {
      wrong += std::string(reinterpret_cast<char*>(data), size) != Pattern(count++, 100000);
      delete[] data;
    }
  }));
  ASSERT_EQ(Link()->Disconnect(), 1);
  EXPECT_TRUE(PeerSucceeded(*burstPeer)) << ReadFile("peer-err.txt");
}

TEST_P(LoadTest, NodeBurstDrainedEveryTurnIsAnsweredWhole) {
  node.SetRecvQueueLimits(0, kSmallCap);
  ASSERT_NO_FATAL_FAILURE(Burst("nodeburst", 1000, [&](int& count, int& wrong) {
    XUBYTE* data = nullptr;
    XULONG size = 0;
    while (node.IsDataAvailable() && node.RecvPacket(data, size)) {
      wrong += std::string(reinterpret_cast<char*>(data), size) != Pattern(count, 100000);
      delete[] data;
      node.RecvFree();
      const std::string ack = "ack " + std::to_string(count++);
      wrong += !node.SendInit() || !node.SendPacket(ack.data(), static_cast<XULONG>(ack.size()));
    }
  }));
  // The peer checks every answer, in order.
  ASSERT_TRUE(Serve([&] { return Link()->IsFlushed() == 1; }));
  ASSERT_EQ(Link()->Disconnect(), 1);
  EXPECT_TRUE(PeerSucceeded(*burstPeer)) << ReadFile("peer-err.txt");
}

// A flood of 100 KB frames the owner never reads: raw frames, or node messages for its node.
class FloodTest : public PeerTest,
                  public ::testing::WithParamInterface<std::tuple<bool, const char*>> {};

TEST_P(FloodTest, NeverDrainedStopsAtTheCapAndClosesAfterTheStallTime) {
  const auto [tls, kind] = GetParam();
  const bool raw = std::string(kind) == "raw";
  xTestSetFakeClock(true, 5000);
  Listen(tls);
  const size_t before = HeldMemory();
  Process peer(WirePeerArgs(raw ? "rawflood100k" : "nodeflood100k", Port(), tls));
  // The cap holds 335 such frames; then nothing more comes in.
  size_t peak = 0;
  int still = 0;
  XLONG last = -1;
  const bool stopped = Serve([&] {
    peak = std::max(peak, HeldMemory());
    if (!Link()) return false;
    const XLONG queued = raw ? Link()->NumRecvQuePackets() : node.NumRecvQuePackets();
    const XLONG held = queued + Link()->NumIncomingPackets();
    still = held == last ? still + 1 : 0;
    last = held;
    return !Link()->IsConnected() || (queued >= 335 && still >= 100);
  });
  ASSERT_TRUE(stopped) << ReadFile("peer-err.txt");
  ASSERT_EQ(Link()->IsConnected(), 1) << Link()->GetLinkError();
  EXPECT_LT(peak - before, 2 * kCap);
  xTestAdvanceClock(kStall);
  ASSERT_TRUE(Serve([&] { return !Link()->IsConnected(); }, 5000));
  const std::string text = Link()->GetLinkError();
  EXPECT_NE(text.find(raw ? "The receive queue is full (cap 1024 frames or 33554432 bytes)"
                          : "The receive queue of node Table (id 7) is full (cap 1024 packets "
                            "or 33554432 bytes)"),
            std::string::npos)
      << text;
  EXPECT_TRUE(PeerSucceeded(peer)) << ReadFile("peer-err.txt");
}

TEST_P(LoadTest, NeverReadingPeerIsHeldAtTheSendCapWhileOthersAreServed) {
  xTestSetFakeClock(true, 5000);
  Listen(Tls());
  CCommRemoteClient good;
  Dial(good, server->GetLocalAddress().port, Tls() ? "ca.pem" : nullptr);
  // Both ends of its link are in this process: the node registrations it hears are kept from
  // routing, or they would go back and forth between the two ends for good.
  for (auto set :
       {&CCommBase::SetNeverRouteNode_From_Server, &CCommBase::SetNeverRouteNode_From_Client,
        &CCommBase::SetNeverRouteNode_To_Server, &CCommBase::SetNeverRouteNode_To_Client})
    (good.*set)(1);
  ASSERT_TRUE(Serve([&] {
    return (good.IsConnected() || good.NonBlockedConnectHandler()) && good.IsConnected() && Link();
  })) << LastError();
  const size_t before = HeldMemory();
  Process peer(WirePeerArgs("noread", Port(), Tls()));
  const std::string answer(20000, 'a');
  int answered = 0, rounds = 0, still = 0;
  bool asked = false;
  size_t peak = 0;
  // One turn of the owner: the good client asks and hears, the server answers both links.
  auto owner = [&] {
    if (!asked) asked = good.SendRawData("q", 1) == 1;
    if (RawText(good) == "a") {
      rounds++;
      asked = false;
    }
    if (RawText(*Link(0)) == "q") Link(0)->SendRawData("a", 1);
    CCommRemoteClient* bad = Link(1);
    XUBYTE* data = nullptr;
    XULONG size = 0;
    const int taken = answered;
    while (bad && bad->RecvRawData(data, size)) {
      delete[] data;
      answered++;
      bad->SendRawData(answer.data(), static_cast<XULONG>(answer.size()));
    }
    still = answered == taken ? still + 1 : 0;
    peak = std::max(peak, HeldMemory());
  };
  // Held: the answers waiting fill the send cap, and no request is taken any more.
  ASSERT_TRUE(Serve(
      [&] {
        owner();
        return Link(1) && Link(1)->GetOutgoingBytes() + 2 * answer.size() > kCap && still >= 100;
      },
      60000))
      << ReadFile("peer-err.txt");
  EXPECT_LT(answered, 5000);
  EXPECT_LE(Link(1)->GetOutgoingBytes(), kCap);
  EXPECT_GT(Link(1)->NumOutgoingPackets(), 1000);
  EXPECT_LT(peak - before, kCap + kCap / 10) << answered << " answers";
  // The good client was served during the flood and goes on being served while the other link
  // is held.
  const int heldAt = rounds;
  EXPECT_GT(heldAt, 10);
  ASSERT_TRUE(Serve([&] {
    owner();
    return rounds >= heldAt + 20;
  }));
  ASSERT_EQ(Link(1)->IsConnected(), 1) << Link(1)->GetLinkError();
  xTestAdvanceClock(kStall);
  ASSERT_TRUE(Serve(
      [&] {
        owner();
        return !Link(1)->IsConnected();
      },
      5000));
  EXPECT_EQ(std::string(Link(1)->GetLinkError())
                .rfind("CCommBase::TransferTurn: The peer read nothing for 30000 ms while ", 0),
            0u)
      << Link(1)->GetLinkError();
  EXPECT_NE(std::string(Link(1)->GetLinkError()).find("(cap 33554432 bytes)"), std::string::npos);
  EXPECT_EQ(Link(0)->IsConnected(), 1);
  const int after = rounds;
  EXPECT_TRUE(Serve([&] {
    owner();
    return rounds > after;
  }));
  EXPECT_TRUE(PeerSucceeded(peer)) << ReadFile("peer-err.txt");
}

TEST_P(LoadTest, FramesSentJustBeforeAResetAreDelivered) {
  Listen(Tls());
  Process peer(WirePeerArgs("sendclose", Port(), Tls()));
  const std::string block(65536, 'w');
  for (size_t r = 0; r < 20; r++) {
    SCOPED_TRACE(r);
    ASSERT_TRUE(Serve([&] { return Link(r) != nullptr; })) << ReadFile("peer-err.txt");
    // Two megabytes the peer never reads: the link is writing when the peer's reset comes.
    for (int i = 0; i < 32; i++)
      ASSERT_EQ(Link(r)->SendRawData(block.data(), static_cast<XULONG>(block.size())), 1);
    ASSERT_TRUE(Serve([&] { return !Link(r)->IsConnected(); })) << ReadFile("peer-err.txt");
    for (int k = 0; k < 3; k++)
      EXPECT_EQ(RawText(*Link(r)), "last " + std::to_string(r) + "/" + std::to_string(k))
          << Link(r)->GetLinkError();
    EXPECT_NE(std::string(Link(r)->GetLinkError()).find("WSAECONNRESET: Connection reset by peer"),
              std::string::npos)
        << Link(r)->GetLinkError();
  }
  EXPECT_TRUE(PeerSucceeded(peer)) << ReadFile("peer-err.txt");
}

INSTANTIATE_TEST_SUITE_P(PlainAndTls, LoadTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) {
                           return i.param ? "tls" : "plain";
                         });

INSTANTIATE_TEST_SUITE_P(PlainAndTls, FloodTest,
                         ::testing::Combine(::testing::Bool(), ::testing::Values("raw", "node")),
                         [](const ::testing::TestParamInfo<std::tuple<bool, const char*>>& i) {
                           return std::string(std::get<1>(i.param)) +
                                  (std::get<0>(i.param) ? "_tls" : "_plain");
                         });

}  // namespace
