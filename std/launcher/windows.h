#pragma once
// The launcher's small windows: a dialog of lc_main.xrs that its owner waits on, one frame a
// turn, and the message window (dialog 100) the real-money flow reports through.
#include "corvex/core/types.h"

class CDialog;
class CProgress;

// One frame of the launcher (the framework's frame when no launcher runs).
void LauncherFrame();
// Whether a wait must give up at once: the abort key (F11) or the launcher quitting.
XLONG LauncherAborted(bool withKey = true);
void LauncherClick();
// A text of the launcher's resource data; "" when missing.
const char* LauncherString(XLONG id);

// A dialog of the launcher's resource data whose buttons are remembered for its owner.
class CLauncherWindow {
public:
  CLauncherWindow() = default;
  ~CLauncherWindow();
  CLauncherWindow(const CLauncherWindow&) = delete;
  CLauncherWindow& operator=(const CLauncherWindow&) = delete;

  // Creates dialog `id`; 1, or 0 with the reason recorded.
  XLONG Open(XLONG id);
  // Destroys the window and runs two frames.
  void Close();
  XLONG IsOpen() const { return dialog != nullptr; }
  CDialog* GetDialog() { return dialog; }
  // Copies `text` into the buffer of the control, cut to its size; 0 without one.
  XLONG SetText(XLONG control, const char* text);
  CProgress* GetProgress(XLONG control);
  // The last button released (its id), then 0; every press plays the click.
  XLONG TakePressed();

private:
  static void OnEvent(XLONG msg, XLONG window, XLONG control, XLONG value, void* data);
  CDialog* dialog = nullptr;
  XLONG pressed = 0;
};

class CMessageWin {
public:
  static constexpr XLONG TEXT = 102;
  static constexpr XLONG OK = 101;
  // Shows `text` until the player closes the window; 1, or 0 with the reason recorded.
  XLONG Show(const char* text);
};

// Shows resource string `id` in a message window.
void ShowLauncherMessage(XLONG id);
