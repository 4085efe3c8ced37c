/*
 * Records the last error of the process in one object. The SetError family stores a table code or
 * a copied free text with its source file and line, and GetError turns the code into text.
 * CreateErrorString composes the full message: it adds the file and line only while glb's debug
 * flag is set, and adds a system-specific part whenever the derived class reports a nonzero code.
 * The x-prefixed functions forward to the error object in glb and return 0, doing nothing while
 * glb is null.
 */
#include "corvex/core/error.h"

#include <cstdio>
#include <cstring>

#include "corvex/core/globals.h"

namespace {

const char* const kErrorTable[] = {
    "No error",
    "Function not implemented yet!",
    "Undefined error",
    "System specific error",
    "Unable to open file",
    "End of file reached",
    "Read error",
    "Write error",
    "Seek error",
    "Unable to get the position in the file",
    "File is read only",
    "Unable to delete file",
    "File or path not found",
    "Unable to rename file/dir",
    "Out of memory",
    "Memory entry not found",
    "The overflow bytes have been changed!",
    "Unable to start the sound system",
    "Specified output format not supported",
    "Audio device is already in use",
    "Not a wave file",
    "Unable to find the specified sample name",
    "Invalid channel",
    "Unable to play the sound(s)!",
    "Unknown/unsupported picture format",
};
// Codes 0 to 24 index this table; GetError maps any other code except XERR_TEXT to a fixed text.
constexpr int kTableSize = sizeof(kErrorTable) / sizeof(kErrorTable[0]);

// The longest text SetErrorf keeps; anything longer is replaced by the fixed message.
constexpr int kMaxFormatted = 1948;
const char kTooBig[] =
    "CRITICAL ERROR: The real error msg is to big. Please notify the development team about "
    "this as soon as possible";

// Copies at most size - 1 characters and always terminates, so size must be at least 1; memmove
// keeps an overlapping source intact.
void CopyBounded(char* dst, size_t size, const char* src) {
  size_t n = strnlen(src, size - 1);
  memmove(dst, src, n);
  dst[n] = 0;
}

}  // namespace

CErrorBase::CErrorBase() : errCode(0), sysCode(0), text(nullptr), file(nullptr), line(0) {
  textBuf[0] = 0;
  fileBuf[0] = 0;
}

XLONG CErrorBase::Clear() {
  errCode = 0;
  sysCode = 0;
  fileBuf[0] = 0;
  file = fileBuf;
  // Line -1 and an empty file name mark a cleared error. The stored text stays but is unreachable,
  // since GetError returns it only for XERR_TEXT.
  line = -1;
  return 1;
}

void CErrorBase::SetFile(const char* name) {
  if (!name) {
    file = nullptr;
    return;
  }
  CopyBounded(fileBuf, sizeof(fileBuf), name);
  file = fileBuf;
}

XLONG CErrorBase::SetError(XLONG code, XLONG sys, XLONG result, const char* f, XLONG l) {
  errCode = code;
  sysCode = sys;
  SetFile(f ? f : "Unknown file");
  line = l;
  return result;
}

XLONG CErrorBase::SetErrorTxt(const char* t, XLONG result, const char* f, XLONG l) {
  errCode = XERR_TEXT;
  sysCode = 0;
  // The text may be our own buffer (a caller passing GetError back in): CopyBounded moves safely.
  CopyBounded(textBuf, sizeof(textBuf), t ? t : "Undefined error");
  text = textBuf;
  SetFile(f ? f : "Unknown file");
  line = l;
  return result;
}

XLONG CErrorBase::SetErrorv(const char* format, va_list args) {
  // Format into scratch first: the arguments may point into our own text buffer.
  char scratch[TEXT_SIZE];
  int n = 0;
  scratch[0] = 0;
  if (format) n = vsnprintf(scratch, sizeof(scratch), format, args);
  // n is the length the full text would have had. A 2000-character result exceeds 1948 and stores
  // the fixed message instead, while 1948 characters fit the 2048-byte buffer with the NUL.
  if (n < 0 || n > kMaxFormatted)
    CopyBounded(textBuf, sizeof(textBuf), kTooBig);
  else
    memcpy(textBuf, scratch, static_cast<size_t>(n) + 1);
  errCode = XERR_TEXT;
  sysCode = 0;
  text = textBuf;
  // A formatted error carries no file or line, so CreateErrorString shows only its text.
  file = nullptr;
  line = 0;
  return 0;
}

