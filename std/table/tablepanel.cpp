// The table panel: its script, dialogs and values, the windows it shows and hides, the texts it
// writes and the messages of its dialogs. The chips and the user list are in tablepanel_chips.cpp
// and tablepanel_users.cpp.
#include "std/table/tablepanel.h"

#include <cstdio>

#include "corvex/core/error.h"
#include "corvex/core/frameloop.h"
#include "corvex/core/system.h"
#include "corvex/gfx/bitmap.h"
#include "corvex/core/xstring.h"
#include "corvex/gui/control.h"
#include "corvex/gui/dialog.h"
#include "corvex/gui/resdata.h"
#include "corvex/gui/selectcontrol.h"
#include "corvex/gui/slider.h"
#include "corvex/gui/winctrl.h"
#include "std/main/dialogtext.h"
#include "std/main/options.h"
#include "std/main/resvalues.h"
#include "std/table/clienttable.h"

namespace {

// The dialogs of the panel's own script, built with the panel's handler.
constexpr XLONG kPanelDialogs[] = {CTablePanel::DLG_USERS,     CTablePanel::DLG_CHIPS,
                                   CTablePanel::DLG_TABS,      CTablePanel::DLG_HELP,
                                   CTablePanel::DLG_BETS,      CTablePanel::DLG_OPTBUTTON,
                                   CTablePanel::DLG_QUIT,      CTablePanel::DLG_JOIN};

// The options of the tables live beside the table window's, under the same user chunk.
constexpr char kOptionsUser[] = "Zunk";

}  // namespace

// Starts from Exit, so a second Init frees the first one's dialogs, options and script. Each
// failure calls Exit again before returning 0, leaving the panel empty; the dialogs are built from
// res, chat needs its dialog in res, and the options load from res, hence this order.
XLONG CTablePanel::Init(CClientTableBase* owner, CResData* tableRes, TWinCallback callback,
                        const XLONG* extra, XLONG count) {
  Exit();
  table = owner;
  // The panel's script name comes from the table's resources; no resources or no such string fails
  // below.
  const char* script = tableRes ? tableRes->GetResString(STRING_SCRIPT) : nullptr;
  res = new CResData;
  if (!table || !script || !res || !res->Load(script)) {
    Exit();
    return xErrorTxt("CTablePanel::Init: Couldn't load panel resdata");
  }
  if (!ReadValues() || !BuildDialogs(tableRes, callback, extra, count) ||
      !chat.Create(res, DLG_CHAT, table->GetChatClient())) {
    Exit();
    return 0;
  }
  // These bitmaps are taken from res; Exit only clears the pointers before deleting res.
  lightBm = res->GetBm("panelLeftLow_LightBm");
  cleanBm = res->GetBm("panelLeftLow_CopyBm");
  stripBm = res->GetBm("panelLeftLowBm");
  if (!lightBm || !cleanBm || !stripBm) {
    Exit();
    return xErrorTxt("CTablePanel::Init: Couldn't get the chip light bitmaps");
  }
  // Without a chat the chat window shows its rows only.
  if (!table->GetChatClient()) {
    // Only y changes, to the script's CHATYDISABLED; x stays where the dialog was built.
    XLONG x = 0, y = 0;
    chat.GetDialog()->GetPos(x, y);
    chat.GetDialog()->SetPos(x, chatYDisabled);
  }
  // The players' part waits below, the bets stand up; the join box waits below the screen.
  if (CDialog* users = GetDialog(DLG_USERS)) {
    users->SetPos(switchDownX, switchDownY);
    // The wheel over the players' names scrolls them as over their bar.
    const TGuiCtrl* bar = users->GetGuiCtrl(ID_USER_SLIDER);
    // The wheel area is set only when the slider control really is of type XGUI_SLIDER, which the
    // cast below relies on.
    if (CControlBase* list = users->GetCtrl(ID_USER_LIST); list && bar && bar->type == XGUI_SLIDER) {
      CRect area;
      area.SetXYWH(list->x, list->y, list->width, list->height);
      static_cast<CSlider*>(bar->control)->SetWheelArea(area);
    }
  }
  if (CDialog* bets = GetDialog(DLG_BETS)) bets->SetPos(switchUpX, rightUpY);
  if (CDialog* join = GetDialog(DLG_JOIN)) {
    // joinX and joinY keep the place the script gives the box; it is parked at SCREEN_HEIGHT until
    // ShowJoinRequest slides it back there.
    join->GetPos(joinX, joinY);
    join->SetPos(joinX, SCREEN_HEIGHT);
  }
  options = new COptions;
  if (!options || !options->Load(res, table->GetGameCode(), kOptionsUser)) {
    Exit();
    return xErrorTxt("CTablePanel::Init: Couldn't load the options");
  }
  DisableChips();
  // The timer drives TimerHandler, which refreshes the user count every COUNT_MS.
  if (!AddTimer(COUNT_MS)) {
    Exit();
    return 0;
  }
  return 1;
}

