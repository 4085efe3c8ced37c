// The comm object's names (its own and its log file's) and the failure texts that carry them.
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "corvex/comm/commbase.h"
#include "corvex/comm/commbase_internal.h"
#include "corvex/core/error.h"
#include "corvex/core/xstring.h"

bool xCommObjName(char*& field, const char* fallback, const char* first, const char* second,
                  const XULONG* number) {
  // The old name is freed first, so the field is never left pointing at a freed block.
  delete[] field;
  field = nullptr;
  if (!second && !number) {
    field = xStrDup(first ? first : fallback);
    return field != nullptr;
  }
  // The buffer holds up to ten digits plus the terminator. An absent number leaves it empty, so
  // "table" with 7 becomes "table7", and "a" with "b" becomes "ab".
  char digits[12] = "";
  if (number) snprintf(digits, sizeof(digits), "%" PRIu32, *number);
  const char* parts[] = {first ? first : "", second ? second : "", digits};
  // The +1 leaves room for the terminator.
  const size_t n = strlen(parts[0]) + strlen(parts[1]) + strlen(parts[2]) + 1;
  char* joined = new char[n];
  if (joined) snprintf(joined, n, "%s%s%s", parts[0], parts[1], parts[2]);
  // If no block was obtained, the fallback name is stored instead, but the call still reports
  // failure.
  field = joined ? joined : xStrDup(fallback);
  return joined != nullptr;
}

XLONG xCommFail(const char* text, const char* className, const char* objName) {
  // A null object name is written as "(null)" rather than being passed to the formatter.
  return xErrorf("%s (classname: %s objectname: %s)", text, className,
                 objName ? objName : "(null)");
}

XLONG CCommBase::SetObjName(const char* name) {
  return NameResult(xCommObjName(objName, kDefaultObjName, name, nullptr, nullptr));
}

XLONG CCommBase::SetObjName(const char* name, XULONG number) {
  return NameResult(xCommObjName(objName, kDefaultObjName, name, "", &number));
}

XLONG CCommBase::SetObjName(const char* first, const char* second) {
  return NameResult(xCommObjName(objName, kDefaultObjName, first, second ? second : "", nullptr));
}

XLONG CCommBase::SetObjName(const char* first, const char* second, XULONG number) {
  return NameResult(xCommObjName(objName, kDefaultObjName, first, second, &number));
}

XLONG CCommBase::NameResult(bool stored) {
  return stored ? 1 : Fail("CommBase::SetObjName: Unable to allocate memory");
}

// A null name restores the default. If copying fails, the field is left null and the failure is
// recorded.
XLONG CCommBase::SetLogFileName(const char* name) {
  delete[] logFileName;
  logFileName = xStrDup(name ? name : kDefaultLogName);
  if (!logFileName) return Fail("CommBase::SetLogFileName: Unable to allocate memory");
  return 1;
}
