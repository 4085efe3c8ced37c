#pragma once
// The user and table files: lists of fixed-size records whose first word is an id, ended by the
// first record with id 0 or by the end of the file. One CDbRecordFile is one open, for the span
// of one operation.
#include <cstring>

#include "corvex/core/db/dbjournal_internal.h"
#include "corvex/core/types.h"

// A record file's name, record size and the texts its steps queue.
struct TDbRecordKind {
  const char* fileName;
  XULONG size;
  const char* openFailed;
  const char* alreadyOpen;
  const char* readFailed;
  const char* readShort;
  const char* readClosed;
  const char* writeFailed;
  const char* writeShort;
  const char* writeClosed;
  const char* addCorrupt;
  const char* addFailed;
  const char* closeFailed;
};

extern const TDbRecordKind kDbUsers;
extern const TDbRecordKind kDbTables;

class CDbRecordFile {
public:
  // Opens the file; Ok() tells whether that worked (a failure is queued). `openFlag` is the
  // owner's flag that refuses a second open of the same file.
  CDbRecordFile(const TDbRecordKind& kind, XLONG* openFlag);
  ~CDbRecordFile();
  CDbRecordFile(const CDbRecordFile&) = delete;
  CDbRecordFile& operator=(const CDbRecordFile&) = delete;

  bool Ok() const { return file.IsOpen() && buffer; }

  // Starts the scan again at record 0.
  void Rewind();
  // The next record of the list, copied to `record`: 1 with its index, 0 at the end of the list
  // (EndIndex tells where it ended), -1 after a queued read error.
  XLONG Next(void* record, XULONG* index);
  XULONG EndIndex() const { return endIndex; }
  // The first record from the start for which `match` holds: 1, 0 when none, -1 on error.
  template <class Match>
  XLONG Find(void* record, XULONG* index, Match match) {
    Rewind();
    for (;;) {
      const XLONG r = Next(record, index);
      if (r <= 0 || match(record)) return r;
    }
  }

  // The next write also adds these records at the end of file `name` (see CDbJournalFile).
  void AppendWithNextWrite(const char* name, const void* bytes, XULONG count, XULONG unit) {
    file.AppendWithNextWrite(name, bytes, count, unit);
  }
  // Writes a record in place: 1, or 0 with the text queued.
  XLONG WriteAt(XULONG index, const void* record) { return WriteRun(index, 1, record); }
  // Reads `count` whole records from `first` on: 1, or 0 with the text queued.
  XLONG ReadRun(XULONG first, XULONG count, void* records);
  // Writes `count` records from `first` on in place, in one journaled write: 1, or 0 with the
  // text queued and nothing changed.
  XLONG WriteRun(XULONG first, XULONG count, const void* records);
  // Adds a record at `index` (the end of the list or a free place) after checking that the file
  // is whole records and the place lies within it: 1, or 0 with the text queued.
  XLONG Add(XULONG index, const void* record);

private:
  const TDbRecordKind& kind;
  XLONG* openFlag;
  CDbJournalFile file;
  XUBYTE* buffer = nullptr;  // a block of records read in one go
  XULONG blockStart = 0;     // index of the block's first record
  XULONG blockRecords = 0;   // whole records in the block
  XULONG cursor = 0;
  XULONG endIndex = 0;
  bool ended = false;
};

struct obdbUser;

// Characters of the user name and nick name fields (the password's are XDB_PASSWORD_MAX).
constexpr size_t XDB_NAME_MAX = 20;
constexpr size_t XDB_NICK_MAX = 23;

// Finds user `id` in the open user file: 1 with the record and its index, else 0 with the text
// queued; the not-found text names `op` and the id, in the "the user specified" form when
// `specified` is set.
XLONG xDbFindUser(CDbRecordFile& f, XULONG id, obdbUser* user, XULONG* index, const char* op,
                  bool specified = false);

// Ends the bounded fields of a user record with a NUL, whatever the caller's record held.
void xDbTerminateUser(obdbUser* user);
struct obdbOrder;
// Makes the next write of the user file add `count` bookings, stamped now, to the booking log, so
// the log and the balances are written, redone or dropped together.
void xDbLogWithNextWrite(CDbRecordFile& f, obdbOrder* orders, XLONG count);

// Writes a user record in place, terminated: 1, or 0 with the text queued.
XLONG xDbWriteUser(CDbRecordFile& f, XULONG index, obdbUser* user);

// The stored text of a fixed field holding at most `max` characters, NUL or not.
inline size_t xDbFieldLength(const char* field, size_t max) { return strnlen(field, max); }
// 1 when the field's text equals `text` (null counts as empty).
inline bool xDbFieldEquals(const char* field, size_t max, const char* text) {
  if (!text) text = "";
  const size_t n = strnlen(field, max);
  return strnlen(text, n + 1) == n && memcmp(field, text, n) == 0;
}
