// The slot machines' kit: the staged scripts hold every id, string, value, bitmap and animation
// the client reads; the reel strips fit the stops; the pay panels and stop pictures are printed
// from tables that agree with the server's; the drawn pictures come out the same twice and the
// sounds are plain PCM of a sensible length.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>
#include <vector>

#include "corvex/tests/slot/slot_client_fixture.h"
#include "std/reels/slottables.h"

namespace {

std::string Output(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

// The kit's tool with `args`.
std::string Tool(const std::string& args) {
  std::string command;
  command.reserve(512);
  command.append(CORVEX_TOOLS_DIR "/slotart ");
  command.append(args);
  return command;
}

std::string Bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

using SlotKitTest = SlotClientTest;

TEST_F(SlotKitTest, ThePanelsPrintTheServersPaysAndBonusCoins) {
  TSlotTables tables;
  tables.Build();
  std::istringstream lines(Output(Tool("pays")));
  std::string kind;
  int pays = 0, bonuses = 0;
  while (lines >> kind) {
    XLONG id = 0, v[4] = {};
    lines >> id >> v[0] >> v[1] >> v[2] >> v[3];
    if (kind == "pay") {
      const XLONG row = TSlotTables::PayRowOf(id);
      ASSERT_GE(row, 0) << id;
      for (int k = 0; k < 4; k++)
        EXPECT_EQ(v[k], tables.pays[row][k]) << "outcome " << id << " coins " << k + 1;
      pays++;
    } else {
      ASSERT_EQ(kind, "bonus");
      for (int k = 0; k < 4; k++) EXPECT_EQ(v[k], tables.bonusCoins[id - 1][k]) << "bonus " << id;
      bonuses++;
    }
  }
  // Every paying outcome of the table is on the panel.
  int paying = 0;
  for (XLONG r = 0; r < TSlotTables::PAY_ROWS; r++) {
    bool any = false;
    for (int k = 0; k < 4; k++) any = any || tables.pays[r][k] != 0;
    paying += any;
  }
  EXPECT_EQ(pays, paying);
  EXPECT_EQ(bonuses, 4);
}

// The pay panels as printed: on every line of the reel and bonus pay-tables the four figures
// stand apart from each other (a gap of at least four columns without ink between them) and
// inside the panel's frame, so that "1000 2000 3000 JP" never reads "1000200030JP".
// The end of the row, shown beside the first or last machine, carries on the side machines'
// wall and floor and ends them at a stone column: no bare panel where a machine would stand.
TEST_F(SlotKitTest, TheRowsEndsCarryOnTheMachinesWallAndFloorToAColumn) {
  struct TEnd {
    const char* end;
    const char* machine;
    XLONG outside;  // a column of the machine's picture beside its cabinet
    XLONG column;   // the middle of the stone column
  } const ends[] = {{"xrs/slot_pillar_left.bmp", "xrs/slot_left.bmp", 10, 224},
                    {"xrs/slot_pillar_right.bmp", "xrs/slot_right.bmp", 255, 42}};
  for (const TEnd& e : ends) {
    SCOPED_TRACE(e.end);
    CBitmap end, machine;
    ASSERT_EQ(end.Load(e.end, 0), 1) << LastError();
    ASSERT_EQ(machine.Load(e.machine, 0), 1) << LastError();
    ASSERT_EQ(end.height, machine.height);
    auto same = [](const TRGBA& a, const TRGBA& b) {
      return a.red == b.red && a.green == b.green && a.blue == b.blue;
    };
    // The wall from top to bottom and the floor below it.
    for (XLONG y : {4, 120, 300, 430, 460, 505}) {
      SCOPED_TRACE(testing::Message() << "row " << y);
      TRGBA a, b;
      end.GetPixel(e.outside, y, &a);
      machine.GetPixel(e.outside, y, &b);
      EXPECT_TRUE(same(a, b)) << int(a.red) << "," << int(a.green) << "," << int(a.blue);
    }
    // The column: light stone from below its head down to its foot.
    for (XLONG y = 50; y < 400; y += 25) {
      TRGBA c;
      end.GetPixel(e.column, y, &c);
      EXPECT_GT(c.red, 150) << "row " << y;
      EXPECT_GT(c.red, c.blue + 30) << "row " << y;
    }
  }
}

TEST_F(SlotKitTest, EveryFigureOfThePayPanelsStandsApartInsideTheFrame) {
  CBitmap sheet;
  ASSERT_EQ(sheet.Load("xrs/slot_panels.bmp", 0), 1) << LastError();
  constexpr XLONG kW = 200, kH = 120;
  struct TPanel {
    const char* name;
    XLONG left, lines;
  } const panels[] = {{"reel", 0, 9}, {"bonus", 400, 4}};
  for (const TPanel& p : panels) {
    // The text's ink: the light letters, not the gold frame nor the brown ground.
    auto ink = [&](XLONG x, XLONG y) {
      TRGBA c;
      sheet.GetPixel(p.left + x, y, &c);
      return c.red > 200 && c.green > 170 && c.blue > 130;
    };
    std::vector<std::pair<XLONG, XLONG>> bands;  // the text lines: first and last row
    for (XLONG y = 4; y < kH - 4; y++) {
      bool any = false;
      for (XLONG x = 4; x < kW - 4 && !any; x++) any = ink(x, y);
      if (!any) continue;
      if (bands.empty() || bands.back().second < y - 1) bands.push_back({y, y});
      bands.back().second = y;
    }
    ASSERT_EQ(static_cast<XLONG>(bands.size()), p.lines) << p.name;
    for (const auto& [top, bottom] : bands) {
      SCOPED_TRACE(testing::Message() << p.name << " line at " << top);
      // Runs of columns with ink, split where at least four columns have none.
      std::vector<std::pair<XLONG, XLONG>> runs;
      XLONG blank = 99;
      for (XLONG x = 0; x < kW; x++) {
        bool any = false;
        for (XLONG y = top; y <= bottom && !any; y++) any = ink(x, y);
        if (!any) {
          blank++;
          continue;
        }
        if (blank >= 4) runs.push_back({x, x});
        runs.back().second = x;
        blank = 0;
      }
      // The label (one run a word) and the four figures.
      ASSERT_GE(runs.size(), 5u);
      EXPECT_LE(runs.back().second, kW - 5) << "the last figure reaches the frame";
      EXPECT_GE(runs.front().first, 5);
    }
  }
}

// Between its pay tables the machine's title panel says what the "3 Mixed" line pays, which
// offline (no help pages) nothing else explains: lines of small light print under the name.
TEST_F(SlotKitTest, TheTitlePanelSaysWhatTheMixedLinePays) {
  CBitmap sheet;
  ASSERT_EQ(sheet.Load("xrs/slot_panels.bmp", 0), 1) << LastError();
  constexpr XLONG kLeft = 200, kW = 200, kH = 120;
  XLONG lines = 0, last = -2;
  for (XLONG y = 4; y < kH - 4; y++) {
    bool any = false;
    for (XLONG x = 4; x < kW - 4 && !any; x++) {
      TRGBA c;
      sheet.GetPixel(kLeft + x, y, &c);
      any = c.red > 200 && c.green > 170 && c.blue > 130;
    }
    if (any && last < y - 1) lines++;
    if (any) last = y;
  }
  // "Treasure slots" and the two lines on the mixed line.
  EXPECT_EQ(lines, 3);
}

// The mark under the machine in view points up at it: an arrow whose figure widens from its tip
// and ends in a stem, never a round light that reads as a coin lying on the floor.
TEST_F(SlotKitTest, TheViewMarkIsAnArrowNotACoin) {
  Start();
  ASSERT_TRUE(LoopUntil([&] { return client->IsJoined(); })) << LastError();
  CDialog* window = client->GetWindow(1);
  ASSERT_NE(window, nullptr);
  CControlBase* mark = window->GetCtrl(CSlMachineClientTable::ID_VIEW_MARK);
  ASSERT_NE(mark, nullptr);
  CBitmap* picture = mark->bitmaps[0];
  ASSERT_NE(picture, nullptr);
  TRGBA key;
  picture->GetPixel(0, 0, &key);
  std::vector<XLONG> widths;  // the figure's width on each row that has some
  for (XLONG y = 0; y < picture->height; y++) {
    XLONG w = 0;
    for (XLONG x = 0; x < picture->width; x++) {
      TRGBA c;
      picture->GetPixel(x, y, &c);
      w += c.red != key.red || c.green != key.green || c.blue != key.blue;
    }
    if (w) widths.push_back(w);
  }
  ASSERT_GE(widths.size(), 4u);
  const auto widest = std::max_element(widths.begin(), widths.end());
  EXPECT_TRUE(std::is_sorted(widths.begin(), widest + 1)) << "widens from the tip";
  EXPECT_LE(widths.front() * 4, *widest) << "a tip";
  EXPECT_GT(widths.back(), widths.front()) << "a stem wider than the tip";
  EXPECT_LT(widths.back(), *widest) << "a stem narrower than the head";
}

TEST_F(SlotKitTest, TheStopPicturesFollowTheStopRoles) {
  const std::map<XLONG, std::string> roles = {
      {SLOT_STOP_SINGLE_LOW, "single"}, {SLOT_STOP_SINGLE_HIGH, "single"},
      {SLOT_STOP_A_LOW, "pairA"},       {SLOT_STOP_A_HIGH, "pairA"},
      {SLOT_STOP_B_LOW, "pairB"},       {SLOT_STOP_B_HIGH, "pairB"},
      {SLOT_STOP_C_LOW, "pairC"},       {SLOT_STOP_C_HIGH, "pairC"},
      {SLOT_STOP_JACKPOT, "jackpot"},   {SLOT_STOP_ITEM, "item"},
      {SLOT_STOP_LOSS, "loss"}};
  std::istringstream lines(Output(Tool("roles")));
  std::string word, role;
  int stop = 0, seen = 0;
  while (lines >> word >> stop >> role) {
    seen++;
    auto it = roles.find(stop);
    EXPECT_EQ(role, it == roles.end() ? std::string("blank") : it->second) << "stop " << stop;
    if (stop % 2) {
      EXPECT_EQ(role, "blank") << stop;
    }
  }
  EXPECT_EQ(seen, TSlotTables::STOPS);
}

TEST_F(SlotKitTest, TheScriptHoldsEverythingTheClientReads) {
  CResData res;
  ASSERT_EQ(res.Load("xrs/slot_main.xrs"), 1) << LastError();
  for (XLONG id = 10000; id <= 10014; id++) {
    const char* s = res.GetResString(id);
    ASSERT_NE(s, nullptr) << id;
    EXPECT_TRUE(std::filesystem::exists(s)) << s;
  }
  for (XLONG id :
       {10200, 10210, 10211, 10400, 10500, 10501, 10502, 10503, 10504, 10520, 10521, 10690, 10700, 11000})
    EXPECT_NE(res.GetResString(id), nullptr) << id;
  for (XLONG id = 10600; id <= 10622; id++) EXPECT_NE(res.GetResString(id), nullptr) << id;
  EXPECT_EQ(res.GetResString(10623), nullptr);
  for (XLONG id = 10670; id <= 10674; id++) EXPECT_NE(res.GetResString(id), nullptr) << id;
  EXPECT_EQ(res.GetResString(10675), nullptr);
  for (const char* b : {"Value_25Cent", "Value_50Cent", "Value_1Dollar", "Value_5Dollar",
                        "bonus_coin_open", "bonus_sack_open", "bonus_small_chest_open",
                        "bonus_big_chest_open", "bonus_coin", "bonus_sack"})
    EXPECT_NE(res.GetBm(b), nullptr) << b;
  EXPECT_NE(res.GetFont("scrollWFont"), nullptr);
  EXPECT_NE(res.GetFont("mainFont"), nullptr);
  TRGBA black(1, 1, 1);
  EXPECT_EQ(res.GetCol("black", &black, 0), 1);
  // The moving strip: at least 44 frames; stops: 22 pictures.
  ASSERT_EQ(res.EnterDataChunk(), 1);
  res.FirstItem();
  ASSERT_TRUE(res.FindItem("Reel_Moving_Anim"));
  XLONG perRow = 0, rows = 0;
  res.GetLong(3, &perRow);
  res.GetLong(5, &rows);
  EXPECT_GE(perRow * rows, 44);
  res.FirstItem();
  ASSERT_TRUE(res.FindItem("Reel_Stop_Anim"));
  res.GetLong(1, &perRow);
  res.GetLong(3, &rows);
  EXPECT_GE(perRow * rows, 22);
  res.ExitDataChunk();
  CResData options;
  ASSERT_EQ(options.Load("xrs/slot_options.xrs"), 1) << LastError();
  EXPECT_EQ(options.GetResValue(20000), 1);
  EXPECT_EQ(options.GetResValue(20001), 119);
  // Both windows build, with every control the table looks up in the machine window.
  CDialog machine;
  ASSERT_EQ(machine.Create(&res, 166, nullptr, XDLG_HIDDEN, nullptr), 1) << LastError();
  std::vector<XLONG> ids = {13,  122, 150, 151, 152, 155, 156, 157, 158,
                            159, 160, 161, 165, 190, 367, 368, 369, 370};
  for (XLONG id = 310; id <= 320; id++) ids.push_back(id);
  for (XLONG id = 322; id <= 337; id++) ids.push_back(id);
  for (XLONG id : {127, 128, 129, 140, 141, 142, 145, 146, 147, 175, 176, 177, 180, 181, 182, 183,
                   184, 185, 186})
    ids.push_back(id);
  for (XLONG id : ids)
    if (id != 13) {
      EXPECT_NE(machine.GetCtrl(id), nullptr) << id;
    }
  machine.Destroy();
  CDialog main;
  ASSERT_EQ(main.Create(&res, 110, nullptr, XDLG_HIDDEN, nullptr), 1) << LastError();
  EXPECT_NE(main.GetCtrl(13), nullptr);
  main.Destroy();
}

// The dialog that opens a new slot table asks what a coin is worth above its four choices: a
// group box's caption is never drawn, so the question is a text of its own, shown and whole in
// the window.
TEST_F(SlotKitTest, TheCoinValueDialogAsksWhatACoinIsWorthAboveTheChoices) {
  CResData options;
  ASSERT_EQ(options.Load("xrs/slot_options.xrs"), 1) << LastError();
  CDialog d;
  ASSERT_EQ(d.Create(&options, 110, nullptr, XDLG_HIDDEN, nullptr), 1) << LastError();
  const char* question = d.GetTextBuffer(121, 0);
  ASSERT_NE(question, nullptr);
  EXPECT_STREQ(question, "What is one coin worth at this table?");
  CControlBase* text = d.GetCtrl(121);
  CControlBase* group = d.GetCtrl(119);
  ASSERT_TRUE(text && group);
  EXPECT_NE(text->GetState(), CS_HIDDEN);
  XLONG w = 0, h = 0;
  d.GetSize(w, h);
  EXPECT_LE(text->y + text->height, group->y);
  EXPECT_GE(text->x, 0);
  EXPECT_LE(text->x + text->width, w);
  const char* const choices[] = {"$0.25", "$0.50", "$1.00", "$5.00"};
  for (XLONG id = 115; id <= 118; id++) {
    auto* radio = dynamic_cast<CRadiobutton*>(d.GetCtrl(id));
    ASSERT_NE(radio, nullptr) << id;
    ASSERT_NE(radio->label, nullptr) << id;
    EXPECT_STREQ(radio->label->text, choices[id - 115]);
    EXPECT_GE(radio->y, text->y + text->height);
  }
  d.Destroy();
  options.Free();
}

TEST_F(SlotKitTest, PicturesComeOutTheSameTwiceAndSoundsArePlainPcm) {
  for (const char* picture :
       {"slot_moving", "slot_stops", "slot_panels", "slot_middle", "slot_parrot"}) {
    std::string out = picture;
    out.append(".bmp");
    std::string args = "picture ";
    args.append(picture).append(" ").append(out);
    ASSERT_EQ(std::system(Tool(args).c_str()), 0);
    EXPECT_EQ(Bytes(out), Bytes(std::filesystem::path("xrs") / out)) << picture;
  }
  for (int n = 0; n < 15; n++) {
    char name[40];
    snprintf(name, sizeof name, "xrs/slot_s%02d.wav", n);
    const std::string b = Bytes(name);
    ASSERT_GE(b.size(), 44u) << name;
    EXPECT_EQ(b.substr(0, 4), "RIFF");
    EXPECT_EQ(b.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(static_cast<unsigned char>(b[20]), 1) << "PCM";
    EXPECT_EQ(static_cast<unsigned char>(b[34]), 16) << "bits";
    const size_t data = b.size() - 44;
    // Between 20 ms and 3 s of 22050 Hz mono.
    EXPECT_GE(data, 2u * 441) << name;
    EXPECT_LE(data, 2u * 22050 * 3) << name;
  }
  EXPECT_EQ(Bytes("xrs/slot_music.mid").substr(0, 4), "MThd");
}

}  // namespace
