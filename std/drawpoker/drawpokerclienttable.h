#pragma once
// The client side of a video-poker table: the four machines in three windows of the screen (the
// viewed machine in the middle, its neighbours left and right) with two scroll controls, the
// main window's clicks routed to the local player's machine, every broadcast handed to the
// machine of its seat, the seats' virtual money and the table's coin value.
#include <string>

#include "corvex/corvex.h"
#include "std/drawpoker/drawpokerclientmachine.h"
#include "std/table/clienttable.h"
#include "std/table/playertag.h"
#include "std/table/tablesound.h"

class CDrawpokerClientTable : public CClientTableBase {
public:
  static constexpr XLONG SEATS = 4;
  static constexpr XLONG SAMPLES = 6;
  static constexpr XLONG MAIN_WINDOW = 110;
  // The machine's buttons, in a window of their own so that Hide takes them and nothing else.
  static constexpr XLONG BUTTONS_WINDOW = 111;
  static constexpr XLONG WINDOWS = 3;  // left, middle, right
  enum : XLONG {
    ID_LEAVE = 13,
    ID_SEAT = 122,
    ID_REPEAT = 123,
    ID_DEAL = 150,
    ID_BET_ONE = 151,
    ID_BET_MAX = 152,
    ID_SCROLL_LEFT = 155,
    ID_SCROLL_RIGHT = 156,
    ID_INSERT = 157,
    ID_CASHOUT = 158,
    ID_ARROW_LEFT = 160,
    ID_ARROW_RIGHT = 161,
    ID_HOLD_A = 190,  // 190-194 and 195-199: hold card 1-5
    ID_HOLD_B = 195,
    ID_HIDE = 202,
    ID_CASH_LEFT = 175,
    ID_CASH_RIGHT = 176,
    ID_CASH_MIDDLE = 177
  };
  // The panel's chip buttons and what each inserts.
  static constexpr XLONG CHIP_BUTTON = 500;
  static constexpr XDOUBLE CHIP_DOLLARS[5] = {0.25, 1.0, 5.0, 20.0, 0.0};

  CDrawpokerClientTable() = default;
  ~CDrawpokerClientTable() override;

  // ---- The table base's operations ----
  XLONG GetNumSeats() override { return SEATS; }
  const char* GetGameCode() override { return "MDRAWPOKER"; }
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
  XLONG GameHandler() override;
  XLONG AnimHandler() override { return 1; }
  XLONG RecvTableInfo() override { return 1; }
  XLONG BetTimeOut() override;
  XLONG RecvGameSpecData() override;
  XLONG HandleDeallocate(XLONG seat, XULONG userId) override;
  XLONG HandleAllocate(XLONG seat, XULONG userId, XLONG answer) override;
  XLONG HandleReconnectEnd() override;
  XLONG HandleBet() override { return 1; }
  XLONG CheckIncomingBetData() override { return 1; }
  XLONG ShowTimeLeft(XLONG) override { return 1; }
  XLONG SlotAllocBlocked() override { return 0; }
  XLONG EnableSlotAllocButtons() override;
  XLONG DisableSlotAllocButtons() override;
  XLONG SetActive(XLONG flag) override;
  XLONG PanelSwitched() override;
  XLONG UpdateCashDisplay() override;
  XDOUBLE GetMyBetTotal() override { return 0.0; }
  XLONG UpdateMusic() override;
  XLONG PlayButtonSound() override;

  // ---- Own operations ----
  XLONG ProcessIncommingData();
  XLONG ScrollLeft();
  XLONG ScrollRight();
  // A player without a seat sees a neighbour's machine that cashes out in the middle window;
  // a seated player's view stays on his own machine.
  void BringIntoView(XLONG seat);
  XLONG SetVirtualMoney(XLONG seat, XDOUBLE dollars);
  XDOUBLE GetVirtualMoney(XLONG seat) const {
    return seat >= 0 && seat < SEATS ? virtualMoney[seat] : 0.0;
  }
  XLONG SendLeaveMachine();
  XDOUBLE GetCoinValueInDollars();
  XLONG AssembleBackBuffer();
  XLONG SetControlAppearance(XLONG control, XLONG on);
  // A press of a main-window control, as the window callback passes it.
  void OnControl(XLONG control);
  static void VideoPokerWinCallback(XLONG msg, XLONG window, XLONG control, XLONG value,
                                    void* data);

