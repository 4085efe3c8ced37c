// The table panel on the staged xrs/panel.xrs: its set-up and refusals, the chips with their
// light and colours, the texts it writes (bounded by their buffers), the sliding parts, the
// join box, the players' list (also over a live chat) and the clicks its dialogs take.
#include <signal.h>

#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "corvex/core/frameloop.h"
#include "corvex/gui/scrolltext.h"
#include "corvex/gui/slider.h"
#include "corvex/tests/support/name_ink.h"
#include "corvex/tests/table/panel_fixture.h"
#include "std/main/chatclient.h"
#include "std/main/dialogtext.h"
#include "std/main/options.h"
#include "std/main/resvalues.h"

namespace {

using P = CTablePanel;

TEST_F(PanelTest, InitBuildsEveryDialogAndLeavesTheChipsOff) {
  ASSERT_EQ(Start(), 1) << LastError();
  for (XLONG id : {P::DLG_USERS, P::DLG_CHIPS, P::DLG_TABS, P::DLG_HELP, P::DLG_CHAT, P::DLG_BETS,
                   P::DLG_OPTBUTTON, P::DLG_QUIT, P::DLG_JOIN})
    EXPECT_NE(Panel()->GetDialog(id), nullptr) << id;
  // Every chip off until the money is known; the null game lit its first choice (chip 3).
  for (XLONG chip = 0; chip < P::CHIPS; chip++)
    EXPECT_EQ(Control(P::DLG_CHIPS, P::ID_CHIP1 + chip)->GetState(), CS_DISABLED) << chip;
  EXPECT_EQ(Panel()->GetSelectedChip(), 3);
  EXPECT_EQ(game->GetChipValue(), 25);
  EXPECT_EQ(Panel()->GetChipColour(), -1);
  // No chat offline: the chat window stands low, its edit line below the screen.
  EXPECT_EQ(Pos(Panel()->GetDialog(P::DLG_CHAT)).second, 544);
  // The join box waits below the screen, the players' part too; the bets show.
  EXPECT_EQ(Pos(Panel()->GetDialog(P::DLG_JOIN)).second, 600);
  EXPECT_EQ(Pos(Panel()->GetDialog(P::DLG_USERS)).second, 600);
  EXPECT_EQ(Pos(Panel()->GetDialog(P::DLG_BETS)), std::make_pair(592, 536));
  EXPECT_EQ(LastCode(), 0) << LastError();
}

TEST_F(PanelTest, InitRefusesWhatItCannotBuild) {
  struct Case {
    const char* script;  // table.xrs
    std::vector<XLONG> extra;
    bool nullList;
    const char* error;
  } const cases[] = {
      {"; script\n{ = Strings\n    X = 11002, \"xrs/panel.xrs\"\n}\n", {}, false,
       "Couldn't load panel resdata"},
      {"; script\n{ = Strings\n    X = 11000, \"xrs/missing.xrs\"\n}\n", {}, false,
       "Couldn't load panel resdata"},
      {nullptr, {200, 201}, false, "Couldn't create optional dlg"},
      {nullptr, {200, 200}, true, "DialogList is invalid!!!"},
  };
  for (const Case& c : cases) {
    if (c.script) {
      FILE* f = std::fopen("other.xrs", "w");
      std::fputs(c.script, f);
      std::fclose(f);
    }
    CResData tableRes;
    ASSERT_EQ(tableRes.Load(c.script ? "other.xrs" : "table.xrs"), 1);
    CPanelGame owner;
    CTablePanel panel;
    EXPECT_EQ(panel.Init(&owner, &tableRes, nullptr, c.nullList ? nullptr : c.extra.data(),
                         static_cast<XLONG>(c.extra.size())),
              0);
    EXPECT_NE(std::string(LastError()).find(c.error), std::string::npos) << LastError();
    EXPECT_FALSE(panel.IsReady());
    EXPECT_EQ(panel.GetDialog(P::DLG_CHIPS), nullptr);
    xGetErrorObject()->Clear();
  }
  // The game's window built from the game's script beside the panel's.
  CResData tableRes;
  ASSERT_EQ(tableRes.Load("table.xrs"), 1);
  CPanelGame owner;
  CTablePanel panel;
  const XLONG extra[] = {200};
  ASSERT_EQ(panel.Init(&owner, &tableRes, nullptr, extra, 1), 1) << LastError();
  EXPECT_EQ(Pos(panel.GetDialog(200)), std::make_pair(300, 200));
  EXPECT_FALSE(panel.IsLightShown());
  EXPECT_EQ(panel.GetSelectedChip(), 0);
}

TEST_F(PanelTest, TableAndUserCountsAreBoundedByTheirBuffer) {
  struct Case {
    XULONG table;
    XLONG buffer;
    const char* text;
  } const cases[] = {
      // Offline the player at the table, "ann", is its one user. The room is the lobby's, ten
      // tables a room: blackjack's table 14 stands in room 2.
      {1007, 32, "Table 1:7 Users 1"},
      {6, 32, "Table 1:6 Users 1"},
      {10240010, 32, "Table 1:10 Users 1"},
      {10240011, 32, "Table 2:11 Users 1"},
      {10240014, 32, "Table 2:14 Users 1"},
      {10624050, 32, "Table 5:50 Users 1"},
      {12000, 32, "Table 1:0 Users 1"},
      {999999, 23, "Table 100:999 Users 1"},
      {999999, 10, "Table 100"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Start(c.table), 1) << LastError();
    CControlBase* count = Control(P::DLG_USERS, P::ID_USER_COUNT);
    ASSERT_NE(count->AllocBuffer(c.buffer), nullptr);
    Panel()->UpdateUserCount();
    EXPECT_STREQ(count->GetTextBuffer(0), c.text) << c.table;
    game->ExitTable();
  }
  // The panel's timer writes it every second.
  ASSERT_EQ(Start(1007), 1);
  Panel()->SetUsers({"ann", "bob"});
  xUpdateObjTimers();
  xTestAdvanceClock(P::COUNT_MS);
  xUpdateObjTimers();
  EXPECT_STREQ(Text(P::DLG_USERS, P::ID_USER_COUNT), "Table 1:7 Users 2");
}

TEST_F(PanelTest, ThePanelsRoomsAreEveryLobbysRooms) {
  // The players tab names the room the lobby shows the table in, so both group alike.
  auto perRoom = [](const char* script) {
    CResData r;
    XLONG n = 0;
    EXPECT_EQ(r.Load(script), 1) << script;
    EXPECT_EQ(ReadDataValue(&r, "TABLESPERROOM", &n, "none"), 1) << script;
    return n;
  };
  const XLONG panel = perRoom("xrs/panel.xrs");
  EXPECT_EQ(panel, 10);
  for (const char* game : {"twentyone", "drawpoker", "reels", "wheel"})
    EXPECT_EQ(perRoom(("xrs/" + std::string(game) + "_tables.xrs").c_str()), panel) << game;
}

TEST_F(PanelTest, CashIsShownAsDollarsWithinItsBuffer) {
  ASSERT_EQ(Start(), 1);
  struct Case {
    XDOUBLE amount;
    XLONG buffer;
    const char* text;
  } const cases[] = {
      {1234.5, 16, "$1234.50"}, {5, 16, "$5.00"},         {0, 16, "$0.00"},
      {1e12, 10, "$10000000"},  {1e12, 32, "$1000000000000.00"},
  };
  for (const Case& c : cases) {
    CControlBase* cash = Control(P::DLG_BETS, P::ID_CASH);
    ASSERT_NE(cash->AllocBuffer(c.buffer), nullptr);
    Panel()->ShowCash(c.amount);
    EXPECT_STREQ(cash->GetTextBuffer(0), c.text) << c.amount;
  }
}

// The pixel in the middle of chip `chip`'s light place on the strip, and the light's own.
struct TLightProbe {
  TRGBA strip, light, clean;
};

TEST_F(PanelTest, ChipsFollowTheMoneyLeftAndTheLightTheSelection) {
  ASSERT_EQ(Start(), 1) << LastError();
  Panel()->SetChipValues(1, 5, 25, 100, 500);
  CResData* res = Panel()->GetResData();
  XLONG lights[20] = {};
  ASSERT_EQ(res->EnterDataChunk(), 1);
  res->FirstItem();
  ASSERT_EQ(res->FindItem("CHIPLIGHTPOS"), 1);
  for (XLONG i = 0; i < 20; i++) ASSERT_EQ(res->GetLong(i, &lights[i]), 1);
  res->ExitDataChunk();
  auto probe = [&](XLONG chip) {
    const XLONG* r = &lights[4 * (chip - 1)];
    TLightProbe p{};
    res->GetBm("panelLeftLowBm")->GetPixel(r[0] + r[2] / 2, r[1] + r[3] / 2, &p.strip);
    res->GetBm("panelLeftLow_LightBm")->GetPixel(r[2] / 2, r[3] / 2, &p.light);
    res->GetBm("panelLeftLow_CopyBm")->GetPixel(r[0] + r[2] / 2, r[1] + r[3] / 2, &p.clean);
    return p;
  };
  auto same = [](TRGBA a, TRGBA b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
  };

  // Without a seat nothing changes.
  Panel()->UpdateChips();
  EXPECT_EQ(Control(P::DLG_CHIPS, P::ID_CHIP1)->GetState(), CS_DISABLED);

  struct Case {
    XDOUBLE money;
    XLONG before;        // chip selected before, 0 none
    const char* states;  // chips 1 to 5: e enabled, d disabled
    XLONG after;         // chip selected after, 0 none
    XLONG value;         // the table's chip value after
  } const cases[] = {
      {30, 4, "eeedd", 3, 25},    {0.5, 3, "ddddd", 0, 25},   {1000, 2, "eeeee", 2, 5},
      {7, 5, "eeddd", 2, 5},      {1, 0, "edddd", 1, 1},      {500, 5, "eeeee", 5, 500},
      {499.99, 5, "eeeed", 4, 100},
  };
  Sit(1, 0);
  for (const Case& c : cases) {
    game->SetMoney(1, 10000);
    Panel()->UpdateChips();
    if (c.before) Panel()->SelectChip(c.before);
    game->SetMoney(1, c.money);
    Panel()->UpdateChips();
    std::string states;
    for (XLONG chip = 0; chip < P::CHIPS; chip++)
      states += Control(P::DLG_CHIPS, P::ID_CHIP1 + chip)->GetState() == CS_DISABLED ? 'd' : 'e';
    EXPECT_EQ(states, c.states) << c.money;
    EXPECT_EQ(Panel()->GetSelectedChip(), c.after) << c.money;
    EXPECT_EQ(game->GetChipValue(), c.value) << c.money;
    // Only the selected chip's light shows.
    for (XLONG chip = 1; chip <= P::CHIPS; chip++) {
      const TLightProbe p = probe(chip);
      EXPECT_TRUE(same(p.strip, chip == c.after ? p.light : p.clean)) << c.money << " " << chip;
    }
    EXPECT_EQ(Panel()->IsLightShown(), c.after != 0) << c.money;
  }
  // Disabling takes the light away and forgets the colours.
  Panel()->SelectChip(2);
  Panel()->DisableChips();
  EXPECT_FALSE(Panel()->IsLightShown());
  EXPECT_TRUE(same(probe(2).strip, probe(2).clean));
}

TEST_F(PanelTest, ChipColourSetsComeWholeFromTheScript) {
  ASSERT_EQ(Start(), 1);
  CResData* res = Panel()->GetResData();
  CControlBase* chip3 = Control(P::DLG_CHIPS, P::ID_CHIP1 + 2);
  ASSERT_EQ(Panel()->SetChipColour(2), 1) << LastError();
  EXPECT_EQ(Panel()->GetChipColour(), 2);
  EXPECT_EQ(chip3->bitmaps[CControlBase::StateSlot(CS_NORMAL)], res->GetBm("chip3BmN2"));
  EXPECT_EQ(chip3->bitmaps[CControlBase::StateSlot(CS_DISABLED)], res->GetBm("chip3BmD2"));
  // Out of range changes nothing; the sets run from 0 to NUM_BITMAPS (5).
  for (XLONG set : {-1, 6}) {
    EXPECT_EQ(Panel()->SetChipColour(set), 0) << set;
    EXPECT_EQ(Panel()->GetChipColour(), 2);
  }
  ASSERT_EQ(Panel()->SetChipColour(5), 1);
  EXPECT_EQ(chip3->bitmaps[CControlBase::StateSlot(CS_PRESSED)], res->GetBm("chip3BmP5"));
  EXPECT_EQ(LastCode(), 0) << LastError();
}

TEST_F(PanelTest, PartsSlidePastEachOther) {
  ASSERT_EQ(Start(), 1);
  CDialog* bets = Panel()->GetDialog(P::DLG_BETS);
  CDialog* users = Panel()->GetDialog(P::DLG_USERS);
  Panel()->SwitchPanels(P::PAGE_USERS);
  EXPECT_EQ(game->switches, 1);
  Tick(Panel()->GetSlideSteps() - 1);
  EXPECT_NE(Pos(users), std::make_pair(592, 536));
  Tick();
  EXPECT_EQ(Pos(users), std::make_pair(592, 536));
  EXPECT_EQ(Pos(bets), std::make_pair(592, 600));
  Panel()->SwitchPanels(P::PAGE_BETS);
  Tick(Panel()->GetSlideSteps());
  EXPECT_EQ(Pos(bets), std::make_pair(592, 536));
  EXPECT_EQ(Pos(users), std::make_pair(592, 600));
  EXPECT_EQ(game->switches, 2);
}

TEST_F(PanelTest, AJoinRequestShowsWholeAndSlidesIn) {
  ASSERT_EQ(Start(), 1);
  CDialog* join = Panel()->GetDialog(P::DLG_JOIN);
  const std::string asks = Panel()->GetResData()->GetResString(P::STRING_JOIN);
  Panel()->ShowJoinRequest("Ann", "hi there");
  EXPECT_EQ(std::string(Text(P::DLG_JOIN, P::ID_JOIN_NAME)), "Ann" + asks);
  EXPECT_STREQ(Text(P::DLG_JOIN, P::ID_JOIN_REASON), "hi there");
  Tick(Panel()->GetSlideSteps());
  EXPECT_EQ(Pos(join), std::make_pair(200, 432));

  // A name that would not fit with the words leaves the line as it was; the words are cut.
  const XLONG size = Control(P::DLG_JOIN, P::ID_JOIN_NAME)->GetTextBufferSize();
  const std::string longName(static_cast<size_t>(size) - asks.size(), 'n');
  const std::string longReason(500, 'r');
  Panel()->ShowJoinRequest(longName.c_str(), longReason.c_str());
  EXPECT_EQ(std::string(Text(P::DLG_JOIN, P::ID_JOIN_NAME)), "Ann" + asks);
  const XLONG reasonSize = Control(P::DLG_JOIN, P::ID_JOIN_REASON)->GetTextBufferSize();
  EXPECT_EQ(std::strlen(Text(P::DLG_JOIN, P::ID_JOIN_REASON)), static_cast<size_t>(reasonSize - 1));
  const std::string fits(static_cast<size_t>(size) - asks.size() - 1, 'n');
  Panel()->ShowJoinRequest(fits.c_str(), "");
  EXPECT_EQ(std::string(Text(P::DLG_JOIN, P::ID_JOIN_NAME)), fits + asks);
}

TEST_F(PanelTest, PlayersListScrollsAndTogglesIgnoring) {
  ASSERT_EQ(Start(), 1);
  CControlBase* slider = Control(P::DLG_USERS, P::ID_USER_SLIDER);
  // The list is drawn only while it shows.
  Panel()->SetUsers({"ann"});
  EXPECT_EQ(Control(P::DLG_USERS, P::ID_USER_LIST)->bitmaps[0], nullptr);
  Panel()->SwitchPanels(P::PAGE_USERS);
  Tick(Panel()->GetSlideSteps());
  Panel()->DrawUserList();
  // 44 pixels show 44 / 15 + 1 = 3 lines: one player and one more leave the slider off.
  EXPECT_EQ(slider->GetState(), CS_DISABLED);
  Panel()->SetUsers({"ann", "bob"});
  CControlBase* list = Control(P::DLG_USERS, P::ID_USER_LIST);
  CBitmap* picture = list->bitmaps[CControlBase::StateSlot(CS_NORMAL)];
  ASSERT_NE(picture, nullptr);
  XLONG w = 0, h = 0;
  list->GetSize(w, h);
  EXPECT_EQ(picture->width, w);
  EXPECT_EQ(slider->GetState(), CS_NORMAL);
  auto marked = [&](XLONG line) {
    CBitmap* p = list->bitmaps[CControlBase::StateSlot(CS_NORMAL)];
    int lit = 0;
    for (XLONG y = 1 + 15 * line; y < 15 * (line + 1); y++)
      for (XLONG x = 0; x < 14; x++) {
        TRGBA c;
        p->GetPixel(x, y, &c);
        lit += c.red > 128;
      }
    return lit > 0;
  };
  EXPECT_FALSE(marked(1));
  ASSERT_EQ(Panel()->ToggleIgnoreAtLine(1), 1);
  EXPECT_TRUE(Panel()->IsIgnored(1));
  EXPECT_TRUE(marked(1));
  EXPECT_FALSE(marked(0));
  EXPECT_EQ(Panel()->ToggleIgnoreAtLine(2), 0);  // no third player
  // The mark stays with the player as others come and go.
  Panel()->SetUsers({"cy", "bob", "dee", "eve"});
  EXPECT_TRUE(Panel()->IsIgnored(1));
  EXPECT_FALSE(Panel()->IsIgnored(0));
  // Four players and one more: the slider pages them three lines at a time.
  XLONG lo = 0, hi = 0, page = 0;
  static_cast<CSlider*>(slider)->GetRange(lo, hi, page);
  EXPECT_EQ(std::make_tuple(lo, hi, page), std::make_tuple(0, 5, 3));
  static_cast<CSlider*>(slider)->SetValue(1);
  Panel()->DrawUserList();
  EXPECT_TRUE(marked(0));  // bob is now the first line shown
  ASSERT_EQ(Panel()->ToggleIgnoreAtLine(0), 1);
  EXPECT_FALSE(Panel()->IsIgnored(1));
  // A click on the list toggles the player under the mouse: line 2 shows eve.
  CDialog* users = Panel()->GetDialog(P::DLG_USERS);
  const auto [dx, dy] = Pos(users);
  Click(dx + list->x + 20, dy + list->y + 1 + 2 * 15 + 5);
  EXPECT_TRUE(Panel()->IsIgnored(3));
}

// A name shows in the players' list whole when it fits, exactly as the font draws it; a longer one
// (up to the nickname's 23 characters) ends in the dots of a cut name inside the list, never with
// a letter cut bare at its edge, which would read as another whole name.
TEST_F(PanelTest, PlayersListShowsANameWholeOrEndingInDots) {
  ASSERT_EQ(Start(), 1);
  Panel()->SwitchPanels(P::PAGE_USERS);
  Tick(Panel()->GetSlideSteps());
  CControlBase* list = Control(P::DLG_USERS, P::ID_USER_LIST);
  CFont* font = Panel()->GetResData()->GetFont("mainFont");
  ASSERT_TRUE(list && font);
  XLONG w = 0, h = 0;
  list->GetSize(w, h);
  const TRGBA white(255, 255, 255);
  // The names start at x 15 on the first line, from y 1.
  constexpr XLONG kLeft = 15, kTop = 1;
  Panel()->SetUsers({});
  Panel()->DrawUserList();
  CBitmap* empty = list->bitmaps[CControlBase::StateSlot(CS_NORMAL)];
  ASSERT_NE(empty, nullptr);
  const CNameInk before(*empty, kLeft, kTop, w, P::LINE_HEIGHT);
  for (const char* name : {"Zephyrine_77", "WWWWWWWWWWWWWWWWWWWWWWW", "Maximiliana_Ottoline_23"}) {
    SCOPED_TRACE(name);
    Panel()->SetUsers({name});
    Panel()->DrawUserList();
    CBitmap* shown = list->bitmaps[CControlBase::StateSlot(CS_NORMAL)];
    ASSERT_NE(shown, nullptr);
    CNameInk ink(*shown, kLeft, kTop, w, P::LINE_HEIGHT);
    ink.Against(before, &white);
    const XLONG width = font->GetTextWidth(name, XWORD(-1), XWORD(-1), 0);
    if (width <= w - kLeft) {
      std::unique_ptr<CBitmap> drawn(NewBitmapLike(shown, w, h));
      ASSERT_TRUE(drawn);
      font->Text(drawn.get(), name, kLeft, kTop, static_cast<XWORD>(w), P::LINE_HEIGHT, &white,
                 nullptr, 0);
      EXPECT_TRUE(ink == CNameInk(*drawn, kLeft, kTop, w, P::LINE_HEIGHT));
    } else {
      EXPECT_TRUE(ink.EndsInDots(font, kTop)) << "the cut name ends in a letter";
    }
  }
}

TEST_F(PanelTest, WithAChatThePlayersAndTheirMarksAreTheChats) {
  CChatClient chat;
  ASSERT_EQ(chat.AllocateUserList("ann<1<MWHEEL|Mr X<2<1007|bob|"), 1);
  game = std::make_unique<CPanelGame>("MWHEEL", 5);
  game->SetUserId(kUser);
  game->SetChatClient(&chat);
  game->tableScript = "table.xrs";
  ASSERT_EQ(game->InitTable(1007, 0, 0, 0), 1) << LastError();
  // With a chat the chat window shows its edit line.
  EXPECT_EQ(Pos(Panel()->GetDialog(P::DLG_CHAT)).second, 522);
  Panel()->UpdateUserCount();
  EXPECT_STREQ(Text(P::DLG_USERS, P::ID_USER_COUNT), "Table 1:7 Users 3");
  // Ignoring goes to the chat's ignore list, by the name before the entry's first "<".
  ASSERT_EQ(Panel()->ToggleIgnoreAtLine(1), 1);
  EXPECT_EQ(chat.IsIgnored("Mr X"), 1);
  EXPECT_TRUE(Panel()->IsIgnored(1));
  ASSERT_EQ(Panel()->ToggleIgnoreAtLine(1), 1);
  EXPECT_EQ(chat.IsIgnored("Mr X"), 0);
  EXPECT_FALSE(Panel()->IsIgnored(1));
  // Chat lines reach the chat window; so do the server's.
  game->AddChatLine("<bob>hello");
  EXPECT_STREQ(Panel()->GetChatWindow()->GetEntryName(0), "bob");
  EXPECT_STREQ(Panel()->GetChatWindow()->GetEntryText(0), "hello");
  // Leaving the table empties the chat's lists.
  ASSERT_EQ(chat.SendLine("hi all", 0), 1);
  game->ExitTable();
  EXPECT_EQ(chat.GetOutgoing()->GetNumNodes(), 0);
  game.reset();
}

TEST_F(PanelTest, DialogsTakeTheirClicks) {
  ASSERT_EQ(Start(), 1);
  Panel()->SetChipValues(1, 5, 25, 100, 500);
  Sit(0, 30);
  Panel()->UpdateChips();
  ASSERT_EQ(Panel()->GetSelectedChip(), 3);
  // A click in the control's middle, or `dx` from its left (a check box's box).
  auto click = [&](XLONG dialog, XLONG id, XLONG dx = -1) {
    CDialog* d = Panel()->GetDialog(dialog);
    CControlBase* c = d->GetCtrl(id);
    const auto [x, y] = Pos(d);
    Click(x + c->x + (dx < 0 ? c->width / 2 : dx), y + c->y + c->height / 2);
  };
  click(P::DLG_CHIPS, P::ID_CHIP1 + 1);
  EXPECT_EQ(Panel()->GetSelectedChip(), 2);
  EXPECT_EQ(game->GetChipValue(), 5);
  click(P::DLG_BETS, P::ID_FINAL_BET);
  EXPECT_EQ(game->buttonSounds, 1);
  EXPECT_EQ(game->betTimeOuts, 1);
  click(P::DLG_TABS, P::ID_TAB_USERS);
  EXPECT_EQ(Panel()->GetPage(), P::PAGE_USERS);
  click(P::DLG_TABS, P::ID_TAB_BETS);
  EXPECT_EQ(Panel()->GetPage(), P::PAGE_BETS);
  click(P::DLG_QUIT, P::ID_QUIT);
  EXPECT_EQ(xDoUserWantToQuit(), 1);
  xSetUserWantToQuit(0);

  // The options open above the tabs; the music box stores its option and the music follows.
  const XLONG before = game->musicUpdates;
  click(P::DLG_OPTBUTTON, P::ID_OPTIONS);
  CDialog* options = Panel()->GetDialog(P::DLG_OPTIONS);
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(Pos(options).second, 452);
  XLONG music = -1;
  ASSERT_EQ(Panel()->GetOptions()->GetBool(COptions::OPTION_MUSIC, &music), 1);
  click(P::DLG_OPTIONS, COptions::OPTION_MUSIC, 7);
  XLONG after = -1;
  ASSERT_EQ(Panel()->GetOptions()->GetBool(COptions::OPTION_MUSIC, &after), 1);
  EXPECT_EQ(after, music ? 0 : 1);
  EXPECT_EQ(game->musicUpdates, before + 1);
  click(P::DLG_OPTBUTTON, P::ID_OPTIONS);
  EXPECT_EQ(Panel()->GetDialog(P::DLG_OPTIONS), nullptr);
  EXPECT_EQ(game->musicUpdates, before + 2);
  // The options went to the player's file.
  COptions saved;
  ASSERT_EQ(saved.Load(Panel()->GetResData(), "MWHEEL", "Zunk"), 1);
  XLONG stored = -1;
  ASSERT_EQ(saved.GetBool(COptions::OPTION_MUSIC, &stored), 1);
  EXPECT_EQ(stored, after);
}

TEST_F(PanelTest, TheTickerRunsInTheBetsPart) {
  ASSERT_EQ(Start(), 1);
  // The ticker runs in the bets part's scroll text.
  CScrollText* scroll = static_cast<CScrollText*>(Control(P::DLG_BETS, P::ID_TICKER));
  EXPECT_EQ(game->GetTicker()->AddText("Welcome"), 1);
  EXPECT_EQ(ScrollShown(scroll), "Welcome");
  EXPECT_TRUE(scroll->IsScrolling());
  ASSERT_EQ(game->ClientExitScroll(), 1);
  EXPECT_EQ(game->GetTicker()->GetNumTexts(), 0);
  EXPECT_FALSE(scroll->IsScrolling());
}

}  // namespace

