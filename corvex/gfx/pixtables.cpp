/*
 * Builds and frees the lookup tables for pixel formats that the framework keeps in glb.
 * Allocations go through XALLOC, and FreeTable releases them. The tables are: two clamping colour
 * cubes with per-word pointer tables into them, a shadow table that divides each channel, a 24-bit
 * saturation ramp, an RGB555-to-screen table for the recorded 16-bit layout, and one cached
 * RGB555-to-index table for a palette. PreCalcShade builds its tables once, until DeleteShade
 * clears shadeBuilt. CalcShadow and Set16Bit rebuild their tables on every call. xFreePixelTables
 * releases every table.
 */
#include "corvex/gfx/pixtables.h"

#include <cstring>

#include "corvex/core/error.h"
#include "corvex/core/memory.h"
#include "corvex/gfx/palette.h"

namespace {

// The shade cube spans 96 values per channel, so a channel index runs from -32 to 63. Entry (r, g,
// b) sits at ((r + 32) * 96 + g + 32) * 96 + b + 32.
constexpr int kShadeSide = 96;  // channels -32 .. 63
constexpr int kAddSide = 64;    // channels 0 .. 63
constexpr int kRGB555Count = 32768;

template <typename T>
void FreeTable(T*& table) {
  // The pointer is set to null so that later null checks see the table as gone, and a second free
  // does nothing.
  if (table) XFREE(table);
  table = nullptr;
}

XLONG Clamp31(XLONG v) { return v < 0 ? 0 : (v > 31 ? 31 : v); }

XUWORD Pack555(XLONG r, XLONG g, XLONG b) { return static_cast<XUWORD>((r << 10) | (g << 5) | b); }

// For each RGB555 word, each channel is divided by the factor and truncated. With factor 2, a
// channel of 31 becomes 15, so white (31, 31, 31) maps to (15, 15, 15).
void BuildShadowTable(XFLOAT factor) {
  for (XLONG v = 0; v < kRGB555Count; v++) {
    // These are the word's three 5-bit channels. For example, v = 0x7FFF gives 31, 31, 31.
    XLONG c[3] = {v >> 10, (v >> 5) & 31, v & 31};
    for (XLONG& x : c) {
      const XFLOAT q = x / factor;
      // A factor at or below zero would give no channel value; keep the result inside 5 bits.
      x = q >= 0 && q <= 31 ? static_cast<XLONG>(q) : (q > 31 ? 31 : 0);
    }
    glb->shadowTable[v] = Pack555(c[0], c[1], c[2]);
  }
}

}  // namespace

XLONG PreCalcShade() {
  // Once the tables are built, this returns at once. A shadow table rebuilt by CalcShadow since
  // then keeps its factor.
  if (glb->shadeBuilt) return 1;
  glb->shadeCube =
      static_cast<XUWORD*>(XALLOC(sizeof(XUWORD) * kShadeSide * kShadeSide * kShadeSide));
  // There are 65536 pointers, twice the RGB555 count, so a word with bit 15 set is still a valid
  // index.
  glb->shadeTable = static_cast<XUWORD**>(XALLOC(sizeof(XUWORD*) * 2 * kRGB555Count));
  glb->addCube = static_cast<XUWORD*>(XALLOC(sizeof(XUWORD) * kAddSide * kAddSide * kAddSide));
  glb->addTable = static_cast<XUWORD**>(XALLOC(sizeof(XUWORD*) * kRGB555Count));
  // A shadow table already allocated by CalcShadow is kept, and it is rebuilt below with factor 2.
  if (!glb->shadowTable) glb->shadowTable = static_cast<XUWORD*>(XALLOC(2 * kRGB555Count));
  if (!glb->shadeCube || !glb->shadeTable || !glb->addCube || !glb->addTable || !glb->shadowTable) {
    // Everything is released, including a shadow table that existed before this call, and
    // shadeBuilt is cleared.
    DeleteShade();
    return xErrorTxt("Couldn't allocate memory for alpha channel table");
  }
  XUWORD* e = glb->shadeCube;
  // Channels below 0 clamp to 0 and channels above 31 clamp to 31. For example, (-5, 40, 10) is
  // stored as (0, 31, 10).
  for (XLONG r = -32; r < 64; r++)
    for (XLONG g = -32; g < 64; g++)
      for (XLONG b = -32; b < 64; b++) *e++ = Pack555(Clamp31(r), Clamp31(g), Clamp31(b));
  e = glb->addCube;
  for (XLONG r = 0; r < kAddSide; r++)
    for (XLONG g = 0; g < kAddSide; g++)
      for (XLONG b = 0; b < kAddSide; b++) *e++ = Pack555(Clamp31(r), Clamp31(g), Clamp31(b));
  for (XLONG v = 0; v < 2 * kRGB555Count; v++) {
    const XLONG r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
    // Words above RGB555 point to the cube's start.
    glb->shadeTable[v] =
        v < kRGB555Count ? glb->shadeCube + ((r + 32) * kShadeSide + g + 32) * kShadeSide + b + 32
                         : glb->shadeCube;
    // The additive cube covers channels 0 to 63, so adding another word's channels (up to 31 + 31
    // = 62) still stays inside the cube and clamps to 31.
    if (v < kRGB555Count) glb->addTable[v] = glb->addCube + (r * kAddSide + g) * kAddSide + b;
  }
  for (XLONG i = 0; i < 32; i++) {
    // Each step moves one channel by i. shadeStepAll moves all three channels at once: i * (9216 +
    // 96 + 1).
    glb->shadeStepRed[i] = i * kShadeSide * kShadeSide;
    glb->shadeStepGreen[i] = i * kShadeSide;
    glb->shadeStepBlue[i] = i;
    glb->shadeStepAll[i] = i * (kShadeSide * kShadeSide + kShadeSide + 1);
  }
  BuildShadowTable(2.0f);
  glb->shadeBuilt = 1;
  return 1;
}

