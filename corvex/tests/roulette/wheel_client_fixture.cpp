#include "corvex/tests/roulette/wheel_client_fixture.h"

XULONG PicturePixel(CBitmap* b, XLONG x, XLONG y) {
  TRGBA c(0, 0, 0);
  if (b) b->GetPixel(x, y, &c);
  return XULONG(c.red) << 16 | XULONG(c.green) << 8 | c.blue;
}

XULONG PersistentPixel(XLONG x, XLONG y) {
  CScreenBase* s = glb->activeScreen;
  CBitmap* p = s->LockPersistentBitmap(0, 0, 0, 0);
  const XULONG v = PicturePixel(p, x, y);
  s->UnlockPersistentBitmap();
  return v;
}

void WheelClientTest::SetUp() {
  TableClockTest::SetUp();
  screen = StartWindowedScreen("Roulette table", 800, 600, 24);
  ASSERT_NE(screen, nullptr) << LastError();
  std::filesystem::create_directory_symlink(std::filesystem::path(CORVEX_STAGE_DIR) / "xrs", "xrs");
  ASSERT_EQ(defaults.Load("xrs/default.xrs"), 1) << LastError();
  xSeedRandomizer(41);
  user = TestAddUser(db, "ann", cash);
  ASSERT_NE(user, 0u);
  local = CLocalSenderMap(user);
}

void WheelClientTest::TearDown() {
  EndTables();
  glb->winCtrl->RemoveAll();
  defaults.Free();
  StopWindowedScreen(screen);
  TableClockTest::TearDown();
}

XLONG WheelClientTest::InitClient() {
  client = std::make_unique<CRouletteClientTable>();
  client->SetUserId(user);
  client->SetUserName("ann");
  return client->InitTable(TABLE_ID, 0, 0, 0);
}

void WheelClientTest::Start() {
  server = std::make_unique<CRouletteServerTable>();
  server->SetSenderMap(&local);
  server->SetRandom(&chance);
  server->SetMaxIdle(maxIdle);
  ASSERT_EQ(server->InitTable(TABLE_ID, 0, 0, 0), 1) << LastError();
  serverStarted = true;
  // The limits of a created table (its record need not be written for them to hold).
  if (limitSet) server->UseTableOptions({{118, limitSet}});
  ASSERT_EQ(InitClient(), 1) << LastError();
}

bool WheelClientTest::Loop() {
  xTestAdvanceClock(20);
  xHandler();
  serverResult = server ? server->ServerHandler() : 1;
  clientResult = client->ClientHandler();
  return serverResult && clientResult && !client->IsDone();
}

bool WheelClientTest::LoopUntil(const std::function<bool()>& done, int turns) {
  for (int i = 0; i < turns; i++) {
    if (done()) return true;
    if (!Loop()) return done();
  }
  return done();
}

void WheelClientTest::StartAndSit(XLONG seat) {
  Start();
  ASSERT_TRUE(LoopUntil([&] { return client->IsJoined() && client->GetSeatButtonState() == 2; }))
      << LastError();
  client->SetWantToAllocSlot(seat + 1);
  ASSERT_TRUE(LoopUntil([&] { return client->GetMySlot() == seat && client->IsPlaying() && Betting(); }))
      << LastError();
}

void WheelClientTest::Click(XLONG spot, XLONG buttons) {
  const XLONG x = client->SpotX()[spot], y = client->SpotY()[spot];
  ASSERT_EQ(client->MouseBet(x, y, 0), 1);
  ASSERT_EQ(client->MouseBet(x, y, buttons), 1) << LastError();
  ASSERT_EQ(client->MouseBet(x, y, 0), 1);
}

void WheelClientTest::EndTables() {
  if (client) client->ExitTable();
  client.reset();
  if (server && serverStarted) server->ExitTable();
  server.reset();
  serverStarted = false;
}

XDOUBLE WheelClientTest::Cash() {
  XDOUBLE c = 0;
  XLONG found = 0;
  EXPECT_EQ(db.GetUserCash(user, c, found), 1);
  return c;
}

void WheelClientTest::Chip(XLONG value) {
  for (XLONG chip = 1; chip <= CTablePanel::CHIPS; chip++)
    if (client->GetPanel()->GetChipValue(chip) == value) client->GetPanel()->SelectChip(chip);
  if (!value) CRouletteClientTest::ChipValueOf(*client) = 0;
}
