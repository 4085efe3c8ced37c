// One video-poker machine as a client sees it: the local player's clicks and requests, and the
// server's broadcasts for its seat.
#include "std/drawpoker/drawpokerclientmachine.h"

#include <cmath>
#include <cstdio>

#include "corvex/core/error.h"
#include "std/drawpoker/drawpokerclienttable.h"
#include "std/drawpoker/drawpokerwire.h"
#include "std/table/tablesound.h"

using namespace drawpoker;

namespace {

// Each block holds five ids, card c's control being first + c; both blocks are switched together.
constexpr XLONG kHoldControls[2] = {CDrawpokerClientTable::ID_HOLD_A,
                                    CDrawpokerClientTable::ID_HOLD_B};

// The five cards of the item: each a card 0-51, or -1 for none.
bool ReadCards(CKCBL& doc, XLONG out[5], bool& valid) {
  // Returns false if the item is missing or has fewer than five longs. An out-of-range card only
  // clears valid, and the rest are still read.
  doc.FirstItem();
  if (!doc.FindItem(kCards)) return false;
  valid = true;
  for (XLONG i = 0; i < 5; i++) {
    if (!doc.GetLong(i, &out[i])) return false;
    if (out[i] < -1 || out[i] > 51) valid = false;
  }
  return true;
}

// Each read rewinds to the first item, so items can be read in any order.
bool ReadLong(CKCBL& doc, const char* item, XLONG& value) {
  doc.FirstItem();
  return doc.FindItem(item) && doc.GetLong(0, &value);
}

bool ReadDouble(CKCBL& doc, const char* item, XDOUBLE& value) {
  doc.FirstItem();
  return doc.FindItem(item) && doc.GetDouble(0, &value);
}

// Records the refusal with the item's name and returns xErrorf's result.
XLONG Refused(const char* item) {
  return xErrorf("CDrawpokerClientMachine::ProcessMessage(), refused KCBL item '%s'!", item);
}

}  // namespace

// The machine owns its screen and deletes it in the destructor; the screen gets this machine as
// its owner.
CDrawpokerClientMachine::CDrawpokerClientMachine(CDrawpokerClientTable* owner, XLONG s,
                                                 CTableSound* sound)
    : table(owner), seat(s), screen(new CDrawpokerScreen(this, sound)) {}

CDrawpokerClientMachine::~CDrawpokerClientMachine() { delete screen; }

XLONG CDrawpokerClientMachine::Fail(const char* text) const { return xErrorTxt(text); }

// False when there is no table.
XLONG CDrawpokerClientMachine::IsMine() { return table && table->GetMySlot() == seat; }
XLONG CDrawpokerClientMachine::IsLocalMachine() { return IsMine(); }
XLONG CDrawpokerClientMachine::IsReplaying() { return table && table->IsReconnecting(); }
CBitmap* CDrawpokerClientMachine::Background() { return table ? table->GetBackground() : nullptr; }

void CDrawpokerClientMachine::SetControlAppearance(XLONG control, XLONG on) {
  if (table) table->SetControlAppearance(control, on);
}

// The screen starts hidden until the table places it.
XLONG CDrawpokerClientMachine::ClientInitScreen(CResData* res) {
  if (!screen)
    return Fail("CDrawpokerClientMachine::ClientInitScreen(), unable to create drawpokerScreen!");
  if (!screen->Init(res))
    return Fail("CDrawpokerClientMachine::ClientInitScreen(), unable to init drawpokerScreen!");
  screen->SetPosition(CDrawpokerScreen::POS_HIDDEN);
  return 1;
}

void CDrawpokerClientMachine::SetPosition(XLONG position) { screen->SetPosition(position); }

// Only an idle machine moves to betting; any other state is kept.
void CDrawpokerClientMachine::SetReady() {
  if (state == STATE_IDLE) state = STATE_BETTING;
  UpDateButtons();
}

// Leaves the counters, lamps and virtualMoney as they are; ClearMachine also resets the display.
void CDrawpokerClientMachine::ResetMachine() {
  bet = lastBet = credits = holdFlags = wonCoins = winId = 0;
  state = STATE_IDLE;
  dealPending = betMaxPending = 0;
  screen->ShowWin(0);
}

