// One video-poker machine's drawing in a machine window: positions, lamps, the win flash, the
// logos, the cash-out's coin drops and the animations read from the script.
#include "std/drawpoker/drawpokerscreen.h"

#include <cstdio>

#include "corvex/core/error.h"
#include "corvex/core/memory.h"
#include "corvex/core/xstring.h"
#include "corvex/core/random.h"
#include "corvex/gfx/bitmap.h"
#include "corvex/gfx/sprite.h"
#include "corvex/gui/resdata.h"
#include "std/table/tablesound.h"

using drawpoker::CAnimation;

namespace {

// Lamps by window: 0 left, 1 right, 2 middle (the position less one).
constexpr XLONG kColumn[3][5] = {{321, 322, 323, 324, 325}, {328, 329, 0, 0, 0},
                                 {301, 302, 303, 304, 305}};
constexpr XLONG kRowFirst[3] = {0, 331, 311};
// Hold marks of cards 1-5 (0: the window shows none).
constexpr XLONG kHold[3][5] = {{0, 0, 169, 168, 167}, {172, 171, 170, 0, 0},
                               {162, 163, 164, 165, 166}};
constexpr XLONG kCreditLamp[3] = {352, 353, 351};
constexpr XLONG kLogo[3][2] = {{343, 344}, {345, 346}, {341, 342}};
constexpr XLONG kIdleLamp = 187;
constexpr XLONG kLogoPhases = 4;

}  // namespace

// The counters and cards get this screen as listener and owner. Count-up ticks are routed through
// CountTick, so they go through PlaySound like every other sound and stay silent during a replay.
CDrawpokerScreen::CDrawpokerScreen(drawpoker::CScreenHost* host, CTableSound* sound)
    : host(host), sound(sound), counters(this), cards(this) {
  counters.SetTickSound(&CountTick, this);
}

// Timers are removed before the animations are stopped and deleted. The screen owns every
// animation in its list, including those built before a failed InitAnimations.
CDrawpokerScreen::~CDrawpokerScreen() {
  RemoveAllTimers();
  for (CAnimation* a : animations) {
    a->Stop();
    delete a;
  }
}

// Static trampoline for the counters' plain function pointer; the void* is the screen registered
// in the constructor.
void CDrawpokerScreen::CountTick(void* screen) {
  static_cast<CDrawpokerScreen*>(screen)->PlaySound(SOUND_COUNT);
}

// Without a host the screen never counts as replaying and has no card background.
XLONG CDrawpokerScreen::IsReplaying() { return host ? host->IsReplaying() : 0; }
CBitmap* CDrawpokerScreen::CardsBackground() { return host ? host->Background() : nullptr; }

// No sound plays without a sound object or while replaying.
void CDrawpokerScreen::PlaySound(XLONG index) {
  if (sound && !IsReplaying()) sound->Play(index, 0);
}

// Looks up the origin by the current position; the hidden entry holds HIDDEN_X and HIDDEN_Y.
XLONG CDrawpokerScreen::OriginX() const { return slotPos[position][0]; }
XLONG CDrawpokerScreen::OriginY() const { return slotPos[position][1]; }

// Reads the three window origins, the cash-out axis and spread, and the win-flash and logo delays
// from the entered Data chunk. Every lookup is preceded by FirstItem. The first missing or
// unreadable value returns through xErrorTxt, and any origins already read are kept.
XLONG CDrawpokerScreen::InitVars(CResData* res) {
  struct SPos {
    const char* key;
    XLONG index;
    const char* text;
  };
  static const SPos kPos[] = {{"Left_Slot_Pos", POS_LEFT, "Couldn't find left screen cords"},
                              {"Right_Slot_Pos", POS_RIGHT, "Couldn't find right screen cords"},
                              {"Middle_Slot_Pos", POS_MIDDLE, "Couldn't find middle screen cords"}};
  for (const SPos& p : kPos) {
    res->FirstItem();
    if (!res->FindItem(p.key) || !res->GetLong(0, &slotPos[p.index][0]) ||
        !res->GetLong(1, &slotPos[p.index][1]))
      return xErrorTxt(p.text);
  }
  slotPos[POS_HIDDEN][0] = HIDDEN_X;
  slotPos[POS_HIDDEN][1] = HIDDEN_Y;
  res->FirstItem();
  if (!res->FindItem("CashOutInfo") || !res->GetLong(0, &cashOutAxis) ||
      !res->GetLong(1, &cashOutDeviation))
    return xErrorTxt("Couldn't find CashOutInfo");
  // The spread is kept at one or more, so the coin scatter in AnimationFrame always has a range to
  // draw from.
  if (cashOutDeviation < 1) cashOutDeviation = 1;
  res->FirstItem();
  // A delay below 1 counts as missing. flashDelay and logoDelay become timer intervals, and
  // TimerHandler tells those timers apart only by their values.
  if (!res->FindItem("WinIDFlashDelay") || !res->GetLong(0, &flashDelay) || flashDelay < 1)
    return xErrorTxt("Couldn't find WinIDFlashDelay");
  res->FirstItem();
  if (!res->FindItem("LogoDelay") || !res->GetLong(0, &logoDelay) || logoDelay < 1)
    return xErrorTxt("Couldn't find LogoDelay");
  return 1;
}

