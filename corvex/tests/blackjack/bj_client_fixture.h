#pragma once
// The blackjack client table beside the real blackjack server table in one process, as the
// plug-in runs them offline: the framework's window and an 800 x 600 screen (the dummy driver),
// the staged kit, the file database with the player, a shoe that deals the cards a test asks for,
// and the loop of the plug-in's frame on the fake clock.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "corvex/tests/blackjack/bj_fixture.h"
#include "corvex/tests/support/player_driver.h"
#include "corvex/tests/support/sdl_events.h"
#include "corvex/tests/table/game_client_fixture.h"
#include "std/blackjack/blackjackclient.h"
#include "std/main/dialogtext.h"
#include "std/table/cardstack3d.h"
#include "std/table/tablepanel.h"
#include "std/table/tablesources.h"

// Reaches the client table's round state for the tests.
class CBlackJackClientTest {
public:
  static XLONG Decide(CBlackJackClientTable& t) { return t.Decide(); }
  static void SetActiveSeat(CBlackJackClientTable& t, XLONG seat) { t.activeSeat = seat; }
  static XLONG& PendingAction(CBlackJackClientTable& t) { return t.pendingAction; }
  static XLONG Pile(CBlackJackClientTable& t, XLONG seat, XLONG pile) {
    return static_cast<XLONG>(t.pileAmount[seat][pile]);
  }
  static XLONG GatherStep(CBlackJackClientTable& t, XLONG kind, XLONG& done) {
    return t.GatherStep(kind, done);
  }
  static CMoveList& PileList(CBlackJackClientTable& t) { return t.pileList; }
  static XDOUBLE& Money(CBlackJackClientTable& t, XLONG seat) { return t.money[seat]; }
  // A new decision: nothing sent, no button shown.
  static void Reset(CBlackJackClientTable& t) {
    t.actionSent = t.buttonsShown = t.doubleEnabled = t.splitEnabled = 0;
    t.pendingAction = CBlackJackClientTable::ACT_NONE;
    t.ActionButtons(0);
  }
  // A decision with time left.
  static void Arm(CBlackJackClientTable& t) {
    t.SetTimeOut(30000, 30000);
    t.StartTimeOut();
    t.lastAction = 0;
  }
  static XLONG& LastAction(CBlackJackClientTable& t) { return t.lastAction; }
  static void Betting(CBlackJackClientTable& t) {
    t.clientState = CClientTableBase::STATE_BETTING;
    t.betsClosed = 0;
  }
  static void Limits(CBlackJackClientTable& t, XDOUBLE lo, XDOUBLE hi) {
    t.minTable = lo;
    t.maxTable = hi;
  }
  static XLONG Pending(CBlackJackClientTable& t, XLONG seat) { return t.pendingStake[seat]; }
  // The table's kit text `id` replaced by `text` (no longer than the kit's own).
  static bool KitText(CBlackJackClientTable& t, XLONG id, const char* text) {
    CLList& strings = t.res->strings;
    for (strings.First(); strings.Exists(); strings.Next()) {
      auto* s = static_cast<TResString*>(strings.Get());
      if (s->id != id || strlen(text) > strlen(s->text)) continue;
      memcpy(s->text, text, strlen(text) + 1);
      return true;
    }
    return false;
  }
  static XLONG Rebuild(CBlackJackClientTable& t) { return t.RebuildChips(1); }
  // A reconnect's replay under way (on) or over.
  static void Reconnecting(CBlackJackClientTable& t, bool on) { t.reconnectEnded = on ? 0 : 1; }
  static XLONG AnimCard(CBlackJackClientTable& t, XLONG seat, XLONG card) {
    return t.AnimCard(seat, card);
  }
  static CObject3D* DummyCard(CBlackJackClientTable& t) { return t.dummyCard; }
  // The chips in flight, each flight on its own.
  static constexpr XLONG FLIGHTS = CBlackJackClientTable::FLIGHTS;
  static const CChipStack& Chips(CBlackJackClientTable& t, XLONG flight) {
    return t.chipFlights[flight];
  }
  static bool ChipsFlying(CBlackJackClientTable& t) { return t.ChipsFlying(); }
  // Where lost chips fly to and where a seat's chips go back to its player, on the screen.
  static void DealerPoint(CBlackJackClientTable& t, XLONG& x, XLONG& y) { t.DealerPoint(x, y); }
  static void TagPoint(CBlackJackClientTable& t, XLONG seat, XLONG& x, XLONG& y) {
    t.TagPoint(seat, x, y);
  }
  // The height on screen of a pile of `amount`.
  static XLONG PileHeight(CBlackJackClientTable& t, XLONG amount) {
    return t.pileDrawer.Build(amount) ? t.pileDrawer.GetStackHeight() : 0;
  }
  // The picture of a pile of `amount` (none for nothing), as the felt draws it.
  static const CBitmap* PilePicture(CBlackJackClientTable& t, XDOUBLE amount) {
    return t.pileDrawer.Build(amount) ? t.pileDrawer.GetWorkBitmap() : nullptr;
  }
  // The action window and the height it shows at.
  static CDialog* ActionWindow(CBlackJackClientTable& t, XLONG& shownY) {
    shownY = t.actionY;
    return t.actionWindow;
  }
  // The action window, where it shows and where it waits out of view.
  static CDialog* ActionWindow(CBlackJackClientTable& t, XLONG& shownX, XLONG& shownY,
                               XLONG& awayX) {
    shownX = t.actionX;
    awayX = t.ActionAwayX();
    return ActionWindow(t, shownY);
  }
};

