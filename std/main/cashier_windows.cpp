// The cashier's windows: opening and closing them, filling them from the transfers, combo boxes
// and text codes, saving them into their transfers, and what their controls report.
#include <cmath>
#include <cstdlib>

#include "corvex/core/globals.h"
#include "corvex/core/xstring.h"
#include "corvex/gui/control.h"
#include "corvex/gui/edit.h"
#include "corvex/gui/list.h"
#include "corvex/gui/selectcontrol.h"
#include "corvex/gui/winctrl.h"
#include "std/main/cashier.h"
#include "std/main/dialogtext.h"

namespace {

// Put between the columns of one log line in the overview.
const char kLogJoin[] = "  ";

// Replaces the combo box's rows, the first selected; each row keeps a copy of its text.
void SetRows(CCombobox* combo, const std::vector<std::string>& texts) {
  while (combo->Rows()) combo->DeleteFirst();
  for (const std::string& text : texts) {
    // The new row is the last one, found by the row count since rows are numbered from 1.
    combo->Add("");
    CControlBase* row = combo->RowAt(combo->Rows());
    char* buffer = row ? row->AllocBuffer(static_cast<XLONG>(text.size()) + 1) : nullptr;
    if (buffer) xStrcpy(buffer, text.c_str());
  }
  combo->SetSelected(1);
  combo->Validate();
}

}  // namespace

// The window's control entries in list order, walked with the list's own cursor.
std::vector<TGuiCtrl*> CCashierWindow::Entries() {
  std::vector<TGuiCtrl*> entries;
  for (ctrlList.First(); ctrlList.Exists(); ctrlList.Next())
    entries.push_back(static_cast<TGuiCtrl*>(ctrlList.Get()));
  return entries;
}

// The first open window with that resource id; empty slots are skipped.
CCashierWindow* CCashierClient::FindWindow(XLONG id) const {
  for (CCashierWindow* w : windows)
    if (w && w->GetID() == id) return w;
  return nullptr;
}

// Counts the occupied slots.
XLONG CCashierClient::OpenWindows() const {
  XLONG n = 0;
  for (CCashierWindow* w : windows) n += w ? 1 : 0;
  return n;
}

// A new window in a free slot; null after the box when there is none.
CDialog* CCashierClient::OpenWindow(XLONG id) {
  // Takes the lowest free slot.
  XLONG slot = 0;
  while (slot < WINDOW_SLOTS && windows[slot]) slot++;
  if (slot == WINDOW_SLOTS) {
    Box("Cashier error", "Couldn't find a free window spot!");
    return nullptr;
  }
  return MakeWindow(id, slot);
}

// The window is put in its slot before it is filled, so the fill and what it calls, such as
// showing a card in every open window, already find it. A window made past slot 0 while slot 0 is
// open takes its own position as an offset from that window. Returns null after a box when
// creation fails.
CDialog* CCashierClient::MakeWindow(XLONG id, XLONG slot) {
  auto* window = new CCashierWindow;
  if (!window) {
    Box("Cashier error", "Out of memory");
    return nullptr;
  }
  if (!window->Create(this, id, WindowCallback, 0, this)) {
    delete window;
    Box("Cashier error", "Error creating cashier window");
    return nullptr;
  }
  if (windows[0] && slot > 0) window->SetPos(windows[0]->x + window->x, windows[0]->y + window->y);
  windows[slot] = window;
  Fill(window);
  return window;
}

// The slot is emptied first, so the window is no longer found. Combo roles held by this window are
// released so another window can take them, and foreground no longer points at it.
void CCashierClient::CloseWindow(XLONG slot) {
  CCashierWindow* window = windows[slot];
  if (!window) return;
  windows[slot] = nullptr;
  for (TComboRef* combo : {&overviewCombo, &timeFrameCombo, &cardCombo})
    if (combo->window == window->GetID()) *combo = TComboRef{};
  if (foreground == window) foreground = nullptr;
  // A control of this window may be reporting an event right now: it must outlive it.
  if (inEvent) {
    // Hidden and taken out of the window list now, deleted by FreeDoomed once no event is running.
    window->HideWindow();
    if (glb && glb->winCtrl) glb->winCtrl->RemoveWindow(static_cast<CWindowBase*>(window));
    doomed.push_back(window);
    return;
  }
  window->Destroy();
  delete window;
}

