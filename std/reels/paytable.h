#pragma once
// The roller blind above a slot machine's reels: it opens and closes the reel pay-table (310),
// the title (311) and the bonus pay-table (312), a lower roller (317) follows the blind's edge
// and four lamps (313-316) show the coins bet. Between games it swaps the title and the reel
// pay-table; the bonus game, a three-item loss and the fireworks roll it to other panels, and it
// reports to the scene when a roll is done.
#include "corvex/corvex.h"

class CSlotScreen;

class CPaytable : public CTimer {
public:
  enum : XLONG { ID_REEL = 310, ID_TITLE = 311, ID_BONUS = 312, ID_LAMP1 = 313, ID_ROLLER = 317 };
  enum : XLONG {
    STEP_OPEN_REEL = 0,
    STEP_CLOSE_REEL = 1,
    STEP_CLOSE_BONUS = 2,
    STEP_OPEN_BONUS = 3,
    STEP_STOPPED = 4,
    STEP_OPEN_TITLE = 5,
    STEP_CLOSE_TITLE = 6
  };
  enum : XLONG {
    FOLLOW_BONUS_END = 0,
    FOLLOW_BONUS = 1,
    FOLLOW_IDLE = 2,
    FOLLOW_BRING_UP = 3,
    FOLLOW_LOSS = 4,
    FOLLOW_RESUME = 5,
    FOLLOW_FIREWORKS = 6
  };
  static constexpr XLONG MAX_START_DELAY = 6000;

  CPaytable() = default;
  ~CPaytable() override { RemoveAllTimers(); }

  XLONG Create(CResData* res, CSlotScreen* scene, CDialog* dialog);
  void ShowCoins(XLONG coins);
  // The idle swap from the start: a random delay first, or none.
  void RestartIdle();
  void RestartNoDelay();
  void BringUpReelPaytable();
  void BonusGame();
  void EndBonusGame();
  void ThreeItemLoss();
  void Fireworks();
  void Resume();
  void SetVisible(XLONG on);

  void TimerHandler(XULONG interval) override;

  XLONG GetStep() const { return step; }
  XLONG GetFollowUp() const { return followUp; }
  XLONG SwapsAfterShow() const { return swapAfterShow; }
  XLONG GetHeight() const { return height; }
  XLONG GetLitLamp() const { return litLamp; }
  XLONG GetStartDelay() const { return startDelay; }
  XLONG FullHeight(XLONG panel) const { return full[panel - ID_REEL]; }
  XLONG PanelHeight(XLONG panel) const;
  XLONG IsPanelShown(XLONG panel) const;
  XLONG IsRolling() const { return rolling; }

private:
  // A show (bonus game, three-item loss, fireworks) takes the blind; at its end the blind stops
  // on the reel pay-table, or goes back to the idle swap it left.
  void TakeOverForShow();
  void EndShow();
  XLONG MovingPanel() const;
  CControlBase* Panel(XLONG id) const { return panels[id - ID_REEL]; }
  void SetPanel(XLONG id, XLONG h, XLONG show);
  void Cut();
  void LampsOff();
  void StartRoller();
  void StopRoller();
  void StartPause();
  void Report(XLONG id);
  XULONG Distinct(XLONG ms) const;

  CSlotScreen* scene = nullptr;
  CDialog* dialog = nullptr;
  CControlBase* panels[3] = {};
  CControlBase* lamps[4] = {};
  CControlBase* roller = nullptr;
  XLONG full[3] = {};
  XLONG lampHeight[4] = {};
  XLONG panelTop = 0;
  XLONG height = 1;
  XLONG step = STEP_OPEN_TITLE, followUp = FOLLOW_IDLE;
  // The idle swap ran when a show took the blind over: it goes on once the show has ended.
  XLONG swapAfterShow = 0;
  XLONG rollMs = 20, reelStep = 4, rollerOffset = 0, bonusStep = 4, titleStep = 4, pauseMs = 3000;
  XLONG startDelay = 0;
  XULONG startTimer = 0, pauseTimer = 0;
  XLONG rolling = 0;
  XLONG visible = 1;
  XLONG litLamp = 0, coins = 0;
};
