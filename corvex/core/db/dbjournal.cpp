#include "corvex/core/db/dbjournal_internal.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "corvex/core/crc.h"
#include "corvex/core/db/dbconn.h"
#include "corvex/core/error.h"
#include "corvex/core/memory.h"
#include "corvex/core/testing/failpoints.h"
#include "corvex/platform/dbfile.h"

namespace {

constexpr XULONG kCrcPoly = 0x04C11DB7;
constexpr char kMagic[4] = {'X', 'J', 'N', 'L'};
// An entry whose bytes are followed by records to add at the end of a second file.
constexpr char kMagicAppend[4] = {'X', 'J', 'N', 'A'};
enum : XULONG { kPending = 1, kDone = 2 };

// The journal's header; the bytes of the write follow it.
struct TJournalHeader {
  char magic[4];
  XULONG state;
  XULONGLONG offset;
  XULONG headCount;
  XULONG dataCount;
  XULONG zeros;
  XULONG headCrc;
  XULONG dataCrc;
  XULONG headerCrc;  // over offset to dataCrc
};
static_assert(sizeof(TJournalHeader) == 40);
constexpr size_t kCrcStart = offsetof(TJournalHeader, offset);
constexpr size_t kCrcEnd = offsetof(TJournalHeader, headerCrc);

// Follows the bytes of an kMagicAppend entry; the records to add follow it.
struct TAppendHeader {
  XULONGLONG offset;  // where in the second file the records go
  XULONG count;
  XULONG crc;
  // The entry's own header check: an older entry's part left behind a torn one never matches.
  XULONG entryCrc;
  char name[32];
  XULONG headerCrc;  // over the fields above
};
static_assert(sizeof(TAppendHeader) == 56);
constexpr size_t kAppendCrcEnd = offsetof(TAppendHeader, headerCrc);

// The second file of a write, held under its lock while the write is made.
struct TSideFile {
  XLONG handle = XDB_NO_FILE;
  ~TSideFile() {
    if (handle != XDB_NO_FILE) xPlatformDbClose(handle);
  }
};

// Where the records for a second file go: the booking log beside the database `db`, the one file
// whose records a write adds, so no entry, whatever it says, writes into another file. False
// when `side` names any other.
bool SideFilePath(const std::string& db, const char* side, char* out, size_t size) {
  if (strcmp(side, kDbBookingLog) != 0) return false;
  const size_t slash = db.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "" : db.substr(0, slash + 1);
  if (folder + side == db) return false;
  return snprintf(out, size, "%s%s", folder.c_str(), side) < static_cast<int>(size);
}

XLONG stopAt = 0;
XLONG stopWrite = 0;  // journaled writes to go until the one that stops
XLONG failWrite = 0;  // and until the one that fails
XLONG failPart = 0;
XLONG failOutcome = CDbJournalFile::WRITE_FAILED;
XLONG hookWrite = 0;  // and until the one that calls the hook first
void (*writeHook)() = nullptr;

// The test seams: calls the hook when this write is its one; the step at which this write
// stops, 0 for none.
XLONG StopOfThisWrite() {
  if (hookWrite > 0 && --hookWrite == 0 && writeHook) writeHook();
  if (stopWrite <= 0 || --stopWrite > 0) return 0;
  return stopAt;
}

// The part in which this write fails by the test seam, 0 for none.
XLONG FailedPartOfThisWrite() {
  if (failWrite <= 0 || --failWrite > 0) return 0;
  return failPart;
}

XULONG Crc(const void* p, XULONG n) {
  XULONG crc = 0;
  xCalcCrc(static_cast<const unsigned char*>(p), n, &crc, kCrcPoly);
  return crc;
}

XULONG HeaderCrc(const TJournalHeader& h) {
  return Crc(reinterpret_cast<const XUBYTE*>(&h) + kCrcStart, kCrcEnd - kCrcStart);
}

XULONG AppendHeaderCrc(const TAppendHeader& a) { return Crc(&a, kAppendCrcEnd); }

// Whether the entry's records go at the booking log's end as it was when the entry was written:
// at a record's start, with at most a torn record beyond it or the entry's own records written in
// part or whole, so that applying them writes over nothing else.
bool AtSideEnd(XLONG side, const TAppendHeader& a, const XUBYTE* added) {
  XULONGLONG size = 0;
  if (!xPlatformDbSize(side, &size) || a.offset > size || a.offset % kDbBookingRecord != 0)
    return false;
  const XULONGLONG beyond = size - a.offset;
  if (beyond < kDbBookingRecord) return true;
  if (beyond > a.count) return false;
  std::string there(beyond, '\0');
  return xPlatformDbRead(side, a.offset, there.data(), static_cast<XULONG>(beyond)) ==
             static_cast<XLONGLONG>(beyond) &&
         memcmp(there.data(), added, beyond) == 0;
}

// Writes all `count` bytes: WRITE_DONE, WRITE_SHORT or WRITE_FAILED.
XLONG WriteAll(XLONG handle, XULONGLONG offset, const void* p, XULONG count) {
  if (count == 0) return CDbJournalFile::WRITE_DONE;
  const XLONGLONG n = xPlatformDbWrite(handle, offset, p, count);
  if (n < 0) return CDbJournalFile::WRITE_FAILED;
  return n == count ? CDbJournalFile::WRITE_DONE : CDbJournalFile::WRITE_SHORT;
}

}  // namespace

