#pragma once
// The slot game's client table "MMQX": four machine windows, three shown at a time over a
// background assembled from pictures (the viewed machine in the middle, its neighbours left and
// right), the player tags, the insert choices on the panel, the money left per machine, and a
// jackpot counter in every window that counts up to each new mega-jackpot size. Button presses
// and the server's broadcasts go to the machine of their seat.
#include <memory>

#include "corvex/corvex.h"
#include "std/reels/clientmachine.h"
#include "std/table/clienttable.h"
#include "std/table/playertag.h"
#include "std/table/tablesound.h"

class CSlMachineClientTable;

// One machine window's jackpot line: counts up in steps to each new size, and the window's
// title scroll between.
class CJackpotCounter : public CTimer {
public:
  ~CJackpotCounter() override { RemoveAllTimers(); }
  void Init(CSlMachineClientTable* table, CDialog* window, XLONG steps, XLONG updateMs,
            XLONG scrollMs);
  XLONG Start();
  void NewSize(XDOUBLE size);
  void TimerHandler(XULONG interval) override;
  XDOUBLE GetShown() const { return shown; }
  XDOUBLE GetStep() const { return step; }
  XLONG GetStepInterval() const { return stepMs; }
  XLONG GetStepCount() const { return stepCount; }
  const char* GetLine() const { return line; }
  XLONG IsTitleRunning() const { return titleRunning; }
  // Called every frame: once the title has run across, its strip goes.
  void FollowScroll();

private:
  static constexpr XULONG SCROLL_TICK_MS = 30;
  void WriteLine();
  CScrollText* Banner() const;
  CSlMachineClientTable* table = nullptr;
  CDialog* window = nullptr;
  XDOUBLE shown = 0.0, step = 0.0, target = 0.0;
  XLONG stepCount = 0, steps = 1, updateMs = 7000, scrollMs = 5000, stepMs = 0;
  XLONG firstValue = 1, on = 0, titleRunning = 0;
  XULONG firstScroll = 0;
  char line[64] = {};
};

// While the creator's options are open: the coin value starts at $0.25, so that an OK without a
// choice still gives the table a coin value (without one no spin could be drawn).
class COptionsDefault : public CTimer {
public:
  ~COptionsDefault() override { RemoveAllTimers(); }
  void Start(CSlMachineClientTable* owner);
  void TimerHandler(XULONG interval) override;

private:
  CSlMachineClientTable* table = nullptr;
};

class CSlMachineClientTable : public CClientTableBase {
public:
  static constexpr XLONG SEATS = 4;
  static constexpr XLONG SOUNDS = 15;
  static constexpr XLONG MAIN_DIALOG = 110, FIRST_WINDOW = 166;
  static constexpr XLONG MAX_CREDITS = 1000000000;
  enum : XLONG {
    ID_CLOSE = 13,
    ID_SEAT = 122,
    ID_LIGHT_LEFT = 160,
    ID_LIGHT_RIGHT = 161,
    ID_CLOSE_MJ = 165,
    ID_JACKPOT_LINE = 369,
    ID_BANNER = 370,
    ID_VIEW_MARK = 367,
    ID_INFO_CLOSE = 202,
    ID_CHIP1 = 500
  };
  // Insert choices: a $0.25 coin, a $1 coin, a $5 bill, a $20 bill, none.
  enum : XLONG {
    INSERT_QUARTER = 1,
    INSERT_DOLLAR = 2,
    INSERT_FIVE = 3,
    INSERT_TWENTY = 4,
    INSERT_NONE = 5
  };

  CSlMachineClientTable();
  ~CSlMachineClientTable() override;

