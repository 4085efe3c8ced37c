// The table selection window on the staged kit, outside the program: the offline user process
// or stand-ins answer on the lobby node, stand-in tables report on their join-table nodes, and
// the window's turns run one by one on the fake clock.
#include <algorithm>
#include <cmath>

#include "corvex/core/kcbl/kcbl.h"
#include "corvex/gui/dialog.h"
#include "corvex/gui/resdata.h"
#include "corvex/gui/titlebar.h"
#include "corvex/tests/client/lobbyparts_fixture.h"
#include "corvex/tests/support/name_ink.h"
#include "corvex/tests/support/shown_frame.h"
#include "std/main/dialogtext.h"
#include "std/main/lobbycontext.h"
#include "std/main/options.h"
#include "std/main/tablewindow.h"

namespace {

struct TGame {
  const char* module;
  const char* code;
  XLONG seats;
  XULONG base;
};
const TGame kGames[] = {{"twentyone", "MTWENTYONE", 5, 10240000},
                        {"drawpoker", "MDRAWPOKER", 4, 10368000},
                        {"reels", "MMQX", 4, 10496000},
                        {"wheel", "MWHEEL", 4, 10624000}};
constexpr XULONG kBase = 10240000;

std::string TableNode(XULONG id) { return "MTWENTYONE:joinTableNode_" + std::to_string(id); }

}  // namespace

class TableWindowTest : public LobbyPartsTest {
protected:
  void TearDown() override {
    window.Exit();
    LobbyPartsTest::TearDown();
  }
  void Open(const TGame& game = kGames[0]) {
    path = std::string("xrs/") + game.module + "_tables.xrs";
    CTableWindow::TStart s;
    s.resPath = path.c_str();
    s.lobbyNode = &lobby;
    s.userId = userId;
    s.displayName = displayName;
    s.balance = 100;
    s.chatUsers = &users;
    ASSERT_EQ(window.Init(s), 1) << LastError();
  }
  // One frame and one turn of the window, `n` times.
  void Turn(int n = 1) {
    for (int i = 0; i < n; i++) {
      xHandler();
      if (userProcess) userProcess->Poll();
      ASSERT_EQ(window.Loop(&done, &table, &creator), 1) << LastError();
    }
  }
  std::string WindowText(XLONG control) {
    const char* t = window.Window() ? window.Window()->GetTextBuffer(control, 0) : nullptr;
    return t ? t : "";
  }
  // Stat of a table: per seat a status word, a seat value and, when taken, a name.
  static std::function<void(CKCBL&)> Stat(std::vector<std::tuple<XLONG, XLONG, const char*>> s) {
    return [s](CKCBL& d) {
      d.NewItem("Stat", KEND);
      for (const auto& [status, value, name] : s) {
        d.NewItem("S", KLONG, status, KLONG, value, KEND);
        if (status) d.NewItem("N", KSTRING, name, KEND);
      }
    };
  }
  // A settings answer of the table record: id, owner, then words 2 to 11.
  static std::function<void(CKCBL&)> Settings(XULONG id, XLONG privateFlag, XLONG live) {
    return [=](CKCBL& d) {
      d.NewItem("GetTableSettings", KEND);
      d.NewItem("Success", KLONG, static_cast<XLONG>(id), KLONG, 7, KLONG, 22, KLONG, privateFlag,
                KLONG, live, KLONG, 5, KLONG, 6, KLONG, 7, KLONG, 8, KLONG, 9, KLONG, 10, KLONG,
                11, KEND);
    };
  }
  // The player 4242 in the window; table 4 is live and private with `seated` in its first seat.
  void OpenWithPrivateTable(CStandIn& infoNode, CStandIn& four, XLONG seated, const char* name) {
    userId = 4242;
    Open();
    infoNode.Send(Settings(kBase + 4, 1, 1));
    four.Send(Stat({{1, seated, name}, {0, 0, ""}, {0, 0, ""}, {0, 0, ""}, {0, 0, ""}}));
    Turn(2);
    ASSERT_EQ(window.List().Entry(4)->status, TTableEntry::LIVE);
    ASSERT_TRUE(window.List().Entry(4)->IsPrivate());
    infoNode.Received().clear();
  }
  static std::function<void(CKCBL&)> Item(const char* name) {
    return [name](CKCBL& d) { d.NewItem(name, KEND); };
  }
  static std::function<void(CKCBL&)> Answer(const char* name, XLONG answer,
                                            const char* message = nullptr) {
    return [=](CKCBL& d) {
      d.NewItem(name, KEND);
      d.NewItem("Answer", KLONG, answer, KEND);
      if (message) d.NewItem("Message", KSTRING, message, KEND);
    };
  }

  CTableWindow window;
  const char* displayName = "Quill";
  std::string path;
  std::vector<const char*> users;
  XLONG done = 0, creator = 0;
  XULONG table = 0;
};

