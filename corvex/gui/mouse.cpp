/*
 * Keeps the mouse's cursors, button word, movement deltas, a ring of recent steps and a list of
 * delta handlers. Each cursor entry owns a sprite, plus the bitmap when it was loaded from a file.
 * In fullscreen mode SetCursor activates one cursor's sprite and hides the rest; otherwise every
 * cursor stays hidden. QueueStep adds steps under a running serial; StepsSince and NextStep read
 * them back in order, and MarkRouted tags the step last taken by NextStep with a window. Exit
 * frees every cursor and handler and also runs from the destructor.
 */
#include "corvex/gui/mouse.h"

#include "corvex/core/globals.h"
#include "corvex/core/memory.h"
#include "corvex/core/timing.h"
#include "corvex/gfx/bitmap.h"
#include "corvex/gfx/screens/screen.h"
#include "corvex/gfx/sprite.h"
#include "corvex/platform/input.h"

CMouseBase::~CMouseBase() { Exit(); }

TMouseCursor* CMouseBase::FindCursor(XULONG id) {
  // The loop moves the list's own position without Push or Pop, so after a match the list position
  // stays on that node.
  for (cursors.First(); cursors.Exists(); cursors.Next()) {
    TMouseCursor* c = static_cast<TMouseCursor*>(cursors.Get());
    if (c->id == id) return c;
  }
  return nullptr;
}

void CMouseBase::HideCursors() {
  for (cursors.First(); cursors.Exists(); cursors.Next())
    static_cast<TMouseCursor*>(cursors.Get())->sprite->ClearBaseFlag(CSprite::ACTIVE);
}

XULONG CMouseBase::AllocCursor(const char* file, TPoint* hotSpot, XLONG a, XLONG b, XWORD c,
                               XWORD d) {
  if (!file) return 0;
  CBitmap* picture = new CBitmap;
  if (!picture) return 0;
  if (!picture->Load(file, 0)) {
    delete picture;
    return 0;
  }
  // When a screen exists, the loaded bitmap is converted for it before the sprite is built.
  if (glb && glb->activeScreen) glb->activeScreen->MakeScreenBitmap(picture, 1);
  const XULONG id = AllocCursor(picture, hotSpot, a, b, c, d);
  if (!id) {
    delete picture;
    return 0;
  }
  // Only a file-loaded bitmap is recorded in the entry, so FreeCursor deletes it; a bitmap passed
  // in directly leaves picture null and stays with the caller.
  FindCursor(id)->picture = picture;
  return id;
}

XULONG CMouseBase::AllocCursor(CBitmap* bitmap, TPoint* hotSpot, XLONG a, XLONG b, XWORD c,
                               XWORD d) {
  if (!bitmap) return 0;
  CSprite* sprite = new CSprite;
  if (!sprite) return 0;
  TMouseCursor* entry = static_cast<TMouseCursor*>(XALLOC(sizeof(TMouseCursor)));
  // The cursor draws over everything else of the frame.
  if (!entry || !sprite->Create(bitmap, hotSpot, a, b, x, y, CSprite::LATE, 20, 0) ||
      !cursors.InsertLast(entry)) {
    if (entry) XFREE(entry);
    delete sprite;
    return 0;
  }
  *entry = {nextCursorId++, sprite, c, d, nullptr};
  if (!current) current = entry;
  // Outside fullscreen mode a new cursor starts hidden.
  if (!(mode & XMOUSE_FULLSCREEN)) sprite->ClearBaseFlag(CSprite::ACTIVE);
  return entry->id;
}

XLONG CMouseBase::FreeCursor(XULONG id) {
  TMouseCursor* c = FindCursor(id);
  if (!c) return 0;
  cursors.Delete(1);
  if (current == c) current = nullptr;
  delete c->sprite;
  delete c->picture;
  XFREE(c);
  return 1;
}

void CMouseBase::FreeAllCursors() {
  while (cursors.First()) FreeCursor(static_cast<TMouseCursor*>(cursors.Get())->id);
}

void CMouseBase::SetCursor(XULONG id, XLONG frame) {
  if (mode & XMOUSE_FULLSCREEN) {
    for (cursors.First(); cursors.Exists(); cursors.Next()) {
      TMouseCursor* c = static_cast<TMouseCursor*>(cursors.Get());
      if (c->id != id) {
        c->sprite->ClearBaseFlag(CSprite::ACTIVE);
        continue;
      }
      c->sprite->SetBaseFlag(CSprite::ACTIVE);
      current = c;
      // A frame of 0 keeps the sprite's current frame, and the animation stops either way.
      if (frame) c->sprite->SetCurrentFrame(frame);
      c->sprite->SetAnimationStatus(0);
    }
  } else {
    // Outside fullscreen mode every cursor is hidden, whatever id was asked for.
    HideCursors();
  }
  cursorSet = 1;
}

