// The felt's picture in the persistent layer, made from the round's state: the cloth, the lit
// spots, the chip piles and every card lying still. What moves (a dealt card, the scanned hidden
// card, the gathering pile, flying chips) is drawn on the screen each frame over it, so nothing
// is wiped by hand and no piece of the round can be left on, or cut out of, the cloth.
#include <cstring>

#include "corvex/gfx/bitmap.h"
#include "corvex/gfx/screens/screen.h"
#include "std/blackjack/blackjackclient.h"
#include "std/table/cardstack3d.h"
#include "std/table/object3d.h"
#include "std/table/persistentareas.h"
#include "std/table/polygon3d.h"

void CBlackJackClientTable::ComposeFelt() {
  // Away from the table the layer holds its grey picture; showing the table composes it.
  if (activeFlag != 2) return;
  feltChanged = 0;
  DrawFelt();
}

XLONG CBlackJackClientTable::ComposeFeltInto(CBitmap& into) {
  CScreenBase* screen = glb ? glb->activeScreen : nullptr;
  if (!screen || !screen->persistent) return 0;
  const TPersistentAreas kept(*screen);
  CBitmap* layer = screen->persistent;
  screen->persistent = &into;
  DrawFelt();
  screen->persistent = layer;
  kept.Restore(*screen);
  return 1;
}

void CBlackJackClientTable::DrawFelt() {
  CScreenBase* screen = glb ? glb->activeScreen : nullptr;
  if (!screen || !background) return;
  screen->PushClip();
  screen->SetClip(0, 0, 799, 599);
  screen->DrawBitmapPersistent(background, 0, 0, 0, 0, 800, 600, 0, 0);
  spots.Relight(CRect(0, 0, 799, 599));
  // The piles as the camera sees them, seat 4 first, the insurance stakes and wins on their own
  // places in front of the bets. A hand's middle pile comes after its outer ones: a win laid
  // between a double's halves lies on their edges, not under them.
  static constexpr XLONG ORDER[11] = {0, 2, 1, 3, 5, 4, 6, 8, 7, 9, 10};
  for (XLONG pass = 0; pass < 2; pass++)
    for (XLONG s = SEATS - 1; s >= 0; s--)
      for (XLONG k = pass ? 9 : 0; k < (pass ? 11 : 9); k++) {
        const XLONG slot = ORDER[k];
        const XDOUBLE amount = PileAt(s, slot);
        if (!amount) continue;
        XLONG x, y;
        PilePoint(s, slot, x, y);
        pileDrawer.Draw(amount, x, y);
      }
  // The cards at rest, each hand from its first card up; the dealer's face-down card lies over
  // his first, and a turned one is his second card, drawn over the first so it reads.
  CScene3D still;
  still.noScreenDrawing = 1;
  still.polygonMode = cardTable.polygonMode;
  auto lay = [&](CObject3D* card) {
    if (!card || cardTable.objects.IsItemInList(card)) return;
    still.AddObject(card);
  };
  for (XLONG st = 0; st < cardTable.GetNumStacks(); st++) {
    CCardStack3D* stack = cardTable.GetStack(st);
    for (XLONG i = 1; i <= stack->GetNumCards(); i++) {
      lay(stack->GetCard(i));
      if (st == DEALER && i == 1 && hiddenDealt && !hiddenShown) lay(dummyCard);
    }
  }
  lay(pile);
  for (still.drawList.First(); still.drawList.Exists(); still.drawList.Next())
    static_cast<CPolygon3D*>(still.drawList.Get())->changed = 1;
  still.Render(screen, cardTable.camera, cardTable.light, cardTable.planeHeight);
  still.ClearDrawList();
  screen->PopClip();
}
