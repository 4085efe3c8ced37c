// The client's real dialogs over its staged scripts: the status dialog of the start-up check and
// the message box, filled, given its icon, and closed by a click on its button while the check
// waits in the frame loop.
#include <SDL.h>

#include <filesystem>
#include <memory>

#include "corvex/tests/fversion/fv_support.h"
#include "corvex/tests/table/msgicon.h"
#include "std/main/clientdialogs.h"
#include "std/main/updatecheck.h"

namespace {

// The player: once the message box is up, moves the mouse onto its close button, presses and
// releases it, one pushed SDL event per frame. Gives up (asks the program to quit) after
// kPatience frames, so a box that never closes fails the test instead of hanging it.
class CPlayer : public CMsgSys {
public:
  static constexpr int kPatience = 300;
  explicit CPlayer(CClientDialogs* d) : dialogs(d) { RegisterMsg(this, 2, 50); }
  XLONG MsgHandler(XULONG, XLONG, XLONG) override {
    frames++;
    CDialog* box = dialogs->GetMessageBox();
    if (!box) return 1;
    if (seenTitle.empty()) {
      seenTitle = box->GetTextBuffer(CClientDialogs::MESSAGE_TITLE, 0);
      seenText = box->GetTextBuffer(CClientDialogs::MESSAGE_TEXT, 0);
    }
    if (++framesOpen > kPatience) {
      xSetUserWantToQuit(1);
      return 1;
    }
    CControlBase* close = box->GetCtrl(CClientDialogs::MESSAGE_CLOSE);
    XLONG cx = 0, cy = 0, w = 0, h = 0;
    close->GetPos(cx, cy);
    close->GetSize(w, h);
    // Window coordinates: the picture sits at the screen's offsets inside the window.
    CDibScreen* screen = sglb->dibScreen;
    const int x = screen->windowOffsetX + box->x + cx + w / 2;
    const int y = screen->windowOffsetY + box->y + cy + h / 2;
    SDL_Event e{};
    switch (framesOpen) {
      case 2:  // the first move after start only tells where the pointer was
      case 3:
        e.type = SDL_MOUSEMOTION;
        e.motion.x = framesOpen == 2 ? 0 : x;
        e.motion.y = framesOpen == 2 ? 0 : y;
        break;
      case 4:
      case 5:
        e.type = framesOpen == 4 ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = framesOpen == 4 ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        clicked = framesOpen == 5;
        break;
      default:
        return 1;
    }
    EXPECT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    return 1;
  }

  CClientDialogs* dialogs;
  int frames = 0, framesOpen = 0;
  bool clicked = false;
  std::string seenTitle, seenText;
};

}  // namespace

class ClientDialogsTest : public FvTest {
protected:
  void SetUp() override {
    FvTest::SetUp();
    screen = StartWindowedScreen("Client dialogs test", 800, 600, 24);
    ASSERT_NE(screen, nullptr) << LastError();
    // The build's staged xrs/ folder, as an installation has it.
    const std::filesystem::path build =
        std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
    std::filesystem::create_directory_symlink(build / "stage" / "xrs", "xrs");
    ASSERT_EQ(defaults.Load("xrs/default.xrs"), 1) << LastError();
    ASSERT_EQ(program.Load("xrs/mc_main.xrs"), 1) << LastError();
    ASSERT_EQ(message.Load("xrs/message.xrs"), 1) << LastError();
    dialogs = std::make_unique<CClientDialogs>(&program, &message);
    SetClientUi(dialogs.get());
  }
  void TearDown() override {
    SetClientUi(nullptr);
    dialogs.reset();
    message.Free();
    program.Free();
    defaults.Free();
    StopWindowedScreen(screen);
    xSetUserWantToQuit(0);
    FvTest::TearDown();
  }
  static bool IsUp(XLONG id) { return glb->winCtrl->FindWindow(id) != nullptr; }

  CDibScreen* screen = nullptr;
  CResData defaults, program, message;
  std::unique_ptr<CClientDialogs> dialogs;
};

