// The scene's set-up, its animation lists, sounds and place on the screen.
#include "std/reels/slotscreen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "std/reels/clientmachine.h"
#include "std/reels/slotres.h"
#include "std/table/tablesound.h"

namespace {

// The item's n longs; with `noMinusOne` a -1 counts as missing.
bool ReadLongs(CResData* res, const char* key, XLONG* out, XLONG n, bool noMinusOne) {
  // Any value of -1 among the n longs fails the read when noMinusOne is set, so an item written
  // with -1 counts as not set. On failure, `out` may already hold the values read before the miss.
  if (!xSlotReadLongs(*res, key, out, n)) return false;
  if (noMinusOne)
    for (XLONG i = 0; i < n; i++)
      if (out[i] == -1) return false;
  return true;
}

}  // namespace

CSlotScreen::CSlotScreen() = default;

// Every started animation is stopped and forgotten before anything is freed. DestroyFireworks then
// drops the run-time animations and their sheet.
CSlotScreen::~CSlotScreen() {
  for (CAnimation* a : started) a->Stop();
  started.clear();
  clawList.clear();
  DestroyFireworks();
  // While the mega-jackpot copy is on 10622, the animation gets its original sheet back before the
  // copy is deleted below.
  if (megaSaved) {
    if (CAnimation* a = GetAnimation(10622)) a->SetSheet(megaSaved);
    megaSaved = nullptr;
  }
  // The animations let go of their controls before the copy they may show is freed.
  animations.clear();
  delete megaCopy;
}

// The four pointers are kept, not owned; the destructor frees none of them. The scene is built in
// a fixed order, and a failed step returns xErrorTxt's result, keeping what was built so far.
// InitAnimations appends, so the ids from 10670 come before those from 10600 in `animations`.
XLONG CSlotScreen::Init(CResData* data, CClientMachine* owner, CDialog* window, CTableSound* set) {
  res = data;
  machine = owner;
  dialog = window;
  sound = set;
  if (!InitAnimations(res, 10670))
    return xErrorTxt("CSlotScreen::Init: Could not init animations!");
  if (!flyingItem.Create(res, this, dialog))
    return xErrorTxt("CSlotScreen::Init: Could not init the bonusFly var!");
  if (!paytable.Create(res, this, dialog))
    return xErrorTxt("CSlotScreen::Init: Could not create the paytable!");
  if (!InitAnimations(res, 10600))
    return xErrorTxt("CSlotScreen::Init: Could not init animations!");
  if (!SlotScreenInitVars(res))
    return xErrorTxt("CSlotScreen::Init: Could not receive vars for slotscreen!");
  if (!reels.Create(res, this, dialog)) {
    xErrorTxt("CSlotScreen::InitReels: Could not create the reels");
    return xErrorTxt("CSlotScreen::Init: Could not init the reels!");
  }
  if (!counters.Create(res, this, dialog)) {
    char text[96];
    snprintf(text, sizeof text,
             "CSlotScreen::Init: Could not init the counters in slotmachine %d!\n",
             static_cast<int>(machine ? machine->GetNumber() : 0));
    return xErrorTxt(text);
  }
  // Each bonus item's x as created becomes its home. ShowBonusItem puts the item back there, since
  // the claw drags items to the left. A missing item keeps 0.
  for (XLONG i = 0; i < 3; i++)
    if (CAnimation* a = GetAnimation(10670 + i)) itemHomeX[i] = a->GetHomeX();
  return 1;
}