// Reads the panel's numbers from the script's data chunk; the first missing name goes into the
// error text. TABLESPERROOM is optional, and any value under 1 falls back to
// DEFAULT_TABLES_PER_ROOM.
XLONG CTablePanel::ReadValues() {
  if (!res->EnterDataChunk())
    return xErrorTxt("CTablePanel::Init: Couldn't find datachunk in res script");
  struct TValue {
    const char* name;
    XLONG* values;
    XLONG count;
  } const values[] = {
      {"NUM_BITMAPS", &numBitmaps, 1},        {"CHATYDISABLED", &chatYDisabled, 1},
      {"CHIPLIGHTPOS", chipLightPos, 4 * CHIPS}, {"SWITCHDOWNX", &switchDownX, 1},
      {"SWITCHDOWNY", &switchDownY, 1},       {"SWITCHUPX", &switchUpX, 1},
      {"SWITCHUPY", &switchUpY, 1},           {"SWITCHFRAMES", &switchFrames, 1},
      {"PANELRIGHTUPY", &rightUpY, 1},        {"PANELOPTIONSY", &optionsY, 1},
  };
  const char* missing = nullptr;
  // Once missing is set, ReadDataLongs is no longer called, so the first missing name is the one
  // reported.
  for (const TValue& v : values)
    if (!missing && !ReadDataLongs(res, v.name, v.values, v.count)) missing = v.name;
  // A script without it groups the tables by six.
  if (!ReadDataLongs(res, "TABLESPERROOM", &tablesPerRoom, 1) || tablesPerRoom < 1)
    tablesPerRoom = DEFAULT_TABLES_PER_ROOM;
  // Left before any error return, so the script's cursor is never left inside the data chunk.
  res->ExitDataChunk();
  if (missing) return xErrorf("CTablePanel::Init: Couldn't get %s", missing);
  if (numBitmaps <= 0) return xErrorTxt("CTablePanel::Init: NUM_BITMAPS must not be 0");
  // At least one frame, so every window move has a step to take.
  if (switchFrames < 1) switchFrames = 1;
  return 1;
}

// A dialog is listed only when it was built, so the loops over dialogs never meet a null entry.
XLONG CTablePanel::AddDialog(CResData* from, XLONG id, TWinCallback callback, void* data) {
  CDialog* dialog = NewDialog(from, id, callback, data);
  if (!dialog) return 0;
  dialogs.push_back({id, dialog});
  return 1;
}

// The panel's dialogs come from its own script with Handler and the panel as data; the game's
// extra dialogs come from the table's resources with the game's callback and the table as data.
XLONG CTablePanel::BuildDialogs(CResData* tableRes, TWinCallback callback, const XLONG* extra,
                                XLONG count) {
  for (XLONG id : kPanelDialogs)
    if (!AddDialog(res, id, Handler, this)) return 0;
  // A negative count, or a positive count without a list, fails before any extra dialog is built.
  if (count < 0 || (count > 0 && !extra))
    return xErrorTxt("CTablePanel::Init: DialogList is invalid!!!");
  for (XLONG i = 0; i < count; i++)
    if (!AddDialog(tableRes, extra[i], callback, table))
      return xErrorTxt("CTablePanel::Init: Couldn't create optional dlg");
  return 1;
}

// Timers and pending moves end first; the options are saved before they are deleted, and res goes
// last, after the dialogs and bitmaps taken from it. Every field returns to its starting value, so
// Exit may run on an empty panel or twice.
void CTablePanel::Exit() {
  RemoveAllTimers();
  mover.Clear();
  if (options) {
    // An open options dialog's settings are taken in before saving, so they are not lost.
    if (options->GetDialog()) options->ApplyDialog();
    options->Save();
    options->Exit();
    delete options;
    options = nullptr;
  }
  chat.Destroy();
  for (SPanelDialog& d : dialogs) {
    d.dialog->Destroy();
    delete d.dialog;
  }
  dialogs.clear();
  delete userPicture;
  userPicture = nullptr;
  lightBm = cleanBm = stripBm = nullptr;
  delete res;
  res = nullptr;
  table = nullptr;
  selected = lit = 0;
  colourSet = -1;
  chipFaces = "chip";
  page = PAGE_BETS;
  users.clear();
  ignored.clear();
}