// Over a live chat client on the stand-in chat server: the panel lists the channel's players as
// the server names them, and a click on a line ignores that player in the chat (marked, nothing
// sent); a second click undoes it.
TEST_F(PanelTest, OverALiveChatTheListIsTheChannelsAndAClickIgnores) {
  const std::string command = std::string("/usr/bin/python3 -u ") + std::getenv("CORVEX_TEST_SRC") +
                              "/corvex/tests/client/chat_server.py " + dir + "/connects.txt " +
                              dir + "/lines.txt 'bob<xy<MWHEEL' 'cy<zz<MWHEEL'";
  FILE* server = popen(command.c_str(), "r");
  ASSERT_NE(server, nullptr);
  int port = 0, pid = -1;
  const bool started = fscanf(server, "%d %d", &port, &pid) == 2;
  {
    CChatClient chat;
    const auto until = [&](const std::function<bool()>& done) {
      for (int i = 0; i < 5000; i++) {
        if (done()) return true;
        chat.Ticker();
        const timespec tick = {0, 1000 * 1000};
        nanosleep(&tick, nullptr);
      }
      return false;
    };
    ASSERT_TRUE(started);
    ASSERT_EQ(chat.Startup("127.0.0.1", port), 1) << LastError();
    ASSERT_TRUE(until([&] { return chat.Connect(kUser, "ann", "de", 0, 0) == 1; }));
    ASSERT_EQ(chat.JoinChannel("MWHEEL"), 1);
    ASSERT_TRUE(until([&] {
      CLList* list = chat.GetUserList(0);
      return list && list->GetNumNodes() == 3;
    }));
    game = std::make_unique<CPanelGame>("MWHEEL", 5);
    game->SetUserId(kUser);
    game->SetChatClient(&chat);
    game->tableScript = "table.xrs";
    ASSERT_EQ(game->InitTable(1007, 0, 0, 0), 1) << LastError();
    Panel()->SwitchPanels(P::PAGE_USERS);
    Tick(Panel()->GetSlideSteps());
    Panel()->UpdateUserCount();
    EXPECT_STREQ(Text(P::DLG_USERS, P::ID_USER_COUNT), "Table 1:7 Users 3");
    ASSERT_EQ(Panel()->GetNumUsers(), 3);
    CControlBase* list = Control(P::DLG_USERS, P::ID_USER_LIST);
    const auto marked = [&](XLONG line) {
      CBitmap* p = list->bitmaps[CControlBase::StateSlot(CS_NORMAL)];
      int lit = 0;
      for (XLONG y = 1 + 15 * line; p && y < 15 * (line + 1); y++)
        for (XLONG x = 0; x < 14; x++) {
          TRGBA c;
          p->GetPixel(x, y, &c);
          lit += c.red > 128;
        }
      return lit > 0;
    };
    // The server lists the joiner first, then the players elsewhere: bob is line 1.
    CDialog* users = Panel()->GetDialog(P::DLG_USERS);
    const auto [dx, dy] = Pos(users);
    for (const XLONG ignored : {1, 0}) {
      Click(dx + list->x + 20, dy + list->y + 1 + 15 + 5);
      EXPECT_EQ(chat.IsIgnored("bob"), ignored);
      EXPECT_EQ(Panel()->IsIgnored(1), ignored);
      EXPECT_EQ(marked(1), ignored != 0);
      EXPECT_FALSE(marked(0));
      EXPECT_FALSE(chat.IsIgnored("ann"));
    }
    for (int i = 0; i < 50; i++) chat.Ticker();
    game->ExitTable();
    game.reset();
  }
  if (pid > 0) kill(pid, SIGKILL);
  pclose(server);
  // The server heard the connect and the join, nothing of the ignoring.
  EXPECT_EQ(ReadFile("lines.txt"), "/connect \"ann\" \"de\"\n/join MWHEEL\n");
}
