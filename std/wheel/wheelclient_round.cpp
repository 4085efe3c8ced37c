// The roulette client table's round: a new round, the seats, the spin as the server sends it,
// the wheel, the announcement, the result and the win flights, the info box of a released seat.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "std/main/dialogtext.h"
#include "std/table/tablepanel.h"
#include "std/wheel/wheelclient.h"
#include "std/wheel/wheellayout.h"

namespace {
// The chat window is slid to this height to put it off the panel entirely.
constexpr XLONG kScreenHeight = 600;

// The panel's height of the chat window while the seat buttons show.
XLONG ChatYDisabled(CTablePanel* panel) {
  // Falls back to 600 when there is no panel or data chunk, no CHATYDISABLED item, or no readable
  // value.
  CResData* r = panel ? panel->GetResData() : nullptr;
  XLONG y = kScreenHeight;
  if (r && r->EnterDataChunk()) {
    r->FirstItem();
    if (!r->FindItem("CHATYDISABLED") || !r->GetLong(0, &y)) y = kScreenHeight;
    r->ExitDataChunk();
  }
  return y;
}
}  // namespace

void CRouletteClientTable::OnControl(XLONG dialogId, XLONG id) {
  if (dialogId == INFO_BOX) {
    if (id == ID_INFO_CLOSE) {
      PlayButtonSound();
      CloseInfoBox();
    }
    return;
  }
  if (id == ID_CLOSE_MSG) {
    PlayButtonSound();
    SetMessageClosed();
  } else if (id >= ID_SEAT && id <= ID_SEAT + 4) {
    PlayButtonSound();
    SetWantToAllocSlot(id - ID_SEAT + 1);
  } else if (id == ID_OLD_BET) {
    SetOldBet();
  }
}

void CRouletteClientTable::SlideChat(XLONG y) {
  CDialog* chat = panel ? panel->GetDialog(CTablePanel::DLG_CHAT) : nullptr;
  if (!chat) return;
  XLONG x = 0, oldY = 0;
  chat->GetPos(x, oldY);
  // The chat keeps its x and moves to y over panelFrames frames.
  panel->GetMover()->MoveTo(chat, x, y, panelFrames);
}

XLONG CRouletteClientTable::ZeroTable() {
  SkipPointerSteps();  // clicks between the rounds are not the new round's bets
  // With these flags zeroed, the next spin runs its one-time steps again. GameHandler restarts the
  // meter, and RedrawSpots waits until redrawNeeded is set anew.
  spinReceived = oldBetUsed = redrawNeeded = clickLatch = timeWarned = ballStarted = 0;
  gameStarted = markerDue = 0;
  betSent = 0;  // the buttons below are set for the new round's bets
  for (SWheelSeat& s : seats) s.Clear();
  // The seats are cleared before the layout, so the empty layout matches the emptied bets.
  ClearLayout();
  ball.RunFree();
  for (XLONG s = 0; s < SEATS; s++) {
    winTexts[s][0] = 0;
    CopyControlText(dialog, ID_WIN + s, "");
  }
  ShowLastNumber();
  const XLONG seat = GetMySlot();
  if (seat >= 0 && seat < SEATS) {
    if (CPlayerConnection* c = Seat(seat)) c->playing = 1;
    if (panel) {
      panel->SetChipColour(seat);
      panel->UpdateChips();
    }
    PlaySample(SAMPLE_NEW_ROUND);
    ShowBetTotal();
  }
  UpdatePlayers();
  UpdateBetButton();
  return 1;
}

XLONG CRouletteClientTable::HandleAllocate(XLONG seat, XULONG user, XLONG answer) {
  // Only this user's accepted request for a valid seat counts; anything else returns 1 with no
  // effect.
  if (user != userId || answer != 1 || seat < 0 || seat >= SEATS) return 1;
  if (CPlayerConnection* c = Seat(seat)) c->playing = 1;
  minimumTold = 0;
  minimumChipDue = 1;
  // Once a spin has arrived, the panel is left as the spin set it.
  if (!spinReceived && panel) {
    panel->SetChipColour(seat);
    panel->UpdateChips();
    LightChipForMinimum();
    panel->SwitchPanels(CTablePanel::PAGE_BETS);
  }
  ShowBetTotal();
  UpdateBetButton();
  return UpdateCashDisplay();
}