CDialog* CTablePanel::GetDialog(XLONG id) const {
  // The chat and options dialogs belong to their own objects and are not in dialogs, so they are
  // looked up apart; an unknown id gives null.
  if (id == DLG_CHAT) return chat.GetDialog();
  if (id == DLG_OPTIONS) return options ? options->GetDialog() : nullptr;
  for (const SPanelDialog& d : dialogs)
    if (d.id == id) return d.dialog;
  return nullptr;
}

CControlBase* CTablePanel::Control(XLONG dialog, XLONG id) const {
  CDialog* d = GetDialog(dialog);
  return d ? d->GetCtrl(id) : nullptr;
}

void CTablePanel::Hide() {
  for (SPanelDialog& d : dialogs) d.dialog->HideWindow();
  if (CDialog* c = chat.GetDialog()) c->HideWindow();
  if (options && options->GetDialog()) options->GetDialog()->HideWindow();
}

void CTablePanel::Show() {
  for (SPanelDialog& d : dialogs) d.dialog->ShowWindow();
  if (CDialog* c = chat.GetDialog()) c->ShowWindow();
  if (options && options->GetDialog()) options->GetDialog()->ShowWindow();
}

void CTablePanel::AddChatText(const char* line) { chat.AddLine(line); }

void CTablePanel::ShowCash(XDOUBLE amount) {
  // Large amounts are cut at the buffer, never written past it. Unpadded, so $5.00 reads as the
  // table's other amounts do, not "$ 5.00".
  CControlBase* c = Control(DLG_BETS, ID_CASH);
  const XLONG size = c ? c->GetTextBufferSize() : 0;
  char* buffer = c ? c->GetTextBuffer(0) : nullptr;
  if (!buffer || size <= 0) return;
  snprintf(buffer, static_cast<size_t>(size), "$%.2f", amount);
  c->Validate();
}

void CTablePanel::UpdateUserCount() {
  // TakeChatUsers refreshes users first, so the count below uses the current users.
  TakeChatUsers();
  CControlBase* c = Control(DLG_USERS, ID_USER_COUNT);
  const XLONG size = c ? c->GetTextBufferSize() : 0;
  char* buffer = c ? c->GetTextBuffer(0) : nullptr;
  if (table && buffer && size > 0) {
    // The last three digits of the table id give the table number n, and rooms hold tablesPerRoom
    // tables: id 2013 with 6 per room gives n 13, room (13 - 1) / 6 + 1 = 3, and "Table 3:13 Users
    // 5" for five users.
    const XLONG n = static_cast<XLONG>(table->GetTableId() % 1000);
    snprintf(buffer, static_cast<size_t>(size), "Table %ld:%ld Users %ld",
             static_cast<long>((n - 1) / tablesPerRoom + 1), static_cast<long>(n),
             static_cast<long>(users.size()));
    c->Validate();
  }
  DrawUserList();
}

void CTablePanel::ShowJoinRequest(const char* name, const char* reason) {
  CDialog* join = GetDialog(DLG_JOIN);
  if (!join) return;
  const char* asks = res->GetResString(STRING_JOIN);
  if (!asks) asks = "";
  if (!name) name = "";
  // The name and the words only together, never a name with its words cut off.
  if (CControlBase* c = join->GetCtrl(ID_JOIN_NAME)) {
    const XLONG size = c->GetTextBufferSize();
    // The sum is kept below size to leave room for the terminator: size 32 fits 31 characters;
    // longer text leaves the old text in place.
    if (static_cast<XLONG>(xStrlen(name) + xStrlen(asks)) < size) {
      snprintf(c->GetTextBuffer(0), static_cast<size_t>(size), "%s%s", name, asks);
      c->Validate();
    }
  }
  CopyControlText(join, ID_JOIN_REASON, reason);
  // The box slides from its parked place below the screen to the place the script gave it.
  MoveWindow(join, joinX, joinY);
}

XLONG CTablePanel::ShowURL(const char* address) {
  if (xShowURL(address)) return 1;
  char text[1024];
  // The message is the table's browser error text followed by the address, cut at 1024 bytes.
  snprintf(text, sizeof(text), "%s%s", table ? table->GetBrowserErrorText() : "",
           address ? address : "");
  xMessageBox("Failed to find browser", text, 0);
  return 0;
}

XLONG CTablePanel::MoveWindow(CDialog* window, XLONG x, XLONG y) {
  // A null window moves nothing and gives 0; switchFrames is passed to the mover.
  return window ? mover.MoveTo(window, x, y, switchFrames) : 0;
}

