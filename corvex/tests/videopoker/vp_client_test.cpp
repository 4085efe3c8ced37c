// The video-poker client table against the real server table in one process: set-up from the
// kit, seats, money inserts, deals, holds and draws booked to the cent, the buttons' rules and
// the view.
#include <array>
#include <cmath>
#include <vector>

#include "corvex/tests/videopoker/vp_client_fixture.h"
#include "std/main/options.h"

namespace vp {
namespace {

using T = CDrawpokerClientTable;
using M = CDrawpokerClientMachine;

// Cards by rank (A = 0 .. K = 12) and suit.
constexpr XLONG C(XLONG rank, XLONG suit) { return suit * 13 + rank; }

TEST_F(VpClientTest, ClientInitFromTheKitLeavesNoErrorText) {
  ASSERT_EQ(InitClient(), 1) << LastError();
  EXPECT_EQ(LastError(), "No error");
  EXPECT_NE(client->GetMainWindow(), nullptr);
  EXPECT_NE(client->GetBackground(), nullptr);
  for (XLONG s = 0; s < T::SEATS; s++) EXPECT_NE(client->Machine(s), nullptr);
  // Nothing to play before a seat is taken.
  for (XLONG id : {150, 151, 152, 123, 157, 158, 190, 199}) EXPECT_FALSE(client->IsControlEnabled(id)) << id;
}

TEST_F(VpClientTest, ARoundIsBookedToTheCent) {
  StartAndJoin(2);  // $1.00 a coin
  Sit();
  const XDOUBLE before = Cash();
  EXPECT_DOUBLE_EQ(client->GetVirtualMoney(seat), before);
  Chip(4);  // $20
  client->OnControl(T::ID_INSERT);
  EXPECT_EQ(Mine().GetCredits(), 20);
  EXPECT_DOUBLE_EQ(client->GetVirtualMoney(seat), before - 20.0);
  ASSERT_TRUE(LoopUntil([&] { return server->GetCredits(seat) == 20; })) << LastError();
  // A pair of kings dealt, kept; the draw gives a third.
  Script({C(12, 0), C(12, 1), C(2, 2), C(5, 3), C(8, 0), C(12, 2), C(3, 1), C(4, 1)});
  client->OnControl(T::ID_BET_MAX);
  ASSERT_TRUE(LoopUntil([&] { return Mine().GetState() == M::STATE_DEALT; })) << LastError();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Mine().GetBet(), 5);
  EXPECT_EQ(Mine().GetCredits(), 15);
  EXPECT_EQ(Mine().GetWinId(), 2);  // jacks or better as dealt
  EXPECT_TRUE(client->IsControlEnabled(T::ID_DEAL));
  EXPECT_FALSE(client->IsControlEnabled(T::ID_CASHOUT));
  client->OnControl(T::ID_HOLD_A + 0);
  client->OnControl(T::ID_HOLD_B + 1);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Mine().GetHoldFlags(), 16 | 8);
  client->OnControl(T::ID_DEAL);
  ASSERT_TRUE(LoopUntil([&] { return Mine().GetState() == M::STATE_BETTING; })) << LastError();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Mine().GetWinId(), 4);  // three kings
  EXPECT_EQ(Mine().GetWonCoins(), 15);
  EXPECT_EQ(Mine().GetCredits(), 30);
  EXPECT_EQ(Mine().GetLastBet(), 5);
  // Bet 5 coins, won 15 at $1.00: the account is up $10.
  EXPECT_DOUBLE_EQ(Cash(), before + 10.0);
  EXPECT_DOUBLE_EQ(client->GetVirtualMoney(seat), before + 10.0 - 30.0);
  EXPECT_STREQ(client->MoneyText(T::ID_CASH_MIDDLE), "$980.00");
}