XLONG CRouletteClientTable::HandleDeallocate(XLONG, XULONG user) {
  // The seat's tag lets its player go at once, also behind the box that says why.
  const XLONG shown = UpdatePlayers();
  UpdateBetButton();
  if (user == userId && GetMySlot() < 0) ShowInfoBox();
  return shown;
}

XLONG CRouletteClientTable::UpdatePlayers() {
  if (!dialog) return 1;
  // A hidden control's rectangle is added as a GUI clear area, so whatever it covered is drawn
  // again.
  auto hide = [this](XLONG id) {
    CControlBase* a = dialog->GetCtrl(id);
    if (!a) return;
    a->SetState(CS_HIDDEN);
    XLONG wx = 0, wy = 0;
    dialog->GetPos(wx, wy);
    if (glb && glb->activeScreen)
      glb->activeScreen->AddClearAreaGui(wx + a->x, wy + a->y, wx + a->x + a->width,
                                         wy + a->y + a->height);
  };
  for (XLONG s = 0; s < SEATS; s++) {
    CPlayerConnection* c = Seat(s);
    if (!c || !tags[s]) continue;
    tags[s]->SetName(GetName(s));
    tags[s]->SetSeatStatus(c->IsTaken() ? 1 : 0);
    if (c->IsTaken()) {
      tags[s]->ShowThinkBubble(GetThinkBubble(s));
      ShowPlayerIcon(tags[s], s);
      // A taken seat shows its tag alone: the seat's win chips fly to where its button stood
      // and land there, with no dead button drawn over them.
      hide(ID_SEAT + s);
      if (CControlBase* a = dialog->GetCtrl(ID_AREA + s)) a->SetState(CS_NORMAL);
    } else {
      tags[s]->ShowThinkBubble(0);
      tags[s]->HideSeatButton();  // greyed, or back from hidden when the seat was just left
      // HideSeatButton runs first so a seat that was just left starts from a known state.
      // ShowSeatButton then follows only while the seat buttons are on.
      if (seatButtonsShown) tags[s]->ShowSeatButton();
      hide(ID_AREA + s);
    }
  }
  return UpdateCashDisplay();
}

XLONG CRouletteClientTable::SlotAllocBlocked() { return infoBoxShown || GetMySlot() >= 0; }

XLONG CRouletteClientTable::EnableSlotAllocButtons() {
  // While the info box is shown, the chat stays where ShowInfoBox moved it.
  if (!infoBoxShown) SlideChat(ChatYDisabled(panel));
  if (panel) panel->DisableChips();
  seatButtonsShown = 1;
  return UpdatePlayers();
}

XLONG CRouletteClientTable::DisableSlotAllocButtons() {
  SlideChat(chatY);
  seatButtonsShown = 0;
  for (XLONG s = 0; s < SEATS; s++)
    if (!(Seat(s) && Seat(s)->IsTaken())) ::EnableControl(dialog, ID_SEAT + s, 0);
  return 1;
}

void CRouletteClientTable::ShowInfoBox() {
  if (!infoBox) return;
  // The seat buttons are disabled first, so none stays usable behind the box.
  DisableSlotAllocButtons();
  infoBoxShown = 1;
  XLONG x = 0, y = 0;
  infoBox->GetPos(x, y);
  panel->GetMover()->MoveTo(infoBox, x, infoY, panelFrames);
  SlideChat(kScreenHeight);
  // The text is two resource strings around maxIdle, printed as a long.
  snprintf(infoText, sizeof infoText, "%s%ld%s", ResString(10208), static_cast<long>(maxIdle),
           ResString(10209));
  CopyControlText(infoBox, ID_INFO_TEXT, infoText);
}

