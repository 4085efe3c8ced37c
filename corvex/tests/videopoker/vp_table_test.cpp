// The video-poker server table and its machines, played by scripted clients on the fake clock
// with the decks drawing from a scripted or seeded source.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <set>

#include "corvex/tests/videopoker/vp_cards.h"
#include "corvex/tests/videopoker/vp_table_fixture.h"

using vp::VpTableTest;
using C = CScriptedClient;

namespace {

constexpr const char* kDealFirst = "drawpokerbrc_dealfirst";
constexpr const char* kDealFinal = "drawpokerbrc_dealfinal";

// A deal of five cards followed by the replacements, from one fresh deck.
std::vector<XULONG> Hand(const char* dealt, const char* drawn = "") {
  std::vector<XLONG> cards = vp::CardNumbers(dealt);
  for (XLONG c : vp::CardNumbers(drawn)) cards.push_back(c);
  return vp::DeckScript(cards);
}

// A booking as the recording database writes it: "-25.00@200".
std::string Money(char sign, double amount, int reason) {
  char text[64];
  snprintf(text, sizeof(text), "%c%.2f@%d", sign, amount, reason);
  return text;
}

// The text with the user's id written as his name.
std::string Named(std::string text, XULONG user, const char* name) {
  const std::string id = std::to_string(user);
  for (const char* before : {"playerId=", "pId=", "user "}) {
    const std::string key = std::string(before) + id;
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at))
      text.replace(at, key.size(), std::string(before) + name);
  }
  return text;
}

std::vector<XLONG> CardsOf(const vp::SBroadcast& b) {
  std::vector<XLONG> cards;
  auto it = b.items.find("drawpokerdata_deal_cards");
  if (it != b.items.end())
    for (double v : it->second) cards.push_back(static_cast<XLONG>(v));
  return cards;
}

}  // namespace

// Final hands through the table: what the broadcast shows, what is paid and what is booked.
TEST_F(VpTableTest, FinalHandsPayByTheTable) {
  struct Case {
    const char* dealt;
    XLONG bet;
    XLONG win;
    XLONG coins;
  };
  const Case cases[] = {
      {"Tc Td 4h 7s 9c", 5, 0, 0},    // tens pay nothing
      {"Jc Jd 4h 7s 9c", 1, 2, 1},    // jacks or better
      {"Ac 2d 3h 4s 5c", 2, 5, 8},    // ace-low straight
      {"As 2s 3s 4s 5s", 3, 9, 150},  // the same in one suit is a straight flush
      {"Td Jd Qd Kd Ad", 5, 10, 5000}, {"Td Jd Qd Kd Ad", 4, 10, 1000},
  };
  StartTable(&chance, 3);  // 5.00 a coin
  C& ann = Seated("ann", 1, 100000.0);
  for (const Case& c : cases) {
    std::vector<XULONG> script = Hand(c.dealt);
    chance.script.insert(chance.script.end(), script.begin(), script.end());
  }
  for (const Case& c : cases) {
    ann.Forget();
    table->db->calls.clear();
    Deal(ann, 1, c.bet, 100);
    Hold(ann, 1, 31, 1);  // every card held: nothing is drawn
    const auto finals = vp::Broadcasts(ann, kDealFinal);
    ASSERT_EQ(finals.size(), 1u) << c.dealt << ": " << LastError();
    EXPECT_EQ(finals[0].At("drawpokerdata_deal_winid"), c.win) << c.dealt;
    EXPECT_EQ(finals[0].At("drawpokerdata_deal_winamount"), c.coins) << c.dealt;
    EXPECT_EQ(finals[0].At("drawpokerdata_deal_credits"), 100 + c.coins) << c.dealt;
    EXPECT_EQ(CardsOf(finals[0]), vp::CardNumbers(c.dealt)) << c.dealt;
    // The bet at 5.00 a coin, then the win unless it is 0.
    std::vector<std::string> booked = {Money('-', 5.0 * c.bet, 200)};
    if (c.coins) booked.push_back(Money('+', 5.0 * c.coins, 201));
    EXPECT_EQ(table->db->Bookings(ann.User()), booked) << c.dealt;
  }
  // The royal at five coins: 25000.00 booked on a 25.00 stake.
  EXPECT_DOUBLE_EQ(CashOf(ann.User()),
                   100000.0 - 5 * (5 + 1 + 2 + 3 + 5 + 4) + 5.0 * (1 + 8 + 150 + 5000 + 1000));
}

