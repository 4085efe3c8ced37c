// A null game's client and server tables side by side in one process, as offline play runs
// them: the creator's options clicked in the dialog, the clock comparison, the replay, a seat,
// rounds that book, and leaving; a creator who cancels, and options the server refuses.
#include "corvex/tests/support/output.h"
#include "corvex/tests/table/offline_fixture.h"

TEST_F(OfflineTest, TheCreatorChoosesSitsPlaysThreeRoundsAndLeaves) {
  Start();
  // The player picks "Fast" in the group box, ticks the check box and presses OK.
  ClickOptions({302, 310, CClientCreateTable::BUTTON_OK});
  ASSERT_TRUE(LoopUntil([&] { return client->GetClientState() == 1 && client->IsJoined(); }))
      << LastError();
  // The group box reports its selected radio, the check box its state.
  EXPECT_EQ(table->options, (std::vector<std::pair<XLONG, XLONG>>{{300, 302}, {310, CS_SELECTED}}));
  EXPECT_EQ(table->GetCreatorId(), 0u);
  EXPECT_EQ(client->buttonSounds, 1);
  EXPECT_EQ(CPlayerDriver::Window(CClientCreateTable::DIALOG_ID), nullptr);
  EXPECT_EQ(Heard("Trig"), 1u);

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
  Start();
  ClickOptions({302, CClientCreateTable::BUTTON_CANCEL});
  ASSERT_TRUE(LoopUntil([&] { return client->IsDone() != 0; }));
  EXPECT_EQ(client->IsLeaving(), 1);
  EXPECT_EQ(client->buttonSounds, 1);
  EXPECT_EQ(CPlayerDriver::Window(CClientCreateTable::DIALOG_ID), nullptr);
  EXPECT_TRUE(table->options.empty());
  EXPECT_EQ(table->GetTableCreator()->GetState(), CServerCreateTable::WAIT_OPTIONS);
  EXPECT_EQ(Heard("Trig"), 0u);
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

TEST_F(OfflineTest, RefusedOptionsShowTheFaultAndTheCreatorLeaves) {
  Start();
  table->refuseOptions = 1;
  ClickOptions({310, CClientCreateTable::BUTTON_OK});
  // The fault box waits in its own frame loop until the player presses its OK.
  std::string title, text;
  player.Then(
      "the options fault box",
      [] { return glb->winCtrl->FindWindow(glb->msgBoxWindow->GetID()) != nullptr; },
      [&] {
        CTitlebar* bar = glb->msgBoxWindow->GetTitlebar();
        const char* t = bar && bar->caption ? bar->caption->GetTextBuffer(0) : nullptr;
        title = t ? t : "";
        text = glb->msgBoxText->GetTextBuffer(0) ? glb->msgBoxText->GetTextBuffer(0) : "";
        player.ClickOn(glb->msgBoxWindow, glb->msgBoxButton);
      });
  ASSERT_TRUE(LoopUntil([&] { return client->IsDone() != 0; })) << LastError();
  EXPECT_TRUE(player.steps.empty());
  EXPECT_EQ(title, "Options fault");
  EXPECT_EQ(text, "The options were incorrect\nPress OK to return to Main Menu");
  EXPECT_EQ(client->IsLeaving(), 1);
  EXPECT_EQ(table->options, (std::vector<std::pair<XLONG, XLONG>>{{300, 301}, {310, CS_SELECTED}}));
  EXPECT_EQ(table->GetCreatorId(), 0u);
  // The table was triggered for the lobby whatever the answer; the client never got a seat.
  EXPECT_EQ(Heard("Trig"), 1u);
  EXPECT_EQ(client->GetClientState(), 0);
  Loop();
  EXPECT_EQ(table->Seat(0)->userId, 0u);
}
