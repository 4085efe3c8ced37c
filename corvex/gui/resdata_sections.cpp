// Setting up defines, strings, values, the palette, fonts and colours from their sections.
#include <cstring>

#include "corvex/core/error.h"
#include "corvex/core/globals.h"
#include "corvex/core/xstring.h"
#include "corvex/gfx/bitmap.h"
#include "corvex/gfx/font.h"
#include "corvex/gfx/palette.h"
#include "corvex/gfx/screens/screen.h"
#include "corvex/gui/resdata.h"
#include "corvex/gui/resdata_internal.h"

namespace {

// A define that is added ahead of the script's own whenever a Defines section is read.
struct TBuiltinDefine {
  const char* name;
  XLONG id;
};
// These six go to the front of names, before any item of the script, each time a Defines section
// is found.
const TBuiltinDefine kBuiltinDefines[] = {{"IDS_NONE", 0}, {"IDB_NONE", 0}, {"IDP_NONE", 0},
                                          {"IDG_NONE", 0}, {"IDL_NONE", 0}, {"XCNTRL_CLOSE", 1002}};

struct TBuiltinColor {
  const char* name;
  XUBYTE r, g, b;
};
// "black" is (1, 1, 1): 0 is the transparent colour of the blitters.
const TBuiltinColor kBuiltinColors[] = {{"black", 1, 1, 1},      {"white", 255, 255, 255},
                                        {"grey", 128, 128, 128}, {"red", 255, 0, 0},
                                        {"green", 0, 255, 0},    {"blue", 0, 0, 255}};

}  // namespace

XLONG CResData::LoadDefines() {
  // No Defines section is not an error: 1 is returned, and not even the built-in defines are
  // added.
  if (!xResEnterSection(*this, "Defines")) return 1;
  for (const TBuiltinDefine& d : kBuiltinDefines) {
    TResDefine* rec = new TResDefine;
    if (!rec) return xError(XERR_NOMEM);
    rec->id = d.id;
    xResCopyName(rec->name, d.name);
    names.InsertLast(rec);
  }
  // xResEachItem runs the lambda for the section's items; every return in it is an XLONG, hence
  // XLONG{1}, because a lambda's deduced return type must be the same on all its returns.
  return xResEachItem(*this, [this] {
    const char* name = GetKeyword();
    // The record is filled on the stack and copied to the heap only once the name and the id are
    // both read, so a failing item leaves nothing allocated.
    TResDefine rec;
    if (!xResCopyName(rec.name, name)) return xErrorf("Define name to big : \"%s\"", name);
    if (!GetLong(0, &rec.id)) return xErrorf("Unable to get define id for \"%s\"", name);
    TResDefine* copy = new TResDefine(rec);
    if (!copy) return xError(XERR_NOMEM);
    names.InsertLast(copy);
    return XLONG{1};
  });
}

XLONG CResData::LoadStrings() {
  if (!xResEnterSection(*this, "Strings")) return 1;
  return xResEachItem(*this, [this] {
    const char* name = GetKeyword();
    TResString rec;
    if (!xResCopyName(rec.name, name)) return xErrorf("Define name to big : \"%s\"", name);
    // The text is at index 1 and the id at index 0; either one missing fails the item with the
    // same message.
    const char* text = GetString(1);
    if (!GetLong(0, &rec.id) || !text) return xErrorf("Unable to get id/string for \"%s\"", name);
    // The record owns this copy of the text; it is freed here with delete[] when the record itself
    // cannot be made.
    rec.text = xStrDup(text);
    // A failed copy of the text skips the record, so both failures end as XERR_NOMEM.
    TResString* copy = rec.text ? new TResString(rec) : nullptr;
    if (!copy) {
      delete[] rec.text;
      return xError(XERR_NOMEM);
    }
    strings.InsertLast(copy);
    return XLONG{1};
  });
}

XLONG CResData::LoadValues() {
  if (!xResEnterSection(*this, "Values")) return 1;
  return xResEachItem(*this, [this] {
    const char* name = GetKeyword();
    TResValue rec;
    if (!xResCopyName(rec.name, name)) return xErrorf("Define name to big : \"%s\"", name);
    // Each item needs an id at index 0 and a value at index 1.
    if (!GetLong(0, &rec.id) || !GetLong(1, &rec.value))
      return xErrorf("Unable to get id/value for \"%s\"", name);
    TResValue* copy = new TResValue(rec);
    if (!copy) return xError(XERR_NOMEM);
    values.InsertLast(copy);
    return XLONG{1};
  });
}

