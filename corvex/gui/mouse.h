#pragma once
// The framework's one mouse: position, buttons and accumulated movement from the window's mouse
// messages, and the cursor: the system's on a windowed screen, sprites drawn by the screen on a
// full screen.
#include "corvex/core/llist.h"
#include "corvex/core/msgsys.h"
#include "corvex/core/rect.h"
#include "corvex/core/timer.h"
#include "corvex/core/types.h"
#include "corvex/core/winmsg.h"
#include "corvex/platform/input.h"

class CBitmap;
class CSprite;

// Button word: bits 0-2 left, right, middle down now; bits 8-10 went down and bits 16-18 went
// up since the word was last fetched.
enum : XLONG {
  XMOUSE_LEFT = 1,
  XMOUSE_RIGHT = 2,
  XMOUSE_MIDDLE = 4,
  XMOUSE_HELD = 7,
  XMOUSE_WENT_DOWN = 7 << 8,
  XMOUSE_WENT_UP = 7 << 16,
};

// Mode bits.
enum : XULONG { XMOUSE_DELTA = 1, XMOUSE_FULLSCREEN = 2 };

// Cursor ids the windowed screen shows as system cursors.
enum : XULONG { XCURSOR_TEXT = 2, XCURSOR_FINGER = 3 };

struct TMouseCursor {
  XULONG id;
  CSprite* sprite;
  XWORD a, b;
  CBitmap* picture;  // loaded by AllocCursor from a file: owned by the entry
};

struct TMouseDeltaHandler {
  XLONG id;
  XULONG a, b;
};

typedef void (*TMouseUpdateFunc)(XLONG x, XLONG y, XLONG buttons);

// The pointer's place and the held buttons (bits 0-2) at one moment, when it came (xGetTime),
// and the window that took the change when the window manager routed it (none: no window took
// it, or not routed yet).
struct TMouseStep {
  XLONG x, y, held;
  const void* window = nullptr;
  XULONG time = 0;
};

class CORVEX_API CMouseBase {
public:
  CMouseBase() = default;
  virtual ~CMouseBase();
  CMouseBase(const CMouseBase&) = delete;
  CMouseBase& operator=(const CMouseBase&) = delete;

  virtual XLONG Init() = 0;
  // Full screen: shows cursor `id` alone (a non-zero frame is selected and stops its
  // animation); windowed: hides every cursor sprite. Marks that a cursor was set.
  virtual void SetCursor(XULONG id, XLONG frame);

  // A cursor from a picture file, made screen-ready; its id, or 0.
  XULONG AllocCursor(const char* file, TPoint* hotSpot, XLONG a, XLONG b, XWORD c, XWORD d);
  // A cursor sprite over `bitmap` (borrowed): hotSpot, a and b are the sprite's frame list and
  // frame size; c and d are kept with the entry. The first cursor becomes the current one.
  XULONG AllocCursor(CBitmap* bitmap, TPoint* hotSpot, XLONG a, XLONG b, XWORD c, XWORD d);
  XLONG FreeCursor(XULONG id);
  void FreeAllCursors();
  XLONG SetCursorCalled() const { return cursorSet; }
  void ClearSetCursorCalled() { cursorSet = 0; }
  void StartAnim(XULONG id, XLONG flag, XFLOAT delay);
  void StopAnim();

