/*
 * Packs pixels as red << 16 | green << 8 | blue, starts the server table and then the client, and
 * drives the client's mouse and chip panel. Start must run before the others, which all use
 * `client`.
 */
#include "corvex/tests/roulette/wheel_client_fixture.h"

XULONG PicturePixel(CBitmap* b, XLONG x, XLONG y) {
  // A null picture reads as black, 0.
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

void WheelClientTest::Start() {
  server = std::make_unique<CRouletteServerTable>();
  server->SetSenderMap(&local);
  server->SetRandom(&chance);
  server->SetMaxIdle(maxIdle);
  // serverStarted is set only once InitTable has returned 1.
  ASSERT_EQ(server->InitTable(TABLE_ID, 0, 0, 0), 1) << LastError();
  serverStarted = true;
  // The limits of a created table (its record need not be written for them to hold).
  if (limitSet) server->UseTableOptions({{118, limitSet}});
  ASSERT_EQ(InitClient(), 1) << LastError();
}

void WheelClientTest::StartAndSit(XLONG seat) {
  Start();
  ASSERT_TRUE(LoopUntil([&] { return client->IsJoined() && client->GetSeatButtonState() == 2; }))
      << LastError();
  // The wanted slot is counted from 1, so seat 0 asks for slot 1.
  client->SetWantToAllocSlot(seat + 1);
  ASSERT_TRUE(LoopUntil([&] { return client->GetMySlot() == seat && client->IsPlaying() && Betting(); }))
      << LastError();
}

void WheelClientTest::Click(XLONG spot, XLONG buttons) {
  const XLONG x = client->SpotX()[spot], y = client->SpotY()[spot];
  // Buttons 0 before and after make a move, press and release at the spot's centre.
  ASSERT_EQ(client->MouseBet(x, y, 0), 1);
  ASSERT_EQ(client->MouseBet(x, y, buttons), 1) << LastError();
  ASSERT_EQ(client->MouseBet(x, y, 0), 1);
}

void WheelClientTest::Chip(XLONG value) {
  for (XLONG chip = 1; chip <= CTablePanel::CHIPS; chip++)
    if (client->GetPanel()->GetChipValue(chip) == value) client->GetPanel()->SelectChip(chip);
  // No chip has the value 0, so the chip value is zeroed to leave none chosen.
  if (!value) CRouletteClientTest::ChipValueOf(*client) = 0;
}