TEST_F(VpTableTest, DealAndDrawFollowTheMachineStates) {
  StartTable(&chance);
  C& ann = Seated("ann", 0);
  CDrawpokerServerMachine* m = table->Machine(0);
  ASSERT_EQ(m->GetState(), CDrawpokerServerMachine::STATE_READY);
  EXPECT_EQ(m->DealFinal(0), 0);
  EXPECT_EQ(LastError(), "CDrawpokerServerMachine::DealFinal(), machine in wrong state!");
  chance.script = Hand("2c 5d 9h Js Kd", "3c 4c 6c");
  Deal(ann, 0, 1, 10);
  ASSERT_EQ(m->GetState(), CDrawpokerServerMachine::STATE_DEALT);
  EXPECT_EQ(m->DealFirst(1, 10), 0);
  EXPECT_EQ(LastError(), "CDrawpokerServerMachine::DealFirst(), machine in wrong state!");
  for (XLONG flags : {32, -1}) {
    EXPECT_EQ(m->DealFinal(flags), 0);
    EXPECT_EQ(LastError(), "CDrawpokerServerMachine::DealFinal(), error in holdflags!");
    EXPECT_EQ(m->GetState(), CDrawpokerServerMachine::STATE_DEALT);
  }
  // A hold change alone is only shown; the draw then replaces the cards not held.
  Hold(ann, 0, 8 + 2, 0);
  EXPECT_EQ(ann.Count(C::TABLE, "drawpokerdata_hold_flags"), 1u);
  EXPECT_EQ(vp::Broadcasts(ann, "drawpokerbrc_hold").at(0).At("drawpokerdata_hold_flags"), 10);
  EXPECT_TRUE(vp::Broadcasts(ann, kDealFinal).empty());
  EXPECT_EQ(m->GetState(), CDrawpokerServerMachine::STATE_DEALT);
  Hold(ann, 0, 8 + 2, 1);
  const auto finals = vp::Broadcasts(ann, kDealFinal);
  ASSERT_EQ(finals.size(), 1u);
  EXPECT_EQ(CardsOf(finals[0]), vp::CardNumbers("3c 5d 4c Js 6c"));
  EXPECT_EQ(m->GetState(), CDrawpokerServerMachine::STATE_READY);
  EXPECT_EQ(m->GetBet(), 0);
  EXPECT_TRUE(table->crashed.empty()) << LastError();
}

// A deal in state 2 or a draw in state 1 through the table: the sender's error, not the table's.
TEST_F(VpTableTest, OutOfTurnRequestsCrashOnlyTheSender) {
  StartTable(&chance);
  C& ann = Seated("ann", 0);
  C& bob = Seated("bob", 2);
  EXPECT_EQ(Hold(ann, 0, 0, 1), 1);
  EXPECT_EQ(table->crashed.size(), 1u);
  EXPECT_EQ(table->GetUserId(0), 0u);
  Deal(bob, 2, 1, 10);
  EXPECT_EQ(Deal(bob, 2, 1, 10), 1);
  ASSERT_EQ(table->crashed.size(), 2u);
  EXPECT_EQ(table->crashed[1].user, bob.User());
  EXPECT_EQ(table->crashed[1].machineState, CDrawpokerServerMachine::STATE_DEALT);
}

TEST_F(VpTableTest, TenCardsOfAHandAreDistinct) {
  CMersenneRandom source(36);
  MakeTable(&source).memoryDb = true;
  StartTable(&source, -1);  // no coin value: the cash never runs out
  Seated("ann", 3);
  CDrawpokerServerMachine* m = table->Machine(3);
  long repeats = 0;
  for (int hand = 0; hand < 100000; ++hand) {
    ASSERT_EQ(m->DealFirst(1, 1000), 1) << LastError();
    std::set<XLONG> seen;
    for (XLONG i = 0; i < 5; ++i) seen.insert(m->GetCard(i));
    ASSERT_EQ(m->DealFinal(0), 1) << LastError();
    for (XLONG i = 0; i < 5; ++i) seen.insert(m->GetCard(i));
    if (seen.size() != 10 || *seen.begin() < 0 || *seen.rbegin() > 51) ++repeats;
    if (hand % 1000 == 0) {
      table->db->calls.clear();
      driver->PollClients();
      for (auto& c : clients) c->Forget();
    }
  }
  EXPECT_EQ(repeats, 0);
}

