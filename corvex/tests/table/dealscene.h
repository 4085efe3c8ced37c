#pragma once
// The card tables' look on the active screen, from the staged kit: a felt in the persistent
// layer, ten cards dealt face down from a shoe along curved tracks, turned over on the way and
// laid out in an arc with their shadows, then a bet's chips sliding onto the felt and staying.
#include <cmath>
#include <string>

#include "corvex/testing.h"
#include "std/table/cardstack3d.h"
#include "std/table/cardtable3d.h"
#include "std/table/chipstack.h"
#include "std/table/move3d.h"
#include "std/table/object3d.h"

class CDealScene {
public:
  static constexpr XLONG CARDS = 10;
  static constexpr XLONG DEAL_FRAMES = 24, DEAL_GAP = 6;
  static constexpr XDOUBLE TABLE_Y = 10.3;  // cards rest a little above the shadow plane

  // Where card k comes to rest.
  static TPoint3D Spot(XLONG k) {
    return {-4.05 + 0.9 * k, TABLE_Y, 5.5 + 0.08 * (k - 4.5) * (k - 4.5)};
  }

  // Builds everything from `xrs` (the staged xrs/ folder, ending in "/"); 0 with the error set.
  XLONG Start(const std::string& xrs) {
    CScreenBase* screen = glb->activeScreen;
    if (!screen || !screen->SetPersistentMode(1)) return 0;
    Felt(screen);
    xInit3DView(36.4, 27.0);
    table.SetCardFaceSize(72, 100);
    table.SetCardSize(0.72, 1.0);
    if (!table.LoadCardBitmaps((xrs + "cards.bmp").c_str(), (xrs + "cardback.bmp").c_str()))
      return 0;
    table.GetCamera()->SetPosition(0, 22, -3);
    table.GetCamera()->SetRotation(-52, 0, 0);
    // The shadows are offsets from the light's x and z: a light over the origin puts them under
    // the cards.
    table.SetLight(0, 23, 0);
    if (!table.CreateStacks(1)) return 0;
    CCardStack3D* hand = table.GetStack(0);
    const TPoint3D shoe{6.5, 10.8, 12};
    for (XLONG k = 0; k < CARDS; k++) {
      if (!hand->AddCard(k * 5 + 3)) return 0;
      CObject3D* card = hand->GetCard(k + 1);
      card->SetPosition(shoe.x, shoe.y, shoe.z);
      card->SetRotation(90, 0, 0);  // face down
      CMoveList* list = hand->AddMoveList();
      if (!list) return 0;
      // Each card waits its turn in the shoe, then flies in an arc and lands face up.
      CMove3D* wait = new CMove3D;
      wait->SetFromObject(card, 1);
      wait->SetMoveX(shoe.x, shoe.x, 1 + k * DEAL_GAP);
      CMove3D* fly = new CMove3D;
      fly->SetFromObject(card, DEAL_FRAMES);
      const TPoint3D to = Spot(k);
      fly->SetMoveX(shoe.x, 0, to.x, 0);
      fly->SetMoveY(shoe.y, 0.05, to.y, 0.05);
      fly->SetMoveZ(shoe.z, -0.02, to.z, 0);
      fly->SetTurnX(90, 0, -90, 0);
      fly->SetTurnZ(0, 0, (k - 4.5) * 4, 0);
      moves[2 * k] = wait;
      moves[2 * k + 1] = fly;
      if (!list->Add(wait) || !list->Add(fly)) return 0;
      if (!table.StartMoveList(card, list)) return 0;
    }
    if (!chipStrip.Load((xrs + "chips.bmp").c_str(), 0) ||
        !screen->MakeScreenFormat(&chipStrip, 0))
      return 0;
    for (CChipStack& c : chips) {
      c.SetChipBitmap(&chipStrip);
      c.SetChipSize(36, 14);
    }
    return 1;
  }

  // One frame: the moves step, the cards and shadows are drawn, then the chips; the chips set
  // off once the last card has landed.
  void Frame() {
    table.StepMoves();
    table.Render();
    if (!table.IsMoving() && !chipsStarted) {
      chipsStarted = 1;
      chips[0].StartMove(1, 737, 300, 590, 330, 470);
      chips[1].StartMove(1, 12.5, 500, 590, 470, 470);
    }
    for (CChipStack& c : chips) c.Animate();
  }
  XLONG IsDone() const { return chipsStarted && chips[0].IsDone() && chips[1].IsDone(); }

  ~CDealScene() {
    for (CMove3D* m : moves) delete m;
  }

  CCardTable3D table;
  CMove3D* moves[2 * CARDS] = {};
  CBitmap chipStrip;
  CChipStack chips[2];
  XLONG chipsStarted = 0;

private:
  static void Felt(CScreenBase* screen) {
    CBitmap* p = screen->LockPersistentBitmap(0, 0, 0, 0);
    for (XLONG y = 0; y < p->height; y++)
      for (XLONG x = 0; x < p->width; x++) {
        const double d = std::hypot(x - p->width / 2.0, y - p->height * 0.45) / p->width;
        const TRGBA c(static_cast<XUBYTE>(30 - 20 * d), static_cast<XUBYTE>(120 - 70 * d),
                      static_cast<XUBYTE>(60 - 40 * d));
        p->PutPixel(x, y, &c);
      }
    screen->UnlockPersistentBitmap();
    screen->AddClearAreaPersistent(0, 0, p->width - 1, p->height - 1);
  }
};