void CDrawpokerClientMachine::ClearMachine() {
  ResetMachine();
  screen->SetCounters(0, 0, 0, 1);
  screen->UpdateCreditLamp();
  screen->SetBetColumn(0);
  screen->ShowHoldMarks(0);
}

// ---- Buttons and counters ----

XLONG CDrawpokerClientMachine::UpDateButtons() {
  // Only the local player's machine drives the table's controls.
  if (!IsMine()) return 1;
  switch (state) {
    case STATE_IDLE:
      table->DisableMachineControls();
      break;
    case STATE_BETTING:
      // Bet max needs enough credits to fill the bet: with MAX_BET 5 and bet 2, that is 3 credits.
      table->EnableControlOf(CDrawpokerClientTable::ID_BET_ONE, credits > 0 && bet < MAX_BET);
      table->EnableControlOf(CDrawpokerClientTable::ID_BET_MAX, credits >= MAX_BET - bet);
      table->EnableControlOf(CDrawpokerClientTable::ID_DEAL, bet > 0);
      // Repeat lights only where it can place the last bet.
      table->EnableControlOf(CDrawpokerClientTable::ID_REPEAT,
                             bet == 0 && lastBet > 0 && credits >= lastBet);
      // With nothing on the machine a cash-out would only give up the seat.
      table->EnableControlOf(CDrawpokerClientTable::ID_CASHOUT, bet + credits > 0);
      for (XLONG c = 0; c < 5; c++)
        for (XLONG first : kHoldControls) table->EnableControlOf(first + c, 0);
      break;
    // Once cards are dealt, DEAL acts as the draw, and the holds are open.
    case STATE_DEALT:
      table->EnableControlOf(CDrawpokerClientTable::ID_REPEAT, 0);
      table->EnableControlOf(CDrawpokerClientTable::ID_BET_MAX, 0);
      table->EnableControlOf(CDrawpokerClientTable::ID_BET_ONE, 0);
      table->EnableControlOf(CDrawpokerClientTable::ID_CASHOUT, 0);
      table->EnableControlOf(CDrawpokerClientTable::ID_DEAL, 1);
      for (XLONG c = 0; c < 5; c++)
        for (XLONG first : kHoldControls) table->EnableControlOf(first + c, 1);
      break;
    default:
      return Fail("CDrawpokerClientMachine::UpDateButtons(), unknown state!");
  }
  // Insert lights while the machine's virtualMoney covers one coin.
  table->EnableControlOf(CDrawpokerClientTable::ID_INSERT,
                         table->GetCoinValueInDollars() <= virtualMoney);
  return 1;
}

XLONG CDrawpokerClientMachine::UpDateCounters(XLONG won) {
  // The credits count up only to show a win.
  if (!screen->SetCounters(bet, credits, won, won == 0))
    return Fail("CDrawpokerClientMachine::UpDateCounters(), failed to set counters!");
  screen->UpdateCreditLamp();
  return 1;
}

// ---- Clicks ----

XLONG CDrawpokerClientMachine::BetOneClick() {
  // Ignored outside betting. With MAX_BET 5, bet 4 and 1 credit, a click gives bet 5 and credits
  // 0; the next click only warns, yet the display is still refreshed.
  if (state != STATE_BETTING) return 1;
  if (credits >= 1 && bet < MAX_BET) {
    bet++;
    credits--;
  } else {
    dprintf("CDrawpokerClientMachine::BetOneClick(), Warning: Not enough money to perform bet!\n");
  }
  // With a new bet on, the last hand's "GAME OVER" goes out.
  if (bet > 0) screen->SetIdleLamp(0);
  screen->ShowWin(0);
  screen->SetBetColumn(bet);
  UpDateButtons();
  if (!UpDateCounters(0))
    return Fail("CDrawpokerClientMachine::BetOneClick(), unable to update counters!");
  return 1;
}

