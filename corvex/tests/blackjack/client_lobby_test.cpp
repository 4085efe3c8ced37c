// Blackjack played from the lobby, offline, in-process: the client program over a copy of the
// staged installation loads twentyone.so from the games list, a new table is made with its
// options, the player takes seat 2 with the $25 chip on the table's spot, adds a chip, lets the
// betting time run out, stands when asked, leaves the table and the program. With the comm log
// on, the round is settled here by the rules alone from the cards the table node read, and the
// database's balance moved by exactly that. Under xvfb-run a screenshot of the dealt table is
// kept in build/tests/screens/ for a person to look at.
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "corvex/tests/client/launch_fixture.h"
#include "corvex/tests/support/output.h"
#include "corvex/tests/support/shown_frame.h"
#include "std/table/tablepanel.h"

namespace {

namespace fs = std::filesystem;

constexpr XLONG kTable = 110;  // the table's dialog, among other windows of that id
constexpr XLONG kHit = 155, kStand = 156, kLeaveTable = 1002, kSeatButton = 122;
constexpr XLONG kSeatStrip = 139;  // the panel's strip of seat buttons
constexpr XLONG kPanelBets = 305, kPanelStake = 415;
constexpr XLONG kSeat = 2;
constexpr size_t npos = std::string::npos;

// The shown dialog `id` that holds control `has`: the blackjack table, the lobby's table window
// and the table's options all are dialog 110.
CDialog* Shown(XLONG id, XLONG has) {
  CWinCtrl* windows = glb ? glb->winCtrl : nullptr;
  if (!windows) return nullptr;
  for (windows->WinFirst(); windows->WinExists(); windows->WinNext()) {
    auto* d = dynamic_cast<CDialog*>(windows->GetWindow());
    if (d && d->GetID() == id && !(d->GetFlags() & XWIN_HIDDEN) && d->GetCtrl(has)) return d;
  }
  return nullptr;
}
// The table by its dealer's value.
CDialog* Table() { return Shown(kTable, 164); }

bool Enabled(XLONG control) {
  CControlBase* c = Table() ? Table()->GetCtrl(control) : nullptr;
  return c && c->GetState() == CS_NORMAL;
}

// The seat's button offered on the seat strip.
bool SeatOffered(XLONG seat) {
  CDialog* strip = Shown(kSeatStrip, kSeatButton + seat);
  CControlBase* c = strip ? strip->GetCtrl(kSeatButton + seat) : nullptr;
  return c && c->GetState() == CS_NORMAL;
}

std::string TableText(XLONG control) {
  CControlBase* c = Table() ? Table()->GetCtrl(control) : nullptr;
  const char* t = c ? c->GetTextBuffer(0) : nullptr;
  return t ? t : "";
}

// A card's counting value: ace 1, ten to king 10.
int Value(int card) {
  const int v = card % 13;
  return v >= 9 ? 10 : v + 1;
}
// The best total of a hand: an ace counts 11 while that keeps it at 21 or under.
int Best(const std::vector<int>& cards) {
  int hard = 0;
  bool ace = false;
  for (int c : cards) hard += Value(c), ace = ace || Value(c) == 1;
  return ace && hard + 10 <= 21 ? hard + 10 : hard;
}
bool Natural(const std::vector<int>& cards) { return cards.size() == 2 && Best(cards) == 21; }

// What the table node of the client read, from the comm log (the table's nodes are named after the
// game and the table's number within its room): the player's cards at the seat,
// the dealer's cards (the hole card wherever it was shown), and the seat's win chunks.
struct SRound {
  std::vector<int> player, dealer;
  bool dealerNatural = false;
  std::vector<std::map<std::string, double>> wins;
};

// The numbers of `key` in a chunk's or document's "key = value" lines.
double Item(const std::string& text, const std::string& key, bool* found = nullptr) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, key.size() + 3, key + " = ") != 0)
      continue;
    if (found) *found = true;
    return std::stod(line.substr(start + key.size() + 3));
  }
  if (found) *found = false;
  return 0;
}

