// What the slot client table takes from the wire: a scripted server speaks to it on the table's
// nodes. Values out of their range are dropped like missing items and change nothing; a jackpot
// size that is no number is refused; the documents go to the fuzz target as seeds.
#include <algorithm>

#include "corvex/tests/slot/slot_client_fixture.h"
#include "std/table/testing/client_harness.h"

namespace {

using SV = CScriptedServer;

std::string Spin(const std::string& items) {
  return "{ = PlayerData, SpinnResult, @, 2\n" + items + "}\n";
}

const char kGoodItems[] =
    "WinAmount = 0\nReelPos = 1, 3, 5\nWinID = 100\nBonusID = 0\nBonusWinAmount = 0\n"
    "Credits = 7\nCoinsBetted = 2\nBonusItemsCollected = 0\nHandlePull = 0\n"
    "drawpokerdata_special_virtualmoney = 100.0\nsl_special_tst = 0\n";

class SlotWireTest : public ScriptedClientTest<SlotClientTest> {
protected:
  void Join() {
    ASSERT_NO_FATAL_FAILURE(JoinScripted("MMQX", 2));
    ASSERT_EQ(scripted->Send(SV::TABLE, "ChangeClientState = 4\n"), 1);
    Turns(2);
  }
};

TEST_F(SlotWireTest, SpinResultsWithValuesOutOfRangeAreDroppedWhole) {
  Join();
  // Seat 2 is someone else's machine: it replays what the server says.
  client->AllocateSlot(2, user + 1);
  const std::string good = kGoodItems;
  auto with = [&](const std::string& item, const std::string& value) {
    std::string items = good;
    const size_t at = items.find(item + " = ");
    const size_t end = items.find('\n', at);
    items.replace(at, end - at, item + " = " + value);
    return Spin(items);
  };
  const std::string bad[] = {
      with("ReelPos", "1, 22, 5"),
      with("ReelPos", "-1, 3, 5"),
      with("BonusID", "5"),
      with("CoinsBetted", "9"),
      with("Credits", "-4"),
      with("WinAmount", "-1"),
      with("drawpokerdata_special_virtualmoney", "-2.0"),
      with("drawpokerdata_special_virtualmoney", "nan"),
      with("drawpokerdata_special_virtualmoney", "inf"),
      Spin("WinAmount = 0\n"),
  };
  for (const std::string& doc : bad) {
    SCOPED_TRACE(doc);
    const std::string text = WithUser(doc, user + 1);
    CorvexFuzzSeed("slot_client", std::string(1, char(4)) + char(0) + text);
    ASSERT_EQ(scripted->Send(SV::TABLE, text), 1);
    EXPECT_FALSE(Fails(20)) << LastError();
    EXPECT_EQ(client->Machine(2)->GetCredits(), 0);
    EXPECT_EQ(client->Machine(2)->IsSpinning(), 0);
  }
  // The same result in range is taken.
  const std::string text = WithUser(Spin(good), user + 1);
  CorvexFuzzSeed("slot_client", std::string(1, char(4)) + char(0) + text);
  ASSERT_EQ(scripted->Send(SV::TABLE, text), 1);
  EXPECT_FALSE(Fails(5)) << LastError();
  EXPECT_EQ(client->Machine(2)->GetCredits(), 7);
  EXPECT_EQ(client->Machine(2)->GetOutcome(), 100);
}

TEST_F(SlotWireTest, JackpotSizesAndCoinValuesThatAreNoneAreRefusedOrIgnored) {
  Join();
  const std::string minusOne = "{ = PlayerData, MegaJackpotSize, 0, 0\nJackPotSize = -1.0\n}\n";
  const std::string notANumber = "{ = PlayerData, MegaJackpotSize, 0, 0\nJackPotSize = nan\n}\n";
  const std::string fine = "{ = PlayerData, MegaJackpotSize, 0, 0\nJackPotSize = 1234.5\n}\n";
  for (const std::string& doc : {minusOne, notANumber, fine})
    CorvexFuzzSeed("slot_client", std::string(1, char(0)) + char(1) + doc);
  ASSERT_EQ(scripted->Send(SV::TABLE, fine), 1);
  EXPECT_FALSE(Fails(5));
  EXPECT_EQ(client->Counter(0).GetShown(), 1234.5);
  EXPECT_STREQ(client->Counter(0).GetLine(), "   Jackpot:    $1234.50");
  ASSERT_EQ(scripted->Send(SV::TABLE, notANumber), 1);
  EXPECT_TRUE(Fails(5));
  EXPECT_NE(LastError().find("( =-1 )"), std::string::npos) << LastError();
}

TEST_F(SlotWireTest, TheJackpotCounterStepsUpAndStepsNeverMeetTheScroll) {
  Join();
  CJackpotCounter& c = client->Counter(1);
  c.NewSize(1000.0);
  EXPECT_EQ(c.GetShown(), 1000.0);
  // 20 steps over 7000 ms: 350 ms a step, 10 more per step.
  c.NewSize(1200.0);
  EXPECT_EQ(c.GetStep(), 10.0);
  EXPECT_EQ(c.GetStepInterval(), 350);
  for (int i = 0; i < 20; i++) c.TimerHandler(350);
  EXPECT_EQ(c.GetShown(), 1200.0);
  // An interval that equals the scroll interval is raised by one.
  CJackpotCounter d;
  d.Init(client.get(), nullptr, 2, 10000, 5000);
  d.NewSize(10.0);
  d.NewSize(20.0);
  EXPECT_EQ(d.GetStepInterval(), 5001);
  // Fewer than one step counts as one.
  CJackpotCounter e;
  e.Init(client.get(), nullptr, 0, 7000, 5000);
  e.NewSize(10.0);
  e.NewSize(30.0);
  EXPECT_EQ(e.GetStep(), 20.0);
}

// Between jackpot updates the window's title runs across the top once per scroll interval,
// only once a jackpot is known; every tick hides its strip and the strip goes when the title
// has passed.
TEST_F(SlotWireTest, TheTitleScrollsAcrossOncePerIntervalAndLeavesWhenItHasPassed) {
  Join();
  CJackpotCounter& c = client->Counter(1);
  const TGuiCtrl* entry = client->GetWindow(1)->GetGuiCtrl(CSlMachineClientTable::ID_BANNER);
  ASSERT_NE(entry, nullptr);
  ASSERT_EQ(entry->type, XGUI_SCROLLTEXT);
  auto* banner = static_cast<CScrollText*>(entry->control);
  struct TCase {
    XDOUBLE jackpot;
    bool scrolls;
  };
  const TCase cases[] = {{0.0, false}, {1500.0, true}, {1500.0, true}};
  for (const TCase& k : cases) {
    SCOPED_TRACE(testing::Message() << "jackpot " << k.jackpot);
    if (k.jackpot > 0.0) c.NewSize(k.jackpot);
    c.TimerHandler(5000);  // the regular scroll tick
    EXPECT_EQ(banner->IsScrolling() != 0, k.scrolls);
    EXPECT_EQ(c.IsTitleRunning() != 0, k.scrolls);
    if (!k.scrolls) continue;
    EXPECT_NE(std::string(banner->scrollText).find("Lagoonia II"), std::string::npos);
    EXPECT_NE(banner->GetState(), CS_HIDDEN);
    // A tick while it runs queues nothing more and hides the strip, as every tick does.
    const XLONG at = banner->index;
    c.TimerHandler(5000);
    EXPECT_EQ(banner->index, at);
    EXPECT_TRUE(banner->IsScrolling());
    EXPECT_EQ(banner->GetState(), CS_HIDDEN);
    for (int t = 0; t < 5000 && banner->IsScrolling(); t++) banner->TimerHandler(30);
    EXPECT_FALSE(banner->IsScrolling());
    Turns(1);
    EXPECT_FALSE(c.IsTitleRunning());
    EXPECT_EQ(banner->GetState(), CS_HIDDEN);
  }
}

// A neighbour's coin and bill: the left neighbour's insert plays 10619 or 10620 in the viewed
// machine's window beside its own 10615 or 10616; when he has cashed out and given up his seat,
// his tag leaves his window.
TEST_F(SlotWireTest, TheLeftNeighboursInsertShowsInTheViewedWindowAndHisLeavingClearsHisTag) {
  Join();
  XLONG viewed = client->GetHandleMachine();
  if (viewed == 0) client->ScrollLeft();
  if (client->GetHandleMachine() == 0) client->ScrollRight();
  Turns(2);
  viewed = client->GetHandleMachine();
  ASSERT_GE(viewed, 1);
  const XLONG left = viewed - 1;
  client->AllocateSlot(left, user + 1);
  client->UpdatePlayers();
  struct TCase {
    int bill;
    XLONG own, beside;
  } const cases[] = {{0, 10615, 10619}, {1, 10616, 10620}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "bill " << c.bill);
    const std::string text = WithUser("{ = PlayerData, BrCastMoneyInsert, @, " +
                                          std::to_string(left) + "\ncredits = " +
                                          std::to_string(4 + c.bill) + "\nisBill = " +
                                          std::to_string(c.bill) +
                                          "\ndrawpokerdata_special_virtualmoney = 99.0\n}\n",
                                      user + 1);
    ASSERT_EQ(scripted->Send(SV::TABLE, text), 1);
    EXPECT_FALSE(Fails(3)) << LastError();
    const std::vector<XLONG> own = client->Machine(left)->GetScene().StartedIds();
    const std::vector<XLONG> beside = client->Machine(viewed)->GetScene().StartedIds();
    EXPECT_NE(std::find(own.begin(), own.end(), c.own), own.end());
    EXPECT_NE(std::find(beside.begin(), beside.end(), c.beside), beside.end());
  }
  CControlBase* icon = client->GetWindow(left)->GetCtrl(140);  // the left window's picture
  ASSERT_NE(icon, nullptr);
  EXPECT_NE(icon->GetState(), CS_HIDDEN);
  ASSERT_EQ(scripted->Send(SV::SLOT_ALLOC, "DeallocateSlot\nSlot = " + std::to_string(left) +
                                               "\nId = " + std::to_string(user + 1) + "\n"),
            1);
  EXPECT_FALSE(Fails(3)) << LastError();
  EXPECT_FALSE(client->Seat(left)->IsTaken());
  EXPECT_EQ(icon->GetState(), CS_HIDDEN);
}

