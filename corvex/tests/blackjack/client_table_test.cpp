// The blackjack client table on its kit: the camera poses agree with the drawn pictures, the
// spotlight lifts the background, the move paths follow the scene, a missing key of the script
// fails with its own text, and the new table's dialog asks its questions.
#include <cmath>
#include <fstream>

#include "corvex/tests/blackjack/bj_client_fixture.h"
#include "corvex/tests/support/output.h"
#include "corvex/tests/table/options_dialog_check.h"
#include "std/table/cardstack3d.h"

namespace {

// The persistent layer's pixel.
TRGBA Persistent(CScreenBase* screen, XLONG x, XLONG y) {
  TRGBA c(0, 0, 0);
  CBitmap* p = screen->LockPersistentBitmap(0, 0, 0, 0);
  if (p) p->GetPixel(x, y, &c);
  screen->UnlockPersistentBitmap();
  return c;
}

}  // namespace

TEST_F(BlackJackClientTest, EveryPoseShowsEachSeatsSpotOnItsMapValueAndInsideItsLight) {
  ASSERT_EQ(InitClient(), 1) << LastError();
  const SBlackJackScene& sc = client->GetScene();
  for (XLONG pose = 0; pose < 5; pose++) {
    SCOPED_TRACE("pose " + std::to_string(pose));
    ASSERT_EQ(client->SetCameraPosition(pose), 1) << LastError();
    CBitmap* map = client->GetAreaMap();
    ASSERT_EQ(map->width, 400);
    ASSERT_EQ(map->height, 300);
    ASSERT_EQ(map->bytesPerPixel, 1);
    ASSERT_EQ(client->GetBackground()->width, 800);
    ASSERT_EQ(client->GetBackground()->height, 600);
    for (XLONG seat = 0; seat < 5; seat++) {
      XLONG x = 0, y = 0;
      SpotPoint(seat, x, y);
      EXPECT_EQ(map->pixels[(y / 2) * map->pitch + x / 2], seat + 1) << "seat " << seat;
      const XLONG* r = sc.spotCoords + (pose * 5 + seat) * 4;
      EXPECT_TRUE(x >= r[0] && x < r[0] + r[2] && y >= r[1] && y < r[1] + r[3])
          << "seat " << seat << " at " << x << "," << y;
    }
    // Every card place of every hand lies on the screen.
    for (XLONG p = 0; p < SBlackJackScene::HANDS; p++)
      for (XLONG k = 0; k < sc.maxCards; k++) {
        XLONG x = 0, y = 0;
        ASSERT_TRUE(xBlackJackProject(client->GetCardTable().camera, sc.Place(p, k), x, y));
        EXPECT_TRUE(x >= 0 && x < 800 && y >= 0 && y < 600) << "hand " << p << " card " << k;
      }
  }
}

TEST_F(BlackJackClientTest, TheSpotlightAddsAQuarterOfItsShapeAndOffMinusOneDrawsNothing) {
  // A shape whose left half is full light (255) and right half 40.
  CBitmap shape;
  ASSERT_EQ(shape.CreateRGB(4, 2, 24, 8, 8, 8, 16, 8, 0, 0), 1);
  for (XLONG y = 0; y < 2; y++)
    for (XLONG x = 0; x < 4; x++) {
      const XUBYTE v = x < 2 ? 255 : 40;
      const TRGBA c(v, v, v);
      shape.PutPixel(x, y, &c);
    }
  CBMPPic bmp;
  ASSERT_EQ(bmp.Save("spot.bmp", &shape, nullptr, nullptr, 0), 1);
  CBitmap background;
  ASSERT_EQ(background.CreateRGB(800, 600, 24, 8, 8, 8, 16, 8, 0, 0), 1);
  const TRGBA grey(200, 100, 0);
  for (XLONG y = 0; y < 600; y++)
    for (XLONG x = 0; x < 800; x++) background.PutPixel(x, y, &grey);
  CSpotlight spot;
  ASSERT_EQ(spot.Init("spot.bmp"), 1);
  XLONG rects[100] = {};
  for (XLONG s = 0; s < 5; s++) {
    rects[(1 * 5 + s) * 4 + 0] = 100 * s + 10;
    rects[(1 * 5 + s) * 4 + 1] = 50;
    rects[(1 * 5 + s) * 4 + 2] = 8;
    rects[(1 * 5 + s) * 4 + 3] = 4;
  }
  spot.SetRects(rects);
  ASSERT_EQ(spot.Build(1, &background), 1) << LastError();
  CBitmap* lit = spot.GetSpotBitmap(3);
  ASSERT_NE(lit, nullptr);
  TRGBA c;
  lit->GetPixel(0, 0, &c);  // under full light: 63 added, 200 held at 255
  EXPECT_EQ(c.red, 255);
  EXPECT_EQ(c.green, 163);
  EXPECT_EQ(c.blue, 63);
  lit->GetPixel(7, 3, &c);  // under 40: 10 added
  EXPECT_EQ(c.red, 210);
  EXPECT_EQ(c.green, 110);
  EXPECT_EQ(c.blue, 10);

  CScreenBase* s = glb->activeScreen;
  ASSERT_EQ(s->SetPersistentMode(1), 1);
  const TRGBA before = Persistent(s, 310, 50);
  EXPECT_EQ(spot.Off(-1), 1);
  EXPECT_EQ(Persistent(s, 310, 50).red, before.red);
  ASSERT_EQ(spot.On(3), 1);
  EXPECT_EQ(spot.GetCurrentSeat(), 3);
  EXPECT_EQ(Persistent(s, 310, 50).red, 255);
  ASSERT_EQ(spot.Off(3), 1);
  EXPECT_EQ(Persistent(s, 310, 50).red, 200);
}

