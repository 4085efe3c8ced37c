/*
 * Builds the window manager's eight built-in colour sets and the default quadruples drawn from
 * them, then draws and validates the listed windows. Create must come first. It fills each set
 * from the table, points the button, frame, title-bar and progress quadruples at the sets,
 * registers for messages 2 and 3, and installs the manager as the screens' hook. MsgHandler then
 * validates the active screen and draws on 2, and routes input on 3. The setters only store the
 * caller's pointers. The destructor frees just the colour sets it built and empties the window
 * list.
 */
#include "corvex/gui/winctrl.h"

#include <cstdio>

#include "corvex/core/error.h"
#include "corvex/core/globals.h"
#include "corvex/gfx/bitmap.h"

namespace {

// One colour of a set: a grey level, or red, green and blue.
struct TColorDef {
  XUBYTE r, g, b;
};
// This builds a grey, with equal red, green and blue.
constexpr TColorDef G(XUBYTE v) { return {v, v, v}; }

// The eight built-in sets A to H, eight colours each (alpha 0).
const TColorDef kColorSets[CWinCtrl::COLOR_SETS][8] = {
    {G(80), G(250), G(190), G(32), G(255), G(125), G(0), G(1)},        // A: button, first
    {G(80), G(32), G(190), G(250), G(0), G(125), G(255), G(1)},        // B: button, second
    {G(80), G(255), G(210), G(52), G(255), G(155), G(32), G(1)},       // C: button, third
    {G(80), G(80), G(80), G(80), G(80), G(80), G(80), G(80)},          // D: button, fourth
    {G(0), G(205), G(140), G(0), G(220), G(70), G(0), G(1)},           // E: frame
    {G(0), {0, 90, 90}, G(205), G(0), G(190), G(250), G(0), G(1)},     // F: title bar 1, 4
    {G(32), {0, 120, 120}, G(240), G(0), G(190), G(250), G(0), G(1)},  // G: title bar 2, 3
    {{0, 0, 160}, G(205), G(140), G(0), G(220), G(70), G(0), G(1)},    // H: fourth quadruple
};
enum { SET_A, SET_B, SET_C, SET_D, SET_E, SET_F, SET_G, SET_H };

// Only pointers are copied, so the caller keeps ownership of what it passes.
void Store4(TCntrlColor** to, TCntrlColor* a, TCntrlColor* b, TCntrlColor* c, TCntrlColor* d) {
  to[0] = a;
  to[1] = b;
  to[2] = c;
  to[3] = d;
}

void Store4(CBitmap** to, CBitmap* a, CBitmap* b, CBitmap* c, CBitmap* d) {
  to[0] = a;
  to[1] = b;
  to[2] = c;
  to[3] = d;
}

}  // namespace

CWinCtrl::CWinCtrl() = default;

CWinCtrl::~CWinCtrl() {
  // The hook is cleared first, so the screens never call back into a destroyed manager.
  if (glb && glb->screenWinHook == this) glb->screenWinHook = nullptr;
  for (TCntrlColor*& set : colorSets) {
    delete set;
    set = nullptr;
  }
  RemoveAll();
}

XLONG CWinCtrl::Create() {
  // The sets are allocated once. A repeated Create keeps them but resets the four quadruples,
  // which replaces earlier SetDefaultFrame, SetDefaultTitlebar and SetDefaultButton choices.
  if (!colorSets[0]) {
    for (int i = 0; i < COLOR_SETS; i++) {
      colorSets[i] = new TCntrlColor;
      // Sets already built stay allocated, and the destructor frees them.
      if (!colorSets[i]) return xError(XERR_NOMEM);
      for (int c = 0; c < 8; c++) {
        const TColorDef& d = kColorSets[i][c];
        colorSets[i]->color[c] = TRGBA(d.r, d.g, d.b, 0);
      }
    }
  }
  TCntrlColor** s = colorSets;
  Store4(buttonColors, s[SET_A], s[SET_B], s[SET_C], s[SET_D]);
  Store4(frameColors, s[SET_E], s[SET_E], s[SET_E], s[SET_E]);
  // Title-bar slots 0 and 3 use set F, and slots 1 and 2 use set G.
  Store4(titlebarColors, s[SET_F], s[SET_G], s[SET_G], s[SET_F]);
  Store4(progressColors, s[SET_H], s[SET_H], s[SET_H], s[SET_H]);
  // If either registration fails, Create returns 0 without becoming the screens' hook.
  if (!RegisterMsg(this, 2, 100) || !RegisterMsg(this, 3, -104)) return 0;
  glb->screenWinHook = this;
  return 1;
}

XLONG CWinCtrl::MsgHandler(XULONG msg, XLONG, XLONG) {
  if (msg == 2) {
    if (glb->activeScreen) glb->activeScreen->Validate();
    GfxHandler();
  } else if (msg == 3) {
    GuiMsgHandler();
  }
  return 1;
}

