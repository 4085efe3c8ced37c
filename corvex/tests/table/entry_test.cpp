// The plug-in entry's run (what every game's xMain does) over the null game's two tables, made
// by the entry itself: what each table is handed, the frame loop's ends and the teardown.
#include <filesystem>

#include "corvex/tests/table/entry_games.h"
#include "corvex/tests/table/offline_fixture.h"
#include "std/drawpoker/drawpokerentry.h"
#include "std/main/chatclient.h"
#include "std/reels/slotentry.h"

namespace {

// Alias for the one global record that CEntryClient and CEntryServer write into as they are made,
// run and destroyed; because every test shares it, it must be reset before each run or counts from
// an earlier run would leak into the next.
TEntryRecord& rec = entryRecord;

class EntryTest : public OfflineTest {
protected:
  void SetUp() override {
    OfflineTest::SetUp();
    // Fresh record with zero counters and the null chat sentinel, then the fixture's options
    // script, which each CEntryClient copies into its options file when constructed.
    rec = TEntryRecord{};
    rec.options = options;
  }
  // Shorthand over kEntryGame: strict nonzero turns on plainFailures, otherwise the rules keep
  // their defaults.
  XLONG Run(XULONG flags, CChatClient* chat = nullptr, CCommRemoteClient* link = nullptr,
            XLONG strict = 0) {
    TTableEntryRules rules;
    rules.plainFailures = strict != 0;
    return Run(kEntryGame, rules, flags, chat, link);
  }
  XLONG Run(const TTableGame& game, const TTableEntryRules& rules, XULONG flags,
            CChatClient* chat = nullptr, CCommRemoteClient* link = nullptr) {
    // Value-initialised so the fields not set here (the sound among them) reach the entry as zero
    // or null.
    TGameArgs a{};
    a.userId = user;
    a.tableId = 3;
    a.chat = chat;
    a.hostLink = link;
    a.userName = "ann";
    a.serverMessage = &message;
    a.flags = flags;
    return xRunTableEntry(game, a, rules);
  }
  TServerMessage message{};
};

TEST_F(EntryTest, TheCreatorPlaysTwoRoundsOfflineAndLeaves) {
  // The server books 12.5 for this user each round; the player bets 5 a round and leaves after the
  // server has booked two, so cash ends at 5000 + 2 × 12.5 = 5025.
  rec.results[user] = 12.5;
  rec.bet = 5.0;
  rec.rounds = 2;
  // Queues the OK press on the creation dialog so the creator's options handshake completes and
  // the server can start rounds.
  ClickOptions({CClientCreateTable::BUTTON_OK});
  EXPECT_EQ(Run(XGAME_CREATOR), 1) << LastError();
  EXPECT_TRUE(player.steps.empty());
  EXPECT_EQ(rec.creatorAtInit, user);
  EXPECT_EQ(rec.flipAtInit, 1);
  // chatAtInit starts as the non-null sentinel 1, so null here proves ClientInit ran and was
  // handed no chat.
  EXPECT_EQ(rec.chatAtInit, nullptr);
  EXPECT_EQ(rec.clients, 1);
  EXPECT_EQ(rec.clientsGone, 1);
  EXPECT_EQ(rec.servers, 1);
  EXPECT_EQ(rec.serversGone, 1);
  EXPECT_EQ(screen->flipEnabled, 1);
  XDOUBLE cash = 0;
  XLONG result = 0;
  ASSERT_EQ(db.GetUserCash(user, cash, result), 1);
  EXPECT_EQ(cash, 5000.0 + 2 * 12.5);
}

TEST_F(EntryTest, AServerThatEndsEndsTheGameNormallyAfterRunningEveryTurn) {
  // Nobody answers the creator's options: the server gives up at its creation limit.
  EXPECT_EQ(Run(XGAME_CREATOR), 1);
  EXPECT_EQ(LastError(),
            "CServerTableBase::ServerHandler: Going down since client timed out when creating "
            "table");
  EXPECT_EQ(rec.creatorAtInit, user);
  // One server turn for each of the client's, and the server's last one that ended the loop.
  EXPECT_EQ(static_cast<XLONG>(rec.serverTurns.size()), rec.clientTurns + 1);
  // Thousands of turns show the loop kept going until the server's creation limit, not ending
  // early.
  EXPECT_GT(rec.clientTurns, 5000);
  EXPECT_EQ(rec.clientsGone, 1);
  EXPECT_EQ(rec.serversGone, 1);
}

TEST_F(EntryTest, AClientDoneOnItsFirstTurnEndsWithOneAfterBothTablesAreGone) {
  struct Case {
    XULONG flags;
    bool logs;  // the comm nodes keep their logs
  };
  // The second case adds XGAME_COMMLOG; the log is removed first so its existence reflects only
  // this run.
  for (const Case& c : {Case{XGAME_CREATOR, false}, Case{XGAME_CREATOR | XGAME_COMMLOG, true}}) {
    SCOPED_TRACE(c.flags);
    rec = TEntryRecord{};
    rec.options = options;
    rec.doneAtTurn = 1;
    std::filesystem::remove("commnode.log");
    EXPECT_EQ(Run(c.flags), 1) << LastError();
    EXPECT_EQ(rec.clientTurns, 1);
    EXPECT_EQ(rec.serverTurns.size(), 1u);
    EXPECT_EQ(rec.clientsGone, 1);
    EXPECT_EQ(rec.serversGone, 1);
    EXPECT_EQ(std::filesystem::exists("commnode.log"), c.logs);
  }
}

// Strict runs: the server table ending counts as failure, a done client's value is returned, and a
// failing client returns 0 without a box to click.
TEST_F(EntryTest, PlainFailuresEndOnEitherTablesFailureWithZeroAndReturnIsDonesValue) {
  struct Case {
    const char* what;
    XLONG doneAt, doneValue, failMoney;
    bool sit;
    XLONG result;
  } cases[] = {
      {"the server table ends: a failure, not a normal end", 0, 1, 0, false, 0},
      {"the client is done: its value is the result", 1, 7, 0, false, 7},
      {"the client table fails: 0 at once, no box waiting for a click", 0, 1, 1, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rec = TEntryRecord{};
    rec.options = options;
    rec.doneAtTurn = c.doneAt;
    rec.doneValue = c.doneValue;
    rec.failMoney = c.failMoney;
    // Failing on a seat's money needs the player to sit, so a bet and an answered options dialog
    // are set up.
    if (c.sit) {
      rec.bet = 5.0;
      ClickOptions({CClientCreateTable::BUTTON_OK});
    }
    EXPECT_EQ(Run(XGAME_CREATOR, nullptr, nullptr, 1), c.result);
    EXPECT_EQ(rec.clientsGone, 1);
    EXPECT_EQ(rec.serversGone, 1);
  }
}

TEST_F(EntryTest, OnlineWithoutALinkFailsBeforeTheLoopAndTheChatFollowsTheReconnectFlag) {
  struct Case {
    XULONG flags;
    XLONG result;
    bool chatReachesTable;
    // Chat arrives unless XGAME_RECONNECT is set; the one queued line online is the table's
    // channel.
    size_t joins;  // chat lines queued: the table's channel
  };
  const Case cases[] = {
      {XGAME_ONLINE, 0, true, 1},
      {XGAME_ONLINE | XGAME_RECONNECT, 0, false, 0},
      {XGAME_CREATOR | XGAME_RECONNECT, 1, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    rec = TEntryRecord{};
    rec.options = options;
    rec.doneAtTurn = 1;
    CChatClient chat;
    rec.watchedChat = &chat;
    EXPECT_EQ(Run(c.flags, &chat), c.result) << LastError();
    EXPECT_EQ(rec.chatAtInit, c.chatReachesTable ? &chat : nullptr);
    // Counted in ClientExit, before the table's end empties the chat's lists, so the join line is
    // still visible.
    EXPECT_EQ(rec.chatLinesAtExit, static_cast<XLONG>(c.joins));
    // A joiner's table draws nothing until the loop; the screen flips again afterwards.
    EXPECT_EQ(rec.flipAtInit, (c.flags & XGAME_CREATOR) ? 1 : 0);
    EXPECT_EQ(screen->flipEnabled, 1);
    // Online the entry makes no server table; offline, creator or not, it makes one.
    EXPECT_EQ(rec.servers, (c.flags & XGAME_ONLINE) ? 0 : 1);
    EXPECT_EQ(rec.clientsGone, 1);
    EXPECT_EQ(rec.serversGone, rec.servers);
  }
}

TEST_F(EntryTest, EachFailedStepOfTheSetUpRecordsItsGamesTextAndEndsWithZeroLeavingNothing) {
  // A factory returning null stands for the client table failing to allocate.
  const TTableGame noClient = {[]() -> CClientTableBase* { return nullptr; },
                               kEntryGame.newServer};
  const TTableGame noServer = {kEntryGame.newClient,
                               []() -> CServerTableBase* { return nullptr; }};
  struct Step {
    const char* what;
    const TTableGame* game;
    bool failClientInit, failServerInit;
    XULONG flags;
    // Member pointer into TTableEntryTexts, so each step checks the text each game's own rules
    // supply.
    const char* TTableEntryTexts::* text;
    XLONG clients, servers;  // tables made (each must be gone again)
  } steps[] = {
      {"no memory for the client table", &noClient, false, false, XGAME_CREATOR,
       &TTableEntryTexts::clientMemory, 0, 0},
      {"the client table's set-up fails", &kEntryGame, true, false, XGAME_CREATOR,
       &TTableEntryTexts::clientInit, 1, 0},
      {"no memory for the server table", &noServer, false, false, XGAME_CREATOR,
       &TTableEntryTexts::serverMemory, 1, 0},
      {"the server table's set-up fails", &kEntryGame, false, true, XGAME_CREATOR,
       &TTableEntryTexts::serverInit, 1, 1},
      {"online without a link to the host", &kEntryGame, false, false, XGAME_ONLINE,
       &TTableEntryTexts::noLink, 1, 0},
  };
  struct Game {
    const char* name;
    TTableEntryRules rules;
  } games[] = {{"video poker", xDrawpokerEntryRules()}, {"slot", xSlotEntryRules()}};
  for (const Game& g : games) {
    for (const Step& s : steps) {
      SCOPED_TRACE(std::string(g.name) + ": " + s.what);
      rec = TEntryRecord{};
      rec.options = options;
      rec.failClientInit = s.failClientInit;
      rec.failServerInit = s.failServerInit;
      const char* text = g.rules.texts.*s.text;
      ASSERT_NE(text, nullptr);
      // A prior error, so matching the step's text proves the run replaced it.
      xErrorTxt("before the run");
      EXPECT_EQ(Run(*s.game, g.rules, s.flags), 0);
      EXPECT_EQ(LastError(), text);
      // Tables made must all be destroyed: for a failed server set-up one client and one server
      // are made and both gone.
      EXPECT_EQ(rec.clients, s.clients);
      EXPECT_EQ(rec.clientsGone, s.clients);
      EXPECT_EQ(rec.servers, s.servers);
      EXPECT_EQ(rec.serversGone, s.servers);
      // Flipping is restored even after a set-up failure.
      EXPECT_EQ(screen->flipEnabled, 1);
    }
  }
}

}  // namespace
