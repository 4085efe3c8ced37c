#include "std/wheel/wheelball.h"

#include <cstdio>

#include "std/wheel/wheeldata_internal.h"

// Frame 9 shows the zero at the landing point; each frame turns the wheel one pocket on, so the
// pocket that stands there next is the zero's anticlockwise neighbour (wheel order 0, 32, 15, ...
// read clockwise).
const XLONG CRouletteBall::wheelFrame[POCKETS] = {
    9,  23, 3,  11, 5,  27, 36, 15, 30, 19, 28, 32, 13, 34, 21, 7,  25, 1,  17,
    6,  22, 4,  18, 29, 26, 2,  10, 35, 14, 16, 31, 20, 8,  24, 0,  12, 33};

namespace {

constexpr XLONG kSpinCalls = 56;  // the countdown at which the ball leaves the rim
// The spin shows countdown - 1 frames more: three whole turns and the way to the number's frame.
constexpr XLONG kSpinTurnsCount = 3 * CRouletteBall::POCKETS + 1;

XLONG Cyclic(XLONG k) {
  return (k % CRouletteBall::POCKETS + CRouletteBall::POCKETS) % CRouletteBall::POCKETS;
}

// The normal state's frames of an animated control; null without them.
TCntrlAnim* Frames(CControlBase* c) {
  return c ? c->anims[CControlBase::StateSlot(CS_NORMAL)] : nullptr;
}

void ShowCurrent(CControlBase* c) {
  TCntrlAnim* a = Frames(c);
  if (!a || !a->Exists()) return;
  c->bitmaps[CControlBase::StateSlot(CS_NORMAL)] = static_cast<CBitmap*>(a->Get());
  c->Validate();
}

XLONG FrameIndex(CControlBase* c) {
  TCntrlAnim* a = Frames(c);
  return a && a->Exists() ? a->GetCurrNodeNr() : 0;
}

void ShowFrameAt(CControlBase* c, XLONG k) {
  TCntrlAnim* a = Frames(c);
  if (!a || !a->First()) return;
  for (XLONG i = 0; i < k && a->Next(); i++) {
  }
  if (!a->Exists()) a->First();
  ShowCurrent(c);
}

void ShowNextFrame(CControlBase* c) {
  TCntrlAnim* a = Frames(c);
  if (!a) return;
  if (!a->Next()) a->First();
  ShowCurrent(c);
}

struct TArray {
  const char* key;
  XLONG* values;
  XLONG count;
  const char* failure;
};

}  // namespace

XLONG CRouletteBall::ReadArrays(CResData* res) {
  if (!res->EnterDataChunk())
    return xErrorTxt("CRouletteBall::Init: Couldn't find datachunk in res script");
  const TArray arrays[] = {
      {"BIGBALLANIM_X", bigAnimX, BIG_FRAMES, "Couldn't get big ball anim x coords"},
      {"BIGBALLANIM_Y", bigAnimY, BIG_FRAMES, "Couldn't get big ball anim y coords"},
      {"BIGBALLCHANGE_X", bigChangeX, POCKETS, "Couldn't get big ball linear change x coords"},
      {"BIGBALLCHANGE_Y", bigChangeY, POCKETS, "Couldn't get big ball linear change y coords"},
      {"BIGBALLSPIN_X", bigSpinX, SPIN_POSITIONS, "Couldn't get big ball spin anim x coords"},
      {"BIGBALLSPIN_Y", bigSpinY, SPIN_POSITIONS, "Couldn't get big ball spin anim y coords"},
      {"BIGBALLDROP_X", bigDropX, DROP_POSITIONS, "Couldn't get big ball drop anim x coords"},
      {"BIGBALLDROP_Y", bigDropY, DROP_POSITIONS, "Couldn't get big ball drop anim y coords"},
      {"LITTLEBALLSPIN_X", spinX, SPIN_POSITIONS, "Couldn't get little ball spin anim x coords"},
      {"LITTLEBALLSPIN_Y", spinY, SPIN_POSITIONS, "Couldn't get little ball spin anim y coords"},
      {"LITTLEBALLDROP_X", dropX, DROP_POSITIONS, "Couldn't get little ball drop anim x coords"},
      {"LITTLEBALLDROP_Y", dropY, DROP_POSITIONS, "Couldn't get little ball drop anim y coords"},
      {"LITTLEBALLAROUND_X", aroundX, POCKETS, "Couldn't get little ball around anim x coords"},
      {"LITTLEBALLAROUND_Y", aroundY, POCKETS, "Couldn't get little ball around anim y coords"},
  };
  const char* failure = nullptr;
  for (const TArray& a : arrays) {
    if (!xWheelReadLongs(*res, a.key, a.values, a.count)) {
      failure = a.failure;
      break;
    }
  }
  for (XLONG p = 0; p < POCKETS && !failure; p++) {
    char key[32];
    snprintf(key, sizeof key, "HIDDENFRAMES_%ld", static_cast<long>(p));
    if (!xWheelReadLongs(*res, key, hidden[p], POCKETS)) failure = "Couldn't get hidden frames";
  }
  const XLONG left = res->ExitDataChunk();
  if (failure) return xErrorTxt(failure);
  if (!left) return xErrorTxt("CRouletteBall::Init: Couldn't exit data chunk");
  return 1;
}

