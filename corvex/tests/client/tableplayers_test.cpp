// The table selection window's player list from the chat's user entries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "std/main/tableplayers.h"

namespace {

constexpr XULONG kBase = 10240000;

std::vector<std::pair<std::string, XLONG>> List(const std::vector<std::string>& entries,
                                                const char* channel = "Blackjack") {
  std::vector<const char*> users;
  for (const std::string& e : entries) users.push_back(e.c_str());
  std::vector<std::pair<std::string, XLONG>> out;
  for (const TTablePlayer& p : BuildTablePlayers(users, channel, kBase))
    out.emplace_back(p.name, p.table);
  return out;
}

}  // namespace

TEST(TablePlayersTest, EntriesAreReadCutAndSortedByTable) {
  using L = std::vector<std::pair<std::string, XLONG>>;
  struct TCase {
    std::vector<std::string> entries;
    L expected;
  };
  const std::string longName(25, 'a');
  const TCase cases[] = {
      // The channel's prefix is table 0; a table id gives its number.
      {{"ann<x<Blackjack", "bob<x<10240007", "cy<x<BlackjackLobby"},
       {{"ann", 0}, {"cy", 0}, {"bob", 7}}},
      // Ids outside base + 1 to 999 and other places are left out.
      {{"a<x<10240000", "b<x<10241000", "c<x<10240999", "d<x<10239999", "e<x<Lobby", "f<x<",
        "g<x<-10240001", "h<x<99999999999999999999"},
       {{"c", 999}}},
      // An entry without its second "<" has no place; "12abc"-like ids read their digits.
      {{"a<x", "b", "c<<10240005xyz"}, {{"c", 5}}},
      // Names are cut at 19 characters.
      {{longName + "<x<10240002"}, {{std::string(19, 'a'), 2}}},
      // One table keeps its users' order.
      {{"z<x<10240003", "y<x<10240001", "x<x<10240003", "w<x<Blackjack", "v<x<10240001"},
       {{"w", 0}, {"y", 1}, {"v", 1}, {"z", 3}, {"x", 3}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.entries.front());
    EXPECT_EQ(List(c.entries), c.expected);
  }
  // Without a channel name nobody is at table 0 by his place.
  EXPECT_EQ(List({"ann<x<Blackjack"}, ""), L{});
  // Places are cut at 49 characters before they are read.
  EXPECT_EQ(List({"ann<x<" + std::string(49, '0') + "10240001"}), L{});
}

TEST(TablePlayersTest, TwoThousandUsersComeInOrder) {
  std::vector<std::string> entries;
  for (int i = 0; i < 2000; i++)
    entries.push_back("u" + std::to_string(i) + "<m<" + std::to_string(kBase + 1 + (i * 7919) % 50));
  const auto list = List(entries);
  ASSERT_EQ(list.size(), 2000u);
  for (size_t i = 1; i < list.size(); i++) {
    ASSERT_LE(list[i - 1].second, list[i].second) << i;
    if (list[i - 1].second == list[i].second) {
      ASSERT_LT(std::stoi(list[i - 1].first.substr(1)), std::stoi(list[i].first.substr(1))) << i;
    }
  }
}
