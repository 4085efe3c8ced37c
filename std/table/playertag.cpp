#include "std/table/playertag.h"

#include "corvex/core/globals.h"
#include "corvex/core/xstring.h"
#include "corvex/gfx/bitmap.h"
#include "corvex/gfx/screens/screen.h"
#include "corvex/gui/control.h"
#include "corvex/gui/dialog.h"
#include "corvex/gui/windowbase.h"
#include "std/main/dialogtext.h"

namespace {

// Puts the control in `state` and has the screen repaint what lay beneath it.
void HideControl(CControlBase* c, XLONG state) {
  if (!c) return;
  c->SetState(state);
  CScreenBase* screen = glb ? glb->activeScreen : nullptr;
  if (!screen || c->width < 1 || c->height < 1) return;
  XLONG wx = 0, wy = 0;
  if (c->parent) c->parent->GetPos(wx, wy);
  screen->AddClearAreaGui(wx + c->x, wy + c->y, wx + c->x + c->width - 1,
                          wy + c->y + c->height - 1);
}

void ShowTag(CControlBase* c) {
  if (c) c->SetState(CS_NORMAL);
}

}  // namespace

TIconCell xIconCell(const TIconSheet& sheet, XLONG row, XLONG frame) {
  TIconCell cell{};
  cell.greyed = (row & CPlayerTag::GREYED) != 0;
  cell.row = row & ~CPlayerTag::GREYED;
  cell.frame = frame < 0 ? 0 : frame;
  if (cell.row == 0 && cell.frame >= sheet.firstRow) {
    cell.row = 2;
    cell.frame -= sheet.firstRow;
  } else if (cell.row == 1 && cell.frame >= sheet.secondRow) {
    cell.row = 2;
    cell.frame -= sheet.secondRow;
  }
  // In 64 bits: row and frame come from the database and the wire.
  const XLONGLONG x = XLONGLONG{sheet.cellWidth + 1} * cell.frame + 1;
  const XLONGLONG y = XLONGLONG{sheet.cellHeight + 1} * cell.row + 1;
  cell.x = x > 0x7FFFFFFF || x < 0 ? -1 : static_cast<XLONG>(x);
  cell.y = y > 0x7FFFFFFF || y < 0 ? -1 : static_cast<XLONG>(y);
  return cell;
}

CPlayerTag::~CPlayerTag() { DropIcon(); }

void CPlayerTag::SetControls(CControlBase* bubble, CControlBase* iconControl, CControlBase* tag1,
                             CControlBase* tag2, CControlBase* name, CControlBase* seatButton) {
  DropIcon();
  CControlBase* given[CONTROLS] = {bubble, iconControl, tag1, tag2, name, seatButton};
  for (XLONG i = 0; i < CONTROLS; i++) controls[i] = given[i];
  // A long name ends in dots rather than reading as a shorter one.
  if (name) name->FitText(nullptr);
  ready = true;
}

CControlBase* CPlayerTag::GetControl(XLONG which) const {
  return which >= 0 && which < CONTROLS ? controls[which] : nullptr;
}

void CPlayerTag::ShowThinkBubble(XLONG value) {
  if (value == 1)
    ShowTag(controls[BUBBLE]);
  else
    HideControl(controls[BUBBLE], CS_HIDDEN);
}

void CPlayerTag::SetName(const char* text) {
  CControlBase* c = controls[NAME];
  const XLONG size = c ? c->GetTextBufferSize() : 0;
  char* buffer = c ? c->GetTextBuffer(1) : nullptr;
  if (!buffer || size < 1) return;
  xStrncpy(buffer, text ? text : "", static_cast<size_t>(size - 1));
  buffer[size - 1] = 0;
}

XLONG CPlayerTag::SetIconSheet(CBitmap* picture, const TIconSheet& sheetLayout) {
  sheet = picture;
  layout = sheetLayout;
  return MakeIconBitmap();
}

XLONG CPlayerTag::SetIcon(XLONG row, XLONG frame) {
  iconRow = row;
  iconFrame = frame;
  return MakeIconBitmap();
}

void CPlayerTag::DropIcon() {
  if (!icon) return;
  if (CControlBase* c = controls[ICON]) {
    c->SetBitmap(nullptr, nullptr, nullptr, nullptr);
    c->RemoveFlag(CF_BITMAP);
    c->Validate();
  }
  delete icon;
  icon = nullptr;
}

XLONG CPlayerTag::MakeIconBitmap() {
  CControlBase* c = controls[ICON];
  if (!c || !sheet) return 0;
  const TIconCell cell = xIconCell(layout, iconRow, iconFrame);
  // The cell must lie wholly on the sheet: row and frame come from the database and the wire.
  const XLONG w = layout.cellWidth, h = layout.cellHeight;
  if (cell.row < 0 || w < 1 || h < 1 || cell.x < 0 || cell.y < 0 || cell.x > sheet->width - w ||
      cell.y > sheet->height - h) {
    DropIcon();
    return 0;
  }
  // As much of the cell as the control shows.
  const XLONG cw = c->width > 0 && c->width < w ? c->width : w;
  const XLONG ch = c->height > 0 && c->height < h ? c->height : h;
  if (!ShowPictureCut(c, sheet, cell.x, cell.y, cw, ch, icon, cell.greyed)) {
    DropIcon();
    return 0;
  }
  return 1;
}

void CPlayerTag::SetSeatStatus(XLONG status) {
  if (status < 0) return;
  for (XLONG which : {ICON, TAG1, TAG2, NAME}) {
    if (status == 0)
      HideControl(controls[which], CS_HIDDEN);
    else
      ShowTag(controls[which]);
  }
}

void CPlayerTag::ShowSeatButton() {
  CControlBase* c = controls[SEAT];
  if (c && c->GetState() == CS_DISABLED) c->SetState(CS_NORMAL);
}

void CPlayerTag::HideSeatButton() {
  CControlBase* c = controls[SEAT];
  // A button hidden while its seat was taken comes back greyed: disabled straight from hidden it
  // would remember being hidden, and enabling it would hide it again.
  if (c && c->GetState() == CS_HIDDEN) c->SetState(CS_NORMAL);
  HideControl(c, CS_DISABLED);
}

void xNewPlayerTag(CPlayerTag*& tag, CDialog* dialog, const XLONG (&ids)[CPlayerTag::CONTROLS],
                   CBitmap* sheet, const TIconSheet& layout) {
  delete tag;
  tag = new CPlayerTag;
  CControlBase* c[CPlayerTag::CONTROLS] = {};
  for (XLONG i = 0; i < CPlayerTag::CONTROLS; i++)
    c[i] = ids[i] && dialog ? dialog->GetCtrl(ids[i]) : nullptr;
  tag->SetControls(c[0], c[1], c[2], c[3], c[4], c[5]);
  tag->SetIconSheet(sheet, layout);
  tag->ShowThinkBubble(0);
  tag->SetSeatStatus(0);
}