XLONG CErrorBase::SetErrorf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  SetErrorv(format, args);
  va_end(args);
  return 0;
}

const char* CErrorBase::GetError(XLONG* code) {
  if (code) *code = errCode;
  if (errCode == XERR_TEXT) return text ? text : "Undefined error";
  if (errCode >= 0 && errCode < kTableSize) return kErrorTable[errCode];
  return "Unknown error code!";
}

void CErrorBase::GetFileAndLine(const char** f, XLONG* l) {
  if (f) *f = file;
  if (l) *l = line;
}

XLONG CErrorBase::GetErrCode() { return errCode; }

XLONG CErrorBase::CreateErrorString(char* buffer, XLONG size) {
  // Returns 0 when no error is recorded; otherwise 1, even when a null buffer or nonpositive size
  // leaves nothing written. snprintf cuts the message to size - 1 characters.
  if (errCode == 0) return 0;
  if (!buffer || size <= 0) return 1;
  const bool debug = glb && glb->debugFlag;
  const char* f = file;
  const long l = line;
  const char* t = GetError(nullptr);
  const unsigned long code = static_cast<XULONG>(errCode);
  const size_t n = static_cast<size_t>(size);
  // Called through the virtual method, so the derived class decides whether a system-specific
  // section appears.
  if (GetSysSpecErrCode()) {
    const long sc = GetSysSpecErrCode();
    const char* st = GetSysSpecError();
    if (!debug)
      snprintf(buffer, n, "Error code 0x%lx :\n%s\n\nSystem specific error (%ld):\n%s", code, t, sc,
               st);
    else
      snprintf(buffer, n,
               "Error in : %s\nOn line : %ld\n\nError code 0x%lx :\n%s\n\nSystem specific error "
               "(%ld):\n%s",
               f ? f : "", l, code, t, sc, st);
  } else if (f && debug) {
    if (errCode == XERR_TEXT)
      snprintf(buffer, n, "Error in : %s\nOn line : %ld\n\n%s", f, l, t);
    else
      snprintf(buffer, n, "Error in : %s\nOn line : %ld\n\nError code 0x%lx :\n%s", f, l, code, t);
  } else if (errCode == XERR_TEXT) {
    snprintf(buffer, n, "%s", t);
  } else {
    snprintf(buffer, n, "Error code 0x%lx :\n%s", code, t);
  }
  return 1;
}

const char* CError::GetSysSpecError() {
  if (sysText[0]) return sysText;
  // A text set through SetSysSpecText takes precedence over the errno text; a zero code with no
  // text gives an empty string.
  return sysCode ? strerror(sysCode) : "";
}

XLONG CError::GetSysSpecErrCode() { return sysCode; }

void CError::SetSysSpecText(const char* t) { CopyBounded(sysText, sizeof(sysText), t ? t : ""); }

XLONG xError_Func(XLONG code, const char* file, XLONG line) {
  if (!glb) return 0;
  return glb->error.SetError(code, 0, 0, file, line);
}

XLONG xErrorTxt_Func(const char* text, const char* file, XLONG line) {
  if (!glb) return 0;
  return glb->error.SetErrorTxt(text, 0, file, line);
}

XLONG xErrorf(const char* format, ...) {
  if (!glb) return 0;
  va_list args;
  va_start(args, format);
  glb->error.SetErrorv(format, args);
  va_end(args);
  return 0;
}

CErrorBase* xGetErrorObject() { return glb ? &glb->error : nullptr; }

// Both accept any arguments and print nothing.
void dprintf(const char*, ...) {}

void xprintf(const char*, ...) {}
