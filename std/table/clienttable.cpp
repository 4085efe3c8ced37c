// The client table base: set-up, the turn and its client states, and what the server's nodes
// bring.
#include "std/table/clienttable.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "corvex/comm/commclient.h"
#include "corvex/core/error.h"
#include "corvex/core/frameloop.h"
#include "corvex/core/globals.h"
#include "corvex/core/path.h"
#include "corvex/core/xstring.h"
#include "corvex/gui/dialog.h"
#include "corvex/gui/mouse.h"
#include "corvex/gui/resdata.h"
#include "corvex/gui/scrolltext.h"
#include "corvex/sound/sound.h"
#include "std/main/chatclient.h"
#include "std/main/options.h"
#include "std/table/clientcreatetable.h"
#include "std/table/playertag.h"
#include "std/table/tablealloc.h"
#include "std/table/tablepanel.h"
#include "std/table/tablesound.h"

namespace {

// The client tables of the process, so that the nodes' receive callbacks find their own.
constexpr int kMaxClientTables = 64;
CClientTableBase* clientTables[kMaxClientTables] = {};

// The keyword of the message's first item, or "".
const char* FirstKeyword(CKCBL& doc) {
  doc.MainChunk();
  if (!doc.FirstItem()) return "";
  const char* k = doc.GetKeyword();
  return k ? k : "";
}

bool Is(const char* a, const char* b) { return xStricmp(a, b) == 0; }

// Looks at the node's next message not looked at yet; one that does not read is dropped.
bool LookAtNext(CCommNode* node) {
  if (!node->SnoopIsDataAvailable()) return false;
  if (node->SnoopRecvKCBLPacket()) return true;
  node->SnoopDeletePacket();
  return false;
}

// The long value of item `name` after the cursor's item, searched from the first item.
bool Long(CKCBL& doc, const char* name, XLONG& value) {
  doc.MainChunk();
  doc.FirstItem();
  return doc.GetItem(name, KLONG, &value, KEND) != 0;
}

}  // namespace

void CClientTableBase::RegisterClient(bool on) {
  for (CClientTableBase*& slot : clientTables) {
    if (on ? slot == nullptr : slot == this) {
      slot = on ? this : nullptr;
      return;
    }
  }
}

CClientTableBase* CClientTableBase::TableOf(CCommNode* node, bool reconnect) {
  for (CClientTableBase* t : clientTables)
    if (t && (reconnect ? t->extraNode : t->tableNode) == node) return t;
  return nullptr;
}

CClientTableBase::CClientTableBase() { RegisterClient(true); }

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

void CClientTableBase::SetCommLog(XLONG flag) {
  commLog = flag;
  for (CCommNode* node : {playerNode, tableNode, slotStatusNode, slotAllocNode})
    if (node) node->SetLog(flag);
}

void CClientTableBase::FreeNames() {
  if (!names) return;
  for (XLONG i = 0; i < nameCount; i++) delete[] names[i];
  delete[] names;
  names = nullptr;
  nameCount = 0;
}

XLONG CClientTableBase::Init(XLONG isOnline, XLONG, XLONG) {
  const XLONG seats = GetNumSeats();
  tableNode->SetPacketCallbackRecv(&RecvTableNodeCallback);
  slotStatus = TableNewArray<XLONG>(seats);
  thinkBubbles = TableNewArray<XLONG>(seats);
  picIndexes = TableNewArray<XLONG>(seats);
  iconFlags = TableNewArray<XLONG>(seats);
  names = TableNewArray<char*>(seats);
  if (names) nameCount = seats;
  money = TableNewArray<XDOUBLE>(seats);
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
  const XLONG ok = ClientExit();
  FreePanel();
  if (chatClient) chatClient->ClearLists();
  return ok;
}

void CClientTableBase::RunChat() {
  if (!chatClient) return;
  chatClient->Ticker();
  while (char* line = chatClient->GetNewLine()) {
    AddChatLine(line);
    delete[] line;
  }
}