TEST_F(ClientDialogsTest, MissingServerListShowsTheBoxUntilItsCloseButtonIsClicked) {
  CPlayer player(dialogs.get());
  {
    CUpdateCheck check;
    EXPECT_EQ(check.Run(), 0);
  }
  EXPECT_TRUE(player.clicked);
  EXPECT_FALSE(xDoUserWantToQuit()) << "the box never closed";
  EXPECT_EQ(player.seenTitle, program.GetResString(CUpdateCheck::STRING_MISSING_TITLE));
  EXPECT_EQ(player.seenText, program.GetResString(CUpdateCheck::STRING_MISSING_TEXT));
  // The click closed it: the wait ended with the release, and the box left before the next
  // frame was drawn.
  EXPECT_EQ(player.framesOpen, 5);
  EXPECT_EQ(IsMessageBoxOpen(), 0);
  xHandler();
  EXPECT_EQ(dialogs->GetMessageBox(), nullptr);
  EXPECT_FALSE(IsUp(CClientDialogs::MESSAGE_BOX));
  EXPECT_FALSE(IsUp(CUpdateCheck::STATUS_DIALOG));
}

TEST_F(ClientDialogsTest, StatusDialogTakesItsTextAndCloses) {
  ASSERT_EQ(dialogs->OpenDialog(CUpdateCheck::STATUS_DIALOG), 1) << LastError();
  EXPECT_TRUE(IsUp(CUpdateCheck::STATUS_DIALOG));
  const char* checking = dialogs->GetString(CUpdateCheck::STRING_CHECKING);
  ASSERT_NE(checking, nullptr);
  EXPECT_EQ(dialogs->SetDialogText(CUpdateCheck::STATUS_DIALOG, CUpdateCheck::STATUS_TEXT_CONTROL,
                                   checking),
            1);
  CDialog* shown = static_cast<CDialog*>(glb->winCtrl->FindWindow(CUpdateCheck::STATUS_DIALOG));
  EXPECT_STREQ(shown->GetTextBuffer(CUpdateCheck::STATUS_TEXT_CONTROL, 0), checking);
  // No such control, no such dialog, no such window in the script.
  EXPECT_EQ(dialogs->SetDialogText(CUpdateCheck::STATUS_DIALOG, 999, "x"), 0);
  EXPECT_EQ(dialogs->SetDialogText(131, CUpdateCheck::STATUS_TEXT_CONTROL, "x"), 0);
  EXPECT_EQ(dialogs->OpenDialog(999), 0);
  dialogs->CloseDialog(CUpdateCheck::STATUS_DIALOG);
  EXPECT_FALSE(IsUp(CUpdateCheck::STATUS_DIALOG));
  dialogs->CloseDialog(CUpdateCheck::STATUS_DIALOG);
}

