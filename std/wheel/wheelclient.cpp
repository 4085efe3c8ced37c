// The roulette client table's set-up and take-down: dialogs, the script's values, pictures,
// sounds, the ball and the seats' records, from "xrs/wheel_main.xrs".
#include "std/wheel/wheelclient.h"

#include <cstdio>
#include <cstring>

#include "std/main/dialogtext.h"
#include "std/main/options.h"
#include "std/table/clientcreatetable.h"
#include "std/table/tablepanel.h"
#include "std/wheel/wheeldata_internal.h"

namespace {
constexpr const char* kScript = "xrs/wheel_main.xrs";
constexpr XLONG kScreenHeight = 600;
}  // namespace

// Clear empties the current round only, so the previous bets and their total are zeroed here as
// well. A fresh seat then has previousBetTotal 0, which keeps Rebet greyed in UpdateBetButton and
// makes SetOldBet answer that there is no earlier bet.
SWheelSeat::SWheelSeat() {
  Clear();
  memset(previousBets, 0, sizeof previousBets);
  previousBetTotal = 0;
}

// The previous bets and previousBetTotal are left alone, so a seat cleared by CreatePlayerGame or
// DeletePlayerGame still keeps its last round for Rebet.
void SWheelSeat::Clear() {
  memset(bets, 0, sizeof bets);
  memset(winningTable, 0, sizeof winningTable);
  win = betTotal = countedStake = 0;
}

// BetTimeOut calls this after the final bet is sent, and only for a round with a nonzero total.
void SWheelSeat::Save() {
  memcpy(previousBets, bets, sizeof bets);
  previousBetTotal = betTotal;
}

// The saved total comes back with the bets, so betTotal matches the restored spots without summing
// them again.
void SWheelSeat::Restore() {
  memcpy(bets, previousBets, sizeof bets);
  betTotal = previousBetTotal;
}

// Every slot starts as HISTORY_EMPTY rather than 0, so an empty slot is never confused with a
// drawn zero.
CRouletteClientTable::CRouletteClientTable() {
  for (XLONG& h : history) h = HISTORY_EMPTY;
}

// Tears down everything ClientInit built, in the order that ClientExit lays down.
CRouletteClientTable::~CRouletteClientTable() { ClientExit(); }

// A seat outside 0 to SEATS-1 is ignored, and the user id is unused; the result is 1 in every
// case.
XLONG CRouletteClientTable::CreatePlayerGame(XLONG seat, XULONG) {
  if (seat >= 0 && seat < SEATS) seats[seat].Clear();
  return 1;
}

// Whether the seat had chips or winning amounts on any spot is found before CreatePlayerGame
// clears the record, because after the clear that cannot be read any more.
XLONG CRouletteClientTable::DeletePlayerGame(XLONG seat) {
  bool onLayout = false;
  if (seat >= 0 && seat < SEATS)
    for (XLONG k = 0; k < WHEEL_NUM_SPOTS; k++)
      onLayout = onLayout || seats[seat].bets[k] > 0 || seats[seat].winningTable[k] > 0;
  CreatePlayerGame(seat, 0);
  // A player who leaves takes his chips off the layout.
  if (onLayout && activeFlag == 2) RedrawLayout();
  return 1;
}

const char* CRouletteClientTable::GetHelpURL() { return ResString(10500); }
const char* CRouletteClientTable::GetBrowserErrorText() { return ResString(10501); }

// A static trampoline: NewDialog and panel->Init are both given this callback, and NewDialog is
// handed the table as `data`. Only released presses reach OnControl, as (dialog id, control id).
void CRouletteClientTable::DialogCallback(XLONG msg, XLONG id, XLONG control, XLONG, void* data) {
  if (msg == GUIMSG_RELEASED && data)
    static_cast<CRouletteClientTable*>(data)->OnControl(id, control);
}

// While reconnecting, nothing is played or recorded and the result is 0. Otherwise the index is
// appended to `played` before Play, so it is recorded even when Play fails.
XLONG CRouletteClientTable::PlaySample(XLONG index) {
  if (IsReconnecting()) return 0;
  played.push_back(index);
  return tableSound.Play(index, 0) ? 1 : 0;
}

// A null text is stored as an empty string. The line reaches the panel only once it is ready, and
// 1 is returned either way, so callers can return this call's result as success.
XLONG CRouletteClientTable::AddChatLine(const char* text) {
  lastChatLine = text ? text : "";
  if (panel && panel->IsReady()) panel->AddChatText(text);
  return 1;
}