  // ---- For the machines ----
  void DisableMachineControls();
  // The panel's final-bet button, shown and disabled.
  void ShowFinalBet();
  void EnableControlOf(XLONG control, XLONG on);
  XLONG IsControlEnabled(XLONG control);
  XLONG IsControlShown(XLONG control);
  void UpdateChipButtons();
  // Dollars of the selected chip; 0 with none (or the fifth).
  XDOUBLE GetChipDollars();
  // The viewed machine: the local player's seat, or the middle window's machine.
  XLONG GetViewedSeat();
  XLONG GetView() const { return view; }
  XLONG GetCoinChoice() const { return coinChoice; }
  void SetCoinChoice(XLONG choice) { coinChoice = choice; }
  CDrawpokerClientMachine* Machine(XLONG seat) const {
    return machines && seat >= 0 && seat < SEATS ? machines[seat] : nullptr;
  }
  CBitmap* GetBackground() const { return background; }
  // The persistent layer as it should stand, composed afresh into `into` (the screen's size and
  // format): the assembled background and every machine's cards lying still.
  XLONG ComposeInto(CBitmap& into);
  CDialog* GetMainWindow() const { return mainWindow; }
  CDialog* GetButtonsWindow() const { return buttonsWindow; }
  // The window that holds `control` (the buttons' or the main window).
  CDialog* WindowOf(XLONG control) const;
  CResData* GetResData() const { return res; }
  CTableSound* GetSeatSound(XLONG seat) { return seat >= 0 && seat < SEATS ? &sounds[seat] : nullptr; }
  // Places the machines in the windows by the view; redraws them.
  void PlaceMachines();
  const char* MoneyText(XLONG control);
  // Money of the seat on the player node (-1.0 unknown), for the machines and tests.
  XDOUBLE& SeatMoney(XLONG seat) { return money[seat]; }
  // The last window position given to each seat's machine.
  XLONG GetMachinePosition(XLONG seat);

  // The last line the panel got for a quit refused.
  std::string lastQuitRefusal;
  // What the player was told when he hid the machine's buttons.
  std::string hiddenLine;

protected:
  bool ChunkAllowed(CCommNode* node, XULONG user, XLONG seat) override;

private:
  XLONG CreateMachines();
  void DestroyMachines();
  XLONG CreatePlayerIcons();
  XLONG ReadParams();
  // Records `text` followed by the error recorded before it, in brackets; 0.
  XLONG Chain(const char* text);
  void PanSounds();
  XLONG Scroll(XLONG by, const char* text, const char* assembleText);
  void RedrawMachines();

  CDialog* mainWindow = nullptr;
  CDialog* buttonsWindow = nullptr;
  CDrawpokerClientMachine** machines = nullptr;
  XLONG view = 1;
  CTableSound sounds[SEATS];
  XDOUBLE virtualMoney[SEATS] = {};
  XLONG justTaken[SEATS] = {};
  XLONG coinChoice = -1;
  XLONG gameSpecSeen = 0;
  CBitmap* background = nullptr;
  CBitmap* machineBm[WINDOWS] = {};  // left, middle, right
  CBitmap* bushBm[2] = {};           // left, right
  CBitmap* iconSheet = nullptr;
  CPlayerTag* tags[WINDOWS] = {};
  XLONG iconLayout[4] = {};
  XLONG panelFrames = 0;
  XLONG coinSignPos[2] = {};
  XLONG slotPos[WINDOWS][2] = {};
  XLONG slotSize[WINDOWS][2] = {};
  XLONG defaultChip = 2;
  XLONG betTimedOut = 0;
  XLONG buttonsY = 0;
  char moneyTexts[WINDOWS][16] = {};
};
