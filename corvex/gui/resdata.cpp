// Loading and freeing a resource container.
#include "corvex/gui/resdata.h"

#include <cstring>

#include "corvex/core/error.h"
#include "corvex/core/file.h"
#include "corvex/core/globals.h"
#include "corvex/core/lzss.h"
#include "corvex/core/memory.h"
#include "corvex/core/path.h"
#include "corvex/core/xstring.h"
#include "corvex/gfx/bitmap.h"
#include "corvex/gfx/font.h"
#include "corvex/gui/resdata_internal.h"
#include "corvex/gui/winctrl.h"

namespace {

// Compared, ignoring case, with the first eight bytes of the file, so a text script must open with
// this marker.
constexpr char kTextMarker[] = "; script";
// The packed data begins after this many header bytes; bytes 0 to 3 hold "PRES" and bytes 4 to 7
// the packed length.
constexpr XULONG kPresHeader = 12;

// Tracked buffers of one packed load, freed whatever way the load ends.
struct TPresBuffers {
  XUBYTE* packed = nullptr;
  char* text = nullptr;
  // Runs on every return from the packed branch of Load, the error returns included.
  ~TPresBuffers() {
    if (packed) XFREE(packed);
    if (text) XFREE(text);
  }
};

// The chunks whose resources are set up at load time; the dialog layer never reads them.
const char* const kSetupChunks[] = {"Defines", "Strings",    "Values", "Palette",
                                    "Bitmaps", "Animations", "Colors"};

}  // namespace

// A name of up to 31 characters fits with its NUL; a null or longer name returns false and leaves
// `to` untouched.
bool xResCopyName(char (&to)[32], const char* name) {
  if (!name || strlen(name) > CResData::NAME_LENGTH) return false;
  xStrncpy(to, name, sizeof to);
  return true;
}

// MainChunk comes first, so the search starts at the top level wherever the cursor was left; the
// call fails when FirstItem finds no item.
bool xResEnterSection(CKCBL& doc, const char* section) {
  doc.MainChunk();
  return doc.FirstItem() && doc.FindSubChunk(section) && doc.EnterChunk();
}

XLONG xResCheckFileName(const char* file) {
  if (xCheckOutsidePath(file)) return 1;
  return xErrorf("Unsafe file name in res file (\"%s\")", file);
}

CResData::CResData() = default;

CResData::~CResData() { Free(); }

// Free runs first, so the old contents are gone even if this load fails. A file of eight bytes or
// fewer is never tried as text, and one of twelve or fewer is never tried as packed.
XLONG CResData::Load(const char* file) {
  Free();
  if (!xDoFileExists(file)) return xErrorTxt("CResData::Load: Res file do not exist.");
  XULONG size = 0;
  if (!xFileSize(file, &size)) return xErrorTxt("CResData::Load: Unable to get res filesize.");
  if (size > 8) {
    char head[8];
    if (!xReadFile(file, head, sizeof head))
      return xErrorTxt("CResData::Load: (ASCII RES) Unable to read header.");
    if (xStrnicmp(head, kTextMarker, sizeof head) == 0) {
      if (!CKCBL::Load(file))
        return xErrorTxt("CResData::Load: (ASCII RES) Unable to load kcbl packet data.");
      SetupResources();
      return 1;
    }
  }
  if (size > kPresHeader) {
    XUBYTE head[kPresHeader];
    if (!xReadFile(file, head, sizeof head))
      return xErrorTxt("CResData::Load: (PRES RES) Unable to read header.");
    if (memcmp(head, "PRES", 4) == 0) {
      // The length is stored little-endian whatever the reader's own order.
      const XULONG packedLength =
          XULONG{head[4]} | XULONG{head[5]} << 8 | XULONG{head[6]} << 16 | XULONG{head[7]} << 24;
      // A packed length of 100 needs a file of exactly 112 bytes; widening the sum stops a length
      // near the XULONG limit from wrapping round to a false match.
      if (XULONGLONG{packedLength} + kPresHeader != size)
        return xErrorTxt(
            "CResData::Load: (PRES RES) Unable to read file, the packed filesize is not correct.");
      TPresBuffers buffers;
      buffers.packed = static_cast<XUBYTE*>(XALLOC(size));
      if (!buffers.packed)
        return xErrorTxt("CResData::Load: (PRES RES) Unable to allocate memory (packed data).");
      if (!xReadFile(file, buffers.packed, size))
        return xErrorTxt("CResData::Load: (PRES RES) Unable to read packed data.");
      CLzss lzss;
      XULONG textLength = 0;
      // Only textLength is used from this pass; it sizes the buffer for the real expansion below.
      lzss.ExpandBuffer(buffers.packed + kPresHeader, packedLength, nullptr, &textLength);
      // One spare byte, zeroed with the rest, so the text ends in a NUL.
      buffers.text = static_cast<char*>(XALLOC(size_t{textLength} + 1));
      if (!buffers.text)
        return xErrorTxt("CResData::Load: (PRES RES) Unable to allocate memory (unpacked data).");
      memset(buffers.text, 0, size_t{textLength} + 1);
      // textLength is kept apart from the value passed by pointer, so Import gets the measured
      // length.
      XULONG capacity = textLength;
      if (!lzss.ExpandBuffer(buffers.packed + kPresHeader, packedLength,
                             reinterpret_cast<XUBYTE*>(buffers.text), &capacity))
        return xErrorTxt("CResData::Load: (PRES RES) Unable to unpack data.");
      if (!CKCBL::Import(buffers.text, static_cast<XLONG>(textLength)))
        return xErrorTxt("CResData::Load: (PRES RES) Unable to import kcbl packet data.");
      SetupResources();
      return 1;
    }
  }
  return xErrorTxt("CResData::Load: The file specified is not a valid res file.");
}

