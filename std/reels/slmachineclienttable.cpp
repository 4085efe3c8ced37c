// The slot client table's set-up and take-down from "xrs/slot_main.xrs": the main dialog and
// the four machine windows, the parameters, the four sound sets, the background pictures and
// the machines with their scenes.
#include "std/reels/slmachineclienttable.h"

#include <cstdio>
#include <cstring>

#include "std/main/dialogtext.h"
#include "std/main/options.h"
#include "std/reels/slmachineservertable.h"
#include "std/reels/slotres.h"
#include "std/table/clientcreatetable.h"
#include "std/table/tablepanel.h"

namespace {
// This script is where ClientGUIInit loads the dialogs from, and its data chunk holds the values
// ClientGetParams reads.
constexpr const char* kScript = "xrs/slot_main.xrs";
// This resource string id gives the file name of the player-icon sheet.
constexpr XLONG kPlayerIconsString = 10400;
}  // namespace

CSlMachineClientTable::CSlMachineClientTable() = default;

// ClientExit nulls each pointer it deletes, so running it again from the destructor deletes none
// of them twice.
CSlMachineClientTable::~CSlMachineClientTable() { ClientExit(); }

const char* CSlMachineClientTable::GetHelpURL() { return ResString(10520); }
const char* CSlMachineClientTable::GetBrowserErrorText() { return ResString(10521); }

void CSlMachineClientTable::DialogCallback(XLONG msg, XLONG id, XLONG control, XLONG, void* data) {
  // The handle is pulled as it is taken: a drag down it ends wherever the pointer is let go.
  const XLONG wanted = control == CClientMachine::ID_HANDLE ? GUIMSG_PRESSED : GUIMSG_RELEASED;
  // data is the table passed to NewDialog. A message with null data is dropped.
  if (msg == wanted && data) static_cast<CSlMachineClientTable*>(data)->OnControl(id, control);
}

XLONG CSlMachineClientTable::CreatePlayerGame(XLONG seat, XULONG) { return ResetMachine(seat); }

// Leaving a seat resets its machine and, for a slot seat, also zeroes the money recorded as left
// there.
XLONG CSlMachineClientTable::DeletePlayerGame(XLONG seat) {
  ResetMachine(seat);
  if (IsSlotSeat(seat)) moneyLeft[seat] = 0.0;
  return 1;
}

XLONG CSlMachineClientTable::ResetMachine(XLONG seat) {
  if (CClientMachine* m = Machine(seat)) m->Reset();
  return 1;
}

// Every seat is reset first, and only the player's own machine is made active again. When
// GetMySlot is negative, no machine is activated.
XLONG CSlMachineClientTable::ZeroTable() {
  for (XLONG s = 0; s < SEATS; s++) ResetMachine(s);
  GreyFinalBet();
  const XLONG mine = GetMySlot();
  if (mine >= 0) {
    if (CClientMachine* m = Machine(mine)) m->SetActive(1);
  }
  return 1;
}

XLONG CSlMachineClientTable::ClientInit() {
  // The background lives in the screen's persistent layer, under the windows.
  if (glb && glb->activeScreen) glb->activeScreen->SetPersistentMode(1);
  // The steps depend on this order: the script loaded here supplies the data chunk for
  // ClientGetParams, and the machines built below need the windows, sound sets and counter values
  // made earlier.
  if (!ClientGUIInit()) return xErrorTxt("CSlMachineClientTable::ClientInit: ClientGUIInit failed");
  if (!ClientGetParams())
    return xErrorTxt("CSlMachineClientTable::ClientInit: ClientGetParams failed");
  if (!ClientInitSound())
    return xErrorTxt("CSlMachineClientTable::ClientInit: ClientInitSound failed");
  if (!ClientLoadBitmaps())
    return xErrorTxt("CSlMachineClientTable::ClientInit: ClientLoadBitmaps failed");
  for (XLONG s = 0; s < SEATS; s++) {
    machines[s] = std::make_unique<CClientMachine>();
    // A failed machine Init returns 0 with no text. The machines already built stay in place for
    // ClientExit to release.
    if (!machines[s]->Init(this, s, res, windows[s], &sounds[s])) return 0;
    counters[s].Init(this, windows[s], jpSteps, jpUpdate, jpScroll);
  }
  if (panel && !panel->IsReady()) {
    if (!panel->Init(this, res))
      return xErrorTxt("CSlMachineClientTable::ClientInit: panel init failed");
    // The chips stand for the insert choices; their buttons follow the money left here.
    panel->SetChipValues(0, 1, 5, 20, 1000000);
    panel->SetChipFaces(CTablePanel::MACHINE_CHIPS);
    if (!panel->SetChipColour(0))
      return xErrorTxt("CSlMachineClientTable::ClientInit: the chips' bitmaps are missing");
  }
  GreyFinalBet();
  // The insert choice starts at the script's default chip, which ClientGetParams has already kept
  // within range.
  insertChoice = defaultChip;
  if (tableCreator) {
    tableCreator->SetOptionsFileName("./xrs/slot_options.xrs");
    // The entry tells the table whether it creates only after this set-up.
    optionsDefault.Start(this);
  }
  if (!LayoutWindows()) return 0;
  for (XLONG s = 0; s < SEATS; s++) machines[s]->GetScene().GetPaytable().RestartIdle();
  UpdatePlayers();
  return 1;
}

