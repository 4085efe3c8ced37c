#include "corvex/sound/mp3/mp3_huffman_internal.h"

namespace {

// The longest code is 19 bits; the first level looks at up to 8 of them.
constexpr int kRootBits = 8;
// Room for every table's levels; checked while building.
constexpr int kPoolSize = 8192;

struct THuffStore {
  TMp3HuffEntry pool[kPoolSize];
  TMp3HuffTable tables[kMp3HuffTables];
};

int SymbolCount(const TMp3HuffSource& s) { return s.size * s.size; }

// Fills one level for the codes that begin with `prefix` (prefixBits long): each code that ends
// within `bits` more bits fills every entry it covers; longer codes get a sub-table sized for
// the longest code under their prefix.
// Sub-table offsets count from `base`; `used` and `capacity` too.
int FillLevel(const TMp3HuffSource& s, XULONG prefix, int prefixBits, int bits,
              TMp3HuffEntry* level, TMp3HuffEntry* base, int* used, int capacity) {
  const int n = SymbolCount(s);
  for (int e = 0; e < (1 << bits); ++e) level[e] = {0, 0, 0};
  for (int sym = 0; sym < n; ++sym) {
    const int len = s.lengths[sym];
    if (len <= prefixBits || (XULONG{s.codes[sym]} >> (len - prefixBits)) != prefix) continue;
    const int below = len - prefixBits;
    if (below <= bits) {
      const XULONG first = (s.codes[sym] & ((1u << below) - 1)) << (bits - below);
      const XUWORD pair = static_cast<XUWORD>((sym / s.size) << 4 | (sym % s.size));
      for (XULONG e = first; e < first + (1u << (bits - below)); ++e)
        level[e] = {pair, static_cast<XUBYTE>(below), 0};
    } else {
      const XULONG e = (s.codes[sym] >> (below - bits)) & ((1u << bits) - 1);
      const int need = below - bits;
      if (level[e].subBits < need) level[e].subBits = static_cast<XUBYTE>(need);
    }
  }
  for (int e = 0; e < (1 << bits); ++e) {
    if (!level[e].subBits) continue;
    const int sub = level[e].subBits;
    if (*used + (1 << sub) > capacity) return 0;
    const int start = *used;
    *used += 1 << sub;
    level[e].value = static_cast<XUWORD>(start);
    if (!FillLevel(s, (prefix << bits) | e, prefixBits + bits, sub, base + start, base, used,
                   capacity))
      return 0;
  }
  return 1;
}

THuffStore* Build() {
  static THuffStore store;
  int used = 0;
  for (int t = 0; t < kMp3HuffTables; ++t) {
    const TMp3HuffSource& s = kMp3HuffSources[t];
    TMp3HuffTable& out = store.tables[t];
    out = {nullptr, 0, s.linbits};
    if (!s.codes) continue;
    // Tables 17-23 and 25-31 share the codes of 16 and 24.
    for (int prev = 0; prev < t; ++prev) {
      if (kMp3HuffSources[prev].codes == s.codes) {
        out.entries = store.tables[prev].entries;
        out.rootBits = store.tables[prev].rootBits;
      }
    }
    if (out.entries) continue;
    int maxLen = 0;
    for (int sym = 0; sym < SymbolCount(s); ++sym)
      if (s.lengths[sym] > maxLen) maxLen = s.lengths[sym];
    const int root = maxLen < kRootBits ? maxLen : kRootBits;
    TMp3HuffEntry* base = store.pool + used;
    int local = 1 << root;
    if (local > kPoolSize - used) return nullptr;
    if (!FillLevel(s, 0, 0, root, base, base, &local, kPoolSize - used)) return nullptr;
    used += local;
    out.entries = base;
    out.rootBits = static_cast<XUBYTE>(root);
  }
  return &store;
}

}  // namespace

const TMp3HuffTable* Mp3HuffTables() {
  static THuffStore* store = Build();
  return store ? store->tables : nullptr;
}
