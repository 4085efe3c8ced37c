// The client table base: its set-up and teardown, and the list of the process's client tables
// that the nodes' receive callbacks find their own in.
#include "std/table/clienttable.h"

#include "corvex/core/error.h"
#include "corvex/core/xstring.h"
#include "corvex/gui/resdata.h"
#include "std/main/chatclient.h"
#include "std/table/clientcreatetable.h"
#include "std/table/tablealloc.h"
#include "std/table/tablepanel.h"

namespace {

// The client tables of the process, so that the nodes' receive callbacks find their own.
constexpr int kMaxClientTables = 64;
// A fixed table of 64 slots: once all are taken, RegisterClient leaves a new table out and TableOf
// never finds it.
CClientTableBase* clientTables[kMaxClientTables] = {};

}  // namespace

// Registering takes the first empty slot. Unregistering clears the slot that holds this table, and
// does nothing when there is none.
void CClientTableBase::RegisterClient(bool on) {
  for (CClientTableBase*& slot : clientTables) {
    if (on ? slot == nullptr : slot == this) {
      slot = on ? this : nullptr;
      return;
    }
  }
}

// On a reconnect the node is looked up among the extra nodes, otherwise among the table nodes; the
// first registered match wins.
CClientTableBase* CClientTableBase::TableOf(CCommNode* node, bool reconnect) {
  for (CClientTableBase* t : clientTables)
    if (t && (reconnect ? t->extraNode : t->tableNode) == node) return t;
  return nullptr;
}

// Each table stays registered from construction to destruction, so the callbacks can reach it for
// its whole life.
CClientTableBase::CClientTableBase() { RegisterClient(true); }

// The members that Exit frees are nulled there, so deleting them again here after an Exit deletes
// only null pointers.
CClientTableBase::~CClientTableBase() {
  RegisterClient(false);
  FreeScript();
  FreePanel();
  FreeHeld();
  FreeNames();
  delete[] slotStatus;
  delete[] thinkBubbles;
  delete[] picIndexes;
  delete[] iconFlags;
  delete[] money;
  delete tableCreator;
  delete timeDiff;
  delete extraNode;
  delete messageRes;
}

void CClientTableBase::SetUserName(const char* name) {
  xStrncpy(userName, name ? name : "", sizeof(userName) - 1);
}

// The flag is kept in commLog and passed to those of the four nodes that exist.
void CClientTableBase::SetCommLog(XLONG flag) {
  commLog = flag;
  for (CCommNode* node : {playerNode, tableNode, slotStatusNode, slotAllocNode})
    if (node) node->SetLog(flag);
}

void CClientTableBase::FreeNames() {
  if (!names) return;
  // names holds nameCount strings, each freed on its own before the array.
  for (XLONG i = 0; i < nameCount; i++) delete[] names[i];
  delete[] names;
  names = nullptr;
  nameCount = 0;
}

XLONG CClientTableBase::Init(XLONG isOnline, XLONG, XLONG) {
  // Every per-seat array is sized by GetNumSeats, which must therefore be ready before Init runs.
  const XLONG seats = GetNumSeats();
  tableNode->SetPacketCallbackRecv(&RecvTableNodeCallback);
  slotStatus = TableNewArray<XLONG>(seats);
  thinkBubbles = TableNewArray<XLONG>(seats);
  picIndexes = TableNewArray<XLONG>(seats);
  iconFlags = TableNewArray<XLONG>(seats);
  names = TableNewArray<char*>(seats);
  // nameCount is set only when the array exists, so FreeNames never walks an array that failed to
  // allocate.
  if (names) nameCount = seats;
  money = TableNewArray<XDOUBLE>(seats);
  // On a failure here, the arrays that did allocate stay in place until Exit or the destructor
  // frees them.
  if (!slotStatus || !thinkBubbles || !picIndexes || !iconFlags || !names || !money)
    return xErrorTxt("CClientTableBase::Init: No memory for the seats");
  for (XLONG i = 0; i < seats; i++) slotStatus[i] = -1;
  FreePanel();
  panel = TableNew<CTablePanel>();
  if (!panel) return xErrorTxt("CClientTableBase::Init: No memory for the panel");
  online = isOnline;
  tableNode->SetDebugSessionIndex(1);
  tableNode->SnoopSetSnooping(1);
  slotAllocNode->SnoopSetSnooping(1);
  // The creator is handed the user id and slotAllocNode now, so both must be set before Init.
  tableCreator = TableNew<CClientCreateTable>();
  if (!tableCreator) return xErrorTxt("CClientTableBase::Init: No memory for table creator");
  tableCreator->Init(userId, slotAllocNode, this);
  if (!ClientInit()) return xErrorTxt("CClientTableBase::Init: ClientInit failed");
  messageRes = TableNew<CResData>();
  if (!messageRes || !messageRes->Load("xrs/message.xrs")) {
    delete messageRes;
    messageRes = nullptr;
    return xErrorTxt("CClientTableBase::Init: Couldn't load message res");
  }
  DisableSlotAllocButtons();
  SetActive(0);
  return 1;
}

XLONG CClientTableBase::Exit() {
  CloseServerMsg();
  delete messageRes;
  messageRes = nullptr;
  delete tableCreator;
  tableCreator = nullptr;
  FreeNames();
  delete[] slotStatus;
  delete[] thinkBubbles;
  delete[] picIndexes;
  delete[] iconFlags;
  delete[] money;
  slotStatus = thinkBubbles = picIndexes = iconFlags = nullptr;
  money = nullptr;
  delete timeDiff;
  timeDiff = nullptr;
  delete extraNode;
  extraNode = nullptr;
  FreeHeld();
  // ClientExit runs while the panel still exists; the panel is freed only after it.
  const XLONG ok = ClientExit();
  FreePanel();
  if (chatClient) chatClient->ClearLists();
  return ok;
}

void CClientTableBase::FreePanel() {
  // The ticker is stopped before the panel is deleted, on each path that frees the panel, Init's
  // included.
  ticker.Stop();
  delete panel;
  panel = nullptr;
}
