/*
 * Runs one machine of the table on the client, driven from three sides. On the active machine,
 * button handlers change credits and the bet locally, then send "SpinStart", "MoneyInsert" or
 * "CashOutPress" through the table's comm node. Server broadcasts come in through ProcessPacket
 * and update state or replay other seats' moves. The scene's animation ends come back through
 * AnimationCallback, which runs ReelsStopped, OutcomeShow, EndOfShow and FinishSpin. Those end
 * handlers share `spinning`, the two spin serials, `bonusGame` and `cashOutDone`, so a spin ends
 * only once and a late show cannot end the next spin. A separate idle timer plays the parrot's
 * idle moves.
 */
#include "std/reels/clientmachine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "std/main/dialogtext.h"
#include "std/reels/slmachineclienttable.h"
#include "std/reels/slottables.h"

namespace {

// A long item of the entered chunk.
bool Long(CKCBL& doc, const char* key, XLONG& value) {
  // Rewinding first makes each lookup search the whole chunk, so the order of the items does not
  // matter.
  doc.FirstItem();
  return doc.GetItem(key, KLONG, &value, KEND) != 0;
}

// A money item: finite and not negative.
bool Money(CKCBL& doc, const char* key, XDOUBLE& value) {
  doc.FirstItem();
  // Fails on a missing item, NaN, an infinity or a negative amount.
  return doc.GetItem(key, KDOUBLE, &value, KEND) && std::isfinite(value) && value >= 0.0;
}

}  // namespace

XLONG CClientMachine::Init(CSlMachineClientTable* owner, XLONG seat, CResData* res, CDialog* dialog,
                           CTableSound* sound) {
  table = owner;
  number = seat;
  // `table` and `number` are set before the scene is initialised, and the scene receives this
  // machine.
  if (!scene.Init(res, this, dialog, sound)) {
    char text[96];
    snprintf(text, sizeof text,
             "REELSCLIENT: Error: Could not init the slotscreen in Slotmachine nr %d !\n",
             static_cast<int>(seat));
    dprintf("%s", text);
    return xErrorTxt(text);
  }
  return 1;
}

// The spin serials, the pending jackpot and the idle timer are left as they are.
void CClientMachine::Reset() {
  credits = coinsBet = lastBet = 0;
  betMaxRequest = spinning = handle = bonusGame = 0;
  outcome = bonusId = 0;
  winCoins = bonusCoins = 0.0;
  items[0] = items[1] = items[2] = 0;
  cashOutCount = cashOutRunning = cashOutDone = 0;
  betMaxLit = 0;
  active = 0;
}

CDialog* CClientMachine::Window() const { return table ? table->GetWindow(number) : nullptr; }

XLONG CClientMachine::IsSeatTaken() {
  CPlayerConnection* c = table ? table->Seat(number) : nullptr;
  return c && c->IsTaken();
}

// Always returns 1, whatever the control does.
XLONG CClientMachine::Button(XLONG id, XLONG on) {
  ::EnableControl(Window(), id, on);
  return 1;
}

XLONG CClientMachine::AnyRunning(std::initializer_list<XLONG> ids) {
  for (XLONG id : ids) {
    // An id that the scene does not know counts as not running.
    const CAnimation* a = scene.GetAnimation(id);
    if (a && a->IsRunning()) return 1;
  }
  return 0;
}

void CClientMachine::RestartIdleTimer() {
  // The old interval is removed first, so at most one idle interval is registered. The new one is
  // the table's base plus a random part from xRand(range); with range 0 it is just the base. A
  // total of 0 or less starts no timer.
  StopIdleTimer();
  if (!table) return;
  const XLONG range = table->GetIdleRange(), base = table->GetIdleBase();
  idleInterval = (range > 0 ? static_cast<XLONG>(xRand(static_cast<XULONG>(range))) : 0) + base;
  if (idleInterval > 0) AddTimer(static_cast<XULONG>(idleInterval));
}

void CClientMachine::StopIdleTimer() {
  // A timer is removed by the same interval it was added with; zeroing the interval makes
  // TimerHandler ignore any later tick.
  if (idleInterval > 0) RemoveTimer(static_cast<XULONG>(idleInterval));
  idleInterval = 0;
}