TEST_F(BlackJackClientTest, TheMovePathsEndOnTheirPlacesAndTheHiddenCardTurnsFaceUp) {
  ASSERT_EQ(InitClient(), 1) << LastError();
  const SBlackJackScene& sc = client->GetScene();
  CCardTable3D& t = client->GetCardTable();
  const XLONG M = sc.maxCards;
  auto last = [&](XLONG stack, XLONG list) {
    CMoveList* l = t.GetStack(stack)->GetMoveList(list);
    l->moves.Last();
    return static_cast<CMove3D*>(l->moves.Get());
  };
  // Deal list k of a hand ends on place k: DECKPOS + k x DECKOFFSET, face up, turned DECKROTZ.
  for (XLONG stack : {0, 3, 5})
    for (XLONG k : {0, 1, 7, M - 1}) {
      const CMove3D* m = last(stack, k);
      EXPECT_DOUBLE_EQ(m->tracks[CMove3D::X].end,
                       sc.deckPos[2 * stack] + k * sc.deckOffset[2 * stack]);
      EXPECT_DOUBLE_EQ(m->tracks[CMove3D::Z].end,
                       sc.deckPos[2 * stack + 1] + k * sc.deckOffset[2 * stack + 1]);
      EXPECT_DOUBLE_EQ(m->tracks[CMove3D::Y].end, sc.tableY);
      EXPECT_DOUBLE_EQ(m->tracks[CMove3D::TURN_X].end, -90);
      EXPECT_DOUBLE_EQ(m->tracks[CMove3D::TURN_Z].end, sc.deckRotZ[stack]);
    }
  // The second hand of split seat 2 (stack 5 + 2 x 2 + 2) deals to hand position 13.
  EXPECT_DOUBLE_EQ(last(11, 3)->tracks[CMove3D::X].end, sc.deckPos[26] + 3 * sc.deckOffset[26]);
  // The turned hidden card lies face up as the dealt cards lie (x -90, y 0: not turned half way
  // round, which shows its picture upside down), on the dealer's second place.
  const CMove3D* turned = last(5, M + 1);
  EXPECT_DOUBLE_EQ(turned->tracks[CMove3D::TURN_X].end, -90);
  EXPECT_DOUBLE_EQ(turned->tracks[CMove3D::TURN_Y].end, 0);
  EXPECT_DOUBLE_EQ(turned->tracks[CMove3D::X].end, sc.Place(5, 1).x);
  // The scan lifts the card by SCANYOFFSET and tilts it to SCANXROT.
  const CMove3D* peek = last(5, M + 3);
  EXPECT_DOUBLE_EQ(peek->tracks[CMove3D::Y].end, sc.tableY + sc.scanYOffset);
  EXPECT_DOUBLE_EQ(peek->tracks[CMove3D::TURN_X].end, sc.scanXRot);
}

