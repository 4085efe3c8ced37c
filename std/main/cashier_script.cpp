// The cashier's script commands. A script is a chunk of items, each a command (compared in any
// case) with its arguments; the commands are copied before they run, since opening a window moves
// the resource data's cursor.
#include "corvex/core/system.h"
#include "corvex/core/xstring.h"
#include "corvex/gui/control.h"
#include "corvex/gui/list.h"
#include "std/main/cashier.h"

namespace {

// Title of the error boxes the script commands show.
const char kScriptError[] = "Cashier error";

}  // namespace

// Runs every command in order with no stop on failure: a command that sets the state to END does
// not keep the rest from running.
void CCashierClient::RunCommands(const std::vector<TCommand>& commands, CDialog* from) {
  for (const TCommand& c : commands) Run(c, from);
}

// The comma expressions rewind to the first item before each search, and the cursor is put back at
// the main chunk whether or not the script is found.
XLONG CCashierClient::HasScript(const char* name) {
  MainChunk();
  const bool found = EnterDataChunk() && (FirstItem(), FindSubChunk("Scripts")) && EnterChunk() &&
                     (FirstItem(), FindSubChunk(name));
  MainChunk();
  return found ? 1 : 0;
}

// Appends the script's commands without clearing the vector. Keyword items become commands and
// their strings the arguments, null strings as empty; comments and other items are skipped. The
// cursor is back at the main chunk on every return.
XLONG CCashierClient::ReadScript(const char* name, std::vector<TCommand>* commands) {
  MainChunk();
  if (!EnterDataChunk() || (FirstItem(), !FindSubChunk("Scripts")) || !EnterChunk()) {
    MainChunk();
    Box("Cashier setup error", "Unable to find the script chunk");
    return 0;
  }
  FirstItem();
  if (!FindSubChunk(name) || !EnterChunk()) {
    MainChunk();
    Box("Cashier setup error", "Unable to find the script");
    return 0;
  }
  for (XLONG more = ItemExists(); more; more = NextItem(0)) {
    if (ItemType() != 1 || IsComment()) continue;
    // A null keyword gives an empty name, which Run reports as unknown.
    TCommand c{GetKeyword() ? GetKeyword() : "", {}};
    for (XLONG i = 0; i < GetNumStrings(); i++)
      c.args.emplace_back(GetString(i) ? GetString(i) : "");
    commands->push_back(std::move(c));
  }
  MainChunk();
  return 1;
}

XLONG CCashierClient::RunScript(const char* name, CDialog* from) {
  std::vector<TCommand> commands;
  // Only a missing script fails; the commands' own results are not returned.
  if (!ReadScript(name, &commands)) return 0;
  RunCommands(commands, from);
  return 1;
}

// Each name is compared in any case, the first match in this order winning; anything else shows
// its name in a box.
void CCashierClient::Run(const TCommand& c, CDialog* from) {
  const char* n = c.name.c_str();
  const auto is = [n](const char* word) { return xStricmp(n, word) == 0; };
  if (is("Windows")) {
    OpenWindows(c.args);
  } else if (is("RecreateWindow")) {
    RecreateWindow(c.args, from);
  } else if (is("SelectComboCtrl")) {
    SelectCombo(c.args);
  } else if (is("Quit")) {
    // Quit, like a failed request, only sets the state, so the later commands of the same script
    // still run.
    state = END;
  } else if (is("SendTransfer")) {
    if (!SendTransfer()) state = END;
  } else if (is("ShowUrl")) {
    if (c.args.empty() || c.args[0].empty())
      Box("Cashier errorr", "ShowUrl: Specified URL is NULL");
    else if (!xShowURL(c.args[0].c_str()))
      Box(kScriptError, "Unable to open the www browser");
  } else if (is("CloseWindows")) {
    CloseWindows(c.args);
  } else if (is("ShowMessage")) {
    ShowMessageText(c.args.empty() ? "" : c.args[0].c_str());
  } else if (is("Enable") || is("Show")) {
    SetControlStates(c.args, CS_NORMAL);
  } else if (is("Disable")) {
    SetControlStates(c.args, CS_DISABLED);
  } else if (is("Hide")) {
    SetControlStates(c.args, CS_HIDDEN);
  } else if (is("RemoveCreditcard")) {
    if (!SendRemoveCard(c.args)) state = END;
  } else if (is("NewTransfer")) {
    NewTransfer(c.args);
  } else if (is("OldTransfer")) {
    // Swapping means a second OldTransfer returns to the first.
    std::swap(current, previous);
  } else if (is("TextCode")) {
    SetTextCode(c.args);
  } else if (is("EnableWindows") || is("DisableWindows")) {
    EnableWindows(is("EnableWindows") ? 1 : 0);
  } else {
    Box("Unknow script command", n);
  }
}

// A window already open is brought to the front instead of being opened twice; an unknown name is
// reported and the others still open.
void CCashierClient::OpenWindows(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    XLONG id = 0;
    if (!GetResId(name.c_str(), &id)) {
      Box(kScriptError, "Script - Windows - Unknow window id");
      continue;
    }
    if (CCashierWindow* open = FindWindow(id)) {
      open->ToFront();
      continue;
    }
    OpenWindow(id);
  }
}