  void SetPos(XLONG x, XLONG y);
  void GetState(XLONG* x, XLONG* y, char* buttons);
  // The pointer on the desktop now, not as the last message placed it in the picture; 0 when
  // the display cannot tell.
  virtual XLONG GetDesktopPos(XLONG* dx, XLONG* dy) { return xPlatformGetDesktopMouse(dx, dy); }
  // The button word; the went-down and went-up bits are cleared.
  XLONG GetBtnState(XLONG* word);
  // The movement since last asked, then zero.
  void GetDelta(XLONG* dx, XLONG* dy, char* buttons);
  // The next button change the window manager has not taken, oldest first: the held buttons
  // just before it and just after it, each at the place it happened, so a press and its release
  // that come between two frames are both seen. `number` gets its number (see StepSerial). 0
  // when none is left.
  XLONG NextStep(TMouseStep* step, XULONG* number = nullptr);
  void DropSteps() { routedSerial = stepSerial; }
  // The window that took the change NextStep gave last, kept with it for StepsSince.
  void MarkRouted(const void* window);
  // The button changes since `serial` (0 before the first), oldest first, whether or not the
  // window manager has taken them: for code that reads the pointer over its own picture rather
  // than through controls. Fills at most `max`, moves `serial` past those given and returns how
  // many; the older ones, past the last slots kept, are gone.
  XLONG StepsSince(XULONG& serial, TMouseStep* out, XLONG max) const;
  // The number the next button change will get; the keyboard stamps its keys with it, so keys
  // typed before a click are handed on before it.
  XULONG StepSerial() const { return stepSerial; }
  XLONG GetDeltaHandler(XLONG* id);
  // The wheel's notches since last asked (positive away from the player), then zero.
  XLONG TakeWheel() {
    const XLONG steps = wheel;
    wheel = 0;
    return steps;
  }

  void SetMouseAdd(XLONG x, XLONG y) {
    addX = x;
    addY = y;
  }
  void SetUpdateCallback(TMouseUpdateFunc fn) { update = fn; }
  void IsFullScreen(XLONG on);
  void NeedDelta(XLONG on);
  void SetSensitivity(XFLOAT s) { sensitivity = s; }
  XFLOAT GetSensitivity() const { return sensitivity; }
  // Frees every cursor and delta handler.
  void Exit();

protected:
  TMouseCursor* FindCursor(XULONG id);
  // Hides every cursor sprite.
  void HideCursors();

  CLList cursors;        // TMouseCursor*
  CLList deltaHandlers;  // TMouseDeltaHandler*
  TMouseCursor* current = nullptr;
  XLONG buttons = 0, prevButtons = 0;
  XLONG deltaX = 0, deltaY = 0;
  XFLOAT sensitivity = 1.0f;
  XULONG mode = 0;
  XLONG nextDeltaId = 1;
  XLONG addX = 0, addY = 0;
  XLONG cursorSet = 0;
  XULONG nextCursorId = 1;
  TMouseUpdateFunc update = nullptr;
  XLONG x = 320, y = 240;
  XLONG rightDown = 0, leftDown = 0, middleDown = 0;
  XLONG wheel = 0;

  // Kept as the buttons change, numbered; past the last slot the oldest go. The window manager
  // and the readers of StepsSince each keep their own place in the one ring.
  void QueueStep(XLONG held);
  static constexpr int MAX_STEPS = 32;
  TMouseStep history[MAX_STEPS] = {};
  XULONG stepSerial = 0;
  XULONG routedSerial = 0;  // the first change the window manager has not taken
};

class CORVEX_API CMouse : public CMouseBase, public CWinMsg, public CMsgSys, public CTimer {
public:
  // Listens for the window's mouse and focus messages.
  CMouse();
  ~CMouse() override;

  // Picks the system cursor or the sprite cursors by the active screen's mode. 1, or 0 when
  // there is no mouse.
  XLONG Init() override;
  // Windowed: the system cursor for the id (text beam for 2, the finger for 3 once one is set,
  // else the arrow); full screen as the base.
  void SetCursor(XULONG id, XLONG frame) override;
  XPTR WinMsgHandler(HWND window, XULONG message, XUPTR wParam, XPTR lParam) override;
  // Full screen: the current cursor sprite follows the pointer.
  void TimerHandler(XULONG interval) override;
  void SetFingerResourceId(XULONG id) { fingerId = id; }

private:
  // The pointer at (wx, wy) in the window, as a point of the picture less the offsets.
  void PlacePointer(XLONG wx, XLONG wy);
  // Derives the button word from the held buttons and calls the update callback.
  void ButtonsChanged();

  XULONG fingerId = 0;
  XLONG moved = 0;  // the first move after start is dropped
};
