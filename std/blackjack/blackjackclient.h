#pragma once
// The blackjack game's client table: follows the server table's sixteen game states, lets the
// player bet with the mouse, decide (hit, stand, double, split) and answer insurance, and shows
// the round on the 3D card table with chip piles, the dealer's sayings and the seat spotlight.
#include <string>
#include <vector>

#include "corvex/corvex.h"
#include "std/blackjack/blackjackbetcheck.h"
#include "std/blackjack/blackjackcards.h"
#include "std/blackjack/blackjackscene.h"
#include "std/blackjack/blackjackstates.h"
#include "std/blackjack/spotlight.h"
#include "std/table/cardtable3d.h"
#include "std/table/chipstack.h"
#include "std/table/clienttable.h"
#include "std/table/move3d.h"
#include "std/table/object3d.h"
#include "std/table/playertag.h"
#include "std/table/tablesound.h"
#include "std/table/turnarrow.h"
#include "std/table/windowmover.h"

class CBlackJackClientTable;

// Where a win's chips land when their flight ends: on the seat's hand `place` (0 unsplit, 1 and
// 2 a split's hands) or its insurance win place; seat -1 lands nowhere.
struct TChipLanding {
  XLONG seat = -1, place = 0;
};

// One seat's hands (or the dealer's) as the client keeps them; the cards are those of the hand's
// current 3D stack.
class CBlackJackHand {
public:
  void Bind(CCardTable3D* cards, XLONG seatNumber, XLONG dealer);
  // Back to an empty hand; the stacks are emptied.
  void Reset();
  CCardStack3D* Stack(XLONG hand) const;  // 0 the seat's own, 1 and 2 the split hands
  CCardStack3D* Current() const { return Stack(split ? currentHand : 0); }
  // The hand position (0 to 15) of the current stack.
  XLONG Position() const;
  XLONG Count() const;
  // Card numbers of the current stack, at most `max`.
  XLONG Cards(XLONG* out, XLONG max) const { return Cards(split ? currentHand : 0, out, max); }
  // The same of the stack `hand` (as Stack takes it).
  XLONG Cards(XLONG hand, XLONG* out, XLONG max) const;
  void Totals(XLONG& soft, XLONG& hard) const;
  // Whether the stack `hand` (as Stack takes it) is over 21.
  bool Bust(XLONG hand) const;
  // Moves the two cards to the split stacks; 1 when both were aces.
  XLONG Split();
  XLONG HandBet() const { return split && currentHand == 2 ? 0 : 1; }
  // What the hand has on the table: its bets and the insurance as it was taken, half the bet
  // before any double.
  XDOUBLE Staked() const { return bet + betHand2 + (insured ? insuranceStake : 0); }
  // What the server booked for the hands' results: a lost hand's stake, a push nothing, a won
  // hand's gain beyond its stake.
  XDOUBLE HandsNet() const;
  // The same with the insurance's result.
  XDOUBLE BookedNet() const;

  XDOUBLE bet = 0, betHand2 = 0, settledBet = 0, settledBetHand2 = 0;
  XDOUBLE win1 = 0, win2 = 0;
  XLONG condition1 = 0, condition2 = 0;
  XDOUBLE insuranceWin = 0;
  XLONG insured = 0;
  XDOUBLE insuranceStake = 0;
  XDOUBLE previousBet = 0;
  XLONG blackjackPaid = 0;
  XLONG resultShown[3] = {};
  // A win's chips have landed on the hand's circle (indexed as resultShown), a won insurance's at
  // its win place: they lie there with the stake until the gathering.
  XLONG winLanded[3] = {};
  XLONG insuranceLanded = 0;
  XLONG settled = 0;  // its results have come
  XLONG booked = 0;   // and show: its stake is off the table's reckoning, its result in the cash
  XDOUBLE stakeOnTable = 0;
  XLONG doubled1 = 0, doubled2 = 0;
  XLONG split = 0;
  XLONG currentHand = 1;
  XLONG dealer = 0;
  XLONG seat = 0;
  XLONG stack1 = 0, stack2 = 0;

private:
  CCardTable3D* table = nullptr;
};