XLONG CResData::LoadPalette() {
  if (!xResEnterSection(*this, "Palette")) return 1;
  return xResEachItem(*this, [this] {
    const char* file = GetString(0);
    if (!file) return xErrorf("Unable to get string for \"%s\"", GetKeyword());
    // A rejected file name fails the item with 0 and no message of its own here.
    if (!xResCheckFileName(file)) return XLONG{0};
    CScreenBase* screen = glb->activeScreen;
    if (!screen) return xErrorTxt("Unable to set the palette, no active screen");
    CBitmap picture;
    // The picture is local to the item: only its palette is handed to the screen.
    if (!picture.Load(file, 0)) return XLONG{0};
    // A picture without a palette loads and is passed over without error.
    if (CPalette* palette = picture.palette) {
      // Named after the file: no folders, nothing from the first ".".
      const char* base = file;
      for (const char* p = file; *p; p++)
        if (*p == '/' || *p == '\\') base = p + 1;
      const size_t length = strcspn(base, ".");
      const size_t kept = length < CPalette::NAME_SIZE ? length : CPalette::NAME_SIZE - 1;
      memcpy(palette->name, base, kept);
      palette->name[kept] = 0;
      // Every item with a palette sets it in turn, so the last such file is the one left on the
      // screen.
      screen->SetPalette(palette);
    }
    return XLONG{1};
  });
}

XLONG CResData::LoadFonts() {
  if (!xResEnterSection(*this, "Fonts")) return 1;
  return xResEachItem(*this, [this] {
    const char* name = GetKeyword();
    TResFont rec;
    if (!xResCopyName(rec.name, name)) return xErrorf("Bitmap define name to big : \"%s\"", name);
    const char* file = GetString(0);
    if (!file) return xErrorTxt("fname is invalid");
    if (!xResCheckFileName(file)) return XLONG{0};
    // The record owns the font; on a failed load it is deleted and the item fails with 0.
    rec.font = new CFont;
    if (!rec.font) return xError(XERR_NOMEM);
    TResFont* copy = rec.font->Load(file, 0) ? new TResFont(rec) : nullptr;
    if (!copy) {
      delete rec.font;
      return XLONG{0};
    }
    fonts.InsertLast(copy);
    return XLONG{1};
  });
}

XLONG CResData::LoadColors() {
  // The six built-in colours go in first and always, even without a Colors section, unlike the
  // built-in defines.
  for (const TBuiltinColor& c : kBuiltinColors) {
    TResColor* rec = new TResColor;
    TRGBA* one = new TRGBA[1];
    if (!rec || !one) {
      delete rec;
      delete[] one;
      return xError(XERR_NOMEM);
    }
    xResCopyName(rec->name, c.name);
    one->Set(c.r, c.g, c.b, 0);
    rec->count = 1;
    rec->colors = one;
    colors.InsertLast(rec);
  }
  if (!xResEnterSection(*this, "Colors")) return 1;
  return xResEachItem(*this, [this] {
    const char* name = GetKeyword();
    TResColor rec;
    if (!xResCopyName(rec.name, name)) return xErrorf("Color define name to big : \"%s\"", name);
    const XLONG n = GetNumStrings();
    // One slot per string, and at least one, so the array is never made with size 0.
    rec.colors = new TRGBA[n > 0 ? n : 1];
    if (!rec.colors) return xError(XERR_NOMEM);
    rec.count = 0;
    for (XLONG i = 0; i < n; i++) {
      // Skipped strings take no slot in count: three strings whose last is a comment give count 2
      // in an array of 3.
      if (GetDataType(i) == 1) continue;  // a trailing comment
      // One colour that does not parse fails the whole item, and its array is freed.
      if (!ParseColor(GetString(i), &rec.colors[rec.count], 0)) {
        delete[] rec.colors;
        return XLONG{0};
      }
      rec.count++;
    }
    TResColor* copy = new TResColor(rec);
    if (!copy) {
      delete[] rec.colors;
      return xError(XERR_NOMEM);
    }
    colors.InsertLast(copy);
    return XLONG{1};
  });
}
