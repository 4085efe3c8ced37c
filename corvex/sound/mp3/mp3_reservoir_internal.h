#pragma once
// The bit reservoir: main data of the last frames in a circular store of 4096 bytes, read
// most significant bit first. Positions are counted from an origin that moves on by 4096
// bytes as the data passes, so every read stays inside the store.
#include <cstring>

#include "corvex/core/types.h"

class CMp3BitReserve {
public:
  static constexpr XLONG kSize = 4096;

  void Append(const XUBYTE* data, XLONG count);
  // Bytes appended and not yet read (a partly read byte counts as read); negative when the
  // reads ran past the data.
  XLONG Unread() const { return written - (readBit + 7) / 8; }
  XLONG Written() const { return written; }
  XLONG Position() const { return readBit; }
  void SetPosition(XLONG bit) { readBit = bit; }

  // The next 57 bits at most, at the top of a 64-bit word; the store is mirrored past its end
  // so that eight bytes from any position can be loaded at once.
  XULONGLONG Window() const {
    const XUBYTE* p = store + ((readBit >> 3) & (kSize - 1));
    XULONGLONG w;
    memcpy(&w, p, 8);
    return __builtin_bswap64(w) << (readBit & 7);
  }
  void Skip(XLONG bits) { readBit += bits; }
  XULONG Get(XLONG bits) {
    if (!bits) return 0;
    const XULONG v = static_cast<XULONG>(Window() >> (64 - bits));
    readBit += bits;
    return v;
  }

private:
  XUBYTE store[kSize + 8] = {};
  XLONG written = 0;
  XLONG readBit = 0;
};
