// The infodesk of the client program in-process: the player's own details, the chat's players
// page by page, and the player's details dialog with its offline locks, which saves a new
// nickname that the infodesk's list and the lobby then show.
#include <cstdio>
#include <cstring>
#include <memory>

#include "corvex/tests/client/mainclient_fixture.h"
#include "corvex/tests/support/name_ink.h"
#include "corvex/tests/support/shown_frame.h"
#include "std/main/dialogtext.h"
#include "std/main/login.h"

namespace {

constexpr XLONG kLobby = 2000;
constexpr XLONG kBar = 2002;
constexpr XLONG kQuit = 135;
constexpr XLONG kInfodesk = 3100;
constexpr XLONG kForm = 160;

// The name on line `line` of the infodesk, and whether its button shows.
std::string LineName(XLONG line) {
  CControlBase* c = mainClient->InfodeskLine(line, 0);
  return c && c->GetTextBuffer(0) ? c->GetTextBuffer(0) : "";
}
bool LineButton(XLONG line) {
  CControlBase* c = mainClient->InfodeskLine(line, 3);
  return c && c->GetState() != CS_HIDDEN;
}
// The state of an infodesk paging button (3103 up, 3104 down).
XLONG Paging(XLONG id) {
  CControlBase* c = CPlayerDriver::Control(kInfodesk, id);
  return c ? c->GetState() : -1;
}
// The shown pixels where the lobby's header names the player, as red, green and blue bytes; empty
// when one of them is not grey (the lobby stands bright).
std::string GreyedName(const CShownFrame& frame) {
  CDialog* lobby = mainClient->GetLobbyWindow();
  CControlBase* name = lobby ? lobby->GetCtrl(MainClient::NAME) : nullptr;
  if (!name) return "";
  std::string pixels;
  for (XLONG y = 0; y < name->height; y++)
    for (XLONG x = 0; x < name->width; x++) {
      const TRGBA c = frame.Pixel(lobby->x + name->x + x, lobby->y + name->y + y);
      if (c.red != c.green || c.green != c.blue) return "";
      pixels += static_cast<char>(c.red);
    }
  return pixels;
}

}  // namespace

class MainClientInfodeskTest : public MainClientTest {
protected:
  void SetUp() override {
    MainClientTest::SetUp();
    MakeAccount(QuillDetails());
    for (int i = 0; i < 25; i++) {
      names.push_back("p" + std::to_string(i) + "<Oslo<10240003");
    }
  }
  void Users(size_t n) {
    mainClient->ChatUsers().clear();
    for (size_t i = 0; i < n; i++) mainClient->ChatUsers().push_back(names[i].c_str());
    mainClient->MarkChatUsersChanged();
  }
  std::vector<std::string> names;
};

