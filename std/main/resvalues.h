#pragma once
// Values of the "Data" chunk of the client's resource scripts.
#include "corvex/core/types.h"

class CResData;

// The first long of item `name` in the data chunk the cursor is in (searched from its top);
// 0 when missing.
XLONG ReadDataLong(CResData* res, const char* name, XLONG* value);
// The first `count` longs of item `name` in the data chunk the cursor is in; 0 when the item is
// missing or shorter.
XLONG ReadDataLongs(CResData* res, const char* name, XLONG* values, XLONG count);
// The same for the whole chunk: enters "Data", reads, leaves. 0 with `missing` recorded (or
// "Couldn't find datachunk in res script" without the chunk).
XLONG ReadDataValue(CResData* res, const char* name, XLONG* value, const char* missing);
// The text of item `name` in the data chunk, copied into `text` (`size` bytes); 0 when the chunk
// or the item is missing, leaving `text` as it was.
XLONG ReadDataText(CResData* res, const char* name, char* text, XULONG size);