TEST_F(TableWindowTest, EachGameOpensWithItsTablesAndNoRecordedError) {
  for (const TGame& game : kGames) {
    SCOPED_TRACE(game.module);
    xGetErrorObject()->Clear();
    Open(game);
    EXPECT_EQ(LastCode(), XERR_NONE) << LastError();
    CTableList& list = window.List();
    EXPECT_EQ(list.Tables(), 50);
    EXPECT_EQ(list.Seats(), game.seats);
    EXPECT_EQ(list.TablesPerRoom(), 10);
    EXPECT_EQ(list.BaseTableId(), game.base);
    EXPECT_EQ(std::string(list.Entry(1)->node->GetName()),
              std::string(game.code) + ":joinTableNode_" + std::to_string(game.base + 1));
    EXPECT_EQ(std::string(list.Entry(50)->node->GetName()),
              std::string(game.code) + ":joinTableNode_" + std::to_string(game.base + 50));
    EXPECT_EQ(list.Entry(1)->node->GetType(), static_cast<XULONG>(CNODE_CLIENT));
    EXPECT_EQ(WindowText(CTableWindow::NAME), "Quill");
    EXPECT_EQ(WindowText(CTableWindow::BALANCE), "$100.00");
    // The slots' and video poker's rooms are halls of machines.
    const std::string module = game.module;
    EXPECT_EQ(WindowText(CTableWindow::ROOM_TITLE), module == "reels"       ? "VIP Slot Hall"
                                                    : module == "drawpoker" ? "VIP Poker Hall"
                                                                            : "VIP-Room");
    EXPECT_EQ(WindowText(CTableWindow::FIRST_PLAYERS), "");
    EXPECT_NE(window.Panel(), nullptr);
    Turn(3);
    EXPECT_EQ(done, 0);
    window.Exit();
    EXPECT_EQ(LastCode(), XERR_NONE) << LastError();
  }
}

// The slots' rooms are a hall of machines, not card rooms; a script's title format that reads
// anything but one number is not used.
TEST_F(TableWindowTest, TheSlotsRoomsAreNamedAsTheirHall) {
  // The odd script goes in a folder of this test's own beside links to the staged ones, never
  // into the shared stage, whose lists other tests check.
  namespace fs = std::filesystem;
  fs::remove("xrs");
  fs::create_directory("xrs");
  for (const auto& entry : fs::directory_iterator(CORVEX_STAGE_DIR "/xrs"))
    fs::create_symlink(entry.path(), fs::path("xrs") / entry.path().filename());
  const std::string script = ReadFile("xrs/reels_tables.xrs");
  const size_t at = script.find("\"Slot Hall %ld\"");
  ASSERT_NE(at, std::string::npos);
  WriteFile("xrs/odd_tables.xrs", std::string(script).replace(at, 15, "\"Hall %s %n\""));
  struct Case {
    const char* module;
    const char* first;
    const char* second;
    const char* third;
  };
  const Case cases[] = {
      {"reels", "VIP Slot Hall", "Slot Hall 2", "Slot Hall 3"},
      {"drawpoker", "VIP Poker Hall", "Poker Hall 2", "Poker Hall 3"},
      {"odd", "VIP Slot Hall", "Room 2", "Room 3"},
      {"wheel", "VIP-Room", "Room 2", "Room 3"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.module);
    Open({c.module, "MMQX", 4, 10496000});
    EXPECT_EQ(WindowText(CTableWindow::ROOM_TITLE), c.first);
    EXPECT_EQ(WindowText(CTableWindow::ROOM_NEXT_TITLE), c.second);
    ClickControl(window.Window(), CTableWindow::ROOM_NEXT, [this] { Turn(); });
    EXPECT_EQ(WindowText(CTableWindow::ROOM_TITLE), c.second);
    EXPECT_EQ(WindowText(CTableWindow::ROOM_NEXT_TITLE), c.third);
    // Back from the first room, the box names it as its title does.
    ClickControl(window.Window(), CTableWindow::ROOM_BACK, [this] { Turn(); });
    ClickControl(window.Window(), CTableWindow::ROOM_BACK, [this] { Turn(); });
    auto* info = static_cast<CDialog*>(glb->winCtrl->FindWindow(CTableWindow::VIP_ROOM));
    ASSERT_NE(info, nullptr);
    CTitlebar* bar = info->GetTitlebar();
    const char* title = bar && bar->caption ? bar->caption->GetTextBuffer(0) : nullptr;
    EXPECT_STREQ(title, c.first);
    ClickControl(info, CTableWindow::OK, [this] { Turn(); });
    window.Exit();
  }
}

// Each hall shows what it holds: blackjack its card tables, video poker and the slots rows of
// their machines, roulette a wheel table; no hall shows another's picture.
TEST_F(TableWindowTest, EachHallShowsWhatItHolds) {
  CShownFrame shown;
  shown.Watch();
  std::vector<std::vector<XULONG>> pictures;
  for (const TGame& game : kGames) {
    SCOPED_TRACE(game.module);
    Open(game);
    Turn(3);
    CControlBase* first = window.Window()->GetCtrl(CTableWindow::FIRST_TABLE);
    ASSERT_NE(first, nullptr);
    XLONG wx = 0, wy = 0, x = 0, y = 0, w = 0, h = 0;
    window.Window()->GetPos(wx, wy);
    first->GetPos(x, y);
    first->GetSize(w, h);
    // The table's middle, clear of its number and of the seats along its foot.
    std::vector<XULONG> picture;
    for (XLONG row = 16; row < h / 2 + 2; row++)
      for (XLONG col = w / 3; col < 2 * w / 3; col++) {
        const TRGBA p = shown.Pixel(wx + x + col, wy + y + row);
        picture.push_back(static_cast<XULONG>(p.red) << 16 | p.green << 8 | p.blue);
      }
    pictures.push_back(picture);
    window.Exit();
  }
  for (size_t a = 0; a < pictures.size(); a++)
    for (size_t b = a + 1; b < pictures.size(); b++)
      EXPECT_NE(pictures[a], pictures[b])
          << kGames[a].module << " and " << kGames[b].module << " show the same table";
}