class CBlackJackClientTable : public CClientTableBase {
public:
  static constexpr XLONG SEATS = 5;
  static constexpr XLONG DEALER = 5;
  static constexpr XLONG SAMPLES = 41;
  static constexpr XLONG DIALOG = 110;
  static constexpr XLONG INFO_WINDOW = 200, ACTION_WINDOW = 138, SEAT_STRIP = 139;
  static constexpr XLONG INSURANCE_DIALOG = 203, INSURANCE_TAKE = 208, INSURANCE_DECLINE = 209;
  enum : XLONG {
    ID_CLOSE_MSG = 13,
    ID_SEAT = 122,  // 122 to 126: the seat buttons
    ID_TAG_HIDDEN = 127,
    ID_METER = 132,
    ID_BUBBLE = 140,
    ID_ICON = 145,
    ID_HIT = 155,
    ID_STAND = 156,
    ID_SPLIT = 157,
    ID_DOUBLE = 158,
    ID_VALUE = 159,  // 159 to 163 the seats, 164 the dealer, 165-174 the split hands
    ID_CASH = 175,
    ID_NAME = 180,
    ID_REBET = 190,
    ID_INFO_CLOSE = 202,
    ID_ACTION_LINE = 1000,  // the action window's line
    ID_QUIT = 1002
  };
  // Game states of the server's "ChangeGameState".
  using enum blackjack::EGameState;
  // Pending actions; 1, 2, 4 and 5 are sent as they are.
  enum : XLONG { ACT_NONE, ACT_HIT, ACT_STAND, ACT_BUST, ACT_DOUBLE, ACT_SPLIT };
  // "WinCondition" of a settled hand.
  enum : XLONG { HAND_LOST = 0, HAND_WON = 1, HAND_PUSH = 2, HAND_BLACKJACK = 3 };

  CBlackJackClientTable();
  ~CBlackJackClientTable() override;

  // ---- The table base's operations ----
  XLONG GetNumSeats() override { return SEATS; }
  const char* GetGameCode() override { return "MTWENTYONE"; }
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
  // The meter shows the time left: full as a turn's time starts, empty with no time running.
  XLONG SetTimeOutMeter(XLONG total, XLONG elapsed) override;
  XLONG UpdatePlayers() override;
  // The server's cash for the seat is noted as come; it shows with the seat's tag.
  XLONG OnPlayerMoney(XLONG seat) override;
  // A seat's picture and name, sent after its seat and cash, go on its tag with the cash.
  XLONG OnPlayerIcon(XLONG) override { return UpdatePlayers(); }
  XLONG GameHandler() override;
  XLONG AnimHandler() override;
  XLONG RecvTableInfo() override;
  XLONG BetTimeOut() override;
  XLONG RecvGameSpecData() override;
  XLONG HandleDeallocate(XLONG seat, XULONG userId) override;
  XLONG HandleAllocate(XLONG seat, XULONG userId, XLONG answer) override;
  XLONG HandleReconnectEnd() override;
  XLONG HandleBet() override;
  XLONG CheckIncomingBetData() override { return RecvTableInfo() > 0 ? 1 : 0; }
  XLONG ShowTimeLeft(XLONG ms) override;
  XLONG SlotAllocBlocked() override;
  XLONG EnableSlotAllocButtons() override;
  XLONG DisableSlotAllocButtons() override;
  XLONG SetActive(XLONG flag) override;
  XLONG UpdateCashDisplay() override;
  XDOUBLE GetMyBetTotal() override;
  XLONG BetsOpened() override;
  XDOUBLE ChipMoneyLeft() override;
  XLONG AddChatLine(const char* text) override;
  XLONG PlayButtonSound() override;
  // The panel's music and sound options: the music plays or pauses, the hand values show or
  // hide, the table sound follows its option.
  XLONG UpdateMusic() override;

