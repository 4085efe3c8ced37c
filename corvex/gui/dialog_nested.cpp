// CDialog: the containers (list box, combo box, group box) and the controls nested in them. A
// nested control has its own entry in the dialog's list, found by id like any other; the lists
// own their rows, the group box only borrows its radio buttons.
#include <unordered_map>
#include <vector>

#include "corvex/core/error.h"
#include "corvex/core/xstring.h"
#include "corvex/gui/dialog.h"
#include "corvex/gui/dialog_read_internal.h"
#include "corvex/gui/groupbox.h"
#include "corvex/gui/list.h"

using dialog_read::As;
using dialog_read::BadCreate;
using dialog_read::MissingCreate;
using dialog_read::Seek;
using dialog_read::TCreateTexts;
using dialog_read::TValues;

namespace {

// None of the three containers names the control when "Create" is missing, and each reports a bad
// item as "the create data".
constexpr TCreateTexts LISTBOX_TEXTS{"listbox", false, false};
constexpr TCreateTexts COMBOBOX_TEXTS{"combobox", false, false};
constexpr TCreateTexts GROUPBOX_TEXTS{"groupbox", false, false};

// An entry whose control pointer was cleared by ForgetRows no longer counts as a list, whatever
// its type.
bool IsList(const TGuiCtrl* e) {
  return e->control && (e->type == XGUI_LISTBOX || e->type == XGUI_COMBOBOX);
}

}  // namespace

XLONG CDialog::GetListbox(CResData* res, TGuiCtrl* entry) {
  const char* name = NameOf(res, entry);
  // The order is Create, then the common keys, then the nested items. A GetCommon result of 0 or
  // below stops before any row is added.
  if (!Seek(res, "Create")) return MissingCreate(LISTBOX_TEXTS, name);
  TValues v(res);
  const XLONG x = v.Number(0), y = v.Number(1), w = v.Number(2), h = v.Number(3);
  const XLONG rowHeight = v.Number(4);
  // Value 5 is not read.
  const XLONG bits = v.Flags(6);
  // One bad read anywhere among values 0 to 6 clears v.ok, so the whole item fails.
  if (!v.ok) return BadCreate(LISTBOX_TEXTS, name);
  if (!As<CListbox>(entry)->Create(entry->id, x, y, w, h, rowHeight, bits)) return 0;
  if (GetCommon(res, entry, "listbox") <= 0) return 0;
  return NestedControls(res, entry);
}

XLONG CDialog::GetCombobox(CResData* res, TGuiCtrl* entry) {
  const char* name = NameOf(res, entry);
  if (!Seek(res, "Create")) return MissingCreate(COMBOBOX_TEXTS, name);
  TValues v(res);
  const XLONG x = v.Number(0), y = v.Number(1), w = v.Number(2), h = v.Number(3);
  const XLONG dropHeight = v.Number(4);
  // Values 0 to 6 are required, because Hotkey and Flags both fail on an absent value.
  const XWORD key = v.Hotkey(5);
  const XLONG bits = v.Flags(6);
  // Value 7 is optional. It is read only when present, so its absence leaves v.ok set.
  const bool hasState = v.Has(7);
  const XLONG newState = hasState ? v.Flags(7) : 0;
  if (!v.ok) return BadCreate(COMBOBOX_TEXTS, name);
  if (!As<CCombobox>(entry)->Create(entry->id, x, y, w, h, dropHeight, key, bits)) return 0;
  // This is applied after Create, so it replaces whatever state Create gave the combo box.
  if (hasState) entry->control->SetState(newState);
  if (GetCommon(res, entry, "combobox") <= 0) return 0;
  return NestedControls(res, entry);
}

