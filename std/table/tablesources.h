#pragma once
// What a server table's host plugs in: who stands behind each packet's source, and the table's
// one source of chance for its game and deck.
#include "corvex/comm/commnode.h"
#include "corvex/core/random.h"
#include "corvex/core/types.h"

// Maps the source of a received packet to the user behind it.
class CTableSenderMap {
public:
  virtual ~CTableSenderMap() = default;
  // The user id, 0 when the source is nobody the host knows.
  virtual XULONG UserOf(const SPacketSource& source) = 0;
};

// Offline play: every node of this process speaks for the one local player; no link does.
class CLocalSenderMap : public CTableSenderMap {
public:
  explicit CLocalSenderMap(XULONG user) : localUser(user) {}
  XULONG UserOf(const SPacketSource& source) override {
    return source.inProcess ? localUser : 0;
  }

private:
  XULONG localUser;
};

// A whole number from 0 to n - 1, as xRand gives.
class CTableRandom {
public:
  virtual ~CTableRandom() = default;
  virtual XULONG Rand(XULONG n) = 0;
};

// The framework's seeded generator: offline play.
class CSeededTableRandom : public CTableRandom {
public:
  XULONG Rand(XULONG n) override { return xRand(n); }
};

// The operating system's cryptographic generator: hosted play.
class CCryptTableRandom : public CTableRandom {
public:
  XULONG Rand(XULONG n) override { return xCryptRand(n); }
};