  // ---- The table base's operations ----
  XLONG GetNumSeats() override { return SEATS; }
  const char* GetGameCode() override { return "MMQX"; }
  XLONG CreatePlayerGame(XLONG seat, XULONG userId) override;
  XLONG DeletePlayerGame(XLONG seat) override;
  XLONG ZeroTable() override;
  XLONG ClientInit() override;
  XLONG ClientExit() override;
  XLONG ClientLoadBitmaps() override;
  XLONG ClientUnLoadBitmaps() override;
  XLONG ClientInitSound() override;
  XLONG ClientExitSound() override;
  XLONG ClientGetParams() override;
  XLONG ClientGUIInit() override;
  XLONG ClientGuiExit() override;
  const char* GetHelpURL() override;
  const char* GetBrowserErrorText() override;
  XLONG UserWantsToQuit() override;
  XLONG SetTimeOutMeter(XLONG, XLONG) override { return 1; }
  XLONG UpdatePlayers() override;
  // The seat's cash is known from now on (the base stores it after this call).
  XLONG OnPlayerMoney(XLONG seat) override {
    if (IsSlotSeat(seat)) cashKnown[seat] = 1;
    return 1;
  }
  // A seat's picture and name, come after its seat was taken, go on its tag.
  XLONG OnPlayerIcon(XLONG) override { return UpdatePlayers(); }
  XLONG GameHandler() override;
  XLONG AnimHandler() override { return 1; }
  XLONG RecvTableInfo() override { return 1; }
  XLONG BetTimeOut() override;
  XLONG RecvGameSpecData() override;
  XLONG HandleDeallocate(XLONG seat, XULONG userId) override;
  XLONG HandleAllocate(XLONG seat, XULONG userId, XLONG answer) override;
  XLONG HandleReserve(XLONG, XULONG, XLONG) override { return 1; }
  XLONG HandleReconnectEnd() override;
  XLONG HandleBet() override { return 1; }
  XLONG CheckIncomingBetData() override { return 1; }
  XLONG ShowTimeLeft(XLONG) override { return 1; }
  XLONG SlotAllocBlocked() override;
  XLONG EnableSlotAllocButtons() override;
  XLONG DisableSlotAllocButtons() override;
  XLONG SetActive(XLONG flag) override;
  XLONG UpdateCashDisplay() override;
  XLONG UpdateMusic() override;
  XLONG PlayButtonSound() override;

  // ---- The player's controls ----
  void OnControl(XLONG window, XLONG control);
  XLONG ScrollRight();
  XLONG ScrollLeft();

