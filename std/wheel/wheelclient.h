#pragma once
// The roulette game's client table "MWHEEL": four seats on a single-zero layout. The player
// places chips by mouse on the spot map, re-bets the last round, sends the final bet, watches the
// wheel and ball land, hears the number and sees the result, the history and the win flights.
// The layout is drawn into the screen's persistent layer over the table picture.
#include <string>
#include <vector>

#include "corvex/corvex.h"
#include "std/table/chipstack.h"
#include "std/table/clienttable.h"
#include "std/table/playertag.h"
#include "std/table/tablesound.h"
#include "std/wheel/betchecker.h"
#include "std/wheel/bettable.h"
#include "std/wheel/wheelball.h"

// One seat's bets, the last round's bets and the last spin's winning bets.
struct SWheelSeat {
  XDOUBLE bets[WHEEL_NUM_SPOTS];
  XDOUBLE previousBets[WHEEL_NUM_SPOTS];
  XDOUBLE winningTable[WHEEL_NUM_SPOTS];
  XDOUBLE win;
  XDOUBLE betTotal;
  XDOUBLE previousBetTotal;
  // The winning table's amounts: the stakes the win includes.
  XDOUBLE countedStake;

  SWheelSeat();
  void Clear();
  void Save();
  void Restore();
};

class CRouletteClientTable : public CClientTableBase {
public:
  static constexpr XLONG SEATS = 4;
  static constexpr XLONG SAMPLES = 52;
  static constexpr XLONG HISTORY = 17;
  static constexpr XLONG HISTORY_EMPTY = 38, HISTORY_DOUBLE_ZERO = 37;
  static constexpr XLONG DIALOG = 110, INFO_BOX = 200;
  static constexpr XLONG STACK_OFFSETS = 64;
  enum : XLONG {
    ID_CLOSE_MSG = 13,
    ID_SEAT = 122,  // 122 to 125, and 126 for a fifth
    ID_TAG_HIDDEN = 127,
    ID_METER = 132,
    ID_RESULT = 133,
    ID_WHEEL = 134,
    ID_CLOSE_VIEW = 135,
    ID_HISTORY = 136,
    ID_BUBBLE = 140,
    ID_ICON = 145,
    ID_AREA = 150,
    ID_WIN = 160,
    ID_CASH = 175,
    ID_NAME = 180,
    ID_OLD_BET = 190,
    ID_INFO_TEXT = 201,
    ID_INFO_CLOSE = 202
  };
  enum : XLONG {
    SAMPLE_NEW_ROUND = 38,
    SAMPLE_BLACK = 41,
    SAMPLE_RED = 42,
    SAMPLE_ODD = 43,
    SAMPLE_EVEN = 44,
    SAMPLE_THREE_SECONDS = 46,
    SAMPLE_CHIP = 47,
    SAMPLE_WON = 48,
    SAMPLE_REFUSED = 49,
    SAMPLE_CORRECTED = 50,
    SAMPLE_BUTTON = 51
  };
  // Steps of the round's animation.
  enum : XLONG { ANIM_SPIN = 1, ANIM_END = 2, ANIM_RESULT = 3, ANIM_SAY = 4, ANIM_PAY = 5 };
  // The panel's option that shows the seats' wins, and its sound option.
  static constexpr XLONG OPTION_WIN_TEXTS = 421000, OPTION_SOUND = 420011;
  static const XLONG stackOffsets[STACK_OFFSETS];
  static const XLONG drawOrder[WHEEL_CARRIED_SPOTS];

  CRouletteClientTable();
  ~CRouletteClientTable() override;