TEST_F(VpClientTest, ButtonRulesByStateAndMoney) {
  StartAndJoin(2);
  Sit();
  struct SCase {
    XLONG state, credits, bet, lastBet;
    XDOUBLE money;
    // 150, 151, 152, 123, 157, 158, holds
    bool deal, one, max, repeat, insert, cashout, holds;
  };
  const SCase cases[] = {
      // Nothing on the machine: Cash Out would only give up the seat.
      {1, 0, 0, 0, 100, false, false, false, false, true, false, false},
      {1, 0, 1, 0, 100, true, false, false, false, true, true, false},
      {1, 3, 1, 0, 100, true, true, false, false, true, true, false},
      {1, 4, 1, 0, 100, true, true, true, false, true, true, false},
      {1, 9, 5, 0, 100, true, false, true, false, true, true, false},
      {1, 9, 0, 3, 100, false, true, true, true, true, true, false},
      {1, 9, 0, 3, 0.5, false, true, true, true, false, true, false},
      // Repeat only where the credits cover the last bet.
      {1, 3, 0, 3, 100, false, true, false, true, true, true, false},
      {1, 2, 0, 3, 100, false, true, false, false, true, true, false},
      {2, 9, 5, 0, 100, true, false, false, false, true, false, true},
      {0, 9, 5, 0, 100, false, false, false, false, true, false, false},
  };
  for (const SCase& c : cases) {
    Mine().SetState(c.state);
    Mine().SetCredits(c.credits);
    Mine().SetBet(c.bet);
    Mine().SetLastBet(c.lastBet);
    Mine().SetVirtualMoney(c.money);
    ASSERT_EQ(Mine().UpDateButtons(), 1);
    SCOPED_TRACE(testing::Message() << "state " << c.state << " credits " << c.credits << " bet "
                                    << c.bet << " last " << c.lastBet << " money " << c.money);
    EXPECT_EQ(client->IsControlEnabled(150), c.deal);
    EXPECT_EQ(client->IsControlEnabled(151), c.one);
    EXPECT_EQ(client->IsControlEnabled(152), c.max);
    EXPECT_EQ(client->IsControlEnabled(123), c.repeat);
    EXPECT_EQ(client->IsControlEnabled(157), c.insert);
    EXPECT_EQ(client->IsControlEnabled(158), c.cashout);
    for (XLONG id = 190; id <= 199; id++) EXPECT_EQ(client->IsControlEnabled(id), c.holds) << id;
  }
}

// Hands are dealt by the machine's buttons and no betting time runs out: the panel's final bet,
// which would close nothing, stands disabled before the seat, while seated, after a hand and
// after a time-out.
TEST_F(VpClientTest, ThePanelsFinalBetStandsDisabled) {
  StartAndJoin(2);
  CDialog* bets = client->GetPanel()->GetDialog(CTablePanel::DLG_BETS);
  ASSERT_NE(bets, nullptr);
  auto state = [&] { return bets->GetCtrl(CTablePanel::ID_FINAL_BET)->GetState(); };
  EXPECT_EQ(state(), CS_DISABLED);
  Sit();
  EXPECT_EQ(state(), CS_DISABLED);
  ASSERT_EQ(client->ZeroTable(), 1);
  EXPECT_EQ(state(), CS_DISABLED);
  ASSERT_EQ(client->BetTimeOut(), 1);
  EXPECT_EQ(state(), CS_DISABLED);
}

TEST_F(VpClientTest, ClicksOfTheMachine) {
  StartAndJoin(0);  // $0.25 a coin
  Sit();
  // A $20 chip at $0.25 a coin is 80 credits.
  Chip(4);
  client->OnControl(T::ID_INSERT);
  EXPECT_EQ(Mine().GetCredits(), 80);
  ASSERT_TRUE(Settle());
  // Bet Max with 4 credits and a bet of 1 bets 5 and deals at once.
  Mine().SetCredits(3);
  Mine().SetBet(1);
  Mine().UpDateButtons();
  EXPECT_FALSE(client->IsControlEnabled(T::ID_BET_MAX));
  Mine().SetCredits(4);
  client->OnControl(T::ID_BET_MAX);
  ASSERT_EQ(Mine().Tick(), 1) << LastError();
  EXPECT_EQ(Mine().GetBet(), 5);
  EXPECT_EQ(Mine().GetCredits(), 0);
  ASSERT_TRUE(LoopUntil([&] { return server->Machine(seat)->GetState() == 2; })) << LastError();
  EXPECT_EQ(server->Machine(seat)->GetBet(), 5);
}

TEST_F(VpClientTest, RepeatBetNeedsTheCreditsOfTheLastBet) {
  StartAndJoin(2);
  Sit();
  Mine().SetLastBet(3);
  Mine().SetCredits(2);
  EXPECT_EQ(Mine().RepeatBet(), 0);
  EXPECT_EQ(Mine().GetBet(), 0);
  Mine().SetCredits(3);
  EXPECT_EQ(Mine().RepeatBet(), 1);
  EXPECT_EQ(Mine().GetBet(), 3);
  EXPECT_EQ(Mine().GetCredits(), 0);
  EXPECT_EQ(Mine().GetLastBet(), 0);
}

