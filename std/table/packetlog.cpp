/*
 * Reads a logged table message as a KCBL document and works on its top-level items. One function
 * deletes the player chunks of users other than a given one and exports the rest as new text. The
 * other tells whether a message is one that a player's new game purges. Both start from Import,
 * which also puts the cursor back on the main chunk.
 */
#include "std/table/packetlog.h"

#include <new>

#include "corvex/core/kcbl/kcbl.h"
#include "corvex/core/xstring.h"
#include "std/table/tablebase.h"

namespace {

bool Import(CKCBL& doc, const XUBYTE* data, XULONG length) {
  // Lengths beyond the XLONG range are refused before the cast.
  if (length > 0x7FFFFFFF) return false;
  if (!doc.Import(reinterpret_cast<const char*>(data), static_cast<XLONG>(length))) return false;
  doc.RestartMode(0);
  doc.MainChunk();
  return true;
}

// The user id of the player chunk under the cursor; false when it is no such chunk.
bool ChunkUser(CKCBL& doc, const char* kind, XULONG& user) {
  if (doc.ItemType() != 2) return false;
  const char* first = doc.GetString(0);
  if (!first || xStricmp(first, kind) != 0) return false;
  XLONG id = 0;
  // A chunk whose id does not read belongs to nobody: it goes.
  user = doc.GetLong(2, &id) ? static_cast<XULONG>(id) : 0;
  return true;
}

}  // namespace

TLogFilterResult xTableFilterMessage(const XUBYTE* data, XULONG length, XULONG userId,
                                     TLogFilter filter, XUBYTE*& out, XULONG& outLength) {
  out = nullptr;
  outLength = 0;
  CKCBL doc;
  if (!Import(doc, data, length)) return LOG_MESSAGE_UNREADABLE;
  bool changed = false;
  XLONG items = 0;
  for (XLONG more = doc.FirstItem(); more;) {
    XULONG user = 0;
    const bool other = (ChunkUser(doc, "PrivatePlayerData", user) ||
                        (filter == LOG_FILTER_OWN_CHUNKS && ChunkUser(doc, "PlayerData", user))) &&
                       user != userId;
    if (other) {
      // The cursor falls back on the item before; the next one follows it.
      doc.KillItem();
      changed = true;
    } else {
      items++;
    }
    more = doc.NextItem(0);
  }
  // A message whose every item was removed counts as empty, even though it also changed.
  if (items == 0) return LOG_MESSAGE_EMPTY;
  if (!changed) return LOG_MESSAGE_UNCHANGED;
  XLONG size = 0;
  if (!doc.ExportSize(&size) || size < 0) return LOG_MESSAGE_UNREADABLE;
  // One byte more than ExportSize reports; Export is given the same size plus one.
  XUBYTE* text = new (std::nothrow) XUBYTE[static_cast<size_t>(size) + 1];
  XLONG used = 0;
  if (!text || !doc.Export(reinterpret_cast<char*>(text), size + 1, &used, 0)) {
    delete[] text;
    return LOG_MESSAGE_UNREADABLE;
  }
  out = text;
  outLength = static_cast<XULONG>(used);
  return LOG_MESSAGE_CHANGED;
}

bool xTableMessageIsPurged(const XUBYTE* data, XULONG length, XULONG userId) {
  CKCBL doc;
  if (!Import(doc, data, length)) return false;
  if (xTableHasItem(doc, "Hello")) return true;
  for (const char* kind : {"PlayerData", "PrivatePlayerData"}) {
    doc.MainChunk();
    doc.FirstItem();
    if (!doc.FindSubChunk(kind)) continue;
    XULONG user = 0;
    // Only the first kind found decides, and PlayerData is tried first. A message that holds
    // neither kind is not purged.
    return ChunkUser(doc, kind, user) && user == userId;
  }
  return false;
}