// Bet 2 with 10 credits becomes bet 5 with 7 credits, and the hand is dealt at once. A refusal
// only warns and returns 1.
XLONG CDrawpokerClientMachine::BetMaxClickHandler() {
  betMaxPending = 0;
  if (state != STATE_BETTING || credits < MAX_BET - bet) {
    dprintf("CDrawpokerClientMachine::BetMaxClickHandler(), Warning: Not enough money to "
            "perform bet!\n");
    return 1;
  }
  credits -= MAX_BET - bet;
  bet = MAX_BET;
  UpDateCounters(0);
  for (XLONG id : {CDrawpokerClientTable::ID_BET_ONE, CDrawpokerClientTable::ID_BET_MAX,
                   CDrawpokerClientTable::ID_DEAL, CDrawpokerClientTable::ID_INSERT})
    table->EnableControlOf(id, 0);
  screen->SetBetColumn(MAX_BET);
  if (!DealClickHandler()) return Fail("CDrawpokerClientMachine::BetMaxClick(), DealClick() failed!");
  return 1;
}

// Places lastBet one coin at a time through BetOneClick. lastBet is zeroed afterwards, so Repeat
// stays dark until a hand sets it again. Returns 0 when the bet cannot be repeated.
XLONG CDrawpokerClientMachine::RepeatBet() {
  if (lastBet == 0 || credits < lastBet || state != STATE_BETTING) return 0;
  const XLONG times = lastBet;
  for (XLONG i = 0; i < times; i++)
    if (!BetOneClick()) return 0;
  lastBet = 0;
  return 1;
}

// Setting every card to -1 with setFaces 0 turns them all to their backs, and animate 0 raises no
// turned event.
void CDrawpokerClientMachine::ShowBacks() {
  const XLONG backs[5] = {-1, -1, -1, -1, -1};
  screen->ShowCards(backs, 0, 0);
}

// The controls stay off until the server's answer. In betting this sends the deal; once dealt it
// sends the hold with draw 1, which is the draw.
XLONG CDrawpokerClientMachine::DealClickHandler() {
  dealPending = 0;
  table->DisableMachineControls();
  switch (state) {
    case STATE_IDLE:
      return Fail("CDrawpokerClientMachine::DealClickHandler(), invalid state! [CLIENT_IDLE]");
    case STATE_BETTING:
      // The server takes a deal without a bet as misuse: none is sent.
      if (bet < 1) return UpDateButtons();
      // The cards are unknown until the server's broadcast.
      for (XLONG& c : cards) c = -1;
      holdFlags = 0;
      screen->ShowWin(0);
      if (!SendDeal()) return 0;
      ShowBacks();
      return 1;
    case STATE_DEALT:
      for (XLONG& c : cards) c = -1;
      if (!SendHold(1)) return 0;
      ShowBacks();
      return 1;
    default:
      return Fail("CDrawpokerClientMachine::DealClickHandler(), invalid state!");
  }
}

XLONG CDrawpokerClientMachine::HoldClick(XLONG card) {
  if (card < 0 || card > 4) return 1;
  if (state != STATE_DEALT) xErrorTxt("CDrawpokerClientMachine::HoldClick(), wrong state!");
  // Card 0 is bit 16 and card 4 is bit 1, so card 1 toggles 8. A wrong state is only recorded; the
  // toggle still happens and is sent with draw 0.
  holdFlags ^= 16 >> card;
  screen->ToggleHoldMark(card);
  return SendHold(0);
}

// The chip becomes whole credits, truncated: a 1.00 chip with a 0.25 coin gives 4. Nothing happens
// when the seat's money, less what already sits on the machine as credits, falls short of the
// chip. virtualMoney and the seat both drop by the whole chip amount.
XLONG CDrawpokerClientMachine::MoneyInsertedLocal() {
  const XDOUBLE amount = table->GetChipDollars();
  const XDOUBLE coin = table->GetCoinValueInDollars();
  if (coin <= 0.0 || amount <= 0.0 || table->SeatMoney(seat) - coin * credits < amount) return 1;
  screen->StartAnimation(CDrawpokerScreen::ANIM_INSERT, 0);
  screen->PlaySound(CDrawpokerScreen::SOUND_INSERT);
  credits += static_cast<XLONG>(amount / coin);
  UpDateButtons();
  if (!UpDateCounters(0))
    return Fail("CDrawpokerClientMachine::MoneyInsertedLocal(), unable to update counters!");
  virtualMoney -= amount;
  table->SetVirtualMoney(seat, table->GetVirtualMoney(seat) - amount);
  table->UpdateCashDisplay();
  table->UpdateChipButtons();
  return SendMoneyInsert();
}