void DeleteShade() {
  FreeTable(glb->shadeCube);
  FreeTable(glb->shadeTable);
  FreeTable(glb->addCube);
  FreeTable(glb->addTable);
  FreeTable(glb->shadowTable);
  glb->shadeBuilt = 0;
}

void PreCalcShade24() {
  // Index i gives i - 256, clamped to the range 0 to 255, so a sum biased by 256 saturates. For
  // example, 100 gives 0, 300 gives 44 and 600 gives 255.
  for (int i = 0; i < 768; i++)
    glb->shade24[i] = static_cast<XUBYTE>(i < 256 ? 0 : (i < 512 ? i - 256 : 255));
}

void CalcShadow(XFLOAT factor) {
  // The table is allocated on demand, so CalcShadow also works before PreCalcShade. If the
  // allocation fails, nothing is built.
  if (!glb->shadowTable) glb->shadowTable = static_cast<XUWORD*>(XALLOC(2 * kRGB555Count));
  if (glb->shadowTable) BuildShadowTable(factor);
}

XUWORD Set16Bit(XUWORD redShift, XUWORD redLoss, XUWORD greenShift, XUWORD greenLoss,
                XUWORD blueShift, XUWORD blueLoss) {
  // The old table is released before the layout fields change, and then it is rebuilt for the new
  // layout.
  FreeTable(glb->rgb555ToScreen);
  glb->redShift16 = redShift;
  glb->redLoss16 = redLoss;
  glb->greenShift16 = greenShift;
  glb->greenLoss16 = greenLoss;
  glb->blueShift16 = blueShift;
  glb->blueLoss16 = blueLoss;
  glb->rgb555ToScreen = static_cast<XUWORD*>(XALLOC(2 * kRGB555Count));
  if (!glb->rgb555ToScreen) return static_cast<XUWORD>(xError(XERR_NOMEM));
  // The single-precision 1/31 below 1/31 itself: a 5-bit 31 becomes 30, a 6-bit one 62.
  const double kInv31 = 0.032258064f;
  const XUWORD loss[3] = {redLoss, greenLoss, blueLoss};
  const XUWORD shift[3] = {redShift, greenShift, blueShift};
  double scale[3];
  // The scale is the largest value a channel can hold after its loss. For example, loss 3 gives 31
  // and loss 2 gives 63.
  for (int c = 0; c < 3; c++) scale[c] = static_cast<double>((1 << (8 - loss[c])) - 1);
  for (XLONG v = 0; v < kRGB555Count; v++) {
    const XLONG ch[3] = {v >> 10, (v >> 5) & 31, v & 31};
    XULONG w = 0;
    // Each 5-bit channel is scaled to the channel's width and truncated. For example, green 16
    // with loss 2 gives 16 * 63 * kInv31, about 32.5, which becomes 32 and is then moved to its
    // shift.
    for (int c = 0; c < 3; c++) w |= static_cast<XULONG>(ch[c] * scale[c] * kInv31) << shift[c];
    glb->rgb555ToScreen[v] = static_cast<XUWORD>(w);
  }
  return 1;
}

const XUBYTE* xGetColorTable(const CPalette* palette) {
  // The key is the palette's 256 RGB triples followed by its first and last match bounds.
  XUBYTE key[sizeof(glb->colorTableKey)];
  for (int i = 0; i < 256; i++) {
    key[3 * i] = palette->entries[i].red;
    key[3 * i + 1] = palette->entries[i].green;
    key[3 * i + 2] = palette->entries[i].blue;
  }
  key[768] = palette->first;
  key[769] = palette->last;
  // Only one table is cached. If the key matches the stored one byte for byte, the cached table is
  // returned without rebuilding; any other palette overwrites the table.
  if (glb->colorTable && memcmp(key, glb->colorTableKey, sizeof(key)) == 0) return glb->colorTable;
  if (!glb->colorTable) glb->colorTable = static_cast<XUBYTE*>(XALLOC(kRGB555Count));
  if (!glb->colorTable) {
    xError(XERR_NOMEM);
    return nullptr;
  }
  TRGBA c;
  for (XLONG r = 0; r < 32; r++)
    for (XLONG g = 0; g < 32; g++)
      for (XLONG b = 0; b < 32; b++) {
        // Each 5-bit channel is sampled times 8. For example, index 0x7FFF looks up (248, 248,
        // 248).
        c.Set(r * 8, g * 8, b * 8, 0);
        glb->colorTable[(r << 10) + (g << 5) + b] = static_cast<XUBYTE>(palette->FindMatch(&c));
      }
  // The key is stored only after the whole table has been filled.
  memcpy(glb->colorTableKey, key, sizeof(key));
  return glb->colorTable;
}

void xFreeColorTable() { FreeTable(glb->colorTable); }

void xFreePixelTables() {
  DeleteShade();
  xFreeColorTable();
  FreeTable(glb->rgb555ToScreen);
}