void CClientTableBase::FreePanel() {
  ticker.Stop();
  delete panel;
  panel = nullptr;
}

XLONG CClientTableBase::IsMine(XLONG seat) {
  CPlayerConnection* c = Seat(seat);
  return c && userId && c->userId == userId;
}

XLONG CClientTableBase::LoadScript(const char* path) {
  if (res) return 1;
  res = new CResData;
  if (res->Load(path)) return 1;
  delete res;
  res = nullptr;
  return 0;
}

void CClientTableBase::FreeScript() {
  if (res) res->Free();
  delete res;
  res = nullptr;
}

void CClientTableBase::LoadSamples(CTableSound& into, XLONG count) {
  for (XLONG i = 0; i < count; i++)
    if (const char* file = ResFile(10000 + i)) into.LoadSample(i, file);
}

const char* CClientTableBase::ResString(XLONG id) {
  const char* s = res ? res->GetResString(id) : nullptr;
  return s ? s : "";
}

const char* CClientTableBase::ResFile(XLONG id) {
  const char* s = res ? res->GetResString(id) : nullptr;
  // A name from the kit is a file of the installation, never one outside it.
  if (!s || !*s || !xCheckOutsidePath(s)) return nullptr;
  return s;
}

XLONG CClientTableBase::ClientInitScroll() {
  CDialog* bets = panel ? panel->GetDialog(CTablePanel::DLG_BETS) : nullptr;
  const TGuiCtrl* entry = bets ? bets->GetGuiCtrl(CTablePanel::ID_TICKER) : nullptr;
  if (!entry || entry->type != XGUI_SCROLLTEXT)
    return xErrorTxt("CClientTableBase::ClientInitScroll: Couldn't find the scroll text");
  return ticker.Start(static_cast<CScrollText*>(entry->control));
}

XLONG CClientTableBase::ClientExitScroll() {
  ticker.Stop();
  CDialog* bets = panel ? panel->GetDialog(CTablePanel::DLG_BETS) : nullptr;
  const TGuiCtrl* entry = bets ? bets->GetGuiCtrl(CTablePanel::ID_TICKER) : nullptr;
  if (entry && entry->type == XGUI_SCROLLTEXT) static_cast<CScrollText*>(entry->control)->Stop();
  return 1;
}

XLONG CClientTableBase::UpdateMusic() {
  COptions* options = panel ? panel->GetOptions() : nullptr;
  if (!options) return 1;
  XLONG music = 1;
  if (!options->GetBool(COptions::OPTION_MUSIC, &music)) music = 1;
  // On plays the table's tune whether it waits paused or stopped.
  if (sound) sound->MIDI_PlayOrPause(music);
  // An options file that cannot be written does not end the game.
  options->Save();
  return 1;
}

XLONG CClientTableBase::OpenTableTune() {
  const char* tune = ResFile(10700);
  if (sound && tune) sound->MIDI_OpenTune(tune, 0);
  return UpdateMusic();
}

XLONG CClientTableBase::GetTimeLeft() {
  if (timeOutFreeze) return totalShown;
  return CTableBase::GetTimeLeft();
}

bool CClientTableBase::ChunkAllowed(CCommNode*, XULONG id, XLONG) { return id == userId; }

XLONG CClientTableBase::OnPlayerMoney(XLONG) { return 1; }
XLONG CClientTableBase::OnPlayerIcon(XLONG) { return 1; }

XLONG CClientTableBase::ShowPlayerIcon(CPlayerTag* tag, XLONG seat) {
  return tag ? tag->SetIcon(GetIconFlags(seat), GetPicIndex(seat)) : 0;
}
XLONG CClientTableBase::HandleReserve(XLONG, XULONG, XLONG) { return 1; }

XLONG CClientTableBase::AddChatLine(const char* text) {
  if (chatClient && panel && panel->IsReady()) panel->AddChatText(text);
  return 1;
}

