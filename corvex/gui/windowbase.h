#pragma once
// Windows: a rectangle with an id, a flag word and an ordered list of controls. CWindow
// (window.h) adds an optional title bar and frame; the window manager (winctrl.h) stacks them and
// routes input.
#include <vector>

#include "corvex/core/llist.h"
#include "corvex/core/rect.h"
#include "corvex/core/types.h"

class CControlBase;
class CTitlebar;
class CFrame;

// Window flags.
enum : XLONG {
  XWIN_TITLEBAR = 0x1,
  XWIN_FRAME = 0x2,
  XWIN_CLOSE = 0x4,  // the title bar carries a close button
  XWIN_MODAL = 0x8,
  XWIN_SIZE = 0x10,
  XWIN_DRAG = 0x20,    // movable by the title bar
  XWIN_CENTER = 0x40,  // centred on the video mode at Create
  XWIN_POPUP = 0x80,
  XWIN_AUTORESIZE = 0x100,
  XWIN_BORDER = 0x200,  // with a title bar and a frame: controls move in by the frame's bevel
  XWIN_ALPHA = 0x400,
  XWIN_HIGHLIGHTIFINACTIVE = 0x800,  // gets keys even when not in front
  XWIN_SYSTEMWINDOW = 0x1000,        // a drag moves the application's screen window
  XWIN_ZORDERFIRST = 0x2000,         // first window of a group
  XWIN_ZORDERLAST = 0x4000,          // last window of a group
  XWIN_ZORDER = 0x8000,              // member of a group
  XWIN_ALWAYSLAST = 0x10000,         // stays behind all others
  XWIN_HIDDEN = 0x40000000,
  XWIN_DRAGGING = XLONG(0x80000000u),
};

// Messages of windows and controls (GuiMsgHandler, SendMessageA).
enum : XLONG {
  GUIMSG_KEY = 0,  // c: a key record (TQueueChar)
  GUIMSG_PRESSED = 1,
  GUIMSG_RELEASED = 2,
  GUIMSG_HOVER = 3,
  GUIMSG_MOUSE = 8,      // a, b: position; c: button word
  GUIMSG_DRAGBEGIN = 9,  // a, b: mouse offset in the window
  GUIMSG_DRAGEND = 10,
  GUIMSG_ACTIVATE = 11,  // a: the window being activated; c: 1 or 0
  GUIMSG_FOCUS = 16,     // c: 1 for the focus control
  GUIMSG_TOFRONT = 17,
  GUIMSG_ENABLE = 18,  // a: window id; c: 1 enables
  GUIMSG_LEAVE = 19,
  GUIMSG_PASTE = 22,  // data: the text
};

// The key codes the window's keyboard routing looks at.
enum : XLONG { GUIKEY_TAB = 9, GUIKEY_ENTER = 13 };

class CORVEX_API CWindowBase {
public:
  CWindowBase();
  virtual ~CWindowBase();
  CWindowBase(const CWindowBase&) = delete;
  CWindowBase& operator=(const CWindowBase&) = delete;

  virtual XLONG Draw(XLONG page) = 0;
  // Marks everything of the window for redrawing.
  virtual XLONG Validate() = 0;
  // Marks what lies in `area` for redrawing.
  virtual XLONG Validate(CRect* area, XLONG flag) = 0;
  // The decorations a CWindow owns; none here.
  virtual CTitlebar* GetTitlebar() { return nullptr; }
  virtual CFrame* GetFrame() { return nullptr; }

  XLONG Create(XLONG id, XLONG x, XLONG y, XLONG width, XLONG height, XLONG flags);
  XLONG SetPos(XLONG x, XLONG y);
  XLONG SetSize(XLONG width, XLONG height);
  void GetPos(XLONG& outX, XLONG& outY) const {
    outX = x;
    outY = y;
  }
  void GetSize(XLONG& w, XLONG& h) const {
    w = width;
    h = height;
  }
  XLONG GetID() const { return id; }
  XLONG GetFlags() const { return flags; }
  XLONG SetFlag(XLONG bits) {
    flags |= bits;
    return 1;
  }
  XLONG RemoveFlag(XLONG bits) {
    flags &= ~bits;
    return 1;
  }
  XLONG IsActive() const { return active; }
  XLONG SetID(XLONG newId);

  // One window message. For key events c holds the key record's address; for control events
  // the id of the control it is meant for.
  XLONG GuiMsgHandler(XLONG msg, XLONG a, XLONG b, XPTR c, void* data);
  // The mouse wheel at (mx, my) on the screen to the front-most control there that scrolls; 1
  // when one took it.
  XLONG WheelMessage(XLONG mx, XLONG my, XLONG steps);

  XLONG ToFront();
  XLONG Enable(XLONG on);
  XLONG HideWindow();
  XLONG ShowWindow();
  XLONG SetFocus(CControlBase* c);
  CControlBase* GetFocus() const { return focus; }
  CControlBase* GetHot() const { return hot; }

  XLONG AddCntrl(CControlBase* c);
  XLONG RemoveCntrl(CControlBase* c);
  XLONG RemoveAllCntrl();
  XLONG Destroy();

  short CntrlFirst() { return controls.First(); }
  short CntrlNext() { return controls.Next(); }
  short CntrlExists() { return controls.Exists(); }
  XLONG NumCntrls() const { return controls.GetNumNodes(); }
  CControlBase* GetCntrl() { return static_cast<CControlBase*>(controls.Get()); }

  XLONG width = 0, height = 0;
  XLONG id = 0;
  XLONG flags = 0;
  XLONG dragX = 0, dragY = 0;  // the mouse in the window when dragging began
  // A system window's drag: the pointer on the desktop and the screen window's place when it
  // began (screenDrag 0: the display could not tell, nothing moves).
  XLONG screenDrag = 0, dragDeskX = 0, dragDeskY = 0, dragScreenX = 0, dragScreenY = 0;
  CRect frameRect;  // the window plus a one-pixel border
  XLONG x = 0, y = 0;
  XLONG active = 0;
  CControlBase* focus = nullptr;  // gets the keyboard
  CControlBase* hot = nullptr;    // first control that took the last mouse message
  CLList controls;                // CControlBase*, not owned
  // A control took a rectangle to repaint outside a screen's walk, so the next Draw cannot go by
  // what the walks passed on and asks every control.
  XLONG collectedApart = 0;

protected:
  void SetFrameRect() { frameRect.SetXYWH(x - 1, y - 1, width + 2, height + 2); }
  // The controls in list order, for walks whose handlers may change the list.
  std::vector<CControlBase*> Controls();
  // The same without the copy, for a walk that calls no handler.
  const std::vector<CControlBase*>& ListedControls();

private:
  // The list as Controls() last took it, and the list's change count then.
  std::vector<CControlBase*> taken;
  XULONG takenChanges = 0;
  bool takenOnce = false;
  XLONG KeyMessage(XLONG a, XLONG b, XPTR c, void* data);
  XLONG MouseMessage(XLONG mx, XLONG my, XPTR buttons);
  XLONG ActivateMessage(XLONG a, XLONG on);
  // A system window's drag moves the screen window by the pointer's travel on the desktop
  // since the press: picture coordinates shift as the window moves under the pointer.
  void BeginScreenDrag();
  void DragScreen();
  XLONG PasteMessage(const char* text);
  // Tab: the focus moves to the next control that takes the keyboard.
  void TabFocus(XLONG a, XLONG b, XPTR c, void* data);
};
