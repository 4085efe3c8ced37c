// The video-poker client table's set-up and take-down: the main window, parameters, sounds,
// machines, bitmaps and player tags, from "xrs/drawpoker_main.xrs".
#include "std/drawpoker/drawpokerclienttable.h"

#include <cstdio>

#include "std/main/dialogtext.h"
#include "std/main/options.h"
#include "std/table/clientcreatetable.h"
#include "std/table/tablepanel.h"

namespace {
// ClientGUIInit loads this script into res; every resource, dialog and parameter read afterwards
// comes from it, and ClientGuiExit frees it last with FreeScript.
constexpr const char* kScript = "./xrs/drawpoker_main.xrs";
// ClientInit hands this script to the table creator before anything else is built.
constexpr const char* kOptionsScript = "./xrs/drawpoker_options.xrs";
// Player tags of the left, middle and right windows: bubble, icon, two tags, name, seat (none:
// "Play this machine" stands among the buttons, which the table enables itself). The name has its
// own control (180-182): the money control (175-177) is rewritten every frame, and shows and
// hides with the tag as its first further tag.
constexpr XLONG kTagControls[3][6] = {
    {145, 140, 175, 127, 180, 0}, {147, 142, 177, 129, 182, 0}, {146, 141, 176, 128, 181, 0}};
// The lamps of the main window: pay-table columns and rows, hold marks, credit, logo and idle
// lamps and the neighbours' arrows.
constexpr XLONG kLamps[] = {160, 161, 162, 163, 164, 165, 166, 167, 168, 169, 170, 171, 172, 187,
                            301, 302, 303, 304, 305, 311, 312, 313, 314, 315, 316, 317, 318, 319,
                            321, 322, 323, 324, 325, 328, 329, 331, 332, 333, 334, 335, 336, 337,
                            338, 339, 341, 342, 343, 344, 345, 346, 351, 352, 353};
}  // namespace

// ClientExit also runs on a table whose ClientInit stopped part way. The machines, tags, windows
// and bitmaps are each checked or nulled, so the parts never built are passed over.
CDrawpokerClientTable::~CDrawpokerClientTable() { ClientExit(); }

const char* CDrawpokerClientTable::GetHelpURL() { return ResString(10520); }
const char* CDrawpokerClientTable::GetBrowserErrorText() { return ResString(10521); }

// The order matters. The script must be loaded before the parameters are read. The parameters
// (slot positions, icon layout) must be read before the icons and the back buffer. The sounds must
// exist before the machines, which take a pointer to their seat's sound. A failing step returns
// the xErrorTxt result and leaves what was built to ClientExit.
XLONG CDrawpokerClientTable::ClientInit() {
  // The view starts on seat 1. AssembleBackBuffer compares it with 0 and SEATS - 1 to choose
  // machine or bush images for the side windows.
  view = 1;
  if (glb && glb->activeScreen) glb->activeScreen->SetPersistentMode(1);
  if (tableCreator) tableCreator->SetOptionsFileName(kOptionsScript);
  if (!ClientGUIInit())
    return xErrorTxt("CDrawpokerClientTable::ClientInit(), unable to init client GUI!");
  if (!ClientGetParams())
    return xErrorTxt("CDrawpokerClientTable::ClientInit(), unable to get client parameters!");
  if (!ClientInitSound())
    return xErrorTxt("CDrawpokerClientTable::ClientInit(), unable to init client sound!");
  // Every lamp starts out; the machines light theirs.
  for (XLONG id : kLamps) SetControlAppearance(id, 0);
  // Lamps were switched off just above, so whatever a machine lights while it sets up its screen
  // stays lit.
  if (!CreateMachines())
    return xErrorTxt("CDrawpokerClientTable::ClientInit(), unable to create machines!");
  if (!ClientLoadBitmaps())
    return xErrorTxt("CDrawpokerClientTable::ClientInit(), unable to load client bitmaps!");
  // Each machine is reset only after all of them and the bitmaps exist.
  for (XLONG s = 0; s < SEATS; s++) machines[s]->ResetMachine();
  DisableMachineControls();
  CTablePanel* panel = GetPanel();
  if (!panel || !panel->Init(this, res, &VideoPokerWinCallback))
    return xErrorTxt("CDrawpokerClientMachine::ClientInitScreen(), unable to init panel!");
  // The chips insert 0.25, 1, 5 and 20 dollars; the machine reads the selection, not the value.
  panel->SetChipValues(0, 1, 5, 20, 0);
  // With the chip values set just above, selecting index 1 makes the dollar chip the default.
  panel->SetChipFaces(CTablePanel::MACHINE_CHIPS);
  panel->SetChipColour(0);
  panel->SelectChip(1);
  ShowFinalBet();
  if (!ClientInitScroll())
    return xErrorTxt("CDrawpokerClientMachine::ClientInitScreen(), unable to init jackpot scrolls!");
  // Whatever played before the table (the lobby's song) stops; the join opens the tune.
  if (sound) sound->MIDI_Stop();
  for (XLONG s = 0; s < SEATS; s++) money[s] = -1.0;
  return 1;
}