TEST_F(VpClientTest, CashOutSendsAtMostFiftyCoinsAndLeavesTheSeat) {
  StartAndJoin(2);
  Sit();
  Mine().SetCredits(80);
  client->OnControl(T::ID_CASHOUT);
  EXPECT_EQ(Mine().GetCredits(), 0);
  EXPECT_TRUE(Mine().GetScreen()->IsAnimationRunning(CDrawpokerScreen::ANIM_COIN1));
  ASSERT_TRUE(LoopUntil([&] { return Mine().GetScreen()->GetCoinsDropped() == 50; }, 20000));
  ASSERT_TRUE(LoopUntil([&] { return client->GetMySlot() < 0; }, 20000)) << LastError();
  EXPECT_EQ(server->GetUserId(seat), 0u);
}

// With no credit and no bet Cash Out stands disabled, and a click that comes anyway sends nothing:
// the player keeps his machine. Once money goes in it is lit.
TEST_F(VpClientTest, NothingOnTheMachineCashesNothingOutAndKeepsTheSeat) {
  StartAndJoin(2);
  Sit();
  const XDOUBLE before = Cash();
  EXPECT_FALSE(client->IsControlEnabled(T::ID_CASHOUT));
  client->OnControl(T::ID_CASHOUT);
  Loops(100);
  EXPECT_EQ(client->GetMySlot(), seat);
  EXPECT_EQ(server->GetUserId(seat), user);
  EXPECT_FALSE(Mine().GetScreen()->IsAnimationRunning(CDrawpokerScreen::ANIM_COIN1));
  EXPECT_DOUBLE_EQ(Cash(), before);
  Chip(2);
  client->OnControl(T::ID_INSERT);
  ASSERT_TRUE(LoopUntil([&] { return server->GetCredits(seat) == 1; })) << LastError();
  EXPECT_TRUE(client->IsControlEnabled(T::ID_CASHOUT));
}

// Sit, insert, play, cash out: the seat's button comes back at once, and the player takes a
// machine again, inserts and is dealt a hand, on the same machine and on the next one.
TEST_F(VpClientTest, ACashedOutPlayerTakesAMachineAgain) {
  StartAndJoin(2);
  Sit();
  for (XLONG round = 0; round < 2; round++) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    const XDOUBLE before = Cash();
    Chip(2);  // $1
    client->OnControl(T::ID_INSERT);
    ASSERT_TRUE(LoopUntil([&] { return server->GetCredits(seat) == 1; })) << LastError();
    // Two kings kept and a third drawn: something is left to cash out.
    Script({12, 25, 2, 18, 34, 38, 3, 4});
    client->OnControl(T::ID_BET_ONE);
    client->OnControl(T::ID_DEAL);
    ASSERT_TRUE(LoopUntil([&] { return Mine().GetState() == M::STATE_DEALT; })) << LastError();
    ASSERT_TRUE(Settle());
    client->OnControl(T::ID_HOLD_A);
    client->OnControl(T::ID_HOLD_A + 1);
    client->OnControl(T::ID_DEAL);
    ASSERT_TRUE(LoopUntil([&] { return Mine().GetState() == M::STATE_BETTING; })) << LastError();
    ASSERT_TRUE(Settle());
    const XLONG won = Mine().GetCredits();
    client->OnControl(T::ID_CASHOUT);
    ASSERT_TRUE(LoopUntil([&] { return client->GetMySlot() < 0; }, 20000)) << LastError();
    EXPECT_DOUBLE_EQ(Cash(), before - 1.0 + won);
    ASSERT_TRUE(LoopUntil([&] { return client->IsControlEnabled(T::ID_SEAT); }))
        << "\"Play this machine\" stays greyed after the cash-out";
    if (round == 0) client->ScrollLeft();  // the next machine
    Sit();
    EXPECT_EQ(seat, 2);  // the machine in view
    EXPECT_DOUBLE_EQ(client->GetVirtualMoney(seat), Cash());
  }
}