void CClientMachine::TimerHandler(XULONG interval) {
  // Ticks of any other interval are not the idle timer's and are ignored.
  if (!idleInterval || interval != static_cast<XULONG>(idleInterval)) return;
  // The parrot's idle moves: one of two plays once in place of its loop.
  if (AnyRunning({10605, 10606, 10608, 10609})) {
    // A parrot move that is already running is not interrupted; the idle move is only put off by
    // one more interval.
    RestartIdleTimer();
    xErrorTxt("CSlotScreen::DoIdleParrot: parrot anim started when trying to idle it");
    return;
  }
  StopIdleTimer();
  // Only the parrot's loop, 10607, is swapped for a one-shot idle move. Otherwise the timer is
  // simply armed again.
  if (scene.IsAnimationStarted(10607)) {
    scene.HideAnimation(10607);
    scene.StopAnimation(10607);
    scene.StartAnimation(xRand(2) ? 10618 : 10617, CAnimation::MODE_ONCE);
  } else {
    RestartIdleTimer();
  }
}

void CClientMachine::RedrawCash() {
  if (table) table->UpdateCashDisplay();
}

// While the bonus game runs, its prize is held back from both counters. For example, with credits
// 100, winCoins 5 and bonusCoins 20, the counters show a win of 5 and 80 credits. The win is
// capped at 2e9 so that it fits an XLONG, and credits never show below 0.
XLONG CClientMachine::UpdateCounters(XLONG immediate) {
  scene.GetPaytable().ShowCoins(coinsBet);
  // The bonus prize counts once it has flown in, not while it is still being dug up.
  const XDOUBLE held = bonusGame ? bonusCoins : 0.0;
  const XDOUBLE win = std::min(winCoins + bonusCoins - held, 2e9);
  const XLONG shownCredits =
      static_cast<XLONG>(std::max(0.0, static_cast<XDOUBLE>(credits) - held));
  return scene.GetCounters().Update(coinsBet, shownCredits, static_cast<XLONG>(win), immediate);
}

// ---- Buttons ----

XLONG CClientMachine::BetOneClick() {
  // Clicks on a machine that is not the local player's are ignored and still report success.
  if (!active) return 1;
  RestartIdleTimer();
  if (credits <= 0)
    return xErrorTxt("CClientMachine::BetOneClick(), tried to bet without credits in machine!");
  // At MAX_COINS (4) the click moves nothing, but the buttons and counters are still refreshed.
  if (coinsBet < MAX_COINS) {
    coinsBet++;
    credits--;
  }
  UpdateButtons();
  if (!UpdateCounters(1))
    return xErrorTxt("CClientMachine::BetOneClick(), unable to update counters!");
  return 1;
}

// There is no `active` check here; BetMax runs from Frame after BetMaxClick has set the request.
XLONG CClientMachine::BetMax() {
  RestartIdleTimer();
  // Bet Max needs enough credits to fill the bet up to 4. With coinsBet 1, it needs 3 credits: 2
  // credits fail, while 5 leave 2 credits and a bet of 4.
  if (credits < MAX_COINS - coinsBet) {
    dprintf("REELSCLIENT: Error: Not enough money to perform BetMax!");
    return 0;
  }
  credits -= MAX_COINS - coinsBet;
  coinsBet = MAX_COINS;
  UpdateCounters(1);
  // The buttons are greyed before the spin request, so that no second press can come in while it
  // is sent.
  for (XLONG id : {ID_BET_ONE, ID_BET_MAX, ID_SPIN, ID_INSERT, ID_HANDLE}) Button(id, 0);
  if (!SpinClick(0)) {
    dprintf("REELSCLIENT: SpinClick failed in BetMax on machine %d!\n", static_cast<int>(number));
    return 0;
  }
  return 1;
}