// Does nothing while an event is still being reported, so a doomed window is never deleted under
// its own control.
void CCashierClient::FreeDoomed() {
  if (inEvent) return;
  for (CCashierWindow* window : doomed) {
    window->Destroy();
    delete window;
  }
  doomed.clear();
}

// The old window is saved into its transfer before it closes, so the new one, made in the same
// slot and possibly with another id, gets the values back when filled. A window not in any slot is
// left alone.
void CCashierClient::Rebuild(CDialog* old, XLONG id) {
  XLONG slot = 0;
  while (slot < WINDOW_SLOTS && windows[slot] != old) slot++;
  if (slot == WINDOW_SLOTS) return;
  Save(old);
  CloseWindow(slot);
  MakeWindow(id, slot);
}

TCashierTransfer* CCashierClient::TransferOf(XLONG windowId) {
  // The current transfer wins when several share the window; otherwise the first with that window
  // id.
  if (current && current->windowId == windowId) return current;
  for (auto& t : transfers)
    if (t->windowId == windowId) return t.get();
  return nullptr;
}

void CCashierClient::Fill(CDialog* dialog) {
  // Combo boxes are filled before the transfer's values, so a saved selection can find its row;
  // the "%"-texts come last.
  FillCombos(dialog);
  FillFromTransfer(dialog);
  ConvertTexts(dialog);
  // The deposit shows what its amount needs from the start, not only after a change: on the next
  // turn, since the script may close the window being filled.
  if (dialog->GetID() == AMOUNT_WINDOW) amountCheck = 1;
  Redraw(dialog);
}

void CCashierClient::Redraw(CDialog* dialog) {
  if (dialog) dialog->Validate();
}

// Fills every combo box of the window from the setup.
void CCashierClient::FillCombos(CDialog* dialog) {
  for (TGuiCtrl* e : static_cast<CCashierWindow*>(dialog)->Entries())
    if (e->type == XGUI_COMBOBOX) FillCombo(dialog, e->id);
}

// The combo box's sub-chunk of "Comboboxes" decides its content.
void CCashierClient::FillCombo(CDialog* dialog, XLONG control) {
  // Rows come from the sub-chunk's keyword items, each its first string or else its keyword. The
  // keywords LogOverview, LogTimeFrame and ReggedCreditcards instead make the combo box that
  // role's selector, the last one present winning. A missing Comboboxes chunk gives a box and
  // fills nothing.
  const char* name = GetResName(control);
  if (!name) {
    Box("Cashier error", "Unable to find the resource id for a combobox entry");
    return;
  }
  MainChunk();
  if (!EnterDataChunk() || (FirstItem(), !FindSubChunk("Comboboxes")) || !EnterChunk()) {
    MainChunk();
    Box("Cashier error", "Unable to find the combobox chunk");
    return;
  }
  // A combo box without a sub-chunk of its own keeps the rows its script gave it.
  FirstItem();
  if (!FindSubChunk(name) || !EnterChunk()) {
    MainChunk();
    return;
  }
  std::vector<std::string> entries;
  TComboRef* role = nullptr;
  for (XLONG more = ItemExists(); more; more = NextItem(0)) {
    if (ItemType() != 1) continue;
    const char* keyword = GetKeyword();
    TComboRef* kind = xStricmp(keyword, "LogOverview") == 0         ? &overviewCombo
                      : xStricmp(keyword, "LogTimeFrame") == 0      ? &timeFrameCombo
                      : xStricmp(keyword, "ReggedCreditcards") == 0 ? &cardCombo
                                                                    : nullptr;
    if (kind) {
      role = kind;
      continue;
    }
    entries.emplace_back(GetString(0) ? GetString(0) : keyword);
  }
  MainChunk();
  if (role) {
    // A selector's rows are its list's, row by row.
    entries.clear();
    const XLONG window = dialog->GetID();
    // A role belongs to one combo box at a time across all windows; the same control may be filled
    // again, as when its window is rebuilt.
    if (role->control && !role->Is(window, control)) {
      if (role == &timeFrameCombo)
        Box("Cashier error", "We can only have one\nlog time frame combobox at a time");
      if (role == &cardCombo)
        Box("Cashier error", "We can only have one registered\ncreditcards combobox at a time");
      return;
    }
    // The role is taken before the time frame rows are read, so it stays even when they cannot be
    // read.
    role->window = window;
    role->control = control;
    if (role == &timeFrameCombo) {
      if (!EnterDataChunk() || (FirstItem(), !FindSubChunk("LogTimeFrame")) || !EnterChunk()) {
        MainChunk();
        Box("Cashier error", "Unable to find the log time frame info");
        return;
      }
      // Each keyword item gives one time frame row; TakeTimeFrame counts the same items to find a
      // row's day and month.
      for (XLONG more = ItemExists(); more; more = NextItem(0))
        if (ItemType() == 1) entries.emplace_back(GetString(0) ? GetString(0) : "");
      MainChunk();
    }
    if (role == &cardCombo)
      for (const TCashierCard& card : cards) entries.emplace_back(card.name);
  }
  const TGuiCtrl* e = dialog->GetGuiCtrl(control);
  if (!e || e->type != XGUI_COMBOBOX) return;
  SetRows(static_cast<CCombobox*>(e->control), entries);
  // The overview gets the log lines, and the card selector shows the first card's fields at once.
  if (role == &overviewCombo) FillLogOverview();
  if (role == &cardCombo) ShowCard(0);
}

