// The client table base against a scripted server: joining and its replay, the client states,
// what the player node brings, seat answers and server messages.
#include <unistd.h>

#include <filesystem>

#include "corvex/gfx/bmp/bmppic.h"
#include "corvex/gfx/screens/memscreen.h"
#include "corvex/gui/control.h"
#include "corvex/gui/dialog.h"
#include "corvex/gui/resdata.h"
#include "corvex/tests/support/fixture.h"
#include "corvex/tests/table/msgicon.h"
#include "std/table/table_testing.h"
#include "std/table/testing/client_harness.h"

namespace {

using SV = CScriptedServer;
using CT = CClientTableBase;

// The user id of this client; it appears in the scripted messages as "Id = 41" and in the seat
// strings as "41".
constexpr XULONG kUser = 41;
constexpr XULONG kTable = 1007;
// Start value of the fake clock, in milliseconds: a "ServerTime" of kStart - 20000 is twenty
// seconds ago, well beyond a 15-second "TimeOut".
constexpr XULONG kStart = 100000;

// Each test gets the comm base, a fake clock, the window control and an "xrs" link in the working
// directory; TearDown undoes them in reverse order.
class ClientTest : public CorvexTest {
protected:
  void SetUp() override {
    CorvexTest::SetUp();
    // The comm base is started before any table exists and is shut down only after client and
    // server have both been released in TearDown.
    ASSERT_EQ(CommBaseStartup(), 1);
    // The clock stands still at kStart unless Turn advances it by stepMs, so every wait in these
    // tests is counted in turns, not in time.
    xTestSetFakeClock(true, kStart);
    ASSERT_EQ(glb->winCtrl->Create(), 1);
    // Relative paths such as "xrs/message.xrs" resolve through this link to the staged folder.
    std::filesystem::create_directory_symlink(std::filesystem::path(CORVEX_STAGE_DIR) / "xrs",
                                              "xrs");
    // The client holds a pointer to this record, so tests deliver a server message by filling its
    // fields and setting pending to 1.
    record = SHostServerMsg{};
  }
  void TearDown() override {
    // ExitTable runs before the client is destroyed, and the client goes before the server it
    // talks to.
    if (client) client->ExitTable();
    client.reset();
    server.reset();
    glb->winCtrl->RemoveAll();
    xTestSetFakeClock(false, 0);
    CommBaseExit();
    CorvexTest::TearDown();
  }
  // A client table of `seats` for kUser and its scripted server.
  void Start(XLONG seats = 3, XLONG reconnect = 0, XLONG creating = 0) {
    client = std::make_unique<CNullClientGame>("MWHEEL", seats);
    client->SetUserId(kUser);
    client->SetUserName("ann");
    // The client reads and clears `pending` on this record during its turns.
    client->SetHostRecord(&record);
    client->SetCreateTable(creating);
    client->SetReconnect(reconnect);
    // The server is made with the same game name, table and user before InitTable, so the client's
    // first requests find it listening.
    server = std::make_unique<SV>("MWHEEL", kTable, kUser);
    ASSERT_EQ(client->InitTable(kTable, 0, 0, 0), 1) << LastError();
  }
  // One round trip: the clock steps, the framework handler runs, the client handles its queue,
  // then the server polls, so anything the client sent in this turn is in Received() when Turn
  // returns; the client's result (0 on failure) is returned and kept.
  XLONG Turn() {
    if (stepMs) xTestAdvanceClock(stepMs);
    xHandler();
    lastResult = client->ClientHandler();
    server->Poll();
    return lastResult;
  }
  void Turns(int n) {
    for (int i = 0; i < n; i++) Turn();
  }
  // Runs the joining up to the reconnect answer, with `replay` on the reconnect node.
  void Join(const std::vector<std::string>& replay = {}, bool hello = true) {
    // The first turn sends the clock request, the first message on the slot-allocation channel.
    Turn();  // "RequestTimeDiff"
    ASSERT_EQ(server->Received(SV::SLOT_ALLOC).size(), 1u);
    ASSERT_EQ(server->AnswerTimeDiff(), 1);
    // Up to 200 turns for the second message, the reconnect request, to appear.
    for (int i = 0; i < 200 && server->Received(SV::SLOT_ALLOC).size() < 2; i++) Turn();
    ASSERT_EQ(server->Received(SV::SLOT_ALLOC).size(), 2u) << LastError() << " " << client->GetClientState();
    EXPECT_NE(server->Received(SV::SLOT_ALLOC)[1].find("RequestReconnect"), std::string::npos);
    ASSERT_EQ(server->AnswerReconnect(replay, hello), 1);
    // Two turns let the client take in the reconnect answer, the replay and the hello.
    Turns(2);
    ASSERT_EQ(client->IsJoined(), 1) << LastError();
  }
  // Space-separated user ids of all seats, 0 for a seat with none, e.g. "41 0 42".
  std::string Seats() {
    std::string s;
    for (XLONG i = 0; i < client->GetNumSeats(); i++)
      s += std::to_string(client->Seat(i)->userId) + (i + 1 < client->GetNumSeats() ? " " : "");
    return s;
  }

