#include "std/table/chatwindow.h"

#include "corvex/core/error.h"
#include "corvex/core/xstring.h"
#include "corvex/gfx/font.h"
#include "corvex/gui/control.h"
#include "corvex/gui/dialog.h"
#include "corvex/gui/edit.h"
#include "corvex/gui/slider.h"
#include "std/main/chatclient.h"
#include "std/main/dialogtext.h"

namespace {

// The control `id` when it is of the `type` the window expects.
CControlBase* Typed(CDialog* dialog, XLONG id, XLONG type) {
  TGuiCtrl* entry = dialog ? dialog->GetGuiCtrl(id) : nullptr;
  return entry && entry->type == type ? entry->control : nullptr;
}

char* CopyOf(const char* text, size_t length) {
  char* copy = new char[length + 1];
  if (copy) {
    xMemcpy(copy, text, length);
    copy[length] = 0;
  }
  return copy;
}

}  // namespace

CDialog* CChatWindow::Create(CResData* res, XLONG dialogId, CChatClient* client) {
  Destroy();
  dialog = NewDialog(res, dialogId, Handler, this);
  if (!dialog) return nullptr;
  chat = client;
  // A sender's long name ends in dots rather than reading as a shorter one.
  for (XLONG i = 0; i < ROWS; i++)
    if (CControlBase* name = dialog->GetCtrl(ID_NAME + i)) name->FitText(nullptr);
  if (CControlBase* c = Typed(dialog, ID_SLIDER, XGUI_SLIDER)) {
    c->SetState(CS_DISABLED);
    // The wheel scrolls the lines over the rows too, not only over the bar beside them.
    CRect rows;
    c->GetMouseArea(&rows);
    for (XLONG i = 0; i < ROWS; i++)
      for (XLONG id : {ID_NAME + i, ID_TEXT + i})
        if (CControlBase* row = dialog->GetCtrl(id)) {
          CRect area;
          area.SetXYWH(row->x, row->y, row->width, row->height);
          rows.Union(rows, area);
        }
    static_cast<CSlider*>(c)->SetWheelArea(rows);
  }
  return dialog;
}

void CChatWindow::Destroy() {
  ClearHistory();
  if (dialog) {
    dialog->Destroy();
    delete dialog;
    dialog = nullptr;
  }
  chat = nullptr;
}

void CChatWindow::FreeEntry(SEntry* entry) {
  delete[] entry->name;
  delete[] entry->text;
  delete entry;
}

void CChatWindow::ClearHistory() {
  for (history.First(); history.Exists(); history.Next())
    FreeEntry(static_cast<SEntry*>(history.Get()));
  history.KillAll();
}

CChatWindow::SEntry* CChatWindow::Entry(XLONG index) {
  if (index < 0 || index >= history.GetNumNodes()) return nullptr;
  history.First();
  for (XLONG i = 0; i < index; i++) history.Next();
  return static_cast<SEntry*>(history.Get());
}

const char* CChatWindow::GetEntryName(XLONG index) {
  const SEntry* e = Entry(index);
  return e ? e->name : nullptr;
}

const char* CChatWindow::GetEntryText(XLONG index) {
  const SEntry* e = Entry(index);
  return e ? e->text : nullptr;
}

XLONG CChatWindow::Insert(const char* name, const char* text, size_t textLength) {
  SEntry* entry = new SEntry{CopyOf(name, xStrlen(name)), CopyOf(text, textLength)};
  if (!entry || !entry->name || !entry->text || !history.InsertFirst(entry)) {
    if (entry) FreeEntry(entry);
    return xErrorTxt("CChatWindow::AddLine: no memory for a line");
  }
  while (history.GetNumNodes() > HISTORY) {
    history.Last();
    FreeEntry(static_cast<SEntry*>(history.Get()));
    history.Delete(1);
  }
  return 1;
}

XLONG CChatWindow::AddLine(const char* line) {
  if (!dialog || !line) return 0;
  char name[SENDER_MAX + 1] = "";
  const char* text = line;
  if (line[0] == '<') {
    if (const char* close = xStrchr(line + 1, '>')) {
      const size_t length = static_cast<size_t>(close - (line + 1));
      xStrncpy(name, line + 1, length < SENDER_MAX ? length : SENDER_MAX);
      name[length < SENDER_MAX ? length : SENDER_MAX] = 0;
      text = close + 1;
    }
  }
  // The name stands in its own column: the blank after it would only push the text in.
  while (*text == ' ') text++;
  // A text wider than the row goes in two entries, cut where the row's font breaks it.
  const size_t length = xStrlen(text);
  size_t cut = length;
  const CControlBase* row = dialog->GetCtrl(ID_TEXT);
  if (row && row->font && row->width > 0 && length < 0x7FFF &&
      row->font->GetTextWidth(text, -1, -1, 0) > row->width) {
    TTextInfo second{};
    if (row->font->GetLineIndex(text, static_cast<XWORD>(row->width), -1, 2, &second, 0) &&
        second.start > 0 && static_cast<size_t>(second.start) < length)
      cut = static_cast<size_t>(second.start);
  }
  if (!Insert(name, text, cut)) return 0;
  // The rest goes on under the same sender, who is named once, without the blanks of the break.
  while (cut < length && text[cut] == ' ') cut++;
  if (cut < length && !Insert("", text + cut, length - cut)) return 0;

  const XLONG count = history.GetNumNodes();
  if (CControlBase* c = Typed(dialog, ID_SLIDER, XGUI_SLIDER)) {
    CSlider* slider = static_cast<CSlider*>(c);
    if (count > ROWS) {
      // One value for each first entry shown, the newest three the last: a value more would
      // leave the first step up from the newest showing the same lines.
      slider->SetRange(0, count - 1, ROWS);
      slider->SetValue(count);
      slider->SetState(CS_NORMAL);
      // The thumb moved and shrank: the slider repaints only when asked.
      slider->Validate();
    } else {
      slider->SetState(CS_DISABLED);
    }
  }
  Show(0);
  return 1;
}

void CChatWindow::Show(XLONG first) {
  if (!dialog) return;
  for (XLONG i = 0; i < ROWS; i++) {
    const SEntry* e = Entry(first + i);
    CopyControlText(dialog, ID_NAME + i, e ? e->name : "");
    CopyControlText(dialog, ID_TEXT + i, e ? e->text : "");
  }
}

void CChatWindow::OnKey(XLONG control, XLONG report) {
  if (control != ID_EDIT || xEditReportKey(report) != GUIKEY_ENTER) return;
  CControlBase* edit = Typed(dialog, ID_EDIT, XGUI_EDIT);
  if (!edit) return;
  if (chat) chat->SendLine(ControlText(dialog, ID_EDIT), 0);
  static_cast<CEdit*>(edit)->ClearBuf();
}

void CChatWindow::OnSlider() {
  const CSlider* slider = static_cast<CSlider*>(Typed(dialog, ID_SLIDER, XGUI_SLIDER));
  if (!slider) return;
  XLONG low = 0, high = 0, page = 0;
  slider->GetRange(low, high, page);
  const XLONG first = high - page + 1 - slider->GetValue();
  Show(first > 0 ? first : 0);
}

void CChatWindow::Handler(XLONG msg, XLONG, XLONG control, XLONG value, void* data) {
  CChatWindow* self = static_cast<CChatWindow*>(data);
  if (!self || !self->dialog) return;
  if (msg == GUIMSG_KEY) self->OnKey(control, value);
  if (msg == GUIMSG_VALUE && control == ID_SLIDER) self->OnSlider();
}