TEST_F(BlackJackClientTest, WithNoArcStrengthADealtCardFallsStraightButTheHiddenCardStillBends) {
  // The kit's script with TABLEYSTRENGTH 0.
  std::filesystem::remove("xrs");
  std::filesystem::create_directory("xrs");
  for (const auto& e : std::filesystem::directory_iterator(std::string(CORVEX_STAGE_DIR) + "/xrs"))
    if (e.path().filename() != "twentyone_main.xrs")
      std::filesystem::create_symlink(e.path(), "xrs" / e.path().filename());
  std::ifstream in(std::string(CORVEX_STAGE_DIR) + "/xrs/twentyone_main.xrs");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t at = text.find("TABLEYSTRENGTH = ");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, text.find('\n', at) - at, "TABLEYSTRENGTH = 0");
  std::ofstream("xrs/twentyone_main.xrs") << text;
  ASSERT_EQ(InitClient(), 1) << LastError();
  const SBlackJackScene& sc = client->GetScene();
  // A curved track runs its parameter t over CURVE_STEPS; a straight one stays on the line
  // from start to end at every t, a bent one leaves it.
  auto offLine = [&](XLONG list) {
    CMoveList* l = client->GetCardTable().GetStack(5)->GetMoveList(list);
    l->moves.Last();
    CMoveTrack y = static_cast<CMove3D*>(l->moves.Get())->tracks[CMove3D::Y];
    XDOUBLE most = 0;
    const XDOUBLE k = CMoveTrack::CURVE_STEPS / y.n, total = std::trunc(y.n * k);
    for (y.i = 0; y.i <= y.n; y.i++) {
      const XDOUBLE t = std::trunc(y.i * k);
      most = std::max(most, std::fabs(y.Value() - (y.start + (y.end - y.start) * t / total)));
    }
    EXPECT_DOUBLE_EQ(y.start, sc.dealOrigin.y);
    EXPECT_DOUBLE_EQ(y.end, sc.tableY);
    return most;
  };
  EXPECT_LT(offLine(1), 1e-9);
  EXPECT_GT(offLine(sc.maxCards), 1e-4);
}

TEST_F(BlackJackClientTest, EachMissingKeyOfTheScriptFailsWithItsText) {
  const std::pair<const char*, const char*> cases[] = {
      // These fail without a text of their own: ClientInit names the step.
      {"MAXCARDSINPOCKET", ""},
      {"CAMERAROTY3", ""},
      {"CHIP3DCOORDS", "CBlackJackClientTable::ClientGetParams: Couldn't get 3dcoords"},
      {"NUM_CLEARAREAS",
       "CBlackJackClientTable::ClientGetParams: Couldn't get number of clearareas"},
      {"SPOTCOORDS", "CBlackJackClientTable::ClientGetParams: Couldn't get spot coords"},
      {"CARDVALUE_COORDS", "CBlackJackClientTable::ClientGetParams: Couldn't get cardvalue coords"},
      {"MAXNUMHANDS", "CBlackJackClientTable::ClientGetParams: Couldn't find max num hands"},
      {"smallChipBm3", "CBlackJackClientTable::ClientLoadBitmaps:Couldn't get small chip bitmap 3"},
  };
  std::ifstream in(std::string(CORVEX_STAGE_DIR) + "/xrs/twentyone_main.xrs");
  const std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove("xrs");
  std::filesystem::create_directory("xrs");
  for (const auto& e : std::filesystem::directory_iterator(std::string(CORVEX_STAGE_DIR) + "/xrs"))
    if (e.path().filename() != "twentyone_main.xrs")
      std::filesystem::create_symlink(e.path(), "xrs" / e.path().filename());
  for (const auto& [key, text] : cases) {
    SCOPED_TRACE(key);
    std::string cut = script;
    const size_t at = cut.find(std::string("    ") + key + " = ");
    ASSERT_NE(at, std::string::npos);
    cut.erase(at, cut.find('\n', at) + 1 - at);
    std::ofstream("xrs/twentyone_main.xrs", std::ios::trunc) << cut;
    // The steps of ClientInit in its order, up to the first that fails.
    client = std::make_unique<CBlackJackClientTable>();
    client->SetUserId(user);
    ASSERT_EQ(client->ClientGUIInit(), 1) << LastError();
    const bool paramsRead = client->ClientGetParams() == 1;
    if (*text && std::string(text).find("ClientLoadBitmaps") != std::string::npos) {
      ASSERT_TRUE(paramsRead) << LastError();
      EXPECT_EQ(client->ClientLoadBitmaps(), 0);
    } else {
      EXPECT_FALSE(paramsRead);
    }
    if (*text) {
      EXPECT_EQ(LastError(), text);
    }
    client = std::make_unique<CBlackJackClientTable>();
    client->SetUserId(user);
    EXPECT_EQ(client->InitTable(TABLE_ID, 0, 0, 0), 0);
    EXPECT_NE(LastError().find("CClientTableBase::Init: ClientInit failed"), std::string::npos);
    client->ExitTable();
    client.reset();
  }
}