// One animation is made per resource string, from id `first` upwards, stopping at the first id
// with no string. A run of ids must therefore have no gap, or the ids after the gap are never
// created. A failure returns at once, keeping the animations already pushed.
XLONG CSlotScreen::InitAnimations(CResData* data, XLONG first) {
  for (XLONG id = first;; id++) {
    const char* entry = data->GetResString(id);
    if (!entry) break;
    if (!data->EnterDataChunk())
      return xErrorTxt("CSlotScreen::Init: Could not enter data chunk in resdata!");
    char text[120];
    data->FirstItem();
    XLONG v[11] = {};
    const char* sheetName = nullptr;
    // FirstItem restarts the search at the chunk's top for each id. `ok` turns false at the first
    // missing value. The sheet name is copied to a local buffer, cut at 200 characters.
    bool ok = data->FindItem(entry) && (sheetName = data->GetString(0)) != nullptr;
    for (XLONG i = 0; ok && i < 11; i++) ok = data->GetLong(i + 1, &v[i]) != 0;
    char name[201] = {};
    if (ok) snprintf(name, sizeof name, "%s", sheetName);
    // The chunk is exited before the checks below, so both failure returns leave it closed.
    data->ExitDataChunk();
    if (!ok) {
      snprintf(text, sizeof text,
               "CSlotScreen::InitAnimations: Could not read animation nr %d info!\n",
               static_cast<int>(id));
      return xErrorTxt(text);
    }
    CBitmap* sheet = data->GetBm(name);
    if (!sheet) {
      snprintf(text, sizeof text, "CSlotScreen::InitAnimations: Could not get bitmap number %d!\n",
               static_cast<int>(id));
      return xErrorTxt(text);
    }
    // Non-positive frame size, per-row count or row count fail, as does a sheet too small for
    // them. For example, 40x30 frames, 5 per row and 2 rows need at least a 200x60 sheet. Create
    // takes rows and frames before delay, dx and dy, so the data order is reshuffled in the call.
    auto a = std::make_unique<CAnimation>();
    // x, y, frame width, frame height, per row, delay, dx, dy, rows, frames, control
    if (v[2] <= 0 || v[3] <= 0 || v[4] <= 0 || v[8] <= 0 || sheet->width < v[2] * v[4] ||
        sheet->height < v[3] * v[8] ||
        !a->Create(id, v[0], v[1], v[2], v[3], sheet, v[4], v[8], v[9], v[5], v[6], v[7], dialog,
                   v[10])) {
      snprintf(text, sizeof text,
               "CSlotScreen::InitAnimations: Could not create animation nr %d!\n",
               static_cast<int>(id));
      return xErrorTxt(text);
    }
    // The list owns the animation from here on, and GetAnimation searches this list first.
    animations.push_back(std::move(a));
  }
  return 1;
}

// The first item that is missing, or carries a -1 where noMinusOne is set, exits the chunk and
// returns that item's own message.
XLONG CSlotScreen::SlotScreenInitVars(CResData* data) {
  if (!data->EnterDataChunk())
    return xErrorTxt("CSlotScreen::SlotScreenInitVars(), uanble to enter res data chunk!");
  struct TKey {
    const char* key;
    XLONG* out;
    XLONG n;
    bool noMinusOne;
    const char* failure;
  };
  // Some entries fill the fields declared after the named one: PirateAnim_dY fills digStep and
  // digs, CashOutInfo fills coinX and deviation, and PirateDx fills glideStep, glideUnused and
  // extraDigs. Reordering those fields in TSlotSceneVars changes what each value means.
  const TKey keys[] = {
      {"Reel_Cords", vars.reels, 2, true,
       "CSlotScreen::SlotScreenInitVars(), could not recieve reels x and y!"},
      {"Paytable_cords", vars.paytable, 2, true,
       "CSlotScreen::SlotScreenInitVars(), could not recieve paytable x and y!"},
      {"Left_Slot_Pos", vars.offsets[POS_LEFT], 2, false,
       "CSlotScreen::SlotScreenInitVars(), couldn't find left screen cords"},
      {"Right_Slot_Pos", vars.offsets[POS_RIGHT], 2, false,
       "CSlotScreen::SlotScreenInitVars(), couldn't find right screen cords"},
      {"Middle_Slot_Pos", vars.offsets[POS_MIDDLE], 2, false,
       "CSlotScreen::SlotScreenInitVars(), couldn't find middle screen cords"},
      {"PirateAnim_dY", &vars.digStep, 2, false,
       "CSlotScreen::SlotScreenInitVars(), couldn't find delta Y/frame of the piratedig animation"},
      {"CashOutInfo", &vars.coinX, 2, false,
       "CSlotScreen::SlotScreenInitVars(), couldn't find the cashout animation X axis and "
       "maxdeviation!\n"},
      {"FlashNumTimes", &vars.flashTimes, 1, false,
       "CSlotScreen::SlotScreenInitVars(), couldn't find the number of times to flash the "
       "bonusitem!"},
      {"ClawCords", vars.claw, 8, false,
       "CSlotScreen::SlotScreenInitVars(), could not get temporary array of claw points!"},
      {"ClawClipRect", vars.clawClip, 4, true,
       "CSlotScreen::SlotScreenInitVars(), error in receiving cords for the claw cliparea rect!"},
      {"PirateDx", &vars.glideStep, 3, false,
       "CSlotScreen::SlotScreenInitVars(), could not get the pirates dX / frame!"},
      {"ParrotWalkInfo", vars.parrotWalk, 5, true,
       "CSlotScreen::SlotScreenInitVars(), error in receiving coords for the parrotwalks cliparea "
       "rect!"},
      {"SabreClipInfo", vars.sabreClip, 4, true,
       "CSlotScreen::SlotScreenInitVars(), error in receiving coords for the sabre cliparea rect!"},
      {"MegaJackpotTextPos", vars.megaText, 8, true,
       "CSlotScreen::SlotScreenInitVars(), error in receiving cords for MegaJackpot text!"},
      {"FireWorksInfo", vars.fireworks, 11, true,
       "CSlotScreen::SlotScreenInitVars(), unable to fins correct data on fireworks!"},
  };
  for (const TKey& k : keys)
    if (!ReadLongs(data, k.key, k.out, k.n, k.noMinusOne)) {
      data->ExitDataChunk();
      return xErrorTxt(k.failure);
    }
  if (!data->ExitDataChunk())
    return xErrorTxt("CSlotScreen::SlotScreenInitVars(), uanble to exit res data chunk!");
  // Steps of 0 would leave the pirate, the claw and the digs where they are for ever.
  vars.glideStep = std::max<XLONG>(vars.glideStep, 1);
  // parrotWalk[4] is the parrot's x step per walk frame in ParrotWalkEnd.
  vars.parrotWalk[4] = std::max<XLONG>(vars.parrotWalk[4], 1);
  // The dig, extra-dig and flash counts bound how often a show restarts. A FlashNumTimes of -3
  // becomes 0, so an item stops after its first run.
  vars.digs = std::clamp<XLONG>(vars.digs, 0, 1000);
  vars.extraDigs = std::clamp<XLONG>(vars.extraDigs, 0, 1000);
  vars.flashTimes = std::clamp<XLONG>(vars.flashTimes, 0, 1000);
  // With a deviation of 0, CashoutCoinEnd skips the random spread and every coin falls at coinX.
  vars.deviation = std::max<XLONG>(vars.deviation, 0);
  return 1;
}

