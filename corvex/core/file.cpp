/*
 * Implements files over stdio. Open picks the first access bit set, decides from the endian bits
 * whether typed values are byte-reversed, and can make missing folders or refuse links on the
 * path. A window set by SetFileBounds shifts start-relative seeks and positions by winStart and,
 * when winLength is nonzero, moves the end to winStart + winLength. Failures are recorded on the
 * process's error object and return 0. lastIo remembers the previous transfer, so switching
 * between reading and writing inserts the seek that update streams require.
 */
#include "corvex/core/file.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstring>

#include "corvex/core/byteorder.h"
#include "corvex/core/error.h"
#include "corvex/core/system.h"
#include "corvex/platform/filename.h"

namespace {

// Records a failed write; errno stays the system's reason (a full disk) for the caller.
XLONG WriteFailed() {
  // xError may change errno, so it is saved around the call.
  const int err = errno;
  xError(XERR_WRITE);
  errno = err;
  return 0;
}

enum : XUBYTE { kIoNone, kIoRead, kIoWrite };

void ReverseBytes(void* p, XULONG size) {
  auto* b = static_cast<XUBYTE*>(p);
  for (XULONG i = 0, j = size - 1; i < j; i++, j--) {
    XUBYTE t = b[i];
    b[i] = b[j];
    b[j] = t;
  }
}

// The standard order is big-endian: a processor that keeps 1 as it is stores big-endian.
XUBYTE ProcessorOrder() { return XUWORD_FromProcToStd(1) == 1 ? XFILE_BIG : XFILE_LITTLE; }

struct TAccessMode {
  XLONG bit;
  const char* stdioMode;
  const char* word;
};

const TAccessMode kAccess[] = {
    {XFILE_READ, "rb", "read"},
    {XFILE_WRITE, "wb", "write"},
    {XFILE_READWRITE, "rb+", "read and write"},
    {XFILE_APPEND, "a+", "append"},
};

}  // namespace

CFile::CFile()
    : stream(nullptr),
      procOrder(ProcessorOrder()),
      swap(0),
      winStart(0),
      winLength(0),
      lastIo(kIoNone) {}

CFile::~CFile() { CFile::Close(); }

XLONG CFile::Open(const char* name, XLONG mode) {
  // Reopening closes whatever was open, so a failed Open leaves the object closed.
  CFile::Close();
  const TAccessMode* access = nullptr;
  for (const TAccessMode& a : kAccess) {
    if (mode & a.bit) {
      access = &a;
      break;
    }
  }
  if (!name || !access) return xError(XERR_OPEN);

  // Bytes are reversed only when the file's declared order differs from the processor's. With
  // neither bit, values pass unchanged; with both, the little-endian bit wins.
  if (mode & XFILE_LITTLE)
    swap = procOrder != XFILE_LITTLE;
  else if (mode & XFILE_BIG)
    swap = procOrder != XFILE_BIG;
  else
    swap = 0;

  // Folders are made only for write or read-write access; with read or append alone, XFILE_MKDIRS
  // has no effect.
  const bool mkdirs = (mode & XFILE_MKDIRS) && (mode & (XFILE_WRITE | XFILE_READWRITE));
  if (mode & XFILE_NOLINKS) {
    stream = xPlatformFileOpenNoLinks(name, access->stdioMode, mkdirs);
    // This path returns at once. The no-links opener has already received mkdirs, so the
    // folder-making retry below never runs for it.
    if (!stream) {
      // The caller tells a link on the way from a missing file by errno.
      const int err = errno;
      CErrorBase* e = xGetErrorObject();
      if (e && (err == ELOOP || err == ENOTDIR))
        e->SetErrorf("Unable to open file \"%s\": a link stands on its way", name);
      else if (e)
        e->SetErrorf("Unable to open file \"%s\" with %s access", name, access->word);
      errno = err;
      return 0;
    }
  } else {
    stream = xPlatformFileOpen(name, access->stdioMode);
  }
  if (!stream && mkdirs) {
    // The folders are made under the names the lookup found, whatever case the caller wrote.
    char path[PATH_MAX];
    if (!xPlatformFileName(name, path, sizeof(path)) || !xCreateDirsForFile(path)) return 0;
    stream = xPlatformFileOpen(name, access->stdioMode);
  }
  if (!stream) {
    CErrorBase* e = xGetErrorObject();
    if (e) e->SetErrorf("Unable to open file \"%s\" with %s access", name, access->word);
    return 0;
  }
  // A newly opened file starts with no window until SetFileBounds is called again.
  winStart = 0;
  winLength = 0;
  lastIo = kIoNone;
  return 1;
}

void CFile::TurnTo(XUBYTE direction) {
  // Seek clears lastIo, so no extra seek follows a seek.
  if (lastIo != kIoNone && lastIo != direction) fseeko(stream, 0, SEEK_CUR);
  lastIo = direction;
}

XLONG CFile::Read(void* buffer, XULONG count) {
  if (!stream) return xError(XERR_READ);
  if (count == 0) return 1;
  TurnTo(kIoRead);
  if (fread(buffer, 1, count, stream) == count) return 1;
  return xError(feof(stream) ? XERR_EOF : XERR_READ);
}

XLONG CFile::SetFileBounds(XULONG start, XULONG length) {
  winStart = start;
  winLength = length;
  return 1;
}

XLONG CFile::Write(const void* buffer, XULONG count) {
  if (!stream) return xError(XERR_WRITE);
  if (count == 0) return 1;
  TurnTo(kIoWrite);
  if (fwrite(buffer, 1, count, stream) == count) return 1;
  return WriteFailed();
}