XLONG CClientMachine::SpinClick(XLONG handlePull) {
  // A zero bet or an inactive machine sends nothing and reports success.
  if (!active || coinsBet == 0) return 1;
  RestartIdleTimer();
  CCommNode* node = table ? table->GetTableNode() : nullptr;
  if (!node || !node->SendInit()) return 0;
  CKCBL* doc = &node->SendDocument();
  if (!CTableBase::SendEnterPrivatePlayerData(doc, "SpinStart", table->GetUserId(), number) ||
      !doc->NewItem("CoinsBetted", KLONG, coinsBet, KEND) ||
      !doc->NewItem("Credits", KLONG, credits, KEND) ||
      !doc->NewItem("HandlePull", KLONG, handlePull, KEND) ||
      !CTableBase::SendExitPlayerData(doc) || !node->SendKCBLPacket()) {
    // On any failed step the send document is freed and no state has changed yet, so the bet stays
    // in place.
    doc->Free();
    return 0;
  }
  handle = handlePull;
  // The last win goes off the counter as the new spin starts.
  winCoins = bonusCoins = 0.0;
  UpdateCounters(1);
  // For a handle pull the reels start in SpinResult when the broadcast with HandlePull 1 arrives,
  // not here.
  if (!handlePull) scene.GetReels().StartMoving();
  // UpdateButtons does nothing while `spinning` is set, so these stay grey until FinishSpin or
  // EndOfShow.
  for (XLONG id : {ID_BET_ONE, ID_BET_MAX, ID_SPIN, ID_INSERT, ID_HANDLE, ID_CASH_OUT, ID_REBET})
    Button(id, 0);
  scene.RestartSound(0, 1, 1);
  StartSpinning();
  return 1;
}

void CClientMachine::StartSpinning() {
  spinning = 1;
  // EndOfShow compares this serial with `stoppedSerial` to tell the current spin's shows from late
  // ones.
  spinSerial++;
}

XLONG CClientMachine::ReBetClick() {
  // Returns 0 when the credits cannot cover the last bet, so nothing is bet.
  if (!active || lastBet == 0 || credits < lastBet) return 0;
  const XLONG n = lastBet;
  // Each BetOneClick moves one credit into the bet. The first failure stops the loop, and the
  // coins already bet stay bet.
  for (XLONG i = 0; i < n; i++)
    if (!BetOneClick()) return 0;
  lastBet = 0;
  UpdateButtons();
  return 1;
}

XLONG CClientMachine::MoneyInsert() {
  RestartIdleTimer();
  // Index 0 is not used; only choices 1 to 4 insert money.
  static const XDOUBLE kAmount[5] = {0.0, 0.25, 1.0, 5.0, 20.0};
  // Without a table the choice falls back to 5, which is out of range and inserts nothing.
  const XLONG choice = table ? table->GetInsertChoice() : 5;
  if (choice < 1 || choice > 4) return 1;
  const XDOUBLE amount = kAmount[choice];
  const XDOUBLE left = table->GetMoneyLeft(number);
  if (left < amount) return 1;
  const XDOUBLE coin = table->GetCoinValue();
  // Money that buys no whole credit would be taken for nothing.
  const XDOUBLE bought = coin > 0.0 ? std::trunc(amount / coin) : 0.0;
  // An insert that would pass the table's MAX_CREDITS is refused as a whole.
  if (bought <= 0.0 || credits + bought > CSlMachineClientTable::MAX_CREDITS) return 1;
  credits += static_cast<XLONG>(bought);
  table->SetMoneyLeft(number, left - amount);
  table->UpdateCashDisplay();
  // Choices 3 and 4 (5.0 and 20.0) are bills; 1 and 2 are coins.
  const XLONG bill = choice >= 3 ? 1 : 0;
  scene.StartAnimation(bill ? 10616 : 10615, CAnimation::MODE_ONCE);
  UpdateButtons();
  // A non-immediate update, so the credits counter counts up to the new value.
  if (!UpdateCounters(0)) {
    dprintf("REELSCLIENT: Error: Updatecounters failed!\n");
    return 0;
  }
  // The credits and the money left have already changed here; a failed send is only logged.
  CCommNode* node = table->GetTableNode();
  if (!node || !node->SendInit()) {
    dprintf("Error in send moneyinsert!\n");
    return 1;
  }
  CKCBL* doc = &node->SendDocument();
  if (!CTableBase::SendEnterPrivatePlayerData(doc, "MoneyInsert", table->GetUserId(), number) ||
      !doc->NewItem("credits", KLONG, credits, KEND) ||
      !doc->NewItem("isBill", KLONG, bill, KEND) || !CTableBase::SendExitPlayerData(doc) ||
      !node->SendKCBLPacket()) {
    doc->Free();
    dprintf("Error in send moneyinsert!\n");
  }
  return 1;
}

