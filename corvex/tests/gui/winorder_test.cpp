// The window manager's order rules: groups, modal windows, windows kept last, removal.
#include <memory>

#include "corvex/tests/support/fixture.h"

namespace {

// Each Step is one action on the controller. FRONT and REMOVE use only the id, and ADD also passes
// the flags to Create.
enum Op { ADD, FRONT, REMOVE };
struct Step {
  Op op;
  XLONG id;
  XLONG flags;
};

// All three group flags carry XWIN_ZORDER. The FIRST and LAST bits mark where a group's run begins
// and ends, and GMID carries neither, so it marks a middle member.
constexpr XLONG GFIRST = XWIN_ZORDER | XWIN_ZORDERFIRST;
constexpr XLONG GMID = XWIN_ZORDER;
constexpr XLONG GLAST = XWIN_ZORDER | XWIN_ZORDERLAST;

struct OrderCase {
  const char* name;
  std::vector<Step> steps;
  std::vector<XLONG> order;   // ids, front first
  std::vector<XLONG> active;  // ids whose active flag is set
};

class WinOrderTest : public CorvexTest {
protected:
  // Every test needs a created controller, and the assertion stops the test before any window is
  // added to one that failed.
  void SetUp() override {
    CorvexTest::SetUp();
    ASSERT_EQ(glb->winCtrl->Create(), 1);
  }
  // RemoveAll comes before windows.clear() because the controller holds raw pointers into the
  // fixture's windows, which would dangle if the windows were freed first.
  void TearDown() override {
    glb->winCtrl->RemoveAll();
    windows.clear();
    CorvexTest::TearDown();
  }
  // The fixture keeps ownership, and the controller gets only the raw pointer. Each window lives
  // in its own heap block, so the pointer stays valid when the vector grows.
  CWindow* Make(XLONG id, XLONG flags) {
    windows.push_back(std::make_unique<CWindow>());
    windows.back()->Create(id, "", 10, 10, 50, 40, flags);
    return windows.back().get();
  }
  // Walks the controller's own cursor from the front window to the back one. After the walk, that
  // cursor no longer points where a caller last left it.
  std::vector<XLONG> Order() {
    std::vector<XLONG> ids;
    CWinCtrl* wc = glb->winCtrl;
    for (wc->WinFirst(); wc->WinExists(); wc->WinNext()) ids.push_back(wc->GetWindow()->GetID());
    return ids;
  }
  // Uses the same cursor walk as Order, so the active ids come out front first.
  std::vector<XLONG> Active() {
    std::vector<XLONG> ids;
    CWinCtrl* wc = glb->winCtrl;
    for (wc->WinFirst(); wc->WinExists(); wc->WinNext())
      if (wc->GetWindow()->IsActive()) ids.push_back(wc->GetWindow()->GetID());
    return ids;
  }
  std::vector<std::unique_ptr<CWindow>> windows;
};

TEST_F(WinOrderTest, OrderTable) {
  const OrderCase cases[] = {
      {"group members enter in order, at the front, activating none",
       {{ADD, 1, 0}, {ADD, 10, GFIRST}, {ADD, 11, GMID}, {ADD, 12, GLAST}},
       {10, 11, 12, 1},
       {}},
      {"a plain window goes in front of a group",
       {{ADD, 10, GFIRST}, {ADD, 11, GLAST}, {ADD, 1, 0}},
       {1, 10, 11},
       {1}},
      {"ToFront of a member moves its run in order",
       {{ADD, 10, GFIRST}, {ADD, 11, GMID}, {ADD, 12, GLAST}, {ADD, 1, 0}, {FRONT, 11, 0}},
       {10, 11, 12, 1},
       {11}},
      {"a second group's ToFront leaves the first group's run whole",
       {{ADD, 10, GFIRST},
        {ADD, 11, GLAST},
        {ADD, 1, 0},
        {FRONT, 10, 0},
        {ADD, 20, GFIRST},
        {ADD, 21, GLAST},
        {FRONT, 11, 0}},
       {10, 11, 20, 21, 1},
       {11}},
      {"0x10000 stays last after any ToFront",
       {{ADD, 5, XWIN_ALWAYSLAST}, {ADD, 1, 0}, {ADD, 2, 0}, {FRONT, 5, 0}, {FRONT, 1, 0}},
       {1, 2, 5},
       {1}},
      {"0x10000 added last of all stays last",
       {{ADD, 1, 0}, {ADD, 5, XWIN_ALWAYSLAST}, {ADD, 2, 0}},
       {2, 1, 5},
       {2}},
      {"modal windows stay in front",
       {{ADD, 7, XWIN_MODAL}, {ADD, 1, 0}, {ADD, 2, 0}, {FRONT, 1, 0}},
       {7, 1, 2},
       {1}},
      {"a modal window added later goes in front",
       {{ADD, 1, 0}, {ADD, 7, XWIN_MODAL}, {ADD, 2, 0}},
       {7, 2, 1},
       {2}},
      {"removing the front window activates the first non-group window",
       {{ADD, 1, 0},
        {ADD, 2, 0},
        {ADD, 10, GFIRST},
        {ADD, 11, GLAST},
        {FRONT, 10, 0},
        {REMOVE, 10, 0}},
       {2, 11, 1},
       {2}},
      {"ToFront and removal of an unknown id change nothing",
       {{ADD, 1, 0}, {ADD, 2, 0}, {FRONT, 99, 0}, {REMOVE, 99, 0}},
       {2, 1},
       {2}},
  };
  // As a trace, in "a plain window goes in front of a group", 10 and 11 enter as a run giving [10,
  // 11] and activate nothing, then plain window 1 goes in front, giving [1, 10, 11], and only 1 is
  // active.
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty controller, clearing it before the windows are freed for the
    // same reason as in TearDown.
    glb->winCtrl->RemoveAll();
    windows.clear();
    for (const Step& s : c.steps) {
      switch (s.op) {
        case ADD:
          EXPECT_EQ(glb->winCtrl->AddWindow(Make(s.id, s.flags), nullptr, nullptr), 1);
          break;
        case FRONT:
          // Id 99 is never added, so only for it do ToFront and RemoveWindow report 0. Every other
          // step expects 1.
          EXPECT_EQ(glb->winCtrl->ToFront(s.id), s.id == 99 ? 0 : 1);
          break;
        case REMOVE:
          EXPECT_EQ(glb->winCtrl->RemoveWindow(s.id), s.id == 99 ? 0 : 1);
          break;
      }
    }
    EXPECT_EQ(Order(), c.order);
    EXPECT_EQ(Active(), c.active);
  }
}