XLONG CClientTableBase::ShowServerLine(const char* text) {
  xStrncpy(lastServerMsg, text ? text : "", SERVER_MSG_TEXT);
  if (panel && panel->IsReady()) panel->AddChatText(lastServerMsg);
  return 1;
}

XLONG CClientTableBase::IsSeated() {
  for (XLONG i = 0; i < numConnections; i++)
    if (userId && playerConnections[i]->userId == userId) return 1;
  return 0;
}

XLONG CClientTableBase::IsPlaying() {
  if (reconnectUnderWay && reconnectStarted) return 0;
  for (XLONG i = 0; i < numConnections; i++) {
    const CPlayerConnection* c = playerConnections[i];
    if (userId && c->userId == userId && c->playing) return 1;
  }
  return 0;
}

XLONG CClientTableBase::GetMySlot(XLONG* mine) {
  XLONG last = -1;
  for (XLONG i = 0; i < numConnections; i++) {
    const bool own = userId && playerConnections[i]->userId == userId;
    if (mine) mine[i] = own ? 1 : 0;
    if (own) last = i;
  }
  return last;
}

XDOUBLE CClientTableBase::GetMyMoneyLeft() {
  const XLONG seat = GetMySlot();
  return (seat >= 0 ? money[seat] : 0.0) - GetMyBetTotal();
}

XLONG CClientTableBase::IsSlotStatusKnown() {
  for (XLONG i = 0; i < numConnections; i++)
    if (slotStatus[i] == -1) return 0;
  return 1;
}

// ---- The turn ----

XLONG CClientTableBase::ClientHandler() {
  if (xSessionEnding()) {
    // A logout or `kill`: the seat is given up as the leave request gives it up, whatever the
    // game would first ask of the player; a table only watched ends at once.
    if (joined)
      SendDeAllocateSlot();
    else if (!leaving)
      done = 1;
  } else if (xDoUserWantToQuit()) {
    if (joined) UserWantsToQuit();
    xSetUserWantToQuit(0);
  }
  if (!IsSeated()) ShowPendingServerMsg();
  if (messageClosed) CloseServerMsg();
  if (!tableNode) {
    ExitTable();
    return 0;
  }
  if (!animationId && !CheckTableNode()) return 0;
  RunChat();
  if (!CheckSlotAllocNode() || !CheckSlotStatusNode() || !CheckPlayerNode() || !Join() ||
      !RunSeatButtons())
    return 0;
  if (leaving) {
    if (!activeFlag) {
      SetActive(0);
      xHandler();
    }
    // The server has the request; offline at once, online once the link has written it.
    if (!hostConnection || hostConnection->IsFlushed()) done = 1;
  }
  if (!animationId) {
    if ((joined || creating) && timeDiffDone && !RunClientState()) return 0;
  } else if (!AnimHandler()) {
    return 0;
  }
  // A message nobody took is not left to block the node.
  if (slotAllocNode->IsDataAvailable())
    if (!slotAllocNode->SnoopDeletePacket())
      return xErrorTxt("CClientTableBase::ClientHandler: Couldn't discard pending packet");
  return 1;
}

