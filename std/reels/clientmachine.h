#pragma once
// The client half of one slot machine window. The machine of the local player's own seat is
// active: it keeps the credits and the bet, enables the window's buttons and sends the spin,
// money-insert and cash-out requests; the others replay what the server broadcasts for their
// seats. Its scene shows it all.
#include <initializer_list>

#include "corvex/corvex.h"
#include "std/reels/slotscreen.h"

class CSlMachineClientTable;
class CTableSound;

class CClientMachine : public CTimer {
public:
  static constexpr XLONG MAX_COINS = 4;
  static constexpr XLONG MAX_CASHOUT = 50;
  enum : XLONG {
    ID_SPIN = 150,
    ID_BET_ONE = 151,
    ID_BET_MAX = 152,
    ID_SCROLL_RIGHT = 155,
    ID_SCROLL_LEFT = 156,
    ID_INSERT = 157,
    ID_HANDLE = 158,
    ID_CASH_OUT = 159,
    ID_REBET = 190
  };

  CClientMachine() = default;
  ~CClientMachine() override { RemoveAllTimers(); }
  CClientMachine(const CClientMachine&) = delete;
  CClientMachine& operator=(const CClientMachine&) = delete;

  XLONG Init(CSlMachineClientTable* table, XLONG number, CResData* res, CDialog* dialog,
             CTableSound* sound);
  // Credits, coins and flags back to a free machine's.
  void Reset();

  // ---- The player's buttons ----
  XLONG BetOneClick();
  void BetMaxClick() { betMaxRequest = 1; }
  XLONG BetMax();
  XLONG SpinClick(XLONG handlePull);
  XLONG ReBetClick();
  XLONG MoneyInsert();
  XLONG CashOutPress();
  void UpdateButtons();

  // ---- From the table ----
  // One broadcast for this machine, inside its entered "PlayerData" chunk named `packet`.
  XLONG ProcessPacket(CKCBL& doc, const char* packet);
  // Once a frame: a requested bet max, and what the scene leaves to free.
  XLONG Frame();
  void SetActive(XLONG on) { active = on; }
  void SetCoinValue(XLONG index) { coinValueIndex = index; }
  void SetPendingJackpot(XDOUBLE amount) { pendingJackpot = amount; }
  XLONG UpdateCounters(XLONG immediate = 0);

  // ---- For the scene ----
  void AnimationCallback(XLONG id);
  void RestartIdleTimer();
  void StopIdleTimer();
  void RedrawCash();
  void TimerHandler(XULONG interval) override;

  XLONG GetNumber() const { return number; }
  XLONG IsActive() const { return active; }
  XLONG IsSeatTaken();
  XLONG GetCoinsBet() const { return coinsBet; }
  XLONG GetCredits() const { return credits; }
  XLONG GetLastBet() const { return lastBet; }
  XLONG IsSpinning() const { return spinning; }
  XLONG GetOutcome() const { return outcome; }
  XLONG GetBonusId() const { return bonusId; }
  XDOUBLE GetWinCoins() const { return winCoins; }
  XDOUBLE GetBonusCoins() const { return bonusCoins; }
  XLONG GetItemFlag(XLONG reel) const { return items[reel]; }
  XLONG GetCashOutCount() const { return cashOutCount; }
  XLONG IsCashOutDone() const { return cashOutDone; }
  XDOUBLE GetPendingJackpot() const { return pendingJackpot; }
  XLONG GetIdleInterval() const { return idleInterval; }
  CSlotScreen& GetScene() { return scene; }
  // Test seams: the machine as a spin left it.
  void SetCredits(XLONG value) { credits = value; }
  void SetCoinsBet(XLONG value) { coinsBet = value; }
  void SetLastBet(XLONG value) { lastBet = value; }

private:
  XLONG SpinResult(CKCBL& doc);
  XLONG CashOut(CKCBL& doc);
  XLONG BrCastMoneyInsert(CKCBL& doc);
  XLONG MegaJackPot(CKCBL& doc);
  // The reels' end: items brought up to date, then the outcome's show.
  void ReelsStopped();
  void OutcomeShow();
  void EndOfShow();
  void FinishSpin();
  void StartSpinning();
  void SendDeAllocate();
  XLONG Button(XLONG id, XLONG on);
  XLONG AnyRunning(std::initializer_list<XLONG> ids);
  CDialog* Window() const;

  CSlMachineClientTable* table = nullptr;
  XLONG number = 0;
  XLONG active = 0;
  XLONG coinsBet = 0, credits = 0, lastBet = 0;
  XLONG betMaxRequest = 0, spinning = 0, handle = 0;
  // Spins counted as they start, and the one whose reels stopped last: a show of an earlier
  // spin that ends late never ends a spin whose reels still turn.
  XLONG spinSerial = 0, stoppedSerial = 0;
  // From the bonus game's start until its prize opens: the spin is not over before that.
  XLONG bonusGame = 0;
  XLONG outcome = 0, bonusId = 0;
  XDOUBLE winCoins = 0.0, bonusCoins = 0.0;
  XLONG items[3] = {};
  XLONG changedItems = 0;  // the last reels' stop brought or took items
  XLONG cashOutCount = 0, cashOutRunning = 0, cashOutDone = 0;
  // Bet Max was lit when the buttons were last set: it greys with a word only after that, not
  // while inserts build the credits up.
  XLONG betMaxLit = 0;
  XDOUBLE pendingJackpot = -1.0;
  XLONG coinValueIndex = -1;
  CSlotScreen scene;
  XLONG idleInterval = 0;
};
