#pragma once
// The drawing of one video-poker machine inside one of the three machine windows: its digit
// counters, its five 3D cards, its sprite animations (coins dropping at a cash-out, coins going
// in) and the lamps of the main window (pay-table column and rows, hold marks, credit, logo and
// idle lamps). The end of an animation goes back to the machine.
#include <vector>

#include "corvex/core/timer.h"
#include "corvex/core/types.h"
#include "std/drawpoker/drawpokercards.h"

class CBitmap;
class CResData;
class CSprite;
class CTableSound;

namespace drawpoker {

// What a screen asks of its machine and table.
class CScreenHost {
public:
  virtual ~CScreenHost() = default;
  virtual void AnimationCallback(XLONG id) = 0;
  virtual void SetControlAppearance(XLONG control, XLONG on) = 0;
  virtual XLONG IsReplaying() = 0;
  virtual XLONG IsLocalMachine() = 0;
  virtual CBitmap* Background() = 0;
};

// A sprite strip played on its own timer; reports its end (and every frame) to the screen.
class CAnimation : public CTimer {
public:
  enum : XLONG { FORWARD_BACK = 0, ONCE = 1, BACKWARD = 2, PING_PONG = 3 };
  class CListener {
  public:
    virtual ~CListener() = default;
    virtual void AnimationEvent(XLONG id) = 0;
    virtual void AnimationFrame(XLONG id, XLONG frame) = 0;
  };

  CAnimation(CListener* listener, XLONG id) : listener(listener), id(id) {}
  ~CAnimation() override;
  CAnimation(const CAnimation&) = delete;
  CAnimation& operator=(const CAnimation&) = delete;

  // Takes the sprite (owned); home is where it sits in a window, step its move per frame.
  XLONG Create(CSprite* sprite, XLONG frames, XLONG delay, XLONG homeX, XLONG homeY,
               XLONG stepX, XLONG stepY, XLONG type);
  // From `frame`; a replay shows the final frame and reports at once.
  void Start(XLONG frame, XLONG replaying);
  void Stop();  // hidden and halted, nothing reported
  void Place(XLONG originX, XLONG originY);
  void SetX(XLONG homeX);
  XLONG IsRunning() const { return running; }
  XLONG GetId() const { return id; }
  XLONG GetFrame() const { return frame; }
  XLONG GetFrames() const { return frames; }
  XLONG GetHomeX() const { return homeX; }
  CSprite* GetSprite() const { return sprite; }
  void TimerHandler(XULONG interval) override;

private:
  void Show(XLONG at);
  void Finish();

  CListener* listener;
  XLONG id;
  CSprite* sprite = nullptr;
  XLONG frames = 1, delay = 1, homeX = 0, homeY = 0, stepX = 0, stepY = 0, type = ONCE;
  XLONG originX = 900, originY = 700;
  XLONG frame = 0, direction = 1, running = 0;
};

// The win, bet and credits counters: rows of digit sprites, and the credits' count-up.
class Counters : public CTimer {
public:
  enum : XLONG { WIN = 0, BET = 1, CREDITS = 2, COUNT = 3 };
  static constexpr XLONG EVENT_COUNTED = 10590;
  static constexpr XLONG MAX_DIGITS = 9;

  explicit Counters(CAnimation::CListener* listener) : listener(listener) {}
  ~Counters() override;
  Counters(const Counters&) = delete;
  Counters& operator=(const Counters&) = delete;

  // From the Data chunk of `res` (the caller entered it): "CounterInfo", "CountersPos" and
  // "CounterPingLimits"; 0 with a trace.
  XLONG Create(CResData* res);
  // Places the digits in the window (0 hidden, 1 left, 2 right, 3 middle) at its origin.
  void Place(XLONG position, XLONG originX, XLONG originY);
  // `countUp` lets the credits count up to the new value (never during a replay).
  XLONG Set(XLONG bet, XLONG credits, XLONG won, XLONG countUp);
  XLONG GetShown(XLONG counter) const { return shown[counter]; }
  XLONG IsCounting() const { return counting; }
  XLONG GetStep(XLONG difference) const;
  XLONG GetDigitStep() const { return digitStep; }
  XLONG GetDigits(XLONG counter) const { return digits[counter]; }
  XLONG GetInterval() const { return interval; }
  // The sprite of digit i of a counter, for tests.
  CSprite* Digit(XLONG counter, XLONG i) const;
  void TimerHandler(XULONG interval) override;
  // The count-up's tick sound, played by the screen.
  void SetTickSound(void (*tick)(void*), void* data) {
    tickSound = tick;
    tickData = data;
  }

private:
  void Draw(XLONG counter);
  void Free();

  CAnimation::CListener* listener;
  XLONG digitStep = 0;
  XLONG digits[COUNT] = {};
  XLONG pos[COUNT][2] = {};
  XLONG interval = 50;
  std::vector<XLONG> limits, steps;
  CBitmap* sheet = nullptr;  // the resource data's
  std::vector<CSprite*> sprites[COUNT];
  TPoint* frames = nullptr;
  XLONG shown[COUNT] = {};
  XLONG target = 0, step = 1, counting = 0;
  XLONG position = 0;
  void (*tickSound)(void*) = nullptr;
  void* tickData = nullptr;
};

}  // namespace drawpoker

