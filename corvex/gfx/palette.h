#pragma once
// 256 colours of an indexed picture or screen, and the nearest-colour search over them.
#include "corvex/core/llist.h"
#include "corvex/core/rgba.h"
#include "corvex/core/types.h"

// One box of the colour tree: an RGB box, its children and the palette indexes inside it.
struct CORVEX_API TColorNode {
  XLONG minRed, minGreen, minBlue;
  XLONG maxRed, maxGreen, maxBlue;
  CLList children;  // up to 8 TColorNode*, owned
  XUBYTE indexes[256];
  XLONG count;
  TColorNode* parent;
};

class CORVEX_API CPalette {
public:
  static constexpr int NAME_SIZE = 260;

  CPalette();
  ~CPalette();
  CPalette(const CPalette&) = delete;
  CPalette& operator=(const CPalette&) = delete;

  XLONG Clone(const CPalette* other);
  // A RIFF palette file: 24 header bytes, then 256 entries of red, green, blue, flags.
  XLONG Load(const char* name);
  XLONG SetPalette(const TRGBA* colours);  // 256 entries
  XLONG SetIndex(const TRGBA* colour, XLONG i);
  XLONG GetIndex(TRGBA* out, XLONG i) const;
  XLONG FindMatch(const TRGBA* colour) const;
  XLONG FindSecondBest(const TRGBA* colour) const;
  XLONG BuildTree();
  const char* GetName() const { return name; }
  // A fresh palette (the grey ramp): what a picture without a palette of its own is read with.
  static const CPalette& Grey();

  TColorNode* tree;
  XUBYTE first, last;  // the entries matching may choose from
  TRGBA entries[256];  // red, green, blue, flags
  char name[NAME_SIZE];

private:
  XULONG Distance(XLONG i, const TRGBA* c) const;
  void FreeTree();
};