void xTestDbStopAt(XLONG step) { xTestDbStopAtWrite(1, step); }

void xTestDbStopAtWrite(XLONG write, XLONG step) {
  stopWrite = write;
  stopAt = step;
}

void xTestDbFailAtWrite(XLONG write, XLONG part, bool shortWrite) {
  failWrite = write;
  failPart = part;
  failOutcome = shortWrite ? CDbJournalFile::WRITE_SHORT : CDbJournalFile::WRITE_FAILED;
}

void xTestDbHookAtWrite(XLONG write, void (*hook)()) {
  hookWrite = write;
  writeHook = hook;
}

CDbJournalFile::~CDbJournalFile() { Close(); }

XLONG CDbJournalFile::Open(const char* name) {
  Close();
  char journalName[256];
  if (snprintf(journalName, sizeof(journalName), "%s.jnl", name) >=
      static_cast<int>(sizeof(journalName)))
    return xErrorf("Database file name too long: %.64s", name);
  file = xPlatformDbOpen(name, true);
  if (file < 0) return xErrorf("Unable to open %s: %s", name, strerror(errno));
  path = name;
  journal = xPlatformDbOpen(journalName, false);
  if (journal < 0) {
    xErrorf("Unable to open %s: %s", journalName, strerror(errno));
    Close();
    return 0;
  }
  if (!Redo()) {
    Close();
    return 0;
  }
  return 1;
}

XLONG CDbJournalFile::Close() {
  XLONG ok = 1;
  if (journal >= 0 && !xPlatformDbClose(journal)) ok = 0;
  if (file >= 0 && !xPlatformDbClose(file)) ok = 0;
  journal = file = -1;
  broken = false;
  return ok;
}

XLONGLONG CDbJournalFile::Read(XULONGLONG offset, void* buffer, XULONG count) {
  if (!IsOpen() || broken) return -1;
  return xPlatformDbRead(file, offset, buffer, count);
}

XLONG CDbJournalFile::Size(XULONGLONG* size) {
  return IsOpen() && !broken && xPlatformDbSize(file, size);
}

