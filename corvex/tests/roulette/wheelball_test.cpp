// The wheel and ball of the roulette table on its own dialog from the staged kit: every number
// lands in its pocket, the spin's arithmetic for a countdown of 100, the rolling sound of a ball
// that had not started, and the set-up's text for each missing array. Then every number the
// server draws, read back from the screen: the ball's place against the pocket's angle in the
// wheel frame shown and the pocket's colour under it, at rest and while the wheel turns on.
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>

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
  wheelgeo::AroundPoint(0, px, py);
  for (XLONG n = 0; n <= 36; n++) {
    SCOPED_TRACE(n);
    WheelAt((n * 7) % CRouletteBall::POCKETS);
    ASSERT_EQ(Ball().StartSpin(n), 1);
    Run();
    EXPECT_EQ(Ball().GetCountdown(), 0);
    EXPECT_EQ(Ball().WheelFrame(), CRouletteBall::wheelFrame[n]);
    EXPECT_EQ(Ball().WheelFrame(), wheelgeo::FrameOf(n));
    EXPECT_EQ(Ball().CloseFrame(), CRouletteBall::wheelFrame[n]);
    // The last step put the ball where the landing point is, in the number's pocket.
    CSprite& ball = Ball().LittleBall();
    EXPECT_EQ(ball.GetPositionX() + 4, px);
    EXPECT_EQ(ball.GetPositionY() + 4, py);
    EXPECT_EQ(Ball().GetPhase(), CRouletteBall::PHASE_AROUND);
  }
}

