// Records errors whose texts live only in this module's memory.
#include "corvex/corvex.h"

extern "C" __attribute__((visibility("default"))) void RecordModuleError(int tableCode) {
  static const char text[] = "error text held by the module";
  static const char file[] = "module/source.cpp";
  if (tableCode)
    xError_Func(tableCode, file, 78);
  else
    xErrorTxt_Func(text, file, 77);
}