// Order matters here. ClientGUIInit loads the script and the dialog, and ClientGetParams reads
// chipW and chipH, which ClientLoadBitmaps checks the chip strips against. The ball needs the
// dialog and res, and the info box and the chat are moved only after the panel exists.
XLONG CRouletteClientTable::ClientInit() {
  spinReceived = oldBetUsed = redrawNeeded = clickLatch = timeWarned = 0;
  ballStarted = panelMovedAway = seatButtonsShown = infoBoxShown = 0;
  hasSound = sound ? 1 : 0;
  // Fresh records also drop the previous bets, so Rebet starts empty after a re-init.
  for (SWheelSeat& s : seats) s = SWheelSeat();
  // The layout and its chips live in the screen's persistent layer.
  if (glb && glb->activeScreen) glb->activeScreen->SetPersistentMode(1);
  if (!ClientGUIInit()) return xErrorTxt("CRouletteClientTable::ClientInit: ClientGUIInit failed");
  if (!ClientGetParams())
    return xErrorTxt("CRouletteClientTable::ClientInit: ClientGetParams failed");
  if (!ClientLoadBitmaps())
    return xErrorTxt("CRouletteClientTable::ClientInit: ClientLoadBitmaps failed");
  if (!ClientInitSound())
    return xErrorTxt("CRouletteClientTable::ClientInit: ClientInitSound failed");
  // Effects stay off until UpdateMusic below reads OPTION_SOUND, which defaults to on.
  tableSound.SetSoundOn(0);
  // The ball's sound hook: a negative loop stops the sample. Otherwise the sample is recorded and
  // played with its loop count, the way PlaySample does, and nothing is done while reconnecting.
  if (!ball.Init(dialog, res, [this](XLONG sample, XLONG loop) {
        if (loop < 0) {
          tableSound.Stop(sample);
        } else if (!IsReconnecting()) {
          played.push_back(sample);
          tableSound.Play(sample, loop);
        }
      }))
    return 0;
  const XLONG boxes[1] = {INFO_BOX};
  if (!panel || !panel->Init(this, res, &DialogCallback, boxes, 1))
    return xErrorTxt("CRouletteClientTable::ClientInit: Couldn't init the panel");
  infoBox = panel->GetDialog(INFO_BOX);
  // The same denominations that ChipToTake uses for right-clicks.
  panel->SetChipValues(1, 5, 25, 100, 500);
  // The option is registered and switched on at module level, and UpdateMusic reads it to show or
  // hide the seats' ID_WIN texts.
  if (COptions* options = panel->GetOptions()) {
    options->AddBool(OPTION_WIN_TEXTS, 1, COptions::LEVEL_MODULE);
    options->SetBool(OPTION_WIN_TEXTS, 1);
  }
  UpdateMusic();
  if (sound) sound->MIDI_Stop();
  // The info box's real y goes into infoY, and the chat's real y into chatY. Both dialogs are then
  // parked at y 600, below the screen.
  XLONG x = 0;
  if (infoBox) {
    infoBox->GetPos(x, infoY);
    infoBox->SetPos(x, kScreenHeight);
  }
  if (CDialog* chat = panel->GetDialog(CTablePanel::DLG_CHAT)) {
    chat->GetPos(x, chatY);
    chat->SetPos(x, kScreenHeight);
  }
  // The win pile is drawn from the first small-chip strip, at the size the script gives.
  winStack.SetChipBitmap(smallChips[0]);
  winStack.SetChipSize(chipW, chipH);
  UpdateCashDisplay();
  ClientInitScroll();
  // Seven resource strings, with a null in the last slot.
  const char* texts[CBetChecker::NUM_TEXTS] = {ResString(10201), ResString(10202),
                                               ResString(10203), ResString(10204),
                                               ResString(10205), ResString(10206),
                                               ResString(10207), nullptr};
  if (!checker.SetStrings(texts)) return 0;
  // The history is emptied again here, so a re-init starts without numbers; DrawHistory then
  // paints the empty history.
  for (XLONG& h : history) h = HISTORY_EMPTY;
  DrawHistory();
  if (tableCreator) tableCreator->SetOptionsFileName("Xrs/wheel_options.xrs");
  UpdatePlayers();
  return 1;
}

