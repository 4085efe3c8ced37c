// What the roulette client table reads from the table node: the other seats' bets in both forms
// from the real server player, and spin packets, whole or broken, each broken one refused with
// its own text.
#include "corvex/tests/roulette/wheel_client_fixture.h"

namespace {

// Puts KCBL text on the table node as the server table sends it, and lets the client table's
// base look at it first, as each turn of its handler does before the game reads.
void ServerSends(CRouletteServerTable& server, CRouletteClientTable& client,
                 const std::string& text) {
  CCommNode* node = server.GetTableNode();
  ASSERT_EQ(node->SendInit(), 1);
  ASSERT_EQ(node->SendPacket(text.data(), static_cast<XULONG>(text.size())), 1);
  for (int i = 0; i < 3; i++) xHandler();
  CCommNode* mine = client.GetTableNode();
  ASSERT_EQ(mine->SnoopIsDataAvailable(), 1);
  ASSERT_EQ(mine->SnoopRecvKCBLPacket(), 1);
  mine->SnoopFreeKCBL();
}

// A spin packet as the server writes it, with the items given ("" leaves one out); the win and
// the number as text, so that they may be anything.
std::string Spin(const char* win, const std::string& table, const char* tableLen,
                 const char* number) {
  CKCBL doc;
  CTableBase::SendEnterPlayerData(&doc, "WheelPlayerSpin", 77, 1);
  if (!table.empty()) doc.NewItem("Table", KSTRING, table.c_str(), KEND);
  CTableBase::SendExitPlayerData(&doc);
  std::string text = TestKcblText(doc);
  // The numbers go in as written.
  std::string items;
  if (*win) items += std::string("WinAmount = ") + win + "\n";
  if (*tableLen) items += std::string("TableLen = ") + tableLen + "\n";
  text.insert(text.find('\n') + 1, items);
  if (*number) text += std::string("Number = ") + number + "\n";
  return text;
}

}  // namespace

class WheelPacketTest : public WheelClientTest {
protected:
  // Joined, with every packet of the joining read.
  bool Joined() {
    return LoopUntil([&] {
      return client->IsJoined() && client->GetTableNode()->NumRecvQuePackets() == 0;
    });
  }
};

TEST_F(WheelPacketTest, AnotherSeatsBetsInSpotAndTableFormReachItsRecord) {
  StartAndSit(0);
  constexpr XULONG kBob = 990;
  ASSERT_EQ(server->AllocateSlot(2, kBob), 1);
  CRouletteServerPlayer* bob = server->Player(2);
  // One spot: its amount stands, the total follows, the chip sound plays.
  bob->GetBets()[kSeventeen] = 25;
  client->played.clear();
  ASSERT_EQ(bob->SendTableToPlayers(1, 1, kSeventeen), 1) << LastError();
  ASSERT_TRUE(LoopUntil([&] { return client->SeatRecord(2).bets[kSeventeen] == 25; }));
  EXPECT_EQ(client->SeatRecord(2).betTotal, 25);
  EXPECT_EQ(client->played, std::vector<XLONG>{CRouletteClientTable::SAMPLE_CHIP});
  // The whole table replaces the seat's bets; the winning table's stake is not counted from it.
  bob->GetBets()[kSeventeen] = 0;
  bob->GetBets()[kRed] = 40;
  bob->GetBets()[kTrio] = 2.5;
  ASSERT_EQ(bob->SendTableToPlayers(1, 1), 1) << LastError();
  ASSERT_TRUE(LoopUntil([&] { return client->SeatRecord(2).bets[kRed] == 40; }));
  EXPECT_EQ(client->SeatRecord(2).bets[kSeventeen], 0);
  EXPECT_EQ(client->SeatRecord(2).bets[kTrio], 2.5);
  EXPECT_EQ(client->SeatRecord(2).betTotal, 42.5);
  EXPECT_EQ(client->SeatRecord(2).countedStake, 0);
  // The player's own seat is his to change: the server's word on it outside a replay is not taken.
  server->Player(0)->GetBets()[kRed] = 15;
  ASSERT_EQ(server->Player(0)->SendTableToPlayers(1, 1, kRed), 1);
  for (int i = 0; i < 5; i++) Loop();
  EXPECT_EQ(client->SeatRecord(0).bets[kRed], 0);
}