// Requests a table must not take: each is refused or ignored, and the table plays on.
TEST_F(VpTableTest, BadRequestsAreRefusedOrIgnored) {
  struct Case {
    const char* name;
    std::function<void(C&, C&)> send;
    bool crashes;
    const char* text;
  };
  const Case cases[] = {
      {"deal bet 0", [&](C& a, C&) { Deal(a, 0, 0, 10); }, true,
       "CDrawpokerServerTable:::ProcessIncommingData(), incorrect data! "
       "(type=DRAWPOKERPRV_DEAL;bet=0;playerId=ann)"},
      {"deal bet 6", [&](C& a, C&) { Deal(a, 0, 6, 10); }, true,
       "CDrawpokerServerTable:::ProcessIncommingData(), incorrect data! "
       "(type=DRAWPOKERPRV_DEAL;bet=6;playerId=ann)"},
      {"deal credits -1", [&](C& a, C&) { Deal(a, 0, 1, -1); }, true,
       "CDrawpokerServerTable:::ProcessIncommingData(), incorrect data! "
       "(type=DRAWPOKERPRV_DEAL;credits=-1;playerId=ann)"},
      {"insert credits -1", [&](C& a, C&) { Insert(a, 0, -1); }, true,
       "CDrawpokerServerTable:::ProcessIncommingData(), incorrect data! "
       "(type=DRAWPOKERPRV_MONEYINSERT;credits=-1;playerId=ann)"},
      {"insert is-bill 2", [&](C& a, C&) { Insert(a, 0, 5, 2); }, true,
       "CDrawpokerServerTable:::ProcessIncommingData(), incorrect data! "
       "(type=DRAWPOKERPRV_MONEYINSERT;isBill=2;playerId=ann)"},
      {"hold flags 32", [&](C& a, C&) { Hold(a, 0, 32, 1); }, true,
       "CDrawpokerServerTable:::ProcessIncommingData(), incorrect data! "
       "(type=DRAWPOKERPRV_HOLD;holdlfags=32;playerId=ann)"},
      {"cash-out -1", [&](C& a, C&) { Cashout(a, 0, -1); }, true,
       "CDrawpokerServerTable:::ProcessIncommingData(), incorrect data! "
       "(type=DRAWPOKERPRV_CASHOUT;credits=-1;playerId=ann)"},
      {"credits past 32 bits",
       [&](C& a, C&) {
         std::string text = vp::RequestText(
             "drawpokerprv_moneyinsert", a.User(), 0,
             {{"drawpokerdata_mi_credits", 777777}, {"drawpokerdata_mi_isbill", 0}});
         text.replace(text.find("777777"), 6, "4294967301");
         a.SendText(C::TABLE, text);
         Turn();
       },
       true,
       "CDrawpokerServerTable::ProcessIncommingData(), unable to get KCBL item! "
       "(data=DRAWPOKERDATA_MI_CREDITS;playerId=ann)"},
      {"item missing",
       [&](C& a, C&) {
         Request(a, "drawpokerprv_deal", 0, {{"drawpokerdata_deal_bet", 1}});
       },
       true,
       "CDrawpokerServerTable::ProcessIncommingData(), unable to get KCBL item! "
       "(data=DRAWPOKERDATA_DEAL_CREDITS;playerId=ann)"},
      {"insert for bob's seat", [&](C& a, C&) { Insert(a, 2, 50); }, false, nullptr},
      {"insert claiming bob",
       [&](C& a, C& b) {
         Request(a, "drawpokerprv_moneyinsert", 2,
                 {{"drawpokerdata_mi_credits", 5}, {"drawpokerdata_mi_isbill", 0}},
                 static_cast<XLONG>(b.User()));
       },
       false, nullptr},
      {"insert for seat 99",
       [&](C& a, C&) {
         Request(a, "drawpokerprv_moneyinsert", 99,
                 {{"drawpokerdata_mi_credits", 5}, {"drawpokerdata_mi_isbill", 0}});
       },
       false, nullptr},
      {"unknown packet", [&](C& a, C&) { Request(a, "drawpokerprv_double", 0, {}); }, false,
       "WARNING: CDrawpokerServerTable::ProcessIncommingData(), unknown packet type?"},
      {"not KCBL",
       [&](C& a, C&) {
         a.SendText(C::TABLE, "{{{ \"open");
         Turn();
       },
       false, nullptr},
  };
  for (const Case& c : cases) {
    StartTable(&chance);
    C& ann = Seated("ann", 0);
    C& bob = Seated("bob", 2);
    table->SetCredits(2, 40);
    ann.Forget();
    bob.Forget();
    c.send(ann, bob);
    EXPECT_EQ(driver->lastResult, 1) << c.name << ": " << LastError();
    EXPECT_EQ(table->Machine(2)->GetState(), CDrawpokerServerMachine::STATE_READY) << c.name;
    EXPECT_EQ(table->GetCredits(2), 40) << c.name;
    EXPECT_TRUE(vp::Broadcasts(bob, kDealFirst).empty()) << c.name;
    EXPECT_TRUE(vp::Broadcasts(bob, "drawpokerbrc_moneyinsert").empty()) << c.name;
    EXPECT_TRUE(table->db->Bookings().empty()) << c.name;
    if (c.crashes) {
      ASSERT_EQ(table->crashed.size(), 1u) << c.name;
      EXPECT_EQ(table->crashed[0].user, ann.User()) << c.name;
      EXPECT_EQ(table->crashed[0].machineState, CDrawpokerServerMachine::STATE_READY) << c.name;
    } else {
      EXPECT_TRUE(table->crashed.empty()) << c.name;
      EXPECT_EQ(table->GetUserId(0), ann.User()) << c.name;
    }
    if (c.text) {
      EXPECT_EQ(Named(LastError(), ann.User(), "ann"), c.text) << c.name;
    }
    EndTable();
  }
}