SRound ReadRound(const std::string& log, XLONG seat) {
  SRound round;
  const std::string node = "| Node name: MTWENTYONE_";
  const std::string chunk = ", " + std::to_string(seat) + "\n";
  for (size_t at = 0; (at = log.find(">READ<", at)) != std::string::npos; at++) {
    const size_t eol = log.find('\n', at);
    const std::string header = log.substr(at, eol - at);
    if (header.find(node) == std::string::npos || header.find("Node type: CLIENT") == npos)
      continue;
    const size_t begin = log.find("\n-\n", eol);
    const size_t end = begin == npos ? npos : log.find("\n-\n", begin + 3);
    if (end == npos) continue;
    const std::string payload = log.substr(begin + 3, end - begin - 3);
    bool found = false;
    const double dealer = Item(payload, "DealerCard", &found);
    if (found) round.dealer.push_back(static_cast<int>(dealer));
    for (const char* name : {"Card", "TwentyonePlayerWin"}) {
      const std::string head = std::string("{ = PlayerData, ") + name + ", ";
      size_t c = payload.find(head);
      if (c == npos) continue;
      const size_t line = payload.find('\n', c);
      if (payload.compare(payload.rfind(',', line), chunk.size(), chunk) != 0) continue;
      const std::string body = payload.substr(line, payload.find('}', line) - line);
      if (std::string(name) == "Card")
        round.player.push_back(static_cast<int>(Item(body, "Card")));
      else
        round.wins.push_back({{"WinAmount", Item(body, "WinAmount")},
                              {"WinCondition", Item(body, "WinCondition")},
                              {"Bet", Item(body, "Bet")}});
    }
    // The hole card shown by a paying insurance or by the scan of a ten.
    if (payload.find("TwentyoneInsuranceWin") != npos && Item(payload, "Pays") != 0) {
      round.dealer.push_back(static_cast<int>(Item(payload, "Card")));
      round.dealerNatural = true;
    }
    const double scan = Item(payload, "ScanCard", &found);
    if (found && scan >= 0) {
      round.dealer.push_back(static_cast<int>(scan));
      round.dealerNatural = true;
    }
  }
  return round;
}

// The player's net for a hand he stood on, by the rules: a natural pays 3 to 2 unless the dealer
// has one too; the dealer's natural takes the stake; else the higher total under 22 wins even
// money and equal totals push.
double Settle(const SRound& r, double stake) {
  const bool dealerNatural = r.dealerNatural || Natural(r.dealer);
  if (Natural(r.player)) return dealerNatural ? 0 : 1.5 * stake;
  if (dealerNatural) return -stake;
  const int mine = Best(r.player), his = Best(r.dealer);
  if (mine > 21) return -stake;
  if (his > 21 || mine > his) return stake;
  return mine == his ? 0 : -stake;
}

}  // namespace

class BlackJackLobbyTest : public LaunchTest {
protected:
  // The staged installation as it is: blackjack first among the games.
  void SetUp() override {
    MainClientTest::SetUp();
    MakeAccount(obdbUser{});
    glb->commLogByte = 1;
    // The dealer waits for his words, which play in real time while the fake clock races: the
    // player has the sounds off (the table follows the option).
    WriteFile("options.cfg", "OPT_SCREENMODE = 420100\nOPT_MUSIC = FALSE\nOPT_SOUNDFX = FALSE\n");
  }
  void TearDown() override {
    glb->commLogByte = 0;
    LaunchTest::TearDown();
  }