// Disables the transfer's listed controls, then puts each stored value back by control name: text
// into edits, a row into combo boxes, and for a group box the radio whose resource name was
// stored. Controls without a stored value keep what the window made.
void CCashierClient::FillFromTransfer(CDialog* dialog) {
  const TCashierTransfer* t = TransferOf(dialog->GetID());
  if (!t) return;
  for (XLONG i = 0; i < t->disableCount; i++) EnableControl(dialog, t->disable[i], 0);
  for (TGuiCtrl* e : static_cast<CCashierWindow*>(dialog)->Entries()) {
    const char* name = GetResName(e->id);
    const char* value = name ? t->Value(name) : nullptr;
    if (!value) continue;
    if (e->type == XGUI_EDIT) CopyControlText(dialog, e->id, value);
    if (e->type == XGUI_COMBOBOX) ComboSelect(dialog, e->id, value);
    XLONG radio = 0;
    if (e->type == XGUI_GROUPBOX && GetResId(value, &radio)) e->control->SetSelected(radio);
  }
}

// Stores each edit's text, each combo box's text and each group box's selected radio name under
// the control's resource name; a group box with no named selection keeps its old value.
void CCashierClient::Save(CDialog* dialog) {
  TCashierTransfer* t = dialog ? TransferOf(dialog->GetID()) : nullptr;
  if (!t) return;
  for (TGuiCtrl* e : static_cast<CCashierWindow*>(dialog)->Entries()) {
    const char* name = GetResName(e->id);
    if (!name) continue;
    if (e->type == XGUI_EDIT) t->Store(name, ControlText(dialog, e->id));
    if (e->type == XGUI_COMBOBOX) t->Store(name, ComboText(dialog, e->id));
    if (e->type == XGUI_GROUPBOX) {
      const char* radio = GetResName(e->control->GetSelected());
      if (radio) t->Store(name, radio);
    }
  }
}

// Each static text holding "%" is remembered with its unexpanded text, so ShowCodeAnew can expand
// it again; own is the size of a buffer the control owns, 0 when it owns none.
void CCashierClient::ConvertTexts(CDialog* dialog) {
  if (!dialog) return;
  auto* window = static_cast<CCashierWindow*>(dialog);
  for (TGuiCtrl* e : window->Entries()) {
    if (e->type != XGUI_STATIC || !e->control) continue;
    CControlBase* c = e->control;
    const char* text = c->GetTextBuffer(0);
    if (!text || !xStrchr(text, '%')) continue;
    const XLONG own = c->ownsText ? c->GetTextBufferSize() : 0;
    window->texts.push_back({c, text, own});
    ShowText(window->texts.back());
  }
}

void CCashierClient::ShowText(const CCashierWindow::TCodedText& t) {
  std::string result;
  // An owned buffer limits the expansion to its size and is written in place; otherwise the limit
  // is CONVERT_BUFFER and a new buffer is allocated. A text too long for its limit stays as it
  // was, after the box.
  if (!Expand(t.script.c_str(), t.own > 0 ? static_cast<size_t>(t.own) : CONVERT_BUFFER, &result))
    return;
  CControlBase* c = t.control;
  if (t.own > 0) {
    xStrncpy(c->GetTextBuffer(1), result.c_str(), static_cast<size_t>(t.own - 1));
    c->GetTextBuffer(0)[t.own - 1] = 0;
  } else if (char* buffer = c->AllocBuffer(static_cast<XLONG>(result.size()) + 1)) {
    // The script's text stays as it was for the next window made from it.
    xStrcpy(buffer, result.c_str());
  }
  c->Validate();
}

