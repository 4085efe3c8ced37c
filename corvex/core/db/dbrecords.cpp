/*
 * Gives each operation one open of a file of fixed-size records, read in blocks and written
 * through the journal file. TDbRecordKind supplies the file name, record size and the texts for
 * users and tables. A CDbRecordFile claims the owner's open flag, opens the file and allocates one
 * block buffer. Next walks the records through that buffer, and every write drops the block so the
 * next read goes back to the file. The destructor frees the buffer, closes the file and clears the
 * flag. The user helpers at the end find, terminate and write user records on top of this.
 */
#include "corvex/core/db/dbrecords_internal.h"

#include "corvex/core/db/dbconn.h"
#include "corvex/core/db/dbpassword_internal.h"
#include "corvex/core/memory.h"

namespace {

// Records per read: about 64 KiB of users.
constexpr XULONG kBlockRecords = 106;

// Queues `text` for a scan step, which then returns -1.
XLONG ScanFails(const char* text) {
  CDBConn::HandleError("%s", text);
  return -1;
}

XULONG RecordId(const XUBYTE* record) {
  XULONG id;
  memcpy(&id, record, sizeof(id));
  return id;
}

}  // namespace

const TDbRecordKind kDbUsers = {
    "obuser.db",
    sizeof(obdbUser),
    "UsrFileOpenDbFile: Failed to open database file",
    "UsrFileOpenDbFile: File is alreadyopen",
    "UsrLoadUserInfo:Unable to read from file (ReadFile failed)",
    "UsrLoadUserInfo:Unable to read from file (whole post couldn't be read)",
    "UsrLoadUserInfo: File is closed",
    "UsrFileCurrUserWriteData:Unable to write to file (WriteFile failed)",
    "UsrFileCurrUserWriteData:Unable to write data (whole post couldn't be written)",
    "UsrUsrFileCurrUserWriteData: File is closed",
    "UsrFileAddUserData: Corrupt file error",
    "UsrFileAddUserData: Unable to write data",
    "UsrFileCloseDbFile: Unable to close file",
};

const TDbRecordKind kDbTables = {
    "obtable.db",
    sizeof(obdbTable),
    "TblFileOpenDbFile: Failed to open database file",
    "TblFileOpenDbFile: File is already open",
    "TblLoadTable:Unable to read from file (ReadFile failed)",
    "TblLoadTable:Unable to read from file (whole post couldn't be read)",
    "TblLoadTable: File is closed",
    "TblFileCurrTableWriteData:Unable to write to file (WriteFile failed)",
    "TblFileCurrTableWriteData:Unable to write data (whole post couldn't be written)",
    "TblFileCurrTableWriteData: File is closed",
    "TblFileAddTableData: Corrupt file error",
    "TblFileAddTableData: Unable to write data",
    "TblFileCloseDbFile: Unable to close file",
};

// When the flag is already set, openFlag is nulled so this object's destructor leaves the other
// open's flag alone, and Ok() stays false because the file was never opened. After a failed
// allocation the file is open but the flag stays clear and buffer null, so Ok() is false.
CDbRecordFile::CDbRecordFile(const TDbRecordKind& k, XLONG* flag) : kind(k), openFlag(flag) {
  if (*openFlag) {
    CDBConn::HandleError("%s", kind.alreadyOpen);
    openFlag = nullptr;
    return;
  }
  if (!file.Open(kind.fileName)) {
    CDBConn::HandleError("%s", kind.openFailed);
    return;
  }
  buffer = static_cast<XUBYTE*>(XALLOC(kBlockRecords * kind.size));
  if (!buffer) {
    CDBConn::HandleError("%s", kind.openFailed);
    return;
  }
  *openFlag = 1;
}

// The flag is cleared only through openFlag, which is null when this object was refused.
CDbRecordFile::~CDbRecordFile() {
  if (buffer) XFREE(buffer);
  if (file.IsOpen() && !file.Close()) CDBConn::HandleError("%s", kind.closeFailed);
  if (openFlag) *openFlag = 0;
}

// Zeroing blockRecords makes the next Next reread from record 0, because no cursor can fall inside
// an empty block.
void CDbRecordFile::Rewind() {
  cursor = 0;
  blockRecords = 0;
  ended = false;
}