XLONG CClientTableBase::RunClientState() {
  // A state change replayed before this user's first turn skips the start state; the table is
  // shown all the same, or it stays grey and blank.
  if (clientState != STATE_START && !started && !creating) {
    started = 1;
    if (!SetActive(1)) return 0;
  }
  switch (clientState) {
    case STATE_START: {
      if (!creating) {
        started = 1;
        clientState = STATE_WAIT_NEW_ROUND;
        return SetActive(1);
      }
      XLONG over = 0, refused = 0;
      const XLONG ok = tableCreator->Handler(over, refused);
      if (!ok || over) {
        creating = 0;
        if (!ok || refused) return SendDeAllocateSlot();
        started = 1;
        clientState = STATE_WAIT_NEW_ROUND;
        return SetActive(1);
      }
      return 1;
    }
    case STATE_WAIT_NEW_ROUND:
      return StateWaitNewRound();
    case STATE_BETTING: {
      if (!betsOpenedTold) {
        betsOpenedTold = 1;
        if (!BetsOpened()) return 0;
      }
      if (!CheckIncomingBetData())
        return xErrorTxt("CClientTableBase::ClientHandler: Couldn't check incoming bet data");
      if (IsPlaying() && !HandleBet())
        return xErrorTxt("CClientTableBase::ClientHandler: Couldn't handle bet");
      const XLONG left = GetTimeLeft();
      if (left >= 0) ShowTimeLeft(left);
      if (left <= 0 && !betSent) BetTimeOut();
      return 1;
    }
    case STATE_TABLE_INFO:
      if (!RecvTableInfo())
        return xErrorTxt("CClientTableBase::ClientHandler: Couldn't recieve table info");
      return 1;
    case STATE_GAME:
      return GameHandler();
    default:
      return 1;
  }
}

void CClientTableBase::LightChipMeeting(XDOUBLE minimum) {
  const XLONG lit = panel ? panel->GetSelectedChip() : 0;
  if (!lit || panel->GetChipValue(lit) >= minimum) return;
  for (XLONG chip = lit + 1; chip <= CTablePanel::CHIPS; chip++) {
    const XLONG value = panel->GetChipValue(chip);
    if (value >= minimum && HasEnoughMoney(value)) {
      panel->SelectChip(chip);
      return;
    }
  }
}

XLONG CClientTableBase::MouseBetSteps() {
  if (!glb || !glb->mouse) return 1;
  if (activeFlag != 2) {
    SkipPointerSteps();  // the table does not show yet: these clicks were meant for a dialog
    return 1;
  }
  TMouseStep steps[32];
  const XLONG n = glb->mouse->StepsSince(pointerSerial, steps, 32);
  for (XLONG i = 0; i < n; i++) {
    const bool foreign = steps[i].window && steps[i].window != TableWindow();
    if (!MouseBet(steps[i].x, steps[i].y, TableButtons(steps[i], foreign))) return 0;
  }
  XLONG x = 0, y = 0;
  char buttons = 0;
  glb->mouse->GetState(&x, &y, &buttons);
  foreignHeld &= buttons;
  return MouseBet(x, y, buttons & 3 & ~foreignHeld);
}

XLONG CClientTableBase::TableButtons(const TMouseStep& step, bool foreign) {
  // A press this soon after another window's click, at its place, is the second click of a
  // double click on that window (the OK that brought the table), not one on the table.
  constexpr XULONG kDoubleClickMs = 500;
  constexpr XLONG kDoubleClickRadius = 32;
  const XLONG held = step.held & 3;
  const XLONG went = held & ~pointerHeld;
  if (foreign)
    foreignHeld |= pointerHeld | held;
  else if (went && foreignUpSeen && step.time - foreignUp.time <= kDoubleClickMs &&
           std::abs(step.x - foreignUp.x) <= kDoubleClickRadius &&
           std::abs(step.y - foreignUp.y) <= kDoubleClickRadius)
    foreignHeld |= went;
  if (foreignHeld & pointerHeld & ~held) {
    foreignUp = step;
    foreignUpSeen = 1;
  }
  foreignHeld &= held;
  pointerHeld = held;
  return held & ~foreignHeld;
}

void CClientTableBase::SkipPointerSteps() {
  if (!glb || !glb->mouse) return;
  // Read, not dropped: a click another window took among them may have its second half still
  // to come.
  TMouseStep steps[32];
  const XLONG n = glb->mouse->StepsSince(pointerSerial, steps, 32);
  for (XLONG i = 0; i < n; i++)
    TableButtons(steps[i], steps[i].window && steps[i].window != TableWindow());
  XLONG x = 0, y = 0;
  char buttons = 0;
  glb->mouse->GetState(&x, &y, &buttons);
  foreignHeld = pointerHeld = buttons & 3;
}

