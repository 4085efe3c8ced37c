// What the blackjack client table refuses from the wire: each index or amount out of its range
// ends the game with a text that names the item and its value. A scripted server speaks to the
// client table on the table's nodes.
#include <cmath>

#include "corvex/tests/blackjack/bj_client_fixture.h"
#include "std/table/testing/client_harness.h"

namespace {

using SV = CScriptedServer;

// One message the client table must refuse. The table node first gets "ChangeGameState =
// gameState" so the client is in the state where it reads the message. A named text of "" would
// always pass the check, because find("") returns 0.
struct WireCase {
  const char* what;
  XLONG gameState;
  std::string text;   // on the table node; "@" stands for the user id
  const char* named;  // in the last error; "" when only the failure counts
};

}  // namespace

// Join goes through JoinScripted, so each case gets a new client table and scripted server on the
// "MTWENTYONE" game.
class BlackJackWireTest : public ScriptedClientTest<BlackJackClientTest> {
protected:
  // A client table joined to a scripted server.
  void Join() { JoinScripted("MTWENTYONE", 2); }
};

TEST_F(BlackJackWireTest, EachValueOutOfItsRangeEndsTheGameNamingItsItem) {
  // In the time-out case the expected text shows 2147484 printed with six significant digits, as
  // 2.14748e+06, so the client formats that value as a floating number.
  const WireCase cases[] = {
      {"card", 2, "{ = PlayerData, Card, @, 2\nCard = 52\nSplit = 0\n}\n", "Card 52"},
      {"negative card", 2, "{ = PlayerData, Card, @, 2\nCard = -1\nSplit = 0\n}\n", "Card -1"},
      {"split", 2, "{ = PlayerData, Card, @, 2\nCard = 5\nSplit = 3\n}\n", "Split 3"},
      {"dealer card", 2, "DealerCard = 60\n", "DealerCard 60"},
      {"turn split", 4, "{ = PlayerData, Turn, @, 1\nSplit = -1\n}\n", "Split -1"},
      {"scan", 13, "ScanCard = -2\n", "ScanCard -2"},
      {"time-out", 10, "Command = PlayerTimeOut\nTimeOut = 2147484\nServerTime = 0\n",
       "TimeOut 2.14748e+06"},
      {"negative time-out", 10, "Command = PlayerTimeOut\nTimeOut = -1\nServerTime = 0\n",
       "TimeOut -1"},
      {"win", 6,
       "{ = PlayerData, TwentyonePlayerWin, @, 2\nWinAmount = -5\nWinCondition = 1\nBet = 5\n"
       "BetHand2 = 0\nSplit = 0\n}\n",
       "WinAmount -5"},
      {"bet", 6,
       "{ = PlayerData, TwentyonePlayerWin, @, 2\nWinAmount = 5\nWinCondition = 1\nBet = -5\n"
       "BetHand2 = 0\nSplit = 0\n}\n",
       "Bet -5"},
      {"second bet", 7,
       "{ = PlayerData, TwentyonePlayerWin, @, 2\nWinAmount = 5\nWinCondition = 1\nBet = 5\n"
       "BetHand2 = -1\nSplit = 0\n}\n",
       "BetHand2 -1"},
      {"insurance slot", 11, "Slot = 5\nInsurance = 1\n", "Slot 5"},
      {"insurance win", 12,
       "{ = PlayerData, TwentyoneInsuranceWin, @, 2\nWinAmount = -1\n}\nPays = 0\n",
       "WinAmount -1"},
      {"hidden card", 12, "Pays = 1\nCard = 99\n", "Card 99"},
  };
  // Each case joins afresh and ends by exiting the table and dropping the client before the
  // server, so nothing a refused message left behind reaches the next case.
  for (const WireCase& c : cases) {
    SCOPED_TRACE(c.what);
    Join();
    // The state change is sent before the message, because the same document is read for other
    // items in other states.
    ASSERT_EQ(scripted->Send(SV::TABLE, "ChangeGameState = " + std::to_string(c.gameState) + "\n"),
              1);
    // WithUser puts the client's own user id where "@" stands, so each PlayerData block is
    // addressed to this client.
    ASSERT_EQ(scripted->Send(SV::TABLE, WithUser(c.text, user)), 1);
    // The fuzz target's form: the game state, the seats held, the document.
    CorvexFuzzSeed("blackjack_client",
                   std::string(1, char(c.gameState - 1)) + char(4) + WithUser(c.text, 41));
    // A message the client accepts leaves Fails false, and the test reports it as "taken".
    EXPECT_TRUE(Fails()) << "taken";
    EXPECT_NE(LastError().find(c.named), std::string::npos) << LastError();
    client->ExitTable();
    client.reset();
    scripted.reset();
  }
}

