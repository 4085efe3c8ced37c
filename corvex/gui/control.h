#pragma once
// The common base of every GUI control: identity, geometry, flags, the five-valued visual state
// with per-state bitmaps, colour sets and frame animations, a text buffer, a hot key, a font, and
// the rectangles collected for the next repaint. A window owns its controls, feeds them input
// through GuiMsgHandler and paints them through Draw; controls report to their owner through the
// window manager's SendMessageA.
#include "corvex/core/llist.h"
#include "corvex/core/rect.h"
#include "corvex/core/rgba.h"
#include "corvex/core/timer.h"
#include "corvex/core/types.h"
#include "corvex/gfx/screens/screen.h"

class CBitmap;
class CFont;
class CWindowBase;

// The look of one control state. The button family reads colour 0 as the outline, 1 the lit top
// and left edges, 2 the background, 3 the shaded right and bottom edges, 4, 5, 6 the corner
// mitres (top-left; top-right and bottom-left; bottom-right).
struct CORVEX_API TCntrlColor {
  TRGBA color[8];
};

// A state animation: the frames are CBitmap* when strip is null, else CRect* cells of strip.
// Many controls may share one; they share its cursor and interval too. It owns its frames, not
// the strip.
struct CORVEX_API TCntrlAnim : CLList {
  TCntrlAnim() = default;
  ~TCntrlAnim();
  TCntrlAnim(const TCntrlAnim&) = delete;
  TCntrlAnim& operator=(const TCntrlAnim&) = delete;

  CBitmap* strip = nullptr;
  XULONG interval = 20;
};

// Control states.
enum : XLONG {
  CS_PRESSED = 1,
  CS_NORMAL = 2,
  CS_HOVER = 3,
  CS_DISABLED = 4,
  CS_HIDDEN = 5,
  CS_SELECTED = 6,    // check boxes and radio buttons
  CS_UNSELECTED = 7,  // check boxes and radio buttons
  CS_NONE = 21,       // no remembered state
};

// Control flags shared by every control.
enum : XLONG {
  CF_BEVEL = 0x1,
  CF_NO_BACKGROUND = 0x2,
  CF_BITMAP = 0x4,
  CF_TILE = 0x8,
  CF_ANIM_NORMAL = 0x10,
  CF_ANIM_PRESSED = 0x20,
  CF_ANIM_HOVER = 0x40,
  CF_TRANSLUCENT = 0x80,
  CF_TRANSPARENT = 0x100,
  CF_ALIGN_X = 0x800,
  CF_ALIGN_Y = 0x1000,
  CF_TAKES_ENTER = 0x2000,
  CF_TAKES_FOCUS = 0x8000,
  CF_OUTLINED = 0x10000,
  CF_NO_HIT_TEST = 0x800000,
};

// Play modes of SetAnimBitmap.
enum : XLONG { ANIM_ONCE = 1, ANIM_LOOP = 2, ANIM_PINGPONG = 4 };

// Fixed control ids.
enum : XLONG {
  ID_TITLEBAR = 1001,
  ID_CLOSE_BUTTON = 1002,
  ID_FRAME = 1003,
  ID_STATIC = 1004,
};

// Which colours of a set paint a bevel: outline, lit edges, shaded edges and the three mitres.
struct TBevelInk {
  int outline, lit, shaded, mitreTopLeft, mitreOther, mitreBottomRight;
};
// The button family's, the frame's and the static's reading of a colour set.
inline constexpr TBevelInk BEVEL_INK_RAISED = {0, 1, 3, 4, 5, 6};

class CORVEX_API CControlBase : public CTimer {
public:
  static constexpr int CLIP_SIZE = 100;
  static constexpr int LAYERS = 3;

  CControlBase();
  ~CControlBase() override;
  CControlBase(const CControlBase&) = delete;
  CControlBase& operator=(const CControlBase&) = delete;