  // ---- For the machines ----
  XDOUBLE GetCoinValue();
  XLONG GetCoinValueIndex() const { return coinValueIndex; }
  XLONG GetInsertChoice() const { return insertChoice; }
  void SetInsertChoice(XLONG choice) { insertChoice = choice; }
  XDOUBLE GetMoneyLeft(XLONG seat) const { return IsSlotSeat(seat) ? moneyLeft[seat] : 0.0; }
  void SetMoneyLeft(XLONG seat, XDOUBLE value) {
    if (IsSlotSeat(seat)) moneyLeft[seat] = value;
  }
  // The seat's money left is its cash less its credits again, shown at once when the cash is
  // known: a cash-out took its credits back into the cash.
  XLONG RefreshMoneyLeft(XLONG seat) {
    if (IsSlotSeat(seat)) refresh[seat] = 1;
    return UpdateCashDisplay();
  }
  XLONG GetView() const { return view; }
  // The machine whose handle is shown: the own seat, else the viewed one.
  XLONG GetHandleMachine();
  XLONG GetIdleBase() const { return idleBase; }
  XLONG GetIdleRange() const { return idleRange; }
  CDialog* GetWindow(XLONG seat) const { return IsSlotSeat(seat) ? windows[seat] : nullptr; }
  CDialog* GetMainDialog() const { return mainDialog; }
  CClientMachine* Machine(XLONG seat) const {
    return IsSlotSeat(seat) ? machines[seat].get() : nullptr;
  }
  CTableSound& SoundSet(XLONG seat) { return sounds[seat]; }
  CJackpotCounter& Counter(XLONG seat) { return counters[seat]; }
  CResData* GetRes() const { return res; }
  CBitmap* GetBackground() const { return background; }
  // Lays the windows out for the view (after a scroll, a reconnect, the first game data).
  XLONG LayoutWindows();
  XLONG AssembleBackBuffer();
  // The machines, pillars and coin-value sign of the current view and coin value drawn into
  // `into` (800 x 600): what the persistent layer holds while the table is shown.
  XLONG ComposeBackground(CBitmap* into) const;
  void UpdateChipButtons();
  // A neighbour cashing out: his name, picture and bubble leave the window beside the viewed
  // machine that shows `seat` (none when `seat` is not beside it).
  void ClearNeighbourTag(XLONG seat);
  XLONG ProcessIncommingData();
  // The last text written to the panel's chat by the table.
  const char* GetLastChatLine() const { return lastChatLine; }
  void ClearLastChatLine() { lastChatLine[0] = 0; }
  XLONG AddChatLine(const char* text) override;
  // The kit's text `stringId` said by the casino in the panel's chat rows.
  XLONG Say(XLONG stringId);
  // The kit's texts said to the player: credits left when he would leave; his stay ended by a
  // cash-out; too few credits for Bet Max.
  enum : XLONG { IDS_NO_QUIT = 10210, IDS_CASHED_OUT = 10211, IDS_BET_MAX = 10212 };
  XLONG GetSoundPan(XLONG seat) const { return pans[seat]; }
  // Gives the seat up and stays at the table.
  XLONG SendSeatLeave(XLONG seat) { return SendSeatRequest("DeAllocateSlot", seat); }

protected:
  bool ChunkAllowed(CCommNode* node, XULONG user, XLONG seat) override;

private:
  static bool IsSlotSeat(XLONG seat) { return seat >= 0 && seat < SEATS; }
  static void DialogCallback(XLONG msg, XLONG id, XLONG control, XLONG value, void* data);
  XLONG Scroll(XLONG by);
  void GreyFinalBet();
  // Brings seat `seat`'s machine into the middle: sounds, back buffer, windows, arrows, tags.
  XLONG ShowView(XLONG seat);
  void PanSounds();
  void SetScrollButtons();
  void SetPlayerTags();
  XLONG BlitToWindow(XLONG seat, XLONG kind);
  XLONG ResetMachine(XLONG seat);
  XLONG FinishScreenSetUp();

  CDialog* mainDialog = nullptr;
  CDialog* windows[SEATS] = {};
  CBitmap* scratch[SEATS] = {};  // each window's background
  std::unique_ptr<CClientMachine> machines[SEATS];
  CTableSound sounds[SEATS];
  XLONG seatChoiceOpen = 0;
  CJackpotCounter counters[SEATS];
  CPlayerTag* tags[3] = {};
  CBitmap* iconSheet = nullptr;
  CBitmap* pictures[5] = {};  // middle, left, right machine, left and right pillar
  CBitmap* background = nullptr;
  XDOUBLE moneyLeft[SEATS] = {-1.0, -1.0, -1.0, -1.0};
  XLONG refresh[SEATS] = {};
  XLONG cashKnown[SEATS] = {};
  XLONG pans[SEATS] = {};
  XLONG coinValueIndex = -1;
  XLONG gameSpecSeen = 0;
  XLONG countersStarted = 0;
  XLONG view = 0;
  XLONG insertChoice = INSERT_NONE;
  XLONG defaultChip = INSERT_QUARTER;
  XLONG panelChip = 0;
  XLONG idleBase = 5000, idleRange = 5000;
  XLONG windowPos[8] = {};  // left, middle, right, parking: x, y
  XLONG signPos[2] = {};
  XLONG slotPos[3][2] = {};  // middle, left, right
  XLONG slotSize[3][2] = {};
  XLONG panelFrames = 0;
  XLONG iconWidth = 0, iconHeight = 0, iconsMale = 0, iconsFemale = 0;
  XLONG jpSteps = 1, jpUpdate = 7000, jpScroll = 5000;
  XLONG timedOut = 0;
  COptionsDefault optionsDefault;
  char lastChatLine[300] = {};
};