// Three pairs are refused: a negative minimum, a minimum above the maximum, and a negative
// maximum. After each refusal the limits stay at 5 and 500.
TEST_F(BlackJackWireTest, LimitsThatAreNoLimitsAreRefused) {
  for (const char* limits : {"MinTable = -1\nMaxTable = 5\n", "MinTable = 10\nMaxTable = 5\n",
                             "MinTable = 1\nMaxTable = -3\n"}) {
    SCOPED_TRACE(limits);
    Join();
    ASSERT_EQ(scripted->Send(SV::PLAYER, std::string("GameSpec\nmaxIdle = 5\n") + limits), 1);
    EXPECT_TRUE(Fails());
    EXPECT_EQ(client->GetMinTable(), 5.0);
    EXPECT_EQ(client->GetMaxTable(), 500.0);
    client->ExitTable();
    client.reset();
    scripted.reset();
  }
  // A sound pair is taken.
  Join();
  // A pair with the minimum below the maximum, 25 and 1000, replaces the 5 and 500 still held
  // before any pair is taken.
  ASSERT_EQ(scripted->Send(SV::PLAYER, "GameSpec\nmaxIdle = 5\nMinTable = 25\nMaxTable = 1000\n"),
            1);
  EXPECT_FALSE(Fails(20)) << LastError();
  EXPECT_EQ(client->GetMinTable(), 25.0);
  EXPECT_EQ(client->GetMaxTable(), 1000.0);
}

// Each later case changes one condition of the first case, so the test shows that all three are
// needed to end the game.
TEST_F(BlackJackWireTest, ADecisionTimeUnderFiveSecondsEndsOnlyAnOnlineGameInTheOwnTurn) {
  struct Case {
    const char* what;
    XLONG online, seconds, ownTurn;
    bool ends;
  };
  const Case cases[] = {
      {"online, 4 s, own turn", 1, 4, 1, true},
      {"online, 6 s, own turn", 1, 6, 1, false},
      {"offline, 4 s, own turn", 0, 4, 1, false},
      {"online, 4 s, another's turn", 1, 4, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The client is built here rather than through Join, because InitTable must get the case's
    // online flag.
    client = std::make_unique<CBlackJackClientTable>();
    client->SetUserId(user);
    scripted = std::make_unique<SV>("MTWENTYONE", TABLE_ID, user);
    ASSERT_EQ(client->InitTable(TABLE_ID, c.online, 0, 0), 1) << LastError();
    ASSERT_NO_FATAL_FAILURE(Handshake(4));
    ASSERT_EQ(client->AllocateSlot(2, user), 1);
    // Any id other than the client's own will do for the other player, and user + 1 is one.
    const XULONG turnUser = c.ownTurn ? user : user + 1;
    if (!c.ownTurn) {
      // The other player gets slot 3, so the Turn block names a seated player.
      ASSERT_EQ(client->AllocateSlot(3, turnUser), 1);
    }
    // State 4 takes the Turn block and state 10 takes the time-out, the same states the wire cases
    // use for these messages.
    scripted->Send(SV::TABLE, "ChangeGameState = 4\n");
    scripted->Send(SV::TABLE, "{ = PlayerData, Turn, " + std::to_string(turnUser) + ", " +
                                  (c.ownTurn ? "2" : "3") + "\nSplit = 0\n}\n");
    scripted->Send(SV::TABLE, "ChangeGameState = 10\n");
    // ServerTime is set to the current xGetTime, so only the TimeOut seconds decide the outcome.
    scripted->Send(SV::TABLE, "Command = PlayerTimeOut\nTimeOut = " + std::to_string(c.seconds) +
                                  "\nServerTime = " + std::to_string(xGetTime()) + "\n");
    EXPECT_EQ(Fails(60), c.ends) << LastError();
    if (c.ends) {
      EXPECT_EQ(LastError(),
                "CBlackJackClientTable::GameHandler: Time Out Time too low... Crashing");
    }
    client->ExitTable();
    client.reset();
    scripted.reset();
  }
}
