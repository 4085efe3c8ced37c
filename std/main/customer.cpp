/*
 * Keeps the customer number in a per-user configuration file as decimal text. ReadCustomerNumber
 * first resets the global to 0, then finds, size-checks, reads and parses the file.
 * WriteCustomerNumber formats the number and replaces the file whole. Both change the global only
 * when they succeed.
 */
#include "std/main/customer.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "corvex/core/file.h"
#include "corvex/platform/userconfig.h"

XLONG customerNumber = 0;

namespace {

constexpr char kFolder[] = "ORLA_Casino";
constexpr char kValue[] = "Vel";

// The decimal text of a 32-bit number, with nothing but blanks and line ends behind it.
bool ParseNumber(const char* text, XLONG* out) {
  char* end = nullptr;
  errno = 0;
  const long value = strtol(text, &end, 10);
  // On a 64-bit long, a value such as 3000000000 raises no ERANGE, so the 32-bit bounds are
  // checked as well.
  if (end == text || errno == ERANGE || value < INT32_MIN || value > INT32_MAX) return false;
  // Only trailing whitespace is allowed: "42\r\n" passes, "42x" fails.
  for (; *end; end++)
    if (*end != ' ' && *end != '\n' && *end != '\r' && *end != '\t') return false;
  *out = static_cast<XLONG>(value);
  return true;
}

}  // namespace

XLONG ReadCustomerNumber() {
  customerNumber = 0;
  char path[4096];
  if (!xPlatformUserConfigFile(kFolder, kValue, 0, path, sizeof(path))) return 0;
  if (!xDoFileExists(path)) return 0;
  XULONG size = 0;
  char text[32] = {};
  // A size below 32 keeps the last byte of text zero after the read, so the parse sees a
  // terminated string; an empty file counts as no number.
  if (!xFileSize(path, &size) || size == 0 || size >= sizeof(text)) return 0;
  if (!xReadFile(path, text, size)) return 0;
  XLONG number = 0;
  if (!ParseNumber(text, &number)) return 0;
  customerNumber = number;
  return 1;
}

XLONG WriteCustomerNumber(XLONG number) {
  char path[4096];
  if (!xPlatformUserConfigFile(kFolder, kValue, 1, path, sizeof(path))) return 0;
  char text[16];
  const int n = snprintf(text, sizeof(text), "%ld", static_cast<long>(number));
  if (!xFileReplace(path, text, static_cast<XULONG>(n))) return 0;
  customerNumber = number;
  return 1;
}
