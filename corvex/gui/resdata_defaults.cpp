// The "Defaults" section: fonts, bitmaps and colours handed to the window manager.
#include "corvex/core/error.h"
#include "corvex/core/globals.h"
#include "corvex/core/xstring.h"
#include "corvex/gui/resdata.h"
#include "corvex/gui/resdata_internal.h"
#include "corvex/gui/winctrl.h"

namespace {

// Member-function types, so one table row can drive each setter that takes four bitmaps or four
// control colours.
typedef XLONG (CWinCtrl::*TSetBitmaps)(CBitmap*, CBitmap*, CBitmap*, CBitmap*);
typedef XLONG (CWinCtrl::*TSetColors)(TCntrlColor*, TCntrlColor*, TCntrlColor*, TCntrlColor*);

struct TBitmapDefault {
  const char* keyword;
  TSetBitmaps set;
  const char* missing;
};
// Each keyword takes four bitmap names, at values 0 to 3.
const TBitmapDefault kBitmapDefaults[] = {
    {"Close", &CWinCtrl::SetDefaultClose, "Unable to get the default close bitmaps"},
    {"Drop", &CWinCtrl::SetDefaultDrop, "Unable to get the default drop bitmaps"},
    {"ArrowUp", &CWinCtrl::SetDefaultArrowUp, "Unable to get the default arrow up bitmaps"},
    {"ArrowDown", &CWinCtrl::SetDefaultArrowDown, "Unable to get the default arrow down bitmaps"},
};

struct TColorDefault {
  const char* keyword;
  TSetColors set;
};
// "Static" is handled by SetDefaultFrame, the same setter as "Frame"; it has no setter of its own.
const TColorDefault kColorDefaults[] = {
    {"Titlebar", &CWinCtrl::SetDefaultTitlebar},
    {"Frame", &CWinCtrl::SetDefaultFrame},
    {"Button", &CWinCtrl::SetDefaultButton},
    {"Static", &CWinCtrl::SetDefaultFrame},
};

// The text for a lookup that gave nothing: the lookup's own when the value was there.
XLONG Missing(CKCBL& doc, XLONG n, const char* text) {
  // A present value means the lookup has already recorded its own text, which is kept; only a
  // missing value records `text`.
  return doc.GetString(n) ? 0 : xErrorTxt(text);
}

}  // namespace

XLONG CResData::LoadDefaults() {
  // A script without this section succeeds; one with it fails when the globals hold no window
  // manager.
  if (!xResEnterSection(*this, "Defaults")) return 1;
  CWinCtrl* wc = glb->winCtrl;
  if (!wc) return xErrorTxt("Unable to set the defaults, no window manager");
  return xResEachItem(*this, [&] {
    const char* keyword = GetKeyword();
    // Keywords match ignoring case; "Font" takes one font name at value 0.
    if (xStricmp(keyword, "Font") == 0) {
      CFont* font = GetFont(0);
      return font ? wc->SetDefaultFont(font) : Missing(*this, 0, "Unable to get the default font");
    }
    if (xStricmp(keyword, "Caret") == 0 || xStricmp(keyword, "Check") == 0) {
      const bool caret = xStricmp(keyword, "Caret") == 0;
      CBitmap* b = GetBitmap(0);
      if (!b)
        return Missing(*this, 0,
                       caret ? "Unable to get the default caret bitmap"
                             : "Unable to get the default check bitmap");
      return caret ? wc->SetDefaultCaret(b) : wc->SetDefaultCheck(b);
    }
    for (const TBitmapDefault& d : kBitmapDefaults) {
      if (xStricmp(keyword, d.keyword) != 0) continue;
      CBitmap* b[4];
      // The first missing or unknown name of the four ends the item with 0.
      for (XLONG i = 0; i < 4; i++)
        if (!(b[i] = GetBitmap(i))) return Missing(*this, i, d.missing);
      return (wc->*d.set)(b[0], b[1], b[2], b[3]);
    }
    for (const TColorDefault& d : kColorDefaults) {
      if (xStricmp(keyword, d.keyword) != 0) continue;
      TCntrlColor* c[4];
      // No text is recorded here: GetCol records one when the list has fewer than eight colours,
      // and a missing value records nothing.
      for (XLONG i = 0; i < 4; i++)
        if (!(c[i] = GetCntrlColor(i))) return XLONG{0};
      return (wc->*d.set)(c[0], c[1], c[2], c[3]);
    }
    return XLONG{1};  // other keywords are left to their readers
  });
}