  // The screen point of the seat's betting spot: the middle of its area on the camera pose's
  // seat map (half the screen's size).
  static bool SpotOf(XLONG camera, XLONG seat, XLONG& x, XLONG& y) {
    CBitmap map;
    const std::string file = "xrs/twentyone_area" + std::to_string(camera) + ".bmp";
    if (!map.Load(file.c_str(), 0)) return false;
    double sx = 0, sy = 0, n = 0;
    auto at = [&](XLONG px, XLONG py) {
      return map.pixels[py * map.pitch + px * map.bytesPerPixel];
    };
    for (XLONG py = 0; py < map.height; py++)
      for (XLONG px = 0; px < map.width; px++)
        if (at(px, py) == seat + 1) sx += px, sy += py, n++;
    if (!n) return false;
    // The area's pixel nearest its middle.
    double best = 1e30;
    for (XLONG py = 0; py < map.height; py++)
      for (XLONG px = 0; px < map.width; px++) {
        const double d = std::hypot(px - sx / n, py - sy / n);
        if (at(px, py) == seat + 1 && d < best) best = d, x = 2 * px + 1, y = 2 * py + 1;
      }
    return true;
  }
  // Motion, press and release at screen point (x, y).
  void ClickAt(XLONG x, XLONG y) { PressesAt(x, y, {1, 20, 0, 20}); }
  // Motion to screen point (x, y), then the presses and releases there, a frame each: 1 press,
  // 0 release, more: that many milliseconds go by (the frames pass at 20 ms).
  void PressesAt(XLONG x, XLONG y, const std::vector<int>& presses) {
    auto* screen = static_cast<CDibScreen*>(glb->activeScreen);
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = screen->windowOffsetX + x;
    e.motion.y = screen->windowOffsetY + y;
    player.events.push_back(e);
    for (int p : presses) {
      if (p > 1) {
        for (int ms = 20; ms <= p; ms += 20) player.events.push_back(SDL_Event{});
        continue;
      }
      e = SDL_Event{};
      e.type = p ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = p ? SDL_PRESSED : SDL_RELEASED;
      e.button.x = screen->windowOffsetX + x;
      e.button.y = screen->windowOffsetY + y;
      player.events.push_back(e);
    }
    player.events.push_back(SDL_Event{});
  }
  void ClickTable(XLONG control) {
    CDialog* d = Table();
    if (!d) return;
    // Buttons the dialog does not list by resource id are found by their own.
    CWindowBase* w = d;
    for (w->CntrlFirst(); w->CntrlExists(); w->CntrlNext())
      if (w->GetCntrl()->GetID() == control) return player.ClickOn(d, w->GetCntrl());
  }
  static std::string Stake() { return CPlayerDriver::Text(kPanelBets, kPanelStake); }
  // Leave is asked until the table lets the player go (a stake on it holds him to the next
  // bets); then back to the lobby and out.
  void LeaveTableAndQuit() {
    player.Then(
        "back at the tables",
        [this] {
          if (InState(19) && CPlayerDriver::Window(CTableWindow::WINDOW) && !Table()) return true;
          ClickTable(kLeaveTable);
          return false;
        },
        [this] { player.Click(CTableWindow::WINDOW, CTableWindow::LEAVE); });
    LeaveAndQuit();
  }
  // The first pixel of the shown frame outside window `w` (and its one-pixel frame) that is not
  // the neutral grey of the greyed screen, no lighter than half white; "" when there is none.
  std::string BrightOutside(const CDialog* w) const {
    const SVmode& m = frame.Mode();
    for (XLONG y = 0; y < m.height; y++)
      for (XLONG x = 0; x < m.width; x++) {
        if (x >= w->x - 1 && x <= w->x + w->width && y >= w->y - 1 && y <= w->y + w->height)
          continue;
        const TRGBA c = frame.Pixel(x, y);
        if (c.red != c.green || c.green != c.blue || c.red > 127)
          return std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(c.red) + " " +
                 std::to_string(c.green) + " " + std::to_string(c.blue);
      }
    return "";
  }

  CShownFrame frame;
};

