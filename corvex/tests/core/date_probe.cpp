// Prints "YYYY-MM-DD weekday day-of-year(1-based)" from GetCurrentDate, then xGetDateString.
#include <cstdio>

#include "corvex/corvex.h"

int main() {
  TDate d{};
  GetCurrentDate(&d);
  char* text = xGetDateString();
  if (!text) return 1;
  printf("%04u-%02u-%02u %u %03u\n%s\n", unsigned{d.year}, unsigned{d.month}, unsigned{d.day},
         unsigned{d.weekDay}, d.yearDay + 1u, text);
  XFREE(text);
  return 0;
}