// A table's number stands clear of the table's picture in every hall: around its digits, three
// pixels wide, lies only the ground they are drawn on (felt or carpet), no machine, wheel or frame
// line, for every table of every room.
TEST_F(TableWindowTest, EveryTablesNumberStandsClearOfItsPicture) {
  CShownFrame shown;
  shown.Watch();
  for (const TGame& game : kGames) {
    SCOPED_TRACE(game.module);
    Open(game);
    Turn(3);
    CResData script;
    ASSERT_EQ(script.Load(path.c_str()), 1) << LastError();
    CBitmap* bare = script.GetBm("tableBm");
    ASSERT_NE(bare, nullptr);
    auto picture = [&](XLONG x, XLONG y) {
      TRGBA c(0, 0, 0);
      bare->GetPixel(x, y, &c);
      return c;
    };
    auto far = [](const TRGBA& a, const TRGBA& b) {
      return std::abs(a.red - b.red) + std::abs(a.green - b.green) + std::abs(a.blue - b.blue) > 48;
    };
    // The see-through colour of the picture's corners, where the hall shows.
    const TRGBA key = picture(0, 0);
    for (XLONG room = 1; room <= 5; room++) {
      for (XLONG slot = 0; slot < 10; slot++) {
        const XLONG number = 10 * (room - 1) + slot + 1;
        SCOPED_TRACE(testing::Message() << "table " << number);
        CControlBase* button = window.Window()->GetCtrl(CTableWindow::FIRST_TABLE + slot);
        ASSERT_NE(button, nullptr);
        XLONG wx = 0, wy = 0, x = 0, y = 0;
        window.Window()->GetPos(wx, wy);
        button->GetPos(x, y);
        // The number's ink: where the shown table differs from the bare picture, in the upper
        // left, away from the seats and the status icons.
        XLONG left = 999, top = 999, right = -1, bottom = -1;
        for (XLONG py = 0; py < 40; py++)
          for (XLONG px = 0; px < 100; px++)
            if (!(picture(px, py) == key) &&
                far(shown.Pixel(wx + x + px, wy + y + py), picture(px, py)))
              left = std::min(left, px), right = std::max(right, px),
              top = std::min(top, py), bottom = std::max(bottom, py);
        ASSERT_GE(right, left) << "no number drawn";
        // The ground under the number's middle; every pixel of the picture around the digits
        // keeps near it.
        const TRGBA ground = picture((left + right) / 2, (top + bottom) / 2);
        int off = 0;
        for (XLONG py = top - 3; py <= bottom + 3; py++)
          for (XLONG px = left - 3; px <= right + 3; px++) off += far(picture(px, py), ground);
        EXPECT_EQ(off, 0) << "picture pixels in or around the number's box " << left << "," << top
                          << "-" << right << "," << bottom;
      }
      if (room < 5) ClickControl(window.Window(), CTableWindow::ROOM_NEXT, [this] { Turn(); });
      Turn(2);
    }
    window.Exit();
  }
}

// The hall's player list says what its columns are: "Table" over the number of the table where
// each player is (0: in the hall) and "Player" over the names, each heading right above the
// column's cells as the list draws them, in every hall.
TEST_F(TableWindowTest, ThePlayerListsColumnsAreHeadedAboveTheirCells) {
  CShownFrame shown;
  shown.Watch();
  for (const TGame& game : kGames) {
    SCOPED_TRACE(game.module);
    Open(game);
    Turn(3);
    CDialog* w = window.Window();
    CControlBase* list = w->GetCtrl(CTableWindow::USERS);
    ASSERT_NE(list, nullptr);
    XLONG wx = 0, wy = 0, lx = 0, ly = 0;
    w->GetPos(wx, wy);
    list->GetPos(lx, ly);
    // The first line holds the player himself, "0" and "Quill"; the fifth is empty. The columns
    // where the first line differs from the fifth are the cells' ink, taken in runs.
    std::vector<std::pair<XLONG, XLONG>> runs;
    for (XLONG x = 0; x < list->width; x++) {
      bool ink = false;
      for (XLONG y = 2; y < 18 && !ink; y++) {
        const TRGBA a = shown.Pixel(wx + lx + x, wy + ly + y);
        const TRGBA b = shown.Pixel(wx + lx + x, wy + ly + y + 80);
        ink = a.red != b.red || a.green != b.green || a.blue != b.blue;
      }
      if (!ink) continue;
      if (!runs.empty() && x - runs.back().second <= 8)
        runs.back().second = x;
      else
        runs.emplace_back(x, x);
    }
    ASSERT_GE(runs.size(), 2u) << "the number and the name";
    const struct {
      XLONG id;
      const char* heading;
      std::pair<XLONG, XLONG> cell;
    } columns[] = {{302, "Table", runs.front()}, {303, "Player", runs[1]}};
    for (const auto& c : columns) {
      SCOPED_TRACE(c.heading);
      EXPECT_EQ(WindowText(c.id), c.heading);
      CControlBase* h = w->GetCtrl(c.id);
      ASSERT_NE(h, nullptr);
      ASSERT_NE(h->GetState(), CS_HIDDEN);
      // Right above the list, starting at or before the column's first cell and ending after it
      // starts, clear of the other column.
      EXPECT_LE(h->y + h->height, ly);
      EXPECT_GE(h->y + h->height, ly - 4);
      EXPECT_LE(h->x, lx + c.cell.first);
      EXPECT_GT(h->x + h->width, lx + c.cell.first);
    }
    EXPECT_LE(w->GetCtrl(302)->x + w->GetCtrl(302)->width, lx + runs[1].first);
    window.Exit();
  }
}

