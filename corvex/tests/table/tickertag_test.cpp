// The ticker on a scrolling text and the fake clock, and a seat's player tags with the icon cut
// from the icon sheet.
#include <string>
#include <vector>

#include "corvex/tests/table/tabledialog_fixture.h"
#include "std/table/playertag.h"
#include "std/table/ticker.h"

namespace {

class TickerTagTest : public TableDialogTest {
protected:
  void SetUp() override {
    TableDialogTest::SetUp();
    window = Add(1, 100, 200, 300, 60);
  }
  void TearDown() override {
    window->RemoveAllCntrl();
    controls.clear();
    TableDialogTest::TearDown();
  }
  template <typename T>
  T* Control() {
    controls.push_back(std::make_unique<T>());
    return static_cast<T*>(controls.back().get());
  }
  CStatic* Static(XLONG x, XLONG y, XLONG w, XLONG h) {
    CStatic* s = Control<CStatic>();
    s->Create("", x, y, w, h, 0);
    window->AddCntrl(s);
    return s;
  }
  static void Tick() {
    xTestAdvanceClock(20);
    xUpdateObjTimers();
  }

  CWindow* window = nullptr;
  std::vector<std::unique_ptr<CControlBase>> controls;
};


TEST_F(TickerTagTest, TickerShowsQueuedTextsOneAfterAnother) {
  CScrollText* scroll = Control<CScrollText>();
  ASSERT_EQ(scroll->Create("", 0, 0, 120, 16, 30, 0), 1);
  window->AddCntrl(scroll);
  CTicker ticker;
  // A text queued before the control is given waits for it.
  EXPECT_EQ(ticker.AddText("one"), 1);
  EXPECT_EQ(scroll->IsScrolling(), 0);
  ASSERT_EQ(ticker.Start(scroll), 1);
  EXPECT_EQ(ScrollShown(scroll), "one");
  EXPECT_EQ(ticker.AddText("two"), 2);
  EXPECT_EQ(ticker.AddText("three"), 3);
  EXPECT_EQ(ScrollShown(scroll), "one");
  xUpdateObjTimers();
  std::vector<std::string> seen{ScrollShown(scroll)};
  int stoppedTicks = 0;
  for (int i = 0; i < 400 && ticker.GetNumTexts() > 0; i++) {
    Tick();
    if (!scroll->IsScrolling()) stoppedTicks++;
    const std::string now = ScrollShown(scroll);
    if (!now.empty() && now != seen.back()) {
      seen.push_back(now);
      // The one before has scrolled out: the control stopped before the next began.
      EXPECT_GT(stoppedTicks, 0) << now;
      stoppedTicks = 0;
    }
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_EQ(ticker.GetNumTexts(), 0);
  EXPECT_EQ(scroll->IsScrolling(), 0);
  // An empty queue shows the next text at once.
  EXPECT_EQ(ticker.AddText("four"), 1);
  EXPECT_EQ(ScrollShown(scroll), "four");
  ticker.Stop();
  EXPECT_EQ(ticker.GetNumTexts(), 0);
}

// A sheet of 4 x 3 cells with one-pixel borders: 5 cells in row 0, 3 in row 1, 4 in row 2.
// Every cell is filled with a colour naming its row and frame, its top-left pixel black.
class IconSheetTest : public TickerTagTest {
protected:
  static constexpr XLONG W = 4, H = 3;
  void SetUp() override {
    TickerTagTest::SetUp();
    ASSERT_EQ(sheet.CreateRGB((W + 1) * 5 + 1, (H + 1) * 3 + 1, 24, 8, 8, 8, 16, 8, 0, 1), 1);
    const TRGBA border(255, 0, 255);
    for (XLONG y = 0; y < sheet.height; y++)
      for (XLONG x = 0; x < sheet.width; x++) sheet.PutPixel(x, y, &border);
    const XLONG frames[] = {5, 3, 4};
    for (XLONG row = 0; row < 3; row++)
      for (XLONG frame = 0; frame < frames[row]; frame++) {
        const TRGBA fill = CellColour(row, frame), black(0, 0, 0);
        for (XLONG y = 0; y < H; y++)
          for (XLONG x = 0; x < W; x++)
            sheet.PutPixel((W + 1) * frame + 1 + x, (H + 1) * row + 1 + y,
                           x == 0 && y == 0 ? &black : &fill);
      }
    icon = Static(10, 10, W, H);
    layout.firstRow = 5;
    layout.secondRow = 3;
    layout.cellWidth = W;
    layout.cellHeight = H;
  }
  static TRGBA CellColour(XLONG row, XLONG frame) {
    return TRGBA(static_cast<XUBYTE>(40 + 60 * row), static_cast<XUBYTE>(20 + 40 * frame), 200);
  }
  static std::string Hex(const TRGBA& c) {
    char b[16];
    snprintf(b, sizeof(b), "%02x%02x%02x", c.red, c.green, c.blue);
    return b;
  }

  CBitmap sheet;
  CStatic* icon = nullptr;
  TIconSheet layout;
};

TEST_F(IconSheetTest, TheIconComesFromItsCellOrThereIsNone) {
  CPlayerTag tag;
  tag.SetControls(nullptr, icon, nullptr, nullptr, nullptr, nullptr);
  struct Case {
    XLONG row, frame;
    XLONG cellRow, cellFrame;  // -1: no icon
  };
  const std::vector<Case> cases = {
      {0, 0, 0, 0},
      {0, 4, 0, 4},
      {0, 7, 2, 2},  // past the first row's 5 frames
      {1, 2, 1, 2},
      {1, 3, 2, 0},
      {0, -3, 0, 0},  // a negative frame is 0
      {2, 3, 2, 3},
      {2, 5, -1, -1},   // right of the sheet
      {0, 10, -1, -1},  // row 2, frame 5
      {3, 0, -1, -1},  // below it
      {-1, 0, -1, -1},
      {0, 2000000000, -1, -1},
      {1, 0x7FFFFFFF, -1, -1},
  };
  ASSERT_EQ(tag.SetIconSheet(&sheet, layout), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.row) + ", " + std::to_string(c.frame));
    const XLONG made = tag.SetIcon(c.row, c.frame);
    CBitmap* shown = tag.GetIconBitmap();
    if (c.cellRow < 0) {
      EXPECT_EQ(made, 0);
      EXPECT_EQ(shown, nullptr);
      EXPECT_EQ(icon->bitmaps[0], nullptr);
      continue;
    }
    ASSERT_EQ(made, 1);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(icon->bitmaps[0], shown);
    EXPECT_EQ(std::make_pair(shown->width, shown->height), std::make_pair(W, H));
    TRGBA p{};
    shown->GetPixel(2, 1, &p);
    EXPECT_EQ(Hex(p), Hex(CellColour(c.cellRow, c.cellFrame)));
    shown->GetPixel(1, 0, &p);
    EXPECT_EQ(Hex(p), Hex(CellColour(c.cellRow, c.cellFrame)));
  }
  // Greyed: the row carries 4, and the picture is evenly pale, every pixel halfway to the
  // top-left one's colour (black here): the cell's flat fill stays flat, with no pattern in it.
  ASSERT_EQ(tag.SetIcon(1 | CPlayerTag::GREYED, 1), 1);
  const TRGBA fill = CellColour(1, 1);
  auto half = [](XUBYTE c) { return static_cast<XUBYTE>((c + 1) / 2); };
  const std::string pale = Hex(TRGBA(half(fill.red), half(fill.green), half(fill.blue)));
  std::string shown, expected;
  for (XLONG y = 0; y < H; y++)
    for (XLONG x = 0; x < W; x++) {
      TRGBA p{};
      tag.GetIconBitmap()->GetPixel(x, y, &p);
      shown += Hex(p) + (x == W - 1 ? "\n" : " ");
      expected += (x == 0 && y == 0 ? "000000" : pale) + (x == W - 1 ? "\n" : " ");
    }
  EXPECT_EQ(shown, expected);
}

