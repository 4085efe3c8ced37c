// The blackjack client table's set-up and take-down: dialogs, parameters, sounds, bitmaps, the
// 3D card table and the seats' records, from "xrs/twentyone_main.xrs".
#include "std/blackjack/blackjackclient.h"

#include <cstdio>
#include <cstring>

#include "std/main/dialogtext.h"
#include "std/table/cardstack3d.h"
#include "std/table/clientcreatetable.h"
#include "std/main/options.h"
#include "std/table/move3d.h"
#include "std/table/object3d.h"
#include "std/table/tablepanel.h"

namespace {
constexpr const char* kScript = "xrs/twentyone_main.xrs";
// The turn arrow's picture is the tables' kit's.
constexpr const char* kArrow = "xrs/turnarrow.bmp";
// The panel's option: the hands' values shown.
constexpr XLONG OPTION_HAND_VALUES = 421000;
}  // namespace

CBlackJackClientTable::CBlackJackClientTable() {
  for (XLONG s = 0; s <= SEATS; s++) hands[s].Bind(&cardTable, s, s == DEALER);
}

CBlackJackClientTable::~CBlackJackClientTable() {
  ClientExit();
  delete dummyCard;
  delete pile;
  delete iconSheet;
}

XLONG CBlackJackClientTable::CreatePlayerGame(XLONG seat, XULONG) {
  if (seat >= 0 && seat < SEATS) hands[seat].Reset();
  return 1;
}

XLONG CBlackJackClientTable::DeletePlayerGame(XLONG seat) { return CreatePlayerGame(seat, 0); }

const char* CBlackJackClientTable::GetHelpURL() { return ResString(10500); }
const char* CBlackJackClientTable::GetBrowserErrorText() { return ResString(10501); }

void CBlackJackClientTable::DialogCallback(XLONG msg, XLONG id, XLONG control, XLONG, void* data) {
  // The panel hands its windows the table as the table base.
  if (msg == GUIMSG_RELEASED && data)
    static_cast<CBlackJackClientTable*>(static_cast<CClientTableBase*>(data))->OnControl(id, control);
}

void* CBlackJackClientTable::CallbackData() { return static_cast<CClientTableBase*>(this); }

