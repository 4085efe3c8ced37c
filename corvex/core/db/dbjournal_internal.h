#pragma once
// One open of a database file under its lock, with a one-entry redo journal beside it
// ("<name>.jnl"). A write is made durable in the journal first, then in the file, and the entry is
// then marked done; from the moment the entry is on the disk the write counts as made. Each open
// first redoes a complete entry not marked done (a process killed mid-write) and drops a torn one.
// An entry may also carry records added at the end of a second file (the booking log), so that the
// two are made, redone or dropped together.
#include <string>

#include "corvex/core/types.h"

// The booking log: the one second file whose records a journal entry adds, and its record size.
extern const char kDbBookingLog[];
extern const XULONG kDbBookingRecord;

class CDbJournalFile {
public:
  // Outcomes of Write.
  enum : XLONG { WRITE_FAILED = 0, WRITE_DONE = 1, WRITE_SHORT = 2 };
  // The parts of a write, in the order they are written.
  enum : XLONG { PART_HEAD = 1, PART_DATA = 2, PART_ZEROS = 3 };

  CDbJournalFile() = default;
  ~CDbJournalFile();
  CDbJournalFile(const CDbJournalFile&) = delete;
  CDbJournalFile& operator=(const CDbJournalFile&) = delete;

  // 1, or 0 with the framework error recorded.
  XLONG Open(const char* name);
  bool IsOpen() const { return file >= 0; }
  // 1, or 0 when a close failed; closed either way.
  XLONG Close();

  // Up to `count` bytes at `offset`: the bytes read, or -1.
  XLONGLONG Read(XULONGLONG offset, void* buffer, XULONG count);
  XLONG Size(XULONGLONG* size);
  // Writes `headCount` bytes of `head`, then `dataCount` bytes of `data`, then `zeros` zero
  // bytes, one after the other from `offset`: WRITE_DONE, or WRITE_FAILED / WRITE_SHORT with
  // nothing changed.
  XLONG Write(XULONGLONG offset, const void* head, XULONG headCount, const void* data = nullptr,
              XULONG dataCount = 0, XULONG zeros = 0);
  // The next Write also adds `count` bytes of whole `unit`-sized records at the end of file
  // `name` (a torn record at its end is written over), under that file's lock. `bytes` must stay
  // until the write; the name is kDbBookingLog, the file of that name beside the database.
  void AppendWithNextWrite(const char* name, const void* bytes, XULONG count, XULONG unit);
  // The part the last Write that failed or fell short stopped in.
  XLONG FailedPart() const { return failedPart; }

private:
  XLONG Redo();
  XLONG Apply(XULONGLONG offset, const void* head, XULONG headCount, const void* data,
              XULONG dataCount, XULONG zeros);
  void Drop();
  // Drops an entry that no write makes, with the error "...an entry that <what>...": 1, so that
  // the open goes on.
  XLONG Refuse(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void MarkDone();
  XLONG ApplyAppend(XLONG side, XULONGLONG offset, const void* bytes, XULONG count);

  struct SAppend {
    const char* name = nullptr;
    const void* bytes = nullptr;
    XULONG count = 0;
    XULONG unit = 1;
  } append;

  XLONG failedPart = 0;
  std::string path;  // the database's name as opened
  XLONG file = -1;
  XLONG journal = -1;
  // Set when a committed entry could not be applied: the file must not be used further until an
  // open has redone it.
  bool broken = false;
};
