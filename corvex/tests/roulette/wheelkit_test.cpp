// The roulette table's staged kit: every control, string, value and picture its table reads, the
// options script, every sample, the spot map and spot centres against the one layout, the
// single-zero wheel's frames and the ball's places in the script against the same layout.
#include <array>
#include <cmath>
#include <set>

#include "corvex/tests/roulette/wheel_client_fixture.h"
#include "corvex/tests/support/name_ink.h"
#include "corvex/tests/support/shown_frame.h"
#include "corvex/tests/table/options_dialog_check.h"
#include "std/main/dialogtext.h"
#include "tools/wheelgeometry.h"

class WheelKitTest : public WheelClientTest {
protected:
  void SetUp() override {
    WheelClientTest::SetUp();
    ASSERT_EQ(res.Load("xrs/wheel_main.xrs"), 1) << LastError();
  }
  void TearDown() override {
    res.Free();
    WheelClientTest::TearDown();
  }
  CResData res;
};

TEST_F(WheelKitTest, TheScriptHoldsEveryControlStringValueAndPicture) {
  std::vector<XLONG> strings;
  for (XLONG i = 10000; i <= 10051; i++) strings.push_back(i);
  for (XLONG i = 10100; i <= 10136; i++) strings.push_back(i);
  for (XLONG i = 10200; i <= 10210; i++) strings.push_back(i);
  for (XLONG i : {10300, 10301, 10400, 10401, 10500, 10501, 10700, 11000}) strings.push_back(i);
  for (XLONG id : strings) {
    const char* s = res.GetResString(id);
    EXPECT_TRUE(s && *s) << id;
  }
  for (const char* bm : {"smallChipBm1", "smallChipBm2", "smallChipBm3", "smallChipBm4",
                         "smallChipBm5", "historyledBm", "markerBm", "littleBallBm", "bigBallBm"})
    EXPECT_NE(res.GetBm(bm), nullptr) << bm;
  std::vector<std::string> keys = {
      "NUM_CLEARAREAS", "CLEAR_COORDS", "MARKERXOFFSET", "MARKERYOFFSET", "CHIPXSIZE",
      "CHIPYSIZE", "CORDDATA_X", "CORDDATA_Y", "HANDOUT_X", "HANDOUT_Y", "DEALER_COORDS",
      "PANEL_ANIMFRAMES", "WINWAITTIME", "SAYWAITTIME", "SPINSTARTTIME", "NUMBETSIGNS",
      "BETSIGNPOS", "PLAYERICONS_WIDTH", "PLAYERICONS_HEIGHT", "PLAYERICONS_MALE",
      "PLAYERICONS_FEMALE", "PLAYERICONS_OTHER", "BIGBALLANIM_X", "BIGBALLANIM_Y",
      "BIGBALLCHANGE_X", "BIGBALLCHANGE_Y", "LITTLEBALLSPIN_X", "LITTLEBALLSPIN_Y",
      "LITTLEBALLDROP_X", "LITTLEBALLDROP_Y", "LITTLEBALLAROUND_X", "LITTLEBALLAROUND_Y"};
  for (XLONG p = 0; p < CRouletteBall::POCKETS; p++)
    keys.push_back("HIDDENFRAMES_" + std::to_string(p));
  ASSERT_EQ(res.EnterDataChunk(), 1);
  for (const std::string& k : keys) {
    res.FirstItem();
    EXPECT_EQ(res.FindItem(k.c_str()), 1) << k;
  }
  res.ExitDataChunk();
  std::vector<XLONG> controls = {13, 132, 133, 134, 135, 136, 190};
  for (XLONG s = 0; s < 4; s++)
    for (XLONG base : {122, 127, 140, 145, 150, 160, 175, 180}) controls.push_back(base + s);
  CDialog* table = NewDialog(&res, 110, nullptr, nullptr);
  ASSERT_NE(table, nullptr) << LastError();
  for (XLONG id : controls) EXPECT_NE(table->GetCtrl(id), nullptr) << id;
  delete table;
  CDialog* info = NewDialog(&res, 200, nullptr, nullptr);
  ASSERT_NE(info, nullptr) << LastError();
  EXPECT_NE(info->GetCtrl(201), nullptr);
  EXPECT_NE(info->GetCtrl(202), nullptr);
  delete info;
}