// "GAME OVER" lights when a hand has been drawn and goes out when the next is dealt.
TEST_F(VpClientTest, GameOverGoesOutWhenTheNextHandIsDealt) {
  constexpr XLONG kGameOver = 187;
  StartAndJoin(2);
  Sit();
  Chip(4);  // $20
  client->OnControl(T::ID_INSERT);
  for (XLONG hand = 0; hand < 2; hand++) {
    SCOPED_TRACE(testing::Message() << "hand " << hand);
    client->OnControl(T::ID_BET_ONE);
    client->OnControl(T::ID_DEAL);
    ASSERT_TRUE(LoopUntil([&] { return Mine().GetState() == M::STATE_DEALT; })) << LastError();
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(client->IsControlShown(kGameOver));
    client->OnControl(T::ID_DEAL);
    ASSERT_TRUE(LoopUntil([&] { return Mine().GetState() == M::STATE_BETTING; })) << LastError();
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(client->IsControlShown(kGameOver));
  }
}

TEST_F(VpClientTest, GameOverGoesOutWithTheNextBet) {
  constexpr XLONG kGameOver = 187;
  StartAndJoin(2);
  Sit();
  Chip(4);  // $20
  client->OnControl(T::ID_INSERT);
  // Bet One and Repeat put a bet on without dealing: the last hand is over all the same.
  for (XLONG control : {T::ID_BET_ONE, T::ID_REPEAT}) {
    SCOPED_TRACE(control);
    if (control == T::ID_BET_ONE) client->OnControl(T::ID_BET_ONE);
    client->OnControl(T::ID_DEAL);
    ASSERT_TRUE(LoopUntil([&] { return Mine().GetState() == M::STATE_DEALT; })) << LastError();
    ASSERT_TRUE(Settle());
    client->OnControl(T::ID_DEAL);
    ASSERT_TRUE(LoopUntil([&] { return Mine().GetState() == M::STATE_BETTING; })) << LastError();
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(client->IsControlShown(kGameOver));
    client->OnControl(control);
    EXPECT_EQ(Mine().GetBet(), 1);
    EXPECT_FALSE(client->IsControlShown(kGameOver));
  }
}

// A held card's mark lies over none of the gold captions of the machine's counters.
TEST_F(VpClientTest, TheHeldMarksLeaveTheCountersCaptionsReadable) {
  ASSERT_EQ(InitClient(), 1) << LastError();
  CDialog* w = client->GetMainWindow();
  CBitmap* background = client->GetBackground();
  ASSERT_NE(background, nullptr);
  XLONG wx = 0, wy = 0;
  w->GetPos(wx, wy);
  for (XLONG id = 162; id <= 166; id++) {
    CControlBase* c = w->GetCtrl(id);
    ASSERT_NE(c, nullptr) << id;
    XLONG x = 0, y = 0, cw = 0, ch = 0;
    c->GetPos(x, y);
    c->GetSize(cw, ch);
    int gold = 0;
    for (XLONG py = wy + y; py < wy + y + ch; py++)
      for (XLONG px = wx + x; px < wx + x + cw; px++) {
        TRGBA p(0, 0, 0);
        background->GetPixel(px, py, &p);
        gold += p.red > 170 && p.green > 130 && p.blue < 100;
      }
    EXPECT_EQ(gold, 0) << "mark " << id - 161;
  }
}

// Seated, the player's view is his machine: the arrows that move the view are not shown to him;
// standing, they are, each enabled while there is a machine on its side.
TEST_F(VpClientTest, TheViewArrowsShowOnlyWhileThePlayerStands) {
  StartAndJoin(2);
  for (XLONG id : {T::ID_SCROLL_LEFT, T::ID_SCROLL_RIGHT}) EXPECT_TRUE(client->IsControlShown(id));
  Sit();
  for (XLONG id : {T::ID_SCROLL_LEFT, T::ID_SCROLL_RIGHT}) {
    EXPECT_FALSE(client->IsControlShown(id)) << id;
    EXPECT_FALSE(client->IsControlEnabled(id)) << id;
  }
}

