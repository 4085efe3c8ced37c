// The message box over the real SDL window (dummy driver): its size limits, and the ways it
// ends, each driven by SDL events pushed while its nested frame loop runs.
#include <functional>

#include "corvex/tests/gfx/driver_fixture.h"
#include "corvex/tests/gfx/font_support.h"
#include "corvex/tests/support/sdl_events.h"

namespace {

// Runs one step of a script at the start of every frame's page flip; after the script, or
// after too many frames, it asks to quit so that a box that stays open cannot hang the test.
class Robot : public CMsgSys {
public:
  explicit Robot(std::vector<std::function<void()>> s) : steps(std::move(s)) {
    RegisterMsg(this, 2, 50);
  }
  XLONG MsgHandler(XULONG, XLONG, XLONG) override {
    if (frame < steps.size()) {
      steps[frame++]();
    } else if (++idle == 20) {
      Push(SDL_QUIT);
    }
    return 1;
  }
  static void Push(SDL_EventType type) {
    SDL_Event e{};
    e.type = type;
    SDL_PushEvent(&e);
  }
  std::vector<std::function<void()>> steps;
  size_t frame = 0;
  int idle = 0;
};

class MsgBoxTest : public DriverTest {
protected:
  void SetUp() override {
    DriverTest::SetUp();
    Dib(640, 480, 24);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    Font(10, 6);
  }
  void TearDown() override {
    glb->winCtrl->SetDefaultFont(nullptr);
    DriverTest::TearDown();
  }
  // A default font of glyphs ' ' to 'z', all `width` wide and `height` tall, no spacing.
  void Font(int height, int width) {
    font = std::make_unique<CFont>();
    picture = std::make_unique<CBitmap>();
    fonttest::SetConsecutive(*font, *picture, ' ', std::vector<int>('z' - ' ' + 1, width), height,
                             0);
    glb->winCtrl->SetDefaultFont(font.get());
  }
  static void Key(SDL_Scancode s, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = s;
    e.key.keysym.sym = SDL_GetKeyFromScancode(s);
    SDL_PushEvent(&e);
  }
  static void Mouse(SDL_EventType type, int x, int y) { PushMouse(type, x, y); }
  // The steps that move to the centre of `c` in the box and click it there.
  static std::vector<std::function<void()>> ClickSteps(std::function<CControlBase*()> c) {
    auto centre = [c](SDL_EventType type) {
      return [c, type] {
        CControlBase* t = c();
        CWindow* box = glb->msgBoxWindow;
        const int x = box->x + t->x + t->width / 2, y = box->y + t->y + t->height / 2;
        if (type == SDL_MOUSEMOTION) Mouse(type, x, y);  // the first move is dropped
        Mouse(type, x, y);
      };
    };
    return {centre(SDL_MOUSEMOTION), centre(SDL_MOUSEBUTTONDOWN), centre(SDL_MOUSEBUTTONUP)};
  }
  static void EnterSteps(std::vector<std::function<void()>>& steps) {
    steps.push_back([] {
      Key(SDL_SCANCODE_RETURN, true);
      Key(SDL_SCANCODE_RETURN, false);
    });
  }

  std::unique_ptr<CFont> font;
  std::unique_ptr<CBitmap> picture;
};

TEST_F(MsgBoxTest, SizeFromTextWithLimits) {
  struct Case {
    size_t chars;  // of a text in glyphs 5 wide
    int glyphHeight;
    XLONG width, height;
  };
  const Case cases[] = {
      {124, 10, 640, 65},  // 620 + 20 is no wider than 640
      {125, 10, 630, 65},  // 625 + 20 is
      {10, 425, 70, 480},  // 425 + 55 is no taller than 480
      {10, 426, 70, 470},  // 426 + 55 is
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chars * 100 + c.glyphHeight);
    Font(c.glyphHeight, 5);
    const std::string text(c.chars, 'w');
    ASSERT_EQ(font->GetTextWidth(text.c_str(), -1, -1, 0), static_cast<XLONG>(c.chars * 5));
    XLONG width = 0, height = 0;
    std::vector<std::function<void()>> steps = {[&] {
      width = glb->msgBoxWindow->width;
      height = glb->msgBoxWindow->height;
    }};
    EnterSteps(steps);
    Robot robot(steps);
    EXPECT_EQ(xMessageBox("T", text.c_str(), 0), 1);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
  }
}