  // ---- The player's controls ----
  // A press of control `id` of the table dialog (or of an insurance dialog's 208/209 for
  // `seat`), as the dialog callback passes it.
  void OnControl(XLONG dialogId, XLONG id);
  // The right-click rule: the bet less its largest chip that divides it.
  static XDOUBLE RemoveChip(XDOUBLE bet);
  XLONG SetOldBet();  // rebet
  XLONG PlaceBet(XDOUBLE amount, XLONG seat, XLONG send, XLONG doubling = 0);
  bool SeatBeingTaken();  // a circle clicked whose seat is still being taken
  void AskForWaitingSeat();
  bool StakePlaced();     // a seat of the player's holds or awaits a stake
  XLONG CloseDueBets();   // closes the bets Final bet waited to close
  // Clicks of the mouse on the table (x, y in screen pixels, buttons 1 left, 2 right).
  XLONG MouseBet(XLONG x, XLONG y, XLONG buttons) override;
  const CWindowBase* TableWindow() const override;

  // ---- Reading the round, for tests ----
  CBlackJackHand& Hand(XLONG seat) { return hands[seat]; }
  XLONG GetActiveSeat() const { return activeSeat; }
  XLONG GetTurnSeat() const { return turnSeat; }  // whose turn came last, DEALER before the first
  XLONG GetCameraSeat() const { return cameraSeat; }
  XLONG GetAnimation() const { return animationId; }
  XLONG IsBetsClosed() const { return betsClosed; }
  XDOUBLE GetMinTable() const { return minTable; }
  XDOUBLE GetMaxTable() const { return maxTable; }
  XDOUBLE FreeMoney(XLONG seat);
  XDOUBLE UserStake(XLONG seat);
  XLONG MayDouble(XLONG seat);
  XLONG MaySplit(XLONG seat);
  CDialog* GetDialog() const { return dialog; }
  CDialog* GetInsuranceDialog(XLONG seat) const { return insuranceDialogs[seat]; }
  CCardTable3D& GetCardTable() { return cardTable; }
  CSpotlight& GetSpotlight() { return spots; }
  CTableSound& GetSound() { return tableSound; }
  CTurnArrow& GetArrow() { return arrow; }
  // The arrow's place over the seat's hand `hand` (0 unsplit, 1 and 2 a split's first and
  // second): the seats' places (a split's first hand lies on its seat's), then the second hands'.
  static XLONG ArrowPlace(XLONG seat, XLONG hand) { return seat + (hand == 2 ? SEATS : 0); }
  const SBlackJackScene& GetScene() const { return scene; }
  CBitmap* GetBackground() const { return background; }
  CBitmap* GetAreaMap() const { return areaMap; }
  const char* ValueText(XLONG control);
  // Every sample played, in order (the sound may be off or absent).
  std::vector<XLONG> played;
  // The last "Player Wins:" line given to the ticker.
  std::string lastWinLine;
  // The last line given to the chat (the dealer's refusals).
  char lastChatLine[320] = {};
  // The moves of the clearing, counted, and the lists finished at once.
  XLONG clearingMoves = 0;
  XLONG SetCameraPosition(XLONG seat);
  // The seat whose stacks the gathering works on, for tests.
  XLONG GetClearingSeat() const { return clearSeat; }
  // The felt's picture from the round's state (the cloth, lit spots, piles and the cards lying
  // still) into the persistent layer while the table shows, or into `into` (the layer's size and
  // format), leaving the screen's layer and its record alone.
  void ComposeFelt();
  XLONG ComposeFeltInto(CBitmap& into);