// In a hall a player's name reads whole when it fits, and a longer one (up to the nickname's 23
// characters, of which the chat's list keeps 19) ends in the dots of a cut name inside its place,
// never with a letter cut bare: in the header, the player list and among a table's seated players.
TEST_F(TableWindowTest, AHallShowsANameWholeOrEndingInDots) {
  CShownFrame shown;
  shown.Watch();
  CFont mainFont, small;
  ASSERT_EQ(mainFont.Load("xrs/sans13.xbf", 0), 1);
  ASSERT_EQ(small.Load("xrs/sans11.xbf", 0), 1);
  auto endsInDots = [&](const CNameInk& ink, XLONG top) {
    return ink.EndsInDots(&small, top) || ink.EndsInDots(&mainFont, top);
  };
  for (const char* name : {"Zephyrine_77", "WWWWWWWWWWWWWWWWWWWWWWW", "Maximiliana_Ottoline_23"}) {
    SCOPED_TRACE(name);
    CStandIn infoNode("InfoNode", kLobbyNode);
    CStandIn four(TableNode(kBase + 4), 0);
    displayName = name;
    ASSERT_NO_FATAL_FAILURE(OpenWithPrivateTable(infoNode, four, 4242, name));
    Turn(2);
    CDialog* w = window.Window();
    XLONG wx = 0, wy = 0;
    w->GetPos(wx, wy);
    const bool fits = mainFont.GetTextWidth(name, XWORD(-1), XWORD(-1), 0) <= 100;
    {
      SCOPED_TRACE("the player list");
      // The player himself on the first line, name from x 44; the fifth line is empty.
      CControlBase* list = w->GetCtrl(CTableWindow::USERS);
      ASSERT_NE(list, nullptr);
      const XLONG left = wx + list->x + 44, right = wx + list->x + list->width;
      const XLONG top = wy + list->y + 2;
      CNameInk ink(shown, left, top, right, 18);
      ink.Against(CNameInk(shown, left, top + 80, right, 18));
      if (fits)
        EXPECT_GE(ink.Rightmost(), left + mainFont.GetTextWidth(name, XWORD(-1), XWORD(-1), 0) - 3);
      else
        EXPECT_TRUE(endsInDots(ink, top)) << "the cut name ends in a letter";
    }
    {
      SCOPED_TRACE("the header");
      CControlBase* own = w->GetCtrl(CTableWindow::NAME);
      ASSERT_NE(own, nullptr);
      ASSERT_EQ(WindowText(CTableWindow::NAME), name);
      const XLONG left = wx + own->x, right = left + own->width, top = wy + own->y;
      CNameInk ink(shown, left, top, right + 16, own->height);
      CopyControlText(w, CTableWindow::NAME, "");
      Turn(2);
      ink.Against(CNameInk(shown, left, top, right + 16, own->height), &own->textColor);
      EXPECT_LT(ink.Rightmost(), right) << "past its place";
      EXPECT_TRUE(ink.SpansAsWideAs(name, {own->font, &small}) || endsInDots(ink, top + 1))
          << "neither whole nor ending in dots";
    }
    {
      SCOPED_TRACE("the table's players");
      CControlBase* names = w->GetCtrl(CTableWindow::FIRST_PLAYERS + 3);
      ASSERT_NE(names, nullptr);
      ASSERT_EQ(WindowText(CTableWindow::FIRST_PLAYERS + 3), name);
      const XLONG left = wx + names->x, right = left + names->width, top = wy + names->y;
      // Its first line, against the same rows once the table is empty.
      CNameInk ink(shown, left, top, right + 16, 18);
      CopyControlText(w, CTableWindow::FIRST_PLAYERS + 3, "");
      Turn(2);
      ink.Against(CNameInk(shown, left, top, right + 16, 18), &names->textColor);
      EXPECT_LT(ink.Rightmost(), right) << "past its place";
      if (fits)
        EXPECT_GE(ink.Rightmost(),
                  left + 1 + mainFont.GetTextWidth(name, XWORD(-1), XWORD(-1), 0) - 3);
      else
        EXPECT_TRUE(endsInDots(ink, top + 1)) << "the cut name ends in a letter";
    }
    window.Exit();
  }
}

