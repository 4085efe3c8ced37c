// The table selection window's turn: the list's reports, the lobby node's answers, and the
// window's states from browsing through the waits for the three requests.
#include "std/main/tablewindow.h"

#include <cstdio>

#include "corvex/comm/commnode.h"
#include "corvex/core/error.h"
#include "corvex/core/frameloop.h"
#include "corvex/core/globals.h"
#include "corvex/core/system.h"
#include "corvex/gfx/screens/screen.h"
#include "corvex/gui/dialog.h"
#include "corvex/gui/resdata.h"
#include "corvex/sound/sound.h"
#include "std/main/chatclient.h"
#include "std/main/clientui.h"
#include "std/main/dialogtext.h"
#include "std/main/lobbycontext.h"

namespace {

// String resource ids for the three wait texts, the help page address and the no-browser text.
constexpr XLONG kWaitCreate = 12000;
constexpr XLONG kWaitJoin = 12001;
constexpr XLONG kWaitRequest = 12002;
constexpr XLONG kHelpPage = 12003;
constexpr XLONG kNoBrowser = 12004;

}  // namespace

// Rounds up: 25 tables at 10 per room make 3 rooms. Gives 0 when tables per room is not set.
XLONG CTableWindow::Rooms() const {
  return tablesPerRoom > 0 ? (tables + tablesPerRoom - 1) / tablesPerRoom : 0;
}

void CTableWindow::Click() {
  if (effects && start.sound && start.click && start.sound->GetSample(start.click))
    start.sound->Play(start.click, XSND_NONE, 0, 255, 0, XSND_KEEP, 0);
}

void CTableWindow::OnWindow(XLONG msg, XLONG, XLONG control, XLONG, void* data) {
  CTableWindow* self = static_cast<CTableWindow*>(data);
  // The slider redraws the player list on any message; the other controls act only when released.
  if (control == USERS_SLIDER) {
    self->DrawPlayers();
    return;
  }
  if (msg != GUIMSG_RELEASED) return;
  if (control == USERS) {
    self->ToggleIgnoreAtMouse();
    return;
  }
  if (control >= FIRST_TABLE && control < FIRST_TABLE + MAX_ROOM_TABLES) {
    // Room 2 with 10 tables per room: its third button gives table 13.
    self->RequestTable((self->room - 1) * self->tablesPerRoom + control - FIRST_TABLE + 1);
  } else if (control == ROOM_NEXT || control == ROOM_BACK) {
    // A room change is only recorded here; Loop carries it out while browsing.
    self->pendingRoom = self->room + (control == ROOM_NEXT ? 1 : -1);
  } else if (control == LEAVE || control == CLOSE) {
    self->leave = 1;
  } else if (control == HELP) {
    const char* url = self->res->GetResString(kHelpPage);
    if (!url || !xShowURL(url)) {
      const char* words = self->res->GetResString(kNoBrowser);
      char text[1024];
      snprintf(text, sizeof(text), "%s %s", words ? words : "", url ? url : "");
      ShowMessageBox("Failed to find browser", text, 0);
    }
  } else {
    // Any other control gets no click sound.
    return;
  }
  self->Click();
}

void CTableWindow::OnDialog(XLONG msg, XLONG, XLONG control, XLONG, void* data) {
  CTableWindow* self = static_cast<CTableWindow*>(data);
  if (msg != GUIMSG_RELEASED) return;
  // 1 means OK and 2 means leave or close; Loop reads the value in REQUEST_OPEN and INFO_OPEN.
  if (control == OK) self->dialogClosed = 1;
  if (control == LEAVE || control == CLOSE) self->dialogClosed = 2;
  if (self->dialogClosed) self->Click();
}

void CTableWindow::TimerHandler(XULONG interval) {
  // The player list and status are refreshed every 1000 period, and every 3000 period the chat is
  // asked for "/users".
  if (interval == 1000) {
    TakePlayers();
    DrawPlayers();
    ShowStatus();
  }
  if (interval == 3000 && start.chat) start.chat->SendLine("/users", 1);
}

