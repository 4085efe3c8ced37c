// What the video-poker client takes from the wire: every broadcast value it cannot hold fails the
// game handler with a text naming the item; a seat outside the table is ignored; a bet outside
// 1-5 is shown clamped.
#include <cmath>
#include <limits>

#include "corvex/tests/videopoker/vp_client_fixture.h"

namespace vp {
namespace {

using namespace drawpoker;

struct SItem {
  const char* name;
  std::vector<double> values;
  bool isDouble = false;
};

class VpWireTest : public VpClientTest {
protected:
  // Sends the broadcast `packet` for `seat` (user `who`, the local player when 0) from the
  // server's table node.
  static void Fill(CKCBL& doc, const std::vector<SItem>& items) {
    for (const SItem& i : items) {
      if (i.isDouble)
        doc.NewItem(i.name, KDOUBLE, i.values[0], KEND);
      else if (i.values.size() == 5)
        doc.NewItem(i.name, KLONG, XLONG(i.values[0]), KLONG, XLONG(i.values[1]), KLONG,
                    XLONG(i.values[2]), KLONG, XLONG(i.values[3]), KLONG, XLONG(i.values[4]), KEND);
      else
        doc.NewItem(i.name, KLONG, XLONG(i.values[0]), KEND);
    }
  }
  // Sends the broadcast `packet` for `seat` (user `who`, the local player when 0) from the
  // server's table node.
  void Broadcast(const char* packet, XLONG at, const std::vector<SItem>& items, XULONG who = 0) {
    CCommNode* node = server->GetTableNode();
    ASSERT_EQ(node->SendInit(), 1);
    CKCBL& doc = node->SendDocument();
    ASSERT_EQ(CTableBase::SendEnterPlayerData(&doc, packet, who ? who : user, at), 1);
    Fill(doc, items);
    ASSERT_EQ(CTableBase::SendExitPlayerData(&doc), 1);
    ASSERT_EQ(node->SendKCBLPacket(), 1);
  }
  // The fuzz target's form: the machines' states, the seats held, the coin choice, the
  // document (user 41, the target's player, on seat 0).
  void Seed(const char* packet, XLONG at, XLONG state, const std::vector<SItem>& items) {
    CKCBL doc;
    CTableBase::SendEnterPlayerData(&doc, packet, 41 + 1000, at);
    Fill(doc, items);
    CTableBase::SendExitPlayerData(&doc);
    CorvexFuzzSeed("videopoker_client",
                   std::string(1, char(state << (2 * at))) + char(1) + char(2) + TestKcblText(doc));
  }
  static std::vector<SItem> DealFirst(double bet, double credits, double winId,
                                      std::vector<double> cards) {
    return {{kBet, {bet}}, {kDealCredits, {credits}}, {kWinId, {winId}}, {kCards, cards}};
  }
  static std::vector<SItem> DealFinal(double credits, double winId, double won, double money,
                                      std::vector<double> cards) {
    return {{kDealCredits, {credits}},
            {kWinId, {winId}},
            {kWinAmount, {won}},
            {kVirtualMoney, {money}, true},
            {kCards, cards}};
  }
};

TEST_F(VpWireTest, ValuesTheMachineCannotHoldEndTheGameNamingTheItem) {
  const double inf = std::numeric_limits<double>::infinity();
  struct SCase {
    const char* packet;
    XLONG state;  // the machine's, as the broadcast arrives
    std::vector<SItem> items;
    const char* item;
  };
  const std::vector<SCase> cases = {
      {kBrcDealFirst, 1, DealFirst(1, 5, 0, {0, 1, 2, 3, 52}), "DRAWPOKERDATA_DEAL_CARDS"},
      {kBrcDealFirst, 1, DealFirst(1, 5, 0, {-2, 1, 2, 3, 4}), "DRAWPOKERDATA_DEAL_CARDS"},
      {kBrcDealFirst, 1, DealFirst(1, 5, 11, {0, 1, 2, 3, 4}), "DRAWPOKERDATA_DEAL_WINID"},
      {kBrcDealFirst, 1, DealFirst(1, -1, 0, {0, 1, 2, 3, 4}), "DRAWPOKERDATA_DEAL_CREDITS"},
      {kBrcDealFinal, 2, DealFinal(5, -1, 0, 10, {0, 1, 2, 3, 4}), "DRAWPOKERDATA_DEAL_WINID"},
      {kBrcDealFinal, 2, DealFinal(5, 0, -3, 10, {0, 1, 2, 3, 4}), "DRAWPOKERDATA_DEAL_WINAMOUNT"},
      {kBrcDealFinal, 2, DealFinal(5, 0, 0, inf, {0, 1, 2, 3, 4}),
       "DRAWPOKERDATA_SPECIAL_VIRTUALMONEY"},
      {kBrcMoneyInsert, 1, {{kCredits, {-5}}, {kIsBill, {0}}, {kVirtualMoney, {10}, true}},
       "DRAWPOKERDATA_MI_CREDITS"},
      {kBrcMoneyInsert, 1, {{kCredits, {5}}, {kIsBill, {0}}, {kVirtualMoney, {-inf}, true}},
       "DRAWPOKERDATA_SPECIAL_VIRTUALMONEY"},
      {kBrcCashout, 1, {{kCashoutCredits, {-1}}}, "DRAWPOKERDATA_CO_CREDITS"},
      {kBrcHold, 2, {{kHoldFlags, {40}}}, "DRAWPOKERDATA_HOLD_FLAGS"},
  };
  bool first = true;
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.item);
    if (!first) EndTables();
    first = false;
    StartAndJoin(2);
    Sit();
    // Another seat's machine takes every broadcast of its seat.
    const XLONG other = (seat + 1) % CDrawpokerClientTable::SEATS;
    client->Machine(other)->SetState(c.state);
    ASSERT_NO_FATAL_FAILURE(Broadcast(c.packet, other, c.items, user + 1000));
    Seed(c.packet, other, c.state, c.items);
    LoopUntil([&] { return clientResult == 0; }, 50);
    EXPECT_EQ(clientResult, 0);
    EXPECT_NE(LastError().find(std::string("refused KCBL item '") + c.item + "'"),
              std::string::npos)
        << LastError();
  }
}

