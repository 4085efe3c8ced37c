// Raw records of the file database: "obdbraw.db" is a row of 40-byte headers, each followed by
// its data. Records are appended; a deleted one is zeroed in place and its space never reused.
#include <cstring>

#include "corvex/core/db/dbconn.h"
#include "corvex/core/db/dbjournal_internal.h"
#include "corvex/core/db/dbrecords_internal.h"
#include "corvex/core/memory.h"

namespace {

const char kRawFile[] = "obdbraw.db";
constexpr char kMagic[4] = {'R', 'W', 'D', 'B'};
constexpr size_t kIdentMax = 19;
enum : XULONG { kDeleted = 0, kLive = 1 };

struct TRawHeader {
  char magic[4];
  XULONG state;
  XULONG userId;
  XULONG length;
  char ident[20];
  XULONG key;
};
static_assert(sizeof(TRawHeader) == 40);

// One open of the raw file, read header by header from the start. `op` names the operation in
// the texts it queues.
class CRawScan {
public:
  CRawScan(CDbJournalFile& f, const char* o) : file(f), op(o) {}

  // The next header: 1 with it and its offset, 0 at a clean end of the file, -1 with the text
  // queued.
  XLONG Next(TRawHeader* h, XULONGLONG* offset) {
    if (!sized && !file.Size(&size)) return Fail("Unable to read from file");
    sized = true;
    const XLONGLONG n = file.Read(position, h, sizeof(*h));
    if (n < 0) return Fail("Unable to read from file");
    if (n == 0) return 0;
    if (n != sizeof(*h)) return Fail("Unable to read whole header");
    // A length past the end of the file is as corrupt as a wrong magic.
    if (memcmp(h->magic, kMagic, sizeof(kMagic)) != 0 || h->length > size - position - sizeof(*h))
      return Fail("Corrupt header");
    *offset = position;
    position += sizeof(*h) + h->length;
    return 1;
  }

  XULONGLONG Size() const { return size; }

private:
  XLONG Fail(const char* what) {
    CDBConn::HandleError("%s: %s", op, what);
    return -1;
  }

  CDbJournalFile& file;
  const char* op;
  XULONGLONG position = 0;
  XULONGLONG size = 0;
  bool sized = false;
};

bool Matches(const TRawHeader& h, XULONG userId, const char* ident, const XULONG* key) {
  return h.state == kLive && h.userId == userId && (!key || h.key == *key) &&
         xDbFieldEquals(h.ident, sizeof(h.ident), ident);
}

// The first live record of (user, identifier, key) from the start: 1 with its header and
// offset, 0 when there is none, -1 on error (queued).
XLONG FindRaw(CRawScan& scan, XULONG userId, const char* ident, XULONG key, TRawHeader* h,
              XULONGLONG* offset) {
  for (;;) {
    const XLONG r = scan.Next(h, offset);
    if (r <= 0 || Matches(*h, userId, ident, &key)) return r;
  }
}

// Checks the identifier's length and opens the raw file; 0 with the text queued.
XLONG OpenRaw(CDbJournalFile& f, const char* op, const char* ident) {
  if (ident && strlen(ident) > kIdentMax)
    return CDBConn::HandleError("%s: Type1 identifier is to long", op);
  if (!f.Open(kRawFile)) return CDBConn::HandleError("%s: Failed to open database file", op);
  return 1;
}

// The text for a deletion's write that failed (`w`) in the part the file names.
const char* DeleteFailure(const CDbJournalFile& f, XLONG w) {
  const bool cut = w == CDbJournalFile::WRITE_SHORT;
  switch (f.FailedPart()) {
    case CDbJournalFile::PART_HEAD:
      return cut ? "DeleteRawInternal: Unable to write updated header"
                 : "DeleteRawInternal: Unable to write write to file";
    case CDbJournalFile::PART_ZEROS:
      return cut ? "DeleteRawInternal: Unable to write empty data to deleted space (to little "
                   "data got written)"
                 : "DeleteRawInternal: Unable to write empty data to deleted space (WriteFile "
                   "function failed)";
    default:
      return "DeleteRawInternal: Total bytes written is not equal to the supposed amount";
  }
}

}  // namespace

XLONG CDBConn::CheckExistingRaw(XULONG userId, const char* ident, XULONG key, XLONG& result) {
  if (!started) return 0;
  result = 0;
  CDbJournalFile f;
  if (!OpenRaw(f, "CheckExistingRaw", ident)) return 0;
  CRawScan scan(f, "CheckExistingRaw");
  TRawHeader h;
  XULONGLONG offset;
  const XLONG found = FindRaw(scan, userId, ident, key, &h, &offset);
  if (found < 0) return 0;
  result = found;
  return 1;
}

