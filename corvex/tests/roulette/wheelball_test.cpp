// The wheel and ball of the roulette table on its own dialog from the staged kit: every number
// lands in its pocket, the spin's arithmetic for a countdown of 100, the rolling sound of a ball
// that had not started, and the set-up's text for each missing array.
#include <fstream>
#include <sstream>

#include "corvex/tests/roulette/wheel_client_fixture.h"
#include "tools/wheelgeometry.h"

class WheelBallTest : public WheelClientTest {
protected:
  void SetUp() override {
    WheelClientTest::SetUp();
    ASSERT_EQ(InitClient(), 1) << LastError();
  }
  CRouletteBall& Ball() { return client->GetBall(); }
  CControlBase* Wheel() { return client->GetDialog()->GetCtrl(CRouletteBall::CTRL_WHEEL); }
  // Shows frame k of the wheel, as its own turning would have left it.
  void WheelAt(XLONG k) {
    CControlBase* w = Wheel();
    TCntrlAnim* a = w->anims[CControlBase::StateSlot(CS_NORMAL)];
    a->First();
    for (XLONG i = 0; i < k; i++) a->Next();
    w->bitmaps[CControlBase::StateSlot(CS_NORMAL)] = static_cast<CBitmap*>(a->Get());
  }
  // Steps until the wheel stands; the calls it took.
  XLONG Run() {
    XLONG calls = 0;
    while (calls < 10000) {
      calls++;
      if (Ball().Step()) break;
    }
    return calls;
  }
};

TEST_F(WheelBallTest, EveryNumberEndsOnItsFrameWithTheBallInItsPocket) {
  long px = 0, py = 0;
  wheelgeo::AroundPoint(CRouletteBall::POCKETS - 1, px, py);
  for (XLONG n = 0; n <= 36; n++) {
    SCOPED_TRACE(n);
    WheelAt((n * 7) % 38);
    ASSERT_EQ(Ball().StartSpin(n), 1);
    Run();
    EXPECT_EQ(Ball().GetCountdown(), 0);
    EXPECT_EQ(Ball().WheelFrame(), CRouletteBall::wheelFrame[n]);
    EXPECT_EQ(Ball().WheelFrame(), wheelgeo::FrameOf(n));
    EXPECT_EQ(Ball().CloseFrame(), CRouletteBall::closeFrame[n] % 37);
    // The last step put the ball where the landing point is, in the number's pocket.
    CSprite& ball = Ball().LittleBall();
    EXPECT_EQ(ball.GetPositionX() + 4, px);
    EXPECT_EQ(ball.GetPositionY() + 4, py);
    EXPECT_EQ(Ball().GetPhase(), CRouletteBall::PHASE_AROUND);
  }
}

TEST_F(WheelBallTest, ACountdownOfAHundredRunsFourTurnsAndStandsOnThe397thCall) {
  // Number 0 stands on frame 9: from frame 24 the countdown is 9 - 24 + 115 = 100.
  WheelAt(24);
  Ball().StartBall();
  ASSERT_EQ(Ball().StartSpin(0), 1);
  EXPECT_EQ(Ball().GetCountdown(), 100);
  EXPECT_EQ(Ball().GetTotalCalls(), 176);
  EXPECT_EQ(Ball().GetTurns(), 4);
  EXPECT_DOUBLE_EQ(Ball().GetSpeed(), (76.0 - Ball().GetPosition()) / 176.0);
  EXPECT_EQ(Run(), 397);
}

TEST_F(WheelBallTest, ABallThatHadNotStartedStartsRollingAtTheSpin) {
  // A joined table: its sounds are heard (none are during the replay of a joining).
  EndTables();
  StartAndSit(0);
  Ball().RunFree();
  EXPECT_EQ(Ball().IsBallStarted(), 0);
  client->played.clear();
  ASSERT_EQ(Ball().StartSpin(5), 1);
  EXPECT_EQ(client->played, std::vector<XLONG>{CRouletteBall::SAMPLE_ROLL});
  EXPECT_EQ(Ball().GetPosition(), 0);
  // The drop: the rolling stops and the drop sounds once.
  Run();
  EXPECT_EQ(client->played, (std::vector<XLONG>{CRouletteBall::SAMPLE_ROLL, CRouletteBall::SAMPLE_DROP}));
  // A number off the wheel is refused.
  EXPECT_EQ(Ball().StartSpin(37), 0);
  EXPECT_EQ(Ball().StartSpin(-1), 0);
}

TEST_F(WheelBallTest, EachMissingArrayFailsTheSetUpWithItsText) {
  std::ifstream in("xrs/wheel_main.xrs");
  std::stringstream whole;
  whole << in.rdbuf();
  const std::string script = whole.str();
  const struct {
    const char* key;
    const char* text;
  } cases[] = {
      {"BIGBALLANIM_X", "Couldn't get big ball anim x coords"},
      {"BIGBALLANIM_Y", "Couldn't get big ball anim y coords"},
      {"BIGBALLCHANGE_X", "Couldn't get big ball linear change x coords"},
      {"BIGBALLCHANGE_Y", "Couldn't get big ball linear change y coords"},
      {"LITTLEBALLSPIN_X", "Couldn't get little ball spin anim x coords"},
      {"LITTLEBALLSPIN_Y", "Couldn't get little ball spin anim y coords"},
      {"LITTLEBALLDROP_X", "Couldn't get little ball drop anim x coords"},
      {"LITTLEBALLDROP_Y", "Couldn't get little ball drop anim y coords"},
      {"LITTLEBALLAROUND_X", "Couldn't get little ball around anim x coords"},
      {"LITTLEBALLAROUND_Y", "Couldn't get little ball around anim y coords"},
      {"HIDDENFRAMES_0", "Couldn't get hidden frames"},
      {"HIDDENFRAMES_37", "Couldn't get hidden frames"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    // The key renamed: the array is missing.
    std::string text = script;
    std::string line = "    ";
    line += c.key;
    line += " =";
    const size_t at = text.find(line);
    ASSERT_NE(at, std::string::npos);
    text.replace(at + 4, 1, "X");
    CResData res;
    ASSERT_EQ(res.Import(text.c_str()), 1) << LastError();
    CRouletteBall ball;
    EXPECT_EQ(ball.Init(client->GetDialog(), &res, {}), 0);
    EXPECT_EQ(LastError(), c.text);
    res.Free();
  }
  // No data chunk at all.
  CResData empty;
  ASSERT_EQ(empty.Import("; script\n{ = Strings\n}\n"), 1);
  CRouletteBall ball;
  EXPECT_EQ(ball.Init(client->GetDialog(), &empty, {}), 0);
  EXPECT_EQ(LastError(), "CRouletteBall::Init: Couldn't find datachunk in res script");
}
