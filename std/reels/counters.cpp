/*
 * Draws three digit counters (credits, bet and win), each a row of consecutive dialog controls
 * showing digits cut from a sheet that holds ten digits side by side. Create reads the counter
 * info and the ping limits from the resource chunk and sizes the controls. Update draws the bet
 * and the win at once. Credits either jump to their new value or count up on a timer, in steps
 * chosen from the ping limits. When the count reaches its target, TimerHandler reports animation
 * 10590 to the scene.
 */
#include "std/reels/counters.h"

#include <cstring>
#include <new>

#include "std/main/dialogtext.h"
#include "std/reels/slotscreen.h"

// The controls' bitmaps are cleared before each scratch cell is deleted, so no control is left
// with a deleted cell.
CCounters::~CCounters() {
  RemoveAllTimers();
  for (TGroup& g : groups)
    for (size_t i = 0; i < g.controls.size(); i++) {
      g.controls[i]->SetBitmap(nullptr, nullptr, nullptr, nullptr);
      delete g.scratch[i];
    }
}

XLONG CCounters::Create(CResData* res, CSlotScreen* owner, CDialog* dialog) {
  scene = owner;
  if (!res || !res->EnterDataChunk()) {
    dprintf("REELSCLIENT: Error: Could not enter data chunk in Counters create!\n");
    return 0;
  }
  char name[201] = {};
  XLONG bet = -1, win = -1, credits = -1, pairs = -1;
  // Every value starts at -1, so any item that GetLong cannot read fails the sanity check below.
  interval = -1;
  res->FirstItem();
  const char* s = nullptr;
  const bool found = res->FindItem("CounterInfo") && (s = res->GetString(0)) != nullptr;
  if (found) {
    snprintf(name, sizeof name, "%s", s);
    res->GetLong(1, &bet);
    res->GetLong(2, &win);
    res->GetLong(3, &credits);
    res->GetLong(4, &pairs);
    res->GetLong(5, &interval);
  }
  // Counters wider than this would overlap the next counter's ids.
  const bool sane = bet > 0 && bet <= ID_WIN - ID_BET && win > 0 && win <= 5 && credits > 0 &&
                    credits <= ID_BET - ID_CREDITS && pairs > 0 && pairs <= 64 && interval > 0;
  if (!found || !sane) {
    res->ExitDataChunk();
    dprintf("REELSCLIENT: Error in Counters::Create: Error in receiving vars!\n");
    return xErrorTxt("REELSCLIENT: Error: Could not get resscript info on the counters!\n");
  }
  // The limits are pairs of (largest difference, step), in order.
  limits.assign(2 * pairs, 0);
  res->FirstItem();
  XLONG n = 0;
  // The array must hold exactly 2 * pairs values.
  if (!res->FindItem("CounterPingLimits") || !res->GetNumArrayItems(0, &n) || n != 2 * pairs ||
      !res->GetLongArray(0, limits.data(), 2 * pairs)) {
    res->ExitDataChunk();
    return xErrorTxt("REELSCLIENT: Error: Could get the pinglimits of the counters!\n");
  }
  res->ExitDataChunk();
  sheet = res->GetBm(name);
  // A width of at least 10 gives each digit at least one pixel; for example, a sheet 120 wide
  // gives 12-pixel digits.
  if (!sheet || sheet->width < 10)
    return xErrorTxt("REELSCLIENT: Error: Could not get pointer to counter bitmap!\n");
  digitWidth = sheet->width / 10;
  const XLONG first[3] = {ID_CREDITS, ID_BET, ID_WIN};
  const XLONG count[3] = {credits, bet, win};
  static const char* const kScratch[3] = {
      "REELSCLIENT: Error: Could not create credits scratch bitmaps!\n",
      "REELSCLIENT: Error: Could not create bet scratch bitmaps!\n",
      "REELSCLIENT: Error: Could not create win scratch bitmaps!\n"};
  for (XLONG g = 0; g < 3; g++)
    for (XLONG i = 0; i < count[g]; i++) {
      CControlBase* c = dialog ? dialog->GetCtrl(first[g] + i) : nullptr;
      if (!c) {
        char text[96];
        snprintf(text, sizeof text,
                 "REELSCLIENT: Error: Could not get control number %d in the CReels::Create!\n",
                 static_cast<int>(first[g] + i));
        return xErrorTxt(text);
      }
      CSheetCell* b = new (std::nothrow) CSheetCell;
      if (!b) return xErrorTxt(kScratch[g]);
      c->SetSize(digitWidth, sheet->height);
      groups[g].controls.push_back(c);
      groups[g].scratch.push_back(b);
      // -2 is neither a digit nor blank (-1), so the first Draw paints every control.
      groups[g].digits.push_back(-2);
    }
  for (TGroup& g : groups) Draw(g, 0);
  return 1;
}