void CMouseBase::StartAnim(XULONG id, XLONG flag, XFLOAT delay) {
  if (id) SetCursor(id, 0);
  if (!current) return;
  // A delay of 0 keeps the sprite's present frame delay.
  if (delay != 0.0f) current->sprite->SetFrameDelay(static_cast<XLONG>(delay));
  if (flag) current->sprite->SetBaseFlag(static_cast<XULONG>(flag));
  current->sprite->SetAnimationStatus(1);
}

void CMouseBase::StopAnim() {
  if (current) current->sprite->SetAnimationStatus(0);
}

void CMouseBase::SetPos(XLONG px, XLONG py) {
  x = px;
  y = py;
  deltaX = deltaY = 0;
}

void CMouseBase::GetState(XLONG* px, XLONG* py, char* held) {
  if (px) *px = x;
  if (py) *py = y;
  if (held) *held = static_cast<char>(buttons & 0xFF);
}

XLONG CMouseBase::GetBtnState(XLONG* word) {
  const XLONG w = buttons;
  if (word) *word = w;
  // Reading the button word clears the went-down and went-up bits, so each change is reported
  // once.
  buttons &= ~(XMOUSE_WENT_DOWN | XMOUSE_WENT_UP);
  return w;
}

void CMouseBase::GetDelta(XLONG* dx, XLONG* dy, char* held) {
  if (dx) *dx = deltaX;
  if (dy) *dy = deltaY;
  if (held) *held = static_cast<char>(buttons & 0xFF);
  // The deltas add up between reads, and reading them resets both to 0.
  deltaX = deltaY = 0;
}

void CMouseBase::QueueStep(XLONG held) {
  // Once the serial passes MAX_STEPS, each new step overwrites the oldest one in the ring.
  history[stepSerial++ % MAX_STEPS] = {x, y, held, nullptr, xGetTime()};
}

XLONG CMouseBase::StepsSince(XULONG& serial, TMouseStep* out, XLONG max) const {
  if (!out || max <= 0) return 0;
  // Step n lies in history[n % MAX_STEPS] while n is among the last MAX_STEPS.
  XULONG from = serial;
  // A reader that fell too far behind restarts at the oldest step kept: with stepSerial 100 and
  // serial 10, it reads from 100 - MAX_STEPS on.
  if (stepSerial - from > static_cast<XULONG>(MAX_STEPS)) from = stepSerial - MAX_STEPS;
  XLONG n = 0;
  for (; from != stepSerial && n < max; from++) out[n++] = history[from % MAX_STEPS];
  // The caller's serial moves past the steps copied, so the next call continues where this one
  // stopped.
  serial = from;
  return n;
}

XLONG CMouseBase::NextStep(TMouseStep* step, XULONG* number) {
  TMouseStep taken{};
  if (!StepsSince(routedSerial, &taken, 1)) return 0;
  if (step) *step = taken;
  // routedSerial has already moved one past the step just taken, so that step's number is
  // routedSerial - 1.
  if (number) *number = routedSerial - 1;
  return 1;
}

void CMouseBase::MarkRouted(const void* window) {
  // Nothing is marked before the first NextStep, or once the ring has overwritten that step.
  if (!routedSerial || stepSerial - (routedSerial - 1) > static_cast<XULONG>(MAX_STEPS)) return;
  history[(routedSerial - 1) % MAX_STEPS].window = window;
}

XLONG CMouseBase::GetDeltaHandler(XLONG* id) {
  if (!id) return 0;
  TMouseDeltaHandler* h = static_cast<TMouseDeltaHandler*>(XALLOC(sizeof(TMouseDeltaHandler)));
  if (!h) return 0;
  *h = {nextDeltaId, 0, 0};
  if (!deltaHandlers.InsertLast(h)) {
    XFREE(h);
    return 0;
  }
  *id = nextDeltaId++;
  return 1;
}

void CMouseBase::IsFullScreen(XLONG on) {
  if (on)
    mode |= XMOUSE_FULLSCREEN;
  else
    mode &= ~XMOUSE_FULLSCREEN;
}

void CMouseBase::NeedDelta(XLONG on) {
  if (on)
    mode |= XMOUSE_DELTA;
  else
    mode &= ~XMOUSE_DELTA;
  // The platform's relative mouse mode follows the delta flag.
  xPlatformRelativeMouse(on ? 1 : 0);
}

void CMouseBase::Exit() {
  FreeAllCursors();
  deltaHandlers.KillAllData();
}
