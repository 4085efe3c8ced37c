#pragma once
// The roulette client table beside the real roulette server table in one process, as the plug-in
// runs them offline: an 800 x 600 screen (the dummy driver), the staged kit, the file database
// with the player, scripted numbers, and the plug-in's frame loop on the fake clock.
#include <memory>
#include <string>

#include "corvex/tests/roulette/roulette_support.h"
#include "corvex/tests/table/game_client_fixture.h"
#include "std/table/table_testing.h"
#include "std/table/tablepanel.h"
#include "std/table/tablesources.h"
#include "std/table/testing/table_harness.h"
#include "std/wheel/wheelclient.h"
#include "std/wheel/wheelservertable.h"

// Reaches the client table's round state for the tests.
class CRouletteClientTest {
public:
  static XLONG& ChipValueOf(CRouletteClientTable& t) { return t.chipValue; }
  static SWheelLimits& Limits(CRouletteClientTable& t) { return t.limits; }
  static XLONG& Number(CRouletteClientTable& t) { return t.number; }
  static XLONG& MarkerDue(CRouletteClientTable& t) { return t.markerDue; }
  static XLONG& RedrawNeeded(CRouletteClientTable& t) { return t.redrawNeeded; }
  static XDOUBLE& Money(CRouletteClientTable& t, XLONG seat) { return t.money[seat]; }
  static XLONG GetSpinData(CRouletteClientTable& t) { return t.GetSpinData(); }
  static XLONG& BetSent(CRouletteClientTable& t) { return t.betSent; }
  static CChipStack& WinStack(CRouletteClientTable& t) { return t.winStack; }
  static CBitmap* Chips(CRouletteClientTable& t, XLONG seat) { return t.smallChips[seat]; }
  static XLONG ChipWidth(CRouletteClientTable& t) { return t.chipW; }
  // 2 while the table shows.
  static XLONG Active(CRouletteClientTable& t) { return t.activeFlag; }
  static XLONG ChipHeight(CRouletteClientTable& t) { return t.chipH; }
  static CBitmap* Led(CRouletteClientTable& t) { return t.historyLed; }
  static CBitmap* Signs(CRouletteClientTable& t) { return t.betSigns; }
  static XLONG& BetSign(CRouletteClientTable& t) { return t.betSign; }
  static void SetAnimation(CRouletteClientTable& t, XLONG id) { t.animationId = id; }
  static CPlayerTag* Tag(CRouletteClientTable& t, XLONG seat) { return t.tags[seat]; }
  // Where a seat's win chips land.
  static void Handout(CRouletteClientTable& t, XLONG seat, XLONG& x, XLONG& y) {
    x = t.handoutX[seat], y = t.handoutY[seat];
  }
};

// The persistent layer's pixel as red << 16 | green << 8 | blue.
XULONG PersistentPixel(XLONG x, XLONG y);
// The pixel of a picture the same way.
XULONG PicturePixel(CBitmap* b, XLONG x, XLONG y);

class WheelClientTest
    : public GameClientTest<CRouletteClientTable, CRouletteServerTable, 4141> {
protected:
  WheelClientTest() : GameClientTest("Roulette table", 41, 1000.0) {}

  // Both tables, as the plug-in's entry makes them offline.
  void Start();
  // Joined, seated on `seat` and betting.
  void StartAndSit(XLONG seat = 0);
  bool Betting() {
    return client->GetClientState() == CClientTableBase::STATE_BETTING && !client->IsBetSent();
  }
  // A press and release of the left (1) or right (2) button on the spot's centre.
  void Click(XLONG spot, XLONG buttons = 1);
  // Chooses the panel's chip of that value; 0 chooses none.
  void Chip(XLONG value);
  XDOUBLE ServerBet(XLONG seat, XLONG spot) { return server->Player(seat)->GetBets()[spot]; }

  XLONG limitSet = 0;
  XLONG maxIdle = 5;  // 115-117: a created table's limits
};