TEST_F(TableWindowTest, RoomsAreTitledAndTheLastHasNoNextRoom) {
  Open();
  // A room's title carries the number its plate and the status line show.
  const char* titles[] = {"VIP-Room", "Room 2", "Room 3", "Room 4", "Room 5"};
  const char* next[] = {"Room 2", "Room 3", "Room 4", "Room 5", ""};
  for (XLONG room = 1; room <= 5; room++) {
    SCOPED_TRACE(room);
    EXPECT_EQ(window.Room(), room);
    EXPECT_EQ(WindowText(CTableWindow::ROOM_TITLE), titles[room - 1]);
    EXPECT_EQ(WindowText(CTableWindow::ROOM_NEXT_TITLE), next[room - 1]);
    // The player himself is in the game's channel while the window shows.
    EXPECT_EQ(WindowText(CTableWindow::STATUS), "Room " + std::to_string(room) + " Users 1");
    const XLONG next = window.Window()->GetCtrl(CTableWindow::ROOM_NEXT)->GetState();
    if (room == 5)
      EXPECT_EQ(next, CS_DISABLED);
    else
      EXPECT_NE(next, CS_DISABLED);
    if (room < 5) ClickControl(window.Window(), CTableWindow::ROOM_NEXT, [this] { Turn(); });
  }
  // Back to room 4 enables the next room again; back from room 1 explains the VIP-Room.
  ClickControl(window.Window(), CTableWindow::ROOM_BACK, [this] { Turn(); });
  EXPECT_EQ(window.Room(), 4);
  EXPECT_NE(window.Window()->GetCtrl(CTableWindow::ROOM_NEXT)->GetState(), CS_DISABLED);
  for (int i = 0; i < 3; i++)
    ClickControl(window.Window(), CTableWindow::ROOM_BACK, [this] { Turn(); });
  EXPECT_EQ(window.Room(), 1);
  ClickControl(window.Window(), CTableWindow::ROOM_BACK, [this] { Turn(); });
  EXPECT_EQ(window.Room(), 1);
  EXPECT_EQ(window.State(), CTableWindow::INFO_OPEN);
  CWindowBase* info = glb->winCtrl->FindWindow(CTableWindow::VIP_ROOM);
  ASSERT_NE(info, nullptr);
  ClickControl(static_cast<CDialog*>(info), CTableWindow::OK, [this] { Turn(); });
  EXPECT_EQ(window.State(), CTableWindow::BROWSING);
  EXPECT_EQ(glb->winCtrl->FindWindow(CTableWindow::VIP_ROOM), nullptr);
}

TEST_F(TableWindowTest, AClickOnANewTableCreatesItThroughTheOfflineUserProcess) {
  StartUserProcess();
  Open();
  ClickControl(window.Window(), CTableWindow::FIRST_TABLE + 6, [this] { Turn(); });
  for (int i = 0; i < 5 && !done; i++) Turn();
  EXPECT_EQ(done, 1);
  EXPECT_EQ(table, kBase + 7);
  EXPECT_EQ(creator, 1);
}

TEST_F(TableWindowTest, ACreateRequestWaits1500TurnsAndALateAnswerIsReadByNobody) {
  userId = 4242;
  CStandIn infoNode("InfoNode", kLobbyNode);
  Open();
  window.RequestTable(3);
  Turn();
  ASSERT_EQ(infoNode.Received().size(), 1u);
  EXPECT_NE(infoNode.received[0].find("CreateTable"), std::string::npos);
  EXPECT_EQ(LongOf(infoNode.received[0], "TableId"), static_cast<long>(kBase + 3));
  EXPECT_EQ(window.State(), CTableWindow::WAIT_CREATED);
  EXPECT_EQ(window.Window()->GetFlags() & XWIN_HIDDEN, XWIN_HIDDEN);
  ASSERT_NE(glb->winCtrl->FindWindow(CTableWindow::WAIT_WINDOW), nullptr);
  Turn(1500);
  EXPECT_EQ(window.State(), CTableWindow::WAIT_CREATED);
  Turn();
  EXPECT_EQ(window.State(), CTableWindow::BROWSING);
  EXPECT_EQ(window.Window()->GetFlags() & XWIN_HIDDEN, 0);
  EXPECT_EQ(glb->winCtrl->FindWindow(CTableWindow::WAIT_WINDOW), nullptr);
  infoNode.Send(Answer("ProcessCreated", 1));
  Turn(3);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(window.State(), CTableWindow::BROWSING);
  EXPECT_EQ(lobby.NumRecvQuePackets(), 0);
}

TEST_F(TableWindowTest, ARefusedTableShowsTheServersMessage) {
  CStandIn infoNode("InfoNode", kLobbyNode);
  Open();
  window.RequestTable(12);
  Turn();
  infoNode.Send(Answer("ProcessCreated", 0, "No table processes left"));
  Turn();
  EXPECT_EQ(done, 0);
  EXPECT_EQ(window.State(), CTableWindow::BROWSING);
  EXPECT_EQ(MessageBoxText(12), "Create Table Failed!");
  EXPECT_EQ(MessageBoxText(14), "No table processes left");
}

TEST_F(TableWindowTest, TablesOutsideTheListAreNotAvailable) {
  CStandIn infoNode("InfoNode", kLobbyNode);
  Open();
  for (XLONG t : {0, 1000, 51, -3}) {
    SCOPED_TRACE(t);
    window.RequestTable(t);
    Turn();
    EXPECT_EQ(window.State(), CTableWindow::BROWSING);
    EXPECT_EQ(MessageBoxText(12), "JoinTable failure");
    EXPECT_EQ(MessageBoxText(14), "The requested table is not available!");
  }
  EXPECT_TRUE(infoNode.Received().empty());
}