void CRouletteClientTable::CloseInfoBox() {
  if (!infoBox) return;
  infoBoxShown = 0;
  XLONG x = 0, y = 0;
  infoBox->GetPos(x, y);
  panel->GetMover()->MoveTo(infoBox, x, kScreenHeight, panelFrames);
  SlideChat(ChatYDisabled(panel));
}

XLONG CRouletteClientTable::SetActive(XLONG flag) {
  CScreenBase* screen = glb ? glb->activeScreen : nullptr;
  // Deactivation stops and hides the little ball, greys the persistent layer and hides the panel
  // and dialog.
  if (!flag) {
    ball.Stop();
    ball.HideLittleBall();
    if (screen) screen->SetScreenToPersistentGrey();
    if (panel) panel->Hide();
    if (dialog) dialog->HideWindow();
    activeFlag = 0;
    return 1;
  }
  // A second activation while already shown does nothing.
  if (activeFlag == 2) return 1;  // already shown
  SkipPointerSteps();  // the clicks that opened the table
  tableSound.SetSoundOn(0);
  if (screen && tablePicture) {
    // The whole 800 by 600 picture resets the persistent layer first, because the sign, layout and
    // piles are drawn over it.
    screen->DrawBitmapPersistent(tablePicture, 0, 0, 0, 0, 800, 600, 0, 0);
    screen->CachePersistentBitmap();
  }
  DrawBetSign();
  // The layer was grey while the table was away: its chips and piles come back.
  RedrawLayout();
  if (panel) panel->Show();
  if (dialog) dialog->ShowWindow();
  ShowControl(dialog, ID_CLOSE_VIEW, 0);
  if (CControlBase* h = dialog ? dialog->GetCtrl(ID_HISTORY) : nullptr)
    ShowControlPicture(h, historyBitmap);
  DrawHistory();
  SlideChat(ChatYDisabled(panel));
  UpdateMusic();
  activeFlag = 2;
  if (!reconnectMode) {
    lastTickerText = ResString(10200);
    ticker.AddText(ResString(10200));
  }
  return 1;
}

XLONG CRouletteClientTable::RecvGameSpecData() {
  CKCBL& doc = GetPlayerNode()->RecvDocument();
  static const char* const kNames[] = {"MinTable", "MaxTable",  "MinNr",  "MaxNr",
                                       "MinExtern", "MaxEven", "Max2to1"};
  // The limits are read into a copy. A missing, infinite or negative value returns 0 and leaves
  // the limits and sign unchanged.
  SWheelLimits read = limits;
  XDOUBLE* into[] = {&read.minTable, &read.maxTable, &read.minNr, &read.maxNr,
                     &read.minExtern, &read.maxEven, &read.max2to1};
  for (size_t i = 0; i < sizeof kNames / sizeof kNames[0]; i++) {
    // Each lookup restarts at the main chunk's first item, so the order of items in the document
    // does not matter.
    doc.MainChunk();
    doc.FirstItem();
    if (!doc.GetItem(kNames[i], KDOUBLE, into[i], KEND)) return 0;
    // A limit the checker cannot compare with is no limit.
    if (!std::isfinite(*into[i]) || *into[i] < 0) return 0;
  }
  XLONG sign = 0;
  doc.MainChunk();
  doc.FirstItem();
  if (!doc.GetItem("BetSign", KLONG, &sign, KEND)) return 0;
  // The limits and sign are stored together, only after every read has succeeded.
  limits = read;
  betSign = sign;
  DrawBetSign();
  if (reconnectMode) UpdateCashDisplay();
  UpdateBetButton();
  return 1;
}

XLONG CRouletteClientTable::HandleReconnectEnd() {
  if (sound) {
    sound->MIDI_Open(ResString(10700));
    sound->MIDI_Pause(1);
    UpdateMusic();
  }
  winStack.SetAnimate(1);
  ShowBetTotal();
  // The bet button is refreshed only for a seated player who has not yet sent a bet.
  if (GetMySlot() >= 0 && !betSent) UpdateBetButton();
  return 1;
}