  // ---- Move paths (set up once) ----
  XLONG SetupMoves();

protected:
  // The game's chunks on the table node are every seat's (cards, turns, wins); the others stay
  // this user's only.
  bool ChunkAllowed(CCommNode* node, XULONG user, XLONG seat) override;

private:
  friend class CBlackJackClientTest;
  static void DialogCallback(XLONG msg, XLONG id, XLONG a, XLONG b, void* data);
  // What the table's dialogs hand the callback: the table base, as the panel's windows do.
  void* CallbackData();
  XLONG PlaySample(XLONG index);
  XLONG Refuse(const char* item, double value);
  XLONG Fail(const char* text);
  // The hand's total on the felt (false for a hand without cards), and the words for it.
  bool ShowHandValue(XLONG seat, bool done, TBlackJackHandValue& v);
  void SayHandValue(XLONG seat, bool done = false);
  // A hand whose turn is over shows the total it stands on, without a word.
  void ShowPlayedOutValue(XLONG seat, XLONG hand);
  void ShowPlayedOutValues();  // every hand's, once the dealer's hidden card shows
  // Each hand the settlement made a push says so at its value, as a bust does.
  void ShowPushWords();
  XLONG ValueControl(XLONG seat) const;

  // Round flow.
  XLONG RecvCard(XLONG& card, XLONG& seat, XLONG& split, XLONG& got);
  XLONG RecvTurn(XLONG& seat, XLONG& split, XLONG& got);
  XLONG RecvWins(XLONG& got);
  XLONG RecvInsuranceInfo();
  XLONG RecvInsuranceWin(XLONG& got);
  XLONG Recv10scan(XLONG& got);
  XLONG RecvTimeOut(XLONG& got);
  XLONG SendAction(XLONG seat, XLONG action);
  XLONG SendInsurance(XLONG seat, XLONG take);
  XLONG SendBet(XLONG seat, XLONG final);
  XLONG HandleInsurance();
  XLONG Decide();
  XLONG CarryOut();
  // The action window's line: the actions the hand allows.
  void SayActions();
  XLONG IsMyTurn();
  XLONG MySeatCount();
  void ActionButtons(XLONG on);
  // The action window slides in beside the button row, at its own height, and back out there.
  void SlideAction(XLONG in);
  // Where the action window waits out of view.
  XLONG ActionAwayX() const;
  // The seat strip slides in while the player may take a seat, and away when he may not.
  void SlideSeatStrip(XLONG in);
  // Where the seat strip waits out of view.
  XLONG SeatStripAwayY() const;
  // The panel's bets (0) or players (1), switched when not shown yet.
  void ShowPanelPage(XLONG page);
  void UpdateBetButton();
  void UpdateRebetButton();
  void ShowStake();
  // A player without a seat has the chips lit within the table's limits: his chip on a free
  // circle takes the seat, whenever he clicks it.
  void OfferSeatChips();
  // Once the table's limits are known, the chip first lit for the player is the smallest that
  // meets the table minimum on its own, as far as his money allows.
  void LightChipForMinimum();
  // The pointer shows a hand over a spot the player may bet on.
  void PointAt(XLONG seat);

