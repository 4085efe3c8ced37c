// The 3D card table on a memory screen: the faces cut from the sheet, numbers that are no card
// shown face down, the stacks, shadows, and a camera moved through a card.
#include "corvex/tests/table/scene_fixture.h"

namespace {

// Counts the quads and shadows drawn on the screen.
class CCountingScreen : public CMemoryScreen {
public:
  XLONG DrawPolygonScreen(CRect*& drawn) override {
    quads++;
    return CMemoryScreen::DrawPolygonScreen(drawn);
  }
  XLONG DrawShadowPolygonScreen(CRect*& drawn) override {
    shadows++;
    return CMemoryScreen::DrawShadowPolygonScreen(drawn);
  }
  int quads = 0, shadows = 0;
};

bool Same(TRGBA a, TRGBA b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }

}  // namespace

class CardTable3DTest : public CardSceneTest {
protected:
  // A card of the given number in stack 0, standing 10 units before the camera, turned by
  // (0, turnY, 0), drawn once; the colour at the screen's centre.
  TRGBA DrawCard(CCardTable3D& table, XLONG card, XDOUBLE turnY) {
    CCardStack3D* stack = table.GetStack(0);
    stack->Clear();
    EXPECT_EQ(stack->AddCard(card), 1);
    CObject3D* object = stack->GetCard(stack->GetNumCards());
    object->SetPosition(0, 0, 10);
    object->SetRotation(0, turnY, 0);
    table.AddObject(object);
    screen->FillRect(0, 0, 800, 600, TRGBA(0, 0, 0));
    table.Render();
    return ReadColour(400, 300);
  }
};

TEST_F(CardTable3DTest, FacesComeFromTheSheetAndNoCardShowsTheBack) {
  CCardTable3D table;
  LoadCards(table);
  ASSERT_EQ(table.CreateStacks(2), 1);
  table.shadows = 0;
  // Turned away, the camera sees the back quad; turned round, the front.
  EXPECT_TRUE(Same(DrawCard(table, 5, 0), BackColour()));
  for (XLONG card : {0, 5, 12, 13, 27, 51}) {
    const TRGBA c = DrawCard(table, card, 180);
    EXPECT_TRUE(Same(c, FaceColour(card / 13, card % 13)))
        << card << ": " << int(c.red) << "," << int(c.green) << "," << int(c.blue);
  }
  for (XLONG card : {100, -1, 52, 99, 101, -2147483647 - 1, 2147483647})
    EXPECT_TRUE(Same(DrawCard(table, card, 180), BackColour())) << card;
  EXPECT_EQ(table.GetCardFace(0, -1), table.back);
  EXPECT_EQ(table.GetCardFace(4, 0), table.back);
  EXPECT_EQ(table.GetCardFace(3, 12), table.faces[51]);
}

