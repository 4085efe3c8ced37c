#pragma once
// The animated scene of one slot machine window: its sprite animations by resource id, the
// reels, counters, pay-table display and flying bonus item, the machine's sound set, and the
// shows it chains on the ends of its animations (cash-out coins, bonus items and the claw, the
// pirate, the parrot, the win shows, the bonus game, fireworks and the mega-jackpot display).
// Every end goes through AnimFinishedCallback; what concerns the machine is passed on to it.
#include <memory>
#include <string>
#include <vector>

#include "corvex/corvex.h"
#include "std/reels/animation.h"
#include "std/reels/counters.h"
#include "std/reels/flyingbonusitem.h"
#include "std/reels/paytable.h"
#include "std/reels/reels.h"

class CClientMachine;
class CTableSound;

// The scene's variables of the machine window's data chunk.
struct TSlotSceneVars {
  XLONG reels[2] = {};
  XLONG paytable[2] = {};
  XLONG offsets[4][2] = {{900, 700}, {0, 0}, {0, 0}, {0, 0}};  // by window position
  XLONG digStep = 0, digs = 0;
  XLONG coinX = 0, deviation = 0;
  XLONG flashTimes = 0;
  XLONG claw[8] = {};
  XLONG clawClip[4] = {};
  XLONG glideStep = 1, glideUnused = 0, extraDigs = 0;
  XLONG parrotWalk[5] = {};
  XLONG sabreClip[4] = {};
  XLONG megaText[8] = {};    // amount, date, name, location: x, y each
  XLONG fireworks[11] = {};  // pause; area l, t, r, b; three points
};

class CSlotScreen {
public:
  static constexpr XLONG SOUNDS = 15;
  enum : XLONG { POS_OFF = 0, POS_LEFT = 1, POS_RIGHT = 2, POS_MIDDLE = 3 };
  enum : XLONG { ID_CLOSE_MJ = 165, ID_FIREWORK1 = 335 };

  CSlotScreen();
  ~CSlotScreen();
  CSlotScreen(const CSlotScreen&) = delete;
  CSlotScreen& operator=(const CSlotScreen&) = delete;

  XLONG Init(CResData* res, CClientMachine* machine, CDialog* dialog, CTableSound* sound);
  // The skip state: shows jump to their ends (a reconnect's replay).
  void SetSkipping(XLONG on) { skipping = on; }
  XLONG IsSkipping() const { return skipping; }

  // ---- Animations ----
  void AnimFinishedCallback(XLONG id);
  XLONG StartAnimation(XLONG id, XLONG mode);
  XLONG StopAnimation(XLONG id);
  XLONG IsAnimationStarted(XLONG id);
  XLONG HideAnimation(XLONG id);
  CAnimation* GetAnimation(XLONG id);
  // The ids of the started animations, in start order.
  std::vector<XLONG> StartedIds() const;

  // ---- Sounds ----
  XLONG PlaySound(XLONG index, XLONG loop);
  XLONG SoundPlaying(XLONG index);
  void StopSound(XLONG index, XLONG all);
  void RestartSound(XLONG index, XLONG loop, XLONG all);
  // Every sound played, in order, for tests.
  std::vector<XLONG> played;

  // ---- Place on the screen ----
  XLONG UpDatePosOnScreen(XLONG position, CDialog* dialog);
  void Replace();
  XLONG GetPosition() const { return position; }

  // ---- Shows ----
  XLONG StartCashout(XLONG coins);
  void StopCashout();
  XLONG ShowBonusItem(XLONG id);
  XLONG HideBonusItem(XLONG mask);
  // The seat given up: the items leave the glass at once, with no claw.
  void ClearBonusItems();
  XLONG ShowPirateOnly();
  XLONG ShowPairWin();
  XLONG ShowSingleWin();
  void SetWinner(const char* name, const char* location);
  XLONG ShowMegaJackpot(XDOUBLE amount);
  XLONG CloseMegaJackpot();
  XLONG IsMegaJackpotWaiting() const { return megaWaiting; }
  XLONG ShowFireWorks();
  void ParrotWalksOff();
  void ParrotWalksBack();
  XLONG ShowBonusGame(XLONG bonusId);
  XLONG IsBonusItemShown(XLONG reel);
  XLONG IsBusy();
  // Once a frame: what the shows left to free outside their own timers.
  void Tick();