TEST_F(VpTableTest, InsertAndCashoutAreShownAsSent) {
  StartTable(&chance, 1);  // 0.50 a coin
  C& ann = Seated("ann", 0, 200.0);
  C& bob = Seated("bob", 1);
  Insert(ann, 0, 40, 1);
  auto inserts = vp::Broadcasts(bob, "drawpokerbrc_moneyinsert");
  ASSERT_EQ(inserts.size(), 1u) << LastError();
  EXPECT_EQ(inserts[0].seat, 0);
  EXPECT_EQ(inserts[0].user, static_cast<XLONG>(ann.User()));
  EXPECT_EQ(inserts[0].At("drawpokerdata_mi_credits"), 40);
  EXPECT_EQ(inserts[0].At("drawpokerdata_mi_isbill"), 1);
  EXPECT_DOUBLE_EQ(inserts[0].At("drawpokerdata_special_virtualmoney"), 200.0 - 20.0);
  EXPECT_EQ(table->GetCredits(0), 40);
  for (XLONG credits : {0, 7, 123456}) {
    Cashout(ann, 0, credits);
    EXPECT_EQ(vp::Broadcasts(bob, "drawpokerbrc_cashout").back().At("drawpokerdata_co_credits"),
              credits);
  }
  EXPECT_EQ(vp::Broadcasts(bob, "drawpokerbrc_cashout").size(), 3u);
  EXPECT_EQ(table->GetCredits(0), 40);
  EXPECT_DOUBLE_EQ(table->GetVirtualMoney(0), 180.0);
  EXPECT_TRUE(table->db->Bookings().empty());
  EXPECT_DOUBLE_EQ(CashOf(ann.User()), 200.0);
}

TEST_F(VpTableTest, BookingsFollowTheCoinValue) {
  // Coin choice 3, bet 5: 25.00 taken; a royal at five coins: 25000.00 paid.
  StartTable(&chance, 3);
  C& ann = Seated("ann", 0, 100.0);
  chance.script = Hand("Ts Js Qs Ks As");
  Deal(ann, 0, 5, 0);
  Hold(ann, 0, 31, 1);
  EXPECT_EQ(table->db->Bookings(ann.User()),
            (std::vector<std::string>{"-25.00@200", "+25000.00@201"}))
      << LastError();
  EXPECT_DOUBLE_EQ(CashOf(ann.User()), 100.0 - 25.0 + 25000.0);
  EndTable();

  // A coin choice never set: no money moves, not even the bet.
  MakeTable(&chance);
  EXPECT_EQ(table->InitTable(TABLE_ID, 0, 0, 0), 1);
  started = true;
  C& bob = Seated("bob", 1);
  Script(Hand("Ts Js Qs Ks As"));
  Deal(bob, 1, 5, 0);
  Hold(bob, 1, 31, 1);
  EXPECT_EQ(vp::Broadcasts(bob, kDealFinal).size(), 1u);
  EXPECT_TRUE(table->db->Bookings().empty());
  EXPECT_EQ(table->IsPlayerPlaying(bob.User()), 0);
}

TEST_F(VpTableTest, ABetOverTheCashIsRefusedAtTheDeal) {
  StartTable(&chance, 2);
  C& ann = Seated("ann", 0, 4.0);
  Deal(ann, 0, 5, 20);
  EXPECT_TRUE(vp::Broadcasts(ann, kDealFirst).empty());
  ASSERT_EQ(table->crashed.size(), 1u);
  EXPECT_EQ(table->crashed[0].machineState, CDrawpokerServerMachine::STATE_READY);
  EXPECT_NE(LastError().find("tried to play without money!"), std::string::npos) << LastError();
  EXPECT_TRUE(table->db->Bookings().empty());
  EXPECT_DOUBLE_EQ(CashOf(ann.User()), 4.0);
}

