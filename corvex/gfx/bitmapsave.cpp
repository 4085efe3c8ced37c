// Saving a bitmap through a picture type, optionally under a dated name that is not yet taken.
#include <cstdio>

#include "corvex/core/error.h"
#include "corvex/core/file.h"
#include "corvex/core/globals.h"
#include "corvex/core/timing.h"
#include "corvex/core/xstring.h"
#include "corvex/gfx/bitmap.h"
#include "corvex/gfx/pictype.h"

namespace {

// "<prefix><yyyy>-<mm>-<dd>_<nn>.<extension>" for n = 1 .. 101; 0 when every one exists.
XLONG DatedName(const char* name, CPicType* type, char* out, size_t size) {
  char prefix[260];
  const char* dot = xStrrchr(name, '.');
  const size_t len = dot ? static_cast<size_t>(dot - name) : 0;
  if (len >= sizeof(prefix)) return 0;
  xMemcpy(prefix, name, len);
  prefix[len] = 0;
  const char* extension = "";
  type->GetDesc(&extension, nullptr);
  TDate today;
  GetCurrentDate(&today);
  for (int n = 1; n <= 101; n++) {
    const int w = snprintf(out, size, "%s%04d-%02d-%02d_%02d.%s", prefix, today.year, today.month,
                           today.day, n, extension);
    if (w < 0 || static_cast<size_t>(w) >= size) return 0;
    if (!xFileExists(out)) return 1;
  }
  return 0;
}

}  // namespace

XLONG CBitmap::Save(const char* name, CPicType* type, void* extra, CRect*, XLONG flags) {
  if (!type) type = glb->picTypes ? glb->picTypes->GetType(name) : nullptr;
  if (!type || !name) return 0;
  char dated[300];
  if (flags & 1) {
    if (!DatedName(name, type, dated, sizeof(dated))) return 0;
    name = dated;
  }
  // The whole bitmap is written; the area is not passed on.
  if (!type->Save(name, this, extra, nullptr, flags)) return xErrorTxt(type->GetError());
  return 1;
}