TEST_F(WheelPacketTest, ASpotOrAmountNoBetCanHaveIsAChunkThatCannotBeRead) {
  struct Case {
    const char* item;
  } cases[] = {{"index = 31, 5.0"},      {"index = 193, 5.0"},  {"index = 94, -5.0"},
               {"index = 94, 4096.0"},   {"index = 94, nan"},   {"index = 94, inf"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    Start();
    ASSERT_TRUE(Joined()) << LastError();
    const std::string text =
        std::string("{ = PlayerData, WheelPlayerTableInfo, 990, 2\nSuccessFlag = 1\n") + c.item +
        "\n}\n";
    ServerSends(*server, *client, text);
    CorvexFuzzSeed("wheel_client", std::string(1, char(0)) + char(0) + text);
    EXPECT_EQ(client->RecvTableInfo(), 0);
    EXPECT_EQ(client->SeatRecord(2).betTotal, 0);
    EndTables();
  }
}

TEST_F(WheelPacketTest, BrokenSpinPacketsAreRefusedEachWithItsText) {
  BetTable won{};
  won[kSeventeen] = 5;
  const std::string table = EncodedText(won);
  const std::string length = std::to_string(table.size());
  const std::string shortTable = TextOfFields(20, 0);
  struct Case {
    const char* what;
    std::string text;
    const char* error;  // null: read
  } cases[] = {
      {"a whole spin", Spin("180.0", table, length.c_str(), "17"), nullptr},
      {"no chunk, the number alone", "Number = 0\n", nullptr},
      {"a chunk whose user is no number", "{ = PlayerData, WheelPlayerSpin, x, 1\n}\nNumber = 3\n",
       "Wrong data! (1)"},
      {"no win", Spin("", table, length.c_str(), "17"), "Wrong data! (2)"},
      {"a negative win", Spin("-1.0", table, length.c_str(), "17"), "Wrong data! (2)"},
      {"a win that is no number", Spin("nan", table, length.c_str(), "17"), "Wrong data! (2)"},
      {"no table", Spin("1.0", "", "4", "17"), "Wrong data! (3)"},
      {"no table length", Spin("1.0", table, "", "17"), "Wrong data! (3)"},
      {"a short table", Spin("1.0", shortTable, "200", "17"),
       "CRouletteClientTable::GetSpinData: Couldn't get all bet positions"},
      {"no number", Spin("180.0", table, length.c_str(), ""), "Wrong data! (4)"},
      {"number 37", "Number = 37\n", "Wrong data! (4)"},
      {"number -1", "Number = -1\n", "Wrong data! (4)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start();
    ASSERT_TRUE(Joined()) << LastError();
    ServerSends(*server, *client, c.text);
    // The fuzz target's form: the spin, seat 1 the player's, the document.
    CorvexFuzzSeed("wheel_client", std::string(1, char(2)) + char(1) + c.text);
    const XLONG got = CRouletteClientTest::GetSpinData(*client);
    if (!c.error) {
      EXPECT_EQ(got, 1) << LastError();
    } else {
      EXPECT_EQ(got, -1);
      EXPECT_EQ(LastError(), c.error);
    }
    EndTables();
  }
  // The seat's record after a whole spin: its win, its winning table and the stake it holds.
  Start();
  ASSERT_TRUE(Joined()) << LastError();
  ServerSends(*server, *client, cases[0].text);
  ASSERT_EQ(CRouletteClientTest::GetSpinData(*client), 1);
  EXPECT_EQ(client->GetNumber(), 17);
  EXPECT_EQ(client->SeatRecord(1).win, 180);
  EXPECT_EQ(client->SeatRecord(1).winningTable[kSeventeen], 5);
  EXPECT_EQ(client->SeatRecord(1).countedStake, 5);
  // The game handler ends the game on a broken one.
  ServerSends(*server, *client, "Number = 40\n");
  EXPECT_EQ(client->GameHandler(), 0);
  EXPECT_EQ(LastError(), "Can't get spin data");
}