// ---- Animation lists ----

CAnimation* CSlotScreen::GetAnimation(XLONG id) {
  // The search is linear, load-time animations before run-time ones, and the first match wins. It
  // returns null for an unknown id.
  for (auto& a : animations)
    if (a->GetId() == id) return a.get();
  for (auto& a : extra)
    if (a->GetId() == id) return a.get();
  return nullptr;
}

std::vector<XLONG> CSlotScreen::StartedIds() const {
  std::vector<XLONG> ids;
  for (CAnimation* a : started) ids.push_back(a->GetId());
  return ids;
}

// The animation is moved to the end of `started`, so a restart is never listed twice. It is shown
// here only while the window has a position, and Replace shows or hides it later. It returns
// Start's result, or xErrorTxt's result for an unknown id.
XLONG CSlotScreen::StartAnimation(XLONG id, XLONG mode) {
  CAnimation* a = GetAnimation(id);
  if (!a) return xErrorTxt("CSlotScreen::StartAnimation: animation not found in StartAnimation!");
  started.erase(std::remove(started.begin(), started.end(), a), started.end());
  started.push_back(a);
  a->ShowFrame(0);
  if (position != POS_OFF) a->Show();
  if (id == 10609) {
    HideStop(10617);
    HideStop(10618);
  }
  return a->Start(this, -1, -1, mode);
}

// An id of -1 stops every started animation. Unlike HideStop, a single stop leaves the animation
// visible, and an id that is not started is an error.
XLONG CSlotScreen::StopAnimation(XLONG id) {
  char text[96];
  if (id == -1) {
    for (CAnimation* a : started) a->Stop();
    started.clear();
    return 1;
  }
  CAnimation* a = GetAnimation(id);
  if (!a) {
    snprintf(text, sizeof text, "CSlotScreen::StopAnimation: Animation %d not found",
             static_cast<int>(id));
    return xErrorTxt(text);
  }
  auto it = std::find(started.begin(), started.end(), a);
  if (it == started.end()) {
    snprintf(text, sizeof text, "CSlotScreen::StopAnimation: Animation %d not in started list!",
             static_cast<int>(id));
    return xErrorTxt(text);
  }
  a->Stop();
  started.erase(it);
  return 1;
}

