#pragma once
// The roulette wheel and its ball: between rounds the wheel turns by itself with the ball in the
// last number's pocket; near the end of the betting the ball runs round the rim; at the spin the
// wheel and ball are driven step by step until the wheel stands on the drawn number's pocket with
// the ball in it. The close view shows the same ball big: round its track from the spin's start,
// falling with it and bouncing into the pocket at its front. Positions come from the table's
// script; the wheel is control 134 and the close view control 135 of the table's dialog.
#include <functional>

#include "corvex/corvex.h"

class CRouletteBall : public CTimer {
public:
  // The single-zero wheel: a pocket per number and a wheel frame per pocket.
  static constexpr XLONG POCKETS = 37;
  static constexpr XLONG TICK_MS = 40;
  static constexpr XLONG SPIN_POSITIONS = 19, DROP_POSITIONS = 36;
  static constexpr XLONG BIG_FRAMES = 12, SUB_STEPS = 3;
  enum : XLONG { CTRL_WHEEL = 134, CTRL_CLOSE = 135 };
  enum : XLONG { PHASE_SPIN = 0, PHASE_DROP = 1, PHASE_AROUND = 2 };
  enum : XLONG { SAMPLE_ROLL = 39, SAMPLE_DROP = 40 };
  // The wheel picture's frame that shows each number's pocket at the landing point; the close
  // view, a frame per pocket too, stands on the same frame.
  static const XLONG wheelFrame[POCKETS];

  // Plays (loop 0/1) or stops (loop -1) a sample of the table.
  using TSound = std::function<void(XLONG sample, XLONG loop)>;

  CRouletteBall() = default;
  ~CRouletteBall() override { Exit(); }
  CRouletteBall(const CRouletteBall&) = delete;
  CRouletteBall& operator=(const CRouletteBall&) = delete;

  // Reads the arrays and ball bitmaps of `res` (its Data chunk) and binds the dialog's two
  // controls; 0 with the missing item's text recorded.
  XLONG Init(CDialog* dialog, CResData* res, TSound sound);
  // Ends the animation and frees the sprites and timers.
  void Exit();
  // Between rounds: the wheel turns by itself and the ball lies in its pocket.
  void RunFree();
  // The ball starts to run round the rim.
  void StartBall();
  // The drawn number (0-36) arrives: from now on Step drives wheel and ball.
  XLONG StartSpin(XLONG number);
  // One step of the spin; 1 when the wheel stands on the number.
  XLONG Step();
  // The table goes inactive: nothing runs, both balls hidden.
  void Stop();
  void HideLittleBall() { Place(littleBall, -100, -100); }
  void HideBigBall() { Place(bigBall, -100, -100); }
  void TimerHandler(XULONG interval) override;

  XLONG GetCountdown() const { return countdown; }
  XLONG GetPhase() const { return phase; }
  XLONG GetPosition() const { return position; }
  XLONG GetTotalCalls() const { return totalCalls; }
  XLONG GetTurns() const { return turns; }
  XDOUBLE GetSpeed() const { return speed; }
  XLONG IsRunning() const { return running; }
  XLONG IsBallStarted() const { return phase != PHASE_AROUND; }
  // The frame each control shows, 0 first.
  XLONG WheelFrame() const;
  XLONG CloseFrame() const;
  CSprite& LittleBall() { return littleBall; }
  CSprite& BigBall() { return bigBall; }

private:
  XLONG ReadArrays(CResData* res);
  void BallStep();
  void BigBallStep();
  void Place(CSprite& sprite, XLONG x, XLONG y);
  // The big ball's centre at (x, y) of the close view.
  void PlaceBig(XLONG x, XLONG y);
  void AddTick();
  void RemoveTick();

  CControlBase* wheel = nullptr;
  CControlBase* close = nullptr;
  CSprite littleBall, bigBall;
  XLONG littleHalfW = 0, littleHalfH = 0, bigHalfW = 0, bigHalfH = 0;
  TSound sound;
  XLONG bigAnimX[BIG_FRAMES] = {}, bigAnimY[BIG_FRAMES] = {};
  XLONG bigChangeX[POCKETS] = {}, bigChangeY[POCKETS] = {};
  XLONG bigSpinX[SPIN_POSITIONS] = {}, bigSpinY[SPIN_POSITIONS] = {};
  XLONG bigDropX[DROP_POSITIONS] = {}, bigDropY[DROP_POSITIONS] = {};
  XLONG spinX[SPIN_POSITIONS] = {}, spinY[SPIN_POSITIONS] = {};
  XLONG dropX[DROP_POSITIONS] = {}, dropY[DROP_POSITIONS] = {};
  XLONG aroundX[POCKETS] = {}, aroundY[POCKETS] = {};
  XLONG hidden[POCKETS][POCKETS] = {};

  XLONG ready = 0;
  XLONG ticking = 0;
  XLONG running = 0;
  XLONG number = 0;
  XLONG countdown = 0;
  XLONG subCounter = 0, reload = SUB_STEPS;
  XLONG phase = PHASE_AROUND, position = 0;
  XLONG bigPath = 0, bigFrame = 0;
  // The big ball follows the little one in the close view, from the spin until its bounce.
  XLONG bigFollows = 0;
  XDOUBLE speed = 0, accumulator = 0;
  XLONG halfToggle = 1, halfCounter = 0;
  XLONG wheelToggle = 1;
  XLONG turns = 0, totalCalls = 0;
};
