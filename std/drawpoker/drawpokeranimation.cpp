// The video-poker screen's sprite animations and digit counters.
#include <cstdio>

#include "corvex/core/error.h"
#include "corvex/core/memory.h"
#include "corvex/core/xstring.h"
#include "corvex/gfx/bitmap.h"
#include "corvex/gfx/sprite.h"
#include "corvex/gui/resdata.h"
#include "std/drawpoker/drawpokerscreen.h"

namespace drawpoker {

// Timers go before the sprite so that no tick reaches Show after the sprite is deleted; the
// animation owns the sprite that Create handed it.
CAnimation::~CAnimation() {
  RemoveAllTimers();
  delete sprite;
}

// Takes ownership of s. Frames and delay are raised to at least 1 so that frames - 1 is a valid
// last index and the timer gets a nonzero interval. The sprite stays inactive until Start; returns
// 1, or the recorded error for a null sprite.
XLONG CAnimation::Create(CSprite* s, XLONG frameCount, XLONG frameDelay, XLONG x, XLONG y,
                         XLONG dx, XLONG dy, XLONG kind) {
  if (!s) return xErrorTxt("CAnimation::Create(), got invalid sprite!");
  sprite = s;
  frames = frameCount > 0 ? frameCount : 1;
  delay = frameDelay > 0 ? frameDelay : 1;
  homeX = x;
  homeY = y;
  stepX = dx;
  stepY = dy;
  type = kind;
  sprite->ClearBaseFlag(CSprite::ACTIVE);
  return 1;
}

// The origin is the screen's offset; every frame is drawn at origin + home + frame * step, so
// moving the origin moves the whole path.
void CAnimation::Place(XLONG ox, XLONG oy) {
  originX = ox;
  originY = oy;
  Show(frame);
}

void CAnimation::SetX(XLONG x) {
  homeX = x;
  Show(frame);
}

// For example, originX 100, homeX 10, stepX 4 and frame 3 put the sprite at x = 100 + 10 + 12 =
// 122.
void CAnimation::Show(XLONG at) {
  if (!sprite) return;
  sprite->SetCurrentFrame(at);
  sprite->SetPosition(originX + homeX + at * stepX, originY + homeY + at * stepY);
}

// The start frame is clamped into 0..frames-1: with 5 frames, a from of 7 becomes 4. BACKWARD
// counts down, so a from of 0 means it begins at the last frame.
void CAnimation::Start(XLONG from, XLONG replaying) {
  if (!sprite) return;
  frame = from < 0 ? 0 : from >= frames ? frames - 1 : from;
  direction = type == BACKWARD ? -1 : 1;
  if (type == BACKWARD && from == 0) frame = frames - 1;
  // BACKWARD ends on frame 0 and ONCE on the last frame; every other type except PING_PONG also
  // shows frame 0. PING_PONG never ends, so it runs even during a replay.
  if (replaying && type != PING_PONG) {
    // A replay shows where the animation would end and reports at once.
    Show(type == ONCE ? frames - 1 : 0);
    sprite->ClearBaseFlag(CSprite::ACTIVE);
    running = 0;
    if (listener) listener->AnimationEvent(id);
    return;
  }
  Show(frame);
  sprite->SetBaseFlag(CSprite::ACTIVE);
  // Removing the timer first keeps one timer per animation when Start is called again while it
  // still runs.
  RemoveTimer(static_cast<XULONG>(delay));
  AddTimer(static_cast<XULONG>(delay));
  running = 1;
}

// Stop hides the sprite and reports nothing; only Finish tells the listener.
void CAnimation::Stop() {
  if (running) RemoveTimer(static_cast<XULONG>(delay));
  running = 0;
  if (sprite) sprite->ClearBaseFlag(CSprite::ACTIVE);
}

void CAnimation::Finish() {
  Stop();
  if (listener) listener->AnimationEvent(id);
}

// Each tick advances one frame. ONCE with 3 frames from 0 shows 1, then 2, and the third tick
// finishes. FORWARD_BACK climbs to the last frame, turns, and finishes when it is back at 0.
// AnimationFrame is reported only for frames shown, never on Finish.
void CAnimation::TimerHandler(XULONG) {
  if (!running) return;
  const XLONG last = frames - 1;
  switch (type) {
    case ONCE:
      if (frame >= last) return Finish();
      frame++;
      break;
    case BACKWARD:
      if (frame <= 0) return Finish();
      frame--;
      break;
    case FORWARD_BACK:
      if (direction > 0 && frame >= last) direction = -1;
      if (direction < 0 && frame <= 0) return Finish();
      frame += direction;
      break;
    // With 3 frames the frames run 0,1,2,1,0,1,… and the listener only ever gets AnimationFrame.
    default:  // forward and back for ever
      if (frame >= last) direction = -1;
      if (frame <= 0) direction = 1;
      frame += direction;
      break;
  }
  Show(frame);
  if (listener) listener->AnimationFrame(id, frame);
}

// ---- Counters ----

Counters::~Counters() { Free(); }

// Nulling frames lets Free run twice, once from Create and once from the destructor, without a
// second free.
void Counters::Free() {
  RemoveAllTimers();
  for (auto& row : sprites) {
    for (CSprite* s : row) delete s;
    row.clear();
  }
  if (frames) xFreeMem(frames, __FILE__, __LINE__);
  frames = nullptr;
}

// CounterInfo holds six longs: digit step, digit counts for bet, win and credits, the number of
// ping-limit pairs, and the timer interval. CountersPos holds x/y for win, credits and bet, the
// bitmap name at index 6, then digit width, height and a value at index 9. CounterPingLimits holds
// the (limit, step) pairs.
XLONG Counters::Create(CResData* res) {
  Free();
  XLONG info[6] = {};
  res->FirstItem();
  // If the item cannot be read as a long array, each of the six longs is read one at a time
  // instead.
  if (!res->FindItem("CounterInfo") || !res->GetLongArray(0, info, 6)) {
    res->FirstItem();
    bool ok = res->FindItem("CounterInfo");
    for (XLONG i = 0; ok && i < 6; i++) ok = res->GetLong(i, &info[i]);
    if (!ok) return xErrorTxt("REELSCLIENT: Error: Could get the info of the counters!\n");
  }
  digitStep = info[0];
  digits[BET] = info[1];
  digits[WIN] = info[2];
  digits[CREDITS] = info[3];
  const XLONG pairs = info[4];
  // The count-up timer needs an interval of at least 1.
  interval = info[5] > 0 ? info[5] : 1;
  for (XLONG c = 0; c < COUNT; c++)
    if (digits[c] < 1 || digits[c] > MAX_DIGITS)
      return xErrorTxt("REELSCLIENT: Error: Could get the info of the counters!\n");
  if (pairs < 1 || pairs > 64)
    return xErrorTxt("REELSCLIENT: Error: Could get the pinglimits of the counters!\n");

  res->FirstItem();
  XLONG at[6] = {}, shape[3] = {};
  char name[301] = {};
  bool ok = res->FindItem("CountersPos") != 0;
  // A coordinate of -1 counts as missing.
  for (XLONG i = 0; ok && i < 6; i++) ok = res->GetLong(i, &at[i]) && at[i] != -1;
  const char* bitmapName = ok ? res->GetString(6) : nullptr;
  if (bitmapName) xStrncpy(name, bitmapName, sizeof(name) - 1);
  for (XLONG i = 0; ok && i < 3; i++) ok = res->GetLong(7 + i, &shape[i]);
  if (!ok || !bitmapName) return xErrorTxt("REELSCLIENT: Error: Could get positions of the counters!\n");
  pos[WIN][0] = at[0], pos[WIN][1] = at[1];
  pos[CREDITS][0] = at[2], pos[CREDITS][1] = at[3];
  pos[BET][0] = at[4], pos[BET][1] = at[5];

  res->FirstItem();
  // A step must be positive, or a count-up would never reach its target.
  limits.assign(pairs, 0);
  steps.assign(pairs, 0);
  ok = res->FindItem("CounterPingLimits") != 0;
  for (XLONG i = 0; ok && i < pairs; i++)
    ok = res->GetLong(2 * i, &limits[i]) && res->GetLong(2 * i + 1, &steps[i]) && steps[i] > 0;
  if (!ok) return xErrorTxt("REELSCLIENT: Error: Could get the pinglimits of the counters!\n");

  sheet = res->GetBm(name);
  if (!sheet) return xErrorf("REELSCLIENT: Error: Could not get bitmap number %s!\n", name);
  const XLONG w = shape[0], h = shape[1];
  // Ten digits side by side, each wholly on the sheet.
  if (w < 1 || h < 1 || 10 * w > sheet->width || h > sheet->height)
    return xErrorf("REELSCLIENT: Error: Could not create sprite nr %d!\n", 0);
  // The table has eleven entries: ten digit offsets along the sheet's top row, then a {-1,-1} end
  // marker. With w 12, digit 7 lies at x 84.
  frames = static_cast<TPoint*>(xAllocMem(sizeof(TPoint) * 11, __FILE__, __LINE__));
  if (!frames) return xError(XERR_NOMEM);
  for (XLONG i = 0; i < 10; i++) frames[i] = TPoint{i * w, 0};
  frames[10] = TPoint{-1, -1};
  for (XLONG c = 0; c < COUNT; c++)
    for (XLONG i = 0; i < digits[c]; i++) {
      CSprite* s = new CSprite;
      // shape[2] is raised to at least 1 before it is passed on.
      if (!s->Create(sheet, frames, w, h, 900, 700, 0, shape[2] > 0 ? shape[2] : 1, 1)) {
        delete s;
        return xErrorf("REELSCLIENT: Error: Could not create sprite nr %d!\n", static_cast<int>(i));
      }
      // Digits start hidden; Draw decides which ones show.
      s->ClearBaseFlag(CSprite::ACTIVE);
      sprites[c].push_back(s);
    }
  return 1;
}

// Returns nullptr for any counter or digit index out of range.
CSprite* Counters::Digit(XLONG c, XLONG i) const {
  if (c < 0 || c >= COUNT || i < 0 || i >= static_cast<XLONG>(sprites[c].size())) return nullptr;
  return sprites[c][static_cast<size_t>(i)];
}

// Digit i of counter c lies at ox + pos[c][0] + i * digitStep, with digit 0 leftmost. Draw then
// applies the new position's visibility.
void Counters::Place(XLONG where, XLONG ox, XLONG oy) {
  position = where;
  for (XLONG c = 0; c < COUNT; c++)
    for (XLONG i = 0; i < static_cast<XLONG>(sprites[c].size()); i++)
      sprites[c][static_cast<size_t>(i)]->SetPosition(ox + pos[c][0] + i * digitStep,
                                                      oy + pos[c][1]);
  for (XLONG c = 0; c < COUNT; c++) Draw(c);
}

// Digits fill from the right. With 4 digits and 305, the display shows blank,3,0,5; the middle 0
// stays lit because value is still 30 at that point. A value of 10^n or more (12345 here) or a
// negative one shows all nines. The limit stops growing at 10^9.
void Counters::Draw(XLONG c) {
  // The middle window shows all three, the left the credits, the right the win.
  const bool visible = position == 3 || (position == 1 && c == CREDITS) ||
                       (position == 2 && c == WIN);
  const XLONG n = static_cast<XLONG>(sprites[c].size());
  XLONG limit = 1;
  for (XLONG i = 0; i < n && limit < 1000000000; i++) limit *= 10;
  const bool tooWide = shown[c] >= limit || shown[c] < 0;
  XLONG value = shown[c];
  for (XLONG i = n - 1; i >= 0; i--) {
    CSprite* s = sprites[c][static_cast<size_t>(i)];
    const XLONG digit = tooWide ? 9 : value % 10;
    // Leading zeros stay blank; a zero value shows one 0.
    const bool blank = !tooWide && value == 0 && i != n - 1;
    s->SetCurrentFrame(digit);
    if (visible && !blank)
      s->SetBaseFlag(CSprite::ACTIVE);
    else
      s->ClearBaseFlag(CSprite::ACTIVE);
    value /= 10;
  }
}

// Takes the step of the first pair whose limit is at least the difference; past every limit it
// takes the last step. With limits {10,100} and steps {1,5}, 50 gives 5 and 500 gives 5. With no
// pairs read it returns 1.
XLONG Counters::GetStep(XLONG difference) const {
  if (limits.empty()) return 1;
  for (size_t i = 0; i < limits.size(); i++)
    if (limits[i] >= difference) return steps[i];
  return steps.back();
}

// Bet and win are drawn at once, and any running count-up is cancelled. Credits count up by timer
// only when countUp is set and the credits rise; a fall always jumps. Always returns 1.
XLONG Counters::Set(XLONG bet, XLONG credits, XLONG won, XLONG countUp) {
  shown[BET] = bet;
  shown[WIN] = won;
  Draw(BET);
  Draw(WIN);
  if (counting) {
    RemoveTimer(static_cast<XULONG>(interval));
    counting = 0;
  }
  if (countUp && credits > shown[CREDITS]) {
    target = credits;
    step = GetStep(credits - shown[CREDITS]);
    counting = 1;
    AddTimer(static_cast<XULONG>(interval));
    return 1;
  }
  shown[CREDITS] = credits;
  Draw(CREDITS);
  return 1;
}

void Counters::TimerHandler(XULONG) {
  if (!counting) return;
  // The last tick lands exactly on the target: from 100 towards 112 in steps of 5 it shows 105,
  // 110, 112.
  shown[CREDITS] = target - shown[CREDITS] <= step ? target : shown[CREDITS] + step;
  Draw(CREDITS);
  if (tickSound) tickSound(tickData);
  if (shown[CREDITS] == target) {
    counting = 0;
    RemoveTimer(static_cast<XULONG>(interval));
    if (listener) listener->AnimationEvent(EVENT_COUNTED);
  }
}

}  // namespace drawpoker