TEST_F(BlackJackLobbyTest, ARoundFromTheLobbyIsBookedToTheCentOfItsCards) {
  XULONG user = 0;
  XDOUBLE before = 0;
  XLONG spotX = 0, spotY = 0;
  ChooseNewTable();
  player.Then(
      "the options",
      [] {
        return InState(16) &&
               Shown(CClientCreateTable::DIALOG_ID, CClientCreateTable::BUTTON_OK) && !Table();
      },
      [&] {
        user = static_cast<XULONG>(mainClient->GetLogin()->userId);
        before = DatabaseCash(user);
        CDialog* options = Shown(CClientCreateTable::DIALOG_ID, CClientCreateTable::BUTTON_OK);
        player.ClickOn(options, options->GetCtrl(CClientCreateTable::BUTTON_OK));
      });
  // The table offers its seats: the player chooses the $25 chip, which on seat 2's spot asks
  // for the seat.
  player.Then(
      "the seats", [] { return SeatOffered(kSeat); },
      [&] {
        // The pictures are read once the program has started its picture types.
        ASSERT_TRUE(SpotOf(2, kSeat, spotX, spotY)) << LastError();
        player.Click(CTablePanel::DLG_CHIPS, CTablePanel::ID_CHIP1 + 2);
        ClickAt(spotX, spotY);
      });
  player.Then(
      "the first chip", [] { return Stake() == "$25.00"; }, [&] { ClickAt(spotX, spotY); });
  // The betting time runs out with 50 on the seat.
  bool shot = false, dealt = false, stood = false;
  player.Then(
      "the decision or the round's end",
      [&] {
        const std::string value = TableText(159 + kSeat);
        if (!value.empty()) dealt = true;
        return Enabled(kStand) || (dealt && value.empty());
      },
      [&] {
        EXPECT_EQ(Stake(), "$50.00");
        if (getenv("CORVEX_XVFB_SCREEN")) {
          // Beside the other tests' screenshots (this program lives a folder deeper).
          const fs::path screens =
              fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "screens";
          fs::create_directories(screens);
          const fs::path file = screens / "twentyone_lobby_round.png";
          shot = std::system(("import -window root '" + file.string() + "'").c_str()) == 0;
        }
        if (Enabled(kStand)) {
          EXPECT_TRUE(Enabled(kHit));
          ClickTable(kStand);
          stood = true;
        }
      });
  // Leaving is refused while the stake is on the table; asked again until the next round's
  // betting lets the player go.
  LeaveTableAndQuit();
  EXPECT_EQ(Run(), 1) << LastError();

  const std::string log = ReadFile("commnode.log");
  const SRound round = ReadRound(log, kSeat);
  ASSERT_EQ(round.player.size(), 2u) << log.size();
  ASSERT_GE(round.dealer.size(), 1u);
  // A hand short of a natural is asked for its decision.
  EXPECT_EQ(stood, !Natural(round.player));
  const double net = Settle(round, 50.0);
  EXPECT_EQ(DatabaseCash(user) - before, net);
  // The table's own account of the hand says the same.
  ASSERT_FALSE(round.wins.empty());
  const auto& win = round.wins.front();
  EXPECT_EQ(win.at("Bet"), 50.0);
  EXPECT_EQ(win.at("WinCondition") == 0 ? -win.at("Bet") : win.at("WinAmount"), net);
  if (getenv("CORVEX_XVFB_SCREEN")) {
    EXPECT_TRUE(shot);
  }
}

// The OK that makes the table lies over a betting spot of the table behind it: the click that
// closes the options does nothing else, however it is made: a quick tap, a double click or a held
// click followed by a quick one (the second click lands once the table shows). No seat is asked
// for and no bet sent on the wire, and no stake booked.
struct SOkClick {
  const char* name;
  std::vector<int> presses;  // on the OK, as PressesAt takes them
  std::vector<int> then;     // the same as soon as the table shows
};
void PrintTo(const SOkClick& c, std::ostream* os) { *os << c.name; }

class BlackJackOkTest : public BlackJackLobbyTest,
                        public ::testing::WithParamInterface<SOkClick> {};

