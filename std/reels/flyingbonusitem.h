#pragma once
// The prize of the bonus game: its closed picture flies out of the chest along a path of points
// in control 368 of the machine window (rising out of the ground first), then opens, and after a
// pause the scene hears 10597.
#include <string>
#include <vector>

#include "corvex/corvex.h"

class CSlotScreen;

class CFlyingBonusItem : public CTimer {
public:
  enum : XLONG { ID_ITEM = 368 };
  static constexpr XLONG BONUS_IDS = 4;

  CFlyingBonusItem() = default;
  ~CFlyingBonusItem() override;
  CFlyingBonusItem(const CFlyingBonusItem&) = delete;
  CFlyingBonusItem& operator=(const CFlyingBonusItem&) = delete;

  XLONG Create(CResData* res, CSlotScreen* scene, CDialog* dialog);
  XLONG Start(XLONG bonusId);
  void Hide();
  void TimerHandler(XULONG interval) override;

  XLONG GetIndex() const { return index; }
  XLONG IsFlying() const { return flying; }
  XLONG GetPoints() const { return static_cast<XLONG>(points.size() / 2); }
  CBitmap* GetShown() const { return shown; }
  CBitmap* GetClosed(XLONG bonusId) const;
  CBitmap* GetOpen(XLONG bonusId) const;

private:
  void Place();
  XLONG Show(CBitmap* picture);

  CSlotScreen* scene = nullptr;
  CDialog* dialog = nullptr;
  CControlBase* control = nullptr;
  CResData* res = nullptr;
  std::vector<XLONG> points;
  XLONG tickMs = 40, rising = 0, baseLine = 0, pauseMs = 1000;
  std::string closedNames[BONUS_IDS];  // bonus ids 2, 1, 3, 4
  XLONG bonusId = 0, index = 0, flying = 0;
  XULONG pauseTimer = 0;
  CBitmap* shown = nullptr;    // the resource's
  CBitmap* scratch = nullptr;  // owned: the cut of `shown` the control draws
};