  SHostServerMsg record{};
  std::unique_ptr<CNullClientGame> client;
  std::unique_ptr<SV> server;
  // Milliseconds added to the fake clock on each Turn; 0 keeps time fixed.
  XULONG stepMs = 0;
  XLONG lastResult = 1;
};

}  // namespace

TEST_F(ClientTest, TheServerMovesTheClientThroughItsStates) {
  Start();
  Join();
  Turn();
  EXPECT_EQ(client->GetClientState(), CT::STATE_WAIT_NEW_ROUND);
  // A "NewRound" that arrives after its time: nothing left, a full meter.
  server->Send(SV::TABLE, "Command = NewRound\nTimeOut = 15\nServerTime = " +
                              std::to_string(kStart - 20000) + "\n");
  // The round began 20000 ms ago with a 15000 ms timeout, so the elapsed time clamps to the
  // timeout: the meter reads (15000, 15000) and nothing is left.
  Turn();
  ASSERT_FALSE(client->meters.empty()) << LastError();
  EXPECT_EQ(client->meters.back(), std::make_pair(XLONG{15000}, XLONG{15000}));
  EXPECT_EQ(client->GetTimeLeft(), 0);
  // Two turns are needed before the state reads as betting; since no time was left, a bet timeout
  // is counted at once.
  server->Send(SV::TABLE, "ChangeClientState = 2\n");
  Turns(2);
  EXPECT_EQ(client->GetClientState(), CT::STATE_BETTING);
  EXPECT_EQ(client->betTimeOuts, 1);
  EXPECT_EQ(client->timesLeft.back(), 0);
  // An animation holds the states: their messages wait.
  client->BeginAnimation(7);
  server->Send(SV::TABLE, "ChangeClientState = 3\n");
  server->Send(SV::TABLE, "ChangeGameState = 9\n");
  // Three turns under the animation: each counts as an animation turn and the two queued messages
  // stay unapplied.
  Turns(3);
  EXPECT_EQ(client->GetClientState(), CT::STATE_BETTING);
  EXPECT_EQ(client->animTurns, 3);
  // After the animation the queued messages are applied one per turn, in the order they were sent.
  client->EndAnimation();
  Turn();
  EXPECT_EQ(client->GetClientState(), CT::STATE_TABLE_INFO);
  EXPECT_EQ(client->tableInfos, 1);
  Turn();
  EXPECT_EQ(client->GetClientState(), CT::STATE_GAME);
  EXPECT_EQ(client->GetGameState(), 9);
  EXPECT_GE(client->gameTurns, 1);
  // A state outside 0 .. 4 changes nothing.
  server->Send(SV::TABLE, "ChangeClientState = 17\n");
  Turn();
  EXPECT_EQ(client->GetClientState(), CT::STATE_GAME);
}