XLONG CRouletteClientTable::ClientGUIInit() {
  if (!LoadScript(kScript))
    return xErrorTxt("CRouletteClientTable::ClientGUIInit: Couldn't load res");
  // The dialog gets this table as its callback data, and it stays hidden until shown elsewhere.
  dialog = NewDialog(res, DIALOG, &DialogCallback, this);
  if (!dialog) return xErrorTxt("CRouletteClientTable::ClientGUIInit: Couldn't create dlg");
  dialog->HideWindow();
  return 1;
}

namespace {

// One script value: its key, where its longs go, how many longs to read, and the text xErrorTxt
// reports when the read fails.
struct TValue {
  const char* key;
  XLONG* target;
  XLONG count;
  const char* failure;
};

}  // namespace

// Every value is read inside one data chunk. The first failure is kept and every later read is
// skipped, but ExitDataChunk still runs before the failure is reported, so the chunk is always
// left. The range checks and conversions follow only after the exit succeeds.
XLONG CRouletteClientTable::ReadData() {
  XLONG numClear = 0;
  const TValue first[] = {{"NUM_CLEARAREAS", &numClear, 1, "Couldn't get number of clearareas"}};
  const TValue values[] = {
      {"MARKERXOFFSET", &markerOffsetX, 1, "Couldn't get marker x offset"},
      {"MARKERYOFFSET", &markerOffsetY, 1, "Couldn't get marker y offset"},
      {"CHIPXSIZE", &chipW, 1, "Couldn't get chip x size"},
      {"CHIPYSIZE", &chipH, 1, "Couldn't get chip y size"},
      {"CORDDATA_X", spotX, 256, "Couldn't get corddata x coords"},
      {"CORDDATA_Y", spotY, 256, "Couldn't get corddata y coords"},
      {"HANDOUT_X", handoutX, 5, "Couldn't get handout x coords"},
      {"HANDOUT_Y", handoutY, 5, "Couldn't get handout y coords"},
      {"PANEL_ANIMFRAMES", &panelFrames, 1, "Couldn't get panel anim frames"},
      {"WINWAITTIME", &winWait, 1, "Couldn't get win wait time"},
      {"SAYWAITTIME", &sayWait, 1, "Couldn't get say wait time"},
      {"SPINSTARTTIME", &spinStartTime, 1, "Couldn't get start spin time"},
      {"NUMBETSIGNS", &numBetSigns, 1, "Couldn't get number of bet signs"},
      {"PLAYERICONS_WIDTH", &iconWidth, 1, "Couldn't find picture width"},
      {"PLAYERICONS_HEIGHT", &iconHeight, 1, "Couldn't find picture height"},
      {"PLAYERICONS_MALE", &iconsMale, 1, "Couldn't find picture number of male pictures"},
      {"PLAYERICONS_FEMALE", &iconsFemale, 1, "Couldn't find picture number of female pictures"},
      {"PLAYERICONS_OTHER", &iconsOther, 1, "Couldn't find picture number of other pictures"},
  };
  auto read = [this](const TValue& v) { return xWheelReadLongs(*res, v.key, v.target, v.count); };
  if (!res->EnterDataChunk()) return xErrorTxt("Couldn't find datachunk in res script");
  const char* failure = nullptr;
  if (!read(first[0])) failure = first[0].failure;
  // Clear areas: four numbers each, a count the script cannot make overrun.
  std::vector<XLONG> coords;
  if (!failure) {
    // At most 64 areas. For example, numClear 3 reads 12 longs into a buffer of 13; the extra
    // element keeps data() valid when numClear is 0.
    if (numClear < 0 || numClear > 64) {
      failure = "Couldn't get cleararea coords";
    } else {
      coords.resize(static_cast<size_t>(4 * numClear) + 1);
      // With no clear areas, a failed read is not a failure.
      if (!read({"CLEAR_COORDS", coords.data(), 4 * numClear, ""}) && numClear)
        failure = "Couldn't get cleararea coords";
    }
  }
  for (size_t i = 0; i < sizeof values / sizeof values[0] && !failure; i++)
    if (!read(values[i])) failure = values[i].failure;
  XLONG dealer[2] = {}, sign[3] = {};
  if (!failure && !read({"DEALER_COORDS", dealer, 2, ""})) failure = "Couldn't get dealer position";
  if (!failure && !read({"BETSIGNPOS", sign, 3, ""})) failure = "Couldn't get betsign pos";
  const XLONG left = res->ExitDataChunk();
  if (failure) return xErrorTxt(failure);
  if (!left) return xErrorTxt("Couldn't exit data chunk");
  // The chip size is limited to 1 to 256 pixels each way, and a size out of range reports the same
  // text as a failed read.
  if (chipW < 1 || chipH < 1 || chipW > 256 || chipH > 256) return xErrorTxt("Couldn't get chip x size");
  dealerX = dealer[0], dealerY = dealer[1];
  // BETSIGNPOS holds x, y and then the width.
  betSignX = sign[0], betSignY = sign[1], betSignWidth = sign[2];
  if (panelFrames < 1) panelFrames = 1;
  clearAreas.clear();
  // Each four longs are x, y, width and height, turned into corners: {10, 20, 30, 40} gives the
  // rectangle (10, 20) to (40, 60).
  for (XLONG i = 0; i < numClear; i++) {
    const XLONG* c = &coords[static_cast<size_t>(4 * i)];
    clearAreas.emplace_back(c[0], c[1], c[0] + c[2], c[1] + c[3]);
  }
  return 1;
}

