#pragma once
// The colour value of the framework: four bytes, red, green, blue, alpha.
#include "corvex/core/types.h"

struct CORVEX_API TRGBA {
  TRGBA() {}  // bytes left unset, as callers fill them
  TRGBA(XUBYTE r, XUBYTE g, XUBYTE b) { Set(r, g, b); }
  TRGBA(XUBYTE r, XUBYTE g, XUBYTE b, XUBYTE a) { Set(r, g, b, a); }
  void Set(XUBYTE r, XUBYTE g, XUBYTE b) { Set(r, g, b, 0); }
  void Set(XUBYTE r, XUBYTE g, XUBYTE b, XUBYTE a) {
    red = r;
    green = g;
    blue = b;
    alpha = a;
  }
  XLONG operator==(const TRGBA& o) const {
    return red == o.red && green == o.green && blue == o.blue && alpha == o.alpha;
  }
  XLONG operator!=(const TRGBA& o) const { return !(*this == o); }

  XUBYTE red, green, blue, alpha;
};
static_assert(sizeof(TRGBA) == 4);
