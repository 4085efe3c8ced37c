// The arguments the lobby hands a game's xMain, as a table of the lobby's situations.
#include <gtest/gtest.h>

#include "std/main/gamelaunch.h"

namespace {

// Stand-ins the builder only passes on.
CChatClient* const kChat = reinterpret_cast<CChatClient*>(0x1000);
CCommRemoteClient* const kLink = reinterpret_cast<CCommRemoteClient*>(0x2000);
CSound* const kSound = reinterpret_cast<CSound*>(0x3000);

}  // namespace

TEST(GameLaunchArgs, EachSituationGivesThePartsFlagsTableAndPeers) {
  TServerMessage record{};
  struct Case {
    const char* what;
    XLONG online, creator, reconnect, commLog;
    XULONG flags, table;
    bool peers;  // chat and link passed on
    XULONG joined = 417;
  };
  const Case cases[] = {
      // Offline the game gets the table the player opened, so its panel names that table.
      {"offline", 0, 0, 0, 0, 2, 417, false},
      {"offline with the comm log", 0, 0, 0, 1, 6, 417, false},
      {"offline without a table opened", 0, 0, 0, 0, 2, 3, false, 0},
      // Offline the player always creates; what the lobby says of creation and reconnects does
      // not count there.
      {"offline after a reconnect", 0, 0, 1, 0, 2, 417, false},
      {"online creator", 1, 1, 0, 0, 3, 417, true},
      {"online joiner", 1, 0, 0, 0, 1, 417, true},
      {"online resumed, not the creator", 1, 0, 1, 0, 9, 417, true},
      {"online resumed creator with the comm log", 1, 1, 1, 1, 15, 417, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TLaunchState lobby;
    lobby.online = c.online;
    lobby.creator = c.creator;
    lobby.reconnect = c.reconnect;
    lobby.commLog = c.commLog;
    lobby.joinedTable = c.joined;
    lobby.userId = 111111;
    lobby.userName = "ann";
    lobby.chat = kChat;
    lobby.link = kLink;
    lobby.sound = kSound;
    lobby.serverMessage = &record;
    const TGameArgs a = xBuildGameArgs(lobby);
    EXPECT_EQ(a.flags, c.flags);
    EXPECT_EQ(a.tableId, c.table);
    EXPECT_EQ(a.chat, c.peers ? kChat : nullptr);
    EXPECT_EQ(a.hostLink, c.peers ? kLink : nullptr);
    EXPECT_EQ(a.userId, 111111u);
    EXPECT_STREQ(a.userName, "ann");
    EXPECT_EQ(a.sound, kSound);
    EXPECT_EQ(a.serverMessage, &record);
  }
}