TEST_F(MainClientInfodeskTest, DetailsPagesAndANewNickname) {
  CShownFrame frame;
  frame.Watch();
  std::string oldName;
  player.Then(
      "the lobby", [] { return InState(10) && CPlayerDriver::Window(kLobby); },
      [this] { player.Click(kLobby, 201); });
  player.Then(
      "the player's own details",
      [] { return InState(12) && CPlayerDriver::Text(kInfodesk, 3106) == "Quill"; },
      [&] {
        EXPECT_EQ(CPlayerDriver::Window(kLobby), nullptr);
        EXPECT_EQ(CPlayerDriver::Text(kInfodesk, 3107), "40");
        EXPECT_EQ(CPlayerDriver::Text(kInfodesk, 3108), "Norway");
        EXPECT_EQ(CPlayerDriver::Text(kInfodesk, 3109), "Plays for fun");
        EXPECT_NE(CPlayerDriver::Control(kInfodesk, 3105)->GetFlags() & CF_BITMAP, 0);
        // Offline there is no chat: the player alone, in the lobby, on one page.
        EXPECT_EQ(mainClient->InfodeskPages(), 1);
        EXPECT_EQ(Paging(3103), CS_DISABLED);
        EXPECT_EQ(Paging(3104), CS_DISABLED);
        EXPECT_EQ(LineName(0), "Quill");
        EXPECT_TRUE(LineButton(0));
        EXPECT_FALSE(LineButton(1));
        oldName = GreyedName(frame);
        EXPECT_FALSE(oldName.empty()) << "the lobby is greyed behind the infodesk";
        Users(25);
      });
  player.Do("25 players", [this] {
    EXPECT_EQ(mainClient->InfodeskPages(), 3);
    EXPECT_EQ(LineName(0), "p0");
    EXPECT_EQ(mainClient->InfodeskLine(0, 1)->GetTextBuffer(0), std::string("Oslo"));
    EXPECT_EQ(mainClient->InfodeskLine(0, 2)->GetTextBuffer(0), std::string("Blackjack"));
    EXPECT_EQ(LineName(9), "p9");
    EXPECT_TRUE(LineButton(9));
    EXPECT_EQ(Paging(3103), CS_DISABLED);
    EXPECT_EQ(Paging(3104), CS_NORMAL);
    player.Click(kInfodesk, 3104);
    player.Click(kInfodesk, 3104);
    player.Click(kInfodesk, 3104);  // past the last page: stays
  });
  player.Do("the third page", [this] {
    EXPECT_EQ(mainClient->InfodeskPage(), 3);
    EXPECT_EQ(Paging(3103), CS_NORMAL);
    EXPECT_EQ(Paging(3104), CS_DISABLED);
    for (XLONG line = 0; line < 5; line++) {
      EXPECT_EQ(LineName(line), "p" + std::to_string(20 + line));
      EXPECT_TRUE(LineButton(line)) << line;
    }
    for (XLONG line = 5; line < 10; line++) {
      EXPECT_EQ(LineName(line), "");
      EXPECT_FALSE(LineButton(line)) << line;
    }
    Users(20);
  });
  player.Do("20 players", [this] {
    EXPECT_EQ(mainClient->InfodeskPages(), 3);
    EXPECT_EQ(mainClient->InfodeskPage(), 3);
    for (XLONG line = 0; line < 10; line++) EXPECT_FALSE(LineButton(line)) << line;
    player.Click(kInfodesk, 3103);
  });
  player.Do("the second page's first player", [this] {
    EXPECT_EQ(mainClient->InfodeskPage(), 2);
    EXPECT_EQ(LineName(0), "p10");
    player.Click(kInfodesk, 3102);
  });
  player.Then(
      "the details dialog, filled",
      [] { return CPlayerDriver::Window(kForm) && CPlayerDriver::Text(kForm, 173) == "Quill"; },
      [this] {
        for (XLONG id : {161, 162, 163, 164, 166, 167, 168, 169, 170, 171, 186})
          EXPECT_EQ(CPlayerDriver::Control(kForm, id)->GetState(), CS_DISABLED) << id;
        EXPECT_EQ(CPlayerDriver::Text(kForm, 174), "40");
        EXPECT_EQ(CPlayerDriver::Text(kForm, 172), "OFFLINE");
        player.Click(kForm, 173);
        for (int i = 0; i < 5; i++) player.Key(SDL_SCANCODE_BACKSPACE);
        player.Type("Nova");
      });
  player.Do("save", [this] {
    EXPECT_EQ(CPlayerDriver::Text(kForm, 173), "Nova");
    player.Click(kForm, 101);
  });
  player.Then(
      "the new name's details",
      [] { return InState(12) && CPlayerDriver::Text(kInfodesk, 3106) == "Nova"; },
      [] { EXPECT_STREQ(mainClient->GetLogin()->displayName, "Nova"); });
  // The list too shows the saved name while the infodesk stays open: offline the player alone.
  player.Then(
      "the new name listed", [] { return LineName(0) == "Nova"; },
      [&] {
        EXPECT_EQ(mainClient->InfodeskPages(), 1);
        EXPECT_EQ(Paging(3103), CS_DISABLED);
        EXPECT_EQ(Paging(3104), CS_DISABLED);
        EXPECT_EQ(LineName(1), "");
        // The greyed lobby behind names the player anew, and stays greyed.
        const std::string newName = GreyedName(frame);
        EXPECT_FALSE(newName.empty()) << "the lobby is greyed behind the infodesk";
        EXPECT_NE(newName, oldName) << "the greyed header keeps the old nickname";
        EXPECT_NE(CPlayerDriver::Window(kInfodesk), nullptr);
        player.Click(kInfodesk, 3101);
      });
  player.Then(
      "the lobby again", [] { return InState(10) && CPlayerDriver::Window(kLobby); },
      [this] {
        EXPECT_EQ(CPlayerDriver::Text(kLobby, MainClient::NAME), "Nova");
        player.Click(kBar, 1002);
      });
  player.Then(
      "the quit question", [] { return CPlayerDriver::Window(kQuit) != nullptr; },
      [this] { player.Click(kQuit, 101); });
  EXPECT_EQ(Run(), 1) << LastError();
  CDBConn db;
  db.Init();
  XULONG id = 0;
  XLONG found = 0;
  EXPECT_EQ(db.GetUserIdNick("Nova", id, found), 1);
  EXPECT_EQ(found, 1);
}