XLONG CRouletteBall::Init(CDialog* dialog, CResData* res, TSound play) {
  Exit();
  sound = std::move(play);
  wheel = dialog ? dialog->GetCtrl(CTRL_WHEEL) : nullptr;
  close = dialog ? dialog->GetCtrl(CTRL_CLOSE) : nullptr;
  if (!Frames(wheel) || !Frames(close))
    return xErrorTxt("CRouletteBall::Init: the wheel controls have no frames");
  if (!ReadArrays(res)) return 0;
  CBitmap* little = res->GetBm("littleBallBm");
  CBitmap* big = res->GetBm("bigBallBm");
  if (!little) return xErrorTxt("CRouletteBall::Init: Couldn't get little ball bitmap");
  if (!big) return xErrorTxt("CRouletteBall::Init: Couldn't get big ball bitmap");
  littleHalfW = little->width / 2, littleHalfH = little->height / 2;
  bigHalfW = big->width / 2, bigHalfH = big->height / 2;
  if (!littleBall.Create(little, nullptr, 0, 0, -100, -100, 0, 0, 1) ||
      !bigBall.Create(big, nullptr, 0, 0, -100, -100, 0, 0, 1))
    return xErrorTxt("CRouletteBall::Init: Couldn't create the balls");
  XLONG wx = 0, wy = 0;
  dialog->GetPos(wx, wy);
  bigBall.SetSpriteClipArea(CRect(wx + close->x, wy + close->y, wx + close->x + close->width - 1,
                                  wy + close->y + close->height - 1));
  // The close view only moves with the spin's steps, the wheel with them and with the ball's
  // ticks: the ball in its pocket is placed by the frame the same tick shows, never a frame late.
  close->RemoveFlag(CF_ANIM_NORMAL);
  wheel->RemoveFlag(CF_ANIM_NORMAL);
  ready = 1;
  return 1;
}

void CRouletteBall::Exit() {
  Stop();
  // The bitmaps go with the script: the balls draw nothing more.
  littleBall.ClearBaseFlag(CSprite::ACTIVE);
  bigBall.ClearBaseFlag(CSprite::ACTIVE);
  RemoveAllTimers();
  ticking = 0;
  ready = 0;
  wheel = close = nullptr;
}

void CRouletteBall::AddTick() {
  if (ticking) return;
  AddTimer(TICK_MS);
  ticking = 1;
}

void CRouletteBall::RemoveTick() {
  if (!ticking) return;
  RemoveTimer(TICK_MS);
  ticking = 0;
}

void CRouletteBall::Place(CSprite& sprite, XLONG x, XLONG y) { sprite.SetPosition(x, y); }

void CRouletteBall::RunFree() {
  if (!ready) return;
  bigFollows = 0;
  phase = PHASE_AROUND;
  wheelToggle = 1;
  running = 1;
  AddTick();
}

void CRouletteBall::StartBall() {
  if (!ready) return;
  running = 1;
  phase = PHASE_SPIN;
  position = 0;
  if (sound) sound(SAMPLE_ROLL, 1);
  AddTick();
}

XLONG CRouletteBall::StartSpin(XLONG n) {
  if (!ready || n < 0 || n > 36) return 0;
  number = n;
  halfToggle = 1, halfCounter = 0;
  accumulator = speed = 0;
  subCounter = 0, bigFrame = 0, bigPath = 0;
  reload = SUB_STEPS;
  countdown = wheelFrame[n] - WheelFrame() + kSpinTurnsCount;
  if (phase == PHASE_AROUND) {
    position = 0;
    if (sound) sound(SAMPLE_ROLL, 1);
  }
  ShowFrameAt(close, Cyclic(1 - (countdown - wheelFrame[n])));
  totalCalls = 4 * countdown - 4 * kSpinCalls;
  turns = totalCalls / 40;
  phase = PHASE_SPIN;
  speed = static_cast<XDOUBLE>(SPIN_POSITIONS * turns - position) / totalCalls;
  // The close view shows the ball from the spin's first frame, where the rim has it now.
  bigFollows = 1;
  PlaceBig(bigSpinX[position % SPIN_POSITIONS], bigSpinY[position % SPIN_POSITIONS]);
  // The table's animation handler drives the rest.
  running = 0;
  return 1;
}

