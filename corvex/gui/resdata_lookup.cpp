// Looking resources up by id, by name, and by a value of the current document item.
#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "corvex/core/error.h"
#include "corvex/core/xstring.h"
#include "corvex/gui/resdata.h"
#include "corvex/gui/resdata_internal.h"
#include "corvex/gui/winctrl.h"

namespace {

// The first record of `list` whose name is `name`, ignoring case.
template <class T>
T* FindNamed(CLList& list, const char* name) {
  // Case is ignored and the first match wins, so a later record with the same name is never
  // returned.
  if (!name) return nullptr;
  for (list.First(); list.Exists(); list.Next()) {
    T* rec = static_cast<T*>(list.Get());
    if (xStricmp(rec->name, name) == 0) return rec;
  }
  return nullptr;
}

template <class T>
T* FindId(CLList& list, XLONG id) {
  // A linear walk; the first record with the id wins.
  for (list.First(); list.Exists(); list.Next()) {
    T* rec = static_cast<T*>(list.Get());
    if (rec->id == id) return rec;
  }
  return nullptr;
}

// Colour numbers may be split by blanks, tabs or commas in any mix.
bool IsColorSeparator(char c) { return c == ' ' || c == '\t' || c == ','; }

}  // namespace

const char* CResData::GetResName(XLONG id) {
  TResDefine* d = FindId<TResDefine>(names, id);
  return d ? d->name : nullptr;
}

// `id` may be null to test only whether the define exists.
XLONG CResData::GetResId(const char* name, XLONG* id) {
  TResDefine* d = FindNamed<TResDefine>(names, name);
  if (!d) return 0;
  if (id) *id = d->id;
  return 1;
}

const char* CResData::GetResString(XLONG id) {
  TResString* s = FindId<TResString>(strings, id);
  return s ? s->text : nullptr;
}

XLONG CResData::GetResValue(XLONG id) {
  TResValue* v = FindId<TResValue>(values, id);
  // A stored value of 0 and a missing id both give 0.
  if (!v) return xErrorTxt("No value associated with this is");
  return v->value;
}

CFont* CResData::GetFont(const char* name) {
  TResFont* f = FindNamed<TResFont>(fonts, name);
  if (!f) {
    // Text is recorded only for a non-null name.
    if (name) xErrorf("The \"%s\" font hasn't been preloaded in the res file", name);
    return nullptr;
  }
  return f->font;
}

CBitmap* CResData::GetBm(const char* name) {
  TResBitmap* b = FindNamed<TResBitmap>(bitmaps, name);
  if (!b) {
    if (name) xErrorf("Unable to find the \"%s\" bitmap in the res file", name);
    return nullptr;
  }
  return b->bitmap;
}

XLONG CResData::GetCol(const char* name, TRGBA* colour, XLONG index) {
  TResColor* c = FindNamed<TResColor>(colors, name);
  // The index must lie in 0 to count - 1: a list of eight colours rejects index 8.
  if (!c || index < 0 || index >= c->count)
    return xErrorf("Unable to find the specified color (\"%s\")", name ? name : "");
  if (colour) *colour = c->colors[index];
  return 1;
}

CFont* CResData::GetFont(XLONG n) {
  // A missing value gives null with nothing recorded; a present but unknown name records the
  // lookup's text.
  const char* name = GetString(n);
  return name ? GetFont(name) : nullptr;
}

CBitmap* CResData::GetBitmap(XLONG n) {
  const char* name = GetString(n);
  return name ? GetBm(name) : nullptr;
}

TCntrlAnim* CResData::GetAnim(XLONG n) {
  const char* name = GetString(n);
  if (!name) return nullptr;
  TResAnim* a = FindNamed<TResAnim>(anims, name);
  if (!a) {
    xErrorf("Unable to find the \"%s\" anim in the res file", name);
    return nullptr;
  }
  return a->frames;
}

XLONG CResData::ParseColor(const char* text, TRGBA* colour, XLONG index) {
  if (!text) return 0;
  const char* p = text;
  while (IsColorSeparator(*p)) p++;
  // A text that starts with anything but a digit after the separators is a colour name, and only
  // then is `index` used.
  if (*p && !isdigit(static_cast<unsigned char>(*p))) return GetCol(p, colour, index);
  XUBYTE bytes[4];
  for (XUBYTE& byte : bytes) {
    while (IsColorSeparator(*p)) p++;
    // Fewer than four numbers fail here, an empty text included; any text after the fourth number
    // is ignored.
    if (!isdigit(static_cast<unsigned char>(*p)))
      return xErrorf("Unable to parse the color \"%s\"", text);
    char* end;
    errno = 0;
    const unsigned long long v = strtoull(p, &end, 10);
    // Only the low eight bits are kept, so "300" becomes 44.
    byte = static_cast<XUBYTE>(v & 0xFF);
    p = end;
  }
  if (colour) colour->Set(bytes[0], bytes[1], bytes[2], bytes[3]);
  return 1;
}

XLONG CResData::GetColor(XLONG n, TRGBA* colour, XLONG index) {
  // A missing value reaches ParseColor as null and gives 0 with nothing recorded.
  return ParseColor(GetString(n), colour, index);
}

TCntrlColor* CResData::GetCntrlColor(XLONG n) {
  const char* name = GetString(n);
  if (!name) return nullptr;
  // A cached set is returned by address, which stays valid until Free; ReleaseDefaults relies on
  // that address.
  if (TResCntrlColor* known = FindNamed<TResCntrlColor>(cntrlColors, name)) return &known->colors;
  TRGBA c[8];
  // A list shorter than eight fails here with GetCol's text and nothing is cached, so a later call
  // tries again.
  for (XLONG i = 0; i < 8; i++)
    if (!GetCol(name, &c[i], i)) return nullptr;
  TResCntrlColor* rec = new TResCntrlColor;
  if (!rec) {
    xError(XERR_NOMEM);
    return nullptr;
  }
  xResCopyName(rec->name, name);
  CWinCtrl::SetupColors(&rec->colors, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]);
  cntrlColors.InsertLast(rec);
  return &rec->colors;
}

XLONG CResData::GetResFlags(XLONG n, XLONG* flags) {
  XLONG result = 0;
  const XLONG ok = xResParseFlags(GetString(n), &result);
  // `flags` gets the parser's result even when the parser reports failure.
  if (flags) *flags = result;
  return ok;
}

XLONG CResData::GetHotkey(XLONG n, XWORD* key) {
  XLONG result = 0;
  const XLONG ok = xResParseHotkey(GetString(n), &result);
  // Masking keeps the low 16 bits: a result of 0x12345 stores 0x2345.
  if (key) *key = static_cast<XWORD>(result & 0xFFFF);
  return ok;
}