XLONG CFile::ReadByte(XBYTE* p) {
  if (!stream) return xError(XERR_READ);
  TurnTo(kIoRead);
  int c = fgetc(stream);
  // The end of the file returns 0 without recording an error; only a stream error is recorded.
  if (c == EOF) return feof(stream) ? 0 : xError(XERR_READ);
  *p = static_cast<XBYTE>(c);
  return 1;
}

XLONG CFile::WriteByte(XBYTE c) {
  if (!stream) return xError(XERR_WRITE);
  TurnTo(kIoWrite);
  if (fputc(static_cast<XUBYTE>(c), stream) == EOF) return xError(XERR_WRITE);
  return 1;
}

// The variable is reversed even after a failed read, as callers of the original expect.
XLONG CFile::ReadSwapped(void* p, XULONG size) {
  XLONG r = Read(p, size);
  if (swap) ReverseBytes(p, size);
  return r;
}

XLONG CFile::WriteSwapped(const void* p, XULONG size) {
  // Typed values are at most 8 bytes, and reversing a copy leaves the caller's value untouched.
  XUBYTE copy[8];
  memcpy(copy, p, size);
  if (swap) ReverseBytes(copy, size);
  return Write(copy, size);
}

XLONG CFile::ReadWord(XWORD* p) { return ReadSwapped(p, sizeof(*p)); }
XLONG CFile::WriteWord(XWORD w) { return WriteSwapped(&w, sizeof(w)); }
XLONG CFile::ReadLong(XLONG* p) { return ReadSwapped(p, sizeof(*p)); }
XLONG CFile::WriteLong(XLONG l) { return WriteSwapped(&l, sizeof(l)); }
XLONG CFile::ReadFloat(XFLOAT* p) { return ReadSwapped(p, sizeof(*p)); }
XLONG CFile::WriteFloat(XFLOAT f) { return WriteSwapped(&f, sizeof(f)); }
XLONG CFile::ReadDouble(XDOUBLE* p) { return ReadSwapped(p, sizeof(*p)); }
XLONG CFile::WriteDouble(XDOUBLE d) { return WriteSwapped(&d, sizeof(d)); }

XLONG CFile::Seek(XLONG offset, XWORD mode) {
  if (!stream) return xError(XERR_SEEK);
  const bool absolute = mode & XSEEK_ABSOLUTE;
  int64_t target;
  int whence;
  if (mode & XSEEK_START) {
    // Example: with winStart 100, offset 10 from the start lands at 110, or at 10 with
    // XSEEK_ABSOLUTE.
    target = absolute ? offset : int64_t{offset} + winStart;
    whence = SEEK_SET;
  } else if (mode & XSEEK_CURRENT) {
    target = offset;
    whence = SEEK_CUR;
  } else if (mode & XSEEK_END) {
    if (winLength != 0 && !absolute) {
      // Example: winStart 100, winLength 50 and offset -13 land at 137; with winLength 0 the
      // physical end is used.
      target = int64_t{winStart} + winLength + offset;
      whence = SEEK_SET;
    } else {
      target = offset;
      whence = SEEK_END;
    }
  } else {
    return xError(XERR_SEEK);
  }
  if (fseeko(stream, static_cast<off_t>(target), whence) != 0) return xError(XERR_SEEK);
  // The seek satisfies the read/write switch rule, so the next transfer needs no extra seek.
  lastIo = kIoNone;
  return 1;
}

XLONG CFile::GetPos(XULONG* p, XLONG flags) {
  if (!stream) return xError(XERR_GETPOS);
  off_t pos = ftello(stream);
  // Positions beyond the unsigned 32-bit range are refused rather than truncated.
  if (pos < 0 || pos > off_t{UINT32_MAX}) return xError(XERR_GETPOS);
  XULONG abs = static_cast<XULONG>(pos);
  *p = (flags & XPOS_ABSOLUTE) ? abs : abs - winStart;
  return 1;
}

XLONG CFile::GetSize(XULONG* p) {
  XULONG saved, size;
  // Positions and sizes here are window-relative. With winStart 100, no length and a 1000-byte
  // file, the size is 900, and the saved position is restored with a start-relative seek.
  if (!GetPos(&saved, 0)) return 0;
  if (!Seek(0, XSEEK_END)) return 0;
  if (!GetPos(&size, 0)) return 0;
  if (!Seek(static_cast<XLONG>(saved), XSEEK_START)) return 0;
  *p = size;
  return 1;
}

XLONG CFile::ReadString(char* buffer, XLONG size) {
  if (!stream) return xError(XERR_READ);
  if (!buffer || size <= 0) return 0;
  TurnTo(kIoRead);
  if (!fgets(buffer, size, stream)) {
    buffer[0] = 0;
    return feof(stream) ? 0 : xError(XERR_READ);
  }
  return static_cast<XLONG>(strlen(buffer));
}

XLONG CFile::Print(const char* format, ...) {
  static const char kTooLong[] = "**** STRING TO LONG ****\n";
  char text[1024];
  va_list args;
  va_start(args, format);
  int n = vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  // A text of 1024 or more characters writes the marker line instead.
  if (n < 0 || n >= static_cast<int>(sizeof(text))) return Write(kTooLong, sizeof(kTooLong) - 1);
  return Write(text, static_cast<XULONG>(n));
}

XLONG CFile::Flush() {
  if (!stream) return xError(XERR_WRITE);
  return fflush(stream) == 0 ? 1 : WriteFailed();
}

void CFile::Close() {
  // A failing fclose is not reported; Flush is the call that reports lost writes.
  if (stream) fclose(stream);
  stream = nullptr;
  lastIo = kIoNone;
}
