#pragma once
// The server variable store a table fills for a later reconnect: one fixed buffer of 20000
// bytes, longs and doubles appended and read back in order, never beyond the buffer. Kept here
// until the table base carries its own; the roulette table stores its bets and limits in it.
#include "corvex/core/types.h"

class CServerVarStore {
public:
  static constexpr XULONG SIZE = 20000;

  // Position 0 for writing and reading.
  void Rewind() { position = 0; }
  XLONG SSPutLong(XLONG value) { return Put(&value, sizeof value); }
  XLONG SSPutDouble(XDOUBLE value) { return Put(&value, sizeof value); }
  XLONG SSGetLong(XLONG* value) { return Get(value, sizeof *value); }
  XLONG SSGetDouble(XDOUBLE* value) { return Get(value, sizeof *value); }

  const XUBYTE* Data() const { return buffer; }
  XULONG Used() const { return position; }
  // Takes `size` bytes as the store's content, for reading from the start.
  XLONG Load(const XUBYTE* data, XULONG size);

private:
  XLONG Put(const void* value, XULONG size);
  XLONG Get(void* value, XULONG size);

  XUBYTE buffer[SIZE] = {};
  XULONG position = 0;
};