  // Animation.
  XLONG AnimCard(XLONG seat, XLONG card);
  XLONG StartList(CObject3D* object, CMoveList* list);
  XLONG GatherStep(XLONG kind, XLONG& done);
  void DropPileMoves();
  void SettleCards();
  // One frame of the hidden card's scan or turn beside the dealer's first card; 1 while it moves.
  XLONG ScanFrame();
  void SettleDealer();
  void ForgetMoveTargets();
  XLONG RebuildChips(XLONG force = 0);
  void ClearChips(XLONG seat);
  void ClearHandValues();
  // Each hand's total shown (the dealer's, each seat's, a split's two) goes right beside its
  // cards, at the first spot no card, stake, arrow, circle's rim or other total covers, and stays
  // there while that stays free; where none is free it stands on the kit's point.
  void PlaceTotals();
  // Whether the arrow may yet point at the seat's hand `hand` (as ArrowPlace takes it) this
  // round: the seats play from the last to the first, a split's second hand before its first, and
  // a hand's turn is over once it busts.
  bool StillToPlay(XLONG seat, XLONG hand) const;
  // The side of its cards each total was placed on (0 right, 1 left, 2 below, 3 above), -1 where
  // it stands on the kit's point.
  XLONG totalSide[SBlackJackScene::VALUE_CONTROLS] = {-1, -1, -1, -1, -1, -1, -1, -1,
                                                      -1, -1, -1, -1, -1, -1, -1, -1};
  // The seats' hands, then the dealer's, go to the discard pile, their totals with them.
  void BeginGathering();
  void DrawFelt();
  // Composes the felt once at the end of a handler's step when its state changed.
  struct TFeltFlush {
    CBlackJackClientTable& t;
    explicit TFeltFlush(CBlackJackClientTable& table) : t(table) {}
    ~TFeltFlush() {
      if (t.feltChanged) t.ComposeFelt();
    }
    TFeltFlush(const TFeltFlush&) = delete;
    TFeltFlush& operator=(const TFeltFlush&) = delete;
  };
  XLONG feltChanged = 0;
  XLONG PayOut();
  // The seat's booked result shows: the cash its player's seats show takes it.
  void ShowBooked(XLONG seat);
  // A landing's place for a won insurance: its win place.
  static constexpr XLONG INSURANCE_PLACE = 3;
  using TLanding = TChipLanding;
  // Starts a flight of the amount's chips beside those already flying; a win's flight names
  // where it lands, and its chips lie there from then on.
  XLONG MoveChips(XDOUBLE amount, XLONG x0, XLONG y0, XLONG x1, XLONG y1, TLanding land = {});
  bool ChipsFlying() const;
  // One frame of every flight.
  void FlyChips();
  // The flight's win lies on its place from now on.
  void Land(XLONG flight);
  // The flight, or every flight still in the air, arrives at once.
  void Arrive(XLONG flight);
  void LandAll();
  void ChipPoint(XLONG seat, XLONG pile, XLONG& x, XLONG& y);
  void TagPoint(XLONG seat, XLONG& x, XLONG& y);
  void DealerPoint(XLONG& x, XLONG& y);
  // A scene point on the screen of the camera seat's pose.
  void ScreenPoint(const TPoint3D& p, XLONG& x, XLONG& y);
  // Where pile `slot` of the seat stands: 0 to 8 its chip piles, 9 its insurance stake, 10 its
  // insurance win.
  void PilePoint(XLONG seat, XLONG slot, XLONG& x, XLONG& y);
  // What pile `slot` of the seat holds now, by the same slots.
  XDOUBLE PileAt(XLONG seat, XLONG slot) const {
    return slot < 9    ? pileAmount[seat][slot]
           : slot == 9 ? insurancePile[seat]
                       : insuranceWinPile[seat];
  }
  // The pile leaves the felt (slot 9 the insurance stake, 10 its win).
  void WipePile(XLONG seat, XLONG slot);
  void WipeInsurancePile(XLONG seat);
  // Every pile of the seat off the cloth, and its amounts cleared.
  void WipePiles(XLONG seat);
  void PlaceSeatControls();
  void SpotOff();
  void SpotOn(XLONG seat);

  // Set-up.
  XLONG InitCardTable();
  XLONG CreateWheelPlayers();
  XLONG CreatePlayerIcons();

  SBlackJackScene scene;
  CBlackJackHand hands[SEATS + 1];
  XLONG pendingStake[SEATS] = {};
  XLONG seatAsked[SEATS] = {};  // a waiting stake's seat was wished for
  CBlackJackBetChecker checker;
  CDialog* dialog = nullptr;
  CDialog* infoWindow = nullptr;
  CDialog* actionWindow = nullptr;
  CDialog* seatStrip = nullptr;
  XLONG stripShown = 0;
  CDialog* insuranceDialogs[SEATS] = {};
  XLONG actionX = 0, actionY = 0, infoY = 0, seatStripY = 0;
  CCardTable3D cardTable;
  CSpotlight spots;
  CTableSound tableSound;
  CTurnArrow arrow;
  CWindowMover mover;
  CPlayerTag* tags[SEATS] = {};  // made with the GUI's controls, gone before them
  CBitmap* iconSheet = nullptr;
  CBitmap* smallChips[5] = {};
  // Chips in flight: every hand of every seat may be paid at once.
  static constexpr XLONG FLIGHTS = 2 * SEATS;
  CChipStack chipFlights[FLIGHTS];
  TLanding landings[FLIGHTS];
  CChipStack pileDrawer;
  CBitmap* background = nullptr;
  CBitmap* areaMap = nullptr;
  CObject3D* dummyCard = nullptr;
  CMoveList moveList;
  XDOUBLE pileAmount[SEATS][SEATS + 4] = {};  // each seat's nine piles, as drawn
  XDOUBLE insurancePile[SEATS] = {};
  XDOUBLE insuranceWinPile[SEATS] = {};
  char valueTexts[16][24] = {};
  char cashTexts[SEATS][32] = {};
  char resPath[512] = {};