TEST_F(TableWindowTest, TablesReportTheirStateAndTheUserProcessTheirSettings) {
  StartUserProcess();
  {
    CDBConn db;
    db.Init();
    for (XULONG id : {kBase + 2, kBase + 3}) {
      obdbTable t{};
      t.tableId = id;
      t.owner = 9;
      t.words[0] = 22;                    // word 2
      t.words[1] = 0;                     // word 3: open
      t.words[2] = id == kBase + 2;       // word 4: live
      t.words[3] = 5;
      XULONG code = 0;
      XLONG result = 0;
      ASSERT_EQ(db.CreateTable(&t, 9, code, result), 1);
    }
  }
  CStandIn two(TableNode(kBase + 2), 0), three(TableNode(kBase + 3), 0);
  Open();
  CTableList& list = window.List();
  two.Send(Item("Created"));
  Turn();
  EXPECT_EQ(list.Entry(2)->status, TTableEntry::CREATED);
  EXPECT_EQ(window.Window()->GetCtrl(CTableWindow::FIRST_TABLE + 1)->GetState(), CS_DISABLED);
  two.Send(Item("Trig"));
  three.Send(Item("Trig"));
  Turn(4);
  EXPECT_EQ(list.Entry(2)->status, TTableEntry::LIVE);
  EXPECT_EQ(list.Entry(2)->settings[0], 0);
  EXPECT_EQ(list.Entry(2)->settings[1], 22);
  EXPECT_EQ(list.Entry(2)->settings[2], 5);
  EXPECT_EQ(window.Window()->GetCtrl(CTableWindow::FIRST_TABLE + 1)->GetState(), CS_NORMAL);
  ASSERT_EQ(two.Received().size(), 1u);
  EXPECT_NE(two.received[0].find("ReqStat"), std::string::npos);
  EXPECT_EQ(list.Entry(3)->status, TTableEntry::CREATED);
  EXPECT_TRUE(three.Received().empty());

  two.Send(Stat({{3 * 256 + 1, 0, "ann"}, {0, 0, ""}, {2, 0, "bob"}, {0, 0, ""}, {0, 0, ""}}));
  Turn();
  EXPECT_EQ(list.Entry(2)->seatStatus[0], 3 * 256 + 1);
  EXPECT_EQ(std::string(list.Entry(2)->names[2]), "bob");
  EXPECT_EQ(WindowText(CTableWindow::FIRST_PLAYERS + 1), "ann\nbob");
  two.Send(Item("Deleted"));
  Turn();
  EXPECT_EQ(list.Entry(2)->status, TTableEntry::UNKNOWN);
  EXPECT_EQ(WindowText(CTableWindow::FIRST_PLAYERS + 1), "");

  // A table silent for the removal time (30 periods of 1000 ms) is offered for creation again.
  EXPECT_EQ(list.Entry(3)->status, TTableEntry::CREATED);
  for (int s = 0; s < 29; s++) {
    xTestAdvanceClock(1000);
    Turn();
  }
  EXPECT_EQ(list.Entry(3)->status, TTableEntry::CREATED);
  EXPECT_NE(three.Received().size(), 0u);  // asked for a report at the request time
  xTestAdvanceClock(1000);
  Turn();
  EXPECT_EQ(list.Entry(3)->status, TTableEntry::UNKNOWN);
}

TEST_F(TableWindowTest, AStatReadsExactlyTheSeatsAndRefusesWhatIsMissing) {
  CStandIn five(TableNode(kBase + 5), 0);
  Open();
  CTableList& list = window.List();
  // A sixth seat is not read; a taken seat without its name stops the report.
  five.Send(Stat({{1, 0, "a"}, {1, 0, "b"}, {1, 0, "c"}, {1, 0, "d"}, {1, 0, "e"}, {1, 0, "f"}}));
  XLONG changed = 0;
  EXPECT_EQ(list.Pump(&changed), 1);
  EXPECT_EQ(std::string(list.Entry(5)->names[4]), "e");
  EXPECT_EQ(std::string(list.Entry(5)->names[5]), "");
  five.Send([](CKCBL& d) {
    d.NewItem("Stat", KEND);
    d.NewItem("S", KLONG, 1, KLONG, 0, KEND);
  });
  EXPECT_EQ(list.Pump(&changed), 0);
  EXPECT_EQ(LastError(), "Couldn't get username");
  five.Send([](CKCBL& d) { d.NewItem("Stat", KEND); });
  EXPECT_EQ(list.Pump(&changed), 0);
  EXPECT_EQ(LastError(), "Couldn't get slotstatus");
  // Names are cut at 29 characters.
  const std::string longName(40, 'n');
  five.Send(Stat({{1, 0, longName.c_str()}, {0, 0, ""}, {0, 0, ""}, {0, 0, ""}, {0, 0, ""}}));
  EXPECT_EQ(list.Pump(&changed), 1);
  EXPECT_EQ(std::string(list.Entry(5)->names[0]), std::string(29, 'n'));
}