// ---- The spin ----

XLONG CRouletteClientTable::GameHandler() {
  if (!gameStarted) {
    // gameStarted is zeroed in ZeroTable, so this runs once per round.
    gameStarted = 1;
    SetTimeOutMeter(1, 1);  // no betting time runs during the spin
  }
  const XLONG got = GetSpinData();
  if (got < 0) return xErrorTxt("Can't get spin data");
  // With no packet yet, 1 is returned and the next call tries again.
  if (got == 0) return 1;
  return StartSpin();
}

// Returns -1 on error, 0 when no packet is waiting and 1 when complete. Each player block gives a
// win amount and an encoded bet table, ended by a negative seat or a missing next item. The
// number, 0 to 36, is read last, and the received document is freed on every path once a packet
// was taken.
XLONG CRouletteClientTable::GetSpinData() {
  const XLONG a = TakeGamePacket();
  if (a < 0) {
    xErrorTxt("Recv KCBL Packet failed!");
    return -1;
  }
  if (a == 0) return 0;
  CCommNode* node = GetTableNode();
  CKCBL& doc = node->RecvDocument();
  XLONG result = 1;
  for (;;) {
    XLONG seat = -1;
    XULONG user = 0;
    if (!RecvEnterPlayerData(node, seat, user, "WheelPlayerSpin")) {
      xErrorTxt("Wrong data! (1)");
      result = -1;
      break;
    }
    if (seat < 0) break;
    SWheelSeat& s = seats[seat];
    XDOUBLE win = 0;
    char text[WHEEL_TABLE_TEXT_SIZE] = {};
    XLONG length = 0;
    XDOUBLE table[WHEEL_NUM_SPOTS] = {};
    const char* failure = nullptr;
    doc.FirstItem();
    if (!doc.GetItem("WinAmount", KDOUBLE, &win, KEND) || !std::isfinite(win) || win < 0) {
      failure = "Wrong data! (2)";
    } else {
      doc.FirstItem();
      if (!doc.GetItem("Table", KSTRING, WHEEL_TABLE_MAXLEN, text, KEND)) failure = "Wrong data! (3)";
      doc.FirstItem();
      if (!failure && !doc.GetItem("TableLen", KLONG, &length, KEND)) failure = "Wrong data! (3)";
      if (!failure && DecodeBetTable(table, text, length) != WHEEL_NUM_SPOTS)
        failure = "CRouletteClientTable::GetSpinData: Couldn't get all bet positions";
    }
    // Leaving the player block before the failure check keeps the document in step even when data
    // was wrong.
    RecvExitPlayerData(node);
    if (failure) {
      xErrorTxt(failure);
      result = -1;
      break;
    }
    s.win = win;
    s.countedStake = 0;
    // countedStake is the table's sum from WHEEL_FIRST_SPOT on; HandOut flies win minus this.
    // Example: 1 on a winning spot with a win of 36 gives a stake of 1 and a flight of 35.
    for (XLONG k = WHEEL_FIRST_SPOT; k < WHEEL_NUM_SPOTS; k++) s.countedStake += table[k];
    // DrawSpot shows this table instead of the bets when drawing from the winning table.
    memcpy(s.winningTable, table, sizeof table);
    if (!doc.NextItem(0)) break;
  }
  if (result > 0) {
    doc.MainChunk();
    doc.FirstItem();
    XLONG n = -1;
    if (!doc.GetItem("Number", KLONG, &n, KEND) || n < 0 || n > 36) {
      xErrorTxt("Wrong data! (4)");
      result = -1;
    } else {
      number = n;
    }
  }
  node->RecvKCBLFree();
  return result;
}