// A booking that does not go through: its texts, the player crashed, nothing more booked and
// no final hand shown.
TEST_F(VpTableTest, AFailedBookingShowsNoFinalHand) {
  using D = CRecordingDB;
  struct Case {
    const char* op;
    D::TFailure failure;
    std::vector<std::string> booked;
    const char* last;
  };
  const Case cases[] = {
      {"Dec",
       D::ERROR,
       {},
       "CDrawpokerServerMachine::MakeTransaction() [decusercash], db call failed and returned "
       "error:DecUserCash of user ann refused by the test"},
      {"Dec",
       D::REFUSE,
       {},
       "CDrawpokerServerMachine::MakeTransaction() [decusercash], db call returned "
       "error:DecUserCash of user ann refused by the test"},
      {"Inc",
       D::REFUSE,
       {"-1.00@200"},
       "CDrawpokerServerMachine::MakeTransaction() [incusercash], db call returned "
       "error:IncUserCash of user ann refused by the test"},
      {"Inc",
       D::ERROR,
       {"-1.00@200"},
       "CDrawpokerServerMachine::MakeTransaction() [incusercash], db call failed and returned "
       "error:IncUserCash of user ann refused by the test"},
      {"Get",
       D::ERROR,
       {},
       "CDrawpokerServerMachine::MakeTransaction() [getusercash], db call failed:GetUserCash of "
       "user ann refused by the test"},
      {"Get",
       D::REFUSE,
       {},
       "CDrawpokerServerMachine::MakeTransaction() [getusercash], db call returned "
       "error:GetUserCash of user ann refused by the test"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.op) + (c.failure == D::ERROR ? " fails" : " is refused"));
    StartTable(&chance, 2);
    C& ann = Seated("ann", 0);
    Script(Hand("8c 8d 8h 8s 2c"));
    Deal(ann, 0, 1, 10);
    table->db->failure = c.failure;
    const std::string op = c.op;
    table->db->failWhen = [op](const D::SCall& call) { return call.op == op; };
    Hold(ann, 0, 31, 1);
    EXPECT_EQ(driver->lastResult, 1);
    EXPECT_EQ(table->db->Bookings(), c.booked);
    EXPECT_TRUE(vp::Broadcasts(ann, kDealFinal).empty());
    ASSERT_EQ(table->crashed.size(), 1u);
    EXPECT_EQ(table->crashed[0].machineState, CDrawpokerServerMachine::STATE_READY);
    EXPECT_EQ(Named(LastError(), ann.User(), "ann"), c.last);
    table->db->failWhen = nullptr;
    EndTable();
  }
}

// Inserts between hands and two hundred hands on the file database: the player's money (cash
// less what sits in the machine) is the same before and after each hand, and the cash moves by
// exactly the coin value times win less bet.
TEST_F(VpTableTest, FileDatabaseHandsKeepTheMoneyWhole) {
  CMersenneRandom source(2036);
  StartTable(&source, 1);  // 0.50 a coin
  C& ann = Seated("ann", 2, 500.0);
  std::mt19937 choices(7);
  XLONG credits = 0;
  for (int hand = 0; hand < 200; ++hand) {
    if (hand % 25 == 0) {
      credits += 200;
      Insert(ann, 2, credits, hand % 50 == 0);
    }
    const XDOUBLE cashBefore = CashOf(ann.User());
    const XDOUBLE moneyBefore = table->GetVirtualMoney(2);
    ASSERT_DOUBLE_EQ(moneyBefore, cashBefore - 0.5 * credits) << hand;
    const XLONG bet = static_cast<XLONG>(choices() % 5) + 1;
    credits -= bet;
    ann.Forget();
    Deal(ann, 2, bet, credits);
    Hold(ann, 2, static_cast<XLONG>(choices() % 32), 1);
    const auto first = vp::Broadcasts(ann, kDealFirst);
    const auto final = vp::Broadcasts(ann, kDealFinal);
    ASSERT_EQ(first.size(), 1u) << hand << ": " << LastError();
    ASSERT_EQ(final.size(), 1u) << hand << ": " << LastError();
    const double won = final[0].At("drawpokerdata_deal_winamount");
    credits += static_cast<XLONG>(won);
    EXPECT_EQ(final[0].At("drawpokerdata_deal_credits"), credits) << hand;
    EXPECT_DOUBLE_EQ(CashOf(ann.User()) - cashBefore,
                     0.5 * (won - first[0].At("drawpokerdata_deal_bet")))
        << hand;
    EXPECT_DOUBLE_EQ(final[0].At("drawpokerdata_special_virtualmoney"), moneyBefore) << hand;
    EXPECT_DOUBLE_EQ(table->GetVirtualMoney(2), moneyBefore) << hand;
  }
  EXPECT_TRUE(table->crashed.empty()) << LastError();
}

TEST_F(VpTableTest, PlayingOnlyBetweenDealAndDraw) {
  StartTable(&chance, 0);
  C& ann = Seated("ann", 0);
  EXPECT_EQ(table->IsPlayerPlaying(ann.User()), 0);
  Deal(ann, 0, 4, 10);
  EXPECT_EQ(table->IsPlayerPlaying(ann.User()), 1);
  EXPECT_DOUBLE_EQ(table->GetPendingCash(ann.User()), 1.0);
  Hold(ann, 0, 0, 0);
  EXPECT_EQ(table->IsPlayerPlaying(ann.User()), 1);
  Hold(ann, 0, 0, 1);
  EXPECT_EQ(table->IsPlayerPlaying(ann.User()), 0);
  EXPECT_EQ(table->IsPlayerPlaying(ann.User() + 1), 0);
}