XLONG CDBConn::CountUserRaw(XULONG userId, const char* ident, XULONG& count, XLONG& result) {
  if (!started) return 0;
  result = 0;
  count = 0;
  CDbJournalFile f;
  if (!OpenRaw(f, "CountUserRaw", ident)) return 0;
  CRawScan scan(f, "CountUserRaw");
  TRawHeader h;
  XULONGLONG offset;
  XULONG n = 0;
  for (;;) {
    const XLONG r = scan.Next(&h, &offset);
    if (r < 0) return 0;
    if (r == 0) break;
    if (Matches(h, userId, ident, nullptr)) n++;
  }
  count = n;
  result = 1;
  return 1;
}

XLONG CDBConn::ReadRaw(XULONG userId, const char* ident, XULONG key, void*& data, XULONG& size,
                       XLONG& result) {
  if (!started) return 0;
  result = 0;
  data = nullptr;
  CDbJournalFile f;
  if (!OpenRaw(f, "ReadRaw", ident)) return 0;
  CRawScan scan(f, "ReadRaw");
  TRawHeader h;
  XULONGLONG offset;
  const XLONG found = FindRaw(scan, userId, ident, key, &h, &offset);
  if (found < 0) return 0;
  if (found == 0) return HandleError("ReadRaw: Unable to find identifier");
  void* block = XALLOC(h.length ? h.length : 1);
  if (!block) return HandleError("ReadRaw: Unable to allocate memory");
  const XLONGLONG n = f.Read(offset + sizeof(h), block, h.length);
  if (n != h.length) {
    XFREE(block);
    return HandleError(n < 0 ? "ReadRaw: Unable to read from file"
                             : "ReadRaw: Unable to read all data required");
  }
  data = block;
  size = h.length;
  result = 1;
  return 1;
}

XLONG CDBConn::WriteRaw(XULONG userId, XULONG, const char* ident, XULONG key, const void* data,
                        XULONG size, XLONG& result) {
  if (!started) return 0;
  result = 0;
  if (!data && size) return HandleError("WriteRaw: NULL memory pointer passed to function");
  if (size > 0xFFFFFFFFu - sizeof(TRawHeader))
    return HandleError("WriteRaw: Unable to write all data");
  CDbJournalFile f;
  if (!OpenRaw(f, "WriteRaw", ident)) return 0;
  // The check and the append under one lock, so that no other process adds the same record in
  // between.
  CRawScan scan(f, "CheckExistingRaw");
  TRawHeader h;
  XULONGLONG offset;
  const XLONG found = FindRaw(scan, userId, ident, key, &h, &offset);
  if (found < 0) return 0;
  if (found > 0) return HandleError("WriteRaw: Identifier already exists");

  h = TRawHeader{};
  memcpy(h.magic, kMagic, sizeof(kMagic));
  h.state = kLive;
  h.userId = userId;
  h.length = size;
  if (ident) memcpy(h.ident, ident, strlen(ident));
  h.key = key;
  const XLONG w = f.Write(scan.Size(), &h, sizeof(h), data, size);
  if (w == CDbJournalFile::WRITE_DONE) {
    result = 1;
    return 1;
  }
  if (w != CDbJournalFile::WRITE_SHORT) return HandleError("WriteRaw: Unable to write to file");
  return HandleError(f.FailedPart() == CDbJournalFile::PART_HEAD
                         ? "WriteRaw: Unable to write all of the header"
                         : "WriteRaw: Unable to write all data");
}

XLONG CDBConn::DeleteRaw(XULONG userId, const char* ident, XULONG key, XLONG& result) {
  return DeleteRawInternal(userId, ident, &key, result);
}

XLONG CDBConn::DeleteRaw(XULONG userId, const char* ident, XLONG& result) {
  return DeleteRawInternal(userId, ident, nullptr, result);
}

// Deletes every live record of (user, identifier) with the key, or with any key when `key` is
// null. Each header and its data are zeroed in one journaled write.
XLONG CDBConn::DeleteRawInternal(XULONG userId, const char* ident, const XULONG* key,
                                 XLONG& result) {
  if (!started) return 0;
  result = 0;
  CDbJournalFile f;
  if (!OpenRaw(f, "DeleteRawInternal", ident)) return 0;
  CRawScan scan(f, "DeleteRawInternal");
  TRawHeader h;
  XULONGLONG offset;
  for (;;) {
    const XLONG r = scan.Next(&h, &offset);
    if (r < 0) return 0;
    if (r == 0) break;
    if (!Matches(h, userId, ident, key)) continue;
    TRawHeader erased{};
    memcpy(erased.magic, kMagic, sizeof(kMagic));
    erased.state = kDeleted;
    erased.length = h.length;
    const XLONG w = f.Write(offset, &erased, sizeof(erased), nullptr, 0, h.length);
    if (w != CDbJournalFile::WRITE_DONE) return HandleError("%s", DeleteFailure(f, w));
  }
  result = 1;
  return 1;
}
