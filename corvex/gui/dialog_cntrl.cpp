// CDialog: one control per control chunk or "CreateStatic" item, by the chunk's type name.
#include <algorithm>
#include <cstring>

#include "corvex/core/error.h"
#include "corvex/core/xstring.h"
#include "corvex/gui/button.h"
#include "corvex/gui/checkbox.h"
#include "corvex/gui/dialog.h"
#include "corvex/gui/dialog_read_internal.h"
#include "corvex/gui/edit.h"
#include "corvex/gui/groupbox.h"
#include "corvex/gui/list.h"
#include "corvex/gui/progress.h"
#include "corvex/gui/radiobutton.h"
#include "corvex/gui/scrolltext.h"
#include "corvex/gui/slider.h"
#include "corvex/gui/static.h"

using dialog_read::kMaxTextBuffer;
using dialog_read::Seek;
using dialog_read::TValues;

using dialog_read::As;
using dialog_read::BadCreate;
using dialog_read::MissingCreate;
using dialog_read::TCreateTexts;

namespace {

// The texts each control kind passes to MissingCreate and BadCreate.
constexpr TCreateTexts STATIC_TEXTS{"static", false, false};
constexpr TCreateTexts SCROLLTEXT_TEXTS{"scrolltext", false, false};
constexpr TCreateTexts BUTTON_TEXTS{"button", false, false};
constexpr TCreateTexts PROGRESS_TEXTS{"progress", true, true};
constexpr TCreateTexts TIMEOUT_TEXTS{"timeout", true, true};
constexpr TCreateTexts EDIT_TEXTS{"edit", true, true};

template <typename T>
CControlBase* Make() {
  return new T;
}

}  // namespace

// Returns 0 for a built control or for an item that is no control, and 1 for a failure, with any
// built entry left in `entry` for the caller to delete.
XLONG CDialog::GetCntrl(CResData* res, TGuiCtrl*& entry, TGuiCtrl* enclosing) {
  using TBuilder = XLONG (CDialog::*)(CResData*, TGuiCtrl*);
  struct TType {
    const char* chunk;
    XLONG code;
    CControlBase* (*make)();
    TBuilder build;
  };
  // Chunk type names match case-insensitively; each row gives the entry's type code, a factory for
  // the control and the builder that reads the chunk.
  static const TType types[] = {
      {"Static", XGUI_STATIC, Make<CStatic>, &CDialog::GetStatic},
      {"Button", XGUI_BUTTON, Make<CButton>, &CDialog::GetButton},
      {"Progress", XGUI_PROGRESS, Make<CProgress>, &CDialog::GetProgress},
      {"Groupbox", XGUI_GROUPBOX, Make<CGroupbox>, &CDialog::GetGroupbox},
      {"Radio", XGUI_RADIO, Make<CRadiobutton>, &CDialog::GetRadiobtn},
      {"Slider", XGUI_SLIDER, Make<CSlider>, &CDialog::GetSlider},
      {"Combobox", XGUI_COMBOBOX, Make<CCombobox>, &CDialog::GetCombobox},
      {"Edit", XGUI_EDIT, Make<CEdit>, &CDialog::GetEdit},
      {"Checkbox", XGUI_CHECKBOX, Make<CCheckbox>, &CDialog::GetCheckbox},
      {"Scrolltext", XGUI_SCROLLTEXT, Make<CScrollText>, &CDialog::GetScrolltext},
      {"Timeout", XGUI_TIMEOUT, Make<CTimeout>, &CDialog::GetTimeout},
      {"Listbox", XGUI_LISTBOX, Make<CListbox>, &CDialog::GetListbox},
      {"MultiEdit", XGUI_MULTIEDIT, Make<CMultiEdit>, &CDialog::GetMultiEdit},
  };
  // Cleared first so every path that builds nothing leaves the caller a null entry.
  entry = nullptr;
  const bool inGroup = enclosing && enclosing->type == XGUI_GROUPBOX;
  const char* keyword = res->GetKeyword();
  XLONG newId = 0;
  // "CreateStatic" is a single item, not a chunk: string 0 names the id and GetCreateStatic reads
  // the rest from position 1.
  if (keyword && xStricmp(keyword, "CreateStatic") == 0) {
    const char* name = res->GetString(0);
    // The reason is recorded and 1 added, so the method returns its failure value.
    if (!name || !res->GetResId(name, &newId)) return xErrorTxt("Missing control id") + 1;
    // A group box holds radio buttons only.
    if (inGroup) return xErrorf("Unable to add a %s to a groupbox", keyword) + 1;
    entry = new TGuiCtrl{XGUI_STATIC, newId, new CStatic};
    return GetCreateStatic(res, entry) ? 0 : 1;
  }
  // Items of any other type, or with no strings, are no control: 0 with nothing built.
  if (res->ItemType() != 2 || res->GetNumStrings() < 1) return 0;
  const char* typeText = res->GetString(0);
  const char* name = res->GetString(1);
  if (!name || !res->GetResId(name, &newId)) return xErrorTxt("Missing control id") + 1;
  // The entry exists before the type is known, so an unknown type still hands back an entry, with
  // no control, for the caller to delete.
  entry = new TGuiCtrl{XGUI_STATIC, newId, nullptr};
  // The builder reads inside the chunk; ExitChunk below runs on every path after this, so the
  // caller continues among the enclosing items.
  res->EnterChunk();
  const TType* type = nullptr;
  for (const TType& t : types)
    if (xStricmp(typeText, t.chunk) == 0) type = &t;
  XLONG failed = 1;
  if (!type) {
    xErrorf("Unknown window control type (%s)", typeText);
  } else {
    entry->type = type->code;
    entry->control = type->make();
    if ((this->*type->build)(res, entry)) {
      // The group box rule is checked after the build, so a control of another kind is built in
      // full and then deleted by the caller.
      if (inGroup && type->code != XGUI_RADIO) {
        xErrorf("Unable to add a %s to a groupbox", typeText);
      } else {
        failed = 0;
      }
    }
  }
  res->ExitChunk();
  return failed;
}

