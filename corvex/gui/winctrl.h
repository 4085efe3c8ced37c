#pragma once
// The window manager: keeps the windows in front-to-back order, draws them when the screen
// composes a page, routes mouse and keyboard once per frame, keeps modal windows and groups in
// order, carries the default looks new controls take, and calls back a window's owner when one
// of its controls reports an event. Also the framework's message box.
#include <vector>

#include "corvex/core/llist.h"
#include "corvex/core/msgsys.h"
#include "corvex/core/rgba.h"
#include "corvex/core/types.h"
#include "corvex/gfx/screens/screen.h"
#include "corvex/gui/control.h"
#include "corvex/gui/window.h"

class CBitmap;
class CFont;
struct TQueueChar;

// The owner's callback: message, window id, two values (a control's id and value) and data.
typedef void (*TWinCallback)(XLONG msg, XLONG id, XLONG a, XLONG b, void* data);

// One window of the manager's list; the manager owns the entry, not the window.
struct CORVEX_API TWinEntry {
  CWindowBase* window;
  TWinCallback callback;
  void* data;
};

class CORVEX_API CWinCtrl : public CMsgSys, public CScreenWinHook {
public:
  static constexpr int COLOR_SETS = 8;

  CWinCtrl();
  ~CWinCtrl() override;
  CWinCtrl(const CWinCtrl&) = delete;
  CWinCtrl& operator=(const CWinCtrl&) = delete;

  // Registers for the frame messages, builds the colour sets and becomes the screens' hook.
  XLONG Create();
  // 2: validate the screen and draw; 3: route input.
  XLONG MsgHandler(XULONG msg, XLONG a, XLONG b) override;
  XLONG GfxHandler();
  XLONG GuiMsgHandler();

  XLONG AddWindow(CWindowBase* w, TWinCallback callback, void* data);
  XLONG RemoveWindow(XLONG id);
  // Removes the entry holding `w` only; ids may repeat, so a window's owner removes by pointer.
  XLONG RemoveWindow(CWindowBase* w);
  XLONG RemoveAll();
  short WinFirst() { return windows.First(); }
  short WinNext() { return windows.Next(); }
  short WinExists() { return windows.Exists(); }
  CWindowBase* GetWindow();
  CWindowBase* FindWindow(XLONG id);
  CWindowBase* FrontWindow();
  // The windows, front first, for walks whose handlers may add or remove windows.
  std::vector<CWindowBase*> Snapshot();
  bool IsListed(CWindowBase* w);
  XLONG ToFront(XLONG id);
  XLONG SendMessageA(XLONG msg, XLONG id, XLONG a, XLONG b, void* data);

  XLONG Validate(CRect* area, XLONG flag) override;
  XLONG Validate();
  void BeginValidate() override { validatePass = ++validatePasses; }
  void EndValidate() override { validatePass = 0; }
  // The screen's walk under way, numbered from 1; 0 outside one.
  XULONGLONG ValidatePass() const { return validatePass; }
  void RemapDefaults() override;

  XLONG SetDefaultFrame(TCntrlColor* a, TCntrlColor* b, TCntrlColor* c, TCntrlColor* d);
  XLONG SetDefaultTitlebar(TCntrlColor* a, TCntrlColor* b, TCntrlColor* c, TCntrlColor* d);
  XLONG SetDefaultButton(TCntrlColor* a, TCntrlColor* b, TCntrlColor* c, TCntrlColor* d);
  XLONG SetDefaultFont(CFont* font);
  XLONG SetDefaultCaret(CBitmap* b);
  XLONG SetDefaultCheck(CBitmap* b);
  XLONG SetDefaultClose(CBitmap* a, CBitmap* b, CBitmap* c, CBitmap* d);
  XLONG SetDefaultDrop(CBitmap* a, CBitmap* b, CBitmap* c, CBitmap* d);
  XLONG SetDefaultArrowUp(CBitmap* a, CBitmap* b, CBitmap* c, CBitmap* d);
  XLONG SetDefaultArrowDown(CBitmap* a, CBitmap* b, CBitmap* c, CBitmap* d);
  static void SetupColors(TCntrlColor* set, TRGBA c0, TRGBA c1, TRGBA c2, TRGBA c3, TRGBA c4,
                          TRGBA c5, TRGBA c6, TRGBA c7);
  static TRGBA MakeCol(XUBYTE red, XUBYTE green, XUBYTE blue, XUBYTE alpha, TRGBA* out);
  // The window list, front first, to the debug print.
  void PrintWinList();

  XLONG groupCounter = 0;  // where the next group member goes
  CLList windows;          // TWinEntry*, front first, owned
  // Default colour quadruples, in control state order (2, 1, 3, 4).
  TCntrlColor* frameColors[4] = {};
  TCntrlColor* titlebarColors[4] = {};
  TCntrlColor* buttonColors[4] = {};
  TCntrlColor* progressColors[4] = {};      // the fourth quadruple; no setter
  TCntrlColor* colorSets[COLOR_SETS] = {};  // owned
  CFont* defaultFont = nullptr;
  CBitmap* caretBitmap = nullptr;
  CBitmap* checkBitmap = nullptr;
  CBitmap* closeBitmaps[4] = {};
  CBitmap* dropBitmaps[4] = {};
  CBitmap* arrowUpBitmaps[4] = {};
  CBitmap* arrowDownBitmaps[4] = {};
  // Templates whose look each class's Create copies (set by the class's SetDefault).
  CControlBase* defaultButton = nullptr;
  CControlBase* defaultStatic = nullptr;
  CControlBase* defaultTitlebar = nullptr;
  CControlBase* defaultFrame = nullptr;
  // Mouse cursor ids; a control points at one slot, so changing a slot changes them all.
  XULONG defaultCursor = 0;  // statics, combo boxes, drag buttons, no control
  XULONG textCursor = 0;     // edit fields
  XULONG buttonCursor = 0;   // buttons, check boxes, radio buttons, list boxes

private:
  XULONGLONG validatePass = 0, validatePasses = 0;  // never wraps to a pass a window last saw
  // The entry of window `id`, left under the list cursor; none when absent.
  TWinEntry* FindEntry(XLONG id);
  // Removes `e`, left under the list cursor, and brings the next window forward; 0 for none.
  XLONG RemoveEntry(TWinEntry* e);
  void KeepModalInFront();
  XLONG Route(XLONG msg, XLONG id, XLONG a, XLONG b, void* data);
  // Each button change since the last frame in turn, each after the keys typed before it, then
  // the pointer as it is now.
  void RouteMouse();
  // The window that took the change, if any.
  CWindowBase* RouteMouseAt(XLONG mx, XLONG my, XLONG buttons);
  // The wheel's notches to the front-most window under the pointer (a modal front window
  // alone).
  void RouteWheelAt(XLONG mx, XLONG my, XLONG steps);
  // The oldest waiting key to the windows (given in `routed`); 0 when none waits.
  XLONG RouteKey(TQueueChar* routed = nullptr);
  // The waiting keys, up to an Enter or Escape; 0 when none waited.
  XLONG RouteKeys();
  // The waiting keys typed before the mouse's button change `number`.
  void RouteKeysBefore(XULONG number);
};

// A modal box with `text`, `title` and an "OK" button; 1 when closed with the button, 0
// otherwise (its close button, or the user asked to quit).
CORVEX_API XLONG xMessageBox(const char* title, const char* text, XLONG flags);