// An unknown id also gives 0 after logging, the same as a known animation that is not started.
XLONG CSlotScreen::IsAnimationStarted(XLONG id) {
  CAnimation* a = GetAnimation(id);
  if (!a) {
    char text[80];
    snprintf(text, sizeof text, "CSlotScreen::IsAnimationStarted: Anim not found, number %ld",
             static_cast<long>(id));
    xErrorTxt(text);
    return 0;
  }
  return std::find(started.begin(), started.end(), a) != started.end();
}

// The animation stays in `started`, so the next Replace shows it again while the window is on.
XLONG CSlotScreen::HideAnimation(XLONG id) {
  CAnimation* a = GetAnimation(id);
  if (!a) {
    char text[80];
    snprintf(text, sizeof text, "CSlotScreen::HideAnimation(), animation %d not found!\n",
             static_cast<int>(id));
    return xErrorTxt(text);
  }
  a->Hide();
  return 1;
}

// Unknown or never-started ids are silently accepted; the animation is hidden, stopped and dropped
// from `started`.
void CSlotScreen::HideStop(XLONG id) {
  CAnimation* a = GetAnimation(id);
  if (!a) return;
  a->Hide();
  a->Stop();
  started.erase(std::remove(started.begin(), started.end(), a), started.end());
}

// ---- Sounds ----

XLONG CSlotScreen::PlaySound(XLONG index, XLONG loop) {
  // The index is recorded even with no sound set or a failing play, so `played` lists requests,
  // not sounds heard.
  played.push_back(index);
  return sound && sound->Play(index, loop) ? 1 : 0;
}

XLONG CSlotScreen::SoundPlaying(XLONG index) { return sound ? sound->IsPlaying(index) : 0; }

void CSlotScreen::StopSound(XLONG index, XLONG all) {
  if (!sound) return;
  // A sample may play more than once at a time; `all` stops every play of it.
  for (int guard = 0; guard < 64 && sound->IsPlaying(index); guard++) {
    sound->Stop(index);
    if (!all) break;
  }
}

void CSlotScreen::RestartSound(XLONG index, XLONG loop, XLONG all) {
  if (SoundPlaying(index)) StopSound(index, all);
  PlaySound(index, loop);
}

// ---- Place ----

XLONG CSlotScreen::UpDatePosOnScreen(XLONG where, CDialog* window) {
  // With a null window, both the dialog and the position keep their old values. The position is
  // clamped, so 7 becomes POS_MIDDLE and -2 becomes POS_OFF. Nothing is redrawn until Replace.
  if (!window) return xErrorTxt("CSlotScreen::UpDatePosOnScreen: Dlg in is NULL");
  dialog = window;
  position = std::clamp<XLONG>(where, POS_OFF, POS_MIDDLE);
  return 1;
}

// The window's position is applied to the started animations, reels, pay-table and counters.
// Handle 10602 shows at its home only in the middle; elsewhere it is hidden along with 10605.
void CSlotScreen::Replace() {
  const bool on = position != POS_OFF;
  for (CAnimation* a : started) on ? a->Show() : a->Hide();
  reels.SetVisible(on);
  paytable.SetVisible(on);
  counters.SetVisible(on);
  if (CAnimation* handle = GetAnimation(10602)) {
    if (position == POS_MIDDLE) {
      handle->SetPosition(handle->GetHomeX(), handle->GetHomeY());
      handle->Show();
    } else {
      handle->Hide();
      HideAnimation(10605);
    }
  }
  // A neighbour's machine has its handle as the viewed one has: at rest beside it on either side.
  if (CAnimation* other = GetAnimation(10621)) {
    if (position == POS_LEFT || position == POS_RIGHT) {
      other->SetPosition(other->GetHomeX(), other->GetHomeY());
      other->Show();
    } else {
      other->Hide();
    }
  }
  // Run-time animations are hidden when the window is off. When it is on, only those already
  // hidden are hidden again.
  for (auto& a : extra)
    if (!on || !a->IsShown()) a->Hide();
}

// Both give 0 when there is no machine.
XLONG CSlotScreen::LocalSeat() const { return machine && machine->IsActive(); }
XLONG CSlotScreen::SeatTaken() const { return machine && machine->IsSeatTaken(); }

XLONG CSlotScreen::IsBusy() { return reels.IsBusy(); }

// Reels 0 to 2 map to animations 10670 to 10672.
XLONG CSlotScreen::IsBonusItemShown(XLONG reel) {
  CAnimation* a = GetAnimation(10670 + reel);
  return a && a->IsShown();
}
