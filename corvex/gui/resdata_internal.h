#pragma once
// Shared by the resource container's source files.
#include "corvex/core/kcbl/kcbl.h"
#include "corvex/core/types.h"

class CFont;
class CBitmap;

// Copies a resource name of at most CResData::NAME_LENGTH characters; false when longer.
bool xResCopyName(char (&to)[32], const char* name);

// Enters the top-level chunk `section`; false when the document has none.
bool xResEnterSection(CKCBL& doc, const char* section);

// Calls `f` on every item of the current chunk that is not a comment or blank line; stops with 0
// at the first item for which `f` returns 0.
template <class F>
XLONG xResEachItem(CKCBL& doc, F f) {
  for (XLONG more = doc.FirstItem(); more; more = doc.NextItem(0)) {
    if (!doc.ItemType() || doc.IsComment()) continue;
    if (!f()) return 0;
  }
  return 1;
}

// A file name from a script: 1 when it may be opened, else 0 with the text recorded.
XLONG xResCheckFileName(const char* file);

// Flag and hot-key texts; 1, or 0 with "Unknown flag" (result 0).
XLONG xResParseFlags(const char* text, XLONG* result);
XLONG xResParseHotkey(const char* text, XLONG* result);
