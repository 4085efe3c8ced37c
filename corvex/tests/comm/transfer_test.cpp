// The packet transfer over a real loopback link: our side steps PacketTransferHandler, the peer
// writes and reads plain bytes through the socket layer.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "corvex/comm/packettransfer.h"
#include "corvex/tests/comm/link_support.h"
#include "corvex/tests/support/fixture.h"

namespace {

// Our end of the link: its transfer state and the two lists.
struct Side {
  // Our link's socket and its receive and send progress: frame, byte count and state for each
  // direction.
  TCommLink link;
  XLONG connected = 1;
  // Set by each step to report whether a frame moved. The tests show that taking a header or
  // completing a frame counts, but adding body bytes mid-frame does not.
  XLONG moved = 0;
  CLList incoming, outgoing;
  // The defaults of a comm object, the peer's and the owner's caps off.
  static constexpr TTransferLimits kLimits{16u << 20, 1024, 32u << 20, 0, 0, 0};
  TTransferLimits limits = kLimits;
  // Clears any half-done transfer, then frees every packet still listed in either direction before
  // emptying the lists, and closes the socket if it is still connected.
  ~Side() {
    link.ResetTransfer();
    for (CLList* l : {&incoming, &outgoing}) {
      for (l->First(); l->Exists(); l->Next()) xDeletePacket(static_cast<SXPacket*>(l->Get()));
      l->KillAll();
    }
    xDisconnectSocket(link.sock, connected, nullptr);
  }
  XLONG Step() {
    // One plain (no crypto) transfer step over this side's state and lists, with the current
    // limits.
    return PacketTransferHandler(moved, 0, 0, link.sock, connected, link.recvFrame, link.received,
                                 link.recvState, link.sendFrame, link.sent, link.sendState,
                                 incoming, outgoing, nullptr, limits);
  }
  // Returns the i-th incoming packet, counting from 0, as bytes, taking its length from the
  // packet's own size field.
  std::string Frame(XLONG i) {
    incoming.First();
    for (XLONG n = 0; n < i; n++) incoming.Next();
    const SXPacket* p = static_cast<SXPacket*>(incoming.Get());
    XULONG size = 0;
    p->GetPacketSize(size);
    return std::string(reinterpret_cast<const char*>(p), size);
  }
};

// Waits until bytes are there to read on `sock`.
void WaitReadable(XSOCKET sock) {
  pollfd p{sock, POLLIN, 0};
  // Waits for readable data for at most five seconds; on timeout the step that follows simply
  // finds nothing to read.
  poll(&p, 1, 5000);
}

// Builds a 12-byte frame header: 4 magic bytes, the type, three zero bytes, then the size
// big-endian. The size counts the header too, so "PCKT" 1 17 frames a 5-byte body.
std::string Header(const char* magic, XUBYTE type, XULONG size) {
  std::string h(magic, 4);
  h += static_cast<char>(type);
  h += std::string(3, '\0');
  for (int shift = 24; shift >= 0; shift -= 8) h += static_cast<char>((size >> shift) & 0xFF);
  return h;
}

class TransferTest : public CorvexTest {
protected:
  void SetUp() override {
    CorvexTest::SetUp();
    Open();
  }
  // A fresh link.
  void Open() {
    // Replacing `us` destroys the previous Side, which closes its socket, so each Open gives a new
    // connection to the same listener.
    us = std::make_unique<Side>();
    peer = std::make_unique<End>();
    ASSERT_EQ(Dial(*peer, listener.addr.port), 1) << LastError();
    us->link.sock = listener.Accept();
    ASSERT_NE(us->link.sock, INVALID_SOCKET);
  }
  void TearDown() override {
    us.reset();
    peer.reset();
    CorvexTest::TearDown();
  }
  // The peer writes `bytes`, and our side's next data is there to read.
  void PeerSends(const std::string& bytes) {
    ASSERT_EQ(peer->Step(bytes), 1);
    WaitReadable(us->link.sock);
  }

