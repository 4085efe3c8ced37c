#pragma once
// The client side of one video-poker machine. The machine of the local player's seat takes his
// clicks (bet one, bet max, repeat bet, deal or draw, hold, insert money, cash out), keeps its
// credit and bet counts, sends the requests and sets the machine buttons; every machine follows
// the server's broadcasts for its seat and drives its screen.
#include <initializer_list>

#include "corvex/core/types.h"
#include "std/drawpoker/drawpokerscreen.h"

class CDrawpokerClientTable;
class CDialog;
class CKCBL;
class CResData;
class CTableSound;

class CDrawpokerClientMachine : public drawpoker::CScreenHost {
public:
  enum : XLONG { STATE_IDLE = 0, STATE_BETTING = 1, STATE_DEALT = 2 };
  static constexpr XLONG MAX_BET = 5;
  static constexpr XLONG MAX_CASHOUT = 50;

  CDrawpokerClientMachine(CDrawpokerClientTable* table, XLONG seat, CTableSound* sound);
  ~CDrawpokerClientMachine() override;
  CDrawpokerClientMachine(const CDrawpokerClientMachine&) = delete;
  CDrawpokerClientMachine& operator=(const CDrawpokerClientMachine&) = delete;

  // A broadcast for this seat; the document stands on its first item. 0 with the reason.
  XLONG ProcessMessage(CKCBL& doc);

  // The player's clicks.
  XLONG BetOneClick();
  void BetMaxClick() { betMaxPending = 1; }
  void DealClick() { dealPending = 1; }
  XLONG HoldClick(XLONG card);
  XLONG CashOutClick();
  XLONG MoneyInsertedLocal();
  XLONG RepeatBet();

  XLONG Tick();
  XLONG DealClickHandler();
  XLONG BetMaxClickHandler();
  XLONG UpDateButtons();
  XLONG UpDateCounters(XLONG wonCoins);
  XLONG ClientInitScreen(CResData* res);
  void SetReady();
  void ResetMachine();
  void ClearMachine();
  void SetPosition(XLONG position);

  // drawpoker::CScreenHost
  void AnimationCallback(XLONG id) override;
  void SetControlAppearance(XLONG control, XLONG on) override;
  XLONG IsReplaying() override;
  XLONG IsLocalMachine() override;
  CBitmap* Background() override;

  CDrawpokerScreen* GetScreen() const { return screen; }
  XLONG GetSeat() const { return seat; }
  XLONG GetState() const { return state; }
  void SetState(XLONG s) { state = s; }
  XLONG GetBet() const { return bet; }
  XLONG GetLastBet() const { return lastBet; }
  XLONG GetCredits() const { return credits; }
  void SetCredits(XLONG c) { credits = c; }
  void SetBet(XLONG b) { bet = b; }
  void SetLastBet(XLONG b) { lastBet = b; }
  XLONG GetWinId() const { return winId; }
  XLONG GetWonCoins() const { return wonCoins; }
  XLONG GetHoldFlags() const { return holdFlags; }
  XLONG GetCard(XLONG i) const { return i >= 0 && i < 5 ? cards[i] : -1; }
  XLONG IsCashOutPending() const { return cashOutPending; }
  XDOUBLE GetVirtualMoney() const { return virtualMoney; }
  void SetVirtualMoney(XDOUBLE money) { virtualMoney = money; }

private:
  struct SRequestItem {
    const char* name;
    XLONG value;
    const char* failure;
  };
  // The "PrivatePlayerData" chunk `packet` of the local player with long items, sent on the
  // table node; the hold chunk records no text of its own when it cannot be entered.
  XLONG SendRequest(const char* packet, const char* enterText,
                    std::initializer_list<SRequestItem> items);
  XLONG SendDeal();
  XLONG SendHold(XLONG draw);
  XLONG SendMoneyInsert();
  XLONG SendCashOut(XLONG coins);
  XLONG Fail(const char* text) const;
  // Reads the broadcasts; each frees the packet.
  XLONG OnMoneyInsert(CKCBL& doc);
  XLONG OnDealFirst(CKCBL& doc);
  XLONG OnDealFinal(CKCBL& doc);
  XLONG OnHold(CKCBL& doc);
  XLONG OnCashOut(CKCBL& doc);
  XLONG IsMine();
  void ShowBacks();

  CDrawpokerClientTable* table;
  XLONG seat;
  CDrawpokerScreen* screen = nullptr;
  XLONG bet = 0;
  XLONG lastBet = 0;
  XLONG winId = 0;
  XLONG holdFlags = 0;
  XLONG dealPending = 0, betMaxPending = 0;
  XLONG cards[5] = {-1, -1, -1, -1, -1};
  XLONG credits = 0;
  XLONG state = STATE_IDLE;
  XLONG wonCoins = 0;
  // The seat's virtual money as the table last handed it; a double, since a float holds no
  // cents above $131,072.
  XDOUBLE virtualMoney = 0.0;
  XLONG cashOutPending = 0;
};