XLONG CClientMachine::CashOutPress() {
  if (!active) return 1;
  StopIdleTimer();
  // Bet coins are paid out with the credits, capped at MAX_CASHOUT. For example, 60 credits and a
  // bet of 2 pay out 50.
  cashOutCount = std::min<XLONG>(credits + coinsBet, MAX_CASHOUT);
  credits = 0;
  coinsBet = 0;
  // Nothing is left in the machine, the last win included.
  winCoins = bonusCoins = 0.0;
  UpdateCounters(1);
  // The coin animation runs only for a positive count; AnimationCallback clears `cashOutRunning`
  // when 10595 ends.
  if (cashOutCount > 0) {
    cashOutRunning = 1;
    if (!scene.StartCashout(cashOutCount))
      dprintf("REELSCLIENT: Error: Could not start cashout animation!");
  }
  // The request is sent even for a count of 0, so the server learns of the cash-out either way.
  CCommNode* node = table ? table->GetTableNode() : nullptr;
  if (node && node->SendInit()) {
    CKCBL* doc = &node->SendDocument();
    if (!CTableBase::SendEnterPrivatePlayerData(doc, "CashOutPress", table->GetUserId(), number) ||
        !doc->NewItem("NumCredits", KLONG, cashOutCount, KEND) ||
        !CTableBase::SendExitPlayerData(doc) || !node->SendKCBLPacket()) {
      doc->Free();
      dprintf("Error in send cashout!\n");
    }
  } else {
    dprintf("Error in send cashout!\n");
  }
  for (XLONG id : {ID_BET_ONE, ID_BET_MAX, ID_SPIN, ID_INSERT, ID_HANDLE, ID_CASH_OUT, ID_REBET})
    Button(id, 0);
  return 1;
}

void CClientMachine::UpdateButtons() {
  // Nothing changes while a spin runs or when there is no table.
  if (!active || spinning || !table) return;
  const bool coinsRunning = AnyRunning({10600, 10601});
  // The insert button is touched only once the table has a coin value index of 0 or more.
  if (table->GetCoinValueIndex() >= 0) {
    // A machine cashed out is being left: money put in now would go with the seat.
    const bool insert = table->GetMoneyLeft(number) >= table->GetCoinValue() &&
                        table->GetInsertChoice() != 5 && !coinsRunning && !cashOutDone;
    Button(ID_INSERT, insert);
  }
  // While coins fall (10600 or 10601) or animation 10608 runs, the bet buttons keep their current
  // state.
  if (!coinsRunning && !AnyRunning({10608})) {
    // Bet Max is lit when the credits can fill the bet to 4. For example, credits 3 with coinsBet
    // 1 lights it.
    const bool betMax = credits >= MAX_COINS - coinsBet;
    // Bet Max greying as a bet leaves too few credits is explained once.
    if (!betMax && betMaxLit && credits > 0) table->Say(CSlMachineClientTable::IDS_BET_MAX);
    betMaxLit = betMax;
    Button(ID_BET_MAX, betMax);
    // The limit `coinsBet <= 3` still allows the fourth coin, matching MAX_COINS.
    Button(ID_BET_ONE, credits > 0 && coinsBet <= 3);
    Button(ID_SPIN, coinsBet > 0);
    Button(ID_HANDLE, coinsBet > 0);
    // Re-bet is lit only when the credits cover the last bet: else the press would do nothing.
    Button(ID_REBET, coinsBet == 0 && lastBet != 0 && credits >= lastBet);
    // An empty machine has nothing to pay out; Leave gives up the seat.
    Button(ID_CASH_OUT, credits + coinsBet > 0);
  }
  // Pending server messages are shown at every button update; a failure is only reported.
  if (!table->ShowPendingServerMsg())
    xErrorTxt("CClientMachine::AnimationCallback(), error in checking for messages from server!");
}

// ---- Per frame ----

XLONG CClientMachine::Frame() {
  // The scene advances before the deferred Bet Max runs.
  scene.Tick();
  if (betMaxRequest) {
    // The request is cleared before BetMax runs, so each click runs it at most once, even when it
    // fails.
    betMaxRequest = 0;
    BetMax();
  }
  return 1;
}

// ---- Broadcasts ----

XLONG CClientMachine::ProcessPacket(CKCBL& doc, const char* packet) {
  // Names are matched exactly as the server spells them. Every handler returns 1, even for a
  // dropped packet.
  if (!strcmp(packet, "SpinnResult")) return SpinResult(doc);
  if (!strcmp(packet, "CashOut")) return CashOut(doc);
  if (!strcmp(packet, "BrCastMoneyInsert")) return BrCastMoneyInsert(doc);
  if (!strcmp(packet, "MegaJackPot")) return MegaJackPot(doc);
  dprintf("REELSCLIENT: Error: Unknown packet received at machine %d!\n", static_cast<int>(number));
  return 1;
}