TEST_F(WheelKitTest, TheOptionsScriptNamesItsThreeGroups) {
  CResData options;
  // The table's creator asks for it as "Xrs/...": the file layer finds it whatever the case.
  ASSERT_EQ(options.Load("Xrs/wheel_options.xrs"), 1) << LastError();
  EXPECT_EQ(options.GetResValue(20000), 3);
  EXPECT_EQ(options.GetResValue(20001), 114);
  EXPECT_EQ(options.GetResValue(20002), 118);
  EXPECT_EQ(options.GetResValue(20003), 119);
  CDialog* d = NewDialog(&options, 110, nullptr, nullptr);
  ASSERT_NE(d, nullptr) << LastError();
  for (XLONG id : {112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 200, 201})
    EXPECT_NE(d->GetCtrl(id), nullptr) << id;
  delete d;
  options.Free();
}

// A group box's caption is never drawn: each group of the new table's dialog has its question
// drawn above it, and every choice of a group is as wide as the others.
TEST_F(WheelKitTest, TheOptionsDialogAsksAQuestionAboveEachGroupOfEquallyWideChoices) {
  ExpectAQuestionAboveEachGroup("Xrs/wheel_options.xrs",
                                {{123, 114, "Who may sit at this table?", {112, 113}},
                                 {124, 118, "How much is the least bet?", {115, 116, 117}},
                                 {125, 119, "How long may the players bet?", {120, 121, 122}}});
}

TEST_F(WheelKitTest, EverySampleLoads) {
  CSound sound;
  ASSERT_EQ(sound.Init(22050, 12, 8), 1) << LastError();
  for (XLONG i = 0; i < CRouletteClientTable::SAMPLES; i++) {
    const char* file = res.GetResString(10000 + i);
    ASSERT_NE(file, nullptr);
    const XULONG id = sound.LoadSample(file);
    EXPECT_NE(id, 0u) << file;
    EXPECT_GT(sound.GetSampleSize(id), 0u) << file;
  }
  sound.Exit();
}

TEST_F(WheelKitTest, EverySpotCentreLiesOnItsSpotAndTheMapHoldsOnlyTheLayoutsSpots) {
  ASSERT_EQ(InitClient(), 1) << LastError();
  CBitmap* map = client->GetSpotMap();
  ASSERT_EQ(map->width, 400);
  ASSERT_EQ(map->height, 300);
  auto at = [&](XLONG x, XLONG y) { return XLONG{map->pixels[y * map->pitch + x]}; };
  std::set<XLONG> standard;
  for (XLONG s = 32; s <= 182; s++) standard.insert(s);
  for (XLONG s : {186, 187, 188, 191, 192}) standard.insert(s);
  for (XLONG s = 32; s < 193; s++) {
    int gx = 0, gy = 0;
    wheelgeo::SpotCentre(static_cast<int>(s), gx, gy);
    // The script's centres are the layout's.
    EXPECT_EQ(client->SpotX()[s], gx) << s;
    EXPECT_EQ(client->SpotY()[s], gy) << s;
    if (standard.count(s)) {
      EXPECT_EQ(at(gx / 2, gy / 2), s);
    } else {
      EXPECT_EQ(gx + gy, 0) << s;
    }
  }
  std::set<XLONG> seen;
  for (XLONG y = 0; y < 300; y++)
    for (XLONG x = 0; x < 400; x++) seen.insert(at(x, y));
  seen.erase(0);
  EXPECT_EQ(seen, standard);
}

// The colour each pocket of the drawn wheel shows at a point: 0 green, 1 red, 2 black, -1 other.
static int WheelColourAt(CBitmap& b, double x, double y) {
  TRGBA c(0, 0, 0);
  b.GetPixel(std::lround(x), std::lround(y), &c);
  if (c.green > 100 && c.red < 80) return 0;
  if (c.red > 120 && c.green < 80) return 1;
  if (c.red < 60 && c.green < 60 && c.blue < 60) return 2;
  return -1;
}