// Every step runs even after an earlier one fails; ok only records the failure. The music stops
// before the sounds are exited, and the machines, which point at sounds[s], are destroyed before
// that.
XLONG CDrawpokerClientTable::ClientExit() {
  XLONG ok = 1;
  if (sound) sound->MIDI_Stop();
  ClientExitScroll();
  DestroyMachines();
  if (!ClientGuiExit()) ok = xErrorTxt("CDrawpokerClientTable::ClientExit(), unable to exit gui!");
  if (!ClientExitSound())
    ok = xErrorTxt("CDrawpokerClientTable::ClientExit(), unable to exit sound!");
  if (!ClientUnLoadBitmaps())
    ok = xErrorTxt("CDrawpokerClientTable::ClientExit(), unable to unload bitmaps!");
  return ok;
}

XLONG CDrawpokerClientTable::ClientGUIInit() {
  if (!LoadScript(kScript))
    return xErrorTxt("CDrawpokerClientTable::ClientGUIInit(), unable to find main res file!");
  // The buttons window is only created once the main window exists, and either one missing fails
  // the init. ClientGuiExit frees whichever of the two was made.
  mainWindow = NewDialog(res, MAIN_WINDOW, &VideoPokerWinCallback, this);
  if (mainWindow) buttonsWindow = NewDialog(res, BUTTONS_WINDOW, &VideoPokerWinCallback, this);
  if (!mainWindow || !buttonsWindow)
    return xErrorTxt("CDrawpokerClientTable::ClientGUIInit(), unable to create main window!");
  XLONG x = 0;
  // Only the vertical position of the buttons window is kept, in buttonsY; x is discarded.
  buttonsWindow->GetPos(x, buttonsY);
  return 1;
}

XLONG CDrawpokerClientTable::ClientGuiExit() {
  // The tags sit on controls of mainWindow, so they are deleted before the windows are destroyed.
  for (CPlayerTag*& t : tags) {
    delete t;
    t = nullptr;
  }
  for (CDialog** w : {&buttonsWindow, &mainWindow})
    if (*w) {
      (*w)->Destroy();
      delete *w;
      *w = nullptr;
    }
  delete iconSheet;
  iconSheet = nullptr;
  FreeScript();
  return 1;
}