  // ---- The table base's operations ----
  XLONG GetNumSeats() override { return SEATS; }
  const char* GetGameCode() override { return "MWHEEL"; }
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
  XLONG SetTimeOutMeter(XLONG total, XLONG elapsed) override;
  XLONG UpdatePlayers() override;
  XLONG GameHandler() override;
  XLONG AnimHandler() override;
  XLONG RecvTableInfo() override;
  XLONG BetTimeOut() override;
  XLONG RecvGameSpecData() override;
  XLONG HandleDeallocate(XLONG seat, XULONG userId) override;
  XLONG HandleAllocate(XLONG seat, XULONG userId, XLONG answer) override;
  XLONG HandleReserve(XLONG, XULONG, XLONG) override { return 1; }
  XLONG OnPlayerMoney(XLONG) override { return 1; }
  XLONG PanelSwitched() override { return 1; }
  XLONG HandleReconnectEnd() override;
  XLONG HandleBet() override;
  XLONG CheckIncomingBetData() override;
  XLONG ShowTimeLeft(XLONG ms) override;
  XLONG SlotAllocBlocked() override;
  XLONG EnableSlotAllocButtons() override;
  XLONG DisableSlotAllocButtons() override;
  XLONG SetActive(XLONG flag) override;
  XLONG UpdateCashDisplay() override;
  XDOUBLE GetMyBetTotal() override;
  XLONG AddChatLine(const char* text) override;
  XLONG UpdateMusic() override;
  XLONG PlayButtonSound() override { return PlaySample(SAMPLE_BUTTON); }

  // ---- The player's input ----
  // A press of control `id` of one of the table's dialogs.
  void OnControl(XLONG dialogId, XLONG id);
  // The mouse over the table: (x, y) in screen pixels, buttons 1 left, 2 right, 0 none.
  XLONG MouseBet(XLONG x, XLONG y, XLONG buttons) override;
  const CWindowBase* TableWindow() const override;
  // The right-click rule: the largest of 500, 100, 25, 5 and 1 that the spot's whole dollars
  // are a multiple of (any whole dollar for 1); 0 below a dollar.
  static XDOUBLE ChipToTake(XDOUBLE amount);
  XLONG SetOldBet();

  // ---- Display ----
  // The straight-up spot of a number (0-36, 37 the double zero).
  static XLONG StraightSpot(XLONG number);
  void ClearLayout();
  // The whole layout drawn again as it stands: the stacks (and the marker on a drawn number) and
  // the win piles that landed.
  void RedrawLayout();
  // Redraws one spot (or every spot with -1) from the bets or from the winning tables.
  void RedrawSpots(XLONG spot, XLONG fromWinning);
  void DrawBetSign();
  void ShowBetTotal();
  void ShowResult();
  // The new round's bets are not the last round's: the result keeps only the number drawn.
  void ShowLastNumber();
  // "<before>$<amount with two decimals><after>", unpadded, as the table writes every amount.
  static void FormatAmount(char* out, size_t size, const char* before, XDOUBLE amount,
                           const char* after);
  void AddToHistory(XLONG number);
  // One call of the win flights; 1 once every seat's flight has landed, -1 on failure.
  XLONG HandOut();
  // The layout as it stands now, composed afresh into `out` (the table's size, in the
  // persistent layer's format): the table picture, every seat's stacks from the bets or the
  // winning tables, the marker on the drawn number and the landed win piles.
  XLONG ComposeLayoutInto(CBitmap& out);

  // ---- Reading the round, for tests ----
  SWheelSeat& SeatRecord(XLONG seat) { return seats[seat]; }
  XLONG GetNumber() const { return number; }
  const XLONG* GetHistory() const { return history; }
  XLONG IsSpinReceived() const { return spinReceived; }
  XLONG IsOldBetUsed() const { return oldBetUsed; }
  XLONG IsInfoBoxShown() const { return infoBoxShown; }
  XLONG GetBetButton() const { return betButton; }
  XLONG GetAnimation() const { return animationId; }
  const SWheelLimits& GetLimits() const { return limits; }
  XLONG GetBetSign() const { return betSign; }
  CDialog* GetDialog() const { return dialog; }
  CDialog* GetInfoBox() const { return infoBox; }
  CRouletteBall& GetBall() { return ball; }
  CBitmap* GetTablePicture() const { return tablePicture; }
  CBitmap* GetSpotMap() const { return spotMap; }
  CBitmap* GetHistoryBitmap() const { return historyBitmap; }
  const XLONG* SpotX() const { return spotX; }
  const XLONG* SpotY() const { return spotY; }
  XLONG GetWaitTime(XLONG which) const { return which ? winWait : sayWait; }
  // Every sample played, in order; the last chat line; the last ticker text.
  std::vector<XLONG> played;
  std::string lastChatLine;
  std::string lastTickerText;

protected:
  // Another seat's bets and the spin's chunks on the table node are every seat's.
  bool ChunkAllowed(CCommNode* node, XULONG user, XLONG seat) override;

private:
  friend class CRouletteClientTest;
  static void DialogCallback(XLONG msg, XLONG id, XLONG control, XLONG value, void* data);
  XLONG PlaySample(XLONG index);
  XLONG ReadData();
  XLONG CreatePlayerTags();
  XLONG SendSpot(XLONG spot);
  XLONG SendTable(XLONG final);
  // Enables the final-bet and the Rebet buttons as the round and the seat allow.
  void UpdateBetButton();
  // Once a seat is taken and its money known, the chip lit for the player is the smallest that
  // meets the table minimum where the money allows.
  void LightChipForMinimum();
  XLONG BetChange(XLONG seat, XLONG spot, XDOUBLE amount);
  XLONG ReadTableInfo(XLONG seat, XULONG user);
  // 0: no packet; 1: a spin read; -1 with the failure's text.
  XLONG GetSpinData();
  XLONG StartSpin();
  void PlayAnnouncement();
  void ShowInfoBox();
  void CloseInfoBox();
  void SlideChat(XLONG y);
  struct TChipLayer;
  // `marker`: the marker is still to be drawn on the drawn number's stack; cleared once drawn.
  void DrawSpot(TChipLayer& layer, XLONG spot, XLONG fromWinning, XLONG own, XLONG& marker);
  void DrawChipStack(TChipLayer& layer, XLONG spot, XLONG seat, XDOUBLE amount, XLONG& c);
  void DrawHistory();

