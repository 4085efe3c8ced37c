#pragma once
// A KCBL document for outside text that may be hostile: reading stops at a bound on its items,
// so a text past the bound costs what its first items cost, however long it goes on.
#include "corvex/core/kcbl/kcbl.h"

class CORVEX_API CKCBLBounded : public CKCBL {
public:
  // At most `maxItems` items: chunk items, comments and empty items count, at any depth.
  explicit CKCBLBounded(XLONG maxItems) : maxItems(maxItems > 0 ? maxItems : 0) {}

  // As CKCBL's, failing with an error at the first item past the bound; the items before it
  // stay.
  XLONG Import(const char* text, XLONG size = -1);
  XLONG Load(const char* file);
  // Whether the last Import or Load stopped at the bound.
  XLONG OverMaxItems() const { return overMaxItems; }

private:
  XLONG maxItems;
  XLONG overMaxItems = 0;
};