XLONG CDialog::GetStatic(CResData* res, TGuiCtrl* entry) {
  // Values 0 to 5 of "Create" are text, x, y, width, height and flags; TValues clears ok when any
  // cannot be read.
  const char* name = NameOf(res, entry);
  if (!Seek(res, "Create")) return MissingCreate(STATIC_TEXTS, name);
  TValues v(res);
  const char* text = v.Text(0);
  const XLONG x = v.Number(1), y = v.Number(2), w = v.Number(3), h = v.Number(4);
  const XLONG bits = v.Flags(5);
  if (!v.ok) return BadCreate(STATIC_TEXTS, name);
  As<CStatic>(entry)->Create(text, x, y, w, h, static_cast<XULONG>(bits));
  // GetCommon counts as success only when above 0.
  return GetCommon(res, entry, "static") > 0;
}

XLONG CDialog::GetScrolltext(CResData* res, TGuiCtrl* entry) {
  const char* name = NameOf(res, entry);
  if (!Seek(res, "Create")) return MissingCreate(SCROLLTEXT_TEXTS, name);
  TValues v(res);
  const char* text = v.Text(0);
  const XLONG x = v.Number(1), y = v.Number(2), w = v.Number(3), h = v.Number(4);
  const XLONG step = v.Number(5);
  const XLONG bits = v.Flags(6);
  if (!v.ok) return BadCreate(SCROLLTEXT_TEXTS, name);
  if (!As<CScrollText>(entry)->Create(text, x, y, w, h, step, static_cast<XULONG>(bits))) return 0;
  return GetCommon(res, entry, "scrolltext") > 0;
}