XLONG CDbJournalFile::Write(XULONGLONG offset, const void* head, XULONG headCount, const void* data,
                            XULONG dataCount, XULONG zeros) {
  const SAppend add = append;
  append = SAppend{};
  if (!IsOpen() || broken) return WRITE_FAILED;
  const XLONG stop = StopOfThisWrite();
  TSideFile side;
  TAppendHeader a{};
  if (add.name) {
    XULONGLONG size = 0;
    char sidePath[512];
    if (strlen(add.name) >= sizeof(a.name) ||
        !SideFilePath(path, add.name, sidePath, sizeof(sidePath))) {
      xErrorf("A database write may add records only to %s beside %s, not %.64s", kDbBookingLog,
              path.c_str(), add.name);
      return WRITE_FAILED;
    }
    side.handle = xPlatformDbOpen(sidePath, true);
    if (side.handle == XDB_NO_FILE || !xPlatformDbSize(side.handle, &size) || add.unit == 0) {
      xErrorf("Unable to open %s: %s", add.name, strerror(errno));
      return WRITE_FAILED;
    }
    // A record cut short at the end (a copy cut short) is written over.
    a.offset = size - size % add.unit;
    a.count = add.count;
    a.crc = Crc(add.bytes, add.count);
    strcpy(a.name, add.name);
  }
  TJournalHeader h;
  memcpy(h.magic, add.name ? kMagicAppend : kMagic, sizeof(kMagic));
  h.state = kPending;
  h.offset = offset;
  h.headCount = headCount;
  h.dataCount = dataCount;
  h.zeros = zeros;
  h.headCrc = Crc(head, headCount);
  h.dataCrc = Crc(data, dataCount);
  h.headerCrc = HeaderCrc(h);
  a.entryCrc = h.headerCrc;
  a.headerCrc = AppendHeaderCrc(a);

  // A failure names the part it stopped in: the entry's own header and its sync count as the
  // head's, the records for the second file as the data's.
  const XLONG injected = FailedPartOfThisWrite();
  const auto part = [&](XLONG which, XLONG outcome) {
    failedPart = which;
    return injected == which && outcome == WRITE_DONE ? failOutcome : outcome;
  };
  XLONG w = part(PART_HEAD, WriteAll(journal, 0, &h, sizeof(h)));
  if (w == WRITE_DONE && stop == 1) {
    WriteAll(journal, sizeof(h), head, headCount / 2);
    xPlatformDieNow();
  }
  if (w == WRITE_DONE) w = part(PART_HEAD, WriteAll(journal, sizeof(h), head, headCount));
  if (w == WRITE_DONE) w = part(PART_DATA, WriteAll(journal, sizeof(h) + headCount, data, dataCount));
  const XULONGLONG appendAt = sizeof(h) + XULONGLONG{headCount} + dataCount;
  if (w == WRITE_DONE && add.name) w = part(PART_DATA, WriteAll(journal, appendAt, &a, sizeof(a)));
  if (w == WRITE_DONE && add.name)
    w = part(PART_DATA, WriteAll(journal, appendAt + sizeof(a), add.bytes, add.count));
  // The zeros are not in the entry; only the seam fails them.
  if (w == WRITE_DONE) w = part(PART_ZEROS, WRITE_DONE);
  if (w == WRITE_DONE && !xPlatformDbSync(journal)) w = part(PART_HEAD, WRITE_FAILED);
  if (w != WRITE_DONE) {
    Drop();
    return w;
  }
  // The entry is on the disk: from here on the write is made, now or by the next open.
  if (stop == 2) xPlatformDieNow();
  if (stop == 3) {
    const XULONG half = (headCount + dataCount) / 2;
    WriteAll(file, offset, head, half < headCount ? half : headCount);
    if (half > headCount) WriteAll(file, offset + headCount, data, half - headCount);
    xPlatformDieNow();
  }
  if (!Apply(offset, head, headCount, data, dataCount, zeros) ||
      (add.name && !ApplyAppend(side.handle, a.offset, add.bytes, add.count))) {
    broken = true;
    xErrorf("Database write at %llu failed (%s); the next open completes it",
            static_cast<unsigned long long>(offset), strerror(errno));
    return WRITE_DONE;
  }
  MarkDone();
  return WRITE_DONE;
}

XLONG CDbJournalFile::Apply(XULONGLONG offset, const void* head, XULONG headCount, const void* data,
                            XULONG dataCount, XULONG zeros) {
  static const XUBYTE kZeros[4096] = {};
  if (WriteAll(file, offset, head, headCount) != WRITE_DONE) return 0;
  offset += headCount;
  if (WriteAll(file, offset, data, dataCount) != WRITE_DONE) return 0;
  offset += dataCount;
  while (zeros > 0) {
    const XULONG n = zeros < sizeof(kZeros) ? zeros : sizeof(kZeros);
    if (WriteAll(file, offset, kZeros, n) != WRITE_DONE) return 0;
    offset += n;
    zeros -= n;
  }
  return xPlatformDbSync(file);
}

XLONG CDbJournalFile::ApplyAppend(XLONG side, XULONGLONG offset, const void* bytes, XULONG count) {
  return WriteAll(side, offset, bytes, count) == WRITE_DONE && xPlatformDbSync(side);
}

void CDbJournalFile::AppendWithNextWrite(const char* name, const void* bytes, XULONG count,
                                         XULONG unit) {
  append = {name, bytes, count, unit};
}