void CTablePanel::SwitchPanels(XLONG to) {
  // Any value other than PAGE_USERS shows the bets page. The page shown goes up to switchUp, the
  // other down to switchDown, and then the table hears of the switch.
  page = to == PAGE_USERS ? PAGE_USERS : PAGE_BETS;
  CDialog* up = GetDialog(page == PAGE_USERS ? DLG_USERS : DLG_BETS);
  CDialog* down = GetDialog(page == PAGE_USERS ? DLG_BETS : DLG_USERS);
  MoveWindow(up, switchUpX, switchUpY);
  MoveWindow(down, switchDownX, switchDownY);
  if (table) table->PanelSwitched();
}

XLONG CTablePanel::ToggleOptions() {
  if (!options) return 0;
  // With the dialog open: apply, save and close, then the music follows the new options; the
  // result is UpdateMusic's, or 1 without a table.
  if (options->GetDialog()) {
    options->ApplyDialog();
    options->Save();
    options->CloseDialog();
    return table ? table->UpdateMusic() : 1;
  }
  // Shown with Handler and the panel as data, so its check boxes reach the option branch of
  // Handler; then moved to optionsY, keeping its x.
  if (!options->ShowDialog(DLG_OPTIONS, 0, 0, Handler, 0, this)) return 0;
  CDialog* dialog = options->GetDialog();
  XLONG x = 0, y = 0;
  dialog->GetPos(x, y);
  dialog->SetPos(x, optionsY);
  return 1;
}

void CTablePanel::TimerHandler(XULONG) { UpdateUserCount(); }

void CTablePanel::OnRelease(XLONG window, XLONG control) {
  switch (window) {
    case DLG_CHIPS:
      if (control >= ID_CHIP1 && control < ID_CHIP1 + CHIPS) {
        // Chip numbers are 1-based: ID_CHIP1 + 2 is chip 3, priced chipValues[2]; a chip the
        // player can't afford is not selected.
        const XLONG chip = control - ID_CHIP1 + 1;
        if (table->HasEnoughMoney(chipValues[chip - 1])) SelectChip(chip);
      }
      break;
    case DLG_TABS:
      if (control == ID_TAB_BETS) SwitchPanels(PAGE_BETS);
      if (control == ID_TAB_USERS) {
        SwitchPanels(PAGE_USERS);
        // The users tab also refreshes the count and list at once instead of waiting for the
        // timer.
        UpdateUserCount();
      }
      break;
    case DLG_USERS:
      if (control == ID_USER_LIST) ToggleIgnoreAtMouse();
      break;
    case DLG_HELP:
      if (control == ID_HELP) ShowURL(table->GetHelpURL());
      break;
    case DLG_BETS:
      if (control == ID_FINAL_BET) {
        table->PlayButtonSound();
        table->BetTimeOut();
      }
      break;
    case DLG_OPTBUTTON:
      if (control == ID_OPTIONS) ToggleOptions();
      break;
    case DLG_QUIT:
      // The table's handler leaves the table on its next turn, as for a close request.
      if (control == ID_QUIT) xSetUserWantToQuit(1);
      break;
    case DLG_JOIN:
      if (control == ID_JOIN_YES || control == ID_JOIN_NO) {
        table->SendRequestAnswer(control == ID_JOIN_YES ? 1 : 0);
        // After the answer the box goes back below the screen to wait for the next request.
        MoveWindow(GetDialog(DLG_JOIN), joinX, SCREEN_HEIGHT);
      }
      break;
    default:
      break;
  }
}

// Static callback of every panel dialog and of the options dialog; data is the panel. After Exit
// the panel's table is null, so its messages are dropped here, which also lets OnRelease use table
// without checking.
void CTablePanel::Handler(XLONG msg, XLONG window, XLONG control, XLONG, void* data) {
  CTablePanel* self = static_cast<CTablePanel*>(data);
  if (!self || !self->table) return;
  if (msg == GUIMSG_RELEASED) self->OnRelease(window, control);
  // A check box tells its new state before it shows it: the option takes the state told.
  if ((msg == GUIMSG_SELECTED || msg == GUIMSG_UNSELECTED) && window == DLG_OPTIONS &&
      self->options && self->options->SetBool(control, msg == GUIMSG_SELECTED))
    self->table->UpdateMusic();
  // Moving the users' slider redraws the list at its new position.
  if (msg == GUIMSG_VALUE && window == DLG_USERS && control == ID_USER_SLIDER)
    self->DrawUserList();
}
