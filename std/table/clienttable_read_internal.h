#pragma once
// Reading the server's messages: what the client table's files that take them share.
#include "corvex/comm/commnode.h"
#include "corvex/core/xstring.h"

namespace clienttable_read {

// The keyword of the message's first item, or "".
inline const char* FirstKeyword(CKCBL& doc) {
  doc.MainChunk();
  if (!doc.FirstItem()) return "";
  const char* k = doc.GetKeyword();
  return k ? k : "";
}

inline bool Is(const char* a, const char* b) { return xStricmp(a, b) == 0; }

// Looks at the node's next message not looked at yet; one that does not read is dropped.
inline bool LookAtNext(CCommNode* node) {
  if (!node->SnoopIsDataAvailable()) return false;
  if (node->SnoopRecvKCBLPacket()) return true;
  node->SnoopDeletePacket();
  return false;
}

// The long value of item `name` after the cursor's item, searched from the first item.
inline bool Long(CKCBL& doc, const char* name, XLONG& value) {
  doc.MainChunk();
  doc.FirstItem();
  return doc.GetItem(name, KLONG, &value, KEND) != 0;
}

}  // namespace clienttable_read