  // Round state.
  XLONG activeSeat = DEALER;
  XLONG pendingAction = ACT_NONE;
  XLONG actionSent = 0;
  XLONG buttonsShown = 0, doubleEnabled = 0, splitEnabled = 0;
  XLONG answered[SEATS] = {};
  XLONG insuranceDone = 0, insuranceStarted = 0, insurancePrepare = 0;
  XLONG cameraSeat = 2;
  XLONG spotOn = 0;
  XDOUBLE minTable = 5.0, maxTable = 500.0;
  XLONG scanCard = -1, hiddenCard = -1;
  XLONG hiddenDealt = 0, hiddenShown = 0, pendingHidden = 0;
  XLONG peekDone = 0;  // the dealer has peeked at his hidden card this round
  XLONG roundRunning = 0;
  XLONG betsClosed = 0, betChanged = 0, mouseLatch = 0;
  XLONG finalDue = 0;  // Final bet pressed while a seat with a stake was still being taken
  XLONG stakesShort = 0;  // every stake placed is below the minimum, and the player was told
  XLONG splitOnce = 0, doubleOnce = 0, handDoneOnce = 0, splitAces = 0;
  XLONG clearingPhase = 0;
  XLONG clearSeat = 4;
  // The seat whose chips go to its tag next, after the gathering.
  XLONG handOutSeat = 0;
  CObject3D* clearTop = nullptr;  // remembered top card
  CObject3D* pile = nullptr;      // owned while a clearing runs
  CMoveList pileList;
  XLONG scanStart = 0;
  XLONG handDoneHand = 1;
  XLONG sequence[4] = {-1, -1, -1, -1};
  XLONG sayAfter = 0;
  XLONG timeOutShown = 0;
  XLONG refused[SEATS] = {};
  XLONG cashCame[SEATS] = {};     // the server's cash for the seat came since the play began
  // The seat closed the last bets without a stake that plays: SAT_OUT_BARE had none,
  // SAT_OUT_SHORT had one below the table minimum, voided.
  enum : XLONG { SAT_OUT_BARE = 1, SAT_OUT_SHORT = 2 };
  XLONG satOut[SEATS] = {};
  XLONG limitsKnown = 0;          // the table's minimum and maximum have come
  XLONG minimumChipDue = 1;       // no chip was lit for the table minimum yet
  XLONG payoutSeat = 0;
  XLONG soundFlag = 0;
  XLONG lastSeatDealt = DEALER;
  XLONG valueSeat = DEALER;
  XLONG turnSeat = DEALER, turnHand = 1;  // the hand whose turn came last
  XLONG cardWasDealer = 0;
  XLONG afterDouble = 0;
  XLONG chipsAnimating = 0;
  XLONG lastAction = 0;    // the decision last carried out
  XULONG resultShownAt = 0;  // when the round's result was paid out
  XULONG handDoneAt = 0;     // when a hand ended early
  static constexpr XULONG HAND_DONE_HOLD_MS = blackjack::HAND_DONE_HOLD_MS;
  // How long the round's result stays in view: the kit's frames at the frame time.
  XULONG WinWaitMs() const;
  // While `ms` have not passed since `since`; a reconnect's replay holds nothing.
  bool Holding(XULONG since, XULONG ms) const;
  char refusal[160] = {};  // the wire value last refused

public:
  // The final-bet button's state and the stake shown, as the panel shows them.
  XLONG betButton = 0;
  XDOUBLE stakeShown = 0;
};
