/*
 * Runs the client's part of creating a table as a state machine that the owner advances by calling
 * Handler once per turn. It sends a reserve request on the slot allocation node, loads the options
 * script and builds its dialog, and waits while the player picks. It then sends the chosen values
 * and watches the node's receive queue for the server's options answer. The dialog's callback only
 * records the pressed button through OnButton, and Handler acts on it on a later turn. Init must
 * come before Handler and SetOptionsFileName before the setup turn; cancellation and a received
 * answer return the state to reserve.
 */
#include "std/table/clientcreatetable.h"

#include <cstring>

#include "corvex/core/error.h"
#include "corvex/gui/control.h"
#include "corvex/gui/dialog.h"
#include "corvex/gui/resdata.h"
#include "corvex/gui/windowbase.h"
#include "corvex/gui/winctrl.h"
#include "std/table/clienttable.h"
#include "std/table/tablealloc.h"

namespace {

// Only button releases count; presses and other messages are ignored.
void OptionsCallback(XLONG msg, XLONG, XLONG control, XLONG, void* data) {
  if (msg == GUIMSG_RELEASED && data) static_cast<CClientCreateTable*>(data)->OnButton(control);
}

}  // namespace

CClientCreateTable::~CClientCreateTable() {
  CloseDialog();
  FreeOptionsFileName();
}

void CClientCreateTable::Init(XULONG user, CCommNode* node, CClientTableBase* owner) {
  userId = user;
  slotAllocNode = node;
  table = owner;
}

XLONG CClientCreateTable::SetOptionsFileName(const char* name) {
  FreeOptionsFileName();
  if (!name) return 0;
  optionsFile = TableNewArray<char>(static_cast<XLONG>(strlen(name) + 1));
  if (!optionsFile) return xErrorTxt("CClientCreateTable::SetOptionsFileName: No memory");
  memcpy(optionsFile, name, strlen(name) + 1);
  return 1;
}

void CClientCreateTable::FreeOptionsFileName() {
  delete[] optionsFile;
  optionsFile = nullptr;
}

void CClientCreateTable::CloseDialog() {
  if (dialog) {
    dialog->Destroy();
    delete dialog;
    dialog = nullptr;
  }
  delete res;
  res = nullptr;
}

// Outside the dialog state, and for buttons other than OK and Cancel, nothing changes; the new
// state is acted on by the next Handler turn.
void CClientCreateTable::OnButton(XLONG id) {
  if (state != STATE_DIALOG) return;
  if (id != BUTTON_OK && id != BUTTON_CANCEL) return;
  if (table) table->PlayButtonSound();
  state = id == BUTTON_OK ? STATE_SEND : STATE_CANCELLED;
}

XLONG CClientCreateTable::SendReserve() {
  if (!slotAllocNode->SendInit())
    return xErrorTxt("CClientCreateTable::Handler: Couldn't init send of reserve");
  CKCBL& doc = slotAllocNode->SendDocument();
  // The request is a Reserve item followed by an Id item carrying the user's id.
  const XLONG ok = doc.NewItem("Reserve", KEND) && doc.NewItem("Id", KLONG, userId, KEND);
  if (!ok) {
    // The send begun by SendInit is finished even when an item could not be added, and then the
    // failure is reported.
    slotAllocNode->SendKCBLPacket();
    return xErrorTxt("CClientCreateTable::Handler: KCBL failed");
  }
  if (!slotAllocNode->SendKCBLPacket())
    return xErrorTxt("CClientCreateTable::Handler: SendKCBL failed");
  return 1;
}

XLONG CClientCreateTable::SetupOptions() {
  if (!optionsFile) return xErrorTxt("CClientCreateTable::Handler: Options filename not set in creator class");
  res = TableNew<CResData>();
  // On a failure here, the partly built res and dialog stay set; the setup case of Handler frees
  // them through CloseDialog.
  if (!res || !res->Load(optionsFile)) return 0;
  dialog = TableNew<CDialog>();
  if (!dialog || !dialog->Create(res, DIALOG_ID, &OptionsCallback, 0, this)) return 0;
  return 1;
}