// A neighbour's cash-out broadcast takes his name, picture and bubble from his window beside
// the viewed machine at once, before his seat is given up; a cash-out of nothing leaves them.
TEST_F(SlotWireTest, ANeighboursCashOutClearsHisTagBeforeHisSeatIsFree) {
  Join();
  while (client->GetView() < 1) client->ScrollRight();
  while (client->GetView() > 2) client->ScrollLeft();
  Turns(2);
  const XLONG viewed = client->GetView();
  struct TCase {
    const char* side;
    XLONG seat, icon, name;  // the window's picture and name controls
    XULONG user;
  } const cases[] = {{"left", viewed - 1, 140, 180, user + 1},
                     {"right", viewed + 1, 141, 181, user + 2}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.side);
    client->AllocateSlot(c.seat, c.user);
    client->UpdatePlayers();
    CControlBase* icon = client->GetWindow(c.seat)->GetCtrl(c.icon);
    CControlBase* name = client->GetWindow(c.seat)->GetCtrl(c.name);
    ASSERT_NE(icon, nullptr);
    ASSERT_NE(name, nullptr);
    auto cashOut = [&](int credits) {
      const std::string text = WithUser("{ = PlayerData, CashOut, @, " + std::to_string(c.seat) +
                                            "\nNumCredits = " + std::to_string(credits) + "\n}\n",
                                        c.user);
      ASSERT_EQ(scripted->Send(SV::TABLE, text), 1);
      EXPECT_FALSE(Fails(3)) << LastError();
    };
    cashOut(0);
    EXPECT_NE(icon->GetState(), CS_HIDDEN);
    EXPECT_NE(name->GetState(), CS_HIDDEN);
    cashOut(7);
    EXPECT_TRUE(client->Seat(c.seat)->IsTaken());
    EXPECT_EQ(icon->GetState(), CS_HIDDEN);
    EXPECT_EQ(name->GetState(), CS_HIDDEN);
    const char* shown = name->GetTextBuffer(0);
    EXPECT_STREQ(shown ? shown : "", "");
  }
}

}  // namespace