// Reads one place later than GetStatic, because value 0 is the id's name; no common keys follow a
// "CreateStatic" item.
XLONG CDialog::GetCreateStatic(CResData* res, TGuiCtrl* entry) {
  TValues v(res);
  const char* text = v.Text(1);
  const XLONG x = v.Number(2), y = v.Number(3), w = v.Number(4), h = v.Number(5);
  const XLONG bits = v.Flags(6);
  if (!v.ok) return BadCreate(STATIC_TEXTS, NameOf(res, entry));
  As<CStatic>(entry)->Create(text, x, y, w, h, static_cast<XULONG>(bits));
  return 1;
}

XLONG CDialog::GetButton(CResData* res, TGuiCtrl* entry) {
  const char* name = NameOf(res, entry);
  if (!Seek(res, "Create")) return MissingCreate(BUTTON_TEXTS, name);
  TValues v(res);
  const char* text = v.Text(0);
  const XLONG x = v.Number(1), y = v.Number(2), w = v.Number(3), h = v.Number(4);
  // The hotkey sits between the size and the flags, and the button gets the entry id as its own.
  const XWORD key = v.Hotkey(5);
  const XLONG bits = v.Flags(6);
  if (!v.ok) return BadCreate(BUTTON_TEXTS, name);
  As<CButton>(entry)->Create(entry->id, text, x, y, w, h, key, bits);
  return GetCommon(res, entry, "button") > 0;
}

XLONG CDialog::GetProgress(CResData* res, TGuiCtrl* entry) {
  const char* name = NameOf(res, entry);
  if (!Seek(res, "Create")) return MissingCreate(PROGRESS_TEXTS, name);
  TValues v(res);
  // A progress bar has no text, so its values start at the x position.
  const XLONG x = v.Number(0), y = v.Number(1), w = v.Number(2), h = v.Number(3);
  const XLONG bits = v.Flags(4);
  if (!v.ok) return BadCreate(PROGRESS_TEXTS, name);
  As<CProgress>(entry)->Create(entry->id, x, y, w, h, bits);
  return GetCommon(res, entry, "progress") > 0;
}

XLONG CDialog::GetTimeout(CResData* res, TGuiCtrl* entry) {
  const char* name = NameOf(res, entry);
  if (!Seek(res, "Create")) return MissingCreate(TIMEOUT_TEXTS, name);
  TValues v(res);
  const XLONG x = v.Number(0), y = v.Number(1), w = v.Number(2), h = v.Number(3);
  // After the rectangle come cx, cy and r, then the flags at 7.
  const XLONG cx = v.Number(4), cy = v.Number(5), r = v.Number(6);
  const XLONG bits = v.Flags(7);
  if (!v.ok) return BadCreate(TIMEOUT_TEXTS, name);
  if (!As<CTimeout>(entry)->Create(entry->id, x, y, w, h, cx, cy, r, bits)) return 0;
  return GetCommon(res, entry, "timeout") > 0;
}

XLONG CDialog::GetSlider(CResData* res, TGuiCtrl* entry) {
  const char* name = NameOf(res, entry);
  if (!Seek(res, "Create")) return MissingCreate(BUTTON_TEXTS, name);
  TValues v(res);
  const XLONG x = v.Number(0), y = v.Number(1), w = v.Number(2), h = v.Number(3);
  // Values 4 to 7 are the minimum, maximum, value and page, with the flags at 8.
  const XLONG minimum = v.Number(4), maximum = v.Number(5), value = v.Number(6), page = v.Number(7);
  const XLONG bits = v.Flags(8);
  if (!v.ok) return BadCreate(BUTTON_TEXTS, name);
  CSlider* s = As<CSlider>(entry);
  s->Create(entry->id, x, y, w, h, minimum, maximum, value, page, bits);
  if (GetCommon(res, entry, "slider") <= 0) return 0;
  // The "Up", "Down" and "Drag" sub-chunks configure the slider's less, more and thumb buttons in
  // that order; the first failure stops the rest.
  return PartChunk(res, &s->less, "Up", name, "up button", "button") &&
         PartChunk(res, &s->more, "Down", name, "down button", "button") &&
         PartChunk(res, &s->thumb, "Drag", name, "drag button", "button");
}