XLONG CClientTableBase::StateWaitNewRound() {
  if (activeFlag) SetActive(1);
  if (!tableNode->IsDataAvailable()) return 1;
  if (!tableNode->RecvKCBLPacket())
    return xErrorTxt("CClientTableBase::ClientHandler: Couldn't receive the new round");
  CKCBL& doc = tableNode->RecvDocument();
  doc.MainChunk();
  const bool newRound = doc.FirstItem() && doc.GetString(0) && Is(doc.GetString(0), "NewRound");
  if (!newRound) {
    tableNode->RecvKCBLFree();
    return 1;
  }
  XLONG timeOut = 0, serverTime = 0;
  if (!Long(doc, "TimeOut", timeOut)) {
    tableNode->RecvKCBLFree();
    return xErrorTxt("CClientTableBase::ClientHandler: Couldn't extract timeout time in newround");
  }
  if (!Long(doc, "ServerTime", serverTime)) {
    tableNode->RecvKCBLFree();
    return xErrorTxt(
        "CClientTableBase::ClientHandler: Couldn't extract servertime time in newround");
  }
  tableNode->RecvKCBLFree();
  if (timeOut < 0 || timeOut > 24 * 3600) timeOut = 0;
  const XLONG total = timeOut * 1000;
  const XULONG passed = timeDiff ? timeDiff->GetTimeDiff(static_cast<XULONG>(serverTime)) : 0;
  const XLONG left = passed >= static_cast<XULONG>(total) ? 0 : total - static_cast<XLONG>(passed);
  SetTimeOut(left, total);
  SetTimeOutMeter(total, total - left);
  StartTimeOut();
  ZeroTable();
  betSent = 0;
  betsOpenedTold = 0;
  if (!ShowPendingServerMsg())
    return xErrorTxt("CClientTableBase::ClientHandler: Couldn't show servermsg dialog");
  return 1;
}

// ---- Table node ----

XLONG CClientTableBase::CheckTableNode() {
  if (!LookAtNext(tableNode)) return 1;
  CKCBL& doc = tableNode->RecvDocument();
  const char* first = FirstKeyword(doc);
  XLONG value = 0;
  bool taken = true;
  XLONG ok = 1;
  if (Is(first, "Hello")) {
    // This user's replay is over; nothing more to do with it here.
  } else if (Is(first, "ChangeGameState")) {
    if (doc.GetLong(0, &value)) {
      clientState = STATE_GAME;
      gameState = value;
    }
  } else if (Is(first, "ChangeClientState")) {
    if (doc.GetLong(0, &value) && value >= STATE_START && value <= STATE_GAME) clientState = value;
  } else if (Is(first, "ReconnectEnd")) {
    ok = HandleReconnectEndItem();
  } else if (Is(first, "PlayerSeats") && reconnectMode) {
    ok = HandlePlayerSeats();
  } else {
    taken = false;
  }
  if (taken) {
    tableNode->SnoopFreeKCBL();
    tableNode->SnoopDeletePacket();
  } else {
    tableNode->SnoopFreeKCBL();
  }
  return ok;
}

XLONG CClientTableBase::TakeGamePacket(bool commandsToGame) {
  CCommNode* node = tableNode;
  if (!node || !node->IsDataAvailable()) return 0;
  if (!node->RecvKCBLPacket()) return -1;
  CKCBL& doc = node->RecvDocument();
  doc.MainChunk();
  const char* first = doc.FirstItem() ? doc.GetKeyword() : "";
  // The base looks at one packet a turn; what reaches the game after it may still be the base's.
  XLONG value = 0;
  if (Is(first, "ChangeGameState") && doc.GetLong(0, &value)) {
    clientState = STATE_GAME;
    gameState = value;
  } else if (Is(first, "ChangeClientState") && doc.GetLong(0, &value)) {
    if (value >= STATE_START && value <= STATE_GAME) clientState = value;
  } else if (Is(first, "ReconnectEnd")) {
    node->RecvKCBLFree();
    return HandleReconnectEndItem() ? 0 : -1;
  } else if (!Is(first, "Hello") &&
             (commandsToGame || (!Is(first, "Command") && !Is(first, "PlayerSeats")))) {
    doc.MainChunk();
    doc.FirstItem();
    return 1;
  }
  node->RecvKCBLFree();
  return 0;
}

