// A dealt hand is final when its player goes: one who leaves, is crashed, loses his link or is
// removed between the deal and the draw has the hand drawn on as held whole and booked exactly as
// for a player who held every card, and nothing is left stored for a return to draw again.
#include "corvex/tests/videopoker/vp_cards.h"
#include "corvex/tests/videopoker/vp_table_fixture.h"

using vp::VpTableTest;
using C = CScriptedClient;

namespace {

class VpDepartureTest : public VpTableTest {
protected:
  XULONG StoredRecords(XULONG user) { return TestStoredRecords(db, user); }

  // Ann bets 5 coins at $1 on seat 1, is dealt `dealt` (the next cards of the deck: `drawn`), and
  // then goes the way named, or holds everything and draws. Her bookings; `finalCards` gets the
  // final hand shown to the table.
  static constexpr XLONG HOLDS_ALL = -1;
  std::vector<std::string> Hand(XLONG way, const char* dealt, const char* drawn,
                                std::vector<XLONG>& finalCards) {
    std::vector<XLONG> cards = vp::CardNumbers(dealt);
    for (XLONG c : vp::CardNumbers(drawn)) cards.push_back(c);
    Script(vp::DeckScript(cards));
    StartTable(&chance, 2);
    C& ann = Seated("ann", 1);
    C& bob = Seated("bob", 3);
    Deal(ann, 1, 5, 20);
    EXPECT_EQ(table->Machine(1)->GetState(), CDrawpokerServerMachine::STATE_DEALT);
    const XULONG user = ann.User();
    if (way == HOLDS_ALL)
      Hold(ann, 1, CDrawpokerServerMachine::HOLD_ALL, 1);
    else
      TestDepart(*table, ann, 1, static_cast<EDeparture>(way));
    Turns(3);
    if (way != HOLDS_ALL) {
      EXPECT_FALSE(table->Seat(1)->IsTaken());
    }
    EXPECT_EQ(table->Machine(1)->GetBet(), 0);
    EXPECT_EQ(StoredRecords(user), 0u);
    // The others see the final hand as for any draw.
    const auto finals = vp::Broadcasts(bob, "drawpokerbrc_dealfinal");
    finalCards.clear();
    if (finals.size() == 1)
      for (double v : finals[0].items.at("drawpokerdata_deal_cards"))
        finalCards.push_back(static_cast<XLONG>(v));
    std::vector<std::string> bookings = table->db->Bookings(user);
    EndTable();
    return bookings;
  }
};

TEST_F(VpDepartureTest, AHandLeftBeforeTheDrawIsFinalAndBookedOnce) {
  // A pair of jacks pays 5 coins on 5; the deck's next cards would have made nothing of it.
  const char* dealt = "Jc Jd 4h 7s 9c";
  const char* drawn = "2c 3d 5h";
  std::vector<XLONG> held;
  const std::vector<std::string> kept = Hand(HOLDS_ALL, dealt, drawn, held);
  ASSERT_EQ(kept, (std::vector<std::string>{"-5.00@200", "+5.00@201"}));
  ASSERT_EQ(held, vp::CardNumbers(dealt));
  for (const SDeparture& d : kDepartures) {
    SCOPED_TRACE(d.name);
    std::vector<XLONG> shown;
    EXPECT_EQ(Hand(d.way, dealt, drawn, shown), kept) << LastError();
    EXPECT_EQ(shown, held);
  }
}

}  // namespace
