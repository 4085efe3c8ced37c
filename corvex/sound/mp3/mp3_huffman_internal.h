#pragma once
// Layer III Huffman decoding: the standard's code tables, turned once per process into
// two-level lookup tables read from a 32-bit window of the bit stream.
#include "corvex/core/types.h"

constexpr int kMp3HuffTables = 34;  // 32 pair tables, then count1 tables A (32) and B (33)

// One code table as the standard lists it: pair (x, y) at x * size + y.
struct TMp3HuffSource {
  const XUWORD* codes;
  const XUBYTE* lengths;
  XUBYTE size;  // values per coordinate; 0 for the tables that carry no codes
  XUBYTE linbits;
};
extern const TMp3HuffSource kMp3HuffSources[kMp3HuffTables];

// A lookup entry: a pair x << 4 | y and the bits its code takes at this level, or, with subBits
// set, the start of a second-level table indexed by the next subBits bits.
struct TMp3HuffEntry {
  XUWORD value;
  XUBYTE length;
  XUBYTE subBits;
};

struct TMp3HuffTable {
  const TMp3HuffEntry* entries;  // null: the table has no codes and decodes zeros
  XUBYTE rootBits;
  XUBYTE linbits;
};

// The lookup tables, built on first use.
const TMp3HuffTable* Mp3HuffTables();

// Decodes one pair from `window` (the next 32 bits, most significant first); returns x << 4 | y
// and stores the code length in `length`. A count1 quadruple vwxy comes as x = vw, y = xy.
inline XULONG Mp3HuffDecode(const TMp3HuffTable& t, XULONG window, XULONG* length) {
  const TMp3HuffEntry* e = &t.entries[window >> (32 - t.rootBits)];
  if (!e->subBits) {
    *length = e->length;
    return e->value;
  }
  const XULONG rest = (window << t.rootBits) >> (32 - e->subBits);
  const TMp3HuffEntry* s = &t.entries[e->value + rest];
  *length = t.rootBits + s->length;
  return s->value;
}
