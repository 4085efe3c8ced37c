#pragma once
// Reading requests and writing answers, shared by the offline user process's handlers.
#include <cstddef>
#include <cstring>

#include "corvex/core/db/dbconn.h"
#include "corvex/core/kcbl/kcbl.h"
#include "corvex/core/types.h"

namespace upserver {

// Moves the cursor to the document's first item, for a search from the top.
inline void Rewind(CKCBL& doc) {
  doc.MainChunk();
  doc.FirstItem();
}

// Value i of the current item, copied into a field of `size` bytes and cut to fit; false when
// the value is missing (the field is left as it was).
bool CopyValue(CKCBL& doc, XLONG i, char* field, size_t size);

// A user name or password the record's 20-character fields hold without cutting.
inline bool FitsAccountField(const char* text) {
  constexpr size_t kMax = sizeof(obdbUser::userName) - 1;
  static_assert(sizeof(obdbUser::password) - 1 == kMax);
  return text && strnlen(text, kMax + 1) <= kMax;
}

// The user name and password of a "SetUserInfo" (values 0 and 1) fit their fields, or are absent.
inline bool AccountTextsFit(CKCBL& doc) {
  for (XLONG i = 0; i < 2; i++)
    if (doc.GetString(i) && !FitsAccountField(doc.GetString(i))) return false;
  return true;
}

// The fourteen texts of "SetUserInfo", in order: user name, password, texts A to J, nickname and
// text M. Returns how many were there; reading stops at the first missing, each cut to its field.
constexpr XLONG USER_TEXTS = 14;
XLONG ReadUserTexts(CKCBL& doc, obdbUser* user);

// Ends every text field of a record read from a file with a NUL, as the record's sizes promise.
void TerminateUser(obdbUser* user);

}  // namespace upserver