// A code changed by a script shows at once in the open windows, such as the balance after a
// transfer.
void CCashierClient::ShowCodeAnew(const char* code) {
  // An empty code would match every "%".
  const size_t length = xStrlen(code);
  if (!length) return;
  for (CCashierWindow* w : windows) {
    if (!w) continue;
    for (const CCashierWindow::TCodedText& t : w->texts)
      for (size_t at = t.script.find('%'); at != std::string::npos; at = t.script.find('%', at + 1))
        if (xStrnicmp(t.script.c_str() + at + 1, code, length) == 0) {
          // A text using the code twice is shown once; a code also matches longer names it begins,
          // so "Bal" shows a "%Balance" text anew.
          ShowText(t);
          break;
        }
  }
}

// Empty when the text does not fit in size.
std::string CCashierClient::ExpandText(const char* text, size_t size) {
  std::string result;
  Expand(text, size, &result);
  return result;
}

bool CCashierClient::Expand(const char* text, size_t size, std::string* result) {
  // A size of 0 still gives a one-byte buffer, so only an empty result fits; "%TRANSFERINFO" takes
  // the current transfer.
  std::vector<char> out(size ? size : 1);
  const TCashierTextSource source{&codes, current};
  if (!CashierExpandText(text, source, out.data(), out.size())) {
    Box("Cashier error", "Temporary cashier text convertion buffer to small");
    return false;
  }
  *result = out.data();
  return true;
}

// The first open window holding the named control; the outputs are left untouched on failure.
XLONG CCashierClient::FindControl(const char* name, CDialog** dialog, XLONG* id) {
  XLONG control = 0;
  if (!name || !GetResId(name, &control)) return 0;
  for (CCashierWindow* w : windows)
    if (w && w->GetGuiCtrl(control)) {
      *dialog = w;
      *id = control;
      return 1;
    }
  return 0;
}

// Shows one line per log row, the columns in the order "logOverview" names them. A name not among
// the log's ids is left out, and when several ids match the last counts: with ids A, B, C and
// logOverview "C", "A", the row "a", "b", "c" becomes "c  a".
void CCashierClient::FillLogOverview() {
  CCashierWindow* w = FindWindow(overviewCombo.window);
  const TGuiCtrl* e = w ? w->GetGuiCtrl(overviewCombo.control) : nullptr;
  if (!e || e->type != XGUI_COMBOBOX) return;
  // The columns in the order of "logOverview", found among the log's column ids.
  std::vector<XLONG> order;
  MainChunk();
  if (!EnterDataChunk() || (FirstItem(), !FindItem("logOverview"))) {
    MainChunk();
    Box("Cashier error", "Unable to get the log overview indexes");
    return;
  }
  for (XLONG i = 0; i < GetNumStrings() && i < MAX_LOG_COLUMNS; i++) {
    XLONG id = 0;
    XLONG column = -1;
    if (GetString(i) && GetResId(GetString(i), &id))
      for (XLONG n = 0; n < logIdCount; n++)
        if (logIds[n] == id) column = n;
    if (column >= 0) order.push_back(column);
  }
  MainChunk();
  std::vector<std::string> lines;
  for (const TLogRow& row : logRows) {
    std::string line;
    for (XLONG column : order) {
      if (!line.empty()) line += kLogJoin;
      line += row.columns[column];
    }
    lines.push_back(std::move(line));
  }
  SetRows(static_cast<CCombobox*>(e->control), lines);
}

// Row is the 0-based log row; rows out of range do nothing, and each column with a control is
// passed to CopyControlText for every open window.
void CCashierClient::ShowLogRow(XLONG row) {
  if (row < 0 || row >= static_cast<XLONG>(logRows.size())) return;
  for (XLONG n = 0; n < logIdCount; n++)
    for (CCashierWindow* w : windows)
      if (w && logIds[n]) CopyControlText(w, logIds[n], logRows[row].columns[n].c_str());
}