// A lost mark only makes the next open write the same bytes again, so it is not synced.
void CDbJournalFile::MarkDone() {
  const XULONG done = kDone;
  xPlatformDbWrite(journal, offsetof(TJournalHeader, state), &done, sizeof(done));
}

XLONG CDbJournalFile::Refuse(const char* format, ...) {
  Drop();
  char what[160];
  va_list args;
  va_start(args, format);
  vsnprintf(what, sizeof(what), format, args);
  va_end(args);
  xErrorf("The journal of %s held an entry that %s; it was dropped", path.c_str(), what);
  return 1;
}

void CDbJournalFile::Drop() {
  xPlatformDbTruncate(journal, 0);
  xPlatformDbSync(journal);
}

XLONG CDbJournalFile::Redo() {
  XULONGLONG size = 0;
  if (!xPlatformDbSize(journal, &size)) return xErrorf("Unable to read a database journal");
  if (size == 0) return 1;
  TJournalHeader h;
  const bool plain = xPlatformDbRead(journal, 0, &h, sizeof(h)) == sizeof(h) &&
                     memcmp(h.magic, kMagic, sizeof(kMagic)) == 0;
  const bool appends = !plain && memcmp(h.magic, kMagicAppend, sizeof(kMagic)) == 0;
  if (!plain && !appends) {
    Drop();
    return 1;
  }
  if (h.state == kDone) return 1;
  const XULONGLONG count = XULONGLONG{h.headCount} + h.dataCount;
  if (h.state != kPending || h.headerCrc != HeaderCrc(h) || count > size - sizeof(h)) {
    Drop();
    return 1;
  }
  // The records for the second file: a torn part drops the whole entry.
  TAppendHeader a{};
  char sidePath[512] = "";
  if (appends && (size - sizeof(h) - count < sizeof(a) ||
                  xPlatformDbRead(journal, sizeof(h) + count, &a, sizeof(a)) != sizeof(a) ||
                  a.headerCrc != AppendHeaderCrc(a) || a.entryCrc != h.headerCrc ||
                  a.count > size - sizeof(h) - count - sizeof(a) ||
                  memchr(a.name, 0, sizeof(a.name)) == nullptr)) {
    Drop();
    return 1;
  }
  // An entry no write of ours makes is never applied; dropped, it keeps no later open from
  // working.
  if (appends && !SideFilePath(path, a.name, sidePath, sizeof(sidePath)))
    return Refuse("adds records to %.32s", a.name);
  XULONGLONG fileSize = 0;
  if (!xPlatformDbSize(file, &fileSize)) return xErrorf("Unable to read %s", path.c_str());
  if (h.offset > fileSize) return Refuse("writes past the end of %s", path.c_str());
  const XULONGLONG total = count + a.count;
  XUBYTE* bytes = static_cast<XUBYTE*>(XALLOC(total ? total : 1));
  if (!bytes) return xError(XERR_NOMEM);
  XUBYTE* added = bytes + count;
  XLONG ok = 1;
  TSideFile side;
  if (xPlatformDbRead(journal, sizeof(h), bytes, static_cast<XULONG>(count)) !=
          static_cast<XLONGLONG>(count) ||
      xPlatformDbRead(journal, sizeof(h) + count + sizeof(a), added, a.count) !=
          static_cast<XLONGLONG>(a.count)) {
    ok = xErrorf("Unable to read a database journal");
  } else if (Crc(bytes, h.headCount) != h.headCrc ||
             Crc(bytes + h.headCount, h.dataCount) != h.dataCrc || Crc(added, a.count) != a.crc) {
    Drop();
  } else if (appends && (side.handle = xPlatformDbOpen(sidePath, true)) == XDB_NO_FILE) {
    ok = xErrorf("Unable to open %s: %s", a.name, strerror(errno));
  } else if (appends && !AtSideEnd(side.handle, a, added)) {
    ok = Refuse("adds records to %s elsewhere than at its end", a.name);
  } else if (Apply(h.offset, bytes, h.headCount, bytes + h.headCount, h.dataCount, h.zeros) &&
             (!appends || ApplyAppend(side.handle, a.offset, added, a.count))) {
    MarkDone();
  } else {
    ok = xErrorf("Unable to complete a database write from its journal (%s)", strerror(errno));
  }
  XFREE(bytes);
  return ok;
}