XLONG CClientTableBase::HandleReconnectEndItem() {
  if (reconnectEnded) return 1;
  reconnectEnded = 1;
  // The frozen time-out of a resumed table runs again.
  timeOutFreeze = 0;
  if (!HandleReconnectEnd()) return xErrorTxt("CClientTableBase::HandleReconnectEnd failed");
  if (glb && glb->activeScreen) {
    glb->activeScreen->SetFlipScreen(1);
    glb->activeScreen->SetSystemPalette();
  }
  delete extraNode;
  extraNode = nullptr;
  // Whether or not "ReconnectEnd" goes out, the table plays on.
  if (reconnectMode) SendIdItem("ReconnectEnd");
  return 1;
}

XLONG CClientTableBase::HandlePlayerSeats() {
  CKCBL& doc = tableNode->RecvDocument();
  doc.MainChunk();
  doc.FirstItem();
  bool any = false;
  for (XLONG i = 0; i < numConnections; i++) {
    if (!doc.NextItem(0) || !Is(doc.GetKeyword() ? doc.GetKeyword() : "", "S")) break;
    XLONG playing = 0, bet = 0, second = 0, user = 0;
    if (!doc.GetLong(0, &playing) || !doc.GetLong(1, &bet) || !doc.GetLong(2, &second) ||
        !doc.GetLong(3, &user))
      break;
    if (static_cast<XULONG>(user) != userId || !userId) continue;
    CPlayerConnection* c = playerConnections[i];
    if (c->userId != userId && !AllocateSlot(i, userId)) continue;
    c->playing = playing;
    c->betFlag = bet;
    c->secondSeat = second;
    any = true;
  }
  if (any) DisableSlotAllocButtons();
  return 1;
}

// ---- Slot-alloc and slot-status nodes ----

XLONG CClientTableBase::CheckSlotAllocNode() {
  CCommNode* node = slotAllocNode;
  if (!LookAtNext(node)) return 1;
  CKCBL& doc = node->RecvDocument();
  const char* first = FirstKeyword(doc);
  auto take = [node] {
    node->SnoopFreeKCBL();
    node->SnoopDeletePacket();
  };
  XLONG seat = -1, id = 0, answer = 0;
  XULONG chunkUser = 0;
  if (doc.ItemType() == 2) {
    if (!RecvEnterPrivatePlayerData(node, seat, chunkUser, "JoinRequest")) {
      take();
      return 1;
    }
    if (seat >= 0) {
      XLONG request = 0;
      const char* name = nullptr;
      const char* reason = nullptr;
      doc.FirstItem();
      if (doc.GetItem("RequestId", KLONG, &request, KEND) && doc.FindItem("Name"))
        name = doc.GetString(0);
      doc.FirstItem();
      if (doc.FindItem("Reason")) reason = doc.GetString(0);
      if (request > 0) {
        pendingJoinRequest = static_cast<XULONG>(request);
        xStrncpy(joinName, name ? name : "", sizeof(joinName) - 1);
        xStrncpy(joinReason, reason ? reason : "", sizeof(joinReason) - 1);
        if (panel && panel->IsReady()) panel->ShowJoinRequest(joinName, joinReason);
      }
    }
    take();
    return 1;
  }
  const bool dealloc = Is(first, "DeallocateSlot");
  const bool alloc = Is(first, "AllocateSlotAnswer");
  const bool reserve = Is(first, "ReserveSlotAnswer");
  if (!dealloc && !alloc && !reserve) {
    // Answers to this client's joining are the joining steps'; the rest goes at the turn's end.
    node->SnoopFreeKCBL();
    return 1;
  }
  if (!Long(doc, "Slot", seat)) {
    take();
    return xErrorTxt("CClientTableBase::CheckChangeState couldn't get slot");
  }
  if (!Long(doc, "Id", id)) {
    take();
    return xErrorTxt("CClientTableBase::CheckChangeState couldn't get id");
  }
  const XULONG who = static_cast<XULONG>(id);
  if (dealloc) {
    take();
    if (!IsSeat(seat)) return 1;
    DeallocateSlot(seat);
    return HandleDeallocate(seat, who);
  }
  if (!Long(doc, "Answer", answer)) {
    take();
    return xErrorTxt("CClientTableBase::CheckChangeState couldn't get answer");
  }
  take();
  XLONG passed = 0;
  if (answer == 1) {
    if (IsSeat(seat)) {
      if (alloc && !AllocateSlot(seat, who)) return 0;
      if (reserve) playerConnections[seat]->userId = 0;
      passed = who == userId ? 1 : 0;
    }
  } else if (IsSeat(seat) && who == userId) {
    passed = -1;
  }
  if (who == userId) lastSeatAnswer = passed;
  return alloc ? HandleAllocate(seat, who, passed) : HandleReserve(seat, who, passed);
}