TEST_F(WheelBallTest, ACountdownOfAHundredRunsFourTurnsAndStandsOnThe397thCall) {
  // Number 0 stands on frame 9: from frame 21 the countdown is 9 - 21 + 3 x 37 + 1 = 100.
  WheelAt(21);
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
      {"BIGBALLSPIN_X", "Couldn't get big ball spin anim x coords"},
      {"BIGBALLSPIN_Y", "Couldn't get big ball spin anim y coords"},
      {"BIGBALLDROP_X", "Couldn't get big ball drop anim x coords"},
      {"BIGBALLDROP_Y", "Couldn't get big ball drop anim y coords"},
      {"LITTLEBALLSPIN_X", "Couldn't get little ball spin anim x coords"},
      {"LITTLEBALLSPIN_Y", "Couldn't get little ball spin anim y coords"},
      {"LITTLEBALLDROP_X", "Couldn't get little ball drop anim x coords"},
      {"LITTLEBALLDROP_Y", "Couldn't get little ball drop anim y coords"},
      {"LITTLEBALLAROUND_X", "Couldn't get little ball around anim x coords"},
      {"LITTLEBALLAROUND_Y", "Couldn't get little ball around anim y coords"},
      {"HIDDENFRAMES_0", "Couldn't get hidden frames"},
      {"HIDDENFRAMES_36", "Couldn't get hidden frames"},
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

// Where the little ball lies on the wheel that the table shows, read from the sprite, the wheel
// control's place and the frame it shows.
struct TBallOnWheel {
  XLONG frame = -1;   // the wheel picture's frame shown
  double angle = 0;   // of the ball's centre round the wheel's centre
  double radius = 0;
  TRGBA under{0, 0, 0};  // the pocket's colour under the ball, nearer the hub
  bool shown = false;
};

static TBallOnWheel ReadBall(CRouletteClientTable& table) {
  TBallOnWheel r;
  CDialog* dialog = table.GetDialog();
  CControlBase* wheel = dialog->GetCtrl(CRouletteBall::CTRL_WHEEL);
  TCntrlAnim* frames = wheel->anims[CControlBase::StateSlot(CS_NORMAL)];
  CBitmap* picture = wheel->bitmaps[CControlBase::StateSlot(CS_NORMAL)];
  // The list's cursor is the wheel's place: walked, then put back.
  XLONG k = 0;
  for (frames->First(); frames->Exists(); frames->Next(), k++)
    if (frames->Get() == picture) r.frame = k;
  frames->First();
  for (k = 0; k < r.frame; k++) frames->Next();
  CSprite& ball = table.GetBall().LittleBall();
  r.shown = ball.GetPositionX() > -100;
  XLONG wx = 0, wy = 0;
  dialog->GetPos(wx, wy);
  const double cx = wx + wheel->x + wheelgeo::kWheelSize / 2.0;
  const double cy = wy + wheel->y + wheelgeo::kWheelSize / 2.0;
  const double bx = ball.GetPositionX() + 4 - cx, by = ball.GetPositionY() + 4 - cy;
  r.angle = std::atan2(by, bx);
  r.radius = std::hypot(bx, by);
  const double inner = wheelgeo::kPocketR - 8, middle = wheelgeo::kWheelSize / 2.0;
  if (picture)
    picture->GetPixel(std::lround(middle + inner * std::cos(r.angle)),
                      std::lround(middle + inner * std::sin(r.angle)), &r.under);
  return r;
}

// The colour a pocket of the kit shows: 0 green, 1 red, 2 black, -1 none of them.
static int PocketColour(const TRGBA& c) {
  if (c.green > 100 && c.red < 80) return 0;
  if (c.red > 120 && c.green < 80) return 1;
  if (c.red < 60 && c.green < 60 && c.blue < 60) return 2;
  return -1;
}

// The ball lies in number n's pocket of the frame shown: its angle within a quarter pocket of the
// pocket's, on the pockets' ring, over the pocket's colour.
static void ExpectInPocket(const TBallOnWheel& b, XLONG n) {
  ASSERT_TRUE(b.shown);
  ASSERT_GE(b.frame, 0);
  const double want = wheelgeo::PocketAngle(wheelgeo::OrderOf(static_cast<int>(n)),
                                            static_cast<int>(b.frame));
  double off = wheelgeo::Wrap(b.angle - want);
  if (off > wheelgeo::kPi) off -= 2 * wheelgeo::kPi;
  EXPECT_LT(std::fabs(off), wheelgeo::kPocketStep / 4) << "frame " << b.frame;
  EXPECT_NEAR(b.radius, wheelgeo::kPocketR, 1.5);
  EXPECT_EQ(PocketColour(b.under), n == 0 ? 0 : wheelgeo::Red(static_cast<int>(n)) ? 1 : 2)
      << int(b.under.red) << " " << int(b.under.green) << " " << int(b.under.blue);
}

TEST_F(WheelClientTest, EveryDrawnNumberLeavesTheBallInItsPocketAtRestAndWhileTheWheelTurnsOn) {
  for (XLONG n = 0; n <= 36; n++) {
    SCOPED_TRACE(n);
    chance.Set({static_cast<XULONG>(n)});
    StartAndSit(0);
    // The spin is over when the number is announced.
    ASSERT_TRUE(LoopUntil([&] { return client->GetAnimation() == CRouletteClientTable::ANIM_SAY; }))
        << LastError();
    ASSERT_EQ(client->GetNumber(), n);
    const TBallOnWheel rest = ReadBall(*client);
    EXPECT_EQ(rest.frame, wheelgeo::FrameOf(static_cast<int>(n)));
    ASSERT_NO_FATAL_FAILURE(ExpectInPocket(rest, n));
    // The next round: the wheel turns by itself and the ball goes round in the pocket.
    ASSERT_TRUE(LoopUntil([&] {
      return client->GetAnimation() == 0 && client->GetBall().IsRunning() &&
             client->GetBall().LittleBall().GetPositionX() > -100;
    })) << LastError();
    std::set<XLONG> frames;
    for (int turn = 0; turn < 30; turn++) {
      Loop();
      const TBallOnWheel b = ReadBall(*client);
      frames.insert(b.frame);
      ASSERT_NO_FATAL_FAILURE(ExpectInPocket(b, n)) << "turn " << turn;
    }
    EXPECT_GT(frames.size(), 3u);
    EndTables();
  }
}

TEST_F(WheelClientTest, BothBallsStayInSightFromTheirFallUntilTheirViewsMoveOn) {
  const XLONG n = 17;
  chance.Set({n});
  StartAndSit(0);
  CSprite& big = client->GetBall().BigBall();
  // The close view's ball, from its first fall to the result that takes the view away.
  ASSERT_TRUE(LoopUntil([&] { return big.GetPositionX() > -100; })) << LastError();
  int closeFrames = 0;
  while (client->GetAnimation() == CRouletteClientTable::ANIM_SPIN ||
         client->GetAnimation() == CRouletteClientTable::ANIM_SAY) {
    ASSERT_GT(big.GetPositionX(), -100) << "frame " << closeFrames;
    Loop();
    ASSERT_LT(++closeFrames, 5000);
  }
  EXPECT_GT(closeFrames, 150);
  // The little ball lies in the pocket while the result is read and paid, up to the next bets.
  int restFrames = 0;
  while (!(client->GetAnimation() == 0 && Betting())) {
    ASSERT_NO_FATAL_FAILURE(ExpectInPocket(ReadBall(*client), n)) << "frame " << restFrames;
    Loop();
    ASSERT_LT(++restFrames, 20000);
  }
  EXPECT_GT(restFrames, 100);
}

// The close view shows the ball from the spin's first frame to the result: round its track with
// the little ball, falling with it, and at rest in the pocket at the view's front, over the
// pockets' ring the picture shows there, never on the hub.
TEST_F(WheelClientTest, TheCloseViewShowsTheBallThroughTheWholeSpinAndItLandsInAPocket) {
  chance.Set({17});
  StartAndSit(0);
  CSprite& big = client->GetBall().BigBall();
  CDialog* dialog = client->GetDialog();
  CControlBase* close = dialog->GetCtrl(CRouletteBall::CTRL_CLOSE);
  XLONG wx = 0, wy = 0;
  dialog->GetPos(wx, wy);
  const double half = wheelgeo::kBigBall / 2.0;
  auto inView = [&](double& x, double& y) {
    x = big.GetPositionX() + half - wx - close->x;
    y = big.GetPositionY() + half - wy - close->y;
    return x >= 0 && y >= 0 && x < close->width && y < close->height;
  };
  ASSERT_TRUE(LoopUntil([&] { return client->GetAnimation() == CRouletteClientTable::ANIM_SPIN; }))
      << LastError();
  int frames = 0;
  double x = 0, y = 0;
  std::set<std::pair<int, int>> places;
  while (client->GetAnimation() == CRouletteClientTable::ANIM_SPIN) {
    ASSERT_TRUE(inView(x, y)) << "frame " << frames << " at " << x << "," << y;
    places.insert({int(x), int(y)});
    Loop();
    ASSERT_LT(++frames, 5000);
  }
  // It moved round the view, not only in its last fall.
  EXPECT_GT(places.size(), 40u);
  ASSERT_TRUE(inView(x, y));
  const double dx = (x - wheelgeo::kCloseCX), dy = (y - wheelgeo::kCloseCY);
  const double in = std::hypot(dx / wheelgeo::kClosePocketInRX, dy / wheelgeo::kClosePocketInRY);
  const double out = std::hypot(dx / wheelgeo::kClosePocketOutRX, dy / wheelgeo::kClosePocketOutRY);
  EXPECT_GT(in, 1.0) << x << "," << y;
  EXPECT_LT(out, 1.0) << x << "," << y;
  EXPECT_GT(dy, 0) << "in front of the hub";
  TRGBA under(0, 0, 0);
  CBitmap* picture = close->bitmaps[CControlBase::StateSlot(CS_NORMAL)];
  ASSERT_NE(picture, nullptr);
  picture->GetPixel(std::lround(x), std::lround(y), &under);
  const bool fret = under.red > 190 && under.green > 160 && under.blue < 120;
  EXPECT_TRUE(PocketColour(under) >= 0 || fret)
      << int(under.red) << " " << int(under.green) << " " << int(under.blue);
}
