// The blackjack camera: its pose for each seat, the seat controls placed under it and the
// spotlight on the seat at play.
#include "std/blackjack/blackjackclient.h"
#include "std/main/dialogtext.h"
#include "std/table/polygon3d.h"
#include "std/table/tablepanel.h"

void CBlackJackClientTable::PlaceSeatControls() {
  const XLONG pose = cameraSeat;
  // A control that moves with the pose leaves its old place repainted from what lies beneath.
  auto place = [&](CDialog* d, XLONG id, const XLONG* xy) {
    if (CControlBase* c = d ? d->GetCtrl(id) : nullptr) MoveControl(c, xy[0], xy[1]);
  };
  for (XLONG s = 0; s < SEATS; s++) {
    const XLONG* icon = scene.playerIconCoords + (pose * SEATS + s) * 2;
    place(dialog, ID_ICON + s, icon);
    place(dialog, ID_BUBBLE + s, scene.thinkBubbleCoords + (pose * SEATS + s) * 2);
    const XLONG name[2] = {icon[0] + scene.nameTagOffset[0], icon[1] + scene.nameTagOffset[1]};
    const XLONG cash[2] = {icon[0] + scene.cashTagOffset[0], icon[1] + scene.cashTagOffset[1]};
    place(dialog, ID_NAME + s, name);
    place(dialog, ID_CASH + s, cash);
    // A free seat's button stands over where its picture shows, which moves with the pose.
    if (CControlBase* b = seatStrip ? seatStrip->GetCtrl(ID_SEAT + s) : nullptr) {
      XLONG sx = 0, sy = 0, bx = 0, by = 0, bw = 0, bh = 0;
      seatStrip->GetPos(sx, sy);
      b->GetPos(bx, by);
      b->GetSize(bw, bh);
      MoveControl(b, icon[0] + (scene.iconWidth - bw) / 2 - sx, by);
    }
    if (insuranceDialogs[s]) {
      const XLONG* w = scene.insuranceWindowCoords + (pose * SEATS + s) * 2;
      insuranceDialogs[s]->SetPos(w[0], w[1]);
    }
  }
  for (XLONG i = 0; i < 16; i++) {
    place(dialog, ID_VALUE + i, scene.cardValueCoords + (pose * 16 + i) * 2);
    totalSide[i] = -1;
  }
  place(dialog, ID_METER, scene.timeOutMeterPos + pose * 2);
  PlaceTotals();
}

XLONG CBlackJackClientTable::SetCameraPosition(XLONG seat) {
  if (seat < 0 || seat >= SEATS) return 0;
  ClientUnLoadBitmaps();
  const char* bg = ResFile(10300 + 2 * seat);
  const char* map = ResFile(10301 + 2 * seat);
  background = new CBitmap;
  areaMap = new CBitmap;
  if (!bg || !map || !background->Load(bg, 0) || !areaMap->Load(map, 0))
    return xErrorTxt("CBlackJackClientTable::SetCameraPosition: Couldn't load the table pictures");
  CScreenBase* screen = glb ? glb->activeScreen : nullptr;
  if (screen) screen->MakeScreenFormat(background, 0);
  cameraSeat = seat;
  scene.SetCamera(seat, cardTable.camera);
  PlaceSeatControls();
  // The arrow's places: the five seats, then their second hands.
  TPoint3D a[2 * SEATS], b[2 * SEATS], turn[2 * SEATS];
  for (XLONG i = 0; i < 2 * SEATS; i++) {
    const XDOUBLE* p = scene.arrowCoords + 6 * i;
    a[i] = {p[0], p[1], p[2]};
    b[i] = {p[3], p[4], p[5]};
    turn[i] = {scene.arrowRot[3 * i], scene.arrowRot[3 * i + 1], scene.arrowRot[3 * i + 2]};
  }
  arrow.SetSeatPositions(2 * SEATS, a, b, turn);
  if (!spots.Build(seat, background)) return 0;
  cardTable.SetBackground(background);
  return RebuildChips(1);
}

void CBlackJackClientTable::SpotOff() {
  if (!spotOn) return;
  spots.Off(spots.GetCurrentSeat());
  spotOn = 0;
  RebuildChips(1);
}

void CBlackJackClientTable::SpotOn(XLONG seat) {
  if (spotOn && spots.GetCurrentSeat() != seat) spots.Off(spots.GetCurrentSeat());
  spots.On(seat);
  spotOn = 1;
  RebuildChips(1);
}