// Builds one animation per consecutive resource string id from ANIM_COIN1 on, stopping at the
// first id with no string. Field 0 of each item names the strip bitmap. Fields 1-9 hold home x,
// home y, frame width and height, frames per row, delay, step x, step y and row count. On any
// failure the method returns an error, and the animations already pushed stay in the list.
XLONG CDrawpokerScreen::InitAnimations(CResData* res) {
  // The items are named by the strings 10600, 10601, ... up to the first number without one.
  for (XLONG id = ANIM_COIN1;; id++) {
    const char* item = res->GetResString(id);
    if (!item) break;
    res->FirstItem();
    XLONG v[9] = {};
    bool ok = res->FindItem(item) != 0;
    const char* strip = ok ? res->GetString(0) : nullptr;
    for (XLONG i = 0; ok && i < 9; i++) ok = res->GetLong(1 + i, &v[i]);
    if (!ok || !strip)
      return xErrorf("REELSCLIENT: Error: Could not read animation nr %d info!\n",
                     static_cast<int>(id));
    // The name is copied into a zeroed 201-byte buffer with at most 200 characters, so it always
    // ends in a terminator.
    char name[201] = {};
    xStrncpy(name, strip, sizeof(name) - 1);
    CBitmap* bitmap = res->GetBm(name);
    if (!bitmap) return xErrorf("REELSCLIENT: Error: Could not get bitmap number %s!\n", name);
    const XLONG x = v[0], y = v[1], w = v[2], h = v[3], perRow = v[4], delay = v[5];
    const XLONG rows = v[8];
    // Every frame lies wholly on the strip.
    if (w < 1 || h < 1 || perRow < 1 || rows < 1 || perRow > 256 || rows > 256 ||
        perRow * w > bitmap->width || rows * h > bitmap->height)
      return xErrorf("REELSCLIENT: Error: Could not create sprite nr %d!\n", static_cast<int>(id));
    // The checks above cap this at 256 × 256 = 65536 frames.
    const XLONG count = rows * perRow;
    TPoint* frames = nullptr;
    // A single-row strip passes no frame table. Several rows get the frames' top-left corners in
    // row-major order, ended by (-1,-1). For example, with 3 per row, w 40 and h 30, frame 4 is at
    // (40,30).
    if (rows > 1) {
      frames = static_cast<TPoint*>(xAllocMem(sizeof(TPoint) * (count + 1), __FILE__, __LINE__));
      if (!frames) return xErrorTxt("REELSCLIENT: Error: Could not create new sprite object!");
      for (XLONG r = 0; r < rows; r++)
        for (XLONG c = 0; c < perRow; c++) frames[r * perRow + c] = TPoint{c * w, r * h};
      frames[count] = TPoint{-1, -1};
    }
    CSprite* sprite = new CSprite;
    const XLONG made = sprite->Create(bitmap, frames, w, h, HIDDEN_X, HIDDEN_Y, 0, delay, 1);
    if (frames) xFreeMem(frames, __FILE__, __LINE__);
    // Only when the sprite fails is it deleted here; on success it goes to the animation, which
    // takes ownership.
    if (!made) {
      delete sprite;
      return xErrorf("REELSCLIENT: Error: Could not create sprite nr %d!\n", static_cast<int>(id));
    }
    CAnimation* a = new CAnimation(this, id);
    // Each animation is made to play ONCE over the strip's full frame count.
    if (!a->Create(sprite, count, delay, x, y, v[6], v[7], CAnimation::ONCE)) {
      delete a;
      return xErrorf("REELSCLIENT: Error: Could not create animation nr %d!\n",
                     static_cast<int>(id));
    }
    animations.push_back(a);
  }
  return 1;
}