TEST_F(VpWireTest, ABroadcastForNoSeatOfTheTableIsIgnored) {
  StartAndJoin(2);
  Sit();
  for (XLONG at : {-1, 4, 7})
    ASSERT_NO_FATAL_FAILURE(Broadcast(kBrcDealFirst, at, DealFirst(1, 5, 0, {0, 1, 2, 3, 4})));
  Loops(20);
  EXPECT_EQ(clientResult, 1) << LastError();
}

TEST_F(VpWireTest, ADealWithABetOfNineIsShownWithFive) {
  StartAndJoin(2);
  Sit();
  const XLONG other = (seat + 1) % CDrawpokerClientTable::SEATS;
  client->Machine(other)->SetState(CDrawpokerClientMachine::STATE_BETTING);
  ASSERT_NO_FATAL_FAILURE(
      Broadcast(kBrcDealFirst, other, DealFirst(9, 5, 0, {0, 14, 28, 42, 5}), user + 1000));
  ASSERT_TRUE(LoopUntil([&] { return client->Machine(other)->GetState() == 2; }, 50))
      << LastError();
  EXPECT_EQ(client->Machine(other)->GetBet(), 5);
  EXPECT_EQ(client->Machine(other)->GetCard(4), 5);
  EXPECT_EQ(clientResult, 1);
}

// A neighbour's cash-out comes into the middle window for a player without a seat, from either
// side; a seated player's view stays on his own machine.
TEST_F(VpWireTest, ANeighboursCashOutComesIntoView) {
  StartAndJoin(2);
  ASSERT_EQ(client->GetView(), 1);
  const XULONG other = user + 1000;
  ASSERT_NO_FATAL_FAILURE(Broadcast(kBrcCashout, 2, {{kCashoutCredits, {5}}}, other));
  ASSERT_TRUE(LoopUntil([&] { return client->GetView() == 2; }, 50)) << LastError();
  ASSERT_NO_FATAL_FAILURE(Broadcast(kBrcCashout, 1, {{kCashoutCredits, {3}}}, other));
  ASSERT_TRUE(LoopUntil([&] { return client->GetView() == 1; }, 50)) << LastError();
  Sit();
  ASSERT_NO_FATAL_FAILURE(Broadcast(kBrcCashout, seat + 1, {{kCashoutCredits, {4}}}, other));
  Loops(30);
  EXPECT_EQ(client->GetView(), seat);
  EXPECT_EQ(clientResult, 1);
}

}  // namespace
}  // namespace vp