  Listener listener;
  std::unique_ptr<End> peer;
  std::unique_ptr<Side> us;
};

// Each case arrives in two pieces: the first 11 header bytes, then the 12th byte followed by 20
// body bytes.
TEST_F(TransferTest, BadHeadersCloseAtTheTwelfthByte) {
  struct Case {
    std::string header;
    std::string text;
  };
  const std::string invalid =
      "PacketTransferHandler:(ValidateHeader()):Function failed. This is not a valid packet, "
      "discarding it.";
  // The cases are a wrong magic, a size of 11 (smaller than the header itself), an unknown type 9,
  // and a size above the 16 MiB frame cap.
  const Case cases[] = {
      {Header("PCKX", 1, 20), invalid},
      {Header("PCKT", 1, 11), invalid},
      {Header("PCKT", 9, 20), invalid},
      {Header("PCKT", 1, 0xFFFFFFFF),
       "PacketTransferHandler: The frame of 4294967295 bytes is larger than the maximum frame "
       "size of 16777216 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Open();
    PeerSends(c.header.substr(0, 11));
    // With 11 bytes in, two steps stay short of a header and keep the link open.
    ASSERT_EQ(us->Step(), 1) << LastError();
    ASSERT_EQ(us->Step(), 1) << LastError();
    EXPECT_EQ(us->link.received, 11u);
    PeerSends(c.header.substr(11) + std::string(20, 'x'));
    EXPECT_EQ(us->Step(), 0);
    EXPECT_EQ(LastError(), c.text);
    EXPECT_EQ(us->connected, 0);
    EXPECT_EQ(us->link.sock, INVALID_SOCKET);
    EXPECT_EQ(us->incoming.GetNumNodes(), 0);
    // Nothing was allocated for the announced body: the header block is all there is.
    EXPECT_EQ(us->link.recvState, RECV_STATE_HEADER);
    EXPECT_EQ(us->link.received, 12u);
  }
}

TEST_F(TransferTest, LargeFrameTakesSeveralCappedCalls) {
  const std::string frame = Frame(std::string(2000000 - 12, 'q'));
  // The peer writes from its own thread so our steps can read at the same time; on a full buffer
  // (EAGAIN) it pauses for about a millisecond and tries again.
  std::thread writer([&] {
    size_t at = 0;
    while (at < frame.size()) {
      const ssize_t n = send(peer->sock, frame.data() + at, frame.size() - at, MSG_NOSIGNAL);
      if (n > 0) at += static_cast<size_t>(n);
      if (n < 0 && errno != EAGAIN) return;
      if (n <= 0) Until([] { return true; }, 1);
    }
  });
  int bodyCalls = 0;
  Until([&] {
    // `before` counts progress only inside the body; a step that begins outside it starts from
    // zero.
    const XULONG before = us->link.recvState == RECV_STATE_BODY ? us->link.received : 0;
    EXPECT_EQ(us->Step(), 1) << LastError();
    if (us->link.recvState == RECV_STATE_BODY || us->incoming.GetNumNodes()) {
      // Once the frame is complete, `received` no longer tracks it, so the whole 2000000 bytes are
      // taken as the end point of the last step.
      const XULONG after = us->incoming.GetNumNodes() ? 2000000 : us->link.received;
      EXPECT_LE(after - before, TRANSFER_STEP_MAX);
      if (after > before) bodyCalls++;
    }
    return us->incoming.GetNumNodes() == 1;
  });
  writer.join();
  ASSERT_EQ(us->incoming.GetNumNodes(), 1);
  EXPECT_GE(bodyCalls, 2);
  EXPECT_TRUE(us->Frame(0) == frame);
}

TEST_F(TransferTest, EmptyRawFrameCompletesInOneCall) {
  // A 12-byte frame with no body is complete once its header is read, so the state returns to none
  // within a single step.
  PeerSends(Frame(""));
  EXPECT_EQ(us->Step(), 1);
  ASSERT_EQ(us->incoming.GetNumNodes(), 1);
  EXPECT_EQ(us->Frame(0), Frame(""));
  EXPECT_EQ(us->link.recvState, RECV_STATE_NONE);
  EXPECT_EQ(us->moved, 1);
}

TEST_F(TransferTest, ReceivingAloneMidFrameDoesNotCountAsMoved) {
  const std::string frame = Frame(std::string(88, 'b'));
  // The first 20 bytes are the header plus 8 body bytes; that step reports moved because it took
  // the header.
  PeerSends(frame.substr(0, 20));
  EXPECT_EQ(us->Step(), 1);
  EXPECT_EQ(us->link.recvState, RECV_STATE_BODY);
  EXPECT_EQ(us->moved, 1);
  PeerSends(frame.substr(20, 10));
  // These 10 body bytes bring the count to 30 without finishing the 100-byte frame, so moved is 0.
  EXPECT_EQ(us->Step(), 1);
  EXPECT_EQ(us->link.received, 30u);
  EXPECT_EQ(us->moved, 0);
}

TEST_F(TransferTest, QueuedFramesLeaveInOrder) {
  const std::string a = Frame("first"), b = Frame(std::string(300000, 's'));
  for (const std::string* f : {&a, &b}) {
    // The outgoing list takes ownership of a heap copy of each frame; the peer must see both
    // frames in the order they were inserted.
    XUBYTE* copy = new XUBYTE[f->size()];
    memcpy(copy, f->data(), f->size());
    us->outgoing.InsertLast(copy);
  }
  ASSERT_TRUE(Until([&] {
    EXPECT_EQ(us->Step(), 1) << LastError();
    peer->Step();
    return peer->in.size() == a.size() + b.size();
  }));
  EXPECT_TRUE(peer->in == a + b);
  EXPECT_EQ(us->link.sendState, SEND_STATE_NONE);
  EXPECT_EQ(us->outgoing.GetNumNodes(), 0);
}

TEST_F(TransferTest, CorruptStatesCloseBeforeAnySocketCall) {
  struct Case {
    XLONG recvState, sendState;
    const char* text;
  };
  const Case cases[] = {
      {999, SEND_STATE_NONE, "PacketTransferHandler: recvStatus is invalid"},
      {RECV_STATE_NONE, 2002, "PacketTransferHandler: sendStatus is invalid"},
      {RECV_STATE_BODY, SEND_STATE_NONE,
       "PacketTransferHandler: (recvpacket) Trying to receive body but the packet pointer is "
       "invalid"},
      {RECV_STATE_NONE, SEND_STATE_FRAME,
       "PacketTransferHandler: (sendpacket) Status set to sending packet but no packet exists"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Open();
    // A frame waits in the socket, so `received` staying 0 shows the step failed before reading
    // anything.
    PeerSends(Frame("waiting"));
    us->link.recvState = c.recvState;
    us->link.sendState = c.sendState;
    EXPECT_EQ(us->Step(), 0);
    EXPECT_EQ(LastError(), c.text);
    EXPECT_EQ(us->link.sock, INVALID_SOCKET);
    EXPECT_EQ(us->link.received, 0u);
    // Valid states are restored before the next Open replaces this Side, whose destructor resets
    // the transfer.
    us->link.recvState = RECV_STATE_NONE;
    us->link.sendState = SEND_STATE_NONE;
  }
}

TEST_F(TransferTest, FrameThatDoesNotFitWaitsUnreadUntilThereIsRoom) {
  // Four frames of 13 bytes each (12-byte header plus one byte).
  const std::string frames = Frame("1") + Frame("2") + Frame("3") + Frame("4");
  struct Case {
    const char* what;
    std::function<void(TTransferLimits&)> hold;
    XLONG taken;  // frames in the incoming list before the hold
  };
  // Frame cap 2 takes 2 frames. Byte cap 40 takes 3, since 3×13=39 and a fourth would make 52.
  // Owner behind takes none. Held bytes 100 with a cap of 130 takes 2, since 100+26=126 and a
  // third would make 139.
  const Case cases[] = {
      {"incoming list at its frame cap", [](TTransferLimits& l) { l.maxFrames = 2; }, 2},
      {"incoming list at its byte cap", [](TTransferLimits& l) { l.maxBytes = 40; }, 3},
      {"the owner behind", [](TTransferLimits& l) { l.ownerBehind = 1; }, 0},
      {"the peer behind in reading",
       [](TTransferLimits& l) {
         l.heldBytes = 100;
         l.maxHeldBytes = 130;
       },
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open();
    c.hold(us->limits);
    PeerSends(frames);
    for (int i = 0; i < 20; i++) ASSERT_EQ(us->Step(), 1) << LastError();
    EXPECT_EQ(us->incoming.GetNumNodes(), c.taken);
    // The next frame's header waits; its body is left in the socket.
    EXPECT_EQ(us->link.recvState, RECV_STATE_HEADER);
    EXPECT_EQ(us->link.received, 12u);
    EXPECT_EQ(us->connected, 1);
    // Restoring the default limits lets the waiting header and the remaining frames through, in
    // their original order.
    us->limits = Side::kLimits;
    for (int i = 0; i < 20; i++) ASSERT_EQ(us->Step(), 1) << LastError();
    ASSERT_EQ(us->incoming.GetNumNodes(), 4);
    EXPECT_EQ(us->Frame(0) + us->Frame(1) + us->Frame(2) + us->Frame(3), frames);
  }
}

TEST_F(TransferTest, FrameLargerThanTheIncomingCapClosesAtItsHeader) {
  // 89 body bytes plus the 12-byte header make 101, more than the list could ever hold, so the
  // link closes instead of waiting.
  us->limits.maxBytes = 100;
  PeerSends(Frame(std::string(89, 'x')));
  XLONG r = 1;
  for (int i = 0; i < 20 && r; i++) r = us->Step();
  EXPECT_EQ(r, 0);
  EXPECT_EQ(LastError(),
            "PacketTransferHandler: The frame of 101 bytes is larger than the incoming list's cap "
            "of 100 bytes");
  EXPECT_EQ(us->incoming.GetNumNodes(), 0);
  EXPECT_EQ(us->connected, 0);
}

TEST_F(TransferTest, PeerCloseDropsTheLinkWithoutAFailure) {
  PeerSends(Frame("last"));
  xDisconnectSocket(peer->sock, peer->connected, nullptr);
  XLONG r = 1;
  // An orderly close by the peer ends the link with a step that still returns 1, after the frame
  // sent before it has been delivered.
  Until([&] { return (r = us->Step()) != 1 || !us->connected; });
  EXPECT_EQ(r, 1);
  EXPECT_EQ(us->connected, 0);
  EXPECT_EQ(us->incoming.GetNumNodes(), 1);
  EXPECT_EQ(us->Step(), 0);
  EXPECT_EQ(LastError(), "PacketTransferHandler:Not connected");
}

TEST_F(TransferTest, FrameWhollyBufferedCompletesInTwoSteps) {
  // A stream whose buffer holds the whole frame at once: the header step, then one step reads
  // the entire body, whatever the size of the pieces it was written in.
  int fds[2];
  // A socket pair with a 1 MiB send buffer holds the whole 200012-byte frame, so it is all
  // buffered before the first step; the TCP link is closed first so the Side owns fds[0].
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  const int roomy = 1 << 20;
  setsockopt(fds[1], SOL_SOCKET, SO_SNDBUF, &roomy, sizeof(roomy));
  xDisconnectSocket(us->link.sock, us->connected, nullptr);
  us->link.sock = fds[0];
  us->connected = 1;
  const std::string frame = Frame(std::string(200000, 'w'));
  for (size_t at = 0; at < frame.size(); at += 1000)
    ASSERT_EQ(write(fds[1], frame.data() + at, std::min<size_t>(1000, frame.size() - at)),
              static_cast<ssize_t>(std::min<size_t>(1000, frame.size() - at)));
  EXPECT_EQ(us->Step(), 1);
  EXPECT_EQ(us->link.recvState, RECV_STATE_BODY);
  EXPECT_EQ(us->Step(), 1);
  ASSERT_EQ(us->incoming.GetNumNodes(), 1);
  EXPECT_TRUE(us->Frame(0) == frame);
  close(fds[1]);
}

TEST_F(TransferTest, PlainStepOnABlockingSocketDoesNotWait) {
  // A link left blocking (by a blocked handler, say) still gets a step that returns at once.
  ASSERT_EQ(MakeSocketBlocking(us->link.sock, us->connected, nullptr), 1);
  // SIGALRM's default action ends the process, so a step that blocked would fail the run instead
  // of hanging it.
  alarm(10);  // a step that waited would end the program here
  EXPECT_EQ(us->Step(), 1);
  EXPECT_EQ(us->Step(), 1);
  alarm(0);
  EXPECT_EQ(us->connected, 1);
  EXPECT_EQ(us->link.received, 0u);
  PeerSends(Frame("now"));
  EXPECT_EQ(us->Step(), 1);  // the header
  EXPECT_EQ(us->Step(), 1);  // the body
  EXPECT_EQ(us->incoming.GetNumNodes(), 1);
}

TEST_F(TransferTest, DataBeforeAResetIsDeliveredThenTheLinkCloses) {
  // Idle, or writing to the peer when its reset comes: the send fails first then.
  for (const bool writing : {false, true}) {
    SCOPED_TRACE(writing ? "writing" : "idle");
    Open();
    if (writing) {
      // More than five steps write, so the frame is still going out when the reset comes.
      const std::string big = Frame(std::string(8 << 20, 'o'));
      XUBYTE* copy = new XUBYTE[big.size()];
      memcpy(copy, big.data(), big.size());
      us->outgoing.InsertLast(copy);
      for (int i = 0; i < 5; i++) ASSERT_EQ(us->Step(), 1) << LastError();
      ASSERT_EQ(us->link.sendState, SEND_STATE_FRAME);
      ASSERT_GT(us->link.sent, 0u);
    }
    PeerSends(Frame("before") + Frame("last"));
    // Closing with a zero linger sends a reset instead of an orderly close.
    const linger hard{1, 0};  // a zero linger closes with a reset
    setsockopt(peer->sock, SOL_SOCKET, SO_LINGER, &hard, sizeof(hard));
    xCloseSocket(peer->sock, nullptr);
    // Waits about 20 ms with nothing to check, giving the reset time to arrive.
    Until([] { return false; }, 20);  // the reset arrives
    XLONG r = 1;
    Until([&] { return (r = us->Step()) != 1; });
    EXPECT_EQ(r, 0);
    EXPECT_EQ(LastError(), "WSAECONNRESET: Connection reset by peer");
    EXPECT_EQ(us->connected, 0);
    // Both frames that arrived before the reset are still delivered, in order, before the step
    // reports the reset.
    ASSERT_EQ(us->incoming.GetNumNodes(), 2);
    EXPECT_EQ(us->Frame(0), Frame("before"));
    EXPECT_EQ(us->Frame(1), Frame("last"));
  }
}

}  // namespace