namespace {

// The shown pixels of the 800 x 600 screen.
std::vector<TRGBA> Shot(const CShownFrame& frame) {
  std::vector<TRGBA> shot;
  for (XLONG y = 0; y < 600; y++)
    for (XLONG x = 0; x < 800; x++) shot.push_back(frame.Pixel(x, y));
  return shot;
}
// A pixel as the lobby stands dimmed under its dialogs: grey, at half its mean brightness.
TRGBA Dimmed(TRGBA c) {
  const XUBYTE g = static_cast<XUBYTE>((c.red + c.green + c.blue) / 6);
  return TRGBA(g, g, g);
}
bool Same(TRGBA a, TRGBA b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }
// The rows of a window's frame and title bar.
constexpr XLONG kTitleBar = 18;
bool Inside(const CWindowBase* w, XLONG x, XLONG y) {
  return x >= w->x && x < w->x + w->width && y >= w->y && y < w->y + w->height;
}

}  // namespace

// The details dialog opened over the infodesk stands over the infodesk dimmed as the lobby is
// dimmed under the infodesk: every pixel of the infodesk around the dialog is its bright pixel
// dimmed, the greyed lobby around both is not dimmed twice, and both come back as they were when
// the dialog is cancelled. The pointer stays still throughout, so nothing lights up under it.
TEST_F(MainClientInfodeskTest, TheDetailsDialogDimsTheInfodeskBehindIt) {
  CShownFrame frame;
  frame.Watch();
  std::vector<TRGBA> before;
  CRect desk;
  int since = 0;
  player.Then(
      "the lobby", [] { return InState(10) && CPlayerDriver::Window(kLobby); },
      [] { MainClient::DialogCallback(GUIMSG_RELEASED, kLobby, 201, 0, mainClient); });
  player.Then(
      "the infodesk, settled",
      [&] {
        if (!InState(12) || CPlayerDriver::Text(kInfodesk, 3106) != "Quill") return false;
        return ++since > 10;
      },
      [&] {
        before = Shot(frame);
        CWindowBase* w = CPlayerDriver::Window(kInfodesk);
        ASSERT_NE(w, nullptr);
        desk.SetXYWH(w->x, w->y, w->width, w->height);
        since = 0;
        MainClient::DialogCallback(GUIMSG_RELEASED, kInfodesk, 3102, 0, mainClient);
      });
  player.Then(
      "the details dialog, filled",
      [&] {
        if (!CPlayerDriver::Window(kForm) || CPlayerDriver::Text(kForm, 173) != "Quill")
          return false;
        return ++since > 10;
      },
      [&] {
        CWindowBase* form = CPlayerDriver::Window(kForm);
        ASSERT_NE(form, nullptr);
        const std::vector<TRGBA> now = Shot(frame);
        int undimmed = 0, redimmed = 0, around = 0;
        for (XLONG y = 0; y < 600; y++)
          for (XLONG x = 0; x < 800; x++) {
            if (Inside(form, x, y)) continue;
            const size_t at = static_cast<size_t>(y * 800 + x);
            if (desk.IsPntInRect(x, y) && y < desk.top + kTitleBar) {
              // The title bar is drawn inactive under the dialog: dimmed, it is grey.
              undimmed += now[at].red != now[at].green || now[at].green != now[at].blue;
            } else if (desk.IsPntInRect(x, y)) {
              around++;
              undimmed += !Same(now[at], Dimmed(before[at]));
            } else {
              redimmed += !Same(now[at], before[at]);
            }
          }
        EXPECT_GT(around, 10000) << "the infodesk shows around the dialog";
        EXPECT_EQ(undimmed, 0) << "pixels of the infodesk around the dialog are not dimmed";
        EXPECT_EQ(redimmed, 0) << "pixels of the greyed lobby changed under the dialog";
        since = 0;
        player.Key(SDL_SCANCODE_ESCAPE);  // Cancel
      });
  player.Then(
      "the infodesk again",
      [&] {
        if (CPlayerDriver::Window(kForm) || !CPlayerDriver::Window(kInfodesk)) return false;
        return ++since > 10;
      },
      [&] {
        const std::vector<TRGBA> now = Shot(frame);
        int changed = 0;
        for (XLONG y = 0; y < 600; y++)
          for (XLONG x = 0; x < 800; x++) {
            const size_t at = static_cast<size_t>(y * 800 + x);
            changed += !Same(now[at], before[at]);
          }
        EXPECT_EQ(changed, 0) << "the infodesk and the lobby are not as before the dialog";
        MainClient::DialogCallback(GUIMSG_RELEASED, kInfodesk, 3101, 0, mainClient);
      });
  player.Then(
      "the lobby again", [] { return InState(10) && CPlayerDriver::Window(kLobby); },
      [this] { player.Click(kBar, 1002); });
  player.Then(
      "the quit question", [] { return CPlayerDriver::Window(kQuit) != nullptr; },
      [this] { player.Click(kQuit, 101); });
  EXPECT_EQ(Run(), 1) << LastError();
}