XLONG CDialog::GetCheckbox(CResData* res, TGuiCtrl* entry) {
  return SelectControl(res, entry, "checkbox", "checkbox");
}

XLONG CDialog::GetRadiobtn(CResData* res, TGuiCtrl* entry) {
  return SelectControl(res, entry, "button", "radio button");
}

XLONG CDialog::SelectControl(CResData* res, TGuiCtrl* entry, const char* createWord,
                             const char* typeName) {
  const TCreateTexts texts{createWord, false, false};
  const char* name = NameOf(res, entry);
  // Values are the text, rectangle, box size at 5, hotkey at 6 and flags at 7; createWord names
  // the control in the error texts.
  if (!Seek(res, "Create")) return MissingCreate(texts, name);
  TValues v(res);
  const char* text = v.Text(0);
  const XLONG x = v.Number(1), y = v.Number(2), w = v.Number(3), h = v.Number(4);
  const XLONG box = v.Number(5);
  const XWORD key = v.Hotkey(6);
  const XLONG bits = v.Flags(7);
  if (!v.ok) return BadCreate(texts, name);
  // Both classes take the same values; a box size makes a labelled box (flags 0x104).
  CSelectControl* c = As<CSelectControl>(entry);
  if (entry->type == XGUI_CHECKBOX) {
    static_cast<CCheckbox*>(c)->Create(entry->id, text, x, y, w, h, box, key, bits);
  } else {
    static_cast<CRadiobutton*>(c)->Create(entry->id, text, x, y, w, h, box, key, bits);
  }
  if (GetCommon(res, entry, typeName) <= 0) return 0;
  // The "Caption" sub-chunk configures the label after the common keys.
  return PartChunk(res, c->label, "Caption", name, "textfield", "static");
}

XLONG CDialog::GetEdit(CResData* res, TGuiCtrl* entry) { return EditControl(res, entry, "edit"); }

XLONG CDialog::GetMultiEdit(CResData* res, TGuiCtrl* entry) {
  return EditControl(res, entry, "multiedit");
}

XLONG CDialog::EditControl(CResData* res, TGuiCtrl* entry, const char* typeName) {
  const char* name = NameOf(res, entry);
  if (!Seek(res, "Create")) return MissingCreate(EDIT_TEXTS, name);
  TValues v(res);
  const char* text = v.Text(0);
  const XLONG x = v.Number(1), y = v.Number(2), w = v.Number(3), h = v.Number(4);
  const XLONG length = v.Number(5);
  const XLONG bits = v.Flags(6);
  // Value 7 is optional: when present it is read as flags and becomes the control's state once the
  // control exists.
  const bool hasState = v.Has(7);
  const XLONG newState = hasState ? v.Flags(7) : 0;
  // A length above kMaxTextBuffer is rejected before anything is created.
  if (!v.ok || length > kMaxTextBuffer) return BadCreate(EDIT_TEXTS, name);
  // A multi-edit holds a buffer of length + 1 bytes for every line of its text.
  if (entry->type == XGUI_MULTIEDIT) {
    // Lines are the newlines plus one: text "a\nb" with length 9 needs 2 * 10 = 20 bytes; a
    // negative length counts as 0, one byte a line.
    const auto lines = std::count(text, text + strlen(text), '\n') + 1;
    if (lines * (std::max<XLONG>(length, 0) + 1) > kMaxTextBuffer)
      return BadCreate(EDIT_TEXTS, name);
  }
  // The entry's type picks the class; both take the same values.
  const XLONG made = entry->type == XGUI_EDIT
                         ? As<CEdit>(entry)->Create(entry->id, text, x, y, w, h, length, bits)
                         : As<CMultiEdit>(entry)->Create(entry->id, text, x, y, w, h, length, bits);
  if (!made) return 0;
  // The state is applied only after a successful Create, before the common keys are read.
  if (hasState) entry->control->SetState(newState);
  return GetCommon(res, entry, typeName) > 0;
}