void CTableWindow::ShowWindow(XLONG on) {
  if (!window) return;
  if (on) {
    window->ShowWindow();
    if (CDialog* panel = Panel()) panel->ShowWindow();
    DrawTables();
  } else {
    window->HideWindow();
    if (CDialog* panel = Panel()) panel->HideWindow();
  }
}

void CTableWindow::StartWait(XLONG textId, const char* text, XLONG newState) {
  if (glb && glb->activeScreen) glb->activeScreen->SetScreenToPersistentGrey();
  xHandler();
  xHandler();
  ShowWindow(0);
  delete waitWindow;
  // Any earlier wait window is replaced; its text is `text` when given, otherwise string `textId`.
  waitWindow = NewDialog(res, WAIT_WINDOW, nullptr, nullptr);
  CopyControlText(waitWindow, WAIT_TEXT, text ? text : res->GetResString(textId));
  // turns counts Loop calls since this wait began and is compared with WAIT_LIMIT.
  turns = 0;
  state = newState;
}

void CTableWindow::EndWait() {
  delete waitWindow;
  waitWindow = nullptr;
}

void CTableWindow::ClickTable(XLONG table) {
  // Numbers outside 1 to 999, or beyond the list, give a message box instead of a request.
  if (table < 1 || table >= 1000 || table > tables) {
    ShowMessageBox("JoinTable failure", "The requested table is not available!", 0);
    return;
  }
  TTableEntry* entry = list.Entry(table);
  if (!entry) {
    xErrorTxt("Table doesn't exist");
    return;
  }
  requestedTable = table;
  // UNKNOWN: create it. Live and public: join. Live and private: join only when the player already
  // holds a seat, otherwise ask to be let in. CREATED and SETTINGS_ASKED tables do nothing.
  if (entry->status == TTableEntry::UNKNOWN) {
    request.CreateTable(table);
    StartWait(kWaitCreate, nullptr, WAIT_CREATED);
  } else if (entry->status == TTableEntry::LIVE && !entry->IsPrivate()) {
    request.JoinTable(table);
    StartWait(kWaitJoin, nullptr, WAIT_ANSWER);
  } else if (entry->status == TTableEntry::LIVE) {
    bool seated = false;
    for (XLONG s = 0; s < seats; s++)
      seated = seated || static_cast<XULONG>(entry->seatValue[s]) == start.userId;
    if (seated) {
      request.JoinTable(table);
      StartWait(kWaitJoin, nullptr, WAIT_ANSWER);
      return;
    }
    ShowWindow(0);
    delete dialog;
    dialog = NewDialog(res, REQUEST, OnDialog, this);
    dialogClosed = 0;
    // Without the dialog the table window comes back and the state stays as it was.
    if (!dialog) {
      ShowWindow(1);
      return;
    }
    if (CControlBase* edit = dialog->GetCtrl(REQUEST_TEXT)) dialog->SetFocus(edit);
    state = REQUEST_OPEN;
  }
}

void CTableWindow::ChangeRoom(XLONG to) {
  // Going back from room 1 opens the VIP room dialog; going past the last room is ignored.
  if (to < 1) {
    // There is no room before the first: the window explains.
    delete dialog;
    dialog = NewDialog(res, VIP_ROOM, OnDialog, this);
    dialogClosed = 0;
    if (dialog) {
      ShowWindow(0);
      state = INFO_OPEN;
    }
    return;
  }
  if (to > Rooms()) return;
  room = to;
  ShowRoom();
}

void CTableWindow::Declined(XLONG table) {
  // A refused join asks for the table's settings again so its entry gets refreshed.
  list.SendGetTableSettings(table);
  delete dialog;
  dialog = NewDialog(res, DECLINED, OnDialog, this);
  dialogClosed = 0;
  if (dialog) {
    state = INFO_OPEN;
  } else {
    ShowWindow(1);
    state = BROWSING;
  }
}

void CTableWindow::ReadBalance(CKCBL& doc) {
  double cash = 0;
  if (TakeBalanceCheck(doc, &cash)) {
    balance = cash;
    ShowBalance();
  }
}

void CTableWindow::Finish(XLONG creator) {
  doneFlag = 1;
  doneTable = request.RequestedTableId();
  doneCreator = creator;
}