XLONG CRouletteBall::Step() {
  if (!ready || countdown <= 0) return 1;
  if (countdown > kSpinCalls) {
    accumulator += speed;
    if (accumulator >= 1) {
      BallStep();
      accumulator -= 1;
    }
  } else if (countdown >= 39 && countdown <= 55) {
    if (halfToggle) BallStep();
    halfToggle = !halfToggle;
  }
  if (subCounter != 0) {
    subCounter--;
    return 0;
  }
  countdown--;
  subCounter = reload;
  switch (countdown) {
    case kSpinCalls:
      dprintf("BallFrame: %ld\n", static_cast<long>(position));
      phase = PHASE_DROP;
      position = 0;
      break;
    case 52:
      if (sound) sound(SAMPLE_ROLL, -1), sound(SAMPLE_DROP, 0);
      break;
    case 47:
      bigPath = 1, bigFrame = 0;
      bigFollows = 0;
      break;
    case 38:
      // The big ball stays where its fall ended until it settles: the close view never runs
      // empty.
      bigPath = 0;
      phase = PHASE_AROUND;
      position = 0;
      break;
    case 3:
      bigPath = 2, bigFrame = 9;
      break;
    default:
      break;
  }
  if (countdown != 0) {
    ShowNextFrame(wheel);
    ShowNextFrame(close);
    BigBallStep();
    if (countdown < 39) BallStep();
    return 0;
  }
  running = 0;
  RemoveTick();
  return 1;
}

void CRouletteBall::BallStep() {
  switch (phase) {
    case PHASE_SPIN:
      Place(littleBall, spinX[position] - littleHalfW, spinY[position] - littleHalfH);
      if (bigFollows) PlaceBig(bigSpinX[position], bigSpinY[position]);
      position = (position + 1) % SPIN_POSITIONS;
      break;
    case PHASE_DROP:
      Place(littleBall, dropX[position] - littleHalfW, dropY[position] - littleHalfH);
      if (bigFollows) PlaceBig(bigDropX[position], bigDropY[position]);
      if (++position >= DROP_POSITIONS) {
        phase = PHASE_AROUND;
        position = 0;
      }
      break;
    default: {
      // The ball lies in the number's pocket: where the frame the wheel shows has put it, however
      // the wheel's own turning and the ball's ticks fell.
      const XLONG frame = Cyclic(WheelFrame());
      const XLONG f = Cyclic(frame - wheelFrame[number]);
      if (hidden[number][frame])
        Place(littleBall, aroundX[f] - littleHalfW, aroundY[f] - littleHalfH);
      else
        Place(littleBall, -100, -100);
      position = Cyclic(f + 1);
      break;
    }
  }
}

void CRouletteBall::PlaceBig(XLONG x, XLONG y) {
  if (!close) return;
  XLONG wx = 0, wy = 0;
  if (close->parent) close->parent->GetPos(wx, wy);
  Place(bigBall, x - bigHalfW + wx + close->x, y - bigHalfH + wy + close->y);
}

void CRouletteBall::BigBallStep() {
  if (!bigPath || !close) return;
  PlaceBig(bigAnimX[bigFrame] - bigChangeX[number], bigAnimY[bigFrame] - bigChangeY[number]);
  bigFrame++;
  if ((bigPath == 1 && bigFrame > 8) || (bigPath == 2 && bigFrame > 11)) bigPath = 0;
}

void CRouletteBall::Stop() {
  running = 0;
  bigFollows = 0;
  RemoveTick();
  Place(littleBall, -100, -100);
  Place(bigBall, -100, -100);
}

void CRouletteBall::TimerHandler(XULONG) {
  if (!running) return;
  // The wheel turns a pocket every second tick (80 ms); the ball steps on every tick, and in
  // its pocket it follows the frame.
  if (wheelToggle) ShowNextFrame(wheel);
  wheelToggle = !wheelToggle;
  BallStep();
}

XLONG CRouletteBall::WheelFrame() const { return FrameIndex(wheel); }
XLONG CRouletteBall::CloseFrame() const { return FrameIndex(close); }