// Owner callbacks: the message, the window id, both values and the owner's data.
struct Call {
  XLONG msg, id, a, b;
  void* data;
};
// This recorder is shared by every test in the file, so a test that reads it clears it first.
std::vector<Call> calls;
void Record(XLONG msg, XLONG id, XLONG a, XLONG b, void* data) {
  calls.push_back({msg, id, a, b, data});
}

TEST_F(WinOrderTest, SendMessageReachesOwnerOrControlAndKeepsCursor) {
  calls.clear();
  int owner1 = 0, own = 0;
  // Only window 1 has an owner callback. After both adds the order is [2, 1], so WinFirst then
  // WinNext leaves the cursor on window 1.
  ASSERT_EQ(glb->winCtrl->AddWindow(Make(1, 0), Record, &owner1), 1);
  ASSERT_EQ(glb->winCtrl->AddWindow(Make(2, 0), nullptr, nullptr), 1);
  CWinCtrl* wc = glb->winCtrl;
  wc->WinFirst();
  wc->WinNext();
  ASSERT_EQ(wc->GetWindow()->GetID(), 1);
  // The owner's data stands in when none is given; given data passes through.
  EXPECT_EQ(wc->SendMessageA(2, 1, 7, 0, nullptr), 1);
  EXPECT_EQ(wc->SendMessageA(3, 1, 8, 0, &own), 1);
  // SendMessageA leaves the controller's cursor where it was.
  EXPECT_EQ(wc->GetWindow()->GetID(), 1);
  // No callback, no window: nothing reached.
  EXPECT_EQ(wc->SendMessageA(2, 2, 7, 0, nullptr), 0);
  EXPECT_EQ(wc->SendMessageA(2, 3, 7, 0, nullptr), 0);
  // To front: reorders, then tells the owner.
  EXPECT_EQ(windows[0]->ToFront(), 1);
  EXPECT_EQ(Order(), (std::vector<XLONG>{1, 2}));
  // There are three calls: the two messages delivered to window 1, then message 17 from its
  // ToFront. The messages aimed at window 2 and id 3 added none.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].msg, 2);
  EXPECT_EQ(calls[0].a, 7);
  EXPECT_EQ(calls[0].data, &owner1);
  EXPECT_EQ(calls[1].data, &own);
  EXPECT_EQ(calls[2].msg, 17);
  EXPECT_EQ(calls[2].id, 1);
  // A window no owner listens for comes to the front all the same, and says so.
  EXPECT_EQ(windows[1]->ToFront(), 1);
  EXPECT_EQ(Order(), (std::vector<XLONG>{2, 1}));
  // Window 2 has no callback, so its ToFront adds no call.
  EXPECT_EQ(calls.size(), 3u);
}

TEST_F(WinOrderTest, DragMessagesOnlyForMovableWindows) {
  CWindow* fixed = Make(1, 0);
  CWindow* movable = Make(2, XWIN_DRAG);
  EXPECT_EQ(fixed->GuiMsgHandler(GUIMSG_DRAGBEGIN, 3, 4, 0, nullptr), 0);
  EXPECT_EQ(movable->GuiMsgHandler(GUIMSG_DRAGBEGIN, 3, 4, 0, nullptr), 1);
  // A second begin keeps the first offset.
  EXPECT_EQ(movable->GuiMsgHandler(GUIMSG_DRAGBEGIN, 9, 9, 0, nullptr), 1);
  // The offsets are still 3 and 4, from the first GUIMSG_DRAGBEGIN. The second begin, with 9 and
  // 9, changed neither.
  EXPECT_EQ(movable->dragX, 3);
  EXPECT_EQ(movable->dragY, 4);
  EXPECT_TRUE(movable->GetFlags() & XWIN_DRAGGING);
  EXPECT_EQ(movable->GuiMsgHandler(GUIMSG_DRAGEND, 0, 0, 0, nullptr), 1);
  EXPECT_FALSE(movable->GetFlags() & XWIN_DRAGGING);
  EXPECT_EQ(fixed->GuiMsgHandler(GUIMSG_DRAGEND, 0, 0, 0, nullptr), 0);
}

}  // namespace