XLONG CClientMachine::SpinResult(CKCBL& doc) {
  // The idle timer stops as soon as a result arrives, even when the packet is then dropped.
  StopIdleTimer();
  XLONG win = 0, stops[3] = {}, winId = 0, bonus = 0, bonusWin = 0, newCredits = 0, coins = 0;
  XLONG mask = 0, pull = 0;
  doc.FirstItem();
  const bool haveStops = doc.FindItem("ReelPos") && doc.GetLong(0, &stops[0]) &&
                         doc.GetLong(1, &stops[1]) && doc.GetLong(2, &stops[2]);
  // Each of the three reel stops must lie in [0, CReels::STOPS).
  const bool stopsOk = haveStops && stops[0] >= 0 && stops[0] < CReels::STOPS && stops[1] >= 0 &&
                       stops[1] < CReels::STOPS && stops[2] >= 0 && stops[2] < CReels::STOPS;
  // Each item in its order; a value out of its range is dropped like a missing one.
  const struct {
    bool ok;
    int number;
  } checks[] = {
      {Long(doc, "WinAmount", win) && win >= 0, 1},
      {stopsOk, 2},
      {Long(doc, "WinID", winId), 3},
      {Long(doc, "BonusID", bonus) && bonus >= 0 && bonus <= 4, 4},
      {Long(doc, "BonusWinAmount", bonusWin) && bonusWin >= 0, 5},
      {Long(doc, "Credits", newCredits) && newCredits >= 0, 6},
      {Long(doc, "CoinsBetted", coins) && coins >= 0 && coins <= MAX_COINS, 7},
      {Long(doc, "BonusItemsCollected", mask), 8},
      {Long(doc, "HandlePull", pull), 8},
  };
  // The first failed check logs its number and drops the whole packet, before any state changes.
  for (const auto& c : checks)
    if (!c.ok) {
      dprintf("MQXCLIENT: Err in spinres process %d!\n", c.number);
      return 1;
    }
  XDOUBLE virtualMoney = 0.0;
  // The packet is also dropped when the virtual money amount is missing, not finite or negative.
  if (!Money(doc, "drawpokerdata_special_virtualmoney", virtualMoney)) return 1;
  coinsBet = coins;
  scene.GetPaytable().ShowCoins(coinsBet);
  outcome = winId;
  bonusId = bonus;
  // Any bonus gives all three items. Without one, bit r of the mask gives reel r; for example,
  // mask 5 gives items {1,0,1}.
  for (XLONG r = 0; r < 3; r++) items[r] = bonus ? 1 : ((mask >> r) & 1);
  if (table) table->SetMoneyLeft(number, virtualMoney);
  // The viewed machine is the table's handle machine; without a table it is this machine itself.
  const XLONG viewed = table ? table->GetHandleMachine() : number;
  // Another seat's machine had no click, so its spin starts here.
  if (!active) {
    scene.PlaySound(6, 0);
    scene.GetReels().StartMoving();
    scene.RestartSound(0, 1, 1);
    StartSpinning();
  }
  if (pull == 1) {
    scene.PlaySound(5, 0);
    // The handle animation plays on the viewed machine. When this machine is its left neighbour,
    // the viewed machine plays 10621 instead.
    if (number == viewed)
      scene.StartAnimation(10602, CAnimation::MODE_ONCE);
    else if (number == viewed - 1 && table)
      table->Machine(viewed)->GetScene().StartAnimation(10621, CAnimation::MODE_ONCE);
    // For the active machine SpinClick skipped starting the reels on a handle pull, so they start
    // here.
    if (active) scene.GetReels().StartMoving();
  }
  winCoins = win;
  bonusCoins = bonusWin;
  credits = newCredits;
  // The active machine's counters are left alone here; OutcomeShow and the end of the spin update
  // them.
  if (!active) UpdateCounters(1);
  // AnimationCallback passes the reels' end, as id 10599, to ReelsStopped.
  scene.GetReels().StopAt(stops[0], stops[1], stops[2]);
  return 1;
}

