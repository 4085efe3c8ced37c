#pragma once
// Files: the abstract interface, its stdio implementation and the whole-file helpers.
#include <cstdio>

#include "corvex/core/types.h"

// Open mode bits. The first access bit set wins, in the order read, write, read-write, append.
enum : XLONG {
  XFILE_READ = 0x01,       // "rb"
  XFILE_WRITE = 0x02,      // "wb": create or truncate
  XFILE_READWRITE = 0x04,  // "rb+": an existing file
  XFILE_APPEND = 0x08,     // "a+"
  XFILE_LITTLE = 0x20,     // typed values in the file are little-endian
  XFILE_BIG = 0x40,        // typed values in the file are big-endian
  XFILE_MKDIRS = 0x100,    // create missing folders (with write or read-write)
  XFILE_NOLINKS = 0x200,   // no link on the way: each folder and the file are opened without
                           // following links; a link fails the open with errno ELOOP or ENOTDIR
};

// Seek mode bits: exactly one of start, current, end; absolute ignores the window.
enum : XWORD {
  XSEEK_START = 0x01,
  XSEEK_CURRENT = 0x02,
  XSEEK_END = 0x04,
  XSEEK_ABSOLUTE = 0x80,
};

// GetPos flag: the physical position instead of the one relative to the window start.
constexpr XLONG XPOS_ABSOLUTE = 0x80;

class CORVEX_API CFileBase {
public:
  virtual ~CFileBase() = default;

  virtual XLONG Open(const char* name, XLONG mode) = 0;
  virtual XLONG Read(void* buffer, XULONG count) = 0;
  virtual XLONG SetFileBounds(XULONG start, XULONG length) = 0;
  virtual XLONG Write(const void* buffer, XULONG count) = 0;
  virtual XLONG ReadByte(XBYTE* p) = 0;
  virtual XLONG WriteByte(XBYTE c) = 0;
  virtual XLONG ReadWord(XWORD* p) = 0;
  virtual XLONG WriteWord(XWORD w) = 0;
  virtual XLONG ReadLong(XLONG* p) = 0;
  virtual XLONG WriteLong(XLONG l) = 0;
  virtual XLONG ReadFloat(XFLOAT* p) = 0;
  virtual XLONG WriteFloat(XFLOAT f) = 0;
  virtual XLONG ReadDouble(XDOUBLE* p) = 0;
  virtual XLONG WriteDouble(XDOUBLE d) = 0;
  virtual XLONG Seek(XLONG offset, XWORD mode) = 0;
  virtual XLONG GetPos(XULONG* p, XLONG flags) = 0;
  virtual XLONG GetSize(XULONG* p) = 0;
  // One line, its end kept; the length read, 0 at the end of the file.
  virtual XLONG ReadString(char* buffer, XLONG size) = 0;
  virtual XLONG Print(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;
  virtual void Close() = 0;

  // The unsigned forms move the same bits through the signed operations.
  XLONG ReadByte(XUBYTE* p) { return ReadByte(reinterpret_cast<XBYTE*>(p)); }
  XLONG ReadWord(XUWORD* p) { return ReadWord(reinterpret_cast<XWORD*>(p)); }
  XLONG ReadLong(XULONG* p) { return ReadLong(reinterpret_cast<XLONG*>(p)); }
  XLONG WriteByte(XUBYTE c) { return WriteByte(static_cast<XBYTE>(c)); }
  XLONG WriteWord(XUWORD w) { return WriteWord(static_cast<XWORD>(w)); }
  XLONG WriteLong(XULONG l) { return WriteLong(static_cast<XLONG>(l)); }
};

class CORVEX_API CFile : public CFileBase {
public:
  CFile();
  ~CFile() override;
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;

  XLONG Open(const char* name, XLONG mode) override;
  XLONG Read(void* buffer, XULONG count) override;
  XLONG SetFileBounds(XULONG start, XULONG length) override;
  XLONG Write(const void* buffer, XULONG count) override;
  XLONG ReadByte(XBYTE* p) override;
  XLONG WriteByte(XBYTE c) override;
  XLONG ReadWord(XWORD* p) override;
  XLONG WriteWord(XWORD w) override;
  XLONG ReadLong(XLONG* p) override;
  XLONG WriteLong(XLONG l) override;
  XLONG ReadFloat(XFLOAT* p) override;
  XLONG WriteFloat(XFLOAT f) override;
  XLONG ReadDouble(XDOUBLE* p) override;
  XLONG WriteDouble(XDOUBLE d) override;
  XLONG Seek(XLONG offset, XWORD mode) override;
  XLONG GetPos(XULONG* p, XLONG flags) override;
  XLONG GetSize(XULONG* p) override;
  XLONG ReadString(char* buffer, XLONG size) override;
  XLONG Print(const char* format, ...) override __attribute__((format(printf, 2, 3)));
  void Close() override;

  using CFileBase::ReadByte;
  using CFileBase::ReadLong;
  using CFileBase::ReadWord;
  using CFileBase::WriteByte;
  using CFileBase::WriteLong;
  using CFileBase::WriteWord;