XLONG CBlackJackClientTable::ClientInit() {
  cameraSeat = 2;
  // The table, its cards and chips live in the screen's persistent layer.
  if (glb && glb->activeScreen) glb->activeScreen->SetPersistentMode(1);
  soundFlag = sound ? 1 : 0;
  if (!ClientGUIInit()) return xErrorTxt("CBlackJackClientTable::ClientInit: ClientInitGui failed");
  if (!ClientGetParams())
    return xErrorTxt("CBlackJackClientTable::ClientInit: ClientGetParams failed");
  if (!ClientInitSound())
    return xErrorTxt("CBlackJackClientTable::ClientInit: ClientInitSound failed");
  if (!ClientLoadBitmaps())
    return xErrorTxt("CBlackJackClientTable::ClientInit: ClientLoadBitmaps failed");
  tableSound.SetSoundOn(0);
  for (CChipStack& flight : chipFlights) {
    flight.SetChipBitmap(smallChips[0]);
    flight.SetChipSize(scene.chipXSize, scene.chipYSize);
    flight.SetAnimate(0);
  }
  pileDrawer.SetChipBitmap(smallChips[0]);
  pileDrawer.SetChipSize(scene.chipXSize, scene.chipYSize);
  // The panel builds the info box, the action window and the seat strip with the table's
  // callback.
  const XLONG panelWindows[3] = {INFO_WINDOW, ACTION_WINDOW, SEAT_STRIP};
  CTablePanel* p = GetPanel();
  if (!p || !p->Init(this, res, &DialogCallback, panelWindows, 3))
    return xErrorTxt("CBlackJackClientTable::ClientInit: panel->Init failed");
  infoWindow = p->GetDialog(INFO_WINDOW);
  actionWindow = p->GetDialog(ACTION_WINDOW);
  seatStrip = p->GetDialog(SEAT_STRIP);
  for (XLONG s = 0; s < SEATS; s++)
    if (tags[s]) tags[s]->SetSeatButton(seatStrip ? seatStrip->GetCtrl(ID_SEAT + s) : nullptr);
  if (COptions* o = p->GetOptions()) {
    o->AddBool(OPTION_HAND_VALUES, 1, COptions::LEVEL_MODULE);
    o->SetBool(OPTION_HAND_VALUES, 1);
  }
  UpdateMusic();
  if (sound) sound->MIDI_Stop();
  if (!ClientInitScroll())
    return xErrorTxt("CBlackJackClientTable::ClientInit: ClientInitScroll failed");
  // No chip is chosen yet: the panel lights the smallest once the chips are offered.
  p->SetChipValues(1, 5, 25, 100, 500);
  // The action window waits beside the screen, the info box below it, the seat strip above it.
  if (actionWindow) {
    actionWindow->GetPos(actionX, actionY);
    actionWindow->SetPos(ActionAwayX(), actionY);
  }
  if (infoWindow) {
    XLONG x;
    infoWindow->GetPos(x, infoY);
    infoWindow->SetPos(x, 600);
  }
  if (seatStrip) {
    XLONG x;
    seatStrip->GetPos(x, seatStripY);
    seatStrip->SetPos(x, SeatStripAwayY());
  }
  stripShown = 0;
  ActionButtons(0);
  checker.SetStrings(ResString(10205), ResString(10206), ResString(10207));
  const char* spot = ResFile(10312);
  if (!spot) return xErrorTxt("CBlackJackClientTable::ClientInit: no memory for spot");
  if (!spots.Init(spot))
    return xErrorTxt("CBlackJackClientTable::ClientInit: spots->Init() failed");
  spots.SetRects(scene.spotCoords);
  if (!arrow.Load(kArrow, &cardTable.camera, &cardTable.light, scene.arrowXSize, scene.arrowYSize,
                  scene.light[3]))
    return 0;
  // The arrow floats over the hand it points at: its shadow could only fall on those cards, as
  // a grey patch, or away from them on the felt; it is drawn without one.
  arrow.SetShadow(0);
  xInit3DView(scene.hfov, scene.vfov);
  if (!InitCardTable()) return xErrorTxt("CBlackJackClientTable::ClientInit: InitCardTable failed");
  if (!CreateWheelPlayers())
    return xErrorTxt("CBlackJackClientTable::ClientInit: CreateWheelPlayers failed");
  if (!SetupMoves()) return xErrorTxt("CBlackJackClientTable::ClientInit: SetupMoves failed");
  if (!SetCameraPosition(cameraSeat))
    return xErrorTxt("CBlackJackClientTable::ClientInit: SetCameraPosition failed");
  dummyCard = cardTable.CreateCardObject(-1, 0);
  if (!dummyCard) return xErrorTxt("CBlackJackClientTable::ClientInit: no memory for dummy card");
  if (tableCreator) tableCreator->SetOptionsFileName("Xrs/twentyone_options.xrs");
  UpdatePlayers();
  xHandler();
  return 1;
}

XLONG CBlackJackClientTable::ClientGUIInit() {
  if (!LoadScript(kScript))
    return xErrorTxt("CBlackJackClientTable::ClientGUIInit: Couldn't load res");
  dialog = NewDialog(res, DIALOG, &DialogCallback, CallbackData());
  if (!dialog) return xErrorTxt("CBlackJackClientTable::ClientGUIInit: Couldn't create dlg");
  for (XLONG s = 0; s < SEATS; s++) {
    insuranceDialogs[s] = NewDialog(res, INSURANCE_DIALOG + s, &DialogCallback, CallbackData());
    if (!insuranceDialogs[s]) {
      static const char* const kText[SEATS] = {
          "CBlackJackClientTable::ClientGUIInit: Couldn't create insurance dlg 1",
          "CBlackJackClientTable::ClientGUIInit: Couldn't create insurance dlg 2",
          "CBlackJackClientTable::ClientGUIInit: Couldn't create insurance dlg 3",
          "CBlackJackClientTable::ClientGUIInit: Couldn't create insurance dlg 4",
          "CBlackJackClientTable::ClientGUIInit: Couldn't create insurance dlg 5"};
      return xErrorTxt(kText[s]);
    }
    insuranceDialogs[s]->HideWindow();
  }
  UpdateRebetButton();
  return 1;
}