TEST(BlackJackKit, TheFortyOneSamplesAreShortMonoSixteenBitWaves) {
  // sox's soxi reads each sample as a player's sound card would be given it.
  for (XLONG i = 0; i <= 40; i++) {
    char name[64];
    snprintf(name, sizeof name, "/xrs/twentyone_s%02d.wav", i);
    const std::string file = std::string(CORVEX_STAGE_DIR) + name;
    SCOPED_TRACE(file);
    int status = 0;
    const std::vector<std::string> type = OutputLines("soxi -t " + file, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(type.at(0), "wav");
    EXPECT_EQ(OutputLines("soxi -c " + file, &status).at(0), "1");
    EXPECT_EQ(OutputLines("soxi -b " + file, &status).at(0), "16");
    EXPECT_EQ(OutputLines("soxi -e " + file, &status).at(0), "Signed Integer PCM");
    const double seconds = std::stod(OutputLines("soxi -D " + file, &status).at(0));
    EXPECT_GT(seconds, 0.01);
    EXPECT_LT(seconds, 4.0);
  }
}

TEST_F(BlackJackClientTest, GatheringSweepsSeatFoursSecondHandFirstAndCarriesOnePileToTheDiscard) {
  ASSERT_EQ(InitClient(), 1) << LastError();
  const SBlackJackScene& sc = client->GetScene();
  CCardTable3D& t = client->GetCardTable();
  // Seat 4 split: two cards on its second hand, one on its first; seat 1 holds one card.
  CBlackJackHand& four = client->Hand(4);
  four.split = 1;
  ASSERT_EQ(four.Stack(2)->AddCard(Card(TWO)), 1);
  ASSERT_EQ(four.Stack(2)->AddCard(Card(THREE)), 1);
  ASSERT_EQ(four.Stack(1)->AddCard(Card(FOUR)), 1);
  ASSERT_EQ(client->Hand(1).Stack(0)->AddCard(Card(FIVE)), 1);
  for (XLONG s = 0; s < 5; s++) client->Hand(s).currentHand = client->Hand(s).split ? 2 : 1;
  struct Step {
    XDOUBLE x, z;
  };
  const TPoint3D second0 = sc.Place(15, 0), first0 = sc.Place(10, 0), seat1 = sc.Place(1, 0);
  const std::vector<Step> expected = {
      {second0.x, second0.z},        // the second hand's top card onto the card below it
      {first0.x, first0.z},          // the pile over onto the first hand's card
      {seat1.x, seat1.z},            // then onto seat 1's card
      {sc.discard.x, sc.discard.z},  // and, seat 1's card taken, to the discard pile
  };
  std::vector<Step> moves;
  XLONG done = 0;
  for (int i = 0; i < 10 && !done; i++) {
    ASSERT_EQ(CBlackJackClientTest::GatherStep(*client, 13, done), 1) << LastError();
    if (done) break;
    CMoveList& l = CBlackJackClientTest::PileList(*client);
    l.moves.First();
    const CMove3D* m = static_cast<CMove3D*>(l.moves.Get());
    moves.push_back({m->tracks[CMove3D::X].end, m->tracks[CMove3D::Z].end});
    t.FinishMoveList(m->target, &l);
  }
  EXPECT_EQ(done, 1);
  ASSERT_EQ(moves.size(), expected.size());
  for (size_t i = 0; i < moves.size(); i++) {
    EXPECT_DOUBLE_EQ(moves[i].x, expected[i].x) << i;
    EXPECT_DOUBLE_EQ(moves[i].z, expected[i].z) << i;
  }
  EXPECT_EQ(client->clearingMoves, 4);
  EXPECT_EQ(four.Stack(1)->GetNumCards() + four.Stack(2)->GetNumCards(), 0);
  EXPECT_EQ(client->GetClearingSeat(), 4);
}

// A free seat's button and a taken seat's picture share the seat's place above the table: in
// every pose each Seat button stands over its own seat's picture, clear of the others'.
TEST_F(BlackJackClientTest, EachSeatButtonStandsOverItsOwnSeatsPicture) {
  ASSERT_EQ(InitClient(), 1) << LastError();
  CDialog* strip = client->GetPanel()->GetDialog(CBlackJackClientTable::SEAT_STRIP);
  ASSERT_NE(strip, nullptr);
  for (XLONG pose = 0; pose < 5; pose++) {
    ASSERT_EQ(client->SetCameraPosition(pose), 1) << LastError();
    for (XLONG seat = 0; seat < 5; seat++) {
      SCOPED_TRACE("pose " + std::to_string(pose) + " Seat " + std::to_string(seat + 1));
      CControlBase* button = strip->GetCtrl(CBlackJackClientTable::ID_SEAT + seat);
      ASSERT_NE(button, nullptr);
      XLONG bx = 0, by = 0, bw = 0, bh = 0;
      button->GetPos(bx, by);
      button->GetSize(bw, bh);
      bx += strip->x;
      for (XLONG other = 0; other < 5; other++) {
        CControlBase* icon = client->GetDialog()->GetCtrl(CBlackJackClientTable::ID_ICON + other);
        ASSERT_NE(icon, nullptr);
        XLONG ix = 0, iy = 0, iw = 0, ih = 0;
        icon->GetPos(ix, iy);
        icon->GetSize(iw, ih);
        const bool over = bx < ix + iw && ix < bx + bw;
        EXPECT_EQ(over, other == seat) << "the picture of seat " << other + 1 << " at x " << ix;
        if (other == seat) {
          EXPECT_LE(ix, bx);
          EXPECT_GE(ix + iw, bx + bw);
        }
      }
    }
  }
}

TEST_F(BlackJackClientTest, EachHandsTotalStandsClearOfItsCardsAndOfTheTurnArrowInEveryPose) {
  ASSERT_EQ(InitClient(), 1) << LastError();
  const SBlackJackScene& sc = client->GetScene();
  CCamera3D& cam = client->GetCardTable().camera;
  struct SBox {
    XLONG l, t, r, b;
    bool Meets(const SBox& o) const { return l <= o.r && o.l <= r && t <= o.b && o.t <= b; }
  };
  for (XLONG pose = 0; pose < 5; pose++) {
    ASSERT_EQ(client->SetCameraPosition(pose), 1) << LastError();
    // A card at place k of hand p, whichever way it is turned: the box of its circle.
    auto card = [&](XLONG p, XLONG k) {
      const TPoint3D c = sc.Place(p, k);
      const XDOUBLE radius = std::hypot(sc.cardX, sc.cardY);
      SBox b{1 << 20, 1 << 20, -(1 << 20), -(1 << 20)};
      for (int a = 0; a < 16; a++) {
        XLONG x = 0, y = 0;
        xBlackJackProject(cam,
                          {c.x + radius * std::cos(a * M_PI / 8), sc.tableY,
                           c.z + radius * std::sin(a * M_PI / 8)},
                          x, y);
        b = {std::min(b.l, x), std::min(b.t, y), std::max(b.r, x), std::max(b.b, y)};
      }
      return b;
    };
    for (XLONG p = 0; p < SBlackJackScene::HANDS; p++) {
      if (p == SBlackJackScene::DEALER_HAND) continue;
      SCOPED_TRACE("pose " + std::to_string(pose) + " hand " + std::to_string(p));
      // The text's middle (the control is 90 x 18 and centres it): a total of up to "21/11".
      CControlBase* value = client->GetDialog()->GetCtrl(CBlackJackClientTable::ID_VALUE + p);
      ASSERT_NE(value, nullptr);
      XLONG x = 0, y = 0;
      value->GetPos(x, y);
      const SBox text{x + 45 - 24, y, x + 45 + 24, y + 17};
      // The hand's first five cards, and a split seat's other hand.
      const XLONG seat = p < 5 ? p : (p - 6) % 5;
      for (XLONG q : p < 5 ? std::vector<XLONG>{p} : std::vector<XLONG>{6 + seat, 11 + seat})
        for (XLONG k = 0; k < 5; k++) EXPECT_FALSE(text.Meets(card(q, k))) << "card " << k;
      // The arrow over the hand's first card.
      const XLONG place = p < 5 ? p : p < 11 ? p - 6 : p - 11 + 5;
      for (int end = 0; end < 2; end++) {
        const XDOUBLE* a = sc.arrowCoords + 6 * place + 3 * end;
        XLONG ax = 0, ay = 0;
        xBlackJackProject(cam, {a[0], a[1], a[2]}, ax, ay);
        EXPECT_FALSE(text.Meets({ax - 10, ay - 12, ax + 10, ay + 12})) << "arrow";
      }
    }
  }
}

// A group box's caption is never drawn: each group of the new table's dialog has its question
// drawn above it, and every choice of a group is as wide as the others.
TEST_F(BlackJackClientTest, TheOptionsDialogAsksAQuestionAboveEachGroupOfEquallyWideChoices) {
  ExpectAQuestionAboveEachGroup("Xrs/twentyone_options.xrs",
                                {{122, 114, "Who may sit at this table?", {112, 113}},
                                 {123, 118, "How much may each bet be?", {115, 116, 117}},
                                 {124, 119, "How long may the players decide?", {120, 121}}});
}