TEST_P(BlackJackOkTest, TheOkThatMakesTheTableTakesNoSeat) {
  XULONG user = 0;
  XDOUBLE before = 0;
  XLONG spotX = 0, spotY = 0;
  ChooseNewTable();
  player.Then(
      "the options",
      [] {
        return InState(16) && Shown(CClientCreateTable::DIALOG_ID, CClientCreateTable::BUTTON_OK) &&
               !Table();
      },
      [&] {
        user = static_cast<XULONG>(mainClient->GetLogin()->userId);
        before = DatabaseCash(user);
        ASSERT_TRUE(SpotOf(2, kSeat, spotX, spotY)) << LastError();
        CDialog* options = Shown(CClientCreateTable::DIALOG_ID, CClientCreateTable::BUTTON_OK);
        CControlBase* ok = options->GetCtrl(CClientCreateTable::BUTTON_OK);
        XLONG cx = 0, cy = 0, cw = 0, ch = 0;
        ok->GetPos(cx, cy);
        ok->GetSize(cw, ch);
        options->SetPos(spotX - cx - cw / 2, spotY - cy - ch / 2);
        PressesAt(spotX, spotY, GetParam().presses);
      });
  if (!GetParam().then.empty())
    player.Then(
        "the table", [] { return Table() != nullptr; },
        [&] {
          // Still within a double click's time of the release on the OK.
          TMouseStep steps[32];
          XULONG serial = 0;
          const XLONG n = glb->mouse->StepsSince(serial, steps, 32);
          ASSERT_GT(n, 0);
          EXPECT_EQ(steps[n - 1].held, 0);
          EXPECT_LT(xGetTime() + 40 - steps[n - 1].time, 500u);
          PressesAt(spotX, spotY, GetParam().then);
        });
  // The table shows and offers its seats; frames go by with the pointer on the spot, long enough
  // for a stake taken to be dealt.
  player.Then(
      "the seats", [n = 0]() mutable { return SeatOffered(kSeat) || ++n > 200; }, [] {});
  player.Then(
      "a while at the table",
      [n = 0]() mutable { return !TableText(159 + kSeat).empty() || ++n > 400; },
      [&] {
        EXPECT_TRUE(SeatOffered(kSeat));
        EXPECT_TRUE(Stake() == "" || Stake() == "$0.00") << Stake();
        ClickTable(kLeaveTable);
      });
  LeaveTableAndQuit();
  EXPECT_EQ(Run(), 1) << LastError();
  const std::string log = ReadFile("commnode.log");
  // The seats the client asked for and the bets it sent, among the packets it wrote.
  size_t asked = 0, bets = 0;
  for (size_t at = 0; (at = log.find(">WRITE<", at)) != npos; at++) {
    const size_t end = log.find(">READ<", at);
    const std::string packet = log.substr(at, end == npos ? npos : end - at);
    if (packet.find("Node type: CLIENT") == npos) continue;
    if (packet.find(", AllocateSlot,") != npos) asked++;
    if (packet.find("TwentyonePlayerBet") != npos) bets++;
  }
  EXPECT_EQ(asked, 0u);
  EXPECT_EQ(bets, 0u);
  EXPECT_EQ(DatabaseCash(user), before);
}

INSTANTIATE_TEST_SUITE_P(Clicks, BlackJackOkTest,
                         ::testing::Values(SOkClick{"Quick", {1, 0}, {}},
                                           SOkClick{"Double", {1, 0}, {1, 0}},
                                           SOkClick{"HeldThenQuick", {1, 300, 0}, {1, 0}}),
                         [](const ::testing::TestParamInfo<SOkClick>& i) { return i.param.name; });

// While the player chooses a new table's options, the screen behind them is greyed and nothing
// of the table stands bright on it (its panel came up with the table, before the table showed):
// frame after frame, every pixel outside the options is the greyed picture's.
TEST_F(BlackJackLobbyTest, TheNewTablesOptionsStandOverTheGreyedScreenAlone) {
  frame.Watch();
  ChooseNewTable();
  int frames = 0;
  std::string bright;
  auto options = [] {
    return InState(16) ? Shown(CClientCreateTable::DIALOG_ID, CClientCreateTable::BUTTON_OK)
                       : nullptr;
  };
  player.Then(
      "the options, a while",
      [&] {
        CDialog* d = options();
        if (!d || Table() || !frame.Frames()) return false;
        if (bright.empty()) bright = BrightOutside(d);
        return ++frames > 30;
      },
      [&] {
        EXPECT_EQ(bright, "");
        player.ClickOn(options(), options()->GetCtrl(CClientCreateTable::BUTTON_OK));
      });
  // The table itself shows in colour; the player leaves it.
  LeaveTableAndQuit();
  EXPECT_EQ(Run(), 1) << LastError();
}
