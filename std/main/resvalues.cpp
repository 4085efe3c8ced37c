/*
 * Reads numbers and text from named items of a resource script's data chunk. The two Long readers
 * work in whatever chunk the cursor is already in. ReadDataValue and ReadDataText enter the "Data"
 * chunk themselves and leave it again before they return.
 */
#include "std/main/resvalues.h"

#include "corvex/core/error.h"
#include "corvex/core/xstring.h"
#include "corvex/gui/resdata.h"

XLONG ReadDataLong(CResData* res, const char* name, XLONG* value) {
  // Rewinding to the first item makes the search independent of any earlier reads in the chunk.
  res->FirstItem();
  return res->FindItem(name) && res->GetLong(0, value);
}

XLONG ReadDataLongs(CResData* res, const char* name, XLONG* values, XLONG count) {
  res->FirstItem();
  if (!res->FindItem(name)) return 0;
  for (XLONG i = 0; i < count; i++)
    if (!res->GetLong(i, &values[i])) return 0;
  return 1;
}

XLONG ReadDataValue(CResData* res, const char* name, XLONG* value, const char* missing) {
  if (!res || !res->EnterDataChunk()) return xErrorTxt("Couldn't find datachunk in res script");
  const XLONG found = ReadDataLong(res, name, value);
  res->ExitDataChunk();
  return found ? 1 : xErrorTxt(missing);
}

XLONG ReadDataText(CResData* res, const char* name, char* text, XULONG size) {
  if (!res || !text || !size || !res->EnterDataChunk()) return 0;
  res->FirstItem();
  const char* found = res->FindItem(name) ? res->GetString(0) : nullptr;
  if (found) {
    xStrncpy(text, found, size - 1);
    text[size - 1] = 0;
  }
  res->ExitDataChunk();
  return found ? 1 : 0;
}
