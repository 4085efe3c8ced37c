// CDialog: building the window of a "Window" chunk, its title bar and frame, and the owner's
// lookups of the controls by id.
#include "corvex/gui/dialog.h"

#include "corvex/core/error.h"
#include "corvex/core/globals.h"
#include "corvex/gui/dialog_read_internal.h"
#include "corvex/gui/frame.h"
#include "corvex/gui/progress.h"
#include "corvex/gui/titlebar.h"

using dialog_read::ReadFlags;
using dialog_read::Seek;
using dialog_read::TValues;

namespace {

// The list's current element, cast back to the entry type it holds.
TGuiCtrl* EntryAt(const CLList& l) { return static_cast<TGuiCtrl*>(l.Get()); }

}  // namespace

CDialog::~CDialog() { Destroy(); }

XLONG CDialog::Create(CResData* res, XLONG newId, TWinCallback callback, XLONG dlgFlags,
                      void* data) {
  // A dialog built again first lets go of what it was, so that it is never listed twice.
  Destroy();
  // A null resource or an id without a name fails before the script is touched.
  const char* name = res ? res->GetResName(newId) : nullptr;
  if (!name) return xErrorTxt("Unknown id");
  // The search restarts from the main chunk, and every later path returns there, so the script is
  // left at its main chunk.
  res->RestartMode(1);
  res->MainChunk();
  if (!Seek(res, "{", "Window", name) || !res->EnterChunk()) {
    res->MainChunk();
    return xErrorTxt("Unable to find specified window in the resource data");
  }
  const XLONG built = Build(res, newId);
  res->MainChunk();
  if (!built) {
    // A failed build or registration destroys the window and returns 0; the manager entry exists
    // only after AddWindow succeeds.
    CWindow::Destroy();
    return 0;
  }
  if (!glb->winCtrl->AddWindow(this, callback, data)) {
    CWindow::Destroy();
    return xError(XERR_NOMEM);
  }
  if (dlgFlags & XDLG_HIDDEN) {
    HideWindow();
  } else {
    ShowWindow();
  }
  return 1;
}

// Reads caption, place, size and flags from values 0 to 5 of "Create", then the optional title bar
// and frame, then one control per item; comments and items that build no control are skipped, and
// the first failure ends the build with 0.
XLONG CDialog::Build(CResData* res, XLONG newId) {
  if (!Seek(res, "Create")) return xErrorTxt("\"Create\" keyword missing for window");
  TValues v(res);
  const char* caption = v.Text(0);
  const XLONG wx = v.Number(1), wy = v.Number(2), ww = v.Number(3), wh = v.Number(4);
  const XLONG winFlags = v.Flags(5);
  if (!v.ok) return xErrorTxt("Unable to get the windows create data");
  CWindow::Create(newId, caption, wx, wy, ww, wh, winFlags);
  if (!GetTitlebar(res) || !GetFrame(res)) return 0;

  for (XLONG more = res->FirstItem(); more; more = res->NextItem(0)) {
    if (res->IsComment()) continue;
    TGuiCtrl* entry = nullptr;
    if (!ListCntrl(res, entry, nullptr)) return 0;
    // Only controls at the window chunk's own level are added to the window here; the entry is
    // already in ctrlList.
    if (entry && entry->control) AddCntrl(entry->control);
  }
  return 1;
}

XLONG CDialog::ListCntrl(CResData* res, TGuiCtrl*& entry, TGuiCtrl* enclosing) {
  // GetCntrl returns nonzero on failure; whatever it had built is deleted here so the caller never
  // holds it.
  if (GetCntrl(res, entry, enclosing)) {
    DeleteEntry(entry);
    entry = nullptr;
    return 0;
  }
  if (entry && !ctrlList.InsertLast(entry)) {
    DeleteEntry(entry);
    entry = nullptr;
    return xError(XERR_NOMEM);
  }
  return 1;
}

XLONG CDialog::GetTitlebar(CResData* res) {
  // A window without a "TitlebarFlags" item leaves the title bar as it is and succeeds.
  if (!Seek(res, "TitlebarFlags")) return 1;
  XLONG bits = 0;
  if (!titlebar || !ReadFlags(res, 0, &bits)) return xErrorTxt("Unable to get the titlebar flags");
  titlebar->SetFlag(bits);
  // Bitmaps are read only when the flags include CF_BITMAP.
  return !(bits & CF_BITMAP) || PartBitmaps(res, "TitlebarBitmap", titlebar);
}