XLONG CDialog::GetGroupbox(CResData* res, TGuiCtrl* entry) {
  const char* name = NameOf(res, entry);
  if (!Seek(res, "Create")) return MissingCreate(GROUPBOX_TEXTS, name);
  TValues v(res);
  // The caption comes first and the geometry follows it. A group box reads no common keys.
  const char* caption = v.Text(0);
  const XLONG x = v.Number(1), y = v.Number(2), w = v.Number(3), h = v.Number(4);
  const XLONG bits = v.Flags(5);
  if (!v.ok) return BadCreate(GROUPBOX_TEXTS, name);
  As<CGroupbox>(entry)->Create(entry->id, caption, x, y, w, h, bits);
  return NestedControls(res, entry);
}

// Walks every item of the current chunk, skipping comments and "Create". In a list, each "Text"
// item adds a text row in script order. Any other item goes to ListCntrl, which may build an entry
// of its own; a built control is then added to the group or list.
XLONG CDialog::NestedControls(CResData* res, TGuiCtrl* entry) {
  CListBase* list = IsList(entry) ? As<CListBase>(entry) : nullptr;
  CGroupbox* group = entry->type == XGUI_GROUPBOX ? As<CGroupbox>(entry) : nullptr;
  for (XLONG more = res->FirstItem(); more; more = res->NextItem(0)) {
    if (res->IsComment()) continue;
    const char* keyword = res->GetKeyword();
    if (keyword && xStricmp(keyword, "Create") == 0) continue;
    if (list && keyword && xStricmp(keyword, "Text") == 0) {
      // The row borrows the script's text.
      const char* line = res->GetString(0);
      // A "Text" item with no string adds an empty row. A failed Add returns 0 with no message
      // from here.
      if (!list->Add(line ? line : "")) return 0;
      continue;
    }
    TGuiCtrl* nested = nullptr;
    if (!ListCntrl(res, nested, entry)) return 0;
    // Items ListCntrl builds nothing for leave `nested` null and are passed over.
    if (!nested) continue;
    // GetCntrl lets only radio buttons into a group box.
    const XLONG added =
        group ? group->Add(As<CRadiobutton>(nested)) : (list ? list->Add(nested->control) : 1);
    if (!added) {
      // The entry is unlinked from ctrlList before it is deleted, so the list never points at a
      // freed entry.
      ctrlList.DeleteItem(nested);
      DeleteEntry(nested);
      return xError(XERR_NOMEM);
    }
  }
  return 1;
}

void CDialog::DeleteEntry(TGuiCtrl* entry) {
  // A null entry is ignored. ForgetRows runs before the control is destroyed and deleted, clearing
  // the control pointer of every other entry whose control is a row of this list.
  if (!entry) return;
  if (entry->control) {
    ForgetRows(entry);
    entry->control->Destroy();
    delete entry->control;
  }
  delete entry;
}

void CDialog::ForgetRows(const TGuiCtrl* entry) {
  if (!IsList(entry)) return;
  // Maps each control to its entry, this one excluded, in a single pass so that each row is found
  // in constant time. Push and Pop keep the iteration position of any caller walking ctrlList.
  std::unordered_map<CControlBase*, TGuiCtrl*> byControl;
  ctrlList.Push();
  for (ctrlList.First(); ctrlList.Exists(); ctrlList.Next()) {
    auto* e = static_cast<TGuiCtrl*>(ctrlList.Get());
    if (e != entry && e->control) byControl[e->control] = e;
  }
  ctrlList.Pop();
  // Lists nested in lists: their rows go with them.
  std::vector<CListBase*> lists{static_cast<CListBase*>(entry->control)};
  while (!lists.empty()) {
    CLList& rows = lists.back()->rows;
    lists.pop_back();
    rows.Push();
    for (rows.First(); rows.Exists(); rows.Next()) {
      const auto found = byControl.find(static_cast<CControlBase*>(rows.Get()));
      // Rows with no entry in the map, such as ones no entry holds, are skipped.
      if (found == byControl.end()) continue;
      TGuiCtrl* e = found->second;
      if (IsList(e)) lists.push_back(As<CListBase>(e));
      e->control = nullptr;
    }
    rows.Pop();
  }
}