TEST_F(VpTableTest, OptionsChooseTheCoinValue) {
  struct Case {
    const char* options;
    XLONG count;
    XLONG choice;
    XDOUBLE value;
  };
  const Case cases[] = {
      {"Cntrl = 119, 115\n", 1, 0, 0.25},
      {"Cntrl = 119, 116\n", 1, 1, 0.5},
      {"Cntrl = 7, 1\nCntrl = 119, 117\n", 2, 2, 1.0},
      {"Cntrl = 119, 118\n", 1, 3, 5.0},
      {"Cntrl = 119, 119\n", 1, -1, 0.0},
      {"Cntrl = 120, 115\n", 1, -1, 0.0},
      {"Cntrl = 7, 1\nCntrl = 119, 118\n", 1, -1, 0.0},  // only the controls counted are read
  };
  for (const Case& c : cases) {
    StartTable(&chance, -1);
    CCommNode node;
    ASSERT_TRUE(node.RecvDocument().Import(
        ("OptionsAnswer = " + std::to_string(c.count) + "\n" + c.options).c_str()));
    node.RecvDocument().RestartMode(0);
    node.RecvDocument().MainChunk();
    node.RecvDocument().FirstItem();
    XLONG refuse = 7;
    EXPECT_EQ(CDrawpokerServerTable::ParseTableOptions(&node, c.count, refuse, table.get()), 1);
    EXPECT_EQ(refuse, 0);
    EXPECT_EQ(table->GetCoinChoice(), c.choice) << c.options;
    EXPECT_DOUBLE_EQ(table->GetCoinValue(), c.value) << c.options;
    // Only a table a player creates has a record to update.
    EXPECT_TRUE(table->db->tableUpdates.empty());
    EndTable();
  }
}

// A player creates a hosted table: his options reach the table through the creation handshake,
// its record gets the coin value, and the table has no owner.
TEST_F(VpTableTest, ACreatedTableTakesItsCoinValueFromTheCreator) {
  MakeTable(&chance).SetManagerPort(ManagerPort());
  C& ann = AddClient("ann");
  // The lobby made the table's record, without an owner, when the player asked for the table.
  obdbTable made = {TABLE_ID, 0, {}};
  XULONG code = 0;
  XLONG result = 0;
  ASSERT_TRUE(db.CreateTable(&made, 0, code, result) && result);
  table->SetCreatorId(ann.User());
  ASSERT_EQ(table->InitTable(TABLE_ID, 1, 0, 0), 1) << LastError();
  started = true;
  ann.Reserve();
  Turn();
  ann.OptionsAnswer({{7, 1}, {119, 117}});
  Turns(2);
  EXPECT_EQ(ann.LastLong(C::SLOT_ALLOC, "Options", "Answer"), 1) << LastError();
  EXPECT_EQ(table->GetCoinChoice(), 2);
  ASSERT_EQ(table->db->tableUpdates.size(), 1u);
  const XULONG expected[12] = {TABLE_ID, 0, 3, 0, 1, 1, 3, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(&table->db->tableUpdates[0], expected, sizeof(expected)), 0);
  obdbTable stored = {};
  ASSERT_TRUE(db.GetTableInfo(TABLE_ID, &stored, result) && result);
  EXPECT_EQ(std::memcmp(&stored.words, expected + 2, sizeof(stored.words)), 0);
  EXPECT_EQ(table->GetTableOwner(), 0u);
  // The creator plays at 1.00 a coin.
  ann.AllocateSlot(0);
  Turns(2);
  Script(Hand("2c 5d 9h Js Kd"));
  Deal(ann, 0, 3, 10);
  EXPECT_TRUE(table->db->Bookings().empty());
  Hold(ann, 0, 31, 1);
  EXPECT_EQ(table->db->Bookings(), std::vector<std::string>{"-3.00@200"}) << LastError();
}

// Offline the lobby's user process keeps no record of the table: a player's new table takes his
// coin value all the same, and no record is written.
TEST_F(VpTableTest, ANewTableWithoutARecordTakesItsCoinValue) {
  MakeTable(&chance);
  C& ann = AddClient("ann");
  table->SetCreatorId(ann.User());
  ASSERT_EQ(table->InitTable(TABLE_ID, 0, 0, 0), 1) << LastError();
  started = true;
  ann.Reserve();
  Turn();
  ann.OptionsAnswer({{119, 118}});
  Turns(2);
  EXPECT_EQ(ann.LastLong(C::SLOT_ALLOC, "Options", "Answer"), 1) << LastError();
  EXPECT_EQ(table->GetCoinChoice(), 3);
  EXPECT_TRUE(table->db->tableUpdates.empty());
  XLONG exists = 1;
  ASSERT_EQ(db.DoTableExists(TABLE_ID, exists), 1);
  EXPECT_EQ(exists, 0);
}