TEST_F(MsgBoxTest, AWrappedTextKeepsEveryLineAboveTheButton) {
  Font(10, 5);
  // Words 50 wide: 13 of them (colons and blanks included) fill 650, more than the widest box, so
  // the text wraps onto a second line, as a message with an address after its sentence does.
  std::string text;
  for (int i = 0; i < 13; i++) text += i ? " wwwwwwwww" : "wwwwwwwww";
  XLONG height = 0, labelTop = 0, labelBottom = 0, buttonTop = 0, wrapped = 0;
  std::vector<std::function<void()>> steps = {[&] {
    height = glb->msgBoxWindow->height;
    labelTop = glb->msgBoxText->y;
    labelBottom = glb->msgBoxText->y + glb->msgBoxText->height;
    buttonTop = glb->msgBoxButton->y;
    wrapped = font->GetTextHeight(text.c_str(), static_cast<XWORD>(glb->msgBoxText->width), 0xFFFF,
                                  0);
  }};
  EnterSteps(steps);
  Robot robot(steps);
  EXPECT_EQ(xMessageBox("T", text.c_str(), 0), 1);
  const XLONG oneLine = font->GetTextHeight("w", 0xFFFF, 0xFFFF, 0);
  EXPECT_GE(wrapped, 2 * oneLine);
  EXPECT_EQ(height, wrapped + 55);
  EXPECT_GE(labelBottom - labelTop, wrapped);
  EXPECT_LE(labelBottom, buttonTop);
}

TEST_F(MsgBoxTest, EndsByOkEnterCloseOrQuit) {
  struct Case {
    const char* name;
    std::vector<std::function<void()>> steps;
    XLONG result;
    XUBYTE quit;  // the quit flag afterwards
  };
  auto okButton = [] { return static_cast<CControlBase*>(glb->msgBoxButton); };
  auto closeButton = [] {
    return static_cast<CControlBase*>(glb->msgBoxWindow->titlebar->closeButton);
  };
  std::vector<std::function<void()>> enter;
  EnterSteps(enter);
  const Case cases[] = {
      {"Enter", enter, 1, 0},
      {"a click on OK", ClickSteps(okButton), 1, 0},
      {"a click on the close button", ClickSteps(closeButton), 0, 0},
      {"a close request", {[] { Robot::Push(SDL_QUIT); }}, 0, 1},
      {"a posted quit message", {[] { xPostQuitMessage(5); }}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    xSetUserWantToQuit(0);
    Robot robot(c.steps);
    EXPECT_EQ(xMessageBox("Title", "Some text", XWIN_CLOSE), c.result);
    EXPECT_EQ(xDoUserWantToQuit(), c.quit);
    EXPECT_LT(robot.idle, 20) << "the box outlived its script";
    // The box is gone from the manager and its window is empty again.
    glb->winCtrl->WinFirst();
    EXPECT_FALSE(glb->winCtrl->WinExists());
    EXPECT_EQ(glb->msgBoxWindow->NumCntrls(), 0);
    EXPECT_EQ(glb->msgBoxWindow->titlebar, nullptr);
  }
}

TEST_F(MsgBoxTest, ModalAndCentredAboveOtherWindows) {
  CWindow other;
  other.Create(5, "", 0, 0, 640, 480, 0);
  glb->winCtrl->AddWindow(&other, nullptr, nullptr);
  XLONG flags = 0, x = 0, y = 0, front = -1;
  std::vector<std::function<void()>> steps = {[&] {
    CWindow* box = glb->msgBoxWindow;
    flags = box->GetFlags();
    box->GetPos(x, y);
    front = glb->winCtrl->FrontWindow()->GetID();
  }};
  EnterSteps(steps);
  Robot robot(steps);
  EXPECT_EQ(xMessageBox("Title", "Text", 0), 1);
  EXPECT_EQ(flags & 0x26b, 0x26b);
  EXPECT_EQ(front, 0);
  EXPECT_EQ(x, (640 - (5 * 6 + 20)) / 2);  // the title is wider than the text
  glb->winCtrl->WinFirst();
  EXPECT_EQ(glb->winCtrl->GetWindow(), &other);
  glb->winCtrl->RemoveAll();
}

}  // namespace
