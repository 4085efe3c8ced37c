#pragma once
// The three reels of a slot machine window: a moving strip runs in each reel control until the
// stop is allowed (the minimum spin time after the server's stops came); then reel 1, 2 and 3
// stop in that order, each when its strip reaches the frame of its stop (frame 2 x stop).
#include <vector>

#include "corvex/corvex.h"
#include "std/reels/sheetcell.h"

class CSlotScreen;

class CReels : public CTimer {
public:
  static constexpr XLONG REELS = 3;
  static constexpr XLONG STOPS = 22;
  // A strip shorter than this never reaches the target of the last stop.
  static constexpr XLONG MIN_MOVING_FRAMES = 2 * (STOPS - 1) + 1;
  enum : XLONG { ID_REEL1 = 318 };

  CReels() = default;
  ~CReels() override;
  CReels(const CReels&) = delete;
  CReels& operator=(const CReels&) = delete;

  // Reads "Reel_Moving_Anim" and "Reel_Stop_Anim" of the data chunk; 1 or 0.
  XLONG Create(CResData* res, CSlotScreen* scene, CDialog* dialog);
  XLONG StartMoving();
  XLONG StopAt(XLONG stop1, XLONG stop2, XLONG stop3);
  XLONG IsBusy() const;
  void SetVisible(XLONG on);

  void TimerHandler(XULONG interval) override;

  XLONG GetMovingFrame(XLONG reel) const { return moving[reel]; }
  XLONG GetTarget(XLONG reel) const { return target[reel]; }
  XLONG IsStopped(XLONG reel) const { return stopped[reel]; }
  XLONG IsStopAllowed() const { return stopAllowed; }
  XLONG GetMovingFrames() const { return movingFrames; }
  XLONG GetInterval() const { return interval; }
  XLONG GetShownStop(XLONG reel) const { return shownStop[reel]; }

private:
  XLONG DrawMoving(XLONG reel);
  XLONG DrawStopped(XLONG reel, XLONG stop);
  XLONG Blit(XLONG reel, CBitmap* sheet, XLONG perRow, XLONG index);

  CSlotScreen* scene = nullptr;
  CControlBase* controls[REELS] = {};
  CSheetCell* scratch[REELS] = {};  // owned; the shown cell of a sheet
  CBitmap* movingSheet = nullptr;
  CBitmap* stopSheet = nullptr;
  XLONG frameWidth = 0, frameHeight = 0;
  XLONG movingPerRow = 1, movingFrames = 0, interval = 50;
  XLONG stopPerRow = 1, minSpin = 0;
  XLONG moving[REELS] = {};
  XLONG target[REELS] = {};
  XLONG stopped[REELS] = {1, 1, 1};
  XLONG shownStop[REELS] = {-1, -1, -1};
  XLONG stopAllowed = 0;
  XLONG spinTimer = 0;
};