// Saves the current error text into loadFailure before xErrorTxt replaces it with the screen's
// message, or saves an empty string if there is no error object or text. Returns whatever
// xErrorTxt returns.
XLONG CDrawpokerScreen::Fail(const char* text) {
  // The loader's own reason stays readable behind the screen's text.
  CErrorBase* e = xGetErrorObject();
  xStrncpy(loadFailure, e && e->GetError(nullptr) ? e->GetError(nullptr) : "",
           sizeof(loadFailure) - 1);
  return xErrorTxt(text);
}

// Vars, counters and animations are read inside the Data chunk. The chunk is exited on every path
// after a successful EnterDataChunk. Cards and HoldBitmap are looked up after it is left.
XLONG CDrawpokerScreen::Init(CResData* res) {
  if (!res || !res->EnterDataChunk()) return Fail("CDrawpokerScreen::Init(), unable to init vars!");
  XLONG ok = InitVars(res);
  if (!ok) {
    res->ExitDataChunk();
    return Fail("CDrawpokerScreen::Init(), unable to init vars!");
  }
  if (!counters.Create(res)) {
    res->ExitDataChunk();
    return Fail("CDrawpokerScreen::Init(), unable to init counters!");
  }
  ok = InitAnimations(res);
  res->ExitDataChunk();
  if (!ok) return Fail("CDrawpokerScreen::Init(), unable to init animations!");
  if (!cards.Create(res)) return Fail("CDrawpokerScreen::Init(), unable to init cards!");
  if (!res->GetBm("HoldBitmap")) return Fail("CDrawpokerScreen::Init(), unable to init bitmaps!");
  return 1;
}

// Linear search that returns the first animation with the id, or null.
CAnimation* CDrawpokerScreen::Animation(XLONG id) {
  for (CAnimation* a : animations)
    if (a->GetId() == id) return a;
  return nullptr;
}

// Control 0 is the tables' "no lamp" entry and is skipped.
void CDrawpokerScreen::Lamp(XLONG control, XLONG on) {
  if (control && host) host->SetControlAppearance(control, on);
}

// Lights only the lamp of betColumn. With betColumn 0 or on 0, every column lamp goes out. The
// right window's entries 3-5 are 0, so they are skipped.
void CDrawpokerScreen::ColumnLamps(XLONG on) {
  if (position == POS_HIDDEN) return;
  for (XLONG b = 1; b <= 5; b++) Lamp(kColumn[position - 1][b - 1], on && b == betColumn);
}

// Rows run 1 to 9, and with on set only `row` is lit, so row 0 clears all of them. For example,
// middle-window row 3 is control 311+2 = 313. The left window has no row lamps.
void CDrawpokerScreen::RowLamps(XLONG row, XLONG on) {
  if (position == POS_HIDDEN || !kRowFirst[position - 1]) return;
  for (XLONG r = 1; r <= 9; r++) Lamp(kRowFirst[position - 1] + r - 1, on && r == row);
}

// Out-of-range positions are treated as hidden.
void CDrawpokerScreen::SetPosition(XLONG where) {
  if (where < POS_HIDDEN || where > POS_MIDDLE) where = POS_HIDDEN;
  // The lamps of the window left behind go out.
  if (position != POS_HIDDEN && position != where) {
    ColumnLamps(0);
    RowLamps(0, 0);
    for (XLONG c = 0; c < 5; c++) Lamp(kHold[position - 1][c], 0);
    Lamp(kCreditLamp[position - 1], 0);
    LogoLamps(0);
    if (position == POS_MIDDLE) Lamp(kIdleLamp, 0);
  }
  position = where;
  // Counters, animations and cards follow the new origin. The logo lamps stay dark until the next
  // logo timer tick. Redraw relights the column, credit, hold and idle lamps, but not a flashing
  // win row.
  counters.Place(position, OriginX(), OriginY());
  for (CAnimation* a : animations) a->Place(OriginX(), OriginY());
  cards.SetPosition(position);
  LogoLamps(0);
  Redraw();
}

void CDrawpokerScreen::Redraw() {
  ColumnLamps(1);
  UpdateCreditLamp();
  ShowHoldMarks(holdMarks);
  if (position == POS_MIDDLE) Lamp(kIdleLamp, idleLamp);
  cards.RedrawFaces();
}

// When all five cards are backs (-1), the stored hold marks go to the cards as flags, with bit 4
// for card 0. For example, holdMarks 18 (10010) gives {1,0,0,1,0}.
XLONG CDrawpokerScreen::ShowCards(const XLONG shown[5], XLONG animate, XLONG setFaces) {
  bool backs = true;
  for (XLONG c = 0; c < 5; c++) backs = backs && shown[c] == -1;
  if (backs) {
    XLONG flags[5];
    for (XLONG c = 0; c < 5; c++) flags[c] = (holdMarks >> (4 - c)) & 1;
    cards.SetHoldFlags(flags);
  }
  // The marks stay with the held cards until the machine has shown the drawn hand.
  return cards.ShowCards(shown, animate, setFaces);
}