// ReadData must run first, because CreatePlayerTags uses the icon sizes and counts it reads. Each
// bitmap is allocated before it loads, so on failure the pointer is still held and
// ClientUnLoadBitmaps deletes it.
XLONG CRouletteClientTable::ClientGetParams() {
  if (!ReadData()) return 0;
  const char* signs = ResFile(10401);
  betSigns = new CBitmap;
  if (!signs || !betSigns->Load(signs, 0))
    return xErrorTxt("CRouletteClientTable::ClientGetParams: Couldn't load the bet signs");
  const char* sheet = ResFile(10400);
  iconSheet = new CBitmap;
  if (!sheet || !iconSheet->Load(sheet, 0))
    return xErrorTxt("CRouletteClientTable::ClientGetParams: Couldn't load playericons");
  if (glb && glb->activeScreen) {
    glb->activeScreen->MakeScreenFormat(iconSheet, 0);
    glb->activeScreen->MakeScreenFormat(betSigns, 0);
  }
  return CreatePlayerTags();
}

// The male and female counts give the sheet's first and second rows. Each seat's controls are
// offset by the seat: seat 2 uses ID_BUBBLE + 2 = 142, ID_ICON + 2 = 147, and so on.
XLONG CRouletteClientTable::CreatePlayerTags() {
  TIconSheet layout;
  layout.firstRow = iconsMale;
  layout.secondRow = iconsFemale;
  layout.cellWidth = iconWidth;
  layout.cellHeight = iconHeight;
  for (XLONG s = 0; s < SEATS; s++) {
    xNewPlayerTag(tags[s], dialog,
                  {ID_BUBBLE + s, ID_ICON + s, ID_TAG_HIDDEN + s, ID_CASH + s, ID_NAME + s,
                   ID_SEAT + s},
                  iconSheet, layout);
    CopyControlText(dialog, ID_CASH + s, "");
    CopyControlText(dialog, ID_WIN + s, "");
  }
  return 1;
}