TEST_F(ClientTest, ANewRoundInTimeLeavesItsTimeLeft) {
  Start();
  Join();
  Turn();
  server->Send(SV::TABLE, "Command = NewRound\nTimeOut = 15\nServerTime = " +
                              std::to_string(xGetTime() - 4000) + "\n");
  // Sent 4000 ms ago with a 15000 ms timeout: the meter reads (15000, 4000) and 15000 - 4000 =
  // 11000 ms remain.
  Turn();
  ASSERT_FALSE(client->meters.empty());
  EXPECT_EQ(client->meters.back(), std::make_pair(XLONG{15000}, XLONG{4000}));
  EXPECT_EQ(client->GetTimeLeft(), 11000);
}

TEST_F(ClientTest, ThePlayerNodeFillsMoneyBubblesIdsAndIcons) {
  Start();
  Join();
  const std::string me = std::to_string(kUser);
  const std::string longName(40, 'n');
  // "M" carries one amount per seat, "MJ" a seat and its amount, "T" think bubbles, "PI" user ids
  // and "IC" seat, picture, icon flags and name.
  server->Send(SV::PLAYER, "M\nD = 10.5\nD = 0\nD = 7.25\n");
  server->Send(SV::PLAYER, "MJ\nD = 1, 3.5\n");
  server->Send(SV::PLAYER, "T\nD = 1\nD = 0\nD = 1\n");
  server->Send(SV::PLAYER, "PI\nD = 41\nD = 0\nD = 42\n");
  // The 40-character name is cut to 30 characters when stored.
  server->Send(SV::PLAYER, "IC\nD = 2, 5, 6, " + longName + "\n");
  // A private one of another user is not for this client; one of his own is.
  server->Send(SV::PLAYER, "{ = PrivatePlayerData, PlNode, 42, 0\nMJ\nD = 0, 99\n}\n");
  server->Send(SV::PLAYER, "{ = PrivatePlayerData, PlNode, " + me + ", 0\nMJ\nD = 2, 8\n}\n");
  server->Send(SV::PLAYER, "GameSpec\nmaxIdle = 3\n");
  // All queued player messages are handled within this one turn.
  ASSERT_EQ(Turn(), 1) << LastError();
  EXPECT_EQ(client->GetMoney(0), 10.5);
  EXPECT_EQ(client->GetMoney(1), 3.5);
  EXPECT_EQ(client->GetMoney(2), 8.0);
  EXPECT_EQ(client->GetThinkBubble(0), 1);
  EXPECT_EQ(client->GetThinkBubble(1), 0);
  EXPECT_EQ(Seats(), "41 0 42");
  EXPECT_EQ(client->GetPicIndex(2), 5);
  EXPECT_EQ(client->GetIconFlags(2), 6);
  EXPECT_EQ(client->Seat(2)->secondSeat, 1);
  EXPECT_EQ(std::string(client->GetName(2)), std::string(30, 'n'));
  EXPECT_EQ(client->GetMaxIdle(), 3);
  EXPECT_EQ(client->gameSpecs, 1);

  // Every player's money goes to everyone. Another seat's amount that is no amount (or is
  // missing) is shown as 0 and noted, and the game goes on; the player's own (seat 0) ends his
  // game, as does a seat outside the table. A message refused changes nothing.
  enum { SHOWN, NOTED, FATAL };
  // The cases run in order and each expected money row builds on the one before: a fatal case
  // leaves {9, 0, 0} from the one-amount "M" unchanged.
  const struct {
    std::string text;
    int outcome;
    XDOUBLE money[3];
  } cases[] = {
      {"M\nD = 4\nD = -2\nD = 6\n", NOTED, {4, 0, 6}},
      {"M\nD = 4\nD = 5\nD = nan\n", NOTED, {4, 5, 0}},
      {"MJ\nD = 2, -7\n", NOTED, {4, 5, 0}},
      {"MJ\nD = 1, 2.5\n", SHOWN, {4, 2.5, 0}},
      {"MJ\nD = 1, inf\n", NOTED, {4, 0, 0}},
      {"M\nD = 1\nD = 2\nD = 3\n", SHOWN, {1, 2, 3}},
      {"M\nD = 9\n", NOTED, {9, 0, 0}},
      {"M\nD = -2\nD = 1\nD = 3\n", FATAL, {9, 0, 0}},
      {"M\nD = nan\nD = 1\nD = 3\n", FATAL, {9, 0, 0}},
      {"M\nD = inf\nD = 1\nD = 3\n", FATAL, {9, 0, 0}},
      {"MJ\nD = 0, -0.5\n", FATAL, {9, 0, 0}},
      {"MJ\nD = 0\n", FATAL, {9, 0, 0}},
      {"MJ\nD = 3, 1\n", FATAL, {9, 0, 0}},
      {"MJ\nD = -1, 1\n", FATAL, {9, 0, 0}},
      {"M\n", FATAL, {9, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Cleared so that LastError reflects only this message.
    xGetErrorObject()->Clear();
    server->Send(SV::PLAYER, c.text);
    // A fatal money message makes the client's turn return 0.
    EXPECT_EQ(Turn(), c.outcome == FATAL ? 0 : 1);
    if (c.outcome == FATAL) {
      EXPECT_EQ(LastError(),
                "CClientTableBase::CheckPlayerNode: Callback failed: Can't get money on playernode");
    }
    if (c.outcome == NOTED) {
      EXPECT_NE(LastError().find("cannot be shown; 0 is shown"), std::string::npos) << LastError();
    }
    for (XLONG seat = 0; seat < 3; seat++) EXPECT_EQ(client->GetMoney(seat), c.money[seat]) << seat;
  }
}

TEST_F(ClientTest, ABrokenGameSpecNamesWhatFailed) {
  Start();
  Join();
  const struct {
    const char* text;
    XLONG refuse;
    const char* error;
  } cases[] = {
      {"GameSpec\n", 0,
       "CClientTableBase::CheckPlayerNode: Couldn't get max idle time in game sp"
       "ec packet"},
      {"GameSpec\nmaxIdle = 3\n", 1,
       "CClientTableBase::CheckPlayerNode: Couldn't parse game sp"
       "ec data"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    xGetErrorObject()->Clear();
    // With failGameSpec set the client's own spec parse refuses, so a spec with maxIdle still
    // fails, with a different message than a spec lacking maxIdle.
    client->failGameSpec = c.refuse;
    server->Send(SV::PLAYER, c.text);
    EXPECT_EQ(Turn(), 0);
    EXPECT_EQ(LastError(), c.error);
  }
}

TEST_F(ClientTest, SeatAnswersPassWhatTheyMeanForThisUser) {
  Start();
  Join();
  struct Case {
    const char* what;
    std::string text;
    // What the client passes on: slot, user id, and 1 for this user's grant, -1 for this user's
    // refusal, 0 for any other user's answer.
    std::tuple<XLONG, XULONG, XLONG> passed;
    std::string seats;
  };
  // Seats accumulate across the cases; a grant writes its seat only when the slot is inside the
  // table, as slot 7 shows.
  const std::vector<Case> cases = {
      {"another user's granted", "AllocateSlotAnswer\nSlot = 1\nId = 42\nAnswer = 1\n", {1, 42, 0},
       "0 42 0"},
      {"mine granted", "AllocateSlotAnswer\nSlot = 0\nId = 41\nAnswer = 1\n", {0, 41, 1}, "41 42 0"},
      {"granted out of range", "AllocateSlotAnswer\nSlot = 7\nId = 41\nAnswer = 1\n", {7, 41, 0},
       "41 42 0"},
      {"mine refused", "AllocateSlotAnswer\nSlot = 2\nId = 41\nAnswer = 0\n", {2, 41, -1},
       "41 42 0"},
      {"another user's refused", "AllocateSlotAnswer\nSlot = 2\nId = 42\nAnswer = 0\n", {2, 42, 0},
       "41 42 0"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    client->allocations.clear();
    server->Send(SV::SLOT_ALLOC, k.text);
    ASSERT_EQ(Turn(), 1) << LastError();
    ASSERT_EQ(client->allocations.size(), 1u);
    EXPECT_EQ(client->allocations[0], k.passed);
    EXPECT_EQ(Seats(), k.seats);
  }
  // A release clears seat 1 and is reported as (slot 1, user 42).
  server->Send(SV::SLOT_ALLOC, "DeallocateSlot\nSlot = 1\nId = 42\n");
  Turn();
  EXPECT_EQ(Seats(), "41 0 0");
  EXPECT_EQ(client->deallocations, (std::vector<std::pair<XLONG, XULONG>>{{1, 42}}));
  // A release without a slot fails the turn.
  server->Send(SV::SLOT_ALLOC, "DeallocateSlot\nId = 42\n");
  EXPECT_EQ(Turn(), 0);
  EXPECT_EQ(LastError(), "CClientTableBase::CheckChangeState couldn't get slot");
}

// With the clock fixed, the clock answer times out by count: the asking turn plus 751 waiting
// turns succeed and the 752nd returns 0.
TEST_F(ClientTest, AClockAnswerThatNeverComesFailsOnThe752ndWait) {
  Start();
  Turn();  // asks
  for (int i = 0; i < 751; i++) ASSERT_EQ(Turn(), 1) << i;
  EXPECT_EQ(Turn(), 0);
  EXPECT_EQ(LastError(), "CClientTableBase::WaitTimeDiffAnswer: Request Timeout!");
}

TEST_F(ClientTest, TheReplayComesFirstAndLiveMessagesBeforeHelloAreDropped) {
  Start();
  Turn();
  server->AnswerTimeDiff();
  for (int i = 0; i < 200 && server->Received(SV::SLOT_ALLOC).size() < 2; i++) Turn();
  ASSERT_EQ(server->Received(SV::SLOT_ALLOC).size(), 2u);
  // Live messages while the replay runs: one before this user's "Hello", a "NewRound" after.
  server->Send(SV::TABLE, "ChangeClientState = 3\n");
  server->Send(SV::SLOT_ALLOC, "RequestReconnectAnswer\nId = 41\nAnswer = 1\n");
  server->Send(SV::RECONNECT, "ChangeClientState = 1\n");
  server->Send(SV::TABLE, "Hello\nId = 41\n");
  server->Send(SV::TABLE, "Command = NewRound\nTimeOut = 15\nServerTime = " +
                              std::to_string(xGetTime()) + "\n");
  server->Send(SV::RECONNECT, "ReconnectEnd\n");
  // Four turns take in the replay and the live messages after the hello.
  Turns(4);
  ASSERT_EQ(client->IsJoined(), 1) << LastError();
  EXPECT_EQ(client->reconnectEnds, 1);
  // The dropped "ChangeClientState = 3" never took effect; the round began.
  EXPECT_EQ(client->GetClientState(), CT::STATE_WAIT_NEW_ROUND);
  // ServerTime equals the current fake time, so the round's elapsed part is 0.
  ASSERT_EQ(client->meters.size(), 1u) << LastError();
  EXPECT_EQ(client->meters[0], std::make_pair(XLONG{15000}, XLONG{0}));
  // The dropped state 3 would have shown table info; none was shown.
  EXPECT_EQ(client->tableInfos, 0);
}

TEST_F(ClientTest, PlayerSeatsRetakeThisUsersSeatsOnAReconnect) {
  // Three seats with the reconnect flag set, so the replayed PlayerSeats retake this user's seats.
  Start(3, 1);
  // Only entries naming user 41 fill their seats; the one naming 42 leaves seat 1 at 0.
  Join({"PlayerSeats\nS = 1, 1, 0, 41\nS = 0, 0, 0, 42\nS = 1, 0, 1, 41\n"});
  EXPECT_EQ(Seats(), "41 0 41");
  EXPECT_EQ(client->Seat(0)->betFlag, 1);
  EXPECT_EQ(client->Seat(2)->secondSeat, 1);
  // The freeze ends with the replay, and the server hears it is over.
  EXPECT_EQ(client->IsReconnecting(), 0);
  bool told = false;
  // True if any message on the table channel begins with "ReconnectEnd".
  for (const std::string& t : server->Received(SV::TABLE)) told = told || t.find("ReconnectEnd") == 0;
  EXPECT_TRUE(told);
}

TEST_F(ClientTest, ClosingAServerMessageWithState2LeavesTheTable) {
  Start();
  Join();
  // State 2 marks a closing message: once the box is closed, the client leaves.
  record.state = 2;
  record.kind = 12;
  snprintf(record.title, sizeof(record.title), "Table closing");
  snprintf(record.text, sizeof(record.text), "The table closes now.");
  record.pending = 1;
  // One turn shows the box and clears pending.
  Turn();
  ASSERT_NE(client->GetMessageBox(), nullptr) << LastError();
  EXPECT_EQ(record.pending, 0);
  client->SetMessageClosed();
  // The turn after closing releases the seat with "Slot = -1", sets leaving and finishes.
  Turn();
  EXPECT_EQ(client->GetMessageBox(), nullptr);
  EXPECT_EQ(client->IsLeaving(), 1);
  const std::vector<std::string> sent = server->Received(SV::SLOT_ALLOC);
  ASSERT_FALSE(sent.empty());
  EXPECT_NE(sent.back().find("DeAllocateSlot"), std::string::npos);
  EXPECT_NE(sent.back().find("Slot = -1"), std::string::npos) << sent.back();
  EXPECT_EQ(client->IsDone(), 1);
}

TEST_F(ClientTest, AServerMessageShowsTheIconOfItsKindAndTheNextOneReplacesIt) {
  // A 24-bit screen and the BMP pictures, as a program has them, for this test only.
  struct SLook {
    CMemoryScreen screen;
    CBMPPic bmp;
    // The destructor body runs before the screen and picture members are destroyed, so the global
    // pointers never point at freed objects.
    ~SLook() {
      glb->activeScreen = nullptr;
      sglb->bmpPicType = nullptr;
    }
  } look;
  CMemoryScreen& screen = look.screen;
  screen.GetVideoModes();
  // 24 bits per pixel, which the pixel reads below rely on: bytes stored blue, green, red.
  ASSERT_EQ(screen.InitModeRez(800, 600, 24, -1), 1);
  glb->activeScreen = &screen;
  sglb->bmpPicType = &look.bmp;
  CResData message;
  ASSERT_EQ(message.Load("xrs/message.xrs"), 1) << LastError();
  // The icon strip from the loaded resource is the reference for the drawn icons.
  CBitmap* strip = message.GetBm("iconBm");
  ASSERT_NE(strip, nullptr);
  Start();
  Join();
  // Each message comes while the one before it is still open; kinds from 10 on and below 0 show
  // icon 0.
  const struct {
    XLONG kind, icon;
  } cases[] = {{2, 2}, {0, 0}, {3, 3}, {9, 9}, {10, 0}, {12, 0}, {7, 7}, {-1, 0}, {1, 1}};
  CDialog* first = nullptr;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    record.kind = c.kind;
    snprintf(record.title, sizeof(record.title), "Kind %ld", static_cast<long>(c.kind));
    snprintf(record.text, sizeof(record.text), "A message of its kind.");
    record.pending = 1;
    Turn();
    CDialog* box = client->GetMessageBox();
    ASSERT_NE(box, nullptr) << LastError();
    if (!first) first = box;
    // A message arriving while one is open reuses the same box rather than opening another.
    EXPECT_EQ(box, first);
    // The flip makes the drawn frame the one read back from the screen buffer.
    screen.FlipPage();
    // The icon as drawn: every pixel of the cell but its background.
    CControlBase* icon = box->GetCtrl(11);
    ASSERT_NE(icon, nullptr);
    XLONG wx = 0, wy = 0;
    box->GetPos(wx, wy);
    const SVmode& m = *screen.GetActiveMode();
    int drawn = 0;
    // Compares every non-background pixel of cell c.icon with the screen at control 11's place in
    // the box, counting drawn pixels and mismatches.
    const int differ = IconMisses(strip, c.icon, drawn, [&](XLONG x, XLONG y) {
      const XUBYTE* p = screen.LockScreenBuffer() + (wy + icon->y + y) * m.pitch +
                        (wx + icon->x + x) * m.bytesPerPixel;
      return TRGBA(p[2], p[1], p[0]);
    });
    // More than half of the cell must be drawn, so an empty icon cannot pass.
    EXPECT_GT(drawn, kMessageIconSize * kMessageIconSize / 2);
    EXPECT_EQ(differ, 0) << "icon " << c.icon;
    // The icon lies on the box's face with no tile of the strip's grey, and the title's colour
    // reads on that face (this harness loads no font: the title's ink is checked on a display).
    const SMessageBoxLook seen = ReadMessageBox(box, strip, c.icon, [&](XLONG x, XLONG y) {
      const XUBYTE* p = screen.LockScreenBuffer() + (wy + y) * m.pitch + (wx + x) * m.bytesPerPixel;
      return TRGBA(p[2], p[1], p[0]);
    });
    EXPECT_EQ(seen.tile, 0);
    EXPECT_GE(seen.titleContrast, 4.5);
  }
  // The table goes with the box still open: box and icon go with it.
  client->ExitTable();
  // Destroying the table with the box open also removes window 10.
  client.reset();
  EXPECT_EQ(glb->winCtrl->FindWindow(10), nullptr);
}

TEST_F(ClientTest, JoinRequestsAreTakenOnlyForThisUserAndAnsweredOnce) {
  Start();
  Join();
  // A join request addressed to user 42 is ignored: nothing is pending.
  server->Send(SV::SLOT_ALLOC,
               "{ = PrivatePlayerData, JoinRequest, 42, 0\nRequestId = 77\nName = x\nReason = y\n}\n");
  Turn();
  EXPECT_EQ(client->GetPendingJoinRequest(), 0u);
  // Addressed to this user, it is kept with its name and reason, the quotes removed from the
  // reason.
  server->Send(SV::SLOT_ALLOC, "{ = PrivatePlayerData, JoinRequest, 41, 0\nRequestId = 78\nName = "
                               "bob\nReason = \"let me in\"\n}\n");
  Turn();
  EXPECT_EQ(client->GetPendingJoinRequest(), 78u);
  EXPECT_STREQ(client->GetJoinRequestName(), "bob");
  EXPECT_STREQ(client->GetJoinRequestReason(), "let me in");
  const size_t before = server->Received(SV::SLOT_ALLOC).size();
  EXPECT_EQ(client->SendRequestAnswer(1), 1);
  // A second answer still returns 1, but only one answer reaches the server.
  EXPECT_EQ(client->SendRequestAnswer(1), 1);
  // These sends happen outside Turn, so the server is polled here to see them.
  server->Poll();
  const std::vector<std::string> sent = server->Received(SV::SLOT_ALLOC);
  ASSERT_EQ(sent.size(), before + 1);
  EXPECT_EQ(sent.back(), "RequestAnswer = 78, 1\n");
}