// Offline the table's id is the program's own: whatever the table file holds under it, a
// player's new table takes his coin value, he sits at it, and the file stays as it was (another
// table there, even one of nobody's, or a broken file refused the table and shut the program
// down).
TEST_F(VpTableTest, AnOfflineTableLeavesTheTableFileAlone) {
  for (const auto& [name, bytes] : TableFilesUnder(TABLE_ID)) {
    PutTableFile(bytes);
    MakeTable(&chance);
    C& ann = AddClient("ann");
    table->SetCreatorId(ann.User());
    ASSERT_EQ(table->InitTable(TABLE_ID, 0, 0, 0), 1) << name << ": " << LastError();
    started = true;
    ann.Reserve();
    Turn();
    ann.OptionsAnswer({{119, 118}});
    Turns(2);
    EXPECT_EQ(ann.LastLong(C::SLOT_ALLOC, "Options", "Answer"), 1) << name << ": " << LastError();
    EXPECT_EQ(table->GetCoinChoice(), 3) << name;
    ann.AllocateSlot(0);
    Turns(2);
    EXPECT_EQ(table->GetUserId(0), ann.User()) << name << ": " << LastError();
    EXPECT_EQ(ReadFile("obtable.db"), bytes) << name;
    EndTable();
  }
}

// A dealt hand is stored and restored into a new table, which then draws what the first would.
TEST_F(VpTableTest, StoreAndRestoreADealtHand) {
  const std::vector<XULONG> script = Hand("2c 7d 9h Js Kd", "3c 4c 6c Ad");
  StartTable(&chance, 2);
  C& ann = Seated("ann", 1);
  table->SetCredits(1, 33);
  chance.script = script;
  Deal(ann, 1, 3, 30);
  ASSERT_EQ(table->Machine(1)->GetState(), CDrawpokerServerMachine::STATE_DEALT);
  ASSERT_EQ(table->InitVarStore(CVarStore::SIZE), 1);
  ASSERT_EQ(table->StoreVariables(), 1) << LastError();
  const std::string stored(reinterpret_cast<const char*>(table->GetVarStore().Data()),
                           table->GetVarStore().Used());
  // Where the fields sit: machine 1's block, then the table's coin choice and seats.
  ASSERT_EQ(table->InitVarStore(CVarStore::SIZE), 1);
  table->Machine(0)->SaveMachine();
  const size_t block0 = table->GetVarStore().Used();
  table->Machine(1)->SaveMachine();
  const size_t block1 = table->GetVarStore().Used();
  const size_t tablePart = stored.size() - 4 - 4 * 12;

  auto restore = [&](const std::string& bytes) {
    EndTable();
    vp::CTestVpTable& fresh = MakeTable(&chance);
    EXPECT_EQ(fresh.InitTable(TABLE_ID, 0, 0, 0), 1);
    started = true;
    EXPECT_EQ(fresh.InitVarStore(CVarStore::SIZE), 1);
    EXPECT_EQ(fresh.GetVarStore().Load(bytes.data(), static_cast<XULONG>(bytes.size())), 1);
    return fresh.RestoreVariables();
  };
  ASSERT_EQ(restore(stored), 1) << LastError();
  CDrawpokerServerMachine* m = table->Machine(1);
  EXPECT_EQ(m->GetState(), CDrawpokerServerMachine::STATE_DEALT);
  EXPECT_EQ(m->GetBet(), 3);
  EXPECT_EQ(m->GetCredits(), 30);
  EXPECT_EQ(table->GetCredits(1), 33);
  EXPECT_EQ(table->GetCoinChoice(), 2);
  // The draw the first table would have made: the script goes on where the deal left it.
  ASSERT_EQ(m->DealFinal(4 + 2), 1) << LastError();
  std::vector<XLONG> after;
  for (XLONG i = 0; i < 5; ++i) after.push_back(m->GetCard(i));
  EXPECT_EQ(after, vp::CardNumbers("3c 4c 9h Js 6c"));

  auto patchLong = [&](size_t at, XLONG value) {
    std::string bytes = stored;
    std::memcpy(bytes.data() + at, &value, 4);
    return bytes;
  };
  auto patchDouble = [&](size_t at, XDOUBLE value) {
    std::string bytes = stored;
    std::memcpy(bytes.data() + at, &value, 8);
    return bytes;
  };
  const size_t cards = block1 - 24, hold = block1 - 4;
  struct Corrupt {
    const char* name;
    std::string bytes;
  };
  const Corrupt corrupt[] = {
      {"credits -1", patchLong(block0 + 0, -1)},
      {"state 3", patchLong(block0 + 4, 3)},
      {"state -1", patchLong(block0 + 4, -1)},
      {"bet 6", patchLong(block0 + 8, 6)},
      {"bet -1", patchLong(block0 + 8, -1)},
      {"card 52", patchLong(cards + 8, 52)},
      {"card -2", patchLong(cards + 4, -2)},
      {"card twice", patchLong(cards + 16, vp::CardNumbers("2c")[0])},
      {"hold 32", patchLong(hold, 32)},
      {"hold -1", patchLong(hold, -1)},
      {"coin choice 4", patchLong(tablePart, 4)},
      {"coin choice -2", patchLong(tablePart, -2)},
      {"seat credits -1", patchLong(tablePart + 4 + 12, -1)},
      {"virtual money NaN",
       patchDouble(tablePart + 4 + 4, std::numeric_limits<double>::quiet_NaN())},
      {"virtual money infinite",
       patchDouble(tablePart + 4 + 12 + 4, std::numeric_limits<double>::infinity())},
  };
  for (const Corrupt& c : corrupt) {
    xGetErrorObject()->Clear();
    EXPECT_EQ(restore(c.bytes), 0) << c.name;
    EXPECT_NE(LastError(), "") << c.name;
  }
}