TEST_F(ClientDialogsTest, MessageBoxShowsTextsCutToTheirBuffersAndTheIconOfTheKind) {
  CBitmap* strip = message.GetBm("iconBm");
  ASSERT_NE(strip, nullptr);
  const struct {
    XULONG kind;
    XLONG icon;
  } cases[] = {{0, 0}, {3, 3}, {9, 9}, {10, 0}, {0x103, 3}, {0xFF, 0}};
  CDialog* first = nullptr;
  for (const auto& c : cases) {
    ASSERT_EQ(ShowMessageBox("Title", "Text", c.kind), 1) << LastError();
    CDialog* box = dialogs->GetMessageBox();
    // Shown again, the box is reused.
    if (!first) first = box;
    EXPECT_EQ(box, first);
    EXPECT_EQ(glb->winCtrl->FindWindow(CClientDialogs::MESSAGE_BOX), box);
    EXPECT_EQ(IsMessageBoxOpen(), 1);
    CControlBase* icon = box->GetCtrl(CClientDialogs::MESSAGE_ICON);
    ASSERT_NE(icon->bitmaps[0], nullptr);
    EXPECT_TRUE(icon->GetFlags() & CF_BITMAP);
    int differ = 0;
    for (XLONG y = 0; y < CClientDialogs::ICON_SIZE; y++)
      for (XLONG x = 0; x < CClientDialogs::ICON_SIZE; x++) {
        TRGBA want, got;
        strip->GetPixel(c.icon * CClientDialogs::ICON_SIZE + x, y, &want);
        icon->bitmaps[0]->GetPixel(x, y, &got);
        differ += want.red != got.red || want.green != got.green || want.blue != got.blue;
      }
    EXPECT_EQ(differ, 0) << "kind " << c.kind;
  }
  // Icons differ from each other, so the comparison above tells them apart.
  TRGBA a, b;
  strip->GetPixel(5, 24, &a);
  strip->GetPixel(3 * CClientDialogs::ICON_SIZE + 5, 24, &b);
  EXPECT_NE(a.red * 65536 + a.green * 256 + a.blue, b.red * 65536 + b.green * 256 + b.blue);

  const std::string longText(5000, 'x');
  ASSERT_EQ(ShowMessageBox(longText.c_str(), longText.c_str(), 0), 1);
  CDialog* box = dialogs->GetMessageBox();
  for (XLONG control : {CClientDialogs::MESSAGE_TITLE, CClientDialogs::MESSAGE_TEXT}) {
    const XLONG size = box->GetTextBufferSize(control);
    ASSERT_GT(size, 1);
    EXPECT_EQ(std::string(box->GetTextBuffer(control, 0)), longText.substr(0, size - 1));
  }
}

// The lobby's box as drawn: its icon lies on the box's face with no tile of the strip's grey, and
// its white title reads on that face.
TEST_F(ClientDialogsTest, MessageBoxDrawsItsIconSeeThroughAndAReadableTitle) {
  CBitmap* strip = message.GetBm("iconBm");
  ASSERT_NE(strip, nullptr);
  ASSERT_EQ(ShowMessageBox("Leaving the casino", "Do you really want to leave the casino?", 1), 1)
      << LastError();
  CDialog* box = dialogs->GetMessageBox();
  ASSERT_NE(box, nullptr);
  screen->FlipPage();
  const SVmode& m = *screen->GetActiveMode();
  XLONG wx = 0, wy = 0;
  box->GetPos(wx, wy);
  const XUBYTE* pixels = screen->LockScreenBuffer();
  ASSERT_NE(pixels, nullptr);
  const SMessageBoxLook seen = ReadMessageBox(box, strip, 1, [&](XLONG x, XLONG y) {
    const XUBYTE* p = pixels + (wy + y) * m.pitch + (wx + x) * m.bytesPerPixel;
    return TRGBA(p[2], p[1], p[0]);
  });
  screen->ReleaseScreenBuffer();
  EXPECT_EQ(seen.tile, 0);
  EXPECT_GT(seen.titleInk, 10);
  EXPECT_GE(seen.titleContrast, 4.5);
}

TEST_F(ClientDialogsTest, WithoutItsWindowTheBoxIsNotShown) {
  CResData empty;
  ASSERT_EQ(empty.Import("; script\n{ = Defines\n    IDD_OTHER = 17\n}\n"), 1);
  CClientDialogs noBox(&program, &empty);
  SetClientUi(&noBox);
  EXPECT_EQ(ShowMessageBox("t", "x", 0), 0);
  EXPECT_EQ(IsMessageBoxOpen(), 0);
  EXPECT_FALSE(IsUp(CClientDialogs::MESSAGE_BOX));
  CClientDialogs noContainers(nullptr, nullptr);
  SetClientUi(&noContainers);
  EXPECT_EQ(ShowMessageBox("t", "x", 0), 0);
  EXPECT_EQ(noContainers.GetString(CUpdateCheck::STRING_CHECKING), nullptr);
  EXPECT_EQ(noContainers.OpenDialog(CUpdateCheck::STATUS_DIALOG), 0);
  SetClientUi(dialogs.get());
}