  SWheelSeat seats[SEATS];
  SWheelLimits limits;
  XLONG betSign = 0;
  CBetChecker checker;
  CDialog* dialog = nullptr;
  CDialog* infoBox = nullptr;
  CTableSound tableSound;
  CRouletteBall ball;
  CChipStack winStack;
  CPlayerTag* tags[SEATS] = {};
  CBitmap* iconSheet = nullptr;
  CBitmap* betSigns = nullptr;
  CBitmap* tablePicture = nullptr;
  CBitmap* spotMap = nullptr;
  CBitmap* historyBitmap = nullptr;
  CBitmap* smallChips[5] = {};
  CBitmap* historyLed = nullptr;
  CBitmap* marker = nullptr;
  std::vector<CRect> clearAreas;

  // The script's values.
  XLONG markerOffsetX = 0, markerOffsetY = 0, chipW = 0, chipH = 0;
  XLONG spotX[256] = {}, spotY[256] = {};
  XLONG handoutX[5] = {}, handoutY[5] = {};
  XLONG dealerX = 0, dealerY = 0;
  XLONG panelFrames = 1, winWait = 0, sayWait = 0, spinStartTime = 0;
  XLONG numBetSigns = 0, betSignX = 0, betSignY = 0, betSignWidth = 0;
  XLONG iconWidth = 0, iconHeight = 0, iconsMale = 0, iconsFemale = 0, iconsOther = 0;

  // The round.
  XLONG spinReceived = 0, oldBetUsed = 0, redrawNeeded = 0, clickLatch = 0, timeWarned = 0;
  XLONG ballStarted = 0, panelMovedAway = 0, seatButtonsShown = 0, infoBoxShown = 0;
  XLONG hasSound = 0;
  XLONG number = 0;
  XLONG history[HISTORY] = {};
  XLONG markerDue = 0;
  // What the layer shows: the stacks of the winning tables (with the marker) or of the bets,
  // and the win piles that landed, as (seat, amount, x, y).
  XLONG layoutWinning = 0;
  struct TLandedPile {
    XLONG seat;
    XDOUBLE amount;
    XLONG x, y;
  };
  std::vector<TLandedPile> landedPiles;
  XLONG animCounter = 0;
  XLONG paySeat = 0, payStarted = 0;
  XLONG sequence[4] = {-1, -1, -1, -1};
  XLONG sequenceOver = 0;
  XLONG betButton = 0;
  XLONG infoY = 0, chatY = 0;
  XLONG gameStarted = 0;
  XLONG minimumTold = 0;  // the table minimum was said since the player took this seat
  XLONG minimumChipDue = 0;  // a seat was taken and no chip was lit for it yet
  char cashTexts[SEATS][32] = {};
  char winTexts[SEATS][32] = {};
  char resultText[256] = {};
  char infoText[256] = {};
};