XLONG CCounters::Draw(TGroup& group, XLONG value) {
  const XLONG n = static_cast<XLONG>(group.controls.size());
  XLONG top = 1;
  // `top` is 10 to the number of controls, but no more than 1e9. For example, 3 controls give
  // 1000, and 1234 then shows as 999.
  for (XLONG i = 0; i < n && top <= 100000000; i++) top *= 10;
  // A value that does not fit shows nines; a negative one shows nothing but a zero.
  if (value >= top) value = top - 1;
  if (value < 0) value = 0;
  for (XLONG i = n - 1, v = value; i >= 0; i--, v /= 10) {
    // The rightmost control holds the units; leading zeros stay blank.
    const XLONG digit = (v == 0 && i != n - 1) ? -1 : v % 10;
    if (group.digits[i] == digit) continue;
    group.digits[i] = digit;
    CControlBase* c = group.controls[i];
    if (digit < 0) {
      c->SetState(CS_HIDDEN);
      continue;
    }
    // A failed cell leaves the controls to its left undrawn and returns 0.
    if (!group.scratch[i]->Show(sheet, digit * digitWidth, 0, digitWidth, sheet->height)) return 0;
    ShowControlPicture(c, group.scratch[i]);
    c->SetState(CS_NORMAL);
  }
  return 1;
}

XLONG CCounters::DigitShown(XLONG counter, XLONG index) const {
  if (counter < 0 || counter > 2) return -1;
  const TGroup& g = groups[counter];
  if (index < 0 || index >= static_cast<XLONG>(g.digits.size())) return -1;
  return g.digits[index] < 0 ? -1 : g.digits[index];
}

XLONG CCounters::Update(XLONG bet, XLONG credits, XLONG win, XLONG immediate) {
  // Group 1 is the bet and group 2 the win; group 0, the credits, is handled below.
  if (!Draw(groups[1], bet) || !Draw(groups[2], win)) return 0;
  target = credits;
  // Credits jump without counting when asked to, when they fall, or while the scene is skipping.
  if (immediate || credits <= shown || (scene && scene->IsSkipping())) {
    RemoveAllTimers();
    counting = 0;
    shown = credits;
    return Draw(groups[0], credits);
  }
  const XLONG d = credits - shown;
  const size_t pairs = limits.size() / 2;
  // The first pair whose limit covers the difference gives the step, and the last pair's step
  // covers larger ones. For example, limits {10,1,100,5} with a difference of 50 give a step of 5.
  step = limits[2 * pairs - 1];
  for (size_t i = 0; i < pairs; i++)
    if (limits[2 * i] >= d) {
      step = limits[2 * i + 1];
      break;
    }
  if (step < 1) step = 1;
  // The timer is added only once; later updates only move the target and change the step.
  if (!counting) {
    counting = 1;
    return AddTimer(static_cast<XULONG>(interval));
  }
  return 1;
}

void CCounters::TimerHandler(XULONG) {
  if (!counting) return;
  if (scene) scene->PlaySound(7, 0);
  // For example, shown 90, target 100 and step 5 give 95, then 100.
  shown = target - shown <= step ? target : shown + step;
  Draw(groups[0], shown);
  if (shown >= target) {
    RemoveAllTimers();
    counting = 0;
    // 10590 is inside the range that the machine passes to EndOfShow.
    if (scene) scene->AnimFinishedCallback(10590);
  }
}

// Blank digits stay hidden even when the counters are shown.
void CCounters::SetVisible(XLONG on) {
  for (TGroup& g : groups)
    for (size_t i = 0; i < g.controls.size(); i++)
      g.controls[i]->SetState(on && g.digits[i] >= 0 ? CS_NORMAL : CS_HIDDEN);
}