// Also frees first, so a null text leaves the container empty and returns 0 with nothing recorded
// here.
XLONG CResData::Import(const char* text) {
  Free();
  if (!text || !CKCBL::Import(text, -1)) return 0;
  SetupResources();
  return 1;
}

// LoadDefaults must follow the font, bitmap and colour loaders because it looks up their records,
// and the sections are removed only after every loader has read them.
XLONG CResData::SetupResources() {
  // A bad item ends its own section only; its text stays recorded.
  LoadDefines();
  LoadStrings();
  LoadValues();
  LoadPalette();
  LoadFonts();
  LoadBitmaps();
  LoadAnimations();
  LoadColors();
  LoadDefaults();
  RemoveSetupChunks();
  // Leaves the cursor on the first item still in the document.
  MainChunk();
  FirstItem();
  return 1;
}

// Entering and then exiting puts the cursor on the section's own item, which KillItem deletes; the
// loop repeats for a section that appears more than once.
void CResData::RemoveSetupChunks() {
  for (const char* name : kSetupChunks) {
    while (xResEnterSection(*this, name)) {
      ExitChunk();
      KillItem();
    }
  }
}

XLONG CResData::EnterDataChunk() { return xResEnterSection(*this, "Data") ? 1 : 0; }

XLONG CResData::ExitDataChunk() { return ExitChunk(); }

// ReleaseDefaults matches the window manager's defaults against the records still listed, so it
// must run before FreeResources empties the lists.
XLONG CResData::Free() {
  ReleaseDefaults();
  FreeResources();
  CKCBL::Free();
  return 1;
}

// Each record goes with what it owns; the lists' nodes are dropped only after every walk over
// them.
void CResData::FreeResources() {
  for (names.First(); names.Exists(); names.Next()) delete static_cast<TResDefine*>(names.Get());
  for (strings.First(); strings.Exists(); strings.Next()) {
    TResString* s = static_cast<TResString*>(strings.Get());
    delete[] s->text;
    delete s;
  }
  for (bitmaps.First(); bitmaps.Exists(); bitmaps.Next()) {
    TResBitmap* b = static_cast<TResBitmap*>(bitmaps.Get());
    delete b->bitmap;
    delete b;
  }
  for (anims.First(); anims.Exists(); anims.Next()) {
    TResAnim* a = static_cast<TResAnim*>(anims.Get());
    delete a->frames;
    delete a;
  }
  for (values.First(); values.Exists(); values.Next()) delete static_cast<TResValue*>(values.Get());
  for (colors.First(); colors.Exists(); colors.Next()) {
    TResColor* c = static_cast<TResColor*>(colors.Get());
    delete[] c->colors;
    delete c;
  }
  for (cntrlColors.First(); cntrlColors.Exists(); cntrlColors.Next())
    delete static_cast<TResCntrlColor*>(cntrlColors.Get());
  for (fonts.First(); fonts.Exists(); fonts.Next()) {
    TResFont* f = static_cast<TResFont*>(fonts.Get());
    delete f->font;
    delete f;
  }
  CLList* lists[] = {&names, &strings, &bitmaps, &anims, &values, &colors, &cntrlColors, &fonts};
  for (CLList* list : lists) list->KillAll();
}

// Only pointers equal to objects this container owns are cleared, so defaults set from elsewhere
// survive; control colours are matched by address, the same address GetCntrlColor hands out.
void CResData::ReleaseDefaults() {
  CWinCtrl* wc = glb ? glb->winCtrl : nullptr;
  if (!wc) return;
  auto ownsBitmap = [this](CBitmap* b) {
    for (bitmaps.First(); bitmaps.Exists(); bitmaps.Next())
      if (static_cast<TResBitmap*>(bitmaps.Get())->bitmap == b) return true;
    return false;
  };
  auto ownsColor = [this](TCntrlColor* c) {
    for (cntrlColors.First(); cntrlColors.Exists(); cntrlColors.Next())
      if (&static_cast<TResCntrlColor*>(cntrlColors.Get())->colors == c) return true;
    return false;
  };
  for (fonts.First(); fonts.Exists(); fonts.Next())
    if (static_cast<TResFont*>(fonts.Get())->font == wc->defaultFont) wc->defaultFont = nullptr;
  if (ownsBitmap(wc->caretBitmap)) wc->caretBitmap = nullptr;
  if (ownsBitmap(wc->checkBitmap)) wc->checkBitmap = nullptr;
  CBitmap** quads[] = {wc->closeBitmaps, wc->dropBitmaps, wc->arrowUpBitmaps, wc->arrowDownBitmaps};
  for (CBitmap** q : quads)
    for (int i = 0; i < 4; i++)
      if (ownsBitmap(q[i])) q[i] = nullptr;
  TCntrlColor** sets[] = {wc->frameColors, wc->titlebarColors, wc->buttonColors};
  for (TCntrlColor** s : sets)
    for (int i = 0; i < 4; i++)
      if (ownsColor(s[i])) s[i] = nullptr;
}