TEST_F(TableWindowTest, SnoopedSettingsLeaveTheQueueAndOtherPacketsStay) {
  CStandIn infoNode("InfoNode", kLobbyNode);
  Open();
  CTableList& list = window.List();
  XLONG changed = 0;
  // A settings answer for a table beyond the list changes no entry but is taken.
  infoNode.Send(Settings(kBase + 51, 0, 1));
  EXPECT_EQ(list.Pump(&changed), 1);
  EXPECT_EQ(lobby.NumRecvQuePackets(), 0);
  for (XLONG t = 1; t <= 50; t++) EXPECT_EQ(list.Entry(t)->status, TTableEntry::UNKNOWN) << t;
  // Another lobby packet stays for the lobby's readers.
  infoNode.Send(Answer("ProcessCreated", 1));
  EXPECT_EQ(list.Pump(&changed), 1);
  EXPECT_EQ(lobby.NumRecvQuePackets(), 1);
  Turn();
  EXPECT_EQ(lobby.NumRecvQuePackets(), 0);
  // "Failed" clears the entry it names; a balance answer shows in 202.
  infoNode.Send(Settings(kBase + 9, 0, 1));
  Turn();
  EXPECT_EQ(list.Entry(9)->status, TTableEntry::LIVE);
  infoNode.Send([](CKCBL& d) {
    d.NewItem("GetTableSettings", KEND);
    d.NewItem("Failed", KLONG, static_cast<XLONG>(kBase + 9), KEND);
  });
  Turn();
  EXPECT_EQ(list.Entry(9)->status, TTableEntry::UNKNOWN);
  infoNode.Send([](CKCBL& d) {
    d.NewItem("BalanceCheck", KEND);
    d.NewItem("Success", KDOUBLE, 1234.5, KEND);
  });
  Turn();
  EXPECT_EQ(WindowText(CTableWindow::BALANCE), "$1234.50");
  EXPECT_DOUBLE_EQ(window.Balance(), 1234.5);
  // A balance no account can hold is no answer, as at the login.
  for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL, -0.01}) {
    SCOPED_TRACE(bad);
    infoNode.Send([bad](CKCBL& d) {
      d.NewItem("BalanceCheck", KEND);
      d.NewItem("Success", KDOUBLE, bad, KEND);
    });
    Turn();
    EXPECT_EQ(WindowText(CTableWindow::BALANCE), "$1234.50");
    EXPECT_DOUBLE_EQ(window.Balance(), 1234.5);
  }
}