// Pays bet plus credits, capped at MAX_CASHOUT. The counters zero before the coin animation
// starts; the result is that of the send.
XLONG CDrawpokerClientMachine::CashOutClick() {
  XLONG coins = bet + credits;
  // A click that beat the button's going out: nothing to pay, and the seat stays.
  if (coins <= 0) return 1;
  if (coins > MAX_CASHOUT) coins = MAX_CASHOUT;
  credits = bet = 0;
  table->UpdateCashDisplay();
  if (!UpDateCounters(0))
    return Fail("CDrawpokerClientMachine::CashOutClick(), unable to update counters!");
  if (coins > 0 && !screen->StartCashOut(coins))
    return Fail("CDrawpokerClientMachine::CashOutClick(), could not start cashout animation!");
  const XLONG sent = SendCashOut(coins);
  table->DisableMachineControls();
  return sent;
}

// Deal and bet-max clicks set pending flags and are handled here, in the frame loop, before the
// screen's frame.
XLONG CDrawpokerClientMachine::Tick() {
  if (dealPending && !DealClickHandler()) return 0;
  if (betMaxPending && !BetMaxClickHandler()) return 0;
  return screen->Frame();
}

// ---- Requests ----

XLONG CDrawpokerClientMachine::SendRequest(const char* packet, const char* enterText,
                                           std::initializer_list<SRequestItem> items) {
  // Opens private player data for this user and seat, adds every item as a long, closes it and
  // sends it. A null enterText returns 0 without recording an error.
  CCommNode* node = table->GetTableNode();
  if (!node || !node->SendInit()) return Fail("Unable to init KCBL private player data!");
  CKCBL& doc = node->SendDocument();
  if (!CTableBase::SendEnterPrivatePlayerData(&doc, packet, table->GetUserId(), seat))
    return enterText ? Fail(enterText) : 0;
  for (const SRequestItem& item : items)
    if (!doc.NewItem(item.name, KLONG, item.value, KEND)) return Fail(item.failure);
  if (!CTableBase::SendExitPlayerData(&doc)) return Fail("Unable to exit KCBL private player data!");
  if (!node->SendKCBLPacket()) return Fail("Unable to send KCBL private player data!");
  return 1;
}

XLONG CDrawpokerClientMachine::SendDeal() {
  return SendRequest(kDeal, "Unable to enter KCBL 'DRAWPOKERPRV_DEAL'!",
                     {{kBet, bet, "Unable to create KCBL data 'DRAWPOKERDATA_DEAL_BET'!"},
                      {kDealCredits, credits,
                       "Unable to create KCBL data 'DRAWPOKERDATA_DEAL_CREDITS'!"}});
}

// The kCards item carries the draw flag (1 or 0), not cards.
XLONG CDrawpokerClientMachine::SendHold(XLONG draw) {
  return SendRequest(
      kHold, nullptr,
      {{kHoldFlags, holdFlags, "Unable to create KCBL data 'DRAWPOKERDATA_HOLD_FLAGS'!"},
       {kCards, draw ? 1 : 0, "Unable to create KCBL data 'DRAWPOKERDATA_DEAL_CARDS'!"}});
}

// kCredits is the machine's total after the insert; isBill is always 0 here.
XLONG CDrawpokerClientMachine::SendMoneyInsert() {
  return SendRequest(kMoneyInsert, "Unable to enter KCBL 'DRAWPOKERPRV_MONEYINSERT'!",
                     {{kCredits, credits, "Unable to read KCBL data 'DRAWPOKERDATA_MI_CREDITS'!"},
                      {kIsBill, 0, "Unable to read KCBL data 'DRAWPOKERDATA_MI_ISBILL'!"}});
}

XLONG CDrawpokerClientMachine::SendCashOut(XLONG coins) {
  return SendRequest(kCashout, "Unable to enter KCBL 'DRAWPOKERPRV_CASHOUT'!",
                     {{kCashoutCredits, coins, "Unable to read KCBL data 'DRAWPOKERDATA_CO_CREDITS'!"}});
}

// ---- Broadcasts ----