class CDrawpokerScreen : public CTimer,
                         public drawpoker::CAnimation::CListener,
                         public CDrawpokerCardsOwner {
public:
  enum : XLONG { POS_HIDDEN = 0, POS_LEFT = 1, POS_RIGHT = 2, POS_MIDDLE = 3 };
  enum : XLONG {
    EVENT_COUNTED = 10590,
    EVENT_CASHED_OUT = 10595,
    EVENT_CARDS = 10598,
    ANIM_COIN1 = 10600,
    ANIM_COIN2 = 10601,
    ANIM_INSERT = 10602,
    ANIM_INSERT_LEFT = 10604
  };
  enum : XLONG { SOUND_CASHOUT = 1, SOUND_INSERT = 2, SOUND_CARD = 3, SOUND_CLICK = 4,
                 SOUND_COUNT = 5 };
  static constexpr XLONG HIDDEN_X = 900, HIDDEN_Y = 700;

  CDrawpokerScreen(drawpoker::CScreenHost* host, CTableSound* sound);
  ~CDrawpokerScreen() override;
  CDrawpokerScreen(const CDrawpokerScreen&) = delete;
  CDrawpokerScreen& operator=(const CDrawpokerScreen&) = delete;

  XLONG Init(CResData* res);
  void SetPosition(XLONG position);
  XLONG GetPosition() const { return position; }
  XLONG ShowCards(const XLONG cards[5], XLONG animate, XLONG setFaces);
  void ShowHoldMarks(XLONG flags);
  void ToggleHoldMark(XLONG card);
  XLONG GetHoldMarks() const { return holdMarks; }
  void SetBetColumn(XLONG bet);
  void ShowWin(XLONG winId);
  void StopWinFlash();
  void SetIdleLamp(XLONG on);
  void UpdateCreditLamp();
  void InitLogos();
  XLONG StartAnimation(XLONG id, XLONG repeat);
  void StopAnimation(XLONG id);
  XLONG IsAnimationRunning(XLONG id);
  XLONG StartCashOut(XLONG coins);
  void StopCashOut();
  XLONG SetCounters(XLONG bet, XLONG credits, XLONG won, XLONG noCountUp);
  // Redraws lamps, column, hold marks and the cards in the window.
  void Redraw();
  XLONG Frame();
  void PlaySound(XLONG index);

  // CAnimation's listener.
  void AnimationEvent(XLONG id) override;
  void AnimationFrame(XLONG id, XLONG frame) override;
  // CDrawpokerCards' owner.
  void CardsEvent(XLONG id) override { AnimationEvent(id); }
  void CardTurnSound() override { PlaySound(SOUND_CARD); }
  XLONG IsReplaying() override;
  CBitmap* CardsBackground() override;
  void TimerHandler(XULONG interval) override;

  drawpoker::Counters& GetCounters() { return counters; }
  CDrawpokerCards& GetCards() { return cards; }
  drawpoker::CAnimation* Animation(XLONG id);
  XLONG GetBetColumn() const { return betColumn; }
  XLONG GetWinRow() const { return winId >= 2 ? winId - 1 : 0; }
  XLONG IsRowLit() const { return rowLit; }
  XLONG GetLogoPhase() const { return logoPhase; }
  XLONG GetLogoDelay() const { return logoDelay; }
  XLONG GetFlashDelay() const { return flashDelay; }
  XLONG GetCoinsDropped() const { return dropped; }
  XLONG GetCreditsWithBet() const { return lampCredits; }
  void SetLampCredits(XLONG creditsAndBet) { lampCredits = creditsAndBet; }
  // Why the last Init failed, as the part that failed recorded it.
  const char* GetLoadFailure() const { return loadFailure; }
  XLONG OriginX() const;
  XLONG OriginY() const;

private:
  XLONG Fail(const char* text);
  XLONG InitVars(CResData* res);
  XLONG InitAnimations(CResData* res);
  void Lamp(XLONG control, XLONG on);
  void ColumnLamps(XLONG on);
  void RowLamps(XLONG row, XLONG on);
  void LogoLamps(XLONG phase);
  static void CountTick(void* screen);
  // The frame of a coin's drop at which the next coin starts.
  static XLONG DropTrigger(XLONG frames);

  drawpoker::CScreenHost* host;
  CTableSound* sound;
  drawpoker::Counters counters;
  CDrawpokerCards cards;
  std::vector<drawpoker::CAnimation*> animations;
  XLONG position = POS_HIDDEN;
  XLONG slotPos[4][2] = {{HIDDEN_X, HIDDEN_Y}};
  XLONG cashOutAxis = 0, cashOutDeviation = 1;
  XLONG flashDelay = 100, logoDelay = 500, logoFirst = 0;
  XLONG holdMarks = 0;
  XLONG betColumn = 0;
  XLONG winId = 0, flashTick = 0, rowLit = 0, flashOn = 0;
  XLONG logoPhase = 0, logoOn = 0;
  XLONG idleLamp = 0;
  XLONG lampCredits = 0;
  XLONG toDrop = 0, dropped = 0, cashingOut = 0;
  char loadFailure[200] = {};
};