TEST_F(WheelKitTest, EveryWheelFrameShowsTheThirtySevenPocketsOfTheSingleZeroWheelUncovered) {
  // The standard single-zero order, clockwise from the zero.
  const std::array<int, 37> order = {0,  32, 15, 19, 4,  21, 2,  25, 17, 34, 6,  27, 13,
                                     36, 11, 30, 8,  23, 10, 5,  24, 16, 33, 1,  20, 14,
                                     31, 9,  22, 18, 29, 7,  28, 12, 35, 3,  26};
  EXPECT_EQ(wheelgeo::kWheelOrder, order);
  CBitmap wheel;
  ASSERT_EQ(wheel.Load("xrs/wheel_wheel.bmp", 0), 1) << LastError();
  const int size = wheelgeo::kWheelSize;
  ASSERT_EQ(wheel.width, 37 * size);
  ASSERT_EQ(wheel.height, size);
  for (int frame = 0; frame < 37; frame++) {
    const double cx = frame * size + size / 2.0, cy = size / 2.0;
    for (int j = 0; j < 37; j++) {
      const int n = order[static_cast<size_t>(j)];
      const int want = n == 0 ? 0 : wheelgeo::Red(n) ? 1 : 2;
      // Across the pocket's width and depth, clear of its number and its walls: nothing lies
      // over any pocket in any frame.
      const double a = wheelgeo::PocketAngle(j, frame);
      for (double da : {-0.25, 0.0, 0.25})
        for (double r : {wheelgeo::kPocketR - 10, wheelgeo::kPocketR - 4}) {
          const double t = a + da * wheelgeo::kPocketStep;
          EXPECT_EQ(WheelColourAt(wheel, cx + r * std::cos(t), cy + r * std::sin(t)), want)
              << "frame " << frame << " pocket " << n << " at " << da << ", " << r;
        }
    }
  }
}

TEST_F(WheelKitTest, TheBallsPlacesInTheScriptAreTheLayouts) {
  ASSERT_EQ(res.EnterDataChunk(), 1);
  auto longs = [&](const std::string& key, XLONG count) {
    std::vector<XLONG> v(static_cast<size_t>(count), -12345);
    res.FirstItem();
    XLONG held = 0;
    EXPECT_EQ(res.FindItem(key.c_str()), 1) << key;
    // Exactly as many as there are places: a pocket's arrays are the single-zero wheel's.
    EXPECT_EQ(res.GetNumArrayItems(0, &held), 1) << key;
    EXPECT_EQ(held, count) << key;
    EXPECT_EQ(res.GetLongArray(0, v.data(), count), 1) << key;
    return v;
  };
  auto path = [&](const char* name, int count, void (*at)(int, long&, long&)) {
    const std::vector<XLONG> xs = longs(std::string(name) + "_X", count);
    const std::vector<XLONG> ys = longs(std::string(name) + "_Y", count);
    for (int f = 0; f < count; f++) {
      long x = 0, y = 0;
      at(f, x, y);
      EXPECT_EQ(xs[static_cast<size_t>(f)], x) << name << " " << f;
      EXPECT_EQ(ys[static_cast<size_t>(f)], y) << name << " " << f;
    }
  };
  path("LITTLEBALLSPIN", CRouletteBall::SPIN_POSITIONS, wheelgeo::SpinPoint);
  path("LITTLEBALLDROP", CRouletteBall::DROP_POSITIONS, wheelgeo::DropPoint);
  path("LITTLEBALLAROUND", CRouletteBall::POCKETS, wheelgeo::AroundPoint);
  path("BIGBALLSPIN", CRouletteBall::SPIN_POSITIONS, wheelgeo::CloseSpinPoint);
  path("BIGBALLDROP", CRouletteBall::DROP_POSITIONS, wheelgeo::CloseDropPoint);
  path("BIGBALLANIM", CRouletteBall::BIG_FRAMES, wheelgeo::CloseBouncePoint);
  longs("BIGBALLCHANGE_X", CRouletteBall::POCKETS);
  longs("BIGBALLCHANGE_Y", CRouletteBall::POCKETS);
  // The ball is seen in every pocket in every frame.
  for (XLONG p = 0; p < CRouletteBall::POCKETS; p++)
    EXPECT_EQ(longs("HIDDENFRAMES_" + std::to_string(p), CRouletteBall::POCKETS),
              std::vector<XLONG>(CRouletteBall::POCKETS, 1))
        << p;
  res.FirstItem();
  EXPECT_EQ(res.FindItem("HIDDENFRAMES_37"), 0);
  res.ExitDataChunk();
  // The table's frame of each number is the layout's.
  for (int n = 0; n <= 36; n++) EXPECT_EQ(CRouletteBall::wheelFrame[n], wheelgeo::FrameOf(n)) << n;
}