// Each key is read with its count of longs into consecutive slots. For example,
// "Left_Slot_Position" fills slotPos[0][0] and slotPos[0][1]. Index 0 is the left window, 1 the
// middle and 2 the right, the order AssembleBackBuffer draws in. The first missing key or value
// ends the read with that key's text.
XLONG CDrawpokerClientTable::ReadParams() {
  struct SKey {
    const char* key;
    XLONG* out;
    XLONG count;
    const char* text;
  };
  const SKey keys[] = {
      {"PLAYERICONS_WIDTH", &iconLayout[0], 1, "Couldn't find picture width"},
      {"PLAYERICONS_HEIGHT", &iconLayout[1], 1, "Couldn't find picture height"},
      {"PLAYERICONS_MALE", &iconLayout[2], 1, "Couldn't find picture number of male pictures"},
      {"PLAYERICONS_FEMALE", &iconLayout[3], 1,
       "Couldn't find picture number of female pictures"},
      {"PANEL_ANIMFRAMES", &panelFrames, 1, "Couldn't get panel anim frames"},
      {"CoinValueSignPos", coinSignPos, 2, "Couldn't find Coinvalue sign cordinates"},
      {"Left_Slot_Position", slotPos[0], 2, "Couldn't find left machine cordinates"},
      {"Right_Slot_Position", slotPos[2], 2, "Couldn't find right machine cordinates"},
      {"Middle_Slot_Position", slotPos[1], 2, "Couldn't find middle machine cordinates"},
      {"Left_Slot_Size", slotSize[0], 2, "Couldn't find left machine size"},
      {"Right_Slot_Size", slotSize[2], 2, "Couldn't find right machine size"},
      {"Middle_Slot_Size", slotSize[1], 2, "Couldn't find middle machine size"},
      {"DefaultChip", &defaultChip, 1, "Couldn't find data on default chip"},
  };
  for (const SKey& k : keys) {
    // The search is rewound for each key, so the keys may appear in the script in any order.
    res->FirstItem();
    bool ok = res->FindItem(k.key) != 0;
    // The values are read by index within the found item, and reading stops at the first that
    // fails.
    for (XLONG i = 0; ok && i < k.count; i++) ok = res->GetLong(i, &k.out[i]);
    if (!ok) return xErrorTxt(k.text);
  }
  return 1;
}

XLONG CDrawpokerClientTable::ClientGetParams() {
  // The chunk is exited even when ReadParams failed, so res is never left inside the data chunk.
  // The icons are only built when both the read and the exit succeed.
  if (!res || !res->EnterDataChunk()) return xErrorTxt("Couldn't find datachunk in res script");
  const XLONG ok = ReadParams();
  if (!res->ExitDataChunk()) return xErrorTxt("Couldn't exit data chunk");
  if (!ok) return 0;
  return CreatePlayerIcons();
}

XLONG CDrawpokerClientTable::CreatePlayerIcons() {
  const char* sheet = ResFile(10400);
  // Any earlier sheet is freed first, so a repeated call does not leak. On a load failure the new,
  // unloaded sheet stays in iconSheet for ClientGuiExit to delete.
  delete iconSheet;
  iconSheet = new CBitmap;
  if (!sheet || !iconSheet->Load(sheet, 0))
    return xErrorTxt(
        "CDrawpokerClientTable::CreatePlayerIcons(), unable to init icon bitmaps!");
  if (glb && glb->activeScreen) glb->activeScreen->MakeScreenFormat(iconSheet, 0);
  TIconSheet layout;
  layout.cellWidth = iconLayout[0];
  layout.cellHeight = iconLayout[1];
  layout.firstRow = iconLayout[2];
  layout.secondRow = iconLayout[3];
  // Each of the WINDOWS tags is built on mainWindow from its own row of six controls in
  // kTagControls, all sharing the one icon sheet.
  for (XLONG w = 0; w < WINDOWS; w++)
    xNewPlayerTag(tags[w], mainWindow, kTagControls[w], iconSheet, layout);
  return 1;
}

XLONG CDrawpokerClientTable::ClientInitSound() {
  if (!sound) return 1;  // no mixer: the table plays silent
  for (XLONG s = 0; s < SEATS; s++) {
    // A seat whose sound fails to init stops the loop, and the later seats stay uninitialised.
    if (!sounds[s].Init(sound, SAMPLES)) return 0;
    LoadSamples(sounds[s], SAMPLES);
  }
  return UpdateMusic();
}

XLONG CDrawpokerClientTable::ClientExitSound() {
  for (CTableSound& s : sounds) s.Exit();
  return 1;
}

