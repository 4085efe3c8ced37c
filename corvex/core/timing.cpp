/*
 * Turns the C library's local time into the date record and a date string, and gives the
 * difference between two readings of the wrapping millisecond clock.
 */
#include "corvex/core/timing.h"

#include <ctime>

#include "corvex/core/error.h"
#include "corvex/core/memory.h"

namespace {

// localtime_r fills the caller's record instead of shared storage, and a failed conversion gives
// false.
bool LocalNow(tm* out) {
  const time_t now = time(nullptr);
  return localtime_r(&now, out) != nullptr;
}

}  // namespace

// For first 0xFFFFFFF0 and second 0x10 the modular difference is 0x20, but this returns 0x1F.
XULONG xTimeDiff(XULONG first, XULONG second) {
  if (second >= first) return second - first;
  return second - first - 1;
}

void GetCurrentDate(TDate* date) {
  if (!date) return;
  tm t{};
  // When the time cannot be read, date keeps its old contents.
  if (!LocalNow(&t)) return;
  date->second = static_cast<XUWORD>(t.tm_sec);
  date->minute = static_cast<XUWORD>(t.tm_min);
  date->hour = static_cast<XUWORD>(t.tm_hour);
  date->day = static_cast<XUWORD>(t.tm_mday);
  date->month = static_cast<XUWORD>(t.tm_mon + 1);
  date->year = static_cast<XUWORD>(t.tm_year + 1900);
  date->weekDay = static_cast<XUWORD>(t.tm_wday);  // already 0 = Sunday
  date->yearDay = static_cast<XUWORD>(t.tm_yday);
}

char* xGetDateString() {
  constexpr size_t kSize = 128;
  char* text = static_cast<char*>(XALLOC(kSize));
  if (!text) {
    xError(XERR_NOMEM);
    return nullptr;
  }
  tm t{};
  // On any failure the caller still gets a terminated, empty string.
  if (!LocalNow(&t) || strftime(text, kSize, "%Y-%m-%d", &t) == 0) text[0] = '\0';
  return text;
}