// The middle player's picture and bubble cover none of the machine's buttons, marks and lamps.
TEST_F(VpClientTest, ThePlayersPictureCoversNoControlOfTheMachine) {
  ASSERT_EQ(InitClient(), 1) << LastError();
  // On the screen, whichever window holds the control.
  auto rect = [&](XLONG id) {
    CDialog* w = client->WindowOf(id);
    CControlBase* c = w ? w->GetCtrl(id) : nullptr;
    XLONG wx = 0, wy = 0, x = 0, y = 0, cw = 0, ch = 0;
    if (c) {
      w->GetPos(wx, wy);
      c->GetPos(x, y);
      c->GetSize(cw, ch);
    }
    return std::array<XLONG, 4>{wx + x, wy + y, wx + x + cw, wy + y + ch};
  };
  std::vector<XLONG> others = {13,  122, 123, 150, 151, 152, 155, 156, 157, 158, 160, 161,
                               175, 176, 177, 180, 181, 182, 187, 202, 140, 141, 145, 146};
  for (XLONG id = 162; id <= 172; id++) others.push_back(id);
  for (XLONG id = 190; id <= 199; id++) others.push_back(id);
  for (XLONG mine : {142, 147}) {
    const auto a = rect(mine);
    ASSERT_GT(a[2], a[0]) << mine;
    for (XLONG id : others) {
      ASSERT_NE(client->WindowOf(id)->GetCtrl(id), nullptr) << id;
      const auto b = rect(id);
      const bool meet = a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3];
      EXPECT_FALSE(meet) << mine << " covers " << id;
    }
  }
}

TEST_F(VpClientTest, AHoldClickOutsideADealStillTogglesAndSends) {
  StartAndJoin(2);
  Sit();
  ASSERT_EQ(Mine().GetState(), M::STATE_BETTING);
  ASSERT_EQ(Mine().HoldClick(2), 1);
  EXPECT_EQ(Mine().GetHoldFlags(), 4);
  EXPECT_NE(LastError().find("HoldClick(), wrong state!"), std::string::npos);
  ASSERT_TRUE(LoopUntil([&] { return server->Machine(seat)->GetHoldFlags() == 4; }));
}

TEST_F(VpClientTest, ChipButtonsByCoinAndMoney) {
  struct SCase {
    XLONG coins;
    XDOUBLE money;
    XLONG selected;
    bool on[4];
    XLONG after;
  };
  const SCase cases[] = {
      {0, 100, 4, {true, true, true, true}, 4},
      {0, 19, 4, {true, true, true, false}, 3},
      {0, 4, 4, {true, true, false, false}, 2},
      {0, 0.5, 4, {true, false, false, false}, 1},
      {0, 0.1, 4, {false, false, false, false}, 0},
      {1, 100, 1, {false, true, true, true}, 2},
      {2, 0.5, 2, {false, false, false, false}, 0},
      {3, 100, 2, {false, false, true, true}, 3},
      {3, 4, 4, {false, false, false, false}, 0},
  };
  StartAndJoin(0);
  Sit();
  CTablePanel* panel = client->GetPanel();
  CDialog* chips = panel->GetDialog(CTablePanel::DLG_CHIPS);
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "coin " << c.coins << " money " << c.money);
    client->SetCoinChoice(c.coins);
    client->SetVirtualMoney(seat, c.money);
    panel->SelectChip(c.selected);
    client->UpdateChipButtons();
    for (XLONG i = 0; i < 4; i++) {
      CControlBase* b = chips->GetCtrl(500 + i);
      EXPECT_EQ(b->GetState() != CS_DISABLED, c.on[i]) << 500 + i;
    }
    EXPECT_EQ(chips->GetCtrl(504)->GetState(), CS_DISABLED);
    EXPECT_EQ(panel->GetSelectedChip(), c.after);
    // The chips read what they insert ($0.25 to $20), not the tables' 1 to 500.
    EXPECT_TRUE(ChipsShow(CTablePanel::MACHINE_CHIPS, 0));
  }
}

TEST_F(VpClientTest, ScrollingPastTheEndsKeepsTheView) {
  StartAndJoin(2);
  ASSERT_EQ(client->GetView(), 1);
  EXPECT_EQ(client->ScrollRight(), 1);
  EXPECT_EQ(client->GetView(), 0);
  EXPECT_EQ(client->ScrollRight(), 0);
  EXPECT_EQ(client->GetView(), 0);
  EXPECT_EQ(LastError(),
               "CDrawpokerClientTable::ScrollRight(), tried to scroll to non existing machine!");
  for (int i = 0; i < 3; i++) EXPECT_EQ(client->ScrollLeft(), 1);
  EXPECT_EQ(client->ScrollLeft(), 0);
  EXPECT_EQ(client->GetView(), 3);
}

