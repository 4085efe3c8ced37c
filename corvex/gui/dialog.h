#pragma once
// Dialogs built from a "Window" chunk of a resource script: the window's caption, place, flags,
// title bar and frame, and one control per control chunk. The dialog owns the controls it builds
// and finds them by resource id for its owner; their events reach the owner through the callback
// given to Create.
#include "corvex/core/llist.h"
#include "corvex/core/types.h"
#include "corvex/gui/winctrl.h"

class CBitmap;
class CControlBase;
class CResData;

// Control type codes of a dialog's entries.
enum : XLONG {
  XGUI_STATIC = 0,
  XGUI_BUTTON = 1,
  XGUI_PROGRESS = 2,
  XGUI_GROUPBOX = 3,
  XGUI_RADIO = 4,
  XGUI_SLIDER = 5,
  XGUI_COMBOBOX = 6,
  XGUI_EDIT = 7,
  XGUI_CHECKBOX = 8,
  XGUI_SCROLLTEXT = 9,
  XGUI_TIMEOUT = 10,
  XGUI_LISTBOX = 11,
  XGUI_MULTIEDIT = 12,
};

// Flag of CDialog::Create: the dialog is registered hidden.
enum : XLONG { XDLG_HIDDEN = 0x1 };

// One control of a dialog; the entry owns the control.
struct CORVEX_API TGuiCtrl {
  XLONG type;
  XLONG id;
  CControlBase* control;
};

class CORVEX_API CDialog : public CWindow {
public:
  CDialog() = default;
  ~CDialog() override;
  // The window's parts stay reachable beside the builders of the same names.
  using CWindow::GetFrame;
  using CWindow::GetTitlebar;

  // Builds window `id` of `res` and registers it with the window manager; 1, or 0 with the
  // reason recorded. The texts of the script are used in place: `res` outlives the dialog.
  XLONG Create(CResData* res, XLONG id, TWinCallback callback, XLONG flags, void* data);
  // Removes the dialog's own manager entry, destroys the window and deletes every control.
  XLONG Destroy();

  // The control or entry of the first entry with `id`; with -1 the one under the cursor.
  CControlBase* GetCtrl(XLONG id);
  TGuiCtrl* GetGuiCtrl(XLONG id);
  short First() { return ctrlList.First(); }
  short Next() { return ctrlList.Next(); }
  short Exists() { return ctrlList.Exists(); }

  XLONG SetText(XLONG id, char* text);
  char* GetTextBuffer(XLONG id, XLONG mode);
  XLONG GetTextBufferSize(XLONG id);
  // Only a progress bar takes a value; 0 for any other entry.
  XLONG SetValue(XLONG id, XLONG value);
  // The four bitmaps named by the current item; 1 when all four exist.
  XLONG GetBitmaps(CResData* res, CBitmap*& b0, CBitmap*& b1, CBitmap*& b2, CBitmap*& b3);

protected:
  // The builders read the "Create" item of the entered control chunk and make the control.
  XLONG GetStatic(CResData* res, TGuiCtrl* entry);
  XLONG GetScrolltext(CResData* res, TGuiCtrl* entry);
  XLONG GetCreateStatic(CResData* res, TGuiCtrl* entry);
  XLONG GetButton(CResData* res, TGuiCtrl* entry);
  XLONG GetProgress(CResData* res, TGuiCtrl* entry);
  XLONG GetTimeout(CResData* res, TGuiCtrl* entry);
  XLONG GetEdit(CResData* res, TGuiCtrl* entry);
  XLONG GetMultiEdit(CResData* res, TGuiCtrl* entry);
  XLONG GetListbox(CResData* res, TGuiCtrl* entry);
  XLONG GetCombobox(CResData* res, TGuiCtrl* entry);
  XLONG GetGroupbox(CResData* res, TGuiCtrl* entry);
  XLONG GetRadiobtn(CResData* res, TGuiCtrl* entry);
  XLONG GetCheckbox(CResData* res, TGuiCtrl* entry);
  XLONG GetSlider(CResData* res, TGuiCtrl* entry);
  XLONG GetTitlebar(CResData* res);
  XLONG GetFrame(CResData* res);
  // The "Bitmap" item's four bitmaps, and each "AnimBitmap" item's animation, given to `c`
  // (named `name` in the texts); 1, or 0 with the reason recorded.
  XLONG SetBitmaps(CResData* res, CControlBase* c, const char* name, const char* typeName);
  XLONG SetAnimBitmaps(CResData* res, CControlBase* c, const char* name, const char* typeName);
  // The common keys of a control chunk, in their order; 1, or 0 with the reason recorded.
  XLONG GetCommon(CResData* res, TGuiCtrl* entry, const char* typeName);
  // Builds the control of the current item into `entry` (none for an item that is no control);
  // 0 for success or no control, 1 for failure, after which `entry` is what it had built.
  XLONG GetCntrl(CResData* res, TGuiCtrl*& entry, TGuiCtrl* enclosing);

  CLList ctrlList;  // TGuiCtrl*, in build order, owned

private:
  // Steps 3 to 6 of Create inside the entered "Window" chunk.
  XLONG Build(CResData* res, XLONG newId);
  // Common keys applied to `c`, named `name` in the texts.
  XLONG CommonKeys(CResData* res, CControlBase* c, const char* name, const char* typeName);
  // The optional sub-chunk `chunk` ("Caption", "Up", ...) configuring `part`.
  XLONG PartChunk(CResData* res, CControlBase* part, const char* chunk, const char* name,
                  const char* flagsText, const char* typeName);
  // The four bitmaps of the title bar's or frame's `keyword` item given to `part`.
  XLONG PartBitmaps(CResData* res, const char* keyword, CControlBase* part);
  // GetCntrl, and the entry it built joins the end of the list; 1, or 0 with the reason
  // recorded and nothing built.
  XLONG ListCntrl(CResData* res, TGuiCtrl*& entry, TGuiCtrl* enclosing);
  // Check boxes and radio buttons: "Create", the common keys, then the "Caption" sub-chunk.
  XLONG SelectControl(CResData* res, TGuiCtrl* entry, const char* createWord, const char* typeName);
  // Edits and multi-edits, with the optional state after "Create".
  XLONG EditControl(CResData* res, TGuiCtrl* entry, const char* typeName);
  // The items of a list, combo or group box after its "Create": text rows and nested controls,
  // whose entries join the dialog's list.
  XLONG NestedControls(CResData* res, TGuiCtrl* entry);
  // Deletes an entry with its control.
  void DeleteEntry(TGuiCtrl* entry);
  // A list owns its rows: entries of its rows (and of theirs) let go of their controls before
  // the list deletes them.
  void ForgetRows(const TGuiCtrl* entry);
  // The name of an entry's id in the texts.
  static const char* NameOf(CResData* res, const TGuiCtrl* entry);
};