XLONG CDialog::PartBitmaps(CResData* res, const char* keyword, CControlBase* part) {
  // The frame shares the title bar's texts.
  if (!Seek(res, keyword)) return xErrorTxt("Unable to find the titlebar bitmap keyword");
  CBitmap* b[4];
  if (!GetBitmaps(res, b[0], b[1], b[2], b[3]))
    return xErrorTxt("Unable to get all the titlebar bitmaps");
  part->SetBitmap(b[0], b[1], b[2], b[3]);
  return 1;
}

XLONG CDialog::GetFrame(CResData* res) {
  if (!Seek(res, "FrameFlags")) return 1;
  XLONG bits = 0;
  if (!frame || !ReadFlags(res, 0, &bits)) return xErrorTxt("Unable to get the frame flags");
  frame->SetFlag(bits);
  if ((bits & CF_BITMAP) && !PartBitmaps(res, "FrameBitmap", frame)) return 0;
  // Colours are optional; when given, all four sets must exist and the error names the first
  // missing index.
  if (!Seek(res, "Colors")) return 1;
  TCntrlColor* sets[4];
  for (XLONG i = 0; i < 4; i++) {
    sets[i] = res->GetCntrlColor(i);
    if (!sets[i]) return xErrorf("Unable to get color nr %d in the frame", i);
  }
  frame->SetColors(sets[0], sets[1], sets[2], sets[3]);
  return 1;
}

XLONG CDialog::GetBitmaps(CResData* res, CBitmap*& b0, CBitmap*& b1, CBitmap*& b2, CBitmap*& b3) {
  // All four are read even after a miss, so the outputs may hold nulls when 0 is returned.
  b0 = res->GetBitmap(0);
  b1 = res->GetBitmap(1);
  b2 = res->GetBitmap(2);
  b3 = res->GetBitmap(3);
  return b0 && b1 && b2 && b3 ? 1 : 0;
}

XLONG CDialog::Destroy() {
  // Without globals nothing is released; otherwise the manager entry goes first, then the window,
  // then the entries from last to first.
  if (!glb) return 0;
  if (glb->winCtrl) glb->winCtrl->RemoveWindow(static_cast<CWindowBase*>(this));
  CWindow::Destroy();
  // Containers come after the controls nested in them and go first: a list takes its rows with
  // it, a group box lets go of its radio buttons.
  while (ctrlList.Last()) {
    TGuiCtrl* e = EntryAt(ctrlList);
    ctrlList.Delete();
    DeleteEntry(e);
  }
  return 1;
}

TGuiCtrl* CDialog::GetGuiCtrl(XLONG wanted) {
  // -1 returns the current entry without moving the list.
  if (wanted == -1) return EntryAt(ctrlList);
  // Push and Pop save and restore the list position, so an owner stepping through with First and
  // Next is not disturbed; the first entry with the id wins.
  ctrlList.Push();
  TGuiCtrl* found = nullptr;
  for (ctrlList.First(); ctrlList.Exists() && !found; ctrlList.Next())
    if (EntryAt(ctrlList)->id == wanted) found = EntryAt(ctrlList);
  ctrlList.Pop();
  return found;
}

CControlBase* CDialog::GetCtrl(XLONG wanted) {
  TGuiCtrl* e = GetGuiCtrl(wanted);
  return e ? e->control : nullptr;
}

XLONG CDialog::SetText(XLONG wanted, char* newText) {
  CControlBase* c = GetCtrl(wanted);
  return c ? c->SetText(newText) : 0;
}

char* CDialog::GetTextBuffer(XLONG wanted, XLONG mode) {
  CControlBase* c = GetCtrl(wanted);
  return c ? c->GetTextBuffer(mode) : nullptr;
}

XLONG CDialog::GetTextBufferSize(XLONG wanted) {
  CControlBase* c = GetCtrl(wanted);
  return c ? c->GetTextBufferSize() : 0;
}

XLONG CDialog::SetValue(XLONG wanted, XLONG value) {
  TGuiCtrl* e = GetGuiCtrl(wanted);
  if (!e || e->type != XGUI_PROGRESS || !e->control) return 0;
  return static_cast<CProgress*>(e->control)->SetValue(value);
}

const char* CDialog::NameOf(CResData* res, const TGuiCtrl* entry) {
  const char* name = res->GetResName(entry->id);
  // Never null, so the name can be put into error texts.
  return name ? name : "";
}
