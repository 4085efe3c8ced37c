#pragma once
// One sprite-sheet animation of a slot machine's scene: frames cut from a sheet, drawn into a
// control of the machine window one frame-timer tick at a time, played once, backwards, there
// and back, or endlessly there and back, with a move per frame and an optional clip. Its end is
// reported to the scene.
#include <vector>

#include "corvex/corvex.h"
#include "std/reels/sheetcell.h"

class CSlotScreen;

class CAnimation : public CTimer {
public:
  // Play modes of Start.
  enum : XLONG { MODE_THERE_AND_BACK = 0, MODE_ONCE = 1, MODE_BACKWARDS = 2, MODE_ENDLESS = 3 };

  CAnimation() = default;
  ~CAnimation() override;
  CAnimation(const CAnimation&) = delete;
  CAnimation& operator=(const CAnimation&) = delete;

  XLONG Create(XLONG id, XLONG x, XLONG y, XLONG frameWidth, XLONG frameHeight, CBitmap* sheet,
               XLONG perRow, XLONG rows, XLONG frames, XLONG delay, XLONG dx, XLONG dy,
               CDialog* dialog, XLONG controlId);
  // x or y -1 keeps the current position.
  XLONG Start(CSlotScreen* scene, XLONG x, XLONG y, XLONG mode);
  XLONG ShowFrame(XLONG n);
  XLONG SetDuration(XLONG ms);
  XLONG SetPosition(XLONG x, XLONG y);
  void SetClip(XLONG left, XLONG top, XLONG right, XLONG bottom);
  void Stop();
  void Hide();
  void Show();
  // Moves the control by (dx, dy) without touching the current position.
  void MoveBy(XLONG dx, XLONG dy);
  // Puts the control at (x, y) without touching the current position.
  void PlaceAt(XLONG x, XLONG y);

  void TimerHandler(XULONG interval) override;

  XLONG GetId() const { return id; }
  XLONG GetFrame() const { return frame; }
  XLONG GetFrames() const { return frames; }
  void SetFrames(XLONG n) { frames = n < 1 ? 1 : n; }
  XLONG GetFrameWidth() const { return frameWidth; }
  XLONG GetFrameHeight() const { return frameHeight; }
  XLONG GetDx() const { return dx; }
  XLONG GetHomeX() const { return homeX; }
  XLONG GetHomeY() const { return homeY; }
  XLONG GetX() const { return posX; }
  XLONG GetY() const { return posY; }
  // Where the control stands now (the moves per frame included).
  XLONG ControlX() const;
  XLONG ControlY() const;
  XLONG GetDelay() const { return delay; }
  void SetDelay(XLONG ms);
  XLONG GetMode() const { return mode; }
  XLONG IsRunning() const { return running; }
  XLONG IsShown() const { return shown; }
  CBitmap* GetSheet() const { return sheet; }
  void SetSheet(CBitmap* s) { sheet = s; }
  CControlBase* GetControl() const { return control; }

private:
  void Step();
  void ReportEnd();
  XLONG BlitToControl();

  XLONG id = 0;
  XLONG clipped = 0;
  XLONG clipL = 0, clipT = 0, clipR = 0, clipB = 0;
  CBitmap* sheet = nullptr;       // the resource's
  CSheetCell* scratch = nullptr;  // owned; the shown frame of the sheet
  CDialog* dialog = nullptr;
  CControlBase* control = nullptr;
  XLONG frameWidth = 0, frameHeight = 0;
  XLONG homeX = 0, homeY = 0, posX = 0, posY = 0;
  XLONG atX = 0, atY = 0;      // the frame's corner now
  std::vector<XLONG> corners;  // x, y of each frame on the sheet
  XLONG delay = 100;
  XLONG dx = 0, dy = 0;
  XLONG frames = 1, frame = 0;
  XLONG mode = MODE_ONCE, backwards = 0;
  XLONG duration = 0;
  XLONG running = 0, shown = 0;
  CSlotScreen* scene = nullptr;
};