XLONG CDrawpokerClientMachine::ProcessMessage(CKCBL& doc) {
  // Tries each broadcast name in turn. A negative at means the document is not that packet, while
  // a failed enter returns 0. An unknown packet is only warned about.
  struct SPacket {
    const char* name;
    XLONG (CDrawpokerClientMachine::*handle)(CKCBL&);
  };
  static constexpr SPacket kPackets[] = {
      {kBrcMoneyInsert, &CDrawpokerClientMachine::OnMoneyInsert},
      {kBrcDealFirst, &CDrawpokerClientMachine::OnDealFirst},
      {kBrcDealFinal, &CDrawpokerClientMachine::OnDealFinal},
      {kBrcHold, &CDrawpokerClientMachine::OnHold},
      {kBrcCashout, &CDrawpokerClientMachine::OnCashOut},
  };
  CCommNode* node = table->GetTableNode();
  for (const SPacket& p : kPackets) {
    // Each try starts from the main chunk's first item.
    doc.MainChunk();
    doc.FirstItem();
    XLONG at = -1;
    XULONG user = 0;
    if (!table->RecvEnterPlayerData(node, at, user, p.name)) return 0;
    if (at < 0) continue;
    const XLONG ok = (this->*p.handle)(doc);
    // A handler's failure is returned as is; a failed exit is reported only after a handler
    // succeeded.
    if (!CTableBase::RecvExitPlayerData(node) && ok) return Fail("Unable to exit player data!");
    return ok;
  }
  dprintf("Warning: Unknown packet received at machine %d!\n", static_cast<int>(seat));
  return 1;
}

// isBill is read but not used. The viewer's own machine, when not seated, plays the insert
// animation, and the machine left of it plays the left-hand insert. Credits and money come from
// the server only for other players' machines, since the local one counted its insert in
// MoneyInsertedLocal.
XLONG CDrawpokerClientMachine::OnMoneyInsert(CKCBL& doc) {
  XLONG got = 0, isBill = 0;
  XDOUBLE money = 0.0;
  if (!ReadLong(doc, kCredits, got))
    return Fail("Unable to read KCBL item 'DRAWPOKERDATA_MI_CREDITS'!");
  if (!ReadLong(doc, kIsBill, isBill))
    return Fail("Unable to read KCBL item 'DRAWPOKERDATA_MI_ISBILL'!");
  if (!ReadDouble(doc, kVirtualMoney, money))
    return Fail("Unable to read KCBL item 'DRAWPOKERDATA_SPECIAL_VIRTUALMONEY'!");
  if (got < 0) return Refused("DRAWPOKERDATA_MI_CREDITS");
  if (!std::isfinite(money)) return Refused("DRAWPOKERDATA_SPECIAL_VIRTUALMONEY");
  const XLONG viewed = table->GetViewedSeat();
  const XLONG seated = table->IsSeated();
  if (seat == viewed && !seated) screen->StartAnimation(CDrawpokerScreen::ANIM_INSERT, 0);
  if (seat == viewed - 1) screen->StartAnimation(CDrawpokerScreen::ANIM_INSERT_LEFT, 0);
  if (!IsMine()) {
    table->SetVirtualMoney(seat, money);
    table->UpdateCashDisplay();
    credits = got;
  }
  if (!(seat == viewed && seated)) screen->PlaySound(CDrawpokerScreen::SOUND_INSERT);
  if (!UpDateCounters(0))
    return Fail("CDrawpokerClientMachine::ProcessMessage(), unable to update counter!");
  return 1;
}