class BlackJackClientTest
    : public GameClientTest<CBlackJackClientTable, CBlackJackServerTable, 2107> {
protected:
  BlackJackClientTest() : GameClientTest("Blackjack table", 31, 1000.0) {}

  // Both tables, as the plug-in's entry makes them offline; the player has chosen the panel's
  // chip `chip` (1 to 5; the $25 chip these rounds stake, 0 none).
  void Start(XLONG betTime = 20, XLONG chip = 3) {
    auto table = std::make_unique<CTestBlackJackTable>();
    recording = table.get();
    server = std::move(table);
    server->SetSenderMap(&local);
    shoe.shoe = &server->Shoe();
    server->SetRandom(&shoe);
    server->SetMaxIdle(5);
    server->SetBetTime(betTime);
    ASSERT_EQ(server->InitTable(TABLE_ID, 0, 0, 0), 1) << LastError();
    if (limitChoice) {
      ASSERT_NO_FATAL_FAILURE(ChooseLimits(limitChoice));
    }
    serverStarted = true;
    ASSERT_EQ(InitClient(), 1) << LastError();
    if (chip) client->GetPanel()->SelectChip(chip);
  }
  // The creator's limit choice (115: $1 to $100, 116: $5 to $500, 117: $25 to $1000) as the
  // table's options parser reads it.
  void ChooseLimits(XLONG choice) {
    XLONG refuse = 1;
    ASSERT_EQ(OfferTableOptions(*server, {{118, choice}}, -1, refuse), 1);
    ASSERT_EQ(refuse, 0);
  }
  // Joined, with the seat buttons offered.
  void StartAndJoin() {
    Start();
    ASSERT_TRUE(LoopUntil([&] { return client->IsJoined() && client->GetSeatButtonState() == 2; }))
        << LastError();
  }
  // A press and release of the left (1) or right (2) button on the seat's spot.
  void ClickSeat(XLONG seat, XLONG buttons = 1) {
    XLONG x = 0, y = 0;
    SpotPoint(seat, x, y);
    ASSERT_EQ(client->MouseBet(x, y, 0), 1);
    ASSERT_EQ(client->MouseBet(x, y, buttons), 1) << LastError();
    ASSERT_EQ(client->MouseBet(x, y, 0), 1);
  }
  // A click with the pointer on the table dialog's control `id`: press and release before one
  // frame (a tap or `xdotool click`), or the release some frames later.
  void ClickControl(XLONG id, bool quick) {
    CDialog* d = client->GetDialog();
    CControlBase* c = d ? d->GetCtrl(id) : nullptr;
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->GetState(), CS_DISABLED);
    int x = 0, y = 0;
    ControlMiddle(id, x, y);
    PushMouse(SDL_MOUSEMOTION, x, y);
    Loops(2);
    PushMouse(SDL_MOUSEBUTTONDOWN, x, y);
    if (!quick) Loops(5);
    PushMouse(SDL_MOUSEBUTTONUP, x, y);
    Loops(2);
  }
  // The pointer's place in the window at the middle of the table dialog's control `id`.
  void ControlMiddle(XLONG id, int& x, int& y) {
    CDialog* d = client->GetDialog();
    CControlBase* c = d->GetCtrl(id);
    XLONG cx = 0, cy = 0, cw = 0, ch = 0;
    c->GetPos(cx, cy);
    c->GetSize(cw, ch);
    auto* dib = static_cast<CDibScreen*>(glb->activeScreen);
    x = dib->windowOffsetX + d->x + cx + cw / 2;
    y = dib->windowOffsetY + d->y + cy + ch / 2;
  }
  // The panel's stake field.
  std::string PanelStake() {
    CDialog* bets = client->GetPanel()->GetDialog(CTablePanel::DLG_BETS);
    const char* text = bets ? ControlText(bets, CTablePanel::ID_CASH) : nullptr;
    return text ? text : "";
  }
  // The seat's bet as the server table holds it.
  XDOUBLE ServerBet(XLONG seat) { return server->Player(seat)->GetBet(); }
  // The player's bookings the server table made so far, as "-25.00@50".
  std::vector<std::string> Bookings() {
    const bool live = recording && server.get() == recording && recording->db;
    return live ? recording->db->Bookings(user) : std::vector<std::string>{};
  }
  // The seat's turn, its hand's `action` button offered and nothing moving.
  bool Deciding(XLONG seat, XLONG action) {
    return client->GetActiveSeat() == seat &&
           client->GetGameState() == CBlackJackClientTable::GS_DECIDE && !client->IsAnimating() &&
           client->GetDialog()->GetCtrl(action)->GetState() == CS_NORMAL;
  }
  // The player takes `control` at the seat's turn once it is offered; a split plays on with the
  // same buttons, on its second hand's cards once they lie.
  void Decide(XLONG seat, XLONG control) {
    ASSERT_TRUE(LoopUntil([&] { return Deciding(seat, control); }))
        << LastError() << " seat " << seat << " control " << control;
    client->OnControl(CBlackJackClientTable::DIALOG, control);
    ASSERT_TRUE(LoopUntil([&] {
      return CBlackJackClientTest::PendingAction(*client) == CBlackJackClientTable::ACT_NONE;
    })) << LastError();
    const CBlackJackHand& h = client->Hand(seat);
    if (control == CBlackJackClientTable::ID_SPLIT) {
      ASSERT_TRUE(LoopUntil([&] { return h.split && h.Stack(2)->GetNumCards() == 2; }))
          << LastError();
    }
  }
  // Whether any of the action window stands on the screen.
  bool ActionInView() {
    XLONG y = 0;
    const CDialog* a = CBlackJackClientTest::ActionWindow(*client, y);
    return a && a->x < CTablePanel::SCREEN_WIDTH && a->y < CTablePanel::SCREEN_HEIGHT &&
           a->x + a->width > 0 && a->y + a->height > 0;
  }
  bool Betting() {
    return client->GetClientState() == CClientTableBase::STATE_BETTING && !client->IsBetsClosed();
  }
  // Deals `cards` next, in draw order.
  void Deal(std::initializer_list<XLONG> cards) { shoe.wanted.insert(shoe.wanted.end(), cards); }
  // A screen point of the seat's betting spot in the current camera pose.
  void SpotPoint(XLONG seat, XLONG& x, XLONG& y) {
    CCamera3D& cam = client->GetCardTable().camera;
    ASSERT_TRUE(xBlackJackProject(cam, client->GetScene().ChipPoint(seat, 4), x, y));
  }

  // Of the 16 x 16 pixels of the shown frame around the scene point, how many `pick` takes
  // (red, green, blue).
  template <class F>
  int CountAround(const TPoint3D& p, F pick) {
    XLONG x = 0, y = 0;
    if (!xBlackJackProject(client->GetCardTable().camera, p, x, y)) return -1;
    CScreenBase* s = glb->activeScreen;
    const SVmode* m = s->GetActiveMode();
    const XUBYTE* buffer = s->LockScreenBuffer();
    int n = 0;
    for (XLONG py = y - 8; py < y + 8; py++)
      for (XLONG px = x - 8; px < x + 8; px++) {
        if (px < 0 || py < 0 || px >= m->width || py >= m->height) continue;
        const XUBYTE* q = buffer + py * m->pitch + px * m->bytesPerPixel;
        const XULONG v = q[0] | q[1] << 8 | q[2] << 16;
        n += pick(XUBYTE(v >> m->redShift), XUBYTE(v >> m->greenShift), XUBYTE(v >> m->blueShift));
      }
    return n;
  }
  // At a new table, a $25 chip on each of the seats, in their order, as the server holds it.
  void JoinAndStake(const std::vector<XLONG>& seats) {
    StartAndJoin();
    for (XLONG seat : seats) {
      ClickSeat(seat);
      ASSERT_TRUE(LoopUntil([&] { return ServerBet(seat) == 25.0; })) << LastError();
    }
  }
  // A chip move as it starts: its first place and its target on the screen, and the chips it
  // carries ("62" for $62, "62+c" with the chip for cents).
  struct TChipMove {
    XLONG x, y, tx, ty;
    std::string chips;
  };
  static std::string ChipsOf(const CChipStack& chips) {
    XLONG dollars = 0;
    for (XLONG d = 0; d < CChipStack::DENOMINATIONS; d++)
      dollars += chips.GetCount(d) * CChipStack::VALUES[d];
    const bool cents = chips.GetChipCount() > [&] {
      XLONG n = 0;
      for (XLONG d = 0; d < CChipStack::DENOMINATIONS; d++) n += chips.GetCount(d);
      return n;
    }();
    return std::to_string(dollars) + (cents ? "+c" : "");
  }
  static std::string ChipsOf(XDOUBLE amount) {
    const XDOUBLE dollars = std::floor(amount);
    return std::to_string(static_cast<XLONG>(dollars)) + (amount > dollars ? "+c" : "");
  }
  // A pile looked at from the frame a flight lands on its place to the frame chips leave it, in
  // every frame no chips fly: it must show `amount` there, and nothing else.
  struct TPileWatch {
    TPoint3D place;
    XDOUBLE amount;
    int framesSeen = 0;              // frames it was looked at
    std::vector<std::string> wrong;  // what each frame that showed another picture saw
  };
  // How a round is played: the decisions taken first, in order (seat, control), then the seat
  // `hitter` hits at each turn and every other seat stands; every insurance offered is taken,
  // or left to its time.
  struct TRoundPlay {
    XLONG hitter = -1;
    std::vector<std::pair<XLONG, XLONG>> decisions;
    bool insure = false;
    std::vector<TPileWatch>* watch = nullptr;
  };
  // Plays the round dealt after the bets to the next bets, frame by frame: the seat `hitter`
  // hits at each turn, every other seat stands. Every chip move from the close of the bets on,
  // in the frame it is first drawn, as it started.
  std::vector<TChipMove> PlayRoundSeeingChipMoves(XLONG hitter) {
    TRoundPlay play;
    play.hitter = hitter;
    return PlayRoundSeeingChipMoves(play);
  }
  std::vector<TChipMove> PlayRoundSeeingChipMoves(const TRoundPlay& play) {
    using T = CBlackJackClientTable;
    constexpr XLONG N = CBlackJackClientTest::FLIGHTS;
    std::vector<TChipMove> moves;
    bool wasDone[N], dealt = false, answered[T::SEATS] = {};
    XLONG targetX[N] = {}, targetY[N] = {};
    std::fill(wasDone, wasDone + N, true);
    size_t decided = 0;
    std::vector<int> landed(play.watch ? play.watch->size() : 0), left(landed.size());
    EXPECT_TRUE(LoopUntil([&] {
      const size_t seen = moves.size();
      for (XLONG f = 0; f < N; f++) {
        const CChipStack& chips = CBlackJackClientTest::Chips(*client, f);
        if (client->IsBetsClosed() && !chips.IsDone() &&
            (wasDone[f] || chips.GetTargetX() != targetX[f] || chips.GetTargetY() != targetY[f])) {
          moves.push_back({static_cast<XLONG>(std::lround(chips.GetPosX())),
                           static_cast<XLONG>(std::lround(chips.GetPosY())), chips.GetTargetX(),
                           chips.GetTargetY(), ChipsOf(chips)});
          targetX[f] = chips.GetTargetX();
          targetY[f] = chips.GetTargetY();
        }
        wasDone[f] = chips.IsDone() != 0;
      }
      if (play.watch) WatchPiles(*play.watch, moves, seen, landed, left);
      for (XLONG s = 0; s < T::SEATS && play.insure; s++)
        if (!answered[s] && CPlayerDriver::Window(T::INSURANCE_DIALOG + s)) {
          client->OnControl(T::INSURANCE_DIALOG + s, T::INSURANCE_TAKE);
          answered[s] = true;
        }
      if (client->GetGameState() == T::GS_DECIDE && !client->IsAnimating()) {
        const XLONG seat = client->GetActiveSeat();
        const bool planned = decided < play.decisions.size() && play.decisions[decided].first == seat;
        const XLONG id = planned              ? play.decisions[decided].second
                         : seat == play.hitter ? T::ID_HIT
                                               : T::ID_STAND;
        if (client->GetDialog()->GetCtrl(id)->GetState() == CS_NORMAL) {
          client->OnControl(T::DIALOG, id);
          decided += planned;
          dealt = true;
        }
      }
      // A round without decisions (a blackjack, the dealer's) is over at its result.
      dealt = dealt || client->GetAnimation() == 21 || client->GetAnimation() == 25;
      return dealt && Betting();
    })) << LastError();
    return moves;
  }
  // One frame of the watched piles: a move that ended at its place lands it, a move seen
  // leaving it (from `seen` on) ends the watch; in between, with no chips flying, the shown
  // frame holds the pile's picture at its place.
  void WatchPiles(std::vector<TPileWatch>& watch, const std::vector<TChipMove>& moves,
                  size_t seen, std::vector<int>& landed, std::vector<int>& left) {
    CCamera3D& cam = client->GetCardTable().camera;
    for (size_t w = 0; w < watch.size(); w++) {
      XLONG x = 0, y = 0;
      EXPECT_TRUE(xBlackJackProject(cam, watch[w].place, x, y));
      bool flying = false, toIt = false;
      for (XLONG f = 0; f < CBlackJackClientTest::FLIGHTS; f++) {
        const CChipStack& chips = CBlackJackClientTest::Chips(*client, f);
        flying = flying || !chips.IsDone();
        toIt = toIt || (!chips.IsDone() && chips.GetTargetX() == x && chips.GetTargetY() == y);
      }
      for (size_t m = 0; m < moves.size(); m++) {
        if (moves[m].tx == x && moves[m].ty == y && !toIt && !landed[w]) landed[w] = 1;
        if (m >= seen && landed[w] && std::abs(moves[m].x - x) <= 2 && std::abs(moves[m].y - y) <= 2)
          left[w] = 1;
      }
      // The frame it lands still shows the flight's last step; the felt has it from the next.
      if (!landed[w] || left[w] || flying || landed[w]++ == 1) continue;
      watch[w].framesSeen++;
      const std::string shown = PileShownAt(x, y, watch[w].amount);
      if (!shown.empty())
        watch[w].wrong.push_back(shown + " in animation " +
                                 std::to_string(client->GetAnimation()) + ", frame " +
                                 std::to_string(watch[w].framesSeen));
    }
  }
  // Empty when the shown frame holds the picture of a pile of `amount` standing on (x, y), as
  // the felt draws it; else how many of its pixels differ.
  std::string PileShownAt(XLONG x, XLONG y, XDOUBLE amount) {
    const CBitmap* pile = CBlackJackClientTest::PilePicture(*client, amount);
    if (!pile) return "no picture for " + ChipsOf(amount);
    const SBlackJackScene& scene = client->GetScene();
    const XLONG left = x - scene.chipXSize / 2, top = y + scene.chipYSize / 2 - pile->height;
    CScreenBase* s = glb->activeScreen;
    const SVmode* m = s->GetActiveMode();
    const XLONG bpp = pile->bytesPerPixel;
    if (bpp != m->bytesPerPixel) return "the pile's format is not the screen's";
    const XUBYTE* buffer = s->LockScreenBuffer();
    const XUBYTE* key = pile->pixels;  // the clear corner
    int differ = 0, pixels = 0;
    for (XLONG j = 0; j < pile->height; j++)
      for (XLONG i = 0; i < pile->width; i++) {
        const XUBYTE* p = pile->pixels + j * pile->pitch + i * bpp;
        if (memcmp(p, key, static_cast<size_t>(bpp)) == 0) continue;
        const XLONG px = left + i, py = top + j;
        pixels++;
        if (px < 0 || py < 0 || px >= m->width || py >= m->height ||
            memcmp(p, buffer + py * m->pitch + px * bpp, static_cast<size_t>(bpp)) != 0)
          differ++;
      }
    if (!differ) return "";
    return std::to_string(differ) + " of " + std::to_string(pixels) + " pixels of " +
           ChipsOf(amount) + " differ";
  }
  // The chips of each move that goes from the seat's places to its player's tag, in order.
  std::vector<std::string> ChipsToTag(const std::vector<TChipMove>& moves, XLONG seat) {
    XLONG tx = 0, ty = 0;
    CBlackJackClientTest::TagPoint(*client, seat, tx, ty);
    std::vector<std::string> seen;
    for (const TChipMove& m : moves)
      if (m.tx == tx && m.ty == ty) seen.push_back(m.chips);
    return seen;
  }
  // Where the moves leaving the seat's circle go ("dealer", "tag" or the place), and where those
  // reaching it come from ("dealer" or the place).
  std::vector<std::string> MovesFrom(const std::vector<TChipMove>& moves, XLONG seat) {
    return Moves(moves, seat, true);
  }
  std::vector<std::string> MovesTo(const std::vector<TChipMove>& moves, XLONG seat) {
    return Moves(moves, seat, false);
  }
  std::vector<std::string> Moves(const std::vector<TChipMove>& moves, XLONG seat, bool leaving) {
    XLONG x = 0, y = 0, tx = 0, ty = 0, dx = 0, dy = 0;
    CBlackJackClientTest::DealerPoint(*client, dx, dy);
    CCamera3D& cam = client->GetCardTable().camera;
    EXPECT_TRUE(xBlackJackProject(cam, client->GetScene().ChipPoint(seat, 4), x, y));
    CBlackJackClientTest::TagPoint(*client, seat, tx, ty);
    auto near = [](XLONG ax, XLONG ay, XLONG bx, XLONG by) {
      return std::abs(ax - bx) <= 2 && std::abs(ay - by) <= 2;
    };
    std::vector<std::string> seen;
    for (const TChipMove& m : moves) {
      if (leaving ? !near(m.x, m.y, x, y) : !(m.tx == x && m.ty == y)) continue;
      // A flight is seen after its first step: its start lies within a step of the dealer.
      const XLONG px = leaving ? m.tx : m.x, py = leaving ? m.ty : m.y;
      seen.push_back(leaving ? (px == dx && py == dy   ? "dealer"
                                : px == tx && py == ty ? "tag"
                                                       : std::to_string(px) + "," + std::to_string(py))
                             : (std::hypot(px - dx, py - dy) < 40 ? "dealer"
                                                                  : std::to_string(px) + "," +
                                                                        std::to_string(py)));
    }
    return seen;
  }
  // The chip stack's next move as it starts: its first place, its target and its step a frame.
  struct SMoveSeen {
    XDOUBLE x = 0, y = 0, step = 0;
    XLONG tx = 0, ty = 0;
  };
  bool NextChipMove(SMoveSeen& m) {
    if (!LoopUntil([&] { return CBlackJackClientTest::ChipsFlying(*client); })) return false;
    XLONG f = 0;
    while (CBlackJackClientTest::Chips(*client, f).IsDone()) f++;
    const CChipStack& chips = CBlackJackClientTest::Chips(*client, f);
    m.x = chips.GetPosX(), m.y = chips.GetPosY();
    m.tx = chips.GetTargetX(), m.ty = chips.GetTargetY();
    Loop();
    m.step = std::hypot(chips.GetPosX() - m.x, chips.GetPosY() - m.y);
    return true;
  }

  // Card paper, and the card back's red.
  int PaperAround(const TPoint3D& p) {
    return CountAround(p, [](int r, int g, int b) { return r > 210 && g > 210 && b > 210; });
  }
  int BackAround(const TPoint3D& p) {
    return CountAround(p, [](int r, int g, int b) { return r > 100 && r > g + 40 && r > b + 40; });
  }

  CShoeScript shoe;
  CTestBlackJackTable* recording = nullptr;  // the server table, which owns its database
  XLONG limitChoice = 0;                      // the table's limits as created; 0 the default
};
