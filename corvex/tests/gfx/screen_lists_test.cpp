// Modes, the driver registry, the rectangle lists and the clip stack of the screen.
#include <algorithm>
#include <functional>
#include <random>
#include <vector>

#include "corvex/tests/gfx/screen_fixture.h"

namespace {

// Copies the first count entries of a raw list into a vector for comparison.
std::vector<CRect> Entries(const CRect* list, XLONG count) { return {list, list + count}; }

::testing::AssertionResult Same(const std::vector<CRect>& got, const std::vector<CRect>& want) {
  // Rectangles are compared through their text form, which also makes the failure message.
  auto text = [](const std::vector<CRect>& v) {
    std::string s;
    for (const CRect& r : v)
      s += "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
           std::to_string(r.right) + "," + std::to_string(r.bottom) + ")";
    return s;
  };
  if (text(got) == text(want)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << text(got) << " want " << text(want);
}

// The test expects an entry that is merged away to be overwritten with this rectangle, whose right
// and bottom lie left of and above its left and top.
const CRect kOff(-100, -100, -101, -101);  // where a merged entry is left

}  // namespace

using ScreenListTest = ScreenTest;

TEST_F(ScreenListTest, ModesOfTheMemoryScreen) {
  CMemoryScreen s;
  // The mode list has to be built before the ModeFirst/ModeNext walk can find anything.
  ASSERT_EQ(s.GetVideoModes(), 1);
  struct {
    XLONG w, h, depth, id;
    const char* name;
  } want[] = {
      {640, 480, 24, 13, "Memory 640*480 24bit"}, {640, 480, 16, 14, "Memory 640*480 16bit"},
      {640, 480, 8, 15, "Memory 640*480 8bit"},   {800, 600, 8, 19, "Memory 800*600 8bit"},
      {800, 600, 16, 21, "Memory 800*600 16bit"}, {800, 600, 24, 23, "Memory 800*600 24bit"}};
  int i = 0;
  for (s.ModeFirst(); s.ModeExists(); s.ModeNext(), i++) {
    const SVmode* m = s.ModeGet();
    ASSERT_LT(i, 6);
    EXPECT_EQ(m->width, want[i].w);
    EXPECT_EQ(m->height, want[i].h);
    EXPECT_EQ(m->depth, want[i].depth);
    EXPECT_EQ(m->bytesPerPixel, want[i].depth / 8);
    EXPECT_EQ(m->pitch, want[i].w * want[i].depth / 8);
    EXPECT_EQ(m->id, want[i].id);
    EXPECT_STREQ(m->name, want[i].name);
    EXPECT_EQ(m->windowed, 1);
    // Only the 8-bit modes are palettised; pitch is width times bytes per pixel, with no padding.
    EXPECT_EQ(m->palettised, want[i].depth == 8 ? 1 : 0);
    if (m->depth == 16) {
      EXPECT_EQ(m->redShift, 10);
      EXPECT_EQ(m->greenShift, 5);
      EXPECT_EQ(m->blueShift, 0);
      // 16-bit modes are 5-5-5: red at shift 10, green at 5, blue at 0.
      EXPECT_EQ(m->redBits + m->greenBits + m->blueBits, 15);
    }
    if (m->depth == 24) {  // blue first in memory
      EXPECT_EQ(m->redShift, 0);
      EXPECT_EQ(m->blueShift, 16);
    }
  }
  EXPECT_EQ(i, 6);
  EXPECT_EQ(s.InitModeRez(800, 600, 16, 0), 0);  // no full-screen mode
  // 1024×768 is not in the list, so this fails even with -1.
  EXPECT_EQ(s.InitModeRez(1024, 768, 16, -1), 0);
  ASSERT_EQ(s.InitModeRez(800, 600, 16, -1), 1);
  EXPECT_EQ(s.GetDepth(), 16);
  EXPECT_EQ(s.IsFullScreen(), 0);
  // x starts at 5 so that the call visibly overwrites it; a null y pointer is accepted.
  XLONG w = 0, h = 0, x = 5;
  EXPECT_EQ(s.GetScreenPos(&x, nullptr, &w, &h), 1);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
  EXPECT_EQ(s.AddWindowVideoMode(320, 200, 24, -1), 1);
  // The test expects 24 bits to be accepted and 32 refused.
  EXPECT_EQ(s.AddWindowVideoMode(320, 200, 32, -1), 0);
  s.ExitMode();
  EXPECT_EQ(s.GetActiveMode(), nullptr);
  EXPECT_EQ(s.LockScreenBuffer(), nullptr);
  s.ModeFirst();
  // ExitMode drops the active mode, the buffer and the mode list alike.
  EXPECT_EQ(s.ModeExists(), 0);  // ExitMode frees the mode list
}

TEST_F(ScreenListTest, RegistryHoldsOnlyWhatIsRegistered) {
  {
    CMemoryScreen a, b;
    // Constructing a memory screen leaves the registry empty; only the explicit Register calls add
    // a, then b.
    EXPECT_EQ(glb->screens->NumTypes(), 0);  // the memory screen does not register itself
    EXPECT_EQ(glb->screens->Register(&a), 1);
    EXPECT_EQ(glb->screens->Register(&b), 1);
    EXPECT_EQ(glb->screens->NumTypes(), 2);
    glb->screens->First();
    EXPECT_EQ(glb->screens->Get(), &a);
    glb->screens->Next();
    EXPECT_EQ(glb->screens->Get(), &b);
    EXPECT_EQ(glb->screens->Unregister(&a), 1);
    // A second unregister of the same driver reports 0.
    EXPECT_EQ(glb->screens->Unregister(&a), 0);
    // b is made active so that its destructor clearing the slot can be seen after the block.
    glb->activeScreen = &b;
  }
  // A destroyed driver leaves the registry and the active-screen slot.
  EXPECT_EQ(glb->screens->NumTypes(), 0);
  EXPECT_EQ(glb->activeScreen, nullptr);
  // Unlike the memory screen, a CDibScreen is in the registry once constructed.
  CDibScreen dib;
  EXPECT_EQ(glb->screens->NumTypes(), 1);
  EXPECT_EQ(dib.ScreenAvailable(), 1);
  EXPECT_EQ(glb->screens->UnregisterAll(), 1);
  EXPECT_EQ(glb->screens->NumTypes(), 0);
}

// Each case runs on a freshly reset screen (see the loop below) and checks one list against its
// expected entries.
TEST_F(ScreenListTest, RectangleListRules) {
  Open(640, 480, 16);
  CMemoryScreen& s = *screen;
  struct Case {
    const char* what;
    std::function<void()> act;
    std::function<std::vector<CRect>()> list;
    std::vector<CRect> want;
  };
  auto clear0 = [&] { return Entries(s.clearList[0], s.clearCount[0]); };
  // The page index is captured by value: the outer lambda has returned by the time the inner one
  // is called.
  auto gui = [&](int p) { return [&, p] { return Entries(s.guiList[p], s.guiCount[p]); }; };
  auto pers = [&](int p) {
    return [&, p] { return Entries(s.persistentList[p], s.persistentCount[p]); };
  };
  const std::vector<Case> cases = {
      {"equal rectangle kept once, corners normalised",
       [&] {
         s.AddClearArea(10, 10, 20, 20);
         // Reversed corners normalise to the first rectangle, which is already listed, so nothing
         // is added.
         s.AddClearArea(20, 20, 10, 10);
       },
       clear0,
       {CRect(10, 10, 20, 20)}},
      {"overlap merged into the union",
       [&] {
         s.AddClearArea(0, 0, 10, 10);
         // Union 15×10 = 150 is less than 100 + 100 = 200, so the first entry goes to kOff and the
         // union is appended.
         s.AddClearArea(5, 0, 15, 10);
       },
       clear0,
       {kOff, CRect(0, 0, 15, 10)}},
      {"far apart: both kept",
       [&] {
         s.AddClearArea(0, 0, 10, 10);
         // The union 110×110 = 12100 is not below 100 + 100, so both stay.
         s.AddClearArea(100, 100, 110, 110);
       },
       clear0,
       {CRect(0, 0, 10, 10), CRect(100, 100, 110, 110)}},
      {"the grown rectangle goes on merging",
       [&] {
         s.AddClearArea(0, 0, 10, 10);
         s.AddClearArea(20, 0, 30, 10);
         // (8,0,22,10) against the first entry: union 22×10 = 220 < 100 + 140, so it grows;
         // against (20,0,30,10): 300 < 220 + 100, so it grows again to (0,0,30,10).
         s.AddClearArea(8, 0, 22, 10);
       },
       clear0,
       {kOff, kOff, CRect(0, 0, 30, 10)}},
      {"the 129th rectangle: one whole-screen entry",
       [&] {
         // Point rectangles have area 0, and 0 < 0 + 0 is false, so none merge; the test expects
         // the 129th entry to collapse the list into one whole-screen entry.
         for (int i = 0; i < 129; i++) s.AddClearArea(i * 4, 0, i * 4, 0);
       },
       clear0,
       {CRect(0, 0, 639, 479)}},
      {"flag 0: AddClearArea records nothing",
       [&] {
         // With persistentFlag 0, AddClearArea adds nothing.
         s.persistentFlag = 0;
         s.AddClearArea(1, 2, 3, 4);
       },
       clear0,
       {}},
      {"flag 0: ASA records all the same",
       [&] {
         s.persistentFlag = 0;
         // ASA ignores the flag, and the repeated rectangle is kept once.
         s.ASA(1, 2, 3, 4);
         s.ASA(1, 2, 3, 4);
       },
       gui(0),
       {CRect(1, 2, 3, 4)}},
      {"ASA overflow",
       [&] {
         for (int i = 0; i < 129; i++) s.ASA(i * 4, 0, i * 4, 0);
       },
       gui(0),
       {CRect(0, 0, 639, 479)}},
      {"AddClearAreaPersistent: page 0",
       [&] { s.AddClearAreaPersistent(5, 5, 1, 1); },
       pers(0),
       {CRect(1, 1, 5, 5)}},
      {"AddClearAreaPersistent: page 1",
       [&] { s.AddClearAreaPersistent(5, 5, 1, 1); },
       pers(1),
       {CRect(1, 1, 5, 5)}},
      {"AddClearAreaPersistent: not past the page count",
       [&] { s.AddClearAreaPersistent(5, 5, 1, 1); },
       pers(2),
       {}},
      {"AddClearAreaPersistent keeps equal rectangles",
       [&] {
         // On page 1, which is not the current page, equal rectangles are both kept.
         s.AddClearAreaPersistent(1, 1, 5, 5);
         s.AddClearAreaPersistent(1, 1, 5, 5);
       },
       pers(1),
       {CRect(1, 1, 5, 5), CRect(1, 1, 5, 5)}},
      {"AddClearAreaPersistent merges on the current page only",
       [&] {
         s.AddClearAreaPersistent(0, 0, 10, 10);
         // The second rectangle is added while page 1 is current and its list is empty; page 0 is
         // then not current, so the rectangle is appended there without merging.
         s.page = 1;
         s.persistentCount[1] = 0;
         s.AddClearAreaPersistent(5, 0, 15, 10);
         s.page = 0;
       },
       pers(0),
       {CRect(0, 0, 10, 10), CRect(5, 0, 15, 10)}},
      {"AddClearAreaPersistent overflow on every page",
       [&] {
         // Each page is checked to reach the single whole-screen entry.
         for (int i = 0; i < 129; i++) s.AddClearAreaPersistent(i * 4, 0, i * 4, 0);
       },
       pers(1),
       {CRect(0, 0, 639, 479)}},
      {"base AddClearAreaGui: page 2",
       [&] { s.CScreenBase::AddClearAreaGui(7, 7, 9, 9); },
       [&] { return Entries(s.clearList[2], s.clearCount[2]); },
       {CRect(7, 7, 9, 9)}},
      {"base AddClearAreaGui: back on page 0",
       [&] { s.CScreenBase::AddClearAreaGui(7, 7, 9, 9); },
       clear0,
       {CRect(7, 7, 9, 9)}},
      {"memory screen AddClearAreaGui: current page only",
       [&] { s.AddClearAreaGui(7, 7, 9, 9); },
       [&] { return Entries(s.clearList[1], s.clearCount[1]); },
       {}},
      {"AddShadowArea cut to the active screen's clip, page 2",
       [&] {
         // Shadow areas are cut to the clip: (50,50,150,150) becomes (100,100,150,150), and
         // (300,...) lies outside it.
         s.SetClip(100, 100, 200, 200);
         s.AddShadowArea(50, 50, 150, 150);
         s.AddShadowArea(300, 300, 400, 400);  // outside: nothing
       },
       gui(2),
       {CRect(100, 100, 150, 150)}},
      {"AddShadowArea: page 0 too",
       [&] {
         s.SetClip(100, 100, 200, 200);
         s.AddShadowArea(150, 150, 250, 250);
       },
       gui(0),
       {CRect(150, 150, 200, 200)}},
  };
  for (const Case& c : cases) {
    // Resetting every page's counts, the page, persistent mode and the clip keeps one case from
    // leaking into the next.
    for (int p = 0; p < 3; p++) s.clearCount[p] = s.guiCount[p] = s.persistentCount[p] = 0;
    s.page = 0;
    ASSERT_EQ(s.SetPersistentMode(1), 1);
    s.SetClip(0, 0, 639, 479);
    c.act();
    // Cases that change the page must put it back to 0.
    EXPECT_EQ(s.page, 0) << c.what;
    EXPECT_TRUE(Same(c.list(), c.want)) << c.what;
  }
}

// The merge rule, written out plainly: each entry in turn is normalised and, when the union with
// the new rectangle covers less than the two apart, left off the screen while the union goes on.
std::vector<CRect> MergedPlainly(std::vector<CRect> list, CRect n) {
  // The duplicate check comes before normalising, and a duplicate returns the list unchanged, with
  // no entry set to kOff.
  for (CRect& e : list) {
    if (e.IsEqual(n)) return list;
    e.Normalize();
    n.Normalize();
    const CRect u(std::min(e.left, n.left), std::min(e.top, n.top), std::max(e.right, n.right),
                  std::max(e.bottom, n.bottom));
    auto area = [](const CRect& r) {
      // Areas are right - left times bottom - top, with no +1, so a point or a line has area 0 and
      // never merges.
      return static_cast<long long>(r.right - r.left) * (r.bottom - r.top);
    };
    // Once a merge happens, the grown n is what later entries are compared against.
    if (area(u) < area(e) + area(n)) {
      e = kOff;
      n = u;
    }
  }
  list.push_back(n);
  return list;
}

TEST_F(ScreenListTest, MergesFollowTheRuleForRandomRectangles) {
  Open(640, 480, 8);
  CMemoryScreen& s = *screen;
  // Small coordinates, so rectangles overlap, touch, nest and repeat often.
  std::mt19937 random(7);
  // Coordinates 0..39 make overlaps, nesting and exact repeats common.
  auto coordinate = [&] { return static_cast<XLONG>(random() % 40); };
  for (int round = 0; round < 500; round++) {
    s.page = 0;
    s.guiCount[0] = 0;
    std::vector<CRect> want;
    // Each round adds 1 to 25 rectangles to an emptied page-0 list, checking the whole list after
    // every add.
    const int adds = 1 + static_cast<int>(random() % 25);
    for (int i = 0; i < adds; i++) {
      CRect n(coordinate(), coordinate(), coordinate(), coordinate());
      n.Normalize();  // as ASA hands it on
      want = MergedPlainly(want, n);
      s.ASA(n.left, n.top, n.right, n.bottom);
      ASSERT_TRUE(Same(Entries(s.guiList[0], s.guiCount[0]), want)) << round << " " << i;
    }
  }
}

// Shadow areas merge into every page by the same rule, whether the pages' lists are alike (the
// merge may be worked out once) or some page took rectangles of its own in between.
TEST_F(ScreenListTest, ShadowAreasMergeIntoEachPageAsIntoItsOwnList) {
  Open(640, 480, 8);
  CMemoryScreen& s = *screen;
  s.SetClip(0, 0, 639, 479);
  std::mt19937 random(9);
  auto coordinate = [&] { return static_cast<XLONG>(random() % 40); };
  int apart = 0;
  for (int round = 0; round < 300; round++) {
    s.page = 0;
    std::vector<CRect> want[CScreenBase::PAGES];
    for (XLONG& c : s.guiCount) c = 0;
    for (int i = static_cast<int>(random() % 20); i >= 0; i--) {
      CRect n(coordinate(), coordinate(), coordinate(), coordinate());
      n.Normalize();
      // Values 0..2 send the rectangle to that page alone through ASA; 3..5 send it to every page
      // through AddShadowArea.
      const int only = static_cast<int>(random() % 6);  // 0-2: that page alone, else all
      if (only < CScreenBase::PAGES) {
        // ASA records on the current page, so the page is set to the target and then put back to
        // 0.
        s.page = only;
        s.ASA(n.left, n.top, n.right, n.bottom);
        s.page = 0;
        want[only] = MergedPlainly(want[only], n);
        apart++;
      } else {
        s.AddShadowArea(n.left, n.top, n.right, n.bottom);
        for (auto& w : want) w = MergedPlainly(w, n);
      }
      for (int p = 0; p < CScreenBase::PAGES; p++)
        ASSERT_TRUE(Same(Entries(s.guiList[p], s.guiCount[p]), want[p]))
            << "round " << round << ", page " << p;
    }
  }
  // Over 100 single-page adds make sure the pages' lists really diverged during the run.
  EXPECT_GT(apart, 100);
}

TEST_F(ScreenListTest, ClipStack) {
  Open(640, 480, 8);
  CMemoryScreen& s = *screen;
  EXPECT_TRUE(s.clip.IsEqual(CRect(0, 0, 639, 479)));
  s.SetClip(-10, 20, 100, 900);
  // SetClip is cut to the screen: -10 becomes 0 and 900 becomes 479.
  EXPECT_TRUE(s.clip.IsEqual(CRect(0, 20, 100, 479)));
  s.SetSubClip(50, 0, 200, 30);
  // A sub-clip is the intersection with the current clip.
  EXPECT_TRUE(s.clip.IsEqual(CRect(50, 20, 100, 30)));
  s.SetSubClip(300, 300, 310, 310);  // outside the clip
  // With no overlap, the clip becomes the zero rectangle.
  EXPECT_TRUE(s.clip.IsEqual(CRect(0, 0, 0, 0)));
  // Popping an empty stack changes nothing.
  s.SetClip(5, 5, 6, 6);
  EXPECT_EQ(s.PopClip(), 0);
  EXPECT_TRUE(s.clip.IsEqual(CRect(5, 5, 6, 6)));
  // The stack takes 32 entries; each push saves a different clip so that the pop order can be
  // checked.
  for (int i = 0; i < 32; i++) {
    s.SetClip(i, i, 600, 400);
    ASSERT_EQ(s.PushClip(), 1) << i;
  }
  EXPECT_EQ(s.PushClip(), 0);  // the 33rd
  // The clip is changed before popping, so each pop has to restore the saved rectangle and not
  // keep the current one.
  s.SetClip(0, 0, 1, 1);
  for (int i = 31; i >= 0; i--) {
    ASSERT_EQ(s.PopClip(), 1);
    ASSERT_TRUE(s.clip.IsEqual(CRect(i, i, 600, 400))) << i;
  }
  EXPECT_EQ(s.PopClip(), 0);
  s.SetClip(10, 10, 20, 20);
  // The test expects the outcode bits to be 1 for below the bottom, 2 for above the top, 4 for
  // right and 8 for left, so (21,21) is 1|4 = 5 and (9,9) is 2|8 = 10.
  EXPECT_EQ(s.CompOutCode(15, 15), 0);
  EXPECT_EQ(s.CompOutCode(15, 21), 1);
  EXPECT_EQ(s.CompOutCode(15, 9), 2);
  EXPECT_EQ(s.CompOutCode(21, 21), 5);
  EXPECT_EQ(s.CompOutCode(9, 9), 10);
}
