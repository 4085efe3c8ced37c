// The chat from end to end: two clients against the Python stand-in chat server, one of them
// under the table's chat window that the player types into.
#include <fstream>
#include <sstream>

#include "corvex/tests/client/chat_e2e.h"

namespace {

using ChatEndToEndTest = ChatEndToEnd;

TEST_F(ChatEndToEndTest, LinesUsersAndChannelsTravelBetweenTwoClients) {
  StartBoth();
  // A line the player types under B reaches A; A's line shows in B's rows.
  Type("hi");
  ASSERT_TRUE(TurnUntil([&] { return Has(aLines, "<bob> hi"); })) << LastError();
  ASSERT_EQ(a->SendLine("hello", 0), 1);
  ASSERT_TRUE(TurnUntil([&] { return Has(bLines, "<ann> hello"); }));
  EXPECT_EQ(Rows()[0], "ann:hello");
  EXPECT_EQ(Rows()[1], "bob:hi");

  // B joins its table's channel as a plug-in does: A sees it leave and no longer gets its lines.
  ASSERT_EQ(b->JoinChannel("1003"), 1);
  ASSERT_TRUE(TurnUntil([&] { return !AListsBob("Lobby"); }));
  EXPECT_EQ(aUsers, (std::vector<std::string>{"ann<de<Lobby"}));
  ASSERT_EQ(b->SendLine("at the table", 0), 1);
  ASSERT_TRUE(TurnUntil([&] { return Has(bLines, "<bob> at the table"); }));
  ASSERT_EQ(a->SendLine("anyone?", 0), 1);
  ASSERT_TRUE(TurnUntil([&] { return Has(aLines, "<ann> anyone?"); }));
  EXPECT_FALSE(Has(aLines, "<bob> at the table"));
  EXPECT_FALSE(Has(bLines, "<ann> anyone?"));

  // Back in the lobby after the game; A's list follows, and A's ignore drops only bob's lines.
  ASSERT_EQ(b->JoinChannel("Lobby"), 1);
  ASSERT_TRUE(TurnUntil([&] { return AListsBob("Lobby"); }));
  EXPECT_EQ(aUsers, (std::vector<std::string>{"ann<de<Lobby", "bob<xy<Lobby"}));
  ASSERT_EQ(a->Ignore("bob"), 1);
  ASSERT_EQ(b->SendLine("still here", 0), 1);
  ASSERT_TRUE(TurnUntil([&] { return Has(bLines, "<bob> still here"); }));
  ASSERT_EQ(a->SendLine("quiet now", 0), 1);
  ASSERT_TRUE(TurnUntil([&] { return Has(bLines, "<ann> quiet now"); }));
  ASSERT_TRUE(TurnUntil([&] { return Has(aLines, "<ann> quiet now"); }));
  EXPECT_FALSE(Has(aLines, "<bob> still here"));

  // The server saw each connect with both names.
  std::ifstream connects("connects.txt");
  std::stringstream text;
  text << connects.rdbuf();
  EXPECT_EQ(text.str(), "/connect \"ann\" \"de\"\n/connect \"bob\" \"xy\"\n");
}

}  // namespace