XLONG CDrawpokerClientMachine::OnDealFirst(CKCBL& doc) {
  // A replay forces betting, so a deal recorded mid-session still applies.
  if (IsReplaying()) state = STATE_BETTING;
  if (state != STATE_BETTING)
    return Fail("CDrawpokerClientMachine::ProcessMessage(), wrong state! [DRAWPOKERBRC_DEALFIRST]");
  XLONG newBet = 0, got = 0, id = 0, dealt[5];
  bool valid = true;
  if (!ReadLong(doc, kBet, newBet)) return Fail("Unable to read KCBL item 'DRAWPOKERDATA_DEAL_BET'!");
  if (!ReadLong(doc, kDealCredits, got))
    return Fail("Unable to read KCBL item 'DRAWPOKERDATA_DEAL_CREDITS'!");
  if (!ReadLong(doc, kWinId, id)) return Fail("Unable to read KCBL item 'DRAWPOKERDATA_DEAL_WINID'!");
  if (!ReadCards(doc, dealt, valid))
    return Fail("Unable to read KCBL item 'DRAWPOKERDATA_DEAL_CARDS'!");
  if (!valid) return Refused("DRAWPOKERDATA_DEAL_CARDS");
  if (id < 0 || id > 10) return Refused("DRAWPOKERDATA_DEAL_WINID");
  if (got < 0) return Refused("DRAWPOKERDATA_DEAL_CREDITS");
  state = STATE_DEALT;
  wonCoins = 0;
  // An invalid bet is clamped: 0 becomes 1, and 9 becomes MAX_BET.
  if (newBet < 1 || newBet > MAX_BET) {
    dprintf("Warning: CDrawpokerClientMachine::ProcessMessage(), recieved invalid bet=%d!\n",
            static_cast<int>(newBet));
    newBet = newBet < 1 ? 1 : MAX_BET;
  }
  bet = newBet;
  credits = got;
  winId = id;
  for (XLONG c = 0; c < 5; c++) cards[c] = dealt[c];
  // A new hand holds nothing yet.
  holdFlags = 0;
  screen->ShowHoldMarks(0);
  // A hand is on: "GAME OVER" goes out on every machine, the player's own too.
  screen->SetIdleLamp(0);
  // The local machine shows its faces directly. Others click, refresh their counters, and turn to
  // backs before the faces.
  if (IsMine()) {
    screen->ShowCards(cards, 1, 1);
    screen->SetBetColumn(bet);
    screen->StopWinFlash();
    return 1;
  }
  screen->PlaySound(CDrawpokerScreen::SOUND_CLICK);
  if (!UpDateCounters(0))
    return Fail("CDrawpokerClientMachine::ProcessMessage(), unable to update counter!");
  screen->SetBetColumn(bet);
  screen->StopWinFlash();
  ShowBacks();
  screen->ShowCards(cards, 1, 1);
  return 1;
}

// After the draw the machine is back in betting. The local machine keeps its bet as lastBet and
// clears the bet; the counters and win follow in AnimationCallback once the cards lie.
XLONG CDrawpokerClientMachine::OnDealFinal(CKCBL& doc) {
  if (state != STATE_DEALT)
    return Fail("CDrawpokerClientMachine::ProcessMessage(), wrong state! [DRAWPOKERBRC_DEALFINAL]");
  XLONG got = 0, id = 0, won = 0, drawn[5];
  XDOUBLE money = 0.0;
  bool valid = true;
  if (!ReadLong(doc, kDealCredits, got))
    return Fail("Unable to read KCBL item 'DRAWPOKERDATA_DEAL_CREDITS'!");
  if (!ReadLong(doc, kWinId, id)) return Fail("Unable to read KCBL item 'DRAWPOKERDATA_DEAL_WINID'!");
  if (!ReadLong(doc, kWinAmount, won))
    return Fail("Unable to read KCBL item 'DRAWPOKERDATA_DEAL_WINAMOUNT'!");
  if (!ReadDouble(doc, kVirtualMoney, money))
    return Fail("Unable to read KCBL item 'DRAWPOKERDATA_SPECIAL_VIRTUALMONEY'!");
  if (!ReadCards(doc, drawn, valid))
    return Fail("Unable to read KCBL item 'DRAWPOKERDATA_DEAL_CARDS'!");
  if (!valid) return Refused("DRAWPOKERDATA_DEAL_CARDS");
  if (id < 0 || id > 10) return Refused("DRAWPOKERDATA_DEAL_WINID");
  if (got < 0) return Refused("DRAWPOKERDATA_DEAL_CREDITS");
  if (won < 0) return Refused("DRAWPOKERDATA_DEAL_WINAMOUNT");
  if (!std::isfinite(money)) return Refused("DRAWPOKERDATA_SPECIAL_VIRTUALMONEY");
  state = STATE_BETTING;
  credits = got;
  winId = id;
  wonCoins = won;
  for (XLONG c = 0; c < 5; c++) cards[c] = drawn[c];
  table->SetVirtualMoney(seat, money);
  table->UpdateCashDisplay();
  if (IsMine()) {
    screen->ShowCards(cards, 1, 1);
    lastBet = bet;
    bet = 0;
  } else {
    screen->PlaySound(CDrawpokerScreen::SOUND_CLICK);
    ShowBacks();
    screen->ShowCards(cards, 1, 1);
  }
  // The held cards keep their marks until the new cards lie (AnimationCallback).
  return 1;
}

