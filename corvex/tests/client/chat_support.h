#pragma once
// A chat server of the tests' own: one accepted socket on 127.0.0.1, frames and command strings
// read and written by hand from their byte layouts, never through the library's codecs.
#include <string>
#include <vector>

#include "corvex/tests/comm/link_support.h"

// The command-string records of one message, each as "<code>" or "<code>:<argument>": the number
// of a 16 in decimal, the text of a 17, 130, 132 or 133, the byte of a 128. "!" marks bytes that
// do not make a whole record.
inline std::vector<std::string> DecodeRecords(const std::string& bytes) {
  std::vector<std::string> out;
  for (size_t at = 0; at < bytes.size();) {
    const unsigned code = static_cast<unsigned char>(bytes[at++]);
    std::string record = std::to_string(code);
    if (code == 16) {
      if (at + 4 > bytes.size()) return out.push_back("!"), out;
      unsigned long n = 0;
      for (int i = 0; i < 4; i++) n = n << 8 | static_cast<unsigned char>(bytes[at++]);
      record += ":" + std::to_string(n);
    } else if (code == 128) {
      if (at >= bytes.size()) return out.push_back("!"), out;
      record += ":" + std::to_string(static_cast<unsigned char>(bytes[at++]));
    } else if (code == 17 || code == 130 || code == 132 || code == 133) {
      const size_t nul = bytes.find('\0', at);
      if (nul == std::string::npos) return out.push_back("!"), out;
      record += ":" + bytes.substr(at, nul - at);
      at = nul + 1;
    }
    out.push_back(record);
  }
  return out;
}

// A raw frame: "PCKT", type 1, three zero bytes, the whole size big-endian, the data.
inline std::string RawFrame(const std::string& data) {
  const size_t size = 12 + data.size();
  std::string f = "PCKT";
  f += '\x01';
  f += std::string(3, '\0');
  for (int shift = 24; shift >= 0; shift -= 8) f += static_cast<char>(size >> shift & 0xff);
  return f + data;
}

class ChatStandIn {
public:
  XUWORD Port() const { return listener.addr.port; }
  // Takes the client's link.
  bool Accept() {
    peer.sock = listener.Accept();
    peer.connected = peer.sock != INVALID_SOCKET;
    return peer.connected;
  }
  void Send(const std::string& data) { peer.Step(RawFrame(data)); }
  void SendBytes(const std::string& bytes) { peer.Step(bytes); }
  // Reads what arrived; each whole frame's type, size and data go to `frames`.
  void Read() {
    peer.Step();
    while (peer.in.size() >= 12) {
      size_t size = 0;
      for (int i = 8; i < 12; i++) size = size << 8 | static_cast<unsigned char>(peer.in[i]);
      if (peer.in.size() < size || size < 12) break;
      frames.push_back(peer.in.substr(0, size));
      peer.in.erase(0, size);
    }
  }
  // The data of every frame read so far, taken.
  std::vector<std::string> TakeData() {
    std::vector<std::string> out;
    for (const std::string& f : frames) out.push_back(f.substr(12));
    frames.clear();
    return out;
  }
  void Close() {
    if (peer.sock != INVALID_SOCKET) xDisconnectSocket(peer.sock, peer.connected, nullptr);
  }

  Listener listener;
  End peer;
  std::vector<std::string> frames;
};
