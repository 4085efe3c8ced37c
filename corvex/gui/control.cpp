// The control base: construction, identity and geometry, looks, text buffers and the window
// manager's side (defaults, messages).
#include "corvex/gui/control.h"

#include "corvex/core/error.h"
#include "corvex/core/globals.h"
#include "corvex/core/memory.h"
#include "corvex/gfx/font.h"
#include "corvex/gui/keyboard.h"
#include "corvex/gui/winctrl.h"
#include "corvex/gui/window.h"

// Without a window manager the cursor slot stays null and GetCursor gives 0.
CControlBase::CControlBase() {
  if (glb && glb->winCtrl) cursor = &glb->winCtrl->defaultCursor;
}

CControlBase::~CControlBase() {
  // In a destructor only this class's Destroy can run, because the derived parts are already gone.
  CControlBase::Destroy();
  delete[] clipList;
  // A template that goes away must not be copied from later.
  if (CWinCtrl* wc = glb ? glb->winCtrl : nullptr) {
    // Each default template slot still pointing at this control is cleared.
    for (CControlBase** slot :
         {&wc->defaultButton, &wc->defaultStatic, &wc->defaultTitlebar, &wc->defaultFrame})
      if (*slot == this) *slot = nullptr;
  }
}

// Slots follow SetBitmap's order: normal 0, pressed 1, hover 2, disabled 3. Hidden, selected,
// unselected and none have no slot.
int CControlBase::StateSlot(XLONG s) {
  switch (s) {
    case CS_NORMAL:
      return 0;
    case CS_PRESSED:
      return 1;
    case CS_HOVER:
      return 2;
    case CS_DISABLED:
      return 3;
    default:
      return -1;
  }
}

TCntrlColor* CControlBase::StateColors() const {
  const int slot = StateSlot(state);
  return slot < 0 ? nullptr : colors[slot];
}

XLONG CControlBase::Create(XLONG newId) {
  id = newId;
  return 1;
}

XLONG CControlBase::Destroy() {
  RemoveAllTimers();
  id = 0;
  FreeText();
  text = nullptr;
  return 1;
}

XLONG CControlBase::Copy(CControlBase* from) {
  // A null source or the control itself changes nothing.
  if (!from || from == this) return 1;
  for (int i = 0; i < 4; i++) {
    // Pointers are copied, so both controls share the same bitmaps, colour sets and animations.
    bitmaps[i] = from->bitmaps[i];
    colors[i] = from->colors[i];
    anims[i] = from->anims[i];
  }
  for (int i = 0; i < 3; i++) {
    playModes[i] = from->playModes[i];
    backwards[i] = from->backwards[i];
  }
  bitmapOffsetX = from->bitmapOffsetX;
  bitmapOffsetY = from->bitmapOffsetY;
  bevelSize = from->bevelSize;
  alpha = from->alpha;
  textColor = from->textColor;
  font = from->font;
  fitText = from->fitText;
  fitFont = from->fitFont;
  frameRect = from->frameRect;
  frameStrip = from->frameStrip;
  // Flags are OR'd in through SetFlag, so bits the source lacks stay set here.
  SetFlag(from->flags);
  return 1;
}

XLONG CControlBase::SetFont(CFont* newFont, TRGBA* colour) {
  font = newFont;
  if (colour) {
    SetTextColor(*colour);
  } else if (font && textColorPending) {
    font->CreateColor(textColor);
    textColorPending = false;
  }
  return 1;
}

void CControlBase::FitText(CFont* smaller) {
  fitText = true;
  fitFont = smaller;
}

XLONG CControlBase::SetTextColor(TRGBA colour) {
  textColor = colour;
  // A script may set the colour before any font; the coloured copy follows with the font.
  textColorPending = font == nullptr;
  if (font) font->CreateColor(colour);
  return 1;
}

XLONG CControlBase::SetBitmap(CBitmap* normal, CBitmap* pressed, CBitmap* hover,
                              CBitmap* disabled) {
  bitmaps[0] = normal;
  bitmaps[1] = pressed;
  bitmaps[2] = hover;
  bitmaps[3] = disabled;
  return 1;
}

XLONG CControlBase::SetColors(TCntrlColor* normal, TCntrlColor* pressed, TCntrlColor* hover,
                              TCntrlColor* disabled) {
  colors[0] = normal;
  colors[1] = pressed;
  colors[2] = hover;
  colors[3] = disabled;
  return 1;
}

XLONG CControlBase::SetBevelSize(XLONG size) {
  bevelSize = size;
  return 1;
}

XLONG CControlBase::SetDefault() { return 1; }

void CControlBase::SetID(XLONG newId) { id = newId; }

XLONG CControlBase::GetID() { return id; }

XLONG CControlBase::GetPos(XLONG& outX, XLONG& outY) {
  outX = x;
  outY = y;
  return 1;
}

XLONG CControlBase::SetPos(XLONG newX, XLONG newY) {
  // Goes through Place and keeps the size, so mouseArea moves with the control.
  Place(newX, newY, width, height);
  return 1;
}

void CControlBase::Place(XLONG newX, XLONG newY, XLONG w, XLONG h) {
  x = newX;
  y = newY;
  width = w;
  height = h;
  mouseArea.SetXYWH(x, y, width, height);
}

void CControlBase::BeginCreate(XLONG newId, XLONG nx, XLONG ny, XLONG w, XLONG h,
                               XLONG newFlags, XWORD key) {
  id = newId;
  Place(nx, ny, w, h);
  flags = newFlags;
  hotkey = key;
  // Every Create starts from a one-pixel bevel and a zero bitmap offset, whatever was set before.
  bevelSize = 1;
  bitmapOffsetX = bitmapOffsetY = 0;
}