XLONG CBlackJackClientTable::ClientGetParams() {
  if (!res->EnterDataChunk())
    return xErrorTxt(
        "CBlackJackClientTable::ClientGetParams: Couldn't find datachunk in res script");
  const char* failure = "";
  const char* key = "";
  if (!scene.Read(*res, failure, key)) {
    res->ExitDataChunk();
    if (!*failure) return 0;
    char text[160];
    snprintf(text, sizeof text, "CBlackJackClientTable::ClientGetParams: %s", failure);
    return xErrorTxt(text);
  }
  res->ExitDataChunk();
  const char* sheet = ResFile(10400);
  iconSheet = new CBitmap;
  if (!sheet || !iconSheet->Load(sheet, 0))
    return xErrorTxt("CBlackJackClientTable::ClientGetParams: Couldn't load playericons");
  if (glb && glb->activeScreen) glb->activeScreen->MakeScreenFormat(iconSheet, 0);
  if (!CreatePlayerIcons())
    return xErrorTxt("CBlackJackClientTable::ClientGetParams: CreatePlayerIcons() failed");
  for (XLONG i = 0; i < 2; i++) {
    scene.nameTagOffset[i] += scene.tagOffset[i];
    scene.cashTagOffset[i] += scene.tagOffset[i];
  }
  return 1;
}

XLONG CBlackJackClientTable::CreatePlayerIcons() {
  TIconSheet layout;
  layout.firstRow = scene.iconsMale;
  layout.secondRow = scene.iconsFemale;
  layout.cellWidth = scene.iconWidth;
  layout.cellHeight = scene.iconHeight;
  for (XLONG s = 0; s < SEATS; s++) {
    xNewPlayerTag(tags[s], dialog,
                  {ID_BUBBLE + s, ID_ICON + s, ID_TAG_HIDDEN + s, ID_CASH + s, ID_NAME + s, 0},
                  iconSheet, layout);
    CopyControlText(dialog, ID_CASH + s, "");
  }
  return 1;
}

XLONG CBlackJackClientTable::ClientInitSound() {
  if (!sound) return 1;  // no mixer: the table plays silent
  if (!tableSound.Init(sound, SAMPLES)) return 0;
  if (soundFlag) LoadSamples(tableSound, SAMPLES);
  return 1;
}

XLONG CBlackJackClientTable::ClientLoadBitmaps() {
  static const char* const kText[5] = {
      "CBlackJackClientTable::ClientLoadBitmaps: Couldn't get small chip bitmap 1",
      "CBlackJackClientTable::ClientLoadBitmaps:Couldn't get small chip bitmap 2",
      "CBlackJackClientTable::ClientLoadBitmaps:Couldn't get small chip bitmap 3",
      "CBlackJackClientTable::ClientLoadBitmaps:Couldn't get small chip bitmap 4",
      "CBlackJackClientTable::ClientLoadBitmaps:Couldn't get small chip bitmap 5"};
  for (XLONG i = 0; i < 5; i++) {
    char name[32];
    snprintf(name, sizeof name, "smallChipBm%d", i + 1);
    smallChips[i] = res->GetBm(name);
    if (!smallChips[i]) return xErrorTxt(kText[i]);
  }
  return 1;
}

XLONG CBlackJackClientTable::ClientUnLoadBitmaps() {
  delete background;
  background = nullptr;
  delete areaMap;
  areaMap = nullptr;
  cardTable.SetBackground(nullptr);
  return 1;
}

XLONG CBlackJackClientTable::ClientExitSound() {
  tableSound.Exit();
  return 1;
}

XLONG CBlackJackClientTable::ClientGuiExit() {
  for (CPlayerTag*& t : tags) {
    delete t;
    t = nullptr;
  }
  for (CDialog*& d : insuranceDialogs) {
    delete d;
    d = nullptr;
  }
  // The panel owns the info box, the action window and the seat strip.
  actionWindow = infoWindow = seatStrip = nullptr;
  delete dialog;
  dialog = nullptr;
  FreeScript();
  return 1;
}

XLONG CBlackJackClientTable::ClientExit() {
  ClientExitScroll();
  arrow.Stop();
  mover.Clear();
  // The moves name cards and the pile; they stop and forget them before those go (the lists
  // own their moves, and an owning list frees its moves' objects).
  ForgetMoveTargets();
  DropPileMoves();
  cardTable.ClearDrawList();
  ClientGuiExit();
  ClientExitSound();
  ClientUnLoadBitmaps();
  return 1;
}