XLONG CWinCtrl::GfxHandler() {
  if (!glb->activeScreen) return 1;
  const XLONG page = glb->activeScreen->page;
  // The walk runs from the back of the list to the front, so front windows are painted last, over
  // the ones behind them. Hidden windows are skipped.
  for (windows.Last(); windows.Exists(); windows.Prev()) {
    CWindowBase* w = static_cast<TWinEntry*>(windows.Get())->window;
    if (!(w->GetFlags() & XWIN_HIDDEN)) w->Draw(page);
  }
  return 1;
}

XLONG CWinCtrl::Validate(CRect* area, XLONG flag) {
  // This walk uses the same back-to-front order and also skips hidden windows.
  for (windows.Last(); windows.Exists(); windows.Prev()) {
    CWindowBase* w = static_cast<TWinEntry*>(windows.Get())->window;
    if (!(w->GetFlags() & XWIN_HIDDEN)) w->Validate(area, flag);
  }
  return 1;
}

XLONG CWinCtrl::Validate() {
  // This overload also reaches hidden windows.
  for (windows.Last(); windows.Exists(); windows.Prev())
    static_cast<TWinEntry*>(windows.Get())->window->Validate();
  return 1;
}

void CWinCtrl::RemapDefaults() {
  CScreenBase* screen = glb->activeScreen;
  if (!screen) return;
  // Only the stored bitmaps are converted to the active screen's format. The colour sets are left
  // unchanged.
  CBitmap* singles[] = {caretBitmap, checkBitmap};
  CBitmap** quads[] = {closeBitmaps, dropBitmaps, arrowUpBitmaps, arrowDownBitmaps};
  for (CBitmap* b : singles)
    if (b) screen->MakeScreenFormat(b, 1);
  for (CBitmap** q : quads)
    for (int i = 0; i < 4; i++)
      if (q[i]) screen->MakeScreenFormat(q[i], 1);
}

XLONG CWinCtrl::SetDefaultFrame(TCntrlColor* a, TCntrlColor* b, TCntrlColor* c, TCntrlColor* d) {
  Store4(frameColors, a, b, c, d);
  return 1;
}

XLONG CWinCtrl::SetDefaultTitlebar(TCntrlColor* a, TCntrlColor* b, TCntrlColor* c, TCntrlColor* d) {
  Store4(titlebarColors, a, b, c, d);
  return 1;
}

XLONG CWinCtrl::SetDefaultButton(TCntrlColor* a, TCntrlColor* b, TCntrlColor* c, TCntrlColor* d) {
  Store4(buttonColors, a, b, c, d);
  return 1;
}

XLONG CWinCtrl::SetDefaultFont(CFont* font) {
  defaultFont = font;
  return 1;
}

XLONG CWinCtrl::SetDefaultCaret(CBitmap* b) {
  caretBitmap = b;
  return 1;
}

XLONG CWinCtrl::SetDefaultCheck(CBitmap* b) {
  checkBitmap = b;
  return 1;
}

XLONG CWinCtrl::SetDefaultClose(CBitmap* a, CBitmap* b, CBitmap* c, CBitmap* d) {
  Store4(closeBitmaps, a, b, c, d);
  return 1;
}

XLONG CWinCtrl::SetDefaultDrop(CBitmap* a, CBitmap* b, CBitmap* c, CBitmap* d) {
  Store4(dropBitmaps, a, b, c, d);
  return 1;
}

XLONG CWinCtrl::SetDefaultArrowUp(CBitmap* a, CBitmap* b, CBitmap* c, CBitmap* d) {
  Store4(arrowUpBitmaps, a, b, c, d);
  return 1;
}

XLONG CWinCtrl::SetDefaultArrowDown(CBitmap* a, CBitmap* b, CBitmap* c, CBitmap* d) {
  Store4(arrowDownBitmaps, a, b, c, d);
  return 1;
}

void CWinCtrl::SetupColors(TCntrlColor* set, TRGBA c0, TRGBA c1, TRGBA c2, TRGBA c3, TRGBA c4,
                           TRGBA c5, TRGBA c6, TRGBA c7) {
  // A null set is ignored.
  if (!set) return;
  const TRGBA all[8] = {c0, c1, c2, c3, c4, c5, c6, c7};
  for (int i = 0; i < 8; i++) set->color[i] = all[i];
}

TRGBA CWinCtrl::MakeCol(XUBYTE red, XUBYTE green, XUBYTE blue, XUBYTE alpha, TRGBA* out) {
  const TRGBA c(red, green, blue, alpha);
  // The colour is also written to `out` when one is given.
  if (out) *out = c;
  return c;
}

void CWinCtrl::PrintWinList() {
  if (!glb->debugStdOut) return;
  // The list cursor is saved and restored, so a walk under way elsewhere keeps its place.
  windows.Push();
  XLONG n = 0;
  for (windows.First(); windows.Exists(); windows.Next()) {
    const CWindowBase* w = static_cast<TWinEntry*>(windows.Get())->window;
    // snprintf cuts longer lines to fit the buffer.
    char line[96];
    snprintf(line, sizeof(line), "window %d: id %d flags 0x%x active %d\n", static_cast<int>(n++),
             static_cast<int>(w->GetID()), static_cast<unsigned>(w->GetFlags()),
             static_cast<int>(w->IsActive()));
    glb->debugStdOut(line);
  }
  windows.Pop();
}