XLONG CRouletteClientTable::StartSpin() {
  spinReceived = 1;
  UpdateBetButton();
  // The panel keeps the tab the player chose: the rounds turn no page of it.
  if (panel) panel->DisableChips();
  ShowControl(dialog, ID_RESULT, 0);
  ShowControl(dialog, ID_CLOSE_VIEW, 1);
  // The number must be stored by GetSpinData before the ball can start.
  if (!ball.StartSpin(number)) return xErrorTxt("CRouletteClientTable::GameHandler: no spin");
  animCounter = 0;
  BeginAnimation(ANIM_SPIN);
  // The first spin frame runs at once instead of waiting for the next animation tick.
  return AnimHandler();
}

void CRouletteClientTable::PlayAnnouncement() {
  // Up to three samples play: the number, then for a nonzero number one chosen by
  // WheelSpotWins(178, number) and one by parity. A -1 ends the sequence, so zero plays alone.
  sequence[0] = number;
  sequence[1] = sequence[2] = sequence[3] = -1;
  if (number > 0) {
    const bool red = WheelSpotWins(178, number) != 0;
    sequence[1] = red ? SAMPLE_RED : SAMPLE_BLACK;
    sequence[2] = number % 2 ? SAMPLE_ODD : SAMPLE_EVEN;
  }
  sequenceOver = 0;
  // During a reconnect nothing plays, and the sequence counts as over so ANIM_SAY does not wait
  // for it.
  if (IsReconnecting()) {
    sequenceOver = 1;
    return;
  }
  for (XLONG i = 0; i < 3 && sequence[i] >= 0; i++) played.push_back(sequence[i]);
  tableSound.PlaySequence(sequence);
}

// Called each frame. SPIN runs until the ball stops, SAY lasts sayWait frames and RESULT runs
// once. PAY lasts until HandOut reports done, and END waits winWait frames before ending.
XLONG CRouletteClientTable::AnimHandler() {
  const XLONG seat = GetMySlot();
  switch (animationId) {
    case ANIM_SPIN:
      if (ball.Step()) {
        markerDue = 1;
        // The layout is cleared and redrawNeeded set, so the full redraw replaces the bet chips
        // with the winning table and the marker.
        ClearLayout();
        redrawNeeded = 1;
        RedrawSpots(-1, 1);
        animCounter = 0;
        animationId = ANIM_SAY;
      }
      return 1;
    case ANIM_SAY:
      if (animCounter == 0) {
        PlayAnnouncement();
        if (panel) ShowControl(panel->GetDialog(CTablePanel::DLG_BETS), CTablePanel::ID_TICKER, 0);
        ticker.Clear();
      }
      // A nonzero return ends the sequence, and the won sample then plays once for the own seat if
      // it has a win.
      if (!sequenceOver && tableSound.PlayNextInSequence()) {
        sequenceOver = 1;
        if (seat >= 0 && seat < SEATS && seats[seat].win > 0) PlaySample(SAMPLE_WON);
      }
      // SAY ends after sayWait frames whether or not the announcement has finished.
      if (++animCounter >= sayWait) {
        animCounter = 0;
        animationId = ANIM_RESULT;
      }
      return 1;
    case ANIM_RESULT:
      // The little ball stays in the winning pocket while the result is read and paid. The big
      // ball lies in the close view: it goes with it, not over the result.
      ball.HideBigBall();
      ShowControl(dialog, ID_CLOSE_VIEW, 0);
      ShowControl(dialog, ID_RESULT, 1);
      AddToHistory(number);
      ShowResult();
      if (panel) ShowControl(panel->GetDialog(CTablePanel::DLG_BETS), CTablePanel::ID_TICKER, 1);
      paySeat = 0;
      // Payout starts from the first seat with no flight running.
      payStarted = 0;
      animationId = ANIM_PAY;
      return 1;
    case ANIM_PAY: {
      const XLONG done = HandOut();
      if (done < 0) return xErrorTxt("Couldn't handout winnings");
      if (done) {
        animCounter = 0;
        animationId = ANIM_END;
      }
      return 1;
    }
    case ANIM_END:
      if (++animCounter >= winWait) EndAnimation();
      return 1;
    default:
      EndAnimation();
      return 1;
  }
}