// The chips are read from res by name, smallChipBm1 to smallChipBm5, and each is checked against
// the chip size from ReadData.
XLONG CRouletteClientTable::ClientLoadBitmaps() {
  static const char* const kChipText[5] = {"Couldn't get small chip bitmap 1",
                                           "Couldn't get small chip bitmap 2",
                                           "Couldn't get small chip bitmap 3",
                                           "Couldn't get small chip bitmap 4",
                                           "Couldn't get small chip bitmap 5"};
  for (XLONG i = 0; i < 5; i++) {
    char name[32];
    snprintf(name, sizeof name, "smallChipBm%ld", static_cast<long>(i + 1));
    smallChips[i] = res->GetBm(name);
    // Each seat's strip must hold its five chips.
    if (!smallChips[i] || smallChips[i]->width < 5 * (chipW + 1) - 1 ||
        smallChips[i]->height < chipH)
      return xErrorTxt(kChipText[i]);
  }
  historyLed = res->GetBm("historyledBm");
  if (!historyLed || historyLed->width < 109 || historyLed->height < 21)
    return xErrorTxt("Couldn't get history led bitmap");
  marker = res->GetBm("markerBm");
  if (!marker) return xErrorTxt("Couldn't get marker bitmap");
  const char* table = ResFile(10300);
  const char* map = ResFile(10301);
  tablePicture = new CBitmap;
  spotMap = new CBitmap;
  if (!table || !tablePicture->Load(table, 0) || tablePicture->width < 800 ||
      tablePicture->height < 600)
    return xErrorTxt("CRouletteClientTable::ClientLoadBitmaps: Couldn't load the table picture");
  // MouseBet reads one byte per pixel of this map as the spot, so any other depth is refused.
  if (!map || !spotMap->Load(map, 0) || spotMap->bytesPerPixel != 1)
    return xErrorTxt("CRouletteClientTable::ClientLoadBitmaps: Couldn't load the spot map");
  if (glb && glb->activeScreen && !glb->activeScreen->MakeScreenFormat(tablePicture, 0))
    return xErrorTxt("Unable to make screen bitmap\n");
  // The history's picture, as large as its control, over the table picture beneath it.
  if (CControlBase* h = dialog->GetCtrl(ID_HISTORY)) {
    historyBitmap = new CBitmap;
    if (!historyBitmap->CreateRGB(h->width, h->height, 24, 8, 8, 8, 16, 8, 0, 0) ||
        (glb && glb->activeScreen && !glb->activeScreen->MakeScreenFormat(historyBitmap, 1)))
      return xErrorTxt("Unable to make screen bitmap\n");
  }
  return 1;
}

// Only the bitmaps this table allocated with new are deleted. The small chips, the history led and
// the marker came from res->GetBm, so they are only forgotten here.
XLONG CRouletteClientTable::ClientUnLoadBitmaps() {
  for (CBitmap** b : {&tablePicture, &spotMap, &historyBitmap, &betSigns, &iconSheet}) {
    delete *b;
    *b = nullptr;
  }
  for (CBitmap*& b : smallChips) b = nullptr;
  historyLed = marker = nullptr;
  return 1;
}

XLONG CRouletteClientTable::ClientInitSound() {
  // ClientInitSound returns 1 when there is no mixer, so ClientInit goes on.
  if (!sound) return 1;  // no mixer: the table plays silent
  if (!tableSound.Init(sound, SAMPLES)) return 0;
  LoadSamples(tableSound, SAMPLES);
  return 1;
}

XLONG CRouletteClientTable::ClientExitSound() {
  tableSound.Exit();
  return 1;
}

// The history control's picture is detached before the dialog goes, because ClientExit runs
// ClientUnLoadBitmaps, which deletes historyBitmap, after this call.
XLONG CRouletteClientTable::ClientGuiExit() {
  for (CPlayerTag*& t : tags) {
    delete t;
    t = nullptr;
  }
  // The info box is the panel's.
  infoBox = nullptr;
  if (CControlBase* h = dialog ? dialog->GetCtrl(ID_HISTORY) : nullptr) ShowControlPicture(h, nullptr);
  delete dialog;
  dialog = nullptr;
  FreeScript();
  return 1;
}

// The screen is greyed first, while the table is active and the dialog still exists. Teardown then
// runs roughly in reverse of ClientInit: the GUI is freed before the bitmaps, so no control still
// shows a deleted picture.
XLONG CRouletteClientTable::ClientExit() {
  if (glb && glb->activeScreen && activeFlag && dialog) glb->activeScreen->SetScreenToPersistentGrey();
  if (sound) sound->MIDI_Stop();
  checker.FreeStrings();
  ClientExitScroll();
  ball.Exit();
  clearAreas.clear();
  winStack.FreeBitmap();
  ClientExitSound();
  ClientGuiExit();
  ClientUnLoadBitmaps();
  return 1;
}

// Without a panel, or with an option that cannot be read, win texts and effects both default to
// on. The win-text option shows or hides every seat's ID_WIN control, and the sound option
// switches the table's effects.
XLONG CRouletteClientTable::UpdateMusic() {
  CClientTableBase::UpdateMusic();
  COptions* options = panel ? panel->GetOptions() : nullptr;
  XLONG winTexts = 1, effects = 1;
  if (options && !options->GetBool(OPTION_WIN_TEXTS, &winTexts)) winTexts = 1;
  if (options && !options->GetBool(OPTION_SOUND, &effects)) effects = 1;
  for (XLONG s = 0; s < SEATS; s++) ShowControl(dialog, ID_WIN + s, winTexts);
  tableSound.SetSoundOn(effects);
  return 1;
}