  CReels& GetReels() { return reels; }
  CCounters& GetCounters() { return counters; }
  CPaytable& GetPaytable() { return paytable; }
  CFlyingBonusItem& GetFlyingItem() { return flyingItem; }
  CDialog* GetDialog() const { return dialog; }
  const TSlotSceneVars& Vars() const { return vars; }
  const char* GetWinnerName() const { return winnerName.c_str(); }
  const char* GetWinnerLocation() const { return winnerLocation.c_str(); }
  // The texts written on the mega-jackpot display, in order (amount, name, location, date).
  std::vector<std::string> megaTexts;
  XLONG GetCoinsStarted() const { return coinsStarted; }
  XLONG GetCoinsWanted() const { return coinsWanted; }
  XLONG GetClawTargetX() const { return clawX; }
  XLONG GetClawTargetY() const { return clawY; }
  XLONG FireworksLoaded() const { return fireworkSheet != nullptr; }

private:
  XLONG InitAnimations(CResData* res, XLONG first);
  XLONG SlotScreenInitVars(CResData* res);
  void Pass(XLONG id);
  XLONG LocalSeat() const;
  XLONG SeatTaken() const;
  void IdleParrotLoop();
  void HideStop(XLONG id);
  void CashoutCoinEnd(XLONG id);
  void SingleWinEnd();
  void BonusItemFlash(XLONG id);
  void ClawEnd();
  void PirateEnd(XLONG id);
  void ParrotWalkEnd(XLONG id);
  void FireworksEnd(XLONG id);
  void BonusDigEnd(XLONG id);
  void MegaJackpotEnd();
  void DestroyFireworks();
  void RedrawArea();

  CResData* res = nullptr;
  CClientMachine* machine = nullptr;
  CDialog* dialog = nullptr;
  CTableSound* sound = nullptr;
  std::vector<std::unique_ptr<CAnimation>> animations;
  std::vector<CAnimation*> started;
  std::vector<std::unique_ptr<CAnimation>> extra;  // made at run time (fireworks)
  std::vector<CAnimation*> clawList;
  CReels reels;
  CCounters counters;
  CPaytable paytable;
  CFlyingBonusItem flyingItem;
  TSlotSceneVars vars;
  XLONG skipping = 0;
  XLONG position = POS_OFF;
  // Cash-out.
  XLONG coinFrames = -1, coinsWanted = 0, coinsStarted = 0;
  XLONG coinHome[2] = {};  // where each coin animation's second half falls
  // Bonus items.
  XLONG flashCount[3] = {};
  XLONG itemHomeX[3] = {};
  // Bonus game.
  XLONG digCount = 0, digStartY = 0, chestEnded = 0, bonusId = 0;
  // Pirate and claw.
  XLONG pirateTarget = 0, piratePhase = 0, pirateRuns = 0;
  XLONG clawX = 0, clawY = 0, clawMovingIn = 0;
  // Single win.
  XLONG singleBack = 0, singleDelay = 0;
  // Mega jackpot.
  std::string winnerName, winnerLocation;
  XLONG megaWaiting = 0;
  CBitmap* megaSaved = nullptr;  // the sheet of 10622 while its copy is shown
  CBitmap* megaCopy = nullptr;   // owned
  // Fireworks.
  CBitmap* fireworkSheet = nullptr;  // owned
  XLONG fireworkFrames = 0, fireworkPause = 0, fireworkPausing = 0;
};