// One turn of the window: pump the table list, read at most one lobby packet, advance the state,
// and report the outcome.
XLONG CTableWindow::Loop(XLONG* done, XULONG* tableId, XLONG* creator) {
  *done = 0;
  *tableId = 0;
  *creator = 0;
  if (!window) return 0;
  XLONG changed = 0;
  if (!list.Pump(&changed)) return xErrorTxt("Error in listener handler");
  if (changed) DrawTables();

  CCommNode* node = start.lobbyNode;
  CKCBL* in = nullptr;
  if (node && node->IsDataAvailable()) {
    if (node->RecvKCBLPacket()) {
      in = &node->RecvDocument();
      in->RestartMode(1);
      // Every received packet is checked for a balance, whatever the state.
      ReadBalance(*in);
    } else {
      ShowMessageBox("JoinTable Communication Error", "Unable to recv KCBL Packet on InfoNode", 0);
    }
  }
  XLONG arrived = 0, ok = 1;
  switch (state) {
    case BROWSING:
      // A pendingRoom of -1 means no room change is waiting.
      if (pendingRoom >= 0) ChangeRoom(pendingRoom);
      pendingRoom = -1;
      if (tableClicked) ClickTable(pendingTable);
      tableClicked = 0;
      // Leaving reports done with table 0 and no creator.
      if (leave || xDoUserWantToQuit()) {
        doneFlag = 1;
        doneTable = 0;
        doneCreator = 0;
      }
      break;
    case WAIT_CREATED:
    case WAIT_ANSWER:
    case WAIT_PENDING: {
      // A wait with no answer ends after WAIT_LIMIT turns, and the window comes back.
      if (++turns > WAIT_LIMIT) {
        EndWait();
        ShowWindow(1);
        state = BROWSING;
        break;
      }
      const char* item = state == WAIT_CREATED   ? "ProcessCreated"
                         : state == WAIT_ANSWER ? "RequestAnswer"
                                                : "RequestPending";
      // Without a packet, or when the packet holds a different answer, the wait goes on. A missing
      // "Answer" value sets ok to 0, so Loop returns 0 after freeing the packet.
      if (!in || !(ok = request.ReadAnswer(*in, item, &arrived)) || !arrived) break;
      const XLONG yes = request.AnswerFlag();
      // An accepted pending request is only a step: the same wait window now waits for
      // "RequestAnswer", with its turns restarted.
      if (state == WAIT_PENDING && yes) {
        CopyControlText(waitWindow, WAIT_TEXT, "Waiting for invite answer");
        turns = 0;
        state = WAIT_ANSWER;
        break;
      }
      EndWait();
      if (yes) {
        // creator is 1 only for a table this player created.
        Finish(state == WAIT_CREATED);
      } else if (state == WAIT_CREATED) {
        ShowWindow(1);
        state = BROWSING;
      } else {
        Declined(requestedTable);
      }
      break;
    }
    case REQUEST_OPEN:
      if (!dialogClosed) break;
      // OK with an empty text is treated like cancel.
      if (dialogClosed == 1 && *ControlText(dialog, REQUEST_TEXT)) {
        char text[CTableRequest::REQUEST_TEXT + 1];
        // The text is copied out before the dialog that holds it is deleted.
        snprintf(text, sizeof(text), "%s", ControlText(dialog, REQUEST_TEXT));
        delete dialog;
        dialog = nullptr;
        request.RequestJoin(requestedTable, text);
        StartWait(kWaitRequest, nullptr, WAIT_PENDING);
      } else {
        delete dialog;
        dialog = nullptr;
        ShowWindow(1);
        state = BROWSING;
      }
      dialogClosed = 0;
      break;
    case INFO_OPEN:
      if (!dialogClosed) break;
      delete dialog;
      dialog = nullptr;
      dialogClosed = 0;
      ShowWindow(1);
      state = BROWSING;
      break;
    default:
      break;
  }
  // The packet is freed after the states have read it, whether they succeeded or not.
  if (in) node->RecvKCBLFree();
  if (!ok) return 0;
  // done, tableId and creator stay 0 until a request finishes or the player leaves.
  if (doneFlag) {
    *done = 1;
    *tableId = doneTable;
    *creator = doneCreator;
  }
  return 1;
}