TEST_F(TickerTagTest, TagsShowAndHideTheirControlsAndCutTheName) {
  CStatic* bubble = Static(0, 0, 10, 10);
  CStatic* icon = Static(10, 0, 10, 10);
  CStatic* tag1 = Static(20, 0, 10, 10);
  CStatic* tag2 = Static(30, 0, 10, 10);
  CStatic* name = Static(40, 0, 40, 10);
  ASSERT_NE(name->AllocBuffer(8), nullptr);
  CButton* seat = Control<CButton>();
  seat->Create(7, "Sit", 90, 0, 30, 14, 0, 0);
  window->AddCntrl(seat);
  CPlayerTag tag;
  EXPECT_FALSE(tag.IsReady());
  tag.SetControls(bubble, icon, tag1, tag2, name, seat);
  EXPECT_TRUE(tag.IsReady());
  auto states = [&] {
    std::vector<XLONG> s;
    for (CControlBase* c : std::vector<CControlBase*>{bubble, icon, tag1, tag2, name, seat})
      s.push_back(c->GetState());
    return s;
  };
  using V = std::vector<XLONG>;
  tag.ShowThinkBubble(0);
  tag.SetSeatStatus(0);
  EXPECT_EQ(states(), (V{5, 5, 5, 5, 5, 2}));
  tag.SetSeatStatus(-1);  // nothing
  EXPECT_EQ(states(), (V{5, 5, 5, 5, 5, 2}));
  tag.ShowThinkBubble(1);
  tag.SetSeatStatus(3);
  EXPECT_EQ(states(), (V{2, 2, 2, 2, 2, 2}));
  tag.ShowThinkBubble(2);  // only 1 shows it
  tag.HideSeatButton();
  EXPECT_EQ(states(), (V{5, 2, 2, 2, 2, 4}));
  tag.ShowSeatButton();
  EXPECT_EQ(states(), (V{5, 2, 2, 2, 2, 2}));

  tag.SetName("Alexandria");
  EXPECT_STREQ(name->GetTextBuffer(0), "Alexand");
  tag.SetName("Al");
  EXPECT_STREQ(name->GetTextBuffer(0), "Al");
  tag.SetName(nullptr);
  EXPECT_STREQ(name->GetTextBuffer(0), "");
  // A tag without controls does nothing.
  CPlayerTag bare;
  bare.ShowThinkBubble(1);
  bare.SetName("x");
  bare.SetSeatStatus(1);
  bare.HideSeatButton();
  EXPECT_EQ(bare.SetIcon(0, 0), 0);
}

}  // namespace
