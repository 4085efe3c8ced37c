// A null game's client and server tables side by side in one process, as offline play runs
// them: the creator's options, the clock comparison, the replay, a seat, rounds that book, and
// leaving; and a creator who cancels.
#include <filesystem>

#include "corvex/tests/support/output.h"
#include "corvex/tests/table/table_fixture.h"
#include "std/table/clientcreatetable.h"
#include "std/table/testing/client_harness.h"

namespace {

class OfflineTest : public TableTest {
protected:
  void SetUp() override {
    TableTest::SetUp();
    ASSERT_EQ(glb->winCtrl->Create(), 1);
    std::filesystem::create_directory_symlink(std::string(CORVEX_STAGE_DIR) + "/xrs", "xrs");
    const char* src = getenv("CORVEX_TEST_SRC");
    options = std::string(src ? src : ".") + "/corvex/tests/table/nulloptions.xrs";
    xSeedRandomizer(31);
    user = TestAddUser(db, "ann", 5000.0);
    ASSERT_NE(user, 0u);
  }
  void TearDown() override {
    if (client) client->ExitTable();
    client.reset();
    glb->winCtrl->RemoveAll();
    TableTest::TearDown();
  }
  // Both tables of the creator, as the plug-in's entry makes them offline.
  void Start() {
    MakeTable();
    table->SetSenderMap(&local);
    table->SetCreatorId(user);
    table->SetMaxIdle(5);
    table->SetBetTime(15);
    client = std::make_unique<CNullClientGame>("MWHEEL", 5);
    client->SetUserId(user);
    client->SetUserName("ann");
    client->optionsFile = options;
    ASSERT_EQ(client->InitTable(TABLE_ID, 0, 0, 0), 1) << LastError();
    client->SetCreateTable(1);
    ASSERT_EQ(table->InitTable(TABLE_ID, 0, 0, 0), 1) << LastError();
    started = true;
  }
  // One turn of the plug-in's loop: the frame, the server table, the client table.
  bool Loop() {
    xTestAdvanceClock(20);
    xHandler();
    serverResult = table->ServerHandler();
    clientResult = client->ClientHandler();
    return serverResult && clientResult && !client->IsDone();
  }
  bool LoopUntil(const std::function<bool()>& done, int turns = 5000) {
    for (int i = 0; i < turns; i++) {
      if (done()) return true;
      if (!Loop()) return done();
    }
    return done();
  }

  CLocalSenderMap local{0};
  std::unique_ptr<CNullClientGame> client;
  std::string options;
  XULONG user = 0;
  XLONG serverResult = 1, clientResult = 1;
};

}  // namespace

TEST_F(OfflineTest, TheCreatorChoosesSitsPlaysThreeRoundsAndLeaves) {
  local = CLocalSenderMap(user);
  Start();
  CClientCreateTable* creator = client->GetTableCreator();
  ASSERT_TRUE(LoopUntil([&] { return creator->GetState() == CClientCreateTable::STATE_DIALOG; }))
      << LastError();
  ASSERT_NE(creator->GetDialog(), nullptr);
  // The player ticks the check box and presses OK; the group box reports its selected radio.
  CControlBase* box = creator->GetDialog()->GetCtrl(310);
  ASSERT_NE(box, nullptr);
  box->SetState(1);
  creator->OnButton(CClientCreateTable::BUTTON_OK);
  ASSERT_TRUE(LoopUntil([&] { return client->GetClientState() == 1 && client->IsJoined(); }))
      << LastError();
  EXPECT_EQ(table->options, (std::vector<std::pair<XLONG, XLONG>>{{300, 301}, {310, 1}}));
  EXPECT_EQ(table->GetCreatorId(), 0u);
  EXPECT_EQ(client->buttonSounds, 1);

  // Seat 0, then three rounds of a bet that wins 12.50 each.
  table->results[user] = 12.5;
  client->betAmount = 5.0;
  ASSERT_EQ(client->SetWantToAllocSlot(1), 1);
  ASSERT_TRUE(LoopUntil([&] { return table->gameRounds == 3; }, 20000)) << LastError();
  EXPECT_EQ(table->booked.size(), 3u);
  // The next round's money reaches the client.
  ASSERT_TRUE(LoopUntil([&] { return client->GetMoney(0) == 5037.5; })) << LastError();

  client->SendDeAllocateSlot();
  ASSERT_TRUE(LoopUntil([&] { return client->IsDone() != 0; }));
  EXPECT_EQ(clientResult, 1) << LastError();
  EXPECT_EQ(serverResult, 1) << LastError();
  Loop();
  EXPECT_EQ(table->Seat(0)->userId, 0u);

  XDOUBLE cash = 0;
  XLONG result = 0;
  ASSERT_EQ(db.GetUserCash(user, cash, result), 1);
  EXPECT_EQ(cash, 5000.0 + 3 * 12.5);
  // The database file, read apart from the library.
  int status = 0;
  const char* src = getenv("CORVEX_TEST_SRC");
  const std::vector<std::string> dump = OutputLines(
      "/usr/bin/python3 " + std::string(src ? src : ".") + "/corvex/tests/core/peers/obdb.py dump",
      &status);
  ASSERT_EQ(status, 0);
  bool found = false;
  for (const std::string& line : dump)
    found = found || line.rfind("user " + std::to_string(user) + " 5037.5 ", 0) == 0;
  EXPECT_TRUE(found) << (dump.empty() ? "" : dump[0]);
}

TEST_F(OfflineTest, ACancelledCreationSendsNothingAndTheTableEndsAt120Seconds) {
  local = CLocalSenderMap(user);
  Start();
  CClientCreateTable* creator = client->GetTableCreator();
  ASSERT_TRUE(LoopUntil([&] { return creator->GetState() == CClientCreateTable::STATE_DIALOG; }));
  creator->OnButton(CClientCreateTable::BUTTON_CANCEL);
  ASSERT_TRUE(LoopUntil([&] { return client->IsDone() != 0; }));
  EXPECT_EQ(client->IsLeaving(), 1);
  EXPECT_TRUE(table->options.empty());
  // The server table waits out its creation limit, then ends.
  const XULONG cancelled = xGetTime();
  for (int i = 0; i < 10000 && table->ServerHandler(); i++) xTestAdvanceClock(100);
  EXPECT_EQ(LastError(),
            "CServerTableBase::ServerHandler: Going down since client timed out when creating "
            "table");
  EXPECT_GE(xGetTime() - START, 120000u);
  EXPECT_LE(xGetTime() - START, 120200u);
  EXPECT_GT(xGetTime(), cancelled);
}