void COptionsDefault::Start(CSlMachineClientTable* owner) {
  table = owner;
  // TimerHandler removes the timer once it has set the default or found the table joined. It
  // leaves the timer in place while the coin-value control does not exist yet.
  AddTimer(20);
}

void COptionsDefault::TimerHandler(XULONG) {
  CClientCreateTable* creator = table ? table->GetTableCreator() : nullptr;
  // With no creator, or once the table is joined, no default is needed and the timer stops.
  if (!creator || table->IsJoined()) {
    RemoveAllTimers();
    return;
  }
  CDialog* options = creator->GetDialog();
  CControlBase* coins =
      options ? options->GetCtrl(CSlMachineServerTable::COIN_VALUE_CONTROL) : nullptr;
  if (!coins) return;
  // Only an unselected coin value (-1) is set to the first option, so a choice the user already
  // made is kept.
  if (coins->GetSelected() == -1)
    coins->SetSelected(CSlMachineServerTable::FIRST_COIN_VALUE_OPTION);
  RemoveAllTimers();
}

XLONG CSlMachineClientTable::ClientGUIInit() {
  if (!LoadScript(kScript))
    return xErrorTxt("CSlMachineClientTable::ClientGUIInit: Couldn't load res");
  mainDialog = NewDialog(res, MAIN_DIALOG, &DialogCallback, this);
  if (!mainDialog) {
    dprintf("REELSCLIENT: Error in setting up the new slotwindow dialogs!\n");
    return xErrorTxt("REELSCLIENT: Error in setting up the new slotwindow dialogs!\n");
  }
  for (XLONG s = 0; s < SEATS; s++) {
    windows[s] = NewDialog(res, FIRST_WINDOW, &DialogCallback, this);
    if (!windows[s]) {
      dprintf("REELSCLIENT: Error: Could not allocate slotwindows in ClientGUIinit!\n");
      return xErrorTxt("REELSCLIENT: Error: Could not allocate slotwindows in ClientGUIinit!\n");
    }
    // One window of the script, made once per seat.
    windows[s]->SetID(FIRST_WINDOW + s);
    windows[s]->HideWindow();
    for (XLONG id : {157, 158, 150, 151, 152, 159, 190}) ::EnableControl(windows[s], id, 0);
    ::ShowControl(windows[s], ID_CLOSE_MJ, 0);
    // The fireworks' controls show nothing until a jackpot.
    for (XLONG id = CSlotScreen::ID_FIREWORK1; id < CSlotScreen::ID_FIREWORK1 + 3; id++)
      ::ShowControl(windows[s], id, 0);
  }
  return 1;
}