XLONG CClientMachine::CashOut(CKCBL& doc) {
  XLONG count = 0;
  // A missing or negative count drops the packet.
  if (!Long(doc, "NumCredits", count) || count < 0) return 1;
  // On the active machine the player's stay ends once the coins have fallen.
  if (active) {
    cashOutDone = 1;
  } else {
    credits = coinsBet = 0;
    winCoins = bonusCoins = 0.0;
    UpdateCounters(1);
  }
  // The server took the credits back: the balance is right now, not once the coins have fallen.
  if (table) table->RefreshMoneyLeft(number);
  // If the coins have already fallen, the seat is left now; otherwise AnimationCallback leaves it
  // when 10595 ends with `cashOutDone` at 1.
  if (active) {
    if (!AnyRunning({10600, 10601})) SendDeAllocate();
    return 1;
  }
  // The count is capped like the local cash-out, and nothing plays for zero.
  count = std::min<XLONG>(count, MAX_CASHOUT);
  if (count <= 0) return 1;
  if (table) table->ClearNeighbourTag(number);
  if (!scene.StartCashout(count))
    dprintf("REELSCLIENT: Error in remote cashoutmessage on machine %d!\n",
            static_cast<int>(number));
  return 1;
}

void CClientMachine::SendDeAllocate() {
  // Value 2 keeps the 10595 callback, which checks for 1, from leaving the seat a second time.
  cashOutDone = 2;
  cashOutRunning = 0;
  if (!table) return;
  if (!table->SendSeatLeave(number)) dprintf("Error in send cashout!\n");
  // The cash-out ends the stay at the machine: the player is told, not just unseated.
  table->Say(CSlMachineClientTable::IDS_CASHED_OUT);
}

XLONG CClientMachine::BrCastMoneyInsert(CKCBL& doc) {
  XLONG newCredits = 0, bill = 0;
  XDOUBLE virtualMoney = 0.0;
  // Any missing or invalid item drops the packet.
  if (!Long(doc, "credits", newCredits) || newCredits < 0 || !Long(doc, "isBill", bill) ||
      !Money(doc, "drawpokerdata_special_virtualmoney", virtualMoney))
    return 1;
  if (!active) {
    scene.PlaySound(bill ? 7 : 4, 0);
    scene.StartAnimation(bill ? 10616 : 10615, CAnimation::MODE_ONCE);
    // The left neighbour's insert shows in the viewed machine's window too, as its handle does.
    if (table && number == table->GetHandleMachine() - 1)
      if (CClientMachine* viewed = table->Machine(number + 1))
        viewed->GetScene().StartAnimation(bill ? 10620 : 10619, CAnimation::MODE_ONCE);
    if (table) {
      table->SetMoneyLeft(number, virtualMoney);
      table->UpdateCashDisplay();
    }
  }
  // MoneyInsert has already added the credits on the active machine, so a broadcast can only raise
  // them there. For example, a broadcast of 8 against a local 10 keeps 10.
  if (!active || newCredits > credits) credits = newCredits;
  UpdateCounters(0);
  return 1;
}

XLONG CClientMachine::MegaJackPot(CKCBL& doc) {
  StopIdleTimer();
  XDOUBLE amount = 0.0;
  // A missing, non-finite or negative amount drops the packet.
  if (!Money(doc, "WinAmount", amount)) return 1;
  doc.FirstItem();
  const char* name = doc.FindItem("WinName") ? doc.GetString(0) : nullptr;
  // The winner's name is copied into a string, capped at 200 characters.
  std::string kept = name ? std::string(name, strnlen(name, 200)) : "";
  doc.FirstItem();
  const char* where = doc.FindItem("WinLocation") ? doc.GetString(0) : nullptr;
  // OutcomeShow shows the kept amount on a jackpot at full bet, then sets it to -1, which marks
  // that nothing is pending.
  pendingJackpot = amount;
  scene.SetWinner(kept.c_str(), where);
  // A busy scene shows the jackpot later, through OutcomeShow.
  if (!scene.IsBusy()) scene.ShowMegaJackpot(amount);
  return 1;
}

// ---- Ends of the scene's animations ----

void CClientMachine::AnimationCallback(XLONG id) {
  // Ids 10599, 10595 and 10597 are handled first, even though they lie inside the range that
  // EndOfShow handles below.
  if (id == 10599) {
    ReelsStopped();
    return;
  }
  if (id == 10595) {
    cashOutRunning = 0;
    // Only the active machine whose server cash-out has already arrived leaves its seat here.
    if (active && cashOutDone == 1) SendDeAllocate();
    UpdateButtons();
    return;
  }
  if (id == 10597) {
    // The prize is open: the pay-table rolls back, the parrot returns, the bonus is counted.
    bonusGame = 0;
    scene.GetPaytable().EndBonusGame();
    scene.ParrotWalksBack();
    FinishSpin();
    return;
  }
  // Ids outside these ranges are ignored.
  if ((id >= 10588 && id <= 10609) || id == 10690) EndOfShow();
}