// A named window is rebuilt at once in its own slot with its values saved; a name that is unknown
// or not open does nothing.
void CCashierClient::RecreateWindow(const std::vector<std::string>& args, CDialog* from) {
  if (args.empty()) {
    // The window that ran the script, on the next turn.
    if (!from) return;
    foreground = from;
    windowToCreate = from->GetID();
    state = RECREATE;
    return;
  }
  XLONG id = 0;
  CCashierWindow* window = GetResId(args[0].c_str(), &id) ? FindWindow(id) : nullptr;
  if (window) Rebuild(window, id);
}

// The first entry whose text begins with the given text; a "*" in it ends the comparison one
// character early, so a final "*" matches any ending.
void CCashierClient::SelectCombo(const std::vector<std::string>& args) {
  if (args.size() < 2) {
    Box(kScriptError, "SelectComboCtrl needs a 2:st argument!");
    return;
  }
  CDialog* dialog = nullptr;
  XLONG id = 0;
  const TGuiCtrl* e = FindControl(args[0].c_str(), &dialog, &id) ? dialog->GetGuiCtrl(id) : nullptr;
  if (!e || e->type != XGUI_COMBOBOX) {
    Box(kScriptError, "SelectComboCtrl unable to find combobox!");
    return;
  }
  const std::string& text = args[1];
  size_t length = text.size();
  // For "Visa*" the length is 4, so any row beginning with "Visa" matches; the "*" need not be
  // last, since any "*" shortens the comparison by one.
  if (length && text.find('*') != std::string::npos) length--;
  auto* combo = static_cast<CCombobox*>(e->control);
  // Rows are numbered from 1; when none matches, the selection is left as it was.
  for (XLONG row = 1; row <= combo->Rows(); row++) {
    CControlBase* c = combo->RowAt(row);
    const char* rowText = c && c->GetTextBuffer(0) ? c->GetTextBuffer(0) : "";
    if (xStrncmp(rowText, text.c_str(), length) == 0) {
      combo->SetSelected(row);
      combo->Validate();
      return;
    }
  }
}

// With no names every slot is closed. Otherwise every window with a named id is closed, unknown
// names are skipped, and the windows left are redrawn, Redraw passing over empty slots.
void CCashierClient::CloseWindows(const std::vector<std::string>& names) {
  if (names.empty()) {
    for (XLONG slot = 0; slot < WINDOW_SLOTS; slot++) CloseWindow(slot);
    return;
  }
  for (const std::string& name : names) {
    XLONG id = 0;
    if (!GetResId(name.c_str(), &id)) continue;
    for (XLONG slot = 0; slot < WINDOW_SLOTS; slot++)
      if (windows[slot] && windows[slot]->GetID() == id) CloseWindow(slot);
  }
  for (CCashierWindow* w : windows) Redraw(w);
}

// Sets the state of the named control in each open window that has it; Validate makes the change
// show.
void CCashierClient::SetControlStates(const std::vector<std::string>& names, XLONG controlState) {
  for (const std::string& name : names) {
    XLONG id = 0;
    if (!GetResId(name.c_str(), &id)) continue;
    for (CCashierWindow* w : windows) {
      CControlBase* c = w ? w->GetCtrl(id) : nullptr;
      if (!c) continue;
      c->SetState(controlState);
      c->Validate();
    }
  }
}

// Makes the named transfer current, creating it if unknown, and keeps the one before as previous.
// Naming the current transfer changes nothing, so previous still points at the older one.
void CCashierClient::NewTransfer(const std::vector<std::string>& args) {
  if (args.empty() || args[0].empty()) {
    Box(kScriptError, "Corrupt \"New transfer\" command");
    return;
  }
  TCashierTransfer* t = const_cast<TCashierTransfer*>(FindTransfer(args[0].c_str()));
  if (!t) {
    auto made = std::make_unique<TCashierTransfer>();
    made->name = args[0];
    GetResId(args[0].c_str(), &made->windowId);
    t = made.get();
    transfers.push_back(std::move(made));
  }
  if (t == current) return;
  previous = current;
  current = t;
}

// Stores the code, then shows anew the open texts that use it.
void CCashierClient::SetTextCode(const std::vector<std::string>& args) {
  if (args.size() < 2) {
    Box(kScriptError, "Malformed textcode command");
    return;
  }
  AddTextCode(args[0].c_str(), args[1].c_str());
  ShowCodeAnew(args[0].c_str());
}

// Replacing in place keeps the first spelling of the name and the code's position; the position
// counts, since text expansion takes the first code whose name begins the text after a "%".
void CCashierClient::AddTextCode(const char* code, const char* text) {
  for (auto& c : codes)
    if (xStricmp(c.first.c_str(), code) == 0) {
      c.second = text;
      return;
    }
  codes.emplace_back(code, text);
}

void CCashierClient::EnableWindows(XLONG on) {
  for (CCashierWindow* w : windows)
    if (w) w->Enable(on);
}

void CCashierClient::ShowMessageText(const char* text) { Box("Cashier message", text); }

const TCashierTransfer* CCashierClient::CurrentTransfer() const { return current; }
const TCashierTransfer* CCashierClient::PreviousTransfer() const { return previous; }

// The first transfer whose name matches in any case; callers that change it cast away const.
const TCashierTransfer* CCashierClient::FindTransfer(const char* name) const {
  for (const auto& t : transfers)
    if (xStricmp(t->name.c_str(), name) == 0) return t.get();
  return nullptr;
}