TEST_F(VpClientTest, PlacementFollowsTheView) {
  StartAndJoin(2);
  using S = CDrawpokerScreen;
  struct SCase {
    XLONG view;
    XLONG position[4];
  };
  const SCase cases[] = {
      {0, {S::POS_MIDDLE, S::POS_RIGHT, S::POS_HIDDEN, S::POS_HIDDEN}},
      {1, {S::POS_LEFT, S::POS_MIDDLE, S::POS_RIGHT, S::POS_HIDDEN}},
      {2, {S::POS_HIDDEN, S::POS_LEFT, S::POS_MIDDLE, S::POS_RIGHT}},
      {3, {S::POS_HIDDEN, S::POS_HIDDEN, S::POS_LEFT, S::POS_MIDDLE}},
  };
  for (const SCase& c : cases) {
    while (client->GetView() < c.view) client->ScrollLeft();
    while (client->GetView() > c.view) client->ScrollRight();
    SCOPED_TRACE(testing::Message() << "view " << c.view);
    for (XLONG s = 0; s < 4; s++) {
      EXPECT_EQ(client->GetMachinePosition(s), c.position[s]) << s;
      // Each machine's sound comes from its side: (seat - view) x 64.
      EXPECT_EQ(client->GetSeatSound(s)->GetPlayValue(), (s - c.view) * 64) << s;
      CDrawpokerCards& cards = client->Machine(s)->GetScreen()->GetCards();
      // Left window cards 3-5, middle 1-5, right 1-3, hidden none.
      for (XLONG k = 0; k < 5; k++) {
        const bool drawn = c.position[s] == S::POS_MIDDLE ||
                           (c.position[s] == S::POS_LEFT && k >= 2) ||
                           (c.position[s] == S::POS_RIGHT && k <= 2);
        EXPECT_EQ(cards.IsDrawn(k) != 0, drawn) << "seat " << s << " card " << k;
      }
      drawpoker::Counters& n = client->Machine(s)->GetScreen()->GetCounters();
      auto shown = [&](XLONG counter) {
        return n.Digit(counter, n.GetDigits(counter) - 1)->CheckBaseFlag(CSprite::ACTIVE) != 0;
      };
      EXPECT_EQ(shown(drawpoker::Counters::CREDITS),
                c.position[s] == S::POS_MIDDLE || c.position[s] == S::POS_LEFT);
      EXPECT_EQ(shown(drawpoker::Counters::WIN),
                c.position[s] == S::POS_MIDDLE || c.position[s] == S::POS_RIGHT);
      EXPECT_EQ(shown(drawpoker::Counters::BET), c.position[s] == S::POS_MIDDLE);
    }
  }
}

TEST_F(VpClientTest, AnUnknownCoinChoiceIsWorthNothing) {
  StartAndJoin(2);
  Sit();
  client->SetCoinChoice(7);
  EXPECT_EQ(client->GetCoinValueInDollars(), 0.0);
  EXPECT_EQ(LastError(), "CDrawpokerClientTable::GetCoinValueInDollars(), unable to determine "
                            "coin value in dollars!");
  Chip(4);
  client->OnControl(T::ID_INSERT);
  EXPECT_EQ(Mine().GetCredits(), 0);
}

TEST_F(VpClientTest, QuittingWithCreditsKeepsThePlayerSeated) {
  StartAndJoin(2);
  Sit();
  Mine().SetCredits(3);
  ASSERT_EQ(client->UserWantsToQuit(), 1);
  EXPECT_EQ(client->lastQuitRefusal,
            "<Casino> Please cash out your credits before you leave the machine.");
  Loops(20);
  EXPECT_EQ(client->GetMySlot(), seat);
}

// The picture saved in the details shows on the player's machine: a male picture past the six
// of his own set is one of the sheet's third row.
TEST_F(VpClientTest, ThePlayersOwnPictureShowsOnHisMachine) {
  ASSERT_NO_FATAL_FAILURE(ChoosePicture(0, 7));
  StartAndJoin(2);
  Sit();
  Loops(5);
  EXPECT_EQ(PictureMisses(client->GetMainWindow()->GetCtrl(142), 2, 1), 0);
}