// Masked to five bits and stored even while hidden, so a later Redraw shows the marks in the new
// window.
void CDrawpokerScreen::ShowHoldMarks(XLONG flags) {
  holdMarks = flags & 31;
  if (position == POS_HIDDEN) return;
  for (XLONG c = 0; c < 5; c++) Lamp(kHold[position - 1][c], (holdMarks >> (4 - c)) & 1);
}

// Only the local machine toggles a mark, flipping bit 16>>card. Card 2, for example, flips 4.
void CDrawpokerScreen::ToggleHoldMark(XLONG card) {
  if (card < 0 || card > 4 || !host || !host->IsLocalMachine()) return;
  ShowHoldMarks(holdMarks ^ (16 >> card));
}

// Bets outside 1-5 clear the column.
void CDrawpokerScreen::SetBetColumn(XLONG bet) {
  betColumn = bet >= 1 && bet <= 5 ? bet : 0;
  ColumnLamps(1);
}

// The timer is removed by its interval, and only if ShowWin managed to add it.
void CDrawpokerScreen::StopWinFlash() {
  if (flashOn) RemoveTimer(static_cast<XULONG>(flashDelay));
  flashOn = 0;
  rowLit = 0;
  RowLamps(0, 0);
}

// Win ids 2-10 light rows 1-9. Any other id is still stored (GetWinRow reports it) but leaves the
// flash stopped.
void CDrawpokerScreen::ShowWin(XLONG id) {
  StopWinFlash();
  winId = id;
  if (id < 2 || id > 10) return;
  // Two ticks on, one off, over and over.
  flashTick = 0;
  rowLit = 1;
  RowLamps(id - 1, 1);
  // If AddTimer fails, the row stays lit without flashing and flashOn stays 0.
  if (AddTimer(static_cast<XULONG>(flashDelay))) flashOn = 1;
}

void CDrawpokerScreen::SetIdleLamp(XLONG on) {
  idleLamp = on;
  if (position == POS_MIDDLE) Lamp(kIdleLamp, on);
}

// Lit when credits plus bet, as last passed to SetCounters or SetLampCredits, are below one.
void CDrawpokerScreen::UpdateCreditLamp() {
  if (position != POS_HIDDEN) Lamp(kCreditLamp[position - 1], lampCredits < 1);
}

// Phase 1 lights the first lamp, 2 the second and 3 both; phases 0 and 4 leave both dark.
void CDrawpokerScreen::LogoLamps(XLONG phase) {
  if (position == POS_HIDDEN) return;
  Lamp(kLogo[position - 1][0], phase == 1 || phase == 3);
  Lamp(kLogo[position - 1][1], phase == 2 || phase == 3);
}

void CDrawpokerScreen::InitLogos() {
  // The running logo timer is removed by the interval it currently has: the random first delay
  // until the first tick, logoDelay after it.
  if (logoOn) RemoveTimer(static_cast<XULONG>(logoFirst ? logoFirst : logoDelay));
  logoPhase = static_cast<XLONG>(xRand(kLogoPhases)) + 1;
  // A first delay of its own, so that the machines flash out of step; an interval another timer
  // of this screen uses would be taken for that one.
  do {
    logoFirst = static_cast<XLONG>(xRand(999)) + 1;
  } while (logoFirst == flashDelay || logoFirst == logoDelay);
  // logoOn is set only if the timer was added, but the starting phase is shown either way.
  if (AddTimer(static_cast<XULONG>(logoFirst))) logoOn = 1;
  LogoLamps(logoPhase);
}

// Dispatches on the interval value, and the flash is checked first. flashTick cycles 0,1,2 and
// lights the row on 0 and 1. Since ShowWin starts lit at tick 0, the row shows on, on, off,
// repeating.
void CDrawpokerScreen::TimerHandler(XULONG interval) {
  if (flashOn && interval == static_cast<XULONG>(flashDelay)) {
    flashTick = (flashTick + 1) % 3;
    rowLit = flashTick < 2 ? 1 : 0;
    RowLamps(winId - 1, rowLit);
    return;
  }
  if (logoOn && interval == static_cast<XULONG>(logoFirst ? logoFirst : logoDelay)) {
    // The first tick swaps the one-off random interval for the regular logoDelay.
    if (logoFirst) {
      RemoveTimer(static_cast<XULONG>(logoFirst));
      logoFirst = 0;
      AddTimer(static_cast<XULONG>(logoDelay));
    }
    // Phases run 1→2→3→4→1, with 4 shown as all dark.
    logoPhase = logoPhase % kLogoPhases + 1;
    LogoLamps(logoPhase == 4 ? 0 : logoPhase);
  }
}