TEST_F(CardTable3DTest, StacksAndTheirCards) {
  CCardTable3D table;
  LoadCards(table);
  ASSERT_EQ(table.CreateStacks(3), 1);
  EXPECT_EQ(table.GetStack(3), nullptr);
  EXPECT_EQ(table.GetStack(-1), nullptr);
  CCardStack3D* s = table.GetStack(1);
  EXPECT_EQ(s->GetLastCard(), -1);
  EXPECT_EQ(s->GetCardValue(0), -1);
  for (XLONG c : {7, 100, 44}) ASSERT_EQ(s->AddCard(c), 1);
  EXPECT_EQ(s->GetNumCards(), 3);
  EXPECT_EQ(s->GetCardValue(1), 7);
  EXPECT_EQ(s->GetCardValue(2), 100);
  EXPECT_EQ(s->GetCardValue(4), -1);
  EXPECT_EQ(s->GetCard(4), nullptr);
  EXPECT_EQ(s->GetLastCard(), 44);
  s->RemoveLastCard();
  EXPECT_EQ(s->GetLastCard(), 100);
  // Each card object holds the back quad, then the front.
  CObject3D* card = s->GetCard(1);
  ASSERT_EQ(card->polygons.GetNumNodes(), 2);
  card->polygons.First();
  EXPECT_EQ(static_cast<CPolygon3D*>(card->polygons.Get())->GetTexture(), table.back);
  card->polygons.Next();
  EXPECT_EQ(static_cast<CPolygon3D*>(card->polygons.Get())->GetTexture(), table.faces[7]);
  // Move lists by 0-based index; snapping puts a card at its list's end.
  EXPECT_EQ(s->GetMoveList(0), nullptr);
  CMoveList* list = s->AddMoveList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(s->GetMoveList(0), list);
  EXPECT_EQ(s->GetMoveList(1), nullptr);
  CMove3D deal;
  deal.SetFromObject(card, 12);
  deal.SetMoveX(-3, 0, 2.5, 0);
  list->Add(&deal);
  ASSERT_EQ(table.StartMoveList(card, list), 1);
  ASSERT_EQ(table.SnapStackCard(1, 1), 1);
  EXPECT_DOUBLE_EQ(card->position.x, 2.5);
  EXPECT_FALSE(table.IsMoving());
  EXPECT_EQ(table.SnapStackCard(1, 2), 0);  // no list for the second card
  s->Clear();
  EXPECT_EQ(s->GetNumCards(), 0);
  EXPECT_EQ(table.drawList.GetNumNodes(), 0);
}

TEST_F(CardTable3DTest, ChangedCardsGoIntoThePersistentLayerAndGrowTheirRect) {
  CCardTable3D table;
  LoadCards(table);
  table.CreateStacks(1);
  ASSERT_EQ(screen->SetPersistentMode(1), 1);
  CCardStack3D* s = table.GetStack(0);
  s->AddCard(3);
  CObject3D* card = s->GetCard(1);
  card->SetPosition(0, 0, 10);
  card->SetRotation(0, 180, 0);
  table.AddObject(card);
  for (XLONG k = 1; k <= 1; k++) {
    CLList& quads = card->polygons;
    for (quads.First(); quads.Exists(); quads.Next())
      static_cast<CPolygon3D*>(quads.Get())->changed = 1;
  }
  CRect r;
  EXPECT_EQ(s->GetClipRect(r), 0);
  table.Render();
  ASSERT_EQ(s->GetCardRect(1, r), 1);
  EXPECT_LT(r.left, 400);
  EXPECT_GT(r.right, 400);
  EXPECT_LT(r.top, 300);
  EXPECT_GT(r.bottom, 300);
  // The face lies in the persistent layer now.
  TRGBA p;
  screen->persistent->GetPixel(400, 300, &p);
  const TRGBA want = FaceColour(0, 3);
  EXPECT_NEAR(p.red, want.red, 1);
  EXPECT_NEAR(p.green, want.green, 1);
  EXPECT_NEAR(p.blue, want.blue, 1);
  // Drawn once: the flags are cleared.
  card->polygons.First();
  EXPECT_EQ(static_cast<CPolygon3D*>(card->polygons.Get())->changed, 0);
}

TEST_F(CardTable3DTest, ShadowsOnlyUnderTheLight) {
  auto counting = std::make_unique<CCountingScreen>();
  counting->GetVideoModes();
  ASSERT_EQ(counting->InitModeRez(800, 600, 24, -1), 1);
  CCountingScreen* cs = counting.get();
  screen = std::move(counting);
  glb->activeScreen = screen.get();
  CCardTable3D table;
  LoadCards(table);
  table.CreateStacks(1);
  CCardStack3D* s = table.GetStack(0);
  s->AddCard(9);
  CObject3D* card = s->GetCard(1);
  table.AddObject(card);
  // The camera above the table looking down; the card lying flat above the plane.
  table.GetCamera()->SetPosition(0, 30, -10);
  table.GetCamera()->SetRotation(-60, 0, 0);
  table.SetLight(0, 23, 4);
  card->SetRotation(90, 0, 0);
  const struct {
    double height;
    int shadows;
  } cases[] = {{11, 2}, {22.9, 2}, {23, 0}, {30, 0}};
  for (const auto& c : cases) {
    card->SetPosition(0, c.height, 6);
    cs->shadows = cs->quads = 0;
    table.Render();
    EXPECT_EQ(cs->shadows, c.shadows) << c.height;
    EXPECT_EQ(cs->quads, 2) << c.height;
  }
  // A card low over the plane darkens the screen somewhere beside itself.
  card->SetPosition(0, 11, 6);
  screen->FillRect(0, 0, 800, 600, TRGBA(200, 200, 200));
  table.shadows = 0;
  table.Render();
  const std::string plain = Snapshot();
  screen->FillRect(0, 0, 800, 600, TRGBA(200, 200, 200));
  table.shadows = 1;
  table.Render();
  EXPECT_NE(Snapshot(), plain);
  table.shadows = 0;
}