XLONG CClientTableBase::CheckSlotStatusNode() {
  while (slotStatusNode->NumRecvQuePackets() > 0) {
    if (!slotStatusNode->RecvKCBLPacket()) continue;
    CKCBL& doc = slotStatusNode->RecvDocument();
    if (Is(FirstKeyword(doc), "SlotAllocStatus")) {
      for (XLONG i = 0; i < numConnections; i++) {
        XLONG status = 0;
        if (!doc.NextItem(0) || !doc.GetKeyword() || !Is(doc.GetKeyword(), "SlotStatus") ||
            !doc.GetLong(0, &status)) {
          slotStatusNode->RecvKCBLFree();
          return xErrorTxt("CClientTableBase::CheckAllocStatusData couldn't get slotstatus");
        }
        slotStatus[i] = status;
      }
    }
    slotStatusNode->RecvKCBLFree();
  }
  return 1;
}

// ---- Player node ----

XLONG CClientTableBase::CheckPlayerNode() {
  while (playerNode->NumRecvQuePackets() > 0) {
    if (!playerNode->RecvKCBLPacket()) continue;
    CKCBL& doc = playerNode->RecvDocument();
    XLONG ok = 1;
    if (Is(FirstKeyword(doc), "GameSpec")) {
      XLONG idle = 0;
      if (!Long(doc, "maxIdle", idle))
        ok = xErrorTxt(
            "CClientTableBase::CheckPlayerNode: Couldn't get max idle time in game "
            "sp"
            "ec packet");
      else
        maxIdle = idle;
      if (ok && !RecvGameSpecData())
        ok = xErrorTxt(
            "CClientTableBase::CheckPlayerNode: Couldn't parse game sp"
            "ec data");
    } else {
      doc.MainChunk();
      doc.FirstItem();
      XLONG seat = -1;
      XULONG user = 0;
      const bool chunk = doc.FindSubChunk("PrivatePlayerData", "PlNode") != 0;
      if (chunk) {
        ok = RecvEnterPrivatePlayerData(playerNode, seat, user, "PlNode");
        // Another user's data is not this client's.
        if (ok && seat >= 0) ok = ReadPlayerNodeMessage(doc);
      } else {
        doc.MainChunk();
        doc.FirstItem();
        ok = ReadPlayerNodeMessage(doc);
      }
    }
    playerNode->RecvKCBLFree();
    if (!ok) return 0;
  }
  return 1;
}