  // Steps the current state's animation.
  void TimerHandler(XULONG time) override;
  virtual XLONG Create(XLONG id);
  // Removes the timers, clears the id and frees an owned text buffer.
  virtual XLONG Destroy();
  // Takes the look of `from`; its flags are added, none removed.
  virtual XLONG Copy(CControlBase* from);
  virtual XLONG SetFont(CFont* font, TRGBA* colour);
  // Each line of the text shows whole or ends in "..." inside the control, never cut bare: in
  // the control's font, else in `smaller` (may be null) when that holds it (xFitText). For
  // players' names, where a cut one reads as another whole name.
  void FitText(CFont* smaller);
  virtual XLONG SetTextColor(TRGBA colour);
  // Per state, in the order 2, 1, 3, 4.
  virtual XLONG SetBitmap(CBitmap* normal, CBitmap* pressed, CBitmap* hover, CBitmap* disabled);
  virtual XLONG SetColors(TCntrlColor* normal, TCntrlColor* pressed, TCntrlColor* hover,
                          TCntrlColor* disabled);
  virtual XLONG SetBevelSize(XLONG size);
  virtual XLONG SetDefault();
  virtual void SetID(XLONG id);
  virtual XLONG GetID();
  virtual XLONG GetPos(XLONG& x, XLONG& y);
  virtual XLONG SetPos(XLONG x, XLONG y);
  virtual XLONG GetSize(XLONG& w, XLONG& h);
  virtual XLONG SetSize(XLONG w, XLONG h);
  virtual XLONG SetHotkey(XWORD key);
  virtual XLONG SetFlag(XLONG bits);
  virtual XLONG GetFlags();
  virtual XLONG SetParent(XLONG windowId, CWindowBase* window);
  virtual XLONG RemoveFlag(XLONG bits);
  // 1 when the control took the event; a disabled control takes none. `data` is pointer-sized:
  // message 0 carries the key record's address (TQueueChar*).
  virtual XLONG GuiMsgHandler(XLONG message, XLONG x, XLONG y, XPTR data, void* extra);
  // The mouse wheel turned `steps` notches (positive away from the player) with the pointer at
  // (x, y) in the window; 1 when the control scrolled or could have. Only what scrolls takes it.
  virtual XLONG Wheel(XLONG, XLONG, XLONG) { return 0; }
  // The part every control's Draw ends with: the clear area beneath a control without
  // background in a window with flag 0x400.
  virtual XLONG Draw(XLONG originX, XLONG originY, XLONG layer);
  // Applies the next state.
  virtual XLONG Invalidate();
  // Asks the screen to repaint the control.
  virtual XLONG Validate();
  // Records the part of the control inside `area` (screen coordinates) for the next repaint;
  // 0 when they do not meet.
  virtual XLONG Validate(CRect* area, XLONG flag);
  // Where Validate(area) may record anything, in screen coordinates: the control with its
  // outline. A control whose Validate(area) reaches past its own rectangle (parts, a drop area)
  // widens it to match; a window skips the controls whose reach an area misses.
  virtual CRect ValidateReach();
  // True when Draw, on every layer, sets every pixel of `area` (screen coordinates) without
  // looking at what lies beneath, so the controls under it need not draw there. Only a class
  // that knows its own drawing says so.
  virtual bool Hides(const CRect& area);
  // 0 when the control already is in that state.
  virtual XLONG SetState(XLONG state);
  virtual XLONG GetState();
  virtual XLONG SetAlpha(XLONG alpha);
  virtual XLONG SetCntrlMessagingSystem(XLONG system);
  virtual XLONG ClearClipListIndex();
  // Draws `bitmap`, or the current strip frame when it is null, inside the control.
  virtual XLONG DrawBitmap(CBitmap* bitmap, XLONG originX, XLONG originY);
  // state 1 to 4; mode ANIM_ONCE, ANIM_LOOP or ANIM_PINGPONG.
  virtual XLONG SetAnimBitmap(TCntrlAnim* anim, XLONG state, XLONG mode);
  // 0 when a flagged state has no animation.
  virtual XLONG SetFrameRate(XLONG state, XLONG interval);
  virtual XLONG GetTextBufferSize();
  virtual char* GetTextBuffer(XLONG redraw);
  // A fresh owned buffer of `size` bytes holding "", or null.
  virtual char* AllocBuffer(XLONG size);
  // Borrows `text` (not copied; the caller keeps it alive).
  virtual XLONG SetText(char* text);
  virtual XLONG GetSelected();
  virtual XLONG SetSelected(XLONG value);
  virtual XLONG GetMouseArea(CRect* out);

  // The control with its outline on the screen, its window's origin given: the reach of every
  // control without widerReach, worked out with no call.
  CRect OwnReach(XLONG originX, XLONG originY) const {
    CRect r;
    r.SetXYWH(x + originX, y + originY, width, height);
    if (flags & CF_OUTLINED) r.Inflate(1, 1);
    return r;
  }
  // Moves the control by (dx, dy) through SetPos, so its parts move along.
  XLONG MoveBy(XLONG dx, XLONG dy) { return SetPos(x + dx, y + dy); }
  // The cursor id shown while the pointer is over the control (0: none set).
  XULONG GetCursor() const { return cursor ? *cursor : 0; }
  // Index of a state in the bitmap, colour and animation arrays; -1 for states without one.
  static int StateSlot(XLONG state);
  // The colour set of the current state, or null.
  TCntrlColor* StateColors() const;

