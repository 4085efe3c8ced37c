#pragma once
// The credits, bet and win counters of a slot machine window: digits cut from one sheet, one
// control a digit. A rise in credits counts up in steps chosen by the size of the rise; a drop,
// the bet and the win are drawn at once.
#include <vector>

#include "corvex/corvex.h"
#include "std/reels/sheetcell.h"

class CSlotScreen;

class CCounters : public CTimer {
public:
  enum : XLONG { ID_CREDITS = 322, ID_BET = 328, ID_WIN = 330 };

  CCounters() = default;
  ~CCounters() override;
  CCounters(const CCounters&) = delete;
  CCounters& operator=(const CCounters&) = delete;

  XLONG Create(CResData* res, CSlotScreen* scene, CDialog* dialog);
  XLONG Update(XLONG bet, XLONG credits, XLONG win, XLONG immediate);
  void SetVisible(XLONG on);

  void TimerHandler(XULONG interval) override;

  XLONG GetShownCredits() const { return shown; }
  XLONG GetTargetCredits() const { return target; }
  XLONG GetStep() const { return step; }
  XLONG IsCounting() const { return counting; }
  // The digit each control of a counter shows, -1 for a blank; 0 credits, 1 bet, 2 win.
  XLONG DigitShown(XLONG counter, XLONG index) const;
  XLONG Digits(XLONG counter) const { return static_cast<XLONG>(groups[counter].controls.size()); }

private:
  struct TGroup {
    std::vector<CControlBase*> controls;
    std::vector<CSheetCell*> scratch;  // owned; each control's digit
    std::vector<XLONG> digits;
  };
  XLONG Draw(TGroup& group, XLONG value);

  CSlotScreen* scene = nullptr;
  CBitmap* sheet = nullptr;
  XLONG digitWidth = 0;
  TGroup groups[3];
  std::vector<XLONG> limits;  // pairs: difference limit, step
  XLONG interval = 30;
  XLONG shown = 0, target = 0, step = 1, counting = 0;
};