// The same for a card: each of its fields goes to its control in the open windows.
void CCashierClient::ShowCard(XLONG index) {
  if (index < 0 || index >= static_cast<XLONG>(cards.size())) return;
  const TCashierCard& card = cards[index];
  for (XLONG n = 0; n < card.fieldCount; n++)
    for (CCashierWindow* w : windows)
      if (w) CopyControlText(w, card.fieldIds[n], card.fields[n]);
}

// A counter rather than a flag stays above zero through nested events, keeping CloseWindow from
// deleting a window while any event runs; data is the client given to Create.
void CCashierClient::WindowCallback(XLONG msg, XLONG window, XLONG control, XLONG value,
                                    void* data) {
  auto* self = static_cast<CCashierClient*>(data);
  self->inEvent++;
  self->OnEvent(msg, window, control, value);
  self->inEvent--;
}

// Events after END, or for a window or control no longer open, are ignored. A released button or a
// selected control either opens the window of its name, when the setup holds such a Window
// sub-chunk, or queues the script of its name; both are left to the next turn through state.
void CCashierClient::OnEvent(XLONG msg, XLONG window, XLONG control, XLONG) {
  CCashierWindow* w = state == END ? nullptr : FindWindow(window);
  const TGuiCtrl* e = w ? w->GetGuiCtrl(control) : nullptr;
  if (!e) return;
  const char* name = GetResName(control);
  const bool pressed = (msg == GUIMSG_RELEASED && e->type == XGUI_BUTTON) || msg == GUIMSG_SELECTED;
  if (pressed && name) {
    MainChunk();
    FirstItem();
    const bool isWindow = e->type == XGUI_BUTTON && FindSubChunk("Window", name);
    MainChunk();
    if (isWindow) {
      foreground = w;
      windowToCreate = control;
      state = RECREATE;
      return;
    }
    if (!HasScript(name)) return;
    scriptToRun = name;
    scriptWindow = window;
    state = RUN_SCRIPT;
    return;
  }
  if (msg == GUIMSG_SELECT && e->type == XGUI_COMBOBOX) {
    // Combo rows count from 1, the time frames, log rows and cards from 0.
    const XLONG row = e->control->GetSelected() - 1;
    if (timeFrameCombo.Is(window, control)) {
      // A readable time frame asks for the log on the next turn.
      if (TakeTimeFrame(row)) state = REQUEST_LOG;
    } else if (overviewCombo.Is(window, control)) {
      ShowLogRow(row);
    } else if (cardCombo.Is(window, control)) {
      ShowCard(row);
    }
    return;
  }
  if (msg == GUIMSG_CHANGED && window == AMOUNT_WINDOW && control == AMOUNT_CONTROL)
    AmountChanged(w);
}

void CCashierClient::AmountChanged(CDialog* dialog) {
  // strtod reads the leading number, so "12abc" is 12 and text with no number is 0, while "inf" or
  // "nan" count as over. An amount equal to the limit is over: with a limit of 500, "500" runs
  // OverSecuritLimit.
  const double amount = strtod(ControlText(dialog, AMOUNT_CONTROL), nullptr);
  // An amount that is no number cannot be below the limit.
  const bool over = !std::isfinite(amount) || amount >= securityAmount;
  RunScript(over ? "OverSecuritLimit" : "UnderSecuritLimit", dialog);
}

// Row counts only keyword items, from 0, as FillCombo listed them; strings 1 and 2 of that item
// are the day and month. A row out of range, negative included, gives a box and 0, and the cursor
// is back at the main chunk either way.
XLONG CCashierClient::TakeTimeFrame(XLONG row) {
  MainChunk();
  XLONG ok = 0;
  if (!EnterDataChunk() || (FirstItem(), !FindSubChunk("LogTimeFrame")) || !EnterChunk()) {
    Box("Cashier error", "Unable to find the log time frame info");
  } else {
    XLONG n = -1;
    for (XLONG more = ItemExists(); more; more = NextItem(0))
      if (ItemType() == 1 && ++n == row) break;
    if (n != row || !ItemExists()) {
      Box("Cashier error", "Unable to get a log time frame entry");
    } else if (!GetLong(1, &logDay) || !GetLong(2, &logMonth)) {
      Box("Cashier error", "Unable to get the day and/or month of a log time frame");
    } else {
      ok = 1;
    }
  }
  MainChunk();
  return ok;
}