// A name reads whole at every seat when it fits its line, exactly as drawn before names were
// fitted; a longer one (up to the nickname's 23 characters) ends in the dots of a cut name inside
// its line, never with a letter cut bare, which would read as another whole name.
TEST_F(WheelKitTest, EverySeatShowsANameWholeOrEndingInDots) {
  using T = CRouletteClientTable;
  CShownFrame shown;
  shown.Watch();
  for (const char* name :
       {"Zephyrine_77", "Maximilian_1984x", "WWWWWWWWWWWWWWWWWWWWWWW", "Maximiliana_Ottoline_23"}) {
    user = TestAddUser(db, name, cash);
    ASSERT_NE(user, 0u) << name;
    local = CLocalSenderMap(user);
    for (XLONG s = 0; s < 4; s++) {
      SCOPED_TRACE(testing::Message() << name << " at seat " << s + 1);
      ASSERT_NO_FATAL_FAILURE(Start());
      ASSERT_TRUE(LoopUntil([&] { return client->IsJoined() && client->GetSeatButtonState() == 2; }))
          << LastError();
      CDialog* d = client->GetDialog();
      CControlBase* line = d->GetCtrl(T::ID_NAME + s);
      CControlBase* area = d->GetCtrl(T::ID_AREA + s);
      ASSERT_TRUE(line && area && line->font);
      XLONG lx = 0, ly = 0, lw = 0, lh = 0, ax = 0, ay = 0, aw = 0, ah = 0;
      line->GetPos(lx, ly), line->GetSize(lw, lh);
      area->GetPos(ax, ay), area->GetSize(aw, ah);
      // The free seat's frame on the name's rows, from the name's line to a little past the area
      // (the seat's own frame changes when taken), before the name.
      const XLONG past = ax + aw + 16;
      Loop();
      const CNameInk before(shown, lx, ly, past, lh);
      client->SetWantToAllocSlot(s + 1);
      ASSERT_TRUE(LoopUntil([&] { return client->GetMySlot() == s && client->IsPlaying(); }))
          << LastError();
      Loops(3);
      CNameInk ink(shown, lx, ly, past, lh);
      ink.Against(before, &line->textColor);
      const XLONG right = ink.Rightmost();
      // Its glyphs' edges are blended into the ground: the rightmost tinted column.
      EXPECT_LT(right, lx + lw) << "past its line";
      const XLONG width = line->font->GetTextWidth(name, XWORD(-1), XWORD(-1), 0);
      if (width <= lw - 2) {
        EXPECT_GE(right, lx + width - 3) << "the name is " << width << " px wide from x " << lx;
        // Drawn as the font draws it unfitted.
        line->fitText = false;
        line->Validate();
        Loops(2);
        EXPECT_TRUE(ink == CNameInk(shown, lx, ly, past, lh))
            << "the fitted name is drawn otherwise";
      } else {
        EXPECT_TRUE(ink.EndsInDots(line->font, ly + 1)) << "the cut name ends in a letter";
      }
      EndTables();
    }
  }
}