// Hosted tables draw from the operating system; offline tables from the seeded generator.
TEST_F(VpTableTest, HostedTablesDealApartOfflineTablesAlike) {
  // The hosted tables' manager: a stand-in that takes their two links.
  const char* src = getenv("CORVEX_TEST_SRC");
  const std::string command = "/usr/bin/python3 " + std::string(src ? src : ".") +
                              "/corvex/tests/videopoker/manager_standin.py 2";
  FILE* manager = popen(command.c_str(), "r");
  ASSERT_NE(manager, nullptr);
  char line[32] = {};
  ASSERT_NE(fgets(line, sizeof(line), manager), nullptr) << command;
  const XLONG port = static_cast<XLONG>(strtol(line, nullptr, 10));
  auto deals = [&](XLONG processId) {
    MakeTable(nullptr).SetManagerPort(port);
    StartTable(nullptr, 2, processId);
    C& ann = Seated("ann", 0);
    xSeedRandomizer(4711);
    std::vector<XLONG> cards;
    for (int hand = 0; hand < 3; ++hand) {
      ann.Forget();
      Deal(ann, 0, 1, 100);
      Hold(ann, 0, 0, 1);
      const auto first = vp::Broadcasts(ann, kDealFirst);
      EXPECT_EQ(first.size(), 1u) << LastError();
      if (first.empty()) break;
      for (XLONG c : CardsOf(first[0])) cards.push_back(c);
    }
    EndTable();
    return cards;
  };
  const auto offline1 = deals(0), offline2 = deals(0);
  EXPECT_EQ(offline1.size(), 15u);
  EXPECT_EQ(offline1, offline2);
  const auto hosted1 = deals(1), hosted2 = deals(1);
  EXPECT_EQ(hosted1.size(), 15u);
  EXPECT_NE(hosted1, hosted2);
  EXPECT_NE(hosted1, offline1);
  EXPECT_EQ(pclose(manager), 0);
}

TEST_F(VpTableTest, TheTableStaysInPlay) {
  StartTable(&chance, 3);
  C& ann = Seated("ann", 0);
  EXPECT_EQ(table->GetServerState(), CServerTableBase::STATE_GAME);
  EXPECT_EQ(ann.LastLong(C::TABLE, "ChangeClientState", nullptr), 4);
  EXPECT_EQ(table->GetBetFlag(0), 1);
  EXPECT_EQ(table->Seat(0)->playing, 1);
  // Its "GameSpec" settings packet names the coin choice.
  ann.Forget();
  table->TrigSendGameSpecData();
  Turns(2);
  EXPECT_EQ(ann.LastLong(C::PLAYER, "drawpokergamespec_coinval", nullptr), 3) << LastError();
  // A player who leaves empties his machine.
  Deal(ann, 0, 1, 10);
  ann.DeAllocateSlot(0);
  Turns(2);
  EXPECT_EQ(table->Machine(0)->GetState(), CDrawpokerServerMachine::STATE_NO_PLAYER);
  EXPECT_EQ(table->Machine(0)->GetBet(), 0);
  EXPECT_EQ(table->GetServerState(), CServerTableBase::STATE_GAME);
}

// Each allocation of the set-up can fail: the table reports it and frees what it made.
TEST_F(VpTableTest, ASetUpThatRunsOutOfMemoryEndsCleanly) {
  std::multiset<std::string> texts;
  for (XLONG n = 1;; ++n) {
    ASSERT_LT(n, 100);
    MakeTable(&chance);
    xTestFailTableAllocAt(n);
    const XLONG ok = table->InitTable(TABLE_ID, 0, 0, 0);
    xTestFailTableAllocAt(0);
    started = true;
    if (ok) break;
    texts.insert(LastError());
    EndTable();
  }
  // The evaluator, the machine array, and each machine with its deck.
  EXPECT_EQ(texts.count("CTableBase::InitTable: Init failed: CServerTableBase::Init: ServerInit "
                        "failed"),
            2u + 2u * CDrawpokerServerTable::NUM_SEATS);
  C& ann = Seated("ann", 0);
  chance.script = Hand("2c 5d 9h Js Kd");
  Deal(ann, 0, 1, 10);
  EXPECT_EQ(vp::Broadcasts(ann, kDealFirst).size(), 1u) << LastError();
}