// The repeat argument is ignored; the animation starts at frame 0.
XLONG CDrawpokerScreen::StartAnimation(XLONG id, XLONG) {
  CAnimation* a = Animation(id);
  if (!a) return 0;
  a->Start(0, IsReplaying());
  return 1;
}

// An id of -1 stops every animation.
void CDrawpokerScreen::StopAnimation(XLONG id) {
  for (CAnimation* a : animations)
    if (id == -1 || a->GetId() == id) a->Stop();
}

XLONG CDrawpokerScreen::IsAnimationRunning(XLONG id) {
  CAnimation* a = Animation(id);
  return a && a->IsRunning();
}

// Both coin animations must exist. dropped starts at 1, counting the coin started here, which
// falls exactly on the axis. The click sound plays only for a machine that is not the local one.
// The drop starts at the strip's middle frame.
XLONG CDrawpokerScreen::StartCashOut(XLONG coins) {
  CAnimation* first = Animation(ANIM_COIN1);
  if (coins < 1 || !first || !Animation(ANIM_COIN2)) return 0;
  toDrop = coins;
  dropped = 1;
  cashingOut = 1;
  first->SetX(cashOutAxis);
  if (host && !host->IsLocalMachine()) PlaySound(SOUND_CLICK);
  PlaySound(SOUND_CASHOUT);
  first->Start(first->GetFrames() / 2, 0);
  return 1;
}

void CDrawpokerScreen::StopCashOut() {
  StopAnimation(ANIM_COIN1);
  StopAnimation(ANIM_COIN2);
  cashingOut = 0;
}

// Halfway between the middle frame and the last one. For 20 frames: middle 10, plus (20-1-10)/2 =
// 4, gives frame 14. For 1 frame it gives 0.
XLONG CDrawpokerScreen::DropTrigger(XLONG frames) {
  const XLONG middle = frames / 2;
  return middle + (frames - 1 - middle) / 2;
}

// The two coin animations take turns. When the falling coin reaches its trigger frame and coins
// are still to drop, the other starts at the axis less half the spread plus xRand(spread). With
// axis 300 and spread 10, that is 295 + xRand(10).
void CDrawpokerScreen::AnimationFrame(XLONG id, XLONG frame) {
  if (!cashingOut || (id != ANIM_COIN1 && id != ANIM_COIN2)) return;
  CAnimation* a = Animation(id);
  // A drop starts at the strip's middle frame and runs to its end; halfway along, the next coin
  // starts (the frame before the middle is never reached by a drop begun there).
  if (!a || frame != DropTrigger(a->GetFrames()) || dropped >= toDrop) return;
  CAnimation* other = Animation(id == ANIM_COIN1 ? ANIM_COIN2 : ANIM_COIN1);
  if (!other) return;
  PlaySound(SOUND_CASHOUT);
  other->SetX(cashOutAxis - cashOutDeviation / 2 +
              static_cast<XLONG>(xRand(static_cast<XULONG>(cashOutDeviation))));
  other->Start(other->GetFrames() / 2, 0);
  dropped++;
}

// Coin ends report EVENT_CASHED_OUT once, only after every coin has started and both coin
// animations have stopped. Insert animations are only stopped and never forwarded. Every other id,
// including card events arriving through CardsEvent, goes to the host.
void CDrawpokerScreen::AnimationEvent(XLONG id) {
  switch (id) {
    case ANIM_COIN1:
    case ANIM_COIN2:
      if (cashingOut && dropped >= toDrop && !IsAnimationRunning(ANIM_COIN1) &&
          !IsAnimationRunning(ANIM_COIN2)) {
        cashingOut = 0;
        if (host) host->AnimationCallback(EVENT_CASHED_OUT);
      }
      break;
    case ANIM_INSERT:
    case ANIM_INSERT_LEFT:
      StopAnimation(id);
      break;
    default:
      if (host) host->AnimationCallback(id);
      break;
  }
}

// lampCredits keeps credits plus bet for the credit lamp but does not relight it. The credits
// count up only if asked and not replaying.
XLONG CDrawpokerScreen::SetCounters(XLONG bet, XLONG credits, XLONG won, XLONG noCountUp) {
  lampCredits = credits + bet;
  return counters.Set(bet, credits, won, !noCountUp && !IsReplaying());
}

XLONG CDrawpokerScreen::Frame() { return cards.Frame(); }
