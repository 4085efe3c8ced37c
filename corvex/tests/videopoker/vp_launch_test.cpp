// Video poker from the lobby, offline, in-process over a copy of the staged installation: the
// player logs in, opens video poker from the games list, creates a table at $1.00 a coin, takes
// the middle machine, buys 20 credits with the $20 chip, plays a Bet Max hand and a Bet One hand,
// cashes out and leaves. The comm log's broadcasts are checked against a classifier and pay table
// of the test's own, and the database against the broadcasts, to the cent.
#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>

#include "corvex/tests/client/mainclient_fixture.h"
#include "std/drawpoker/drawpokerrules.h"
#include "std/main/clientdialogs.h"
#include "std/main/login.h"
#include "std/main/tablewindow.h"
#include "std/table/clientcreatetable.h"

namespace {

constexpr XLONG kLobby = 2000;
constexpr XLONG kVideoPoker = 220;  // the games list's only button
constexpr XLONG kMain = 110, kButtons = 111, kChips = 301;

// Coins won per coin bet by win id (the machines' jacks-or-better table); the royal flush pays
// 1000 a coin at five coins, 5000 in all.
constexpr std::array<XLONG, 11> kPays = {0, 0, 1, 2, 3, 4, 5, 7, 20, 50, 250};

XLONG ExpectedWon(XLONG winId, XLONG bet) {
  return (winId == 10 && bet == 5 ? 1000 : kPays[static_cast<size_t>(winId)]) * bet;
}

// The win id of five cards (suit x 13 + rank, ace 0): 0 nothing, 2 jacks or better, 3 two pair,
// 4 three of a kind, 5 straight, 6 flush, 7 full house, 8 four of a kind, 9 straight flush,
// 10 royal flush.
XLONG Classify(const std::array<XLONG, 5>& cards) {
  std::array<int, 13> count{};
  bool flush = true;
  for (XLONG c : cards) {
    count[c % 13]++;
    flush = flush && c / 13 == cards[0] / 13;
  }
  std::vector<int> groups;
  for (int n : count)
    if (n) groups.push_back(n);
  std::sort(groups.rbegin(), groups.rend());
  bool straight = false, royal = false;
  if (groups.size() == 5) {
    for (int low = 0; low <= 8; low++) {
      bool run = true;
      for (int k = 0; k < 5; k++) run = run && count[low + k];
      straight = straight || run;
    }
    // Ten, jack, queen, king and ace.
    royal = count[0] && count[9] && count[10] && count[11] && count[12];
    straight = straight || royal;
  }
  if (straight && flush) return royal ? 10 : 9;
  if (groups[0] == 4) return 8;
  if (groups[0] == 3 && groups[1] == 2) return 7;
  if (flush) return 6;
  if (straight) return 5;
  if (groups[0] == 3) return 4;
  if (groups[0] == 2 && groups[1] == 2) return 3;
  if (groups[0] == 2)
    for (int r : {0, 10, 11, 12})
      if (count[r] == 2) return 2;
  return 0;
}

struct SHand {
  XLONG bet = 0, winId = -1, won = -1;
  std::array<XLONG, 5> cards{};
};

// The hands as the client's table node read them from the comm log: each deal's bet, then its
// draw's cards, win id and won coins.
std::vector<SHand> HandsFromLog(const std::string& log) {
  std::vector<SHand> hands;
  size_t at = 0;
  while ((at = log.find(">READ<", at)) != std::string::npos) {
    const size_t end = log.find("\n-\n", log.find("\n-\n", at) + 3);
    const size_t header = log.find('\n', at);
    const std::string head = log.substr(at, header - at);
    const size_t start = log.find("\n-\n", at);
    at = header;
    if (head.find("Node type: CLIENT") == std::string::npos || start == std::string::npos ||
        end == std::string::npos)
      continue;
    const std::string text = log.substr(start + 3, end - start - 3);
    CKCBL doc;
    if (!doc.Import(text.c_str(), static_cast<XLONG>(text.size()))) continue;
    doc.MainChunk();
    doc.FirstItem();
    const bool first = doc.FindSubChunk("PlayerData", "drawpokerbrc_dealfirst") != 0;
    doc.MainChunk();
    doc.FirstItem();
    const bool final = !first && doc.FindSubChunk("PlayerData", "drawpokerbrc_dealfinal") != 0;
    if (!first && !final) continue;
    doc.EnterChunk();
    auto item = [&doc](const char* name, XLONG i = 0) {
      XLONG v = -1;
      doc.FirstItem();
      if (doc.FindItem(name)) doc.GetLong(i, &v);
      return v;
    };
    if (first) {
      hands.push_back(SHand{});
      hands.back().bet = item("drawpokerdata_deal_bet");
    } else if (!hands.empty()) {
      hands.back().winId = item("drawpokerdata_deal_winid");
      hands.back().won = item("drawpokerdata_deal_winamount");
      for (XLONG i = 0; i < 5; i++) hands.back().cards[i] = item("drawpokerdata_deal_cards", i);
    }
  }
  return hands;
}

// A royal is too rare for the hands played below: the test's own pay table is held against the
// machine's at every win and bet, so that a wrong figure in it cannot hide.
TEST(VideoPokerPayTable, TheTestsTableIsTheMachines) {
  for (XLONG id = 0; id <= 10; id++)
    for (XLONG bet = 1; bet <= 5; bet++)
      EXPECT_EQ(ExpectedWon(id, bet), CDrawpokerRules::GetWonCoins(id, bet))
          << "win " << id << " bet " << bet;
}

class VideoPokerLaunchTest : public MainClientTest {
protected:
  // A window of the machines shown (`id` and a control it holds tell it from a dialog that
  // shares its id).
  static CDialog* Shown(XLONG id, XLONG control) {
    CWinCtrl* windows = glb->winCtrl;
    for (windows->WinFirst(); windows->WinExists(); windows->WinNext()) {
      auto* d = dynamic_cast<CDialog*>(windows->GetWindow());
      if (d && d->GetID() == id && d->GetCtrl(control) && !(d->GetFlags() & XWIN_HIDDEN))
        return d;
    }
    return nullptr;
  }
  // The machine's buttons, in a window of their own; the lamps and money texts are the main's.
  static CDialog* Machines() { return Shown(kButtons, 150); }
  static bool Enabled(XLONG id) {
    CDialog* d = Machines();
    CControlBase* c = d ? d->GetCtrl(id) : nullptr;
    return c && c->GetState() != CS_DISABLED && c->GetState() != CS_HIDDEN;
  }
  static bool InGame() { return Machines() != nullptr; }
  static std::string MiddleMoney() {
    CDialog* d = Shown(kMain, 177);
    CControlBase* c = d ? d->GetCtrl(177) : nullptr;
    const char* t = c ? c->GetTextBuffer(0) : nullptr;
    return t ? t : "?";
  }
  void Press(XLONG id) {
    CDialog* d = Machines();
    CControlBase* c = d ? d->GetCtrl(id) : nullptr;
    if (!c) {
      ADD_FAILURE() << "no control " << id << " of the machines";
      return;
    }
    player.ClickOn(d, c);
  }
  // A hand: the bet button (152 deals at once, 151 then 150), the holds, the draw.
  void Hand(XLONG betButton, std::vector<XLONG> holds) {
    player.Then("ready to bet", [] { return Enabled(151) || Enabled(152); },
                [this, betButton] {
                  Press(betButton);
                  if (betButton == 151) Press(150);
                });
    // The hold buttons come on when the dealt cards have turned.
    player.Then("the deal", [] { return Enabled(190); },
                [this, holds] {
                  for (XLONG h : holds) Press(190 + h);
                  Press(150);
                });
    player.Then("the draw", [] { return !Enabled(190) && Enabled(158); }, [] {});
  }
};

TEST_F(VideoPokerLaunchTest, TwoHandsFromTheLobbyAreBookedAsBroadcast) {
  MakeAccount(obdbUser{});
  // Video poker alone in the games list, its plug-in as the module "vpgame" of the test
  // programs' folder, listed installed by the update lists.
  std::ofstream("games.txt") << "{ = Game\n    module = vpgame\n    name = \"Video Poker\"\n"
                                "    id = 10368000\n    respath = xrs/drawpoker_tables.xrs\n"
                                "    order = 1\n    mode = 0\n    iconbm = xrs/game_drawpoker.bmp\n"
                                "    iconsize = 260, 64\n}\n";
  std::ofstream("manifest.txt")
      << "{ = module, Casino\n Description = \"The casino\"\n Classname = Main\n"
         " MustDownload = TRUE\n}\n"
         "{ = module, \"Video Poker\"\n Description = \"Video poker\"\n Classname = Game\n"
         " MustDownload = FALSE\n Plugin = vpgame.so\n"
         " Files = xrs/drawpoker_main.xrs, xrs/drawpoker_options.xrs\n}\n";
  const std::filesystem::path tests = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  std::filesystem::copy_file(tests / "vpgame.so", std::filesystem::path(dir) / "vpgame.so");
  std::ostringstream lists;
  lists << CORVEX_FVLISTS << " '" << dir << "' '" << dir << "/manifest.txt'";
  ASSERT_EQ(std::system(lists.str().c_str()), 0);
  glb->commLogByte = 1;
  XULONG user = 0;
  XDOUBLE before = 0;
  player.Then(
      "the lobby", [] { return InState(10) && CPlayerDriver::Window(kLobby); },
      [&] {
        user = static_cast<XULONG>(mainClient->GetLogin()->userId);
        before = DatabaseCash(user);
        player.Click(kLobby, kVideoPoker);
      });
  player.Then(
      "the tables", [] { return InState(19) && CPlayerDriver::Window(CTableWindow::WINDOW); },
      [this] { player.Click(CTableWindow::WINDOW, CTableWindow::FIRST_TABLE + 2); });
  player.Then(
      "the options",
      [] { return CPlayerDriver::Window(CClientCreateTable::DIALOG_ID) && InState(16); },
      [this] {
        // The radio button's box, at its left.
        player.Click(CClientCreateTable::DIALOG_ID, 117, 10);
      });
  player.Then(
      "$1.00 a coin",
      [] {
        CControlBase* g = CPlayerDriver::Control(CClientCreateTable::DIALOG_ID, 119);
        return g && g->GetSelected() == 117;
      },
      [this] { player.Click(CClientCreateTable::DIALOG_ID, CClientCreateTable::BUTTON_OK); });
  player.Then("the machines", [] { return InGame() && Enabled(122); },
              [this] { Press(122); });
  player.Then("the seat", [] { return Enabled(157); },
              [this] {
                player.Click(kChips, 503);
                Press(157);
              });
  player.Then("the credits", [] { return Enabled(152); }, [] {});
  Hand(152, {0, 1});
  Hand(151, {});
  player.Then("cash out", [] { return Enabled(158); }, [this] { Press(158); });
  // The seat is free again when the middle machine shows no money.
  player.Then("the seat left", [] { return MiddleMoney().empty(); }, [this] { Press(13); });
  player.Then(
      "the tables again",
      [] { return InState(19) && CPlayerDriver::Window(CTableWindow::WINDOW); },
      [this] { player.Click(CTableWindow::WINDOW, CTableWindow::LEAVE); });
  LeaveAndQuit();
  ASSERT_EQ(Run(), 1) << LastError();

  std::ifstream in("commnode.log");
  std::stringstream log;
  log << in.rdbuf();
  const std::vector<SHand> hands = HandsFromLog(log.str());
  ASSERT_EQ(hands.size(), 2u);
  EXPECT_EQ(hands[0].bet, 5);
  EXPECT_EQ(hands[1].bet, 1);
  XLONG net = 0;  // coins
  for (const SHand& h : hands) {
    const XLONG id = Classify(h.cards);
    EXPECT_EQ(h.winId, id);
    EXPECT_EQ(h.won, ExpectedWon(id, h.bet));
    net += h.won - h.bet;
  }
  // One coin is one dollar at this table.
  EXPECT_EQ(DatabaseCash(user), before + net);
}

}  // namespace