TEST_F(CardTable3DTest, CameraMovedThroughACardDrawsNothingBehindIt) {
  CCardTable3D table;
  LoadCards(table);
  table.CreateStacks(1);
  CCardStack3D* s = table.GetStack(0);
  s->AddCard(20);
  CObject3D* card = s->GetCard(1);
  card->SetPosition(0.3, -0.2, 10);
  card->SetRotation(10, 200, 5);
  table.AddObject(card);
  table.SetLight(0, 23, 4);
  int drawnFrames = 0;
  // From well before the card, through it, to well behind it, in small steps that land on
  // and around every corner's depth.
  for (double z = 0; z <= 20; z += 0.0625) {
    table.GetCamera()->SetPosition(0, 0, z);
    screen->FillRect(0, 0, 800, 600, TRGBA(0, 0, 0));
    table.Render();
    const std::string shot = Snapshot();
    const bool drew = shot.find_first_not_of('\0') != std::string::npos;
    if (z > 10.5) {
      EXPECT_FALSE(drew) << z;
    }
    drawnFrames += drew;
  }
  EXPECT_GT(drawnFrames, 100);
}

// The drawn kit as the build stages it (tools/tableart.cpp): faces of 72 x 100, chips of 36 x 14.
TEST_F(CardTable3DTest, StagedCardSheetAndChipStrip) {
  const std::string xrs = CORVEX_STAGE_DIR "/xrs/";
  CCardTable3D table;
  table.SetCardFaceSize(72, 100);
  ASSERT_EQ(table.LoadCardBitmaps((xrs + "cards.bmp").c_str(), (xrs + "cardback.bmp").c_str()), 1)
      << LastError();
  EXPECT_EQ(table.back->width, 72);
  EXPECT_EQ(table.back->height, 100);
  // Every face differs from every other and from the back.
  std::set<std::string> seen;
  for (CBitmap* face : table.faces) {
    ASSERT_NE(face, nullptr);
    seen.insert(std::string(reinterpret_cast<char*>(face->pixels), face->pitch * face->height));
  }
  seen.insert(std::string(reinterpret_cast<char*>(table.back->pixels),
                          table.back->pitch * table.back->height));
  EXPECT_EQ(seen.size(), 53u);
  // A face size beyond the sheet is refused.
  table.SetCardFaceSize(73, 100);
  EXPECT_EQ(table.LoadCardBitmaps((xrs + "cards.bmp").c_str(), (xrs + "cardback.bmp").c_str()), 0);
  EXPECT_EQ(LastError(), "CCardTable3D::LoadCardBitmaps: card sheet smaller than 13 x 4 faces");

  CBitmap strip;
  ASSERT_EQ(strip.Load((xrs + "chips.bmp").c_str(), 0), 1);
  EXPECT_EQ(strip.width, 5 * 37);
  EXPECT_EQ(strip.height, 14);
  // The cells' gaps and the chips' corners are the clear colour.
  for (XLONG x : {0, 36, 73, 184}) {
    TRGBA c;
    strip.GetPixel(x, 0, &c);
    EXPECT_TRUE(c.red == 0 && c.green == 255 && c.blue == 0) << x;
  }
}
