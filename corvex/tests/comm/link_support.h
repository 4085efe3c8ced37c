#pragma once
// Helpers of the comm tests: loopback links made through the socket layer, every port chosen by
// the kernel on 127.0.0.1, so that parallel tests never collide and nothing leaves the machine.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "corvex/testing.h"

inline const XULONG kLoopback = htonl(INADDR_LOOPBACK);

// Runs `step` until it returns true, for at most `ms` milliseconds of real time.
inline bool Until(const std::function<bool()>& step, int ms = 5000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    if (step()) return true;
    struct timespec t = {0, 1000000};
    nanosleep(&t, nullptr);
  }
  return false;
}

// A listener on 127.0.0.1 at a port of the kernel's choosing.
struct Listener {
  XSOCKET sock = INVALID_SOCKET;
  TSockAddr addr{};
  XLONG listening = 0;
  explicit Listener(SCryptData* crypt = nullptr) {
    EXPECT_EQ(xStartListenSocket(0, sock, addr, crypt, kLoopback), 1);
    listening = 1;
  }
  ~Listener() { xStopListenSocket(sock, listening, nullptr); }
  // Waits for one client; the accepted socket or INVALID.
  XSOCKET Accept(SCryptData* crypt = nullptr) {
    XSOCKET accepted = INVALID_SOCKET;
    TSockAddr peer{};
    XLONG flag = 0;
    Until([&] {
      return !xNonBlockedListenHandler(sock, accepted, peer, listening, flag, crypt) || flag;
    });
    return accepted;
  }
};

// One end of a link and its counters.
struct End {
  XSOCKET sock = INVALID_SOCKET;
  XLONG connected = 0;
  SCryptData* crypt = nullptr;
  std::string in;
  ~End() {
    if (sock != INVALID_SOCKET) xDisconnectSocket(sock, connected, crypt);
  }
  // One step that offers `out` and reads what is there; the step's result.
  XLONG Step(const std::string& out = "") {
    XUBYTE buf[4096];
    XULONG received = 0, sent = 0;
    const XLONG r = xNonBlockedHandler(sock, connected, buf, received, sizeof(buf),
                                       reinterpret_cast<const XUBYTE*>(out.data()), sent,
                                       static_cast<XULONG>(out.size()), crypt);
    in.append(reinterpret_cast<char*>(buf), received);
    if (sent != out.size()) ADD_FAILURE() << "short send of " << sent << " bytes";
    return r;
  }
  // Steps until the link fails or the peer closes it; the last step's result.
  XLONG StepUntilDown() {
    XLONG r = 1;
    if (!Until([&] { return (r = Step()) != 1 || !connected; })) ADD_FAILURE() << "still up";
    return r;
  }
  // Offers 64 KiB blocks until a step fails or the link is down; the last step's result.
  XLONG Flood() {
    const std::string block(65536, 'x');
    XLONG r = 1;
    for (int i = 0; i < 1000 && r == 1 && connected; i++) {
      XULONG sent = 0, received = 0;
      r = xSocketHandler(sock, connected, nullptr, received, 0,
                         reinterpret_cast<const XUBYTE*>(block.data()), sent,
                         static_cast<XULONG>(block.size()), crypt);
    }
    return r;
  }
};

// Dials 127.0.0.1:port and runs the non-blocked connect handler until it settles.
inline XLONG Dial(End& e, XUWORD port, const char* host = "127.0.0.1") {
  TSockAddr addr{};
  if (!xConnectSocket(host, port, e.sock, addr, e.crypt)) return 0;
  XLONG r = 1;
  Until([&] {
    r = xNonBlockedConnectHandler(e.sock, e.connected, e.crypt);
    return !r || e.connected;
  });
  return r;
}

// One frame as bytes: raw when `type` is PACKET_TYPE_RAW, else a node frame from a client node.
inline std::string Frame(const std::string& data, XUBYTE type = PACKET_TYPE_RAW,
                         const char* node = nullptr, XULONG id = 0) {
  SXPacket* p =
      BuildPacket(type, id, node, type == PACKET_TYPE_RAW ? XULONG{0} : XULONG{CNODE_CLIENT}, 0,
                  data.data(), static_cast<XULONG>(data.size()));
  XULONG size = 0;
  p->GetPacketSize(size);
  std::string s(reinterpret_cast<char*>(p), size);
  xDeletePacket(p);
  return s;
}

// The data of each whole frame of type `type` in a byte stream, in order.
inline std::vector<std::string> FrameData(const std::string& stream, XUBYTE type) {
  std::vector<std::string> out;
  for (size_t pos = 0; pos + SXPacket::HEADER_SIZE <= stream.size();) {
    std::string frame = stream.substr(pos, SXPacket::HEADER_SIZE);
    XULONG size = 0;
    if (!reinterpret_cast<SXPacket*>(frame.data())->GetPacketSize(size) ||
        size < SXPacket::HEADER_SIZE || pos + size > stream.size())
      break;
    frame = stream.substr(pos, size);
    pos += size;
    XUBYTE got = 0;
    reinterpret_cast<SXPacket*>(frame.data())->GetPacketType(got);
    if (got != type) continue;
    XULONG id, nodeType, session, dataSize;
    char* name;
    XUBYTE* data;
    if (ExtractPacket(reinterpret_cast<SXPacket*>(frame.data()), got, id, name, nodeType, session,
                      data, dataSize) != 1)
      break;
    out.emplace_back(reinterpret_cast<char*>(data), dataSize);
    delete[] data;
  }
  return out;
}
