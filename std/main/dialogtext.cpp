/*
 * Helpers the dialogs use on their controls: making a dialog, copying and reading control text,
 * switching a control's state, showing pictures cut from a sheet, and choosing combo box rows by
 * text. A null dialog or a missing control gives nothing done, 0 or "". The picture and move
 * helpers register a control's area with the active screen, so the next frame restores that area
 * from the background before redrawing.
 */
#include "std/main/dialogtext.h"

#include "corvex/core/globals.h"
#include "corvex/core/xstring.h"
#include "corvex/gfx/bitmap.h"
#include "corvex/gfx/screens/screen.h"
#include "corvex/gui/control.h"
#include "corvex/gui/dialog.h"
#include "corvex/gui/list.h"

CDialog* NewDialog(CResData* res, XLONG id, TWinCallback callback, void* data) {
  CDialog* dialog = new CDialog;
  // A failed Create still leaves the object allocated, so it is deleted here and the caller gets
  // null.
  if (dialog && dialog->Create(res, id, callback, 0, data)) return dialog;
  delete dialog;
  return nullptr;
}

XLONG CopyControlText(CDialog* dialog, XLONG control, const char* text) {
  if (!dialog) return 0;
  const XLONG size = dialog->GetTextBufferSize(control);
  char* buffer = dialog->GetTextBuffer(control, 1);
  if (!buffer || size < 1) return 0;
  // size counts the terminator: with size 8, at most 7 characters are copied and byte 7 is set to
  // 0, even when the text fills the copy.
  xStrncpy(buffer, text ? text : "", static_cast<size_t>(size - 1));
  buffer[size - 1] = 0;
  return 1;
}

const char* ControlText(CDialog* dialog, XLONG control) {
  const char* text = dialog ? dialog->GetTextBuffer(control, 0) : nullptr;
  return text ? text : "";
}

void EnableControl(CDialog* dialog, XLONG control, XLONG on) {
  CControlBase* c = dialog ? dialog->GetCtrl(control) : nullptr;
  if (c) c->SetState(on ? CS_NORMAL : CS_DISABLED);
}

void ShowControl(CDialog* dialog, XLONG control, XLONG on) {
  CControlBase* c = dialog ? dialog->GetCtrl(control) : nullptr;
  if (c) c->SetState(on ? CS_NORMAL : CS_HIDDEN);
}

XLONG ShowPictureCut(CControlBase* control, CBitmap* sheet, XLONG x, XLONG y, XLONG width,
                     XLONG height, CBitmap*& shown, bool greyed) {
  // The square must lie wholly on the sheet: on a sheet 100 wide, x=60 with width 40 passes but
  // width 41 fails.
  if (!control || !sheet || x < 0 || y < 0 || width < 1 || height < 1 || x + width > sheet->width ||
      y + height > sheet->height)
    return 0;
  CBitmap* cut = new CBitmap;
  if (!cut || !cut->CreateRGB(width, height, 24, 8, 8, 8, 16, 8, 0, 1)) {
    delete cut;
    return 0;
  }
  cut->Blt(sheet, x, y, 0, 0, width, height, 0, 0, 0);
  if (greyed) {
    // Evenly pale: every pixel halfway to the picture's own background (its top-left colour).
    TRGBA corner{};
    cut->GetPixel(0, 0, &corner);
    // Rounded average of two channels: half(200, 255) = (200+255+1)/2 = 228.
    auto half = [](XUBYTE a, XUBYTE b) { return static_cast<XUBYTE>((a + b + 1) / 2); };
    for (XLONG py = 0; py < height; py++)
      for (XLONG px = 0; px < width; px++) {
        TRGBA p{};
        cut->GetPixel(px, py, &p);
        const TRGBA pale(half(p.red, corner.red), half(p.green, corner.green),
                         half(p.blue, corner.blue));
        cut->PutPixel(px, py, &pale);
      }
  }
  // The cut is made screen-ready only when there is an active screen.
  if (CScreenBase* screen = glb ? glb->activeScreen : nullptr) screen->MakeScreenBitmap(cut, 1);
  control->SetBitmap(cut, cut, cut, cut);
  control->SetFlag(CF_BITMAP);
  control->Validate();
  // The control shows the new picture now; the old one can go.
  delete shown;
  shown = cut;
  return 1;
}

const char* ComboText(CDialog* dialog, XLONG control) {
  const TGuiCtrl* e = dialog ? dialog->GetGuiCtrl(control) : nullptr;
  if (!e || e->type != XGUI_COMBOBOX) return "";
  CControlBase* row = static_cast<CCombobox*>(e->control)->GetSelectedControl();
  const char* text = row ? row->GetTextBuffer(0) : nullptr;
  return text ? text : "";
}

XLONG ComboSelect(CDialog* dialog, XLONG control, const char* text) {
  const TGuiCtrl* e = dialog ? dialog->GetGuiCtrl(control) : nullptr;
  if (!e || e->type != XGUI_COMBOBOX || !text) return 0;
  CCombobox* combo = static_cast<CCombobox*>(e->control);
  // Combo rows are numbered from 1, and SetSelected takes that same number.
  for (XLONG n = 1; n <= combo->Rows(); n++) {
    CControlBase* row = combo->RowAt(n);
    const char* rowText = row ? row->GetTextBuffer(0) : nullptr;
    if (rowText && xStrcmp(rowText, text) == 0) {
      combo->SetSelected(n);
      return 1;
    }
  }
  return 0;
}

CBitmap* NewBitmapLike(const CBitmap* source, XLONG width, XLONG height) {
  if (!source) return nullptr;
  CBitmap* b = new CBitmap;
  if (b && b->CreateRGB(width, height, source->depth, source->redBits, source->greenBits,
                        source->blueBits, source->redShift, source->greenShift, source->blueShift,
                        1))
    return b;
  delete b;
  return nullptr;
}

void ShowControlPicture(CControlBase* control, CBitmap* picture) {
  if (!control || !picture) return;
  control->SetBitmap(picture, picture, picture, picture);
  control->SetFlag(CF_BITMAP);
  control->Validate();
}

void UncoverControl(CControlBase* control) {
  CScreenBase* screen = glb ? glb->activeScreen : nullptr;
  // A hidden control has nothing on screen to clear. The window's position is added because the
  // control's x and y are relative to its window.
  if (!screen || !control || !control->parent || control->GetState() == CS_HIDDEN) return;
  XLONG wx = 0, wy = 0;
  control->parent->GetPos(wx, wy);
  const XLONG left = wx + control->x, top = wy + control->y;
  // As a hidden control's place: restored from the background on the next frame, then redrawn.
  screen->AddClearAreaGui(left, top, left + control->width, top + control->height);
  control->Validate();
}

void MoveControl(CControlBase* control, XLONG x, XLONG y) {
  XLONG ox = 0, oy = 0;
  control->GetPos(ox, oy);
  // Not moving skips both repaints.
  if (ox == x && oy == y) return;
  // Clearing once before SetPos frees the old place. Clearing again after it prepares the new
  // place, so the next frame draws the control only where it now stands.
  UncoverControl(control);
  control->SetPos(x, y);
  UncoverControl(control);
}
