// The blackjack table as a whole: bets against the limits and the money, hostile clients, the
// table options, the reconnect record, the dealer against exact enumeration, the bot against
// the file database, and hosted chance.
#include <cmath>
#include <cstdio>
#include <limits>

#include "corvex/tests/blackjack/bj_bot.h"
#include "corvex/tests/support/output.h"

namespace {

using B = std::vector<std::string>;

class BlackJackTableTest : public BlackJackBotTest {
protected:
  // The table's seat answers to the last bet of `c`: success flags and bets, in order.
  static std::vector<XLONG> Successes(const C& c) {
    return Longs(c, "TwentyonePlayerTableInfo", "SuccessFlag");
  }
  static XDOUBLE LastBet(const C& c) {
    const std::vector<XDOUBLE> bets = Doubles(c, "TwentyonePlayerTableInfo", "Bet");
    return bets.empty() ? -1.0 : bets.back();
  }
  // Offers the table the creator's "OptionsAnswer" with `controls` as its parser would see it.
  XLONG Options(const std::vector<std::pair<XLONG, XLONG>>& controls, XLONG count = -1) {
    XLONG refuse = 1;
    const XLONG ok = OfferTableOptions(*table, controls, count, refuse);
    EXPECT_NE(ok, -1) << "the answer does not read";
    EXPECT_EQ(refuse, 0);
    return ok;
  }
};

TEST_F(BlackJackTableTest, BetsAgainstTheMaximumTheMoneyAndTheMinimum) {
  StartTable();
  C& ann = Seated("ann", 0, 700.0);
  ann.AllocateSlot(1);
  Turn();
  ASSERT_TRUE(RunToBets());
  auto answer = [&](XLONG seat, XDOUBLE amount, XLONG final) {
    ann.Forget();
    Bet(ann, seat, amount, final);
    Turn();
    const std::vector<XLONG> s = Successes(ann);
    return s.empty() ? -1 : s.back();
  };
  // The maximum, and one cent more.
  EXPECT_EQ(answer(0, 500.0, 0), 1);
  EXPECT_EQ(answer(0, 500.01, 0), 0);
  EXPECT_EQ(LastBet(ann), 0.0);
  // The money left beside the other seat's stake, and one cent more.
  EXPECT_EQ(answer(0, 500.0, 0), 1);
  EXPECT_EQ(answer(1, 200.01, 0), 0);
  EXPECT_EQ(answer(1, 200.0, 0), 1);
  // Amounts that are no stake: refused final or not; the other seat keeps its money.
  const XDOUBLE inf = std::numeric_limits<XDOUBLE>::infinity();
  for (XDOUBLE bad : {-1.0, std::nan(""), inf, -inf, 10.005, 1e308}) {
    for (XLONG final : {0, 1}) {
      EXPECT_EQ(answer(0, bad, final), 0) << bad << " " << final;
      EXPECT_EQ(table->Player(0)->GetBet(), 0.0);
      EXPECT_EQ(table->GetUserStake(ann.User()), 200.0);
      EXPECT_EQ(table->Seat(0)->betFlag, 0);
    }
  }
  EXPECT_EQ(answer(0, 500.0, 0), 1);
  EXPECT_EQ(table->GetPendingCash(ann.User()), 700.0);
  EXPECT_EQ(ann.Count(C::TABLE, "TwentyonePlayerWin"), 0u);
  EXPECT_EQ(table->db->Bookings(), B{});  // accepting a bet moves no money
}

TEST_F(BlackJackTableTest, AFinalBetBelowTheMinimumIsWithdrawn) {
  StartTable();
  ASSERT_EQ(Options({{118, 117}}), 1);
  EXPECT_EQ(table->GetMinTable(), 25.0);
  C& ann = Seated("ann", 3);
  ASSERT_TRUE(RunToBets());
  Bet(ann, 3, 5.0, 1);
  Turn();
  EXPECT_EQ(Successes(ann).back(), 1);
  ASSERT_TRUE(RunUntil([&] { return table->GetServerState() != CServerTableBase::STATE_BETS; }));
  EXPECT_EQ(table->Seat(3)->betFlag, 0);
  EXPECT_EQ(table->Player(3)->GetBet(), 0.0);
  EXPECT_EQ(LastBet(ann), 0.0);
  // Nobody plays: the round ends without a card.
  ASSERT_TRUE(RunToBets());
  EXPECT_EQ(ann.Count(C::TABLE, "Card"), 0u);
}

TEST_F(BlackJackTableTest, OptionsSetTheLimitsTimesAndOwner) {
  StartTable();
  C& ann = AddClient("ann");
  table->SetCreatorId(ann.User());
  struct SCase {
    std::vector<std::pair<XLONG, XLONG>> controls;
    XDOUBLE min, max;
    XLONG decision;
    XULONG owner;
    XLONG privateFlag;
  };
  const SCase cases[] = {
      {{{114, 113}, {118, 115}, {119, 120}}, 1.0, 100.0, 15, ann.User(), 1},
      {{{114, 112}, {118, 116}, {119, 121}}, 5.0, 500.0, 30, 0, 0},
      {{{118, 117}, {999, 1}, {114, 999}}, 25.0, 1000.0, 30, 0, 0},
  };
  for (const SCase& c : cases) {
    ASSERT_EQ(Options(c.controls), 1);
    EXPECT_EQ(table->GetMinTable(), c.min);
    EXPECT_EQ(table->GetMaxTable(), c.max);
    EXPECT_EQ(table->GetDecisionTime(), c.decision);
    EXPECT_EQ(table->GetTableOwner(), c.owner);
    EXPECT_EQ(table->GetPrivateFlag(), c.privateFlag);
  }
  // Fewer items than the count: a parse error.
  EXPECT_EQ(Options({{118, 115}}, 2), 0);
  EXPECT_TRUE(table->db->tableUpdates.empty());  // offline: nothing to write
  // Whatever the table file holds under the offline table's id, a private table takes the
  // creator's options and owner, and the file stays as it was.
  for (const auto& [name, bytes] : TableFilesUnder(TABLE_ID)) {
    PutTableFile(bytes);
    ASSERT_EQ(Options({{114, 113}, {118, 117}}), 1) << name << ": " << LastError();
    EXPECT_EQ(table->GetTableOwner(), ann.User()) << name;
    EXPECT_EQ(table->GetPrivateFlag(), 1) << name;
    EXPECT_EQ(ReadFile("obtable.db"), bytes) << name;
  }
  table->SetCreatorId(0);
}

TEST_F(BlackJackTableTest, HostedOptionsReachTheTableRecord) {
  StartTable(7);
  C& ann = AddClient("ann");
  table->SetCreatorId(ann.User());
  XULONG code = 0;
  XLONG result = 0;
  obdbTable record{};
  record.tableId = TABLE_ID;
  record.owner = ann.User();
  ASSERT_EQ(db.CreateTable(&record, ann.User(), code, result), 1);
  ASSERT_EQ(result, 1);
  table->db->tableUpdates.clear();
  ASSERT_EQ(Options({{114, 113}, {118, 117}, {119, 120}}), 1) << LastError();
  ASSERT_EQ(table->db->tableUpdates.size(), 1u);
  const obdbTable& w = table->db->tableUpdates[0];
  EXPECT_EQ(w.tableId, TABLE_ID);
  EXPECT_EQ(w.owner, ann.User());
  const XULONG expected[10] = {0, 1, 1, 2, 3, 1, 0, 0, 0, 0};
  obdbTable stored{};
  ASSERT_EQ(db.GetTableInfo(TABLE_ID, &stored, result), 1);
  for (int i = 0; i < 10; i++) {
    EXPECT_EQ(w.words[i], expected[i]) << i;
    EXPECT_EQ(stored.words[i], expected[i]) << i;
  }
  // A table the database does not know: the words cannot be written, the options fail.
  ASSERT_EQ(db.DeleteTable(TABLE_ID, result), 1);
  EXPECT_EQ(Options({{118, 116}}), 0);
  EXPECT_NE(LastError().find("ParseTableOptions: db call returned error:"), std::string::npos);
  table->SetCreatorId(0);
}

TEST_F(BlackJackTableTest, HostileChunksAreDroppedAndSilenceCrashes) {
  StartTable();
  C& ann = Seated("ann", 1);
  C& bob = Seated("bob", 3);
  ASSERT_TRUE(RunToBets());
  // Seats that do not exist, and another user's seat: nothing moves.
  Bet(ann, 9, 10.0);
  Bet(ann, -2, 10.0);
  Bet(ann, 3, 10.0, 1, static_cast<XLONG>(bob.User()));
  Bet(ann, 3, 10.0);
  Turns(4);
  EXPECT_EQ(table->Seat(3)->betFlag, 0);
  EXPECT_EQ(table->Player(3)->GetBet(), 0.0);
  // Ann holds up the round with actions that are none, then says nothing at all.
  Deal({TEN, TEN, NINE, SEVEN, SIX, TEN, KING});
  Bet(ann, 1, 10.0);
  Bet(bob, 3, 10.0);
  ASSERT_TRUE(RunToGame(T::ROUND_DECIDE)) << LastError();
  ASSERT_EQ(table->GetCurrentSeat(), 3);
  Act(bob, 3, T::ACTION_STAND);
  ASSERT_TRUE(RunUntil([&] { return table->GetCurrentSeat() == 1 && InGame(T::ROUND_DECIDE); }));
  Act(ann, 1, 0);
  Act(ann, 1, 6);
  ann.SendText(C::TABLE, PrivateChunk("TwentyonePlayerAction", ann.User(), 1, [](CKCBL&) {}));
  ASSERT_TRUE(RunUntil([&] { return table->IsDeparted(1) || !InGame(T::ROUND_DECIDE); }));
  // The missing action crashed her: the table plays on with Bob, her hand standing on 17 and
  // settled with his; her seat goes with the round.
  EXPECT_EQ(table->IsDeparted(1), 1);
  ASSERT_TRUE(RunToBets()) << LastError();
  EXPECT_FALSE(table->Seat(1)->IsTaken());
  EXPECT_GE(ann.Count(C::SLOT_ALLOC, "DeallocateSlot"), 1u);
  EXPECT_EQ(table->db->Bookings(bob.User()), (B{"-10.00@50", "+20.00@54"}));
  EXPECT_EQ(table->db->Bookings(ann.User()), (B{"-10.00@50", "+20.00@54"}));
}

// A bet chunk whose user id does not read ends the scan with the table's own text; the seat
// places nothing.
TEST_F(BlackJackTableTest, UnreadableBetChunkIsNamed) {
  StartTable();
  C& ann = Seated("ann", 1);
  ASSERT_TRUE(RunToBets());
  CKCBL doc;
  doc.NewChunk(KSTRING, "PrivatePlayerData", KSTRING, "TwentyonePlayerBet", KSTRING, "nobody",
               KLONG, 1, KEND);
  doc.NewItem("Bet", KDOUBLE, 10.0, KEND);
  doc.ExitChunk();
  ASSERT_EQ(ann.SendText(C::TABLE, TestKcblText(doc)), 1);
  ASSERT_TRUE(RunUntil([&] {
    return LastError() == "CBlackJackServerTable::CheckIncomingBetData: RecvEnterPrivatePlayerData "
                          "failed";
  }, 20)) << LastError();
  EXPECT_EQ(table->Seat(1)->betFlag, 0);
  EXPECT_EQ(table->Player(1)->GetBet(), 0.0);
}

TEST_F(BlackJackTableTest, OversizedActionsAndStrayInsuranceAreIgnored) {
  StartTable();
  C& ann = Seated("ann", 1);
  C& bob = Seated("bob", 3);
  ASSERT_TRUE(RunToBets());
  Deal({TEN, TEN, ACE, SEVEN});
  Bet(ann, 1, 10.0);
  Bet(bob, 3, 0.0, 0);
  ASSERT_TRUE(RunToGame(T::ROUND_COLLECT_INSURANCE, 4000)) << LastError();
  Insure(bob, 3, 1);  // Bob does not bet this round
  Turns(3);
  EXPECT_FALSE(table->Player(3)->HasAnsweredInsurance());
  EXPECT_EQ(table->GetGameState(), T::ROUND_COLLECT_INSURANCE);
  Insure(ann, 1, 0);
  ASSERT_TRUE(RunToGame(T::ROUND_DECIDE)) << LastError();
  // 4294967297 is no long: the reader refuses it, and the sender is crashed as for no action.
  ann.SendText(C::TABLE, PrivateChunk("TwentyonePlayerAction", ann.User(), 1, [](CKCBL& d) {
                 d.NewItem("Action", KSTRING, "4294967297", KEND);
               }));
  ASSERT_TRUE(RunUntil([&] { return !table->Seat(1)->IsTaken(); }));
  ASSERT_TRUE(RunToBets()) << LastError();
  EXPECT_TRUE(table->Seat(3)->IsTaken());
}

TEST_F(BlackJackTableTest, SilencePastEitherTimeOutCrashesTheSeat) {
  StartTable();
  C& ann = Seated("ann", 1);
  C& bob = Seated("bob", 3);
  ASSERT_TRUE(RunToBets());
  Deal({TEN, TEN, SIX, SEVEN, ACE, NINE, TWO});
  Bet(ann, 1, 10.0);
  Bet(bob, 3, 10.0);
  ASSERT_TRUE(RunToGame(T::ROUND_COLLECT_INSURANCE, 4000));
  Insure(ann, 1, 0);
  // Bob never answers: 42 s later he is removed, uninsured, and the round goes on.
  const XULONG asked = xGetTime();
  ASSERT_TRUE(RunUntil([&] { return table->IsDeparted(3) != 0; }, 2000, 500));
  EXPECT_GE(xGetTime() - asked, 42000u);
  ASSERT_TRUE(RunToGame(T::ROUND_DECIDE)) << LastError();
  // Ann never decides: 40 s, and she is removed too.
  const XULONG turn = xGetTime();
  ASSERT_TRUE(RunUntil([&] { return table->IsDeparted(1) != 0; }, 2000, 500));
  EXPECT_GE(xGetTime() - turn, 40000u);
  // Their hands stood (17 and 16 against the dealer's 20) and were settled; then both seats went.
  ASSERT_TRUE(RunUntil([&] { return table->GetServerState() == CServerTableBase::STATE_IDLE; }));
  EXPECT_FALSE(table->Seat(1)->IsTaken());
  EXPECT_FALSE(table->Seat(3)->IsTaken());
  EXPECT_EQ(table->db->Bookings(ann.User()), B{"-10.00@50"});
  EXPECT_EQ(table->db->Bookings(bob.User()), B{"-10.00@50"});
}

TEST_F(BlackJackTableTest, TheRecordAfterASplitAndADoubleRestoresTheSameRound) {
  StartTable();
  C& ann = Seated("ann", 2);
  ASSERT_TRUE(RunToBets());
  Deal({EIGHT, Card(EIGHT, 1), SEVEN, TEN, THREE, TEN, ACE, KING, QUEEN});
  Bet(ann, 2, 10.0);
  ASSERT_TRUE(RunToGame(T::ROUND_DECIDE));
  Act(ann, 2, T::ACTION_SPLIT);
  ASSERT_TRUE(RunUntil([&] { return table->Player(2)->IsSplit(); }));
  Act(ann, 2, T::ACTION_DOUBLE);
  ASSERT_TRUE(RunUntil([&] { return table->Player(2)->GetCurrentHand() == 1; }));
  ASSERT_EQ(table->InitVarStore(CVarStore::SIZE), 1);
  ASSERT_EQ(table->StoreVariables(), 1) << LastError();
  const std::string record(reinterpret_cast<const char*>(table->GetVarStore().Data()),
                           table->GetVarStore().Used());

  // The seat's record, laid out by Python's struct from the fields in order.
  const CBlackJackServerPlayer& p = *table->Player(2);
  std::string script = "import struct,sys\nv=[" ;
  char line[256];
  snprintf(line, sizeof(line), "%.17g,%.17g,%.17g,1,1,2,1,2,3,0,0,0.0", p.GetBet(),
           p.GetBetHand2(), 30.0);
  script += line;
  for (XLONG i = 0; i < 20; i++) {
    snprintf(line, sizeof(line), ",%ld,%ld", static_cast<long>(p.Cards(1)[i]),
             static_cast<long>(p.Cards(2)[i]));
    script += line;
  }
  script += "]\nsys.stdout.write(struct.pack('<3d8id40i',*v).hex())\n";
  WriteFile("layout.py", script);
  int status = -1;
  const std::string hex = Output("/usr/bin/python3 layout.py", &status);
  ASSERT_NE(status, -1);
  ASSERT_EQ(hex.size(), 448u);
  const size_t seat2 = 2 * 224;
  EXPECT_EQ(HexOf(record.substr(seat2, 224)), HexOf([&] {
              std::string bytes;
              for (size_t i = 0; i < hex.size(); i += 2)
                bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
              return bytes;
            }()));

  // Restored into a new table: the same seats, and the same next cards from the same source.
  CScriptedRandom first, second;
  first.script = second.script = {5, 17, 3, 40, 22};
  table->Shoe().SetRandom(&first);
  std::vector<XLONG> nextCards;
  for (int i = 0; i < 5; i++) nextCards.push_back(table->Shoe().Draw());
  const XDOUBLE bet = p.GetBet(), bet2 = p.GetBetHand2();
  const XLONG hole = table->GetHoleCard();
  EndTable();
  StartTable();
  ASSERT_EQ(table->GetVarStore().Load(record.data(), static_cast<XULONG>(record.size())), 1);
  ASSERT_EQ(table->RestoreVariables(), 1) << LastError();
  const CBlackJackServerPlayer& q = *table->Player(2);
  EXPECT_EQ(q.GetBet(), bet);
  EXPECT_EQ(q.GetBetHand2(), bet2);
  EXPECT_EQ(q.IsSplit(), 1);
  EXPECT_EQ(q.GetCurrentHand(), 1);
  EXPECT_EQ(q.Count(1), 2);
  EXPECT_EQ(q.Count(2), 3);
  EXPECT_EQ(table->GetHoleCard(), hole);
  EXPECT_EQ(table->GetCurrentSeat(), 2);
  table->Shoe().SetRandom(&second);
  for (int i = 0; i < 5; i++) EXPECT_EQ(table->Shoe().Draw(), nextCards[i]) << i;

  // Each field of the seat's record that cannot be: refused, and the restore fails.
  struct SCorrupt {
    size_t offset;
    bool isDouble;
    double value;
  };
  const SCorrupt corrupt[] = {
      {0, true, -10.0},    {0, true, NAN},       {8, true, 10.005},  {16, true, INFINITY},
      {56, true, 1e-3},    {24, false, 2},       {28, false, 0},     {28, false, 3},
      {32, false, 3},      {36, false, -1},      {40, false, 21},    {44, false, -1},
      {48, false, 7},      {52, false, 2},       {64, false, 52},    {68 + 8 * 19, false, -1},
  };
  for (const SCorrupt& c : corrupt) {
    std::string bad = record;
    if (c.isDouble) {
      memcpy(bad.data() + seat2 + c.offset, &c.value, 8);
    } else {
      const int32_t v = static_cast<int32_t>(c.value);
      memcpy(bad.data() + seat2 + c.offset, &v, 4);
    }
    ASSERT_EQ(table->GetVarStore().Load(bad.data(), static_cast<XULONG>(bad.size())), 1);
    EXPECT_EQ(table->RestoreVariables(), 0) << c.offset;
    EXPECT_NE(LastError().find("CBlackJackServerPlayer::LoadVariables: seat 2"), std::string::npos)
        << c.offset << LastError();
  }
}

TEST_F(BlackJackTableTest, TheDealerPlaysTheExactOdds) {
  StartTable();
  CBlackJackServerPlayer* dealer = table->Player(T::DEALER);
  // For each up-card, every draw by value through the table's own dealer step; a ten-valued
  // card weighs four.
  uint64_t allBust = 0;
  for (int up = 1; up <= 10; up++) {
    bjmath::SDealerExact seen;
    struct SNode {
      std::vector<XLONG> cards;
      uint64_t weight;
    };
    std::vector<SNode> open;
    for (int hole = 1; hole <= 10; hole++)
      open.push_back({{up == 10 ? TEN : up - 1, hole == 10 ? TEN : hole - 1},
                      static_cast<uint64_t>(bjmath::Weight(hole))});
    while (!open.empty()) {
      SNode node = open.back();
      open.pop_back();
      dealer->Reset();
      for (XLONG c : node.cards) dealer->AddCard(c);
      XLONG soft = 0, hard = 0;
      dealer->GetTotals(soft, hard);
      const uint64_t scale = [&] {
        uint64_t s = 1;
        for (size_t i = node.cards.size(); i < static_cast<size_t>(bjmath::kDepth) + 1; i++)
          s *= 13;
        return s;
      }();
      if (node.cards.size() == 2 && soft == 21) {
        seen.blackjack += node.weight * scale;
        continue;
      }
      // Whether the table's dealer draws here: one step in the dealer state.
      table->SetGameState(T::ROUND_DEALER);
      table->Shoe().Refill();
      shoe.wanted = {FIVE};
      ASSERT_EQ(table->GameHandler(), 1) << LastError();
      if (table->GetGameState() == T::ROUND_SETTLE) {
        const XLONG total = soft <= 21 ? soft : hard;
        (total > 21 ? seen.bust : seen.total[total]) += node.weight * scale;
        continue;
      }
      ASSERT_EQ(dealer->GetCardCount(), static_cast<XLONG>(node.cards.size()) + 1);
      for (int v = 1; v <= 10; v++) {
        SNode next = node;
        next.cards.push_back(v == 10 ? TEN : v - 1);
        next.weight *= static_cast<uint64_t>(bjmath::Weight(v));
        open.push_back(next);
      }
    }
    const bjmath::SDealerExact exact = bjmath::DealerExact(up);
    EXPECT_EQ(seen.bust, exact.bust) << up;
    EXPECT_EQ(seen.blackjack, exact.blackjack) << up;
    for (int t = 17; t <= 21; t++) EXPECT_EQ(seen.total[t], exact.total[t]) << up << " " << t;
    allBust += exact.bust * static_cast<uint64_t>(bjmath::Weight(up));
    if (up == 6) {
      EXPECT_EQ(exact.bust, 345176856ull * 28561);  // 13^4: over 13^12
    }
  }
  EXPECT_NEAR(static_cast<double>(allBust) / 13 / bjmath::kDenominator, 0.28159, 0.000005);
  uint64_t blackjacks = 0;
  for (int up = 1; up <= 10; up++)
    blackjacks += bjmath::DealerExact(up).blackjack * static_cast<uint64_t>(bjmath::Weight(up));
  EXPECT_EQ(blackjacks * 169, 8 * 13 * bjmath::kDenominator);
  EXPECT_NEAR(-bjmath::PlayerExpectation(), 0.005704, 0.0000005);
}

TEST_F(BlackJackTableTest, TheFileDatabaseBalanceIsTheNetOfTheResultsSent) {
  CMersenneRandom source(77);
  std::vector<XDOUBLE> nets;
  XDOUBLE chunkNet = 0.0;
  Play(501, source, nets, &chunkNet);
  XDOUBLE cash = 0.0;
  XLONG result = 0;
  ASSERT_EQ(db.GetUserCash(clients[0]->User(), cash, result), 1);
  EXPECT_NEAR(cash, 1e9 + chunkNet, 0.005);
  XDOUBLE booked = 0.0;
  for (XDOUBLE n : nets) booked += n;
  EXPECT_NEAR(booked, chunkNet, 0.005);
}

TEST_F(BlackJackTableTest, HostedTablesDealFromTheSystemSource) {
  // Two hosted tables with the same seed deal different shoes; two offline ones the same.
  auto firstDraws = [&](XLONG hosted) {
    xSeedRandomizer(1234);
    StartTable(hosted, nullptr);
    if (!hosted) table->Shoe().SetRandom(nullptr);
    std::vector<XLONG> cards;
    for (int i = 0; i < 24; i++) cards.push_back(table->Shoe().Draw());
    EndTable();
    return cards;
  };
  EXPECT_NE(firstDraws(11), firstDraws(12));
  EXPECT_EQ(firstDraws(0), firstDraws(0));
}

}  // namespace
