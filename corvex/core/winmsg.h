#pragma once
// Window messages: the platform turns its events into these records and hands them to
// xWindowProc, which forwards them to the registered CWinMsg listeners.
#include "corvex/core/types.h"

enum : XULONG {
  XWM_CLOSE = 1,        // close request: sets the quit flag
  XWM_FOCUS = 2,        // wParam 1 gained, 0 lost
  XWM_EXPOSE = 3,       // the window must be drawn again
  XWM_KEYDOWN = 4,      // wParam key code, lParam modifiers
  XWM_KEYUP = 5,        // wParam key code, lParam modifiers
  XWM_TEXT = 6,         // wParam one character (a byte of the typed text)
  XWM_MOUSEMOVE = 7,    // wParam buttons held, lParam packed x (low 16) and y (high 16)
  XWM_MOUSEDOWN = 8,    // wParam button (1 left, 2 middle, 3 right), lParam packed x and y
  XWM_MOUSEUP = 9,      // as XWM_MOUSEDOWN
  XWM_MOUSEWHEEL = 10,  // wParam signed steps
  XWM_MINIMIZED = 11,
  XWM_RESTORED = 12,
  XWM_MAXIMIZED = 13,
  XWM_RESIZED = 14,  // wParam the new client width, lParam its height
  XWM_MOUSEDELTA = 15,  // lParam packed movement dx (low 16) and dy (high 16)
  XWM_MIDIDONE = 64,  // the MIDI song played to its end (posted by the playback thread)
};

// Pack and unpack the mouse position of a message.
inline XPTR XWM_MakePos(XLONG x, XLONG y) {
  return static_cast<XPTR>((static_cast<XULONG>(y) << 16) | (static_cast<XULONG>(x) & 0xFFFF));
}
inline XLONG XWM_PosX(XPTR l) { return static_cast<XWORD>(l & 0xFFFF); }
inline XLONG XWM_PosY(XPTR l) { return static_cast<XWORD>((l >> 16) & 0xFFFF); }

class CORVEX_API CWinMsg {
public:
  virtual ~CWinMsg();
  virtual XPTR WinMsgHandler(HWND window, XULONG message, XUPTR wParam, XPTR lParam);
};

CORVEX_API XLONG RegisterWinMsg(CWinMsg* listener, XULONG message);
CORVEX_API void UnRegisterWinMsg(CWinMsg* listener, XULONG message);
CORVEX_API void UnRegisterWinMsgAll(CWinMsg* listener);
CORVEX_API XPTR xWindowProc(HWND window, XULONG message, XUPTR wParam, XPTR lParam);