XLONG CClientTableBase::ReadPlayerNodeMessage(CKCBL& doc) {
  static const char kMoney[] = "CClientTableBase::CheckPlayerNode: Callback failed: Can't get "
                               "money on playernode";
  const char* first = doc.GetKeyword() ? doc.GetKeyword() : "";
  auto nextD = [&doc]() {
    return doc.NextItem(0) && doc.GetKeyword() && Is(doc.GetKeyword(), "D");
  };
  if (Is(first, "ServerMsg")) {
    const char* text = doc.GetString(0);
    char line[SERVER_MSG_TEXT + 1];
    xStrncpy(line, text ? text : "", SERVER_MSG_TEXT);
    return ShowServerLine(line);
  }
  // Every player's money goes to everyone at the table: a value that cannot be shown ends only
  // its own player's game; another player's is shown as 0 and noted.
  auto shown = [this](XLONG seat, bool read, XDOUBLE cash, XDOUBLE& value) {
    if (read && std::isfinite(cash) && cash >= 0) {
      value = cash;
      return true;
    }
    if (IsMine(seat)) return false;
    xErrorf("CClientTableBase::CheckPlayerNode: the money of seat %ld cannot be shown; 0 is shown",
            static_cast<long>(seat));
    value = 0.0;
    return true;
  };
  if (Is(first, "M")) {
    // Every amount is read before any is taken: a message refused changes nothing.
    XDOUBLE cash[64];
    if (numConnections > 64) return xErrorTxt(kMoney);
    bool items = true;
    for (XLONG i = 0; i < numConnections; i++) {
      items = items && nextD();
      XDOUBLE value = 0.0;
      const bool read = items && doc.GetDouble(0, &value);
      if (!shown(i, read, value, cash[i])) return xErrorTxt(kMoney);
    }
    for (XLONG i = 0; i < numConnections; i++) {
      if (!OnPlayerMoney(i)) return xErrorTxt(kMoney);
      money[i] = cash[i];
    }
    return 1;
  }
  if (Is(first, "MJ")) {
    XLONG seat = -1;
    XDOUBLE cash = 0;
    if (!nextD() || !doc.GetLong(0, &seat) || !IsSeat(seat)) return xErrorTxt(kMoney);
    XDOUBLE value = 0.0;
    const bool read = doc.GetDouble(1, &value) != 0;
    if (!shown(seat, read, value, cash)) return xErrorTxt(kMoney);
    if (!OnPlayerMoney(seat)) return xErrorTxt(kMoney);
    money[seat] = cash;
    return 1;
  }
  if (Is(first, "T") || Is(first, "PI")) {
    const bool bubbles = Is(first, "T");
    for (XLONG i = 0; i < numConnections; i++) {
      XLONG value = 0;
      if (!nextD() || !doc.GetLong(0, &value))
        return xErrorf("CClientTableBase::CheckPlayerNode: Couldn't read '%s'", first);
      if (bubbles)
        thinkBubbles[i] = value;
      else
        playerConnections[i]->userId = static_cast<XULONG>(value);
    }
    return 1;
  }
  if (Is(first, "IC")) {
    XLONG seat = -1, picture = 0, flags = 0;
    if (!nextD() || !doc.GetLong(0, &seat) || !doc.GetLong(1, &picture) ||
        !doc.GetLong(2, &flags) || !IsSeat(seat))
      return xErrorTxt("CClientTableBase::CheckPlayerNode: Couldn't read 'IC'");
    const char* name = doc.GetString(3);
    picIndexes[seat] = picture;
    iconFlags[seat] = flags;
    playerConnections[seat]->secondSeat = (flags & 4) ? 1 : 0;
    delete[] names[seat];
    names[seat] = TableNewArray<char>(CPlayerConnection::NAME_LENGTH + 1);
    if (names[seat]) xStrncpy(names[seat], name ? name : "", CPlayerConnection::NAME_LENGTH);
    return OnPlayerIcon(seat);
  }
  return 1;
}
