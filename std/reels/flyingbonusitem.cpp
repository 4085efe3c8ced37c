/*
 * Animates the bonus prize in one dialog control. Create reads the flight's points, timing and
 * closed-picture names from the data chunk. Start shows the closed picture and adds a timer of
 * tickMs, and each tick places the picture at the next point. After the last point, the open
 * picture is placed there and a pause timer runs before the scene is told 10597. The two timers
 * are told apart only by their intervals.
 */
#include "std/reels/flyingbonusitem.h"

#include <algorithm>

#include "std/main/dialogtext.h"
#include "std/reels/slotres.h"
#include "std/reels/slotscreen.h"

namespace {
// The open pictures by bonus id 1-4.
const char* const kOpen[CFlyingBonusItem::BONUS_IDS] = {
    "bonus_coin_open", "bonus_sack_open", "bonus_small_chest_open", "bonus_big_chest_open"};
}  // namespace

// The control is given no bitmap before scratch, the picture it was last told to draw, is deleted.
CFlyingBonusItem::~CFlyingBonusItem() {
  RemoveAllTimers();
  if (control) control->SetBitmap(nullptr, nullptr, nullptr, nullptr);
  delete scratch;
}

XLONG CFlyingBonusItem::Create(CResData* data, CSlotScreen* owner, CDialog* window) {
  scene = owner;
  dialog = window;
  res = data;
  if (!res || !res->EnterDataChunk())
    return xErrorTxt("CFlyingBonusItem::Create(), could not enter RES data chunk!");
  // Bonus_Fly_Info holds the point count, the tick interval, the number of rising points, the base
  // line's y and the pause; the -1 defaults make a missing count, tick or pause fail the check
  // below.
  XLONG info[5] = {-1, -1, -1, -1, -1};
  xSlotReadLongs(*res, "Bonus_Fly_Info", info, 5);
  const XLONG n = info[0];
  if (n <= 0 || n > 1000 || info[1] <= 0 || info[2] < 0 || info[4] < 0) {
    res->ExitDataChunk();
    return 0;
  }
  tickMs = info[1];
  rising = info[2];
  baseLine = info[3];
  pauseMs = info[4];
  // The list starts as -1 so that an unread coordinate is caught by the search below; a point
  // given as -1 is rejected the same way.
  points.assign(2 * n, -1);
  res->FirstItem();
  XLONG count = 0;
  if (!res->FindItem("Bonus_Fly_Cords") || !res->GetNumArrayItems(0, &count) || count != 2 * n ||
      !res->GetLongArray(0, points.data(), 2 * n)) {
    res->ExitDataChunk();
    dprintf("REELSCLIENT: Error: Could not get the framepositions list in flyingAnimation!\n");
    return 0;
  }
  if (std::find(points.begin(), points.end(), -1) != points.end()) {
    res->ExitDataChunk();
    dprintf("REELSCLIENT: ERROR: Error in receiving framepositions in flyingAnimation!\n");
    return 0;
  }
  res->FirstItem();
  if (!res->FindItem("Bonus_Fly_BitmapNames")) {
    res->ExitDataChunk();
    dprintf("REELSCLIENT: Error: Could not get the bitmapnames in flyingAnimation!\n");
    return 0;
  }
  for (XLONG i = 0; i < BONUS_IDS; i++) {
    const char* s = res->GetString(i);
    if (!s) {
      res->ExitDataChunk();
      dprintf("REELSCLIENT: Error: Could not get the bitmapnames in flyingAnimation!\n");
      return 0;
    }
    closedNames[i] = std::string(s).substr(0, 200);
  }
  res->ExitDataChunk();
  control = dialog ? dialog->GetCtrl(ID_ITEM) : nullptr;
  if (!control) return 0;
  control->SetState(CS_HIDDEN);
  return 1;
}

CBitmap* CFlyingBonusItem::GetClosed(XLONG id) const {
  // The names come in the order of bonus ids 2, 1, 3, 4.
  static const XLONG kSlot[BONUS_IDS] = {1, 0, 2, 3};
  // For example, id 1 reads kSlot[0] = 1, the second stored name.
  if (id < 1 || id > BONUS_IDS || !res) return nullptr;
  return res->GetBm(closedNames[kSlot[id - 1]].c_str());
}

CBitmap* CFlyingBonusItem::GetOpen(XLONG id) const {
  if (id < 1 || id > BONUS_IDS || !res) return nullptr;
  return res->GetBm(kOpen[id - 1]);
}

XLONG CFlyingBonusItem::Show(CBitmap* picture) {
  if (!picture) return 0;
  shown = picture;
  return 1;
}

XLONG CFlyingBonusItem::Start(XLONG id) {
  bonusId = id;
  // An id outside 1-4 keeps the pictures.
  if (CBitmap* b = GetClosed(id)) Show(b);
  index = 0;
  flying = 1;
  RemoveAllTimers();
  pauseTimer = 0;
  return AddTimer(static_cast<XULONG>(tickMs));
}

void CFlyingBonusItem::Place() {
  if (!shown || !control) return;
  const XLONG n = GetPoints();
  const XLONG i = std::clamp<XLONG>(index, 0, n - 1);
  const XLONG x = points[2 * i], y = points[2 * i + 1];
  // Only the picture's left half is drawn, so the left edge lies a quarter picture width left of
  // x, which centres that half on the point.
  const XLONG w = std::max<XLONG>(shown->width / 2, 1);
  XLONG h = shown->height;
  if (i < rising) h = std::clamp<XLONG>(shown->height / 2 + baseLine - y, 0, shown->height);
  if (h <= 0) {
    control->SetState(CS_HIDDEN);
    return;
  }
  // The item's left half is the picture; the cut keeps its top h rows.
  if (!scratch || scratch->width != w || scratch->height != h) {
    delete scratch;
    scratch = NewBitmapLike(shown, w, h);
    if (!scratch) return;
  }
  scratch->Blt(shown, 0, 0, 0, 0, w, h, 0, 0, 0);
  UncoverControl(control);
  control->SetPos(x - shown->width / 4, y - shown->height / 2);
  control->SetSize(w, h);
  ShowControlPicture(control, scratch);
  control->SetState(CS_NORMAL);
  if (dialog) dialog->Validate();
}

void CFlyingBonusItem::Hide() {
  RemoveAllTimers();
  flying = 0;
  pauseTimer = 0;
  if (control) control->SetState(CS_HIDDEN);
  if (dialog) dialog->Validate();
}

void CFlyingBonusItem::TimerHandler(XULONG interval) {
  if (pauseTimer && interval == pauseTimer) {
    RemoveTimer(pauseTimer);
    pauseTimer = 0;
    if (scene) scene->AnimFinishedCallback(10597);
    return;
  }
  if (!flying || interval != static_cast<XULONG>(tickMs)) return;
  const XLONG n = GetPoints();
  // Tick k places point k, so n points take n ticks and tick n + 1 ends the flight with index back
  // on the last point.
  if (index < n) {
    Place();
    index++;
    return;
  }
  index = n - 1;
  flying = 0;
  RemoveTimer(static_cast<XULONG>(tickMs));
  if (scene) {
    scene->StopSound(11, 1);
    scene->PlaySound(12, 0);
  }
  if (CBitmap* b = GetOpen(bonusId)) Show(b);
  Place();
  // A pause equal to tickMs becomes one more (40 and 40 give 41), and a pause of 0 becomes 1, so
  // the handler cannot take the pause for a tick.
  pauseTimer = static_cast<XULONG>(pauseMs == tickMs ? pauseMs + 1 : std::max<XLONG>(pauseMs, 1));
  AddTimer(pauseTimer);
}