// The lobby's balance answer, read by the lobby and the table window alike.
TEST(BalanceCheckAnswer, TakesOnlyABalanceAnAccountCanHold) {
  struct Case {
    double value;
    bool taken;
  } cases[] = {{0.0, true}, {12.5, true}, {1e9, true}, {std::nan(""), false},
               {HUGE_VAL, false}, {-HUGE_VAL, false}, {-0.01, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    CKCBL d;
    d.NewItem("BalanceCheck", KEND);
    d.NewItem("Success", KDOUBLE, c.value, KEND);
    double cash = -1;
    EXPECT_EQ(TakeBalanceCheck(d, &cash), c.taken);
    EXPECT_EQ(cash, c.taken ? c.value : -1);
  }
  CKCBL other;
  other.NewItem("Success", KDOUBLE, 5.0, KEND);
  double cash = -1;
  EXPECT_FALSE(TakeBalanceCheck(other, &cash));
}

TEST_F(TableWindowTest, APrivateTableLetsThePlayerSeatedThereStraightIn) {
  CStandIn infoNode("InfoNode", kLobbyNode);
  CStandIn four(TableNode(kBase + 4), 0);
  ASSERT_NO_FATAL_FAILURE(OpenWithPrivateTable(infoNode, four, 4242, "Quill"));
  // The player's own seat: straight in.
  window.RequestTable(4);
  Turn();
  ASSERT_EQ(infoNode.Received().size(), 1u);
  EXPECT_NE(infoNode.received[0].find("JoinTable"), std::string::npos);
  EXPECT_EQ(LongOf(infoNode.received[0], "TableId"), static_cast<long>(kBase + 4));
  EXPECT_EQ(window.State(), CTableWindow::WAIT_ANSWER);
  infoNode.Send(Answer("RequestAnswer", 1));
  Turn();
  EXPECT_EQ(done, 1);
  EXPECT_EQ(table, kBase + 4);
  EXPECT_EQ(creator, 0);
}

TEST_F(TableWindowTest, AStrangerAsksThePlayersAndADeclineExplainsItself) {
  CStandIn infoNode("InfoNode", kLobbyNode);
  CStandIn four(TableNode(kBase + 4), 0);
  ASSERT_NO_FATAL_FAILURE(OpenWithPrivateTable(infoNode, four, 77, "ann"));
  window.RequestTable(4);
  Turn();
  EXPECT_EQ(window.State(), CTableWindow::REQUEST_OPEN);
  CWindowBase* ask = glb->winCtrl->FindWindow(CTableWindow::REQUEST);
  ASSERT_NE(ask, nullptr);
  EXPECT_TRUE(infoNode.Received().empty());
  // Cancelled: back to browsing, nothing sent.
  ClickControl(static_cast<CDialog*>(ask), CTableWindow::LEAVE, [this] { Turn(); });
  EXPECT_EQ(window.State(), CTableWindow::BROWSING);
  EXPECT_TRUE(infoNode.Received().empty());

  window.RequestTable(4);
  Turn();
  ask = glb->winCtrl->FindWindow(CTableWindow::REQUEST);
  ASSERT_NE(ask, nullptr);
  InputTest::Text("let me in");
  for (int i = 0; i < 30; i++) Turn();
  ClickControl(static_cast<CDialog*>(ask), CTableWindow::OK, [this] { Turn(); });
  EXPECT_EQ(window.State(), CTableWindow::WAIT_PENDING);
  ASSERT_EQ(infoNode.Received().size(), 1u);
  EXPECT_NE(infoNode.received[0].find("RequestJoin"), std::string::npos);
  EXPECT_EQ(LongOf(infoNode.received[0], "TableId"), static_cast<long>(kBase + 4));
  EXPECT_EQ(StringOf(infoNode.received[0], "TableId", 1), "let me in");
  CWindowBase* wait = glb->winCtrl->FindWindow(CTableWindow::WAIT_WINDOW);
  ASSERT_NE(wait, nullptr);
  EXPECT_EQ(std::string(static_cast<CDialog*>(wait)->GetTextBuffer(CTableWindow::WAIT_TEXT, 0)),
            "Asking the players at the table to let you in...");

  infoNode.Send(Answer("RequestPending", 1));
  Turn();
  EXPECT_EQ(window.State(), CTableWindow::WAIT_ANSWER);
  wait = glb->winCtrl->FindWindow(CTableWindow::WAIT_WINDOW);
  ASSERT_NE(wait, nullptr);
  EXPECT_EQ(std::string(static_cast<CDialog*>(wait)->GetTextBuffer(CTableWindow::WAIT_TEXT, 0)),
            "Waiting for invite answer");
  Turn(10);
  EXPECT_EQ(window.State(), CTableWindow::WAIT_ANSWER);
  infoNode.Send(Answer("RequestAnswer", 0, "not today"));
  Turn();
  EXPECT_EQ(window.State(), CTableWindow::INFO_OPEN);
  ASSERT_EQ(infoNode.Received().size(), 2u);
  EXPECT_NE(infoNode.received[1].find("GetTableSettings"), std::string::npos);
  EXPECT_EQ(LongOf(infoNode.received[1], "TableId"), static_cast<long>(kBase + 4));
  CWindowBase* declined = glb->winCtrl->FindWindow(CTableWindow::DECLINED);
  ASSERT_NE(declined, nullptr);
  ClickControl(static_cast<CDialog*>(declined), CTableWindow::OK, [this] { Turn(); });
  EXPECT_EQ(window.State(), CTableWindow::BROWSING);
  EXPECT_EQ(done, 0);
}

TEST_F(TableWindowTest, AJoinRequestKeepsAHundredCharacters) {
  CStandIn infoNode("InfoNode", kLobbyNode);
  CTableRequest request;
  request.Init(kBase, &lobby);
  const std::string text(101, 'w');
  ASSERT_EQ(request.RequestJoin(17, text.c_str()), 1);
  ASSERT_EQ(infoNode.Received().size(), 1u);
  EXPECT_EQ(StringOf(infoNode.received[0], "TableId", 1), std::string(100, 'w'));
  EXPECT_EQ(request.RequestedTableId(), kBase + 17);
  // An answer without its "Answer" is an error; the flag follows the answer.
  CKCBL doc;
  ASSERT_EQ(doc.Import("RequestAnswer\n"), 1);
  XLONG arrived = 0;
  EXPECT_EQ(request.ReadAnswer(doc, "RequestAnswer", &arrived), 0);
  EXPECT_EQ(arrived, 1);
  EXPECT_EQ(LastError(), "Couldn't get answer");
  request.Exit();
  EXPECT_EQ(request.RequestedTableId(), 0u);
}

TEST_F(TableWindowTest, ThePanelKeepsItsOptionsInTheTableWindowsChunks) {
  Open();
  CDialog* panel = window.Panel();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->GetCtrl(COptions::OPTION_MUSIC)->GetState(), CS_SELECTED);
  XLONG x = 0, y = 0, w = 0, h = 0;
  panel->GetPos(x, y);
  panel->GetSize(w, h);
  EXPECT_EQ(x + w, 800);
  EXPECT_EQ(y, 536);
  // A check box takes the click on its box, at its left.
  ClickControl(panel, COptions::OPTION_MUSIC, [this] { Turn(); }, 7);
  EXPECT_EQ(panel->GetCtrl(COptions::OPTION_MUSIC)->GetState(), CS_UNSELECTED);
  window.Exit();
  const std::string file = ReadFile("options.cfg");
  EXPECT_NE(file.find("{ = User, Zunk"), std::string::npos) << file;
  CKCBL doc;
  ASSERT_EQ(doc.Load("options.cfg"), 1);
  doc.MainChunk();
  doc.FirstItem();
  int music = 1;
  ASSERT_TRUE(doc.FindItem("OPT_MUSIC"));
  ASSERT_EQ(doc.GetBool(0, &music), 1);
  EXPECT_EQ(music, 0);
  doc.FirstItem();
  ASSERT_TRUE(doc.FindSubChunk("User", "Zunk"));
  ASSERT_EQ(doc.EnterChunk(), 1);
  doc.FirstItem();
  EXPECT_TRUE(doc.FindSubChunk("Global"));
  doc.FirstItem();
  EXPECT_TRUE(doc.FindSubChunk("JoinTable"));
}

TEST_F(TableWindowTest, TheLobbyButtonAndAQuitRequestLeaveWithoutATable) {
  Open();
  ClickControl(window.Window(), CTableWindow::LEAVE, [this] { Turn(); });
  EXPECT_EQ(done, 1);
  EXPECT_EQ(table, 0u);
  window.Exit();
  Open();
  xSetUserWantToQuit(1);
  Turn();
  xSetUserWantToQuit(0);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(table, 0u);
}