// Music defaults to on when there is no panel or no options, or when option 420011 is not found.
// Without a mixer every seat is silenced whatever the option says.
XLONG CDrawpokerClientTable::UpdateMusic() {
  XLONG on = 1;
  if (CTablePanel* p = GetPanel())
    if (COptions* o = p->GetOptions()) o->GetBool(420011, &on);
  for (CTableSound& s : sounds) s.SetSoundOn(sound ? on : 0);
  return CClientTableBase::UpdateMusic();
}

XLONG CDrawpokerClientTable::CreateMachines() {
  DestroyMachines();
  // The trailing () zeroes the pointers, so a DestroyMachines after a failure part way deletes
  // only the machines made so far.
  machines = new CDrawpokerClientMachine*[SEATS]();
  for (XLONG s = 0; s < SEATS; s++) {
    machines[s] = new CDrawpokerClientMachine(this, s, &sounds[s]);
    if (!machines[s]->ClientInitScreen(res)) {
      DestroyMachines();
      return xErrorTxt(
          "CDrawpokerClientTable::CreateMachines(), unable to init slotscreen in machine!");
    }
  }
  // The machines are placed only once all SEATS of them have screens.
  PlaceMachines();
  return 1;
}

void CDrawpokerClientTable::DestroyMachines() {
  if (!machines) return;
  for (XLONG s = 0; s < SEATS; s++) delete machines[s];
  delete[] machines;
  machines = nullptr;
}

// Each new bitmap replaces the old one only after it loads, so a failure keeps the earlier images.
// Those already swapped in stay for ClientUnLoadBitmaps to free.
XLONG CDrawpokerClientTable::ClientLoadBitmaps() {
  // Strings 10300-10304: the left, middle and right machine, then the left and right bush.
  CBitmap** targets[5] = {&machineBm[0], &machineBm[1], &machineBm[2], &bushBm[0], &bushBm[1]};
  for (XLONG i = 0; i < 5; i++) {
    const char* file = ResFile(10300 + i);
    CBitmap* b = new CBitmap;
    if (!file || !b->Load(file, 0)) {
      delete b;
      return xErrorf("CDrawpokerClientTable::ClientLoadBitmaps(), unable to load bitmap %d!",
                     static_cast<int>(10300 + i));
    }
    if (glb && glb->activeScreen) glb->activeScreen->MakeScreenFormat(b, 0);
    delete *targets[i];
    *targets[i] = b;
  }
  return AssembleBackBuffer();
}

XLONG CDrawpokerClientTable::ClientUnLoadBitmaps() {
  for (CBitmap*& b : machineBm) {
    delete b;
    b = nullptr;
  }
  for (CBitmap*& b : bushBm) {
    delete b;
    b = nullptr;
  }
  delete background;
  background = nullptr;
  return 1;
}

// The 800x600 buffer is made once, shaped like the middle machine, and later calls draw over it.
// Without a middle machine bitmap nothing is assembled and 0 is returned.
XLONG CDrawpokerClientTable::AssembleBackBuffer() {
  if (!machineBm[1]) return 0;
  if (!background) background = NewBitmapLike(machineBm[1], 800, 600);
  if (!background) return 0;
  // The neighbours' windows show a bush where the row of machines ends.
  CBitmap* const shown[WINDOWS] = {view > 0 ? machineBm[0] : bushBm[0], machineBm[1],
                                   view < SEATS - 1 ? machineBm[2] : bushBm[1]};
  for (XLONG w = 0; w < WINDOWS; w++)
    if (shown[w])
      background->Blt(shown[w], 0, 0, slotPos[w][0], slotPos[w][1], slotSize[w][0],
                      slotSize[w][1], 0, 0, 0);
  static const char* const kSigns[4] = {"Value_25Cent", "Value_50Cent", "Value_1Dollar",
                                        "Value_5Dollar"};
  // coinChoice 0 to 3 picks one of the four signs. Any other value, or a sign missing from res,
  // leaves the sign off without failing.
  if (coinChoice >= 0 && coinChoice < 4)
    if (CBitmap* sign = res ? res->GetBm(kSigns[coinChoice]) : nullptr)
      background->Blt(sign, 0, 0, coinSignPos[0], coinSignPos[1], sign->width, sign->height, 0,
                      0, 0);
  return 1;
}