XLONG CBlackJackClientTable::InitCardTable() {
  SkipPointerSteps();  // the clicks that opened the table
  cardTable.SetCardFaceSize(scene.cardWidth, scene.cardHeight);
  cardTable.SetCardSize(scene.cardX, scene.cardY);
  const char* faces = ResFile(10310);
  const char* back = ResFile(10311);
  if (!faces || !back || !cardTable.LoadCardBitmaps(faces, back)) return 0;
  cardTable.SetLight(scene.light[0], scene.light[1], scene.light[2]);
  cardTable.SetShadowPlane(scene.light[3]);
  // What moves is drawn on the screen only; the felt's picture holds what lies still.
  cardTable.noPersistentDrawing = 1;
  return cardTable.CreateStacks(scene.numPockets);
}

XLONG CBlackJackClientTable::CreateWheelPlayers() {
  for (XLONG s = 0; s <= SEATS; s++) {
    hands[s].Bind(&cardTable, s, s == DEALER);
    hands[s].Reset();
  }
  return 1;
}

XLONG CBlackJackClientTable::PlayButtonSound() { return PlaySample(37); }

XLONG CBlackJackClientTable::UpdateMusic() {
  CClientTableBase::UpdateMusic();
  COptions* options = GetPanel() ? GetPanel()->GetOptions() : nullptr;
  XLONG values = 1, effects = 1;
  if (!options || !options->GetBool(OPTION_HAND_VALUES, &values)) values = 1;
  if (!options || !options->GetBool(COptions::OPTION_SOUNDFX, &effects)) effects = 1;
  for (XLONG id = ID_VALUE; id < ID_VALUE + 16; id++) ShowControl(dialog, id, values);
  tableSound.SetSoundOn(effects);
  return 1;
}

XLONG CBlackJackClientTable::PlaySample(XLONG index) {
  if (IsReconnecting()) return 0;
  played.push_back(index);
  return tableSound.Play(index, 0) ? 1 : 0;
}

XLONG CBlackJackClientTable::AddChatLine(const char* text) {
  snprintf(lastChatLine, sizeof lastChatLine, "%s", text ? text : "");
  // The dealer speaks in the panel's chat window with or without a chat link.
  if (CTablePanel* p = GetPanel(); p && p->IsReady()) p->AddChatText(lastChatLine);
  return 1;
}

XLONG CBlackJackClientTable::SetActive(XLONG flag) {
  CScreenBase* screen = glb ? glb->activeScreen : nullptr;
  if (!flag) {
    if (screen) screen->SetScreenToPersistentGrey();
    // The panel goes with the table: left bright, it would stand over the greyed screen.
    if (CTablePanel* p = GetPanel()) p->Hide();
    if (dialog) dialog->HideWindow();
    activeFlag = 0;
    return 1;
  }
  if (activeFlag == 2) return 1;  // already shown
  // The clicks made while the table was away were a dialog's.
  SkipPointerSteps();
  const XLONG on = tableSound.IsSoundOn();
  tableSound.SetSoundOn(0);
  tableSound.SetSoundOn(on);
  if (CTablePanel* p = GetPanel()) p->Show();
  if (dialog) dialog->ShowWindow();
  if (!reconnectMode) ticker.AddText(ResString(10200));
  activeFlag = 2;
  ComposeFelt();
  // The first step, told where the player reads the dealer: a chip on a lit circle takes the
  // seat. The line names no chip: it stays in the chat while the player picks another.
  OfferSeatChips();
  const char* firstStep = ResString(10211);
  if (!reconnectMode && !IsSeated() && firstStep) {
    char line[200];
    snprintf(line, sizeof line, "<Dealer> %s", firstStep);
    AddChatLine(line);
  }
  return 1;
}

XLONG CBlackJackClientTable::SetTimeOutMeter(XLONG total, XLONG elapsed) {
  CControlBase* meter = dialog ? dialog->GetCtrl(ID_METER) : nullptr;
  if (!meter) return 1;
  static_cast<CProgress*>(meter)->SetRange(0, total);
  static_cast<CProgress*>(meter)->SetValue(total - elapsed);
  return 1;
}

