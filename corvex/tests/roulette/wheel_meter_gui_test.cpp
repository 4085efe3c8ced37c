// The betting meter as the player sees it, frame by frame: it shows the time left, full from the
// first frame the bets are open and only falling after that, and empty while the wheel turns.
#include "corvex/tests/roulette/wheel_client_fixture.h"
#include "corvex/tests/support/shown_frame.h"

namespace {

class WheelMeterTest : public WheelClientTest {
protected:
  // The share of the meter's middle row drawn in its bar colour on the last frame shown, 0-100.
  int Fill() {
    CControlBase* meter = client->GetDialog()->GetCtrl(CRouletteClientTable::ID_METER);
    XLONG x = 0, y = 0, w = 0, h = 0;
    meter->GetPos(x, y);
    meter->GetSize(w, h);
    const XLONG ox = screen->windowOffsetX + client->GetDialog()->x + x;
    const XLONG oy = screen->windowOffsetY + client->GetDialog()->y + y + h / 2;
    int bar = 0;
    for (XLONG i = 2; i < w - 2; i++) {
      const TRGBA c = shown.Pixel(ox + i, oy);
      if (c.blue > 100 && c.blue > c.red + 40) bar++;
    }
    return bar * 100 / int(w - 4);
  }
  CShownFrame shown;
};

TEST_F(WheelMeterTest, TheMeterIsFullFromTheFirstFrameOfTheBetsAndOnlyFallsUntilTheirClose) {
  chance.Set({17, 4});
  StartAndSit(0);
  shown.Watch();
  for (int round = 0; round < 2; round++) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    Chip(5);
    Click(kSeventeen);
    ASSERT_EQ(client->BetTimeOut(), 1) << LastError();
    // The spin: no time runs, the meter is empty.
    ASSERT_TRUE(LoopUntil([&] { return client->GetAnimation() != 0; })) << LastError();
    Loop();
    EXPECT_EQ(Fill(), 0);
    // Every frame up to three seconds into the next bets, each with whether they were open.
    std::vector<std::pair<bool, int>> frames;
    int seen = shown.Frames();
    XULONG opened = 0;
    ASSERT_TRUE(LoopUntil([&] {
      if (shown.Frames() != seen) {
        seen = shown.Frames();
        frames.push_back({Betting(), Fill()});
      }
      if (!opened && Betting()) opened = xGetTime();
      return opened && xTimeDiff(opened, xGetTime()) >= 3000;
    }, 60000)) << LastError();
    std::vector<int> fills;
    for (const auto& [open, fill] : frames)
      if (open) fills.push_back(fill);
    ASSERT_GE(fills.size(), 3u);
    EXPECT_GE(fills[0], 90) << testing::PrintToString(fills);
    for (size_t i = 1; i < fills.size(); i++)
      ASSERT_LE(fills[i], fills[i - 1]) << "frame " << i << " " << testing::PrintToString(fills);
  }
}

}  // namespace