// The machine's tag names its player in a control of its own, beside the money it shows.
TEST_F(VpClientTest, TheTagShowsThePlayersNameBesideHisMoney) {
  StartAndJoin(2);
  Sit();
  Loops(5);
  CDialog* w = client->GetMainWindow();
  ASSERT_NE(w->GetCtrl(182), nullptr);
  EXPECT_STREQ(w->GetCtrl(182)->GetTextBuffer(1), "ann");
  EXPECT_EQ(std::string(w->GetCtrl(177)->GetTextBuffer(1)).rfind("$", 0), 0u)
      << w->GetCtrl(177)->GetTextBuffer(1);
}

// Hide moves the machine's buttons below the screen and leaves the machines with their lamps and
// marks in place; either tab of the panel, which stays in place, brings the buttons back.
TEST_F(VpClientTest, HiddenButtonsComeBackWithThePanelsTabs) {
  StartAndJoin(2);
  CDialog* buttons = client->GetButtonsWindow();
  CDialog* machines = client->GetMainWindow();
  ASSERT_NE(buttons, nullptr);
  for (XLONG id : {13, 122, 123, 150, 151, 152, 157, 158, 190, 194, 202})
    EXPECT_EQ(client->WindowOf(id), buttons) << id;
  for (XLONG id : {155, 156, 162, 166, 167, 172, 177, 187, 195, 199, 301})
    EXPECT_EQ(client->WindowOf(id), machines) << id;
  auto at = [](CDialog* w) {
    XLONG x = 0, y = 0;
    w->GetPos(x, y);
    return std::array<XLONG, 2>{x, y};
  };
  const auto home = at(buttons), still = at(machines);
  for (XLONG page : {CTablePanel::PAGE_USERS, CTablePanel::PAGE_BETS}) {
    SCOPED_TRACE(testing::Message() << "page " << page);
    client->hiddenLine.clear();
    client->OnControl(T::ID_HIDE);
    EXPECT_EQ(at(buttons), (std::array<XLONG, 2>{home[0], 600}));
    EXPECT_EQ(at(machines), still);
    // The player is told the way back.
    EXPECT_NE(client->hiddenLine.find("Bets or Players tab"), std::string::npos);
    client->GetPanel()->SwitchPanels(page);
    EXPECT_EQ(at(buttons), home);
  }
}

#ifdef CORVEX_HAS_MIDI
// The table stops the song that played before it, opens its own tune when the join ends and
// plays or pauses it by the music option; leaving the table stops it.
TEST_F(VpClientTest, TheTablesTuneFollowsTheJoinTheMusicOptionAndTheExit) {
  sound = std::make_unique<CSound>();
  ASSERT_EQ(sound->Init(22050, 12, 8), 1) << LastError();
  auto song = [&] {
    const char* name = sound->MIDI_GetName();
    return name ? std::string(name) + (sound->MIDI_IsPlaying() ? " playing" : " halted") : "-";
  };
  // Another song still plays when the table starts.
  ASSERT_EQ(sound->MIDI_Open("xrs/wheel_music.mid"), 1) << LastError();
  sound->MIDI_Play();
  ASSERT_EQ(song(), "xrs/wheel_music.mid playing");
  Start(2);
  EXPECT_EQ(song(), "xrs/wheel_music.mid halted");
  // The join opens the kit's tune for this table (string 10700).
  COptions* options = client->GetPanel()->GetOptions();
  ASSERT_NE(options, nullptr);
  ASSERT_EQ(options->SetBool(COptions::OPTION_MUSIC, 1), 1);
  ASSERT_TRUE(LoopUntil([&] {
    return client->IsJoined() && !client->IsReconnecting();
  })) << LastError();
  EXPECT_EQ(song(), "xrs/lobby.mid playing");
  struct SCase {
    XLONG music;
    const char* heard;
  };
  const SCase cases[] = {{0, "xrs/lobby.mid halted"}, {1, "xrs/lobby.mid playing"}};
  for (const SCase& c : cases) {
    ASSERT_EQ(options->SetBool(COptions::OPTION_MUSIC, c.music), 1);
    client->UpdateMusic();
    EXPECT_EQ(song(), c.heard) << "music " << c.music;
  }
  EndTables();
  EXPECT_EQ(song(), "xrs/lobby.mid halted");
}
#endif

}  // namespace
}  // namespace vp
