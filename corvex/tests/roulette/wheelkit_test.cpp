// The roulette table's staged kit: every control, string, value and picture its table reads, the
// options script, every sample, and the spot map and spot centres against the one layout.
#include <set>

#include "corvex/tests/roulette/wheel_client_fixture.h"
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
  for (XLONG p = 0; p < 38; p++) keys.push_back("HIDDENFRAMES_" + std::to_string(p));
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
  for (XLONG s : {186, 187, 188}) standard.insert(s);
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