XLONG CClientCreateTable::SendOptions() {
  // Example: a value of 3 at 20000, with a group box, a check box and a button at 20001 to 20003,
  // gives two pairs, sent as OptionsAnswer 2 followed by two Cntrl items of id and value.
  const XLONG count = res->GetResValue(CONTROLS_VALUE);
  if (count <= 0 || count > MAX_CONTROLS)
    return xErrorTxt("CClientCreateTable::Handler: Couldn't get number of cntrls");
  // Group boxes send their selection, check boxes their state; other kinds nothing, so the
  // count sent is the number of pairs that follow.
  XLONG ids[MAX_CONTROLS], values[MAX_CONTROLS];
  XLONG pairs = 0;
  for (XLONG i = 1; i <= count; i++) {
    const XLONG id = res->GetResValue(CONTROLS_VALUE + i);
    // A missing id aborts the whole send, while an id with no control in the dialog is only
    // skipped.
    if (!id) return xErrorTxt("CClientCreateTable::Handler: Couldn't get cntrl id");
    TGuiCtrl* entry = dialog->GetGuiCtrl(id);
    if (!entry || !entry->control) continue;
    if (entry->type == XGUI_GROUPBOX)
      values[pairs] = entry->control->GetSelected();
    else if (entry->type == XGUI_CHECKBOX)
      values[pairs] = entry->control->GetState();
    else
      continue;
    ids[pairs++] = id;
  }
  if (!slotAllocNode->SendInit()) return xErrorTxt("CClientCreateTable::Handler: Send KCBL failed");
  CKCBL& doc = slotAllocNode->SendDocument();
  XLONG ok = doc.NewItem("OptionsAnswer", KLONG, pairs, KEND);
  for (XLONG i = 0; ok && i < pairs; i++)
    ok = doc.NewItem("Cntrl", KLONG, ids[i], KLONG, values[i], KEND);
  // The packet is sent even when an item failed, and either failure is reported.
  const XLONG sent = slotAllocNode->SendKCBLPacket();
  if (!ok || !sent) return xErrorTxt("CClientCreateTable::Handler: Send KCBL failed");
  // Disabling the dialog keeps the player from changing the options while the answer is awaited.
  dialog->Enable(0);
  return 1;
}

XLONG CClientCreateTable::WaitAnswer(XLONG& done, XLONG& refused) {
  // Snooping reads the first queued packet without taking it; with nothing queued, the turn just
  // ends.
  if (slotAllocNode->NumRecvQuePackets() == 0 || !slotAllocNode->SnoopRecvKCBLPacket()) return 1;
  CKCBL& doc = slotAllocNode->RecvDocument();
  doc.MainChunk();
  if (!doc.FirstItem() || !doc.GetKeyword() || strcmp(doc.GetKeyword(), "Options") != 0) {
    // A packet that is not the options answer is released from the snoop but left in the queue.
    slotAllocNode->SnoopFreeKCBL();
    return 1;
  }
  XLONG answer = 0;
  doc.FirstItem();
  // Answer stays 0 when the item is missing, which counts as a refusal below.
  doc.GetItem("Answer", KLONG, &answer, KEND);
  slotAllocNode->SnoopFreeKCBL();
  slotAllocNode->SnoopDeletePacket();
  done = 1;
  // Whatever the answer, the handshake ends here and the state returns to reserve for a later run.
  state = STATE_RESERVE;
  CloseDialog();
  if (answer == 1) {
    refused = 0;
    return 1;
  }
  refused = 1;
  xMessageBox("Options fault", "The options were incorrect\nPress OK to return to Main Menu", 0);
  return 1;
}

XLONG CClientCreateTable::Handler(XLONG& done, XLONG& refused) {
  // Both flags are cleared every turn, so they describe only the turn that set them.
  done = refused = 0;
  switch (state) {
    case STATE_RESERVE:
      // The state moves to setup before the send, so the next turn goes on to setup even after a
      // failed send.
      state = STATE_SETUP;
      if (!SendReserve()) return xErrorTxt("CClientCreateTable::Handler: Couldn't send reserve to server");
      return 1;
    case STATE_SETUP:
      if (!SetupOptions()) {
        CloseDialog();
        done = refused = 1;
        return xErrorTxt("CClientCreateTable::Handler: Couldn't setup options");
      }
      state = STATE_DIALOG;
      return 1;
    case STATE_DIALOG:
      return 1;
    case STATE_SEND:
      // The state is likewise set to wait before sending; a failed send ends the handshake as
      // refused.
      state = STATE_WAIT;
      if (!SendOptions()) {
        done = refused = 1;
        CloseDialog();
        return 0;
      }
      return 1;
    case STATE_WAIT:
      return WaitAnswer(done, refused);
    case STATE_CANCELLED:
    default:
      // Cancel ends as refused and resets the state, so the dialog can be run again.
      done = refused = 1;
      state = STATE_RESERVE;
      CloseDialog();
      return 1;
  }
}
