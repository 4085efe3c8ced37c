#pragma once
// Reading a dialog's script: finding a key in the current chunk and taking the values of its
// item, where any missing or bad value fails the whole item.
#include "corvex/core/error.h"
#include "corvex/gui/dialog.h"
#include "corvex/gui/resdata.h"

namespace dialog_read {

// Text a script asks a control to hold is refused beyond this size.
constexpr XLONG kMaxTextBuffer = 1 << 20;

// Moves to the first item of the current chunk with `keyword` (any case); 0 when there is none.
inline XLONG Seek(CResData* res, const char* keyword, const char* value1 = nullptr,
                  const char* value2 = nullptr) {
  res->FirstItem();
  return res->FindItem(keyword, value1, value2);
}

// Value n of the current item in the flag syntax; a missing value is no flags at all.
inline XLONG ReadFlags(CResData* res, XLONG n, XLONG* flags) {
  return n < res->GetNumStrings() && res->GetResFlags(n, flags);
}

// The values of the current item. Each read that fails clears `ok` and yields 0 or "".
struct TValues {
  explicit TValues(CResData* r) : res(r) {}

  const char* Text(XLONG i) {
    const char* s = res->GetString(i);
    if (!s) ok = false;
    return s ? s : "";
  }
  XLONG Number(XLONG i) {
    XLONG v = 0;
    if (!res->GetLong(i, &v)) ok = false;
    return v;
  }
  XLONG Flags(XLONG i) {
    XLONG v = 0;
    if (!ReadFlags(res, i, &v)) ok = false;
    return v;
  }
  XWORD Hotkey(XLONG i) {
    XWORD v = 0;
    if (!Has(i) || !res->GetHotkey(i, &v)) ok = false;
    return v;
  }
  // Whether value i is there at all (for optional trailing values).
  bool Has(XLONG i) const { return i < res->GetNumStrings(); }

  CResData* res;
  bool ok = true;
};

// What a builder reports when its "Create" item is missing or bad.
struct TCreateTexts {
  const char* word;  // "\"Create\" keyword missing for <word> cntrl"
  bool named;        // the missing text ends with the control's name
  bool cntrlData;    // "Unable to get the cntrl create data" rather than "the create data"
};

inline XLONG MissingCreate(const TCreateTexts& t, const char* name) {
  if (t.named) return xErrorf("\"Create\" keyword missing for %s cntrl (\"%s\")", t.word, name);
  return xErrorf("\"Create\" keyword missing for %s cntrl", t.word);
}

inline XLONG BadCreate(const TCreateTexts& t, const char* name) {
  if (t.cntrlData) return xErrorf("Unable to get the cntrl create data for \"%s\"", name);
  return xErrorf("Unable to get the create data for \"%s\"", name);
}

// The entry's control as its class.
template <typename T>
T* As(TGuiCtrl* entry) {
  return static_cast<T*>(entry->control);
}

}  // namespace dialog_read
