#pragma once
// A long value or array of the table script's Data chunk, found by its key from the chunk's first
// item; false when it is missing or shorter.
#include "corvex/corvex.h"

inline bool xWheelReadLongs(CKCBL& data, const char* key, XLONG* target, XLONG count) {
  data.FirstItem();
  if (!data.FindItem(key)) return false;
  return (count == 1 ? data.GetLong(0, target) : data.GetLongArray(0, target, count)) != 0;
}
