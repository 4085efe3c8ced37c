#pragma once
// Reading the slot script's data items: n longs written either as n values or as one array.
#include "corvex/corvex.h"

// Values of item `key` of the entered chunk (searched from its first item); false when the item
// is missing or has fewer than n longs.
inline bool xSlotReadLongs(CKCBL& data, const char* key, XLONG* out, XLONG n) {
  data.FirstItem();
  if (!data.FindItem(key)) return false;
  XLONG count = 0;
  if (data.GetNumArrayItems(0, &count) && count >= 1)
    return count == n && data.GetLongArray(0, out, n);
  for (XLONG i = 0; i < n; i++)
    if (!data.GetLong(i, &out[i])) return false;
  return true;
}