XLONG CDbRecordFile::Next(void* record, XULONG* index) {
  if (!Ok()) return ScanFails(kind.readClosed);
  if (ended) return 0;
  // A new block is read whenever the cursor lies outside [blockStart, blockStart + blockRecords).
  // With blocks of 106 records, cursor 106 reads again from byte 106 * size. The division drops a
  // trailing partial record.
  if (cursor >= blockStart + blockRecords || cursor < blockStart) {
    const XLONGLONG n =
        file.Read(XULONGLONG{cursor} * kind.size, buffer, kBlockRecords * kind.size);
    if (n < 0) return ScanFails(kind.readFailed);
    blockStart = cursor;
    blockRecords = static_cast<XULONG>(n / kind.size);
    if (blockRecords == 0) {
      // A piece of a record at the end of the file.
      if (n > 0) return ScanFails(kind.readShort);
      ended = true;
      endIndex = cursor;
      return 0;
    }
  }
  const XUBYTE* p = buffer + XULONGLONG{cursor - blockStart} * kind.size;
  // An id of 0 ends the list, and `ended` keeps every later Next at 0 until Rewind.
  if (RecordId(p) == 0) {
    ended = true;
    endIndex = cursor;
    return 0;
  }
  memcpy(record, p, kind.size);
  *index = cursor++;
  return 1;
}

XLONG CDbRecordFile::ReadRun(XULONG first, XULONG count, void* records) {
  if (!Ok()) return CDBConn::HandleError("%s", kind.readClosed);
  const XULONGLONG bytes = XULONGLONG{count} * kind.size;
  // The size is computed in 64 bits and must fit the 32-bit count that Read takes. For example,
  // 2^31 records of 4 bytes give 2^33 and fail with the read text.
  if (bytes > 0xFFFFFFFFu) return CDBConn::HandleError("%s", kind.readFailed);
  const XLONGLONG n = file.Read(XULONGLONG{first} * kind.size, records, static_cast<XULONG>(bytes));
  if (n < 0) return CDBConn::HandleError("%s", kind.readFailed);
  if (static_cast<XULONGLONG>(n) != bytes) return CDBConn::HandleError("%s", kind.readShort);
  return 1;
}

XLONG CDbRecordFile::WriteRun(XULONG first, XULONG count, const void* records) {
  if (!Ok()) return CDBConn::HandleError("%s", kind.writeClosed);
  const XULONGLONG bytes = XULONGLONG{count} * kind.size;
  if (bytes > 0xFFFFFFFFu) return CDBConn::HandleError("%s", kind.writeFailed);
  // This keeps a later Next from serving records this write has replaced.
  blockRecords = 0;  // the block no longer shows the file
  switch (file.Write(XULONGLONG{first} * kind.size, records, static_cast<XULONG>(bytes))) {
    case CDbJournalFile::WRITE_DONE:
      return 1;
    case CDbJournalFile::WRITE_SHORT:
      return CDBConn::HandleError("%s", kind.writeShort);
    default:
      return CDBConn::HandleError("%s", kind.writeFailed);
  }
}

XLONG CDbRecordFile::Add(XULONG index, const void* record) {
  if (!Ok()) return CDBConn::HandleError("%s", kind.addFailed);
  XULONGLONG size = 0;
  if (!file.Size(&size)) return CDBConn::HandleError("%s", kind.addFailed);
  // The index may equal the record count, which appends at the end, but may not go past it. For a
  // file of 3 records, index 3 is accepted and index 4 is corrupt. A size that is not a whole
  // number of records is corrupt as well.
  if (size % kind.size != 0 || XULONGLONG{index} * kind.size > size)
    return CDBConn::HandleError("%s", kind.addCorrupt);
  blockRecords = 0;
  if (file.Write(XULONGLONG{index} * kind.size, record, kind.size) != CDbJournalFile::WRITE_DONE)
    return CDBConn::HandleError("%s", kind.addFailed);
  return 1;
}

XLONG xDbFindUser(CDbRecordFile& f, XULONG id, obdbUser* user, XULONG* index, const char* op,
                  bool specified) {
  // On -1 the read text is already queued, so no not-found text is added.
  if (!f.Ok()) return 0;
  const XLONG r = f.Find(user, index,
                         [id](const void* p) { return static_cast<const obdbUser*>(p)->id == id; });
  if (r > 0) return 1;
  if (r < 0) return 0;
  // Casting to signed makes %d print large ids as negative, for example 4294967295 as -1.
  const XLONG shown = static_cast<XLONG>(id);
  if (specified)
    return CDBConn::HandleError("%s:Unable to find the user specified id=%d", op, shown);
  return CDBConn::HandleError("%s:Unable to find user: id=%d", op, shown);
}

void xDbTerminateUser(obdbUser* user) {
  // Each NUL goes at index MAX, the byte just after the field's last character, so the caller's
  // record is changed too.
  user->userName[XDB_NAME_MAX] = 0;
  user->password[XDB_PASSWORD_MAX] = 0;
  user->nickName[XDB_NICK_MAX] = 0;
}

XLONG xDbWriteUser(CDbRecordFile& f, XULONG index, obdbUser* user) {
  // Terminating first means every stored user record carries these NULs.
  xDbTerminateUser(user);
  return f.WriteAt(index, user);
}
