#pragma once
#include <cstdarg>

#include "corvex/core/types.h"

// Error codes of the table; -1 is a free text.
enum {
  XERR_NONE = 0,
  XERR_NOTIMPL = 1,
  XERR_UNDEFINED = 2,
  XERR_SYSTEM = 3,
  XERR_OPEN = 4,
  XERR_EOF = 5,
  XERR_READ = 6,
  XERR_WRITE = 7,
  XERR_SEEK = 8,
  XERR_GETPOS = 9,
  XERR_READONLY = 10,
  XERR_DELETE = 11,
  XERR_NOTFOUND = 12,
  XERR_RENAME = 13,
  XERR_NOMEM = 14,
  XERR_MEMENTRY = 15,
  XERR_OVERFLOW = 16,
  XERR_SOUNDSTART = 17,
  XERR_SOUNDFORMAT = 18,
  XERR_SOUNDBUSY = 19,
  XERR_NOTWAVE = 20,
  XERR_NOSAMPLE = 21,
  XERR_CHANNEL = 22,
  XERR_PLAY = 23,
  XERR_PICFORMAT = 24,
  XERR_TEXT = -1,
};

// The process's one error object. Texts and file names are copied in, so a message recorded by
// a plug-in stays readable after the plug-in is unloaded.
class CORVEX_API CErrorBase {
public:
  static constexpr int TEXT_SIZE = 2048;
  static constexpr int FILE_SIZE = 260;

  CErrorBase();
  virtual ~CErrorBase() = default;
  virtual const char* GetSysSpecError() = 0;
  virtual XLONG GetSysSpecErrCode() = 0;

  XLONG Clear();
  XLONG SetError(XLONG code, XLONG sysCode, XLONG result, const char* file, XLONG line);
  XLONG SetErrorTxt(const char* text, XLONG result, const char* file, XLONG line);
  XLONG SetErrorf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  XLONG SetErrorv(const char* format, va_list args) __attribute__((format(printf, 2, 0)));
  const char* GetError(XLONG* code);
  void GetFileAndLine(const char** file, XLONG* line);
  XLONG GetErrCode();
  XLONG CreateErrorString(char* buffer, XLONG size);

protected:
  void SetFile(const char* file);

  XLONG errCode;
  XLONG sysCode;
  const char* text;
  const char* file;
  XLONG line;
  char textBuf[TEXT_SIZE];
  char fileBuf[FILE_SIZE];
};

// The platform's error object: the system-specific code is an errno value, or a code that a
// subsystem names with its own text through SetSysSpecText.
class CORVEX_API CError : public CErrorBase {
public:
  const char* GetSysSpecError() override;
  XLONG GetSysSpecErrCode() override;
  void SetSysSpecText(const char* text);

private:
  char sysText[256] = {0};
};

// Record on the process's error object; both return 0 so that a caller can return their result.
// A null glb records nothing.
CORVEX_API XLONG xError_Func(XLONG code, const char* file, XLONG line);
CORVEX_API XLONG xErrorTxt_Func(const char* text, const char* file, XLONG line);
// printf-style free text on the process's error object; returns 0.
CORVEX_API XLONG xErrorf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The process's error object, or null before the state record exists.
CORVEX_API CErrorBase* xGetErrorObject();

#define xError(code) xError_Func((code), __FILE__, __LINE__)
#define xErrorTxt(text) xErrorTxt_Func((text), __FILE__, __LINE__)

// Trace output of the system: discarded.
CORVEX_API void dprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The other debug print: discarded as well, whatever the debug options say.
CORVEX_API void xprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