void CControlBase::TakeDefaults(TCntrlColor* const sets[4], XULONG* cursorSlot,
                                CControlBase* look) {
  CWinCtrl* wc = glb ? glb->winCtrl : nullptr;
  // Without a window manager no default is taken, including the colour sets given.
  if (!wc) return;
  SetColors(sets[0], sets[1], sets[2], sets[3]);
  SetFont(wc->defaultFont, nullptr);
  cursor = cursorSlot;
  // The template's look is copied last, so its colours, font and bitmaps override the defaults
  // just set.
  if (look && look != this) Copy(look);
}

XLONG CControlBase::GetSize(XLONG& w, XLONG& h) {
  w = width;
  h = height;
  return 1;
}

XLONG CControlBase::SetSize(XLONG w, XLONG h) {
  Place(x, y, w, h);
  return 1;
}

XLONG CControlBase::SetHotkey(XWORD key) {
  hotkey = key;
  return 1;
}

XLONG CControlBase::SetFlag(XLONG bits) {
  flags |= bits;
  return 1;
}

XLONG CControlBase::GetFlags() { return flags; }

XLONG CControlBase::SetParent(XLONG windowId, CWindowBase* window) {
  ownerId = windowId;
  parent = window;
  // hoverInactive is set here but not cleared when a window lacks the flag.
  if (window && (window->GetFlags() & XWIN_HIGHLIGHTIFINACTIVE)) hoverInactive = 1;
  return 1;
}

XLONG CControlBase::RemoveFlag(XLONG bits) {
  flags &= ~bits;
  return 1;
}

XLONG CControlBase::GuiMsgHandler(XLONG, XLONG, XLONG, XPTR, void*) { return 1; }

XLONG CControlBase::GetState() { return state; }

XLONG CControlBase::SetAlpha(XLONG value) {
  alpha = value;
  return 1;
}

XLONG CControlBase::SetCntrlMessagingSystem(XLONG system) {
  messagingSystem = system;
  return 1;
}

XLONG CControlBase::GetTextBufferSize() { return textBufferSize; }

char* CControlBase::GetTextBuffer(XLONG redraw) {
  // Only redraw == 1 asks for a repaint before the text is returned.
  if (redraw == 1) Validate();
  return text;
}

char* CControlBase::AllocBuffer(XLONG size) {
  // Any owned buffer is freed first, so on every failure path the control is left with no text and
  // size 0.
  FreeText();
  text = nullptr;
  // A buffer must hold at least its terminating NUL.
  if (size < 1) return nullptr;
  text = static_cast<char*>(XALLOC(static_cast<size_t>(size)));
  if (!text) {
    // On allocation failure XERR_NOMEM is reported and null is returned.
    xError(XERR_NOMEM);
    return nullptr;
  }
  text[0] = 0;
  ownsText = 1;
  textBufferSize = size;
  return text;
}

XLONG CControlBase::SetText(char* newText) {
  // After FreeText ownsText is 0, so the borrowed text is never freed by this control.
  FreeText();
  text = newText;
  Validate();
  return 1;
}

void CControlBase::FreeText() {
  if (ownsText && text) {
    XFREE(text);
    text = nullptr;
  }
  ownsText = 0;
  // A borrowed text's size is unknown: nothing may be written into it by size.
  textBufferSize = 0;
}

XLONG CControlBase::GetSelected() { return 0; }

XLONG CControlBase::SetSelected(XLONG) { return 0; }

XLONG CControlBase::GetMouseArea(CRect* out) {
  if (out) *out = mouseArea;
  return 1;
}

XLONG CControlBase::Notify(XLONG message) {
  CWinCtrl* wc = glb ? glb->winCtrl : nullptr;
  // Returns 0 when there is no window manager; otherwise the owner's id, this control's id and its
  // messaging system go along.
  return wc ? wc->SendMessageA(message, ownerId, id, messagingSystem, nullptr) : 0;
}

CControlBase::THotKey CControlBase::HotKeyEvent(XPTR data) const {
  const TQueueChar* key = reinterpret_cast<const TQueueChar*>(data);
  // A hot key of 0 never matches; bit 0 of the record's flags tells a press (down) from a release
  // (up).
  if (!key || !hotkey || key->key != static_cast<XUWORD>(hotkey)) return HOTKEY_NONE;
  return (key->flags & 1) ? HOTKEY_DOWN : HOTKEY_UP;
}

XLONG CControlBase::DisplayMsgHandler(XLONG message, XLONG mx, XLONG my, XPTR data) {
  // A hidden control is not there for the pointer: it must not take a press meant for what
  // shows beneath it (a window behind included).
  if (state == CS_DISABLED || state == CS_HIDDEN) return 0;
  // The mouse is taken whenever the point lies in mouseArea, and the state is not changed.
  if (message == GUIMSG_MOUSE) return mouseArea.IsPntInRect(mx, my) ? 1 : 0;
  if (message == GUIMSG_KEY) {
    const THotKey key = HotKeyEvent(data);
    if (key == HOTKEY_NONE) return 0;
    // Both the key's press and its release set the normal state; only the press marks the control
    // as pressed by the hot key (2), and the release clears it to 0.
    pressSource = key == HOTKEY_DOWN ? 2 : 0;
    SetState(CS_NORMAL);
    return 1;
  }
  return 0;
}

XLONG CControlBase::WindowFlags() const { return parent ? parent->GetFlags() : 0; }

void CControlBase::WindowOrigin(XLONG& wx, XLONG& wy) const {
  // Without a parent the origin is (0, 0), so window-relative and screen coordinates are the same.
  wx = wy = 0;
  if (parent) parent->GetPos(wx, wy);
}

// False without a parent.
bool CControlBase::WindowIsActive() const { return parent && parent->IsActive(); }