XLONG CDrawpokerClientMachine::OnHold(CKCBL& doc) {
  if (state != STATE_DEALT)
    return Fail("CDrawpokerClientMachine::ProcessMessage(), wrong state! [DRAWPOKERBRC_HOLD]");
  // The local player's own hold is shown already.
  if (IsMine() && !IsReplaying()) return 1;
  XLONG flags = 0;
  if (!ReadLong(doc, kHoldFlags, flags))
    return Fail("Unable to read KCBL item 'DRAWPOKERDATA_HOLD_FLAGS'!");
  // Five hold bits give 0..31.
  if (flags < 0 || flags > 31) return Refused("DRAWPOKERDATA_HOLD_FLAGS");
  holdFlags = flags;
  screen->PlaySound(CDrawpokerScreen::SOUND_CLICK);
  screen->ShowHoldMarks(flags);
  return 1;
}

// On the local machine the seat is left at once if neither coin animation runs; otherwise
// cashOutPending defers the leave to AnimationCallback. Other machines zero their counters and
// animate the coins, capped at MAX_CASHOUT; zero coins show nothing.
XLONG CDrawpokerClientMachine::OnCashOut(CKCBL& doc) {
  XLONG coins = 0;
  if (!ReadLong(doc, kCashoutCredits, coins))
    return Fail("Unable to read KCBL item 'DRAWPOKERDATA_CO_CREDITS'!");
  if (coins < 0) return Refused("DRAWPOKERDATA_CO_CREDITS");
  if (IsMine()) {
    if (!screen->IsAnimationRunning(CDrawpokerScreen::ANIM_COIN1) &&
        !screen->IsAnimationRunning(CDrawpokerScreen::ANIM_COIN2))
      return table->SendLeaveMachine();
    cashOutPending = 1;
    return 1;
  }
  bet = credits = 0;
  UpDateCounters(0);
  if (coins > MAX_CASHOUT) coins = MAX_CASHOUT;
  if (coins == 0) {
    cashOutPending = 0;
    return 1;
  }
  screen->PlaySound(CDrawpokerScreen::SOUND_CLICK);
  cashOutPending = 1;
  table->BringIntoView(seat);
  if (!screen->StartCashOut(coins))
    return Fail(
        "CDrawpokerClientMachine::ProcessMessage(), unable to start cashout on remote machine!");
  return 1;
}

// When the cash-out ends, the sound stops and the local player leaves the machine if a cash-out
// was pending. When the cards are in place after the draw, which leaves the state not dealt, the
// idle lamp lights and the holds clear. The counters then show wonCoins, and the local machine
// refreshes its buttons and any waiting server message.
void CDrawpokerClientMachine::AnimationCallback(XLONG id) {
  if (id == CDrawpokerScreen::EVENT_CASHED_OUT) {
    if (CTableSound* s = table->GetSeatSound(seat)) s->Stop(CDrawpokerScreen::SOUND_CASHOUT);
    if (cashOutPending && IsMine()) table->SendLeaveMachine();
    cashOutPending = 0;
    return;
  }
  if (id != CDrawpokerScreen::EVENT_CARDS) return;
  if (state != STATE_DEALT) {
    if (IsMine() && bet > 0) lastBet = bet;
    screen->SetIdleLamp(1);
    // The drawn hand lies: the holds are over.
    holdFlags = 0;
    screen->ShowHoldMarks(0);
  }
  if (!UpDateCounters(wonCoins))
    xErrorTxt("CDrawpokerClientMachine::ProcessMessage(), unable to update counter!");
  screen->ShowWin(winId);
  if (IsMine()) {
    UpDateButtons();
    if (!table->ShowPendingServerMsg())
      xErrorTxt("CDrawpokerClientMachine::AnimationCallback(), error in checking for messages "
                "from server!");
  }
}