XLONG CSlMachineClientTable::ClientGetParams() {
  if (!res->EnterDataChunk()) return xErrorTxt("Couldn't find datachunk in res script");
  // Each key gives how many longs it fills at out and the text reported when it is missing.
  struct TKey {
    const char* key;
    XLONG* out;
    XLONG n;
    const char* failure;
  };
  XLONG delays[3] = {-1, -1, -1};
  const TKey keys[] = {
      {"PANEL_ANIMFRAMES", &panelFrames, 1, "Couldn't get panel anim frames"},
      {"CoinValueSign", signPos, 2, "Couldn't find Coinvalue sign cordinates"},
      {"Left_Slot_Position", slotPos[1], 2, "Couldn't find left machine cordinates"},
      {"Right_Slot_Position", slotPos[2], 2, "Couldn't find right machine cordinates"},
      {"Middle_Slot_Position", slotPos[0], 2, "Couldn't find middle machine cordinates"},
      {"Left_Slot_Size", slotSize[1], 2, "Couldn't find left machine size"},
      {"Right_Slot_Size", slotSize[2], 2, "Couldn't find right machine size"},
      {"Middle_Slot_Size", slotSize[0], 2, "Couldn't find middle machine size"},
      {"DefaultChip", &defaultChip, 1, "Couldn't find data on default chip"},
      {"TimerDelays", delays, 3, "Couldn't find info on the random parrot in the resource file!\n"},
      {"Window_Positions", windowPos, 8,
       "Couldn't find info on the dialog window positions in the resource file!\n"},
      {"PLAYERICONS_WIDTH", &iconWidth, 1, "Couldn't find picture width"},
      {"PLAYERICONS_HEIGHT", &iconHeight, 1, "Couldn't find picture height"},
      {"PLAYERICONS_MALE", &iconsMale, 1, "Couldn't find picture number of male pictures"},
      {"PLAYERICONS_FEMALE", &iconsFemale, 1, "Couldn't find picture number of female pictures"},
      {"JPCounterSteps", &jpSteps, 1,
       "CSlMachineClientTable::ClientInit(), unable to init jackpot counter!"},
      {"ServerUpdateInterval", &jpUpdate, 1,
       "CSlMachineClientTable::ClientInit(), unable to init jackpot counter!"},
      {"JPscrollInterval", &jpScroll, 1,
       "CSlMachineClientTable::ClientInit(), unable to init jackpot counter!"},
  };
  // The first key that fails ends the read, after leaving the data chunk.
  for (const TKey& k : keys) {
    if (!xSlotReadLongs(*res, k.key, k.out, k.n)) {
      res->ExitDataChunk();
      return xErrorTxt(k.failure);
    }
  }
  if (!res->ExitDataChunk()) return xErrorTxt("Couldn't exit data chunk");
  // A -1 left in the delays or the window positions is only logged, and set-up goes on.
  if (delays[0] == -1 || delays[1] == -1)
    dprintf("REELSCLIENT: Error: Could not get the temporary randomparrot vars from res!\n");
  for (XLONG v : windowPos)
    if (v == -1)
      dprintf("REELSCLIENT: Error: Could not get the temporary window position vars from res!\n");
  // Non-positive delays fall back to a base of 5000 and a range of 0. For example, TimerDelays of
  // -1 and 300 give base 5000 and range 300.
  idleBase = delays[0] > 0 ? delays[0] : 5000;
  idleRange = delays[1] > 0 ? delays[1] : 0;
  // Fewer than one step would divide by zero.
  if (jpSteps < 1) jpSteps = 1;
  if (jpUpdate < 1) jpUpdate = 1;
  if (jpScroll < 1) jpScroll = 1;
  // A default chip outside INSERT_QUARTER..INSERT_NONE falls back to INSERT_QUARTER.
  if (defaultChip < INSERT_QUARTER || defaultChip > INSERT_NONE) defaultChip = INSERT_QUARTER;
  const char* sheet = ResFile(kPlayerIconsString);
  // The sheet is allocated before its name is checked, so even a failed load leaves iconSheet for
  // ClientExit to delete.
  iconSheet = new CBitmap;
  if (!sheet || !iconSheet->Load(sheet, 0))
    return xErrorTxt("CSlMachineClientTable::ClientGetParams: Couldn't load playericons");
  if (glb && glb->activeScreen) glb->activeScreen->MakeScreenFormat(iconSheet, 0);
  return 1;
}

XLONG CSlMachineClientTable::ClientInitSound() {
  for (XLONG s = 0; s < SEATS; s++) {
    if (!sound) continue;  // no mixer: the table plays silent
    if (!sounds[s].Init(sound, SOUNDS)) return 0;
    LoadSamples(sounds[s], SOUNDS);
    sounds[s].SetSoundOn(1);
  }
  PanSounds();
  return 1;
}

XLONG CSlMachineClientTable::ClientExitSound() {
  for (CTableSound& s : sounds) s.Exit();
  return 1;
}