void CClientMachine::EndOfShow() {
  // The items' flash or a win ends during the bonus game: the spin goes on until the prize.
  if (bonusGame) {
    UpdateCounters(0);
    return;
  }
  // The current spin's show ends the spin only after that spin's reels have stopped. For example,
  // with spinSerial 5 and stoppedSerial 4, the reels of spin 5 still turn and nothing ends.
  if (spinning && stoppedSerial == spinSerial) {
    FinishSpin();
    return;
  }
  // A late end of the last spin's shows while the next spin's reels turn.
  if (spinning) return;
  RestartIdleTimer();
  UpdateCounters(0);
  UpdateButtons();
}

void CClientMachine::FinishSpin() {
  // The stake was taken when the coins were bet: they become the last bet, so that a new spin
  // takes its coins from the credits again.
  if (coinsBet) lastBet = coinsBet;
  coinsBet = 0;
  // `spinning` is cleared before UpdateButtons, which would otherwise return at once.
  spinning = 0;
  RestartIdleTimer();
  UpdateCounters(0);
  UpdateButtons();
}

void CClientMachine::ReelsStopped() {
  // Marks the current spin's reels as stopped, for EndOfShow.
  stoppedSerial = spinSerial;
  scene.StopSound(0, 1);
  XLONG changed = 0;
  for (XLONG r = 0; r < 3; r++)
    if (items[r] && !scene.IsBonusItemShown(r)) {
      scene.ShowBonusItem(10670 + r);
      changed = 1;
    }
  XLONG lost = 0;
  for (XLONG r = 0; r < 3; r++)
    if (!items[r] && scene.IsBonusItemShown(r)) lost |= 1 << r;
  if (lost) {
    scene.HideBonusItem(lost);
    changed = 1;
  }
  // A plain loss on the active machine, with no item change, ends the spin at once. Inactive
  // machines always go through OutcomeShow.
  if (!changed && active && !bonusId && winCoins == 0.0 && outcome != SLOT_JACKPOT) {
    FinishSpin();
    return;
  }
  changedItems = changed;
  OutcomeShow();
}

void CClientMachine::OutcomeShow() {
  // With a bonus game the spin ends when its prize opens, not with the outcome's own show.
  bonusGame = bonusId && spinning ? 1 : 0;
  const auto done = [this] {
    if (!bonusGame) FinishSpin();
  };
  if (outcome == SLOT_NO_WIN) {
    done();
  } else if (outcome >= 101 && outcome <= 103) {
    scene.ShowSingleWin();
    UpdateCounters(0);
  } else if (outcome >= 104 && outcome <= 107) {
    scene.ShowPairWin();
    UpdateCounters(0);
  } else if (outcome == 111 || outcome == 112) {
    // The spin ends here only when animation 10613 has not started.
    if (!scene.IsAnimationStarted(10613)) done();
  } else if (outcome == 113) {
    scene.GetPaytable().ThreeItemLoss();
    UpdateCounters(0);
    if (!scene.IsAnimationStarted(10604)) scene.ShowPirateOnly();
  } else if (outcome == SLOT_JACKPOT) {
    if (!scene.ShowFireWorks())
      dprintf("REELSCLIENT: Error: Could not start the Fireworks animation on slotmachine %d!\n",
              static_cast<int>(number));
    // The mega jackpot shows only at a full bet of 4 and when an amount is pending.
    if (coinsBet == MAX_COINS && pendingJackpot >= 0.0) {
      scene.ShowMegaJackpot(pendingJackpot);
      pendingJackpot = -1.0;
    }
    UpdateCounters(0);
  } else {
    // Outcomes with items only (108-110): the items' flash ends the spin.
    if (!changedItems) done();
  }
  if (bonusId && !scene.ShowBonusGame(bonusId)) {
    dprintf("CClientMachine::AnimationCallback: Could not show the bonusgame on machine %d!\n",
            static_cast<int>(number));
    // If the bonus game cannot be shown, the spin ends here, because its prize would never open.
    if (bonusGame) {
      bonusGame = 0;
      FinishSpin();
    }
  }
}