namespace {

// The player's name where a control shows it: inside the control, and whole in the control's font
// or the smaller one, or ending in the dots of a cut name.
class CShownName {
public:
  CShownName(const CShownFrame& frame, CDialog* window, XLONG id)
      : control(window ? window->GetCtrl(id) : nullptr) {
    if (!control) return;
    left = window->x + control->x, top = window->y + control->y;
    right = left + control->width;
    shown = std::make_unique<CNameInk>(frame, left, top, right + 16, control->height);
    // The same rows without the name, a frame later.
    CopyControlText(window, id, "");
  }
  void Check(const CShownFrame& frame, CFont* small, const char* name) {
    ASSERT_NE(control, nullptr);
    shown->Against(CNameInk(frame, left, top, right + 16, control->height), &control->textColor);
    EXPECT_GE(shown->Leftmost(), left);
    EXPECT_LT(shown->Rightmost(), right) << "past its place";
    EXPECT_TRUE(shown->SpansAsWideAs(name, {control->font, small}) ||
                shown->EndsInDots(small, top + 1) || shown->EndsInDots(control->font, top + 1))
        << "neither whole nor ending in dots";
  }

private:
  CControlBase* control;
  XLONG left = 0, top = 0, right = 0;
  std::unique_ptr<CNameInk> shown;
};

}  // namespace

class MainClientLongNameTest : public MainClientTest,
                               public testing::WithParamInterface<const char*> {
protected:
  void SetUp() override {
    MainClientTest::SetUp();
    obdbUser u = QuillDetails();
    snprintf(u.nickName, sizeof(u.nickName), "%s", GetParam());
    MakeAccount(u);
  }
};

// A nickname of 23 characters reads whole or ends in dots in the lobby's header and on the
// infodesk, in its list and its details, never cut bare where it would read as a shorter name.
TEST_P(MainClientLongNameTest, TheLobbyAndTheInfodeskShowItWholeOrEndingInDots) {
  const char* name = GetParam();
  ASSERT_EQ(strlen(name), 23u);
  CShownFrame frame;
  frame.Watch();
  CFont small;  // the kit's smaller font, from the installation the program runs in
  std::unique_ptr<CShownName> header, line, details;
  int frames = 0;
  player.Then(
      "the lobby",
      [&] { return InState(10) && CPlayerDriver::Text(kLobby, MainClient::NAME) == name; },
      [&] {
        ASSERT_EQ(small.Load("xrs/sans11.xbf", 0), 1);
        header =
            std::make_unique<CShownName>(frame, mainClient->GetLobbyWindow(), MainClient::NAME);
        frames = frame.Frames();
      });
  player.Then(
      "the lobby without the name", [&] { return frame.Frames() > frames + 1; },
      [&] {
        header->Check(frame, &small, name);
        player.Click(kLobby, 201);
      });
  player.Then(
      "the infodesk", [&] { return InState(12) && CPlayerDriver::Text(kInfodesk, 3106) == name; },
      [&] {
        ASSERT_EQ(LineName(0), name);
        auto* infodesk = static_cast<CDialog*>(CPlayerDriver::Window(kInfodesk));
        line = std::make_unique<CShownName>(frame, infodesk, 3111);
        details = std::make_unique<CShownName>(frame, infodesk, 3106);
        frames = frame.Frames();
      });
  player.Then(
      "the infodesk without the names", [&] { return frame.Frames() > frames + 1; },
      [&] {
        {
          SCOPED_TRACE("the list");
          line->Check(frame, &small, name);
        }
        {
          SCOPED_TRACE("the details");
          details->Check(frame, &small, name);
        }
        player.Click(kInfodesk, 3101);
      });
  LeaveAndQuit();
  EXPECT_EQ(Run(), 1) << LastError();
}

INSTANTIATE_TEST_SUITE_P(Nicknames, MainClientLongNameTest,
                         testing::Values("WWWWWWWWWWWWWWWWWWWWWWW", "Maximiliana_Ottoline_23"));