XLONG CBlackJackClientTable::ShowTimeLeft(XLONG ms) {
  if (ms < 5000 && !timeOutShown) {
    timeOutShown = 1;
    PlaySample(13);
    ticker.AddText("Make your choice please!");
  }
  if (CControlBase* meter = dialog ? dialog->GetCtrl(ID_METER) : nullptr)
    static_cast<CProgress*>(meter)->SetValue(ms);
  return 1;
}

XLONG CBlackJackClientTable::UserWantsToQuit() {
  for (XLONG s = 0; s < SEATS; s++)
    if (roundRunning && IsMine(s) && hands[s].stakeOnTable > 0) {
      char line[300];
      snprintf(line, sizeof line, "<Dealer> %s", ResString(10210));
      return AddChatLine(line);
    }
  return SendDeAllocateSlot();
}

XLONG CBlackJackClientTable::UpdatePlayers() {
  for (XLONG s = 0; s < SEATS; s++) {
    CPlayerConnection* c = Seat(s);
    if (!c || !tags[s]) continue;
    tags[s]->SetName(GetName(s));
    tags[s]->SetSeatStatus(c->IsTaken() ? 1 : 0);
    const bool betting = clientState == STATE_BETTING && !betsClosed;
    if (!c->IsTaken()) {
      tags[s]->ShowThinkBubble(0);
      // A free seat's button is usable while the seats are offered, in view or not.
      if (GetSeatButtonState() == 2) tags[s]->ShowSeatButton();
      if (IsSeated() && betting) {
        if (MySeatCount() < scene.maxHands)
          spots.On(s);
        else
          spots.Off(s);
      }
    } else {
      tags[s]->ShowThinkBubble(GetThinkBubble(s));
      tags[s]->HideSeatButton();
      if (betting) {
        if (IsMine(s))
          spots.On(s);
        else
          spots.Off(s);
      }
      ShowPlayerIcon(tags[s], s);
    }
  }
  ComposeFelt();
  return UpdateCashDisplay();
}

XLONG CBlackJackClientTable::SlotAllocBlocked() {
  // While the player chooses a seat, a chip on a free seat's spot asks for that seat; a player
  // who plays does this in his bets.
  if (!IsPlaying() && joined) MouseBetSteps();
  const XLONG mine = MySeatCount();
  // The seats are offered again with the next bets, not while the round's end is awaited.
  if (mine >= scene.maxHands || roundRunning || clientState == STATE_GAME) return 1;
  if (!mine) return 0;
  return IsDone();
}

XLONG CBlackJackClientTable::EnableSlotAllocButtons() {
  for (XLONG s = 0; s < SEATS; s++)
    if (Seat(s) && !Seat(s)->IsTaken()) ::EnableControl(seatStrip, ID_SEAT + s, 1);
  SlideSeatStrip(1);
  return 1;
}

XLONG CBlackJackClientTable::DisableSlotAllocButtons() {
  for (XLONG s = 0; s < SEATS; s++) ::EnableControl(seatStrip, ID_SEAT + s, 0);
  // A seat asked for keeps the strip in view until the answer; the buttons come back with it
  // unless the player then holds all the seats he may.
  if (!wantedSeat) SlideSeatStrip(0);
  return 1;
}

XLONG CBlackJackClientTable::HandleReconnectEnd() {
  // The table's tune waits paused; the music option then lets it play.
  COptions* options = GetPanel() ? GetPanel()->GetOptions() : nullptr;
  XLONG music = 1;
  if (!options || !options->GetBool(COptions::OPTION_MUSIC, &music)) music = 1;
  const char* tune = ResFile(10700);
  if (music && sound && tune) sound->MIDI_OpenTune(tune, 0);
  UpdateMusic();
  for (CChipStack& flight : chipFlights) flight.SetAnimate(1);
  RebuildChips(1);
  if (!roundRunning) {
    UpdateBetButton();
    if (!IsReconnecting()) ShowStake();
    // The camera goes to the player's first seat, wherever it stands now.
    for (XLONG s = 0; s < SEATS; s++)
      if (IsMine(s) && !IsLeaving()) return s == cameraSeat ? 1 : SetCameraPosition(s);
  }
  return 1;
}

const char* CBlackJackClientTable::ValueText(XLONG control) { return ControlText(dialog, control); }
