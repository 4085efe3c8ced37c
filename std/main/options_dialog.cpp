// The options dialog: radio groups and check boxes whose ids are option ids show their options,
// and OK stores them back.
#include <new>

#include "corvex/core/error.h"
#include "corvex/gui/control.h"
#include "corvex/gui/dialog.h"
#include "std/main/options.h"

// The dialog with a walk over its control entries.
class COptions::CBoundDialog : public CDialog {
public:
  template <class F>
  void ForEachEntry(F visit) {
    for (ctrlList.First(); ctrlList.Exists(); ctrlList.Next())
      if (!visit(static_cast<TGuiCtrl*>(ctrlList.Get()))) return;
  }
};

namespace {
bool IsBound(const TGuiCtrl* e) {
  return e && e->control && (e->type == XGUI_GROUPBOX || e->type == XGUI_CHECKBOX);
}

void ClearError() {
  if (CErrorBase* e = xGetErrorObject()) e->Clear();
}
}  // namespace

CDialog* COptions::GetDialog() { return dialog; }

XLONG COptions::ShowDialog(XLONG dialogId, XLONG ok, XLONG cancel, TWinCallback callback,
                           XLONG flags, void* data) {
  if (!resData) return xErrorTxt("Options - No resource data loaded");
  CloseDialog();
  dialog = new (std::nothrow) CBoundDialog;
  if (!dialog) return xError(XERR_NOMEM);
  okId = ok;
  cancelId = cancel;
  done = 0;
  if (!dialog->Create(resData, dialogId, callback ? callback : DialogCallback, flags,
                      data ? data : this)) {
    delete dialog;
    dialog = nullptr;
    return 0;
  }
  ShowValues();
  return 1;
}

XLONG COptions::CloseDialog() {
  if (!dialog) return 0;
  dialog->Destroy();
  delete dialog;
  dialog = nullptr;
  return 1;
}

void COptions::ShowValues() {
  if (!dialog) return;
  dialog->ForEachEntry([this](TGuiCtrl* e) {
    if (!IsBound(e)) return true;
    XLONG value = 0;
    if (e->type == XGUI_GROUPBOX) {
      if (GetLong(e->id, &value)) e->control->SetSelected(value);
    } else if (GetBool(e->id, &value)) {
      e->control->SetState(value ? CS_SELECTED : CS_UNSELECTED);
    }
    return true;
  });
  // Controls that are no options are no error.
  ClearError();
}

XLONG COptions::Revert() {
  // Load keeps a copy of the names it is given.
  const XLONG ok = Load(resData, moduleName, hasUser ? userName : nullptr);
  if (ok) ShowValues();
  return ok;
}

XLONG COptions::ApplyDialog() {
  if (!dialog) return 0;
  XLONG ok = 1;
  dialog->ForEachEntry([this, &ok](TGuiCtrl* e) {
    if (!IsBound(e)) return true;
    if (e->type == XGUI_CHECKBOX) {
      SetBool(e->id, e->control->GetState() == CS_SELECTED);
      return true;
    }
    const XLONG selected = e->control->GetSelected();
    // No radio selected: the option keeps its value.
    if (selected == -1) return true;
    if (!SetLong(e->id, selected)) ok = 0;
    return ok != 0;
  });
  return ok;
}

void COptions::DialogCallback(XLONG msg, XLONG, XLONG control, XLONG, void* data) {
  COptions* options = static_cast<COptions*>(data);
  if (!options || msg != GUIMSG_RELEASED) return;
  if (control == options->okId) {
    options->ApplyDialog();
    options->done = 1;
  } else if (control == options->cancelId) {
    options->done = 1;
  }
}