XLONG CSlMachineClientTable::ClientLoadBitmaps() {
  // The five background pictures come from resource ids 10500 to 10504. The first one that fails
  // to load stops set-up before AssembleBackBuffer runs.
  for (XLONG i = 0; i < 5; i++) {
    const char* file = ResFile(10500 + i);
    pictures[i] = new CBitmap;
    if (!file || !pictures[i]->Load(file, 0)) {
      dprintf("REELSCLIENT: AssembleBackBuffer: Error in bitmap pointers!\n");
      return xErrorTxt("REELSCLIENT: AssembleBackBuffer: Error in bitmap pointers!\n");
    }
    if (glb && glb->activeScreen) glb->activeScreen->MakeScreenFormat(pictures[i], 0);
  }
  return AssembleBackBuffer();
}

XLONG CSlMachineClientTable::ClientUnLoadBitmaps() {
  // Each picture and the background are nulled after delete, so a second take-down frees nothing
  // twice.
  for (CBitmap*& p : pictures) {
    delete p;
    p = nullptr;
  }
  delete background;
  background = nullptr;
  return 1;
}

XLONG CSlMachineClientTable::ClientGuiExit() {
  for (CPlayerTag*& t : tags) {
    delete t;
    t = nullptr;
  }
  for (XLONG s = 0; s < SEATS; s++) {
    // Each seat's counter timers are removed before its machine and window are released.
    counters[s].RemoveAllTimers();
    machines[s].reset();
    delete windows[s];
    windows[s] = nullptr;
    delete scratch[s];
    scratch[s] = nullptr;
  }
  delete mainDialog;
  mainDialog = nullptr;
  // The script is freed last, after every dialog that was made from it.
  FreeScript();
  return 1;
}

XLONG CSlMachineClientTable::ClientExit() {
  // The screen is greyed only when the table was active, a screen exists and the script is still
  // loaded.
  if (activeFlag && glb && glb->activeScreen && res) glb->activeScreen->SetScreenToPersistentGrey();
  if (sound) sound->MIDI_Stop();
  for (CTableSound& s : sounds) s.Stop(0);
  delete iconSheet;
  iconSheet = nullptr;
  // The GUI, which holds the machines built with pointers into the sound sets, goes before
  // ClientExitSound.
  ClientGuiExit();
  ClientExitSound();
  ClientUnLoadBitmaps();
  return 1;
}

XLONG CSlMachineClientTable::UpdateMusic() {
  CClientTableBase::UpdateMusic();
  COptions* options = panel ? panel->GetOptions() : nullptr;
  XLONG on = 1;
  // Sound stays on by default: a missing options object or a failed read of that option leaves on
  // at 1.
  if (options && !options->GetBool(420011, &on)) on = 1;
  for (CTableSound& s : sounds) s.SetSoundOn(on ? 1 : 0);
  return 1;
}

XLONG CSlMachineClientTable::PlayButtonSound() {
  // Nothing plays when the viewed seat is not a slot seat or has no machine.
  if (IsSlotSeat(view) && machines[view]) machines[view]->GetScene().PlaySound(6, 0);
  return 1;
}

XLONG CSlMachineClientTable::AddChatLine(const char* text) {
  // A null text is kept as an empty line. snprintf cuts anything longer than lastChatLine holds.
  snprintf(lastChatLine, sizeof lastChatLine, "%s", text ? text : "");
  CClientTableBase::AddChatLine(text);
  return 1;
}

XLONG CSlMachineClientTable::Say(XLONG stringId) {
  char line[300];
  // The line is cut at 299 characters plus the terminator, prefix included.
  snprintf(line, sizeof line, "<Casino> %s", ResString(stringId));
  snprintf(lastChatLine, sizeof lastChatLine, "%s", line);
  // The table's own words show in the chat window's rows even offline, without a chat.
  if (panel && panel->IsReady()) panel->AddChatText(line);
  return 1;
}

XLONG CSlMachineClientTable::UserWantsToQuit() {
  const XLONG mine = GetMySlot();
  // Quitting needs no machine, or zero credits plus coins bet. For example, 0 credits with 2 coins
  // bet gives 2, so the table answers with IDS_NO_QUIT instead.
  if (mine < 0 || !machines[mine] ||
      machines[mine]->GetCredits() + machines[mine]->GetCoinsBet() == 0)
    return SendDeAllocateSlot();
  return Say(IDS_NO_QUIT);
}

bool CSlMachineClientTable::ChunkAllowed(CCommNode* node, XULONG user, XLONG seat) {
  // Every seat's machine is shown: the table node's chunks are everyone's.
  return node == GetTableNode() || CClientTableBase::ChunkAllowed(node, user, seat);
}