  XLONG id = 0;
  XLONG ownerId = 0;
  CWindowBase* parent = nullptr;
  char* text = nullptr;
  XLONG x = 0, y = 0, width = 0, height = 0;
  XWORD hotkey = 0;
  XLONG flags = 0;
  // Set by the classes whose ValidateReach reaches past OwnReach (parts, a drop area).
  XLONG widerReach = 0;
  CRect mouseArea;
  XLONG pressSource = 0;    // 0 none, 1 mouse press tracked, 2 pressed by the hot key
  XLONG hoverInactive = 0;  // hover kept while the window is not the active one
  XLONG ownsText = 0;
  XLONG textBufferSize = 0;
  XLONG rememberedState = CS_NONE;
  CBitmap* bitmaps[4] = {};
  TCntrlColor* colors[4] = {};
  TCntrlAnim* anims[4] = {};
  XLONG playModes[3] = {ANIM_LOOP, ANIM_LOOP, ANIM_LOOP};  // states 2, 1, 3
  XLONG backwards[3] = {};                                 // ping-pong direction
  XLONG bitmapOffsetX = 0, bitmapOffsetY = 0;
  XLONG bevelSize = 0;
  XLONG alpha = 25;
  TRGBA textColor{255, 255, 255, 0};
  CFont* font = nullptr;
  bool fitText = false;
  CFont* fitFont = nullptr;  // the smaller font FitText offers
  CRect* frameRect = nullptr;
  CBitmap* frameStrip = nullptr;
  XLONG messagingSystem = 0;
  XLONG state = CS_NORMAL;
  XLONG nextState = CS_NORMAL;
  XLONG layerSkip[LAYERS] = {};
  XULONG* cursor = nullptr;  // a cursor slot of the window manager
  // Up to CLIP_SIZE rectangles, made when the first is collected: most controls (a list's rows,
  // the parts of others) never collect one, and a list may hold tens of thousands of rows.
  CRect* clipList = nullptr;
  XLONG clipCount = 0;

protected:
  // Position, size and mouse area in one step, for the controls' Create.
  void Place(XLONG x, XLONG y, XLONG width, XLONG height);
  // The start every control's Create shares: id, place, flags and hot key, a one-pixel bevel
  // and no bitmap offset.
  void BeginCreate(XLONG id, XLONG x, XLONG y, XLONG width, XLONG height, XLONG flags,
                   XWORD hotkey);
  // The window manager's defaults a control's Create takes: four colour sets, the default font,
  // a cursor slot, then the look of the class's registered template when there is one.
  void TakeDefaults(TCntrlColor* const sets[4], XULONG* cursorSlot, CControlBase* look);
  // A control's Draw: nothing on a skipped layer (0); else `body` inside a pushed screen clip,
  // then the base part.
  template <typename F>
  XLONG DrawWith(XLONG originX, XLONG originY, XLONG layer, F body);
  // Sends an event to the owner through the window manager.
  XLONG Notify(XLONG message);
  // What a key message (its key record in `data`) does to this control's hot key.
  enum THotKey { HOTKEY_NONE, HOTKEY_DOWN, HOTKEY_UP };
  THotKey HotKeyEvent(XPTR data) const;
  // Input of a control that only shows something: the mouse is taken over its area, the hot
  // key only changes its state.
  XLONG DisplayMsgHandler(XLONG message, XLONG mx, XLONG my, XPTR data);
  // True when layer `layer` is skipped.
  bool SkipsLayer(XLONG layer) const;
  // The control's rectangle on the screen.
  CRect ScreenRect(XLONG originX, XLONG originY) const;
  // The area inside the bevel (flag 0x1), or the whole control.
  CRect InnerRect(XLONG originX, XLONG originY) const;
  // Fills the background: colour 2 of `set`, or translucent with 0x80; nothing with 0x2.
  void FillBackground(const CRect& r, const TCntrlColor* set, int index);
  // `rings` bevel rings from `outer` inwards, with an outline one pixel outside when asked.
  void DrawBevel(const CRect& outer, XLONG rings, const TCntrlColor* set, const TBevelInk& ink,
                 bool outline);
  // Text inside `r` with the alignment of flags 0x800/0x1000 plus `extra` layout flags.
  void DrawText(const CRect& r, XLONG extra);
  static CScreenBase* ActiveScreen();
  // The parent window's flags, or 0.
  XLONG WindowFlags() const;
  // The parent window's origin on the screen.
  void WindowOrigin(XLONG& wx, XLONG& wy) const;
  bool WindowIsActive() const;

private:
  // Advances the animation of slot `slot` (states 2, 1, 3) one step.
  void StepAnimation(int slot);
  // Shows the animation's current frame as the slot's bitmap or strip cell.
  void ShowFrame(int slot);
  // Moves the animation of an animated state to `interval`; false when it is missing.
  bool Retime(XLONG state, XULONG interval);
  void FreeText();

  bool textColorPending = false;  // a colour stored before any font
};

template <typename F>
XLONG CControlBase::DrawWith(XLONG originX, XLONG originY, XLONG layer, F body) {
  if (SkipsLayer(layer)) return 0;
  CScreenBase* screen = ActiveScreen();
  if (!screen) return 1;
  screen->PushClip();
  body(screen);
  CControlBase::Draw(originX, originY, layer);
  screen->PopClip();
  return 1;
}

// Cuts `source` into frames of frameWidth x frameHeight, row by row; separate = 1 makes each
// frame a bitmap of its own. Cells that leave the source are not cut; null when no frame fits.
CORVEX_API TCntrlAnim* xCutAnimFrames(CBitmap* source, XLONG frameWidth, XLONG frameHeight,
                                      XLONG frameCount, XLONG columns, XLONG rows, XLONG separate);