  // Pushes buffered writes to the system; 1, or error 7. Close cannot report a lost write, so
  // whoever must know that the data reached the file flushes first.
  XLONG Flush();
  XLONG IsOpen() const { return stream != nullptr; }

protected:
  FILE* stream;
  XUBYTE procOrder;  // 0x20 little-endian processor, 0x40 big-endian
  XUBYTE swap;       // typed values are byte-reversed on their way through
  XULONG winStart;   // absolute start of the window
  XULONG winLength;  // 0: to the end of the file

private:
  XLONG ReadSwapped(void* p, XULONG size);
  XLONG WriteSwapped(const void* p, XULONG size);
  // Update streams need a seek between a read and a write in either order.
  void TurnTo(XUBYTE direction);
  XUBYTE lastIo;
};

// Whole-file helpers. Each leaves the file closed and returns 1 or 0.
CORVEX_API XLONG xFileExists(const char* name);
CORVEX_API XLONG xDoFileExists(const char* name);
CORVEX_API XLONG xFileSize(const char* name, XULONG* size);
CORVEX_API XLONG xReadFile(const char* name, void* buffer, XULONG count);
CORVEX_API XLONG xWriteFile(const char* name, const void* buffer, XULONG count);
// `sourceMode` may add XFILE_NOLINKS, for the source's open and the destination's.
CORVEX_API XLONG xCopyFile(const char* destination, const char* source,
                           XLONG sourceMode = XFILE_READ);
CORVEX_API XLONG xFileDelete(const char* name);
// Removes an empty folder; 0 when it is missing, not empty or not a folder.
CORVEX_API XLONG xFolderDelete(const char* name);
// The same two with no link on the way: the folders of the path are opened without following
// links and the entry is removed within the last (a link there goes as a link). 1 also when the
// entry or a folder on its way is missing; 0 with errno ELOOP or ENOTDIR when a link stands on
// the way.
CORVEX_API XLONG xFileDeleteNoLinks(const char* name);
CORVEX_API XLONG xFolderDeleteNoLinks(const char* name);
// xFileRename with no link on the way of either name; 0 with errno ELOOP or ENOTDIR for a link.
CORVEX_API XLONG xFileRenameNoLinks(const char* newName, const char* oldName);
// Removes the folder and everything in it; a link inside goes as a link, never what it points
// to. 1 when nothing of it is left (a missing folder included).
CORVEX_API XLONG xFolderDeleteTree(const char* name);
// Renames the file named second to the name given first.
CORVEX_API XLONG xFileRename(const char* newName, const char* oldName);
// Replacing a file so that no moment shows it half written: the new content goes into a
// temporary file beside the target (same folder, created 0600), which is synced and renamed over
// the target, and the folder is synced. A process killed at any moment leaves the old content or
// the new one.
// Creates the empty temporary file beside `target` and writes its name into `temp`.
CORVEX_API XLONG xFileTempBeside(const char* target, char* temp, XULONG size);
// Syncs `temp`, renames it over `target` and syncs the folder; on failure `temp` is deleted.
CORVEX_API XLONG xFileReplaceWith(const char* target, const char* temp);
// The same for a `temp` beside `target`, but a failure leaves `temp` where it is, for a later
// attempt, and the target's folder is opened part by part without following a link, the rename
// made within it: a link (or no folder) on the way fails it.
CORVEX_API XLONG xFileMoveOver(const char* target, const char* temp);
// A file's identity: its device and its number there.
struct TFileId {
  XULONGLONG device;
  XULONGLONG inode;
};
// Creates an empty temporary file beside `target`, as xFileTempBeside names it, within the
// folder opened with no link on the way and never through a link, and keeps it open: its
// descriptor, closed with xFileCloseOpen, or -1 with the error recorded.
CORVEX_API XLONG xFileTempBesideOpen(const char* target, char* temp, XULONG size);
// A name that opens the very file `fd` holds open, whatever is renamed over its own name.
CORVEX_API XLONG xFileOpenName(XLONG fd, char* name, XULONG size);
CORVEX_API XLONG xFileIdOf(XLONG fd, TFileId* id);
// 1 when `name`, with no link on the way and not a link itself, is the file `id`.
CORVEX_API XLONG xFileIsId(const char* name, const TFileId& id);
CORVEX_API void xFileCloseOpen(XLONG fd);
// Moves the file `file` beside `target` under a new temporary name (as xFileTempBeside gives),
// written into `temp`, making the missing folders of the target's path, counted in `made` (the
// last `made` folders of the path are new). The folders are opened part by part without
// following a link and the file renamed within the last, so no swap of a folder for a link
// leads it elsewhere. 1 when moved; 0 when the move failed; -1 when the folder could not be
// opened or made, with errno ELOOP or ENOTDIR when a link or no folder stands on the way.
// With `expect`, the file moved must be that one: a file renamed over `file` meanwhile fails the
// move with errno ESTALE and is deleted rather than left beside the target.
CORVEX_API XLONG xFileMoveBeside(const char* target, const char* file, char* temp, XULONG size,
                                 XLONG* made, const struct TFileId* expect = nullptr);
// Deletes the files of `folder` ("" for the working folder) that xFileTempBeside made for one of
// the `count` names `bases` (compared ignoring ASCII case), as a process killed before its
// rename leaves them; nothing else. The number deleted.
CORVEX_API XLONG xFileDeleteTemps(const char* folder, const char* const* bases, XULONG count);
// Both steps with `count` bytes as the new content.
CORVEX_API XLONG xFileReplace(const char* target, const void* data, XULONG count);
// Makes the file a program everyone may run and only its owner change (0755); a replaced or
// unpacked file is 0600 until then.
CORVEX_API XLONG xFileMakeExecutable(const char* name);
// 1 when the open file's window ends in the scrambled-picture trailer; the position is then at
// the window start.
CORVEX_API XLONG xIsFileCrypt(CFile* file);
// 1 when the `size` bytes at `data` end in the scrambled-picture trailer.
CORVEX_API XLONG xIsBlockCrypt(const void* data, XULONG size);

// The key of scrambled pictures: every byte is XORed with it.
constexpr XUBYTE XFILE_CRYPT_KEY = 0x6D;
// The length of the trailer that ends a scrambled picture (scrambled like the rest).
constexpr XULONG XFILE_CRYPT_TRAILER_SIZE = 13;
