/*
 * Implements the screen base that drivers share: lookup in an owned list of SVmode records,
 * creating and freeing the three off-screen layers in the active mode's format, palette handling,
 * and a registry plus the frame loop's hooks, which reach the current screen through
 * glb->activeScreen. A driver fills `modes`; InitModeRez or InitModeMode then leaves the list
 * cursor on a matching entry and calls the driver's InitMode, which opens the mode under the
 * cursor. Layers can only be created once a mode is active. CleanUp and the destructor free the
 * mode, the layers and the mode list, and the destructor also removes the screen from the registry
 * and from glb->activeScreen.
 */
#include "corvex/gfx/screens/screen.h"

#include <cstring>
#include <initializer_list>

#include "corvex/core/error.h"
#include "corvex/core/framescreen.h"
#include "corvex/core/globals.h"
#include "corvex/gfx/bitmap.h"
#include "corvex/gfx/pixtables.h"

// Builds a 256-entry grey ramp where index i holds (i, i, i) at full opacity; it gives the alpha
// layer its index meaning and is the palette each newly opened mode starts with.
CScreenBase::CScreenBase() {
  TRGBA grey[256];
  for (int i = 0; i < 256; i++) grey[i].Set(i, i, i, 255);
  greyPalette.SetPalette(grey);
  palette.Clone(&greyPalette);
}

CScreenBase::~CScreenBase() {
  // Going through a pointer to each member lets one loop both free the three layers and clear
  // their pointers.
  for (CBitmap** layer : {&persistent, &background, &alpha}) {
    delete *layer;
    *layer = nullptr;
  }
  // The list owns its SVmode records, so each one is deleted before KillAll drops the nodes.
  for (modes.First(); modes.Exists(); modes.Next()) delete static_cast<SVmode*>(modes.Get());
  modes.KillAll();
  delete activeMode;
  // Dropping the screen from the registry and from glb->activeScreen keeps the frame hooks from
  // reaching a destroyed screen; with no glb there is nothing to drop it from.
  if (!glb) return;
  if (glb->screens) glb->screens->Unregister(this);
  if (glb->activeScreen == this) glb->activeScreen = nullptr;
}

// Modes.

XLONG CScreenBase::InitModeRez(XLONG width, XLONG height, XLONG depth, XLONG windowed) {
  // The loop stops with the list cursor on the first match; a windowed argument of -1 accepts any
  // windowed value.
  for (modes.First(); modes.Exists(); modes.Next()) {
    const SVmode* m = static_cast<SVmode*>(modes.Get());
    if (m->width == width && m->height == height && m->depth == depth &&
        (windowed == -1 || m->windowed == windowed))
      break;
  }
  // If the loop never broke, the cursor ran past the end and no mode matched.
  if (!modes.Exists()) return 0;
  const XLONG result = InitMode();
  if (!result) return 0;
  // A new mode starts on the grey ramp; SetPalette ignores this outside 8-bit modes.
  SetPalette(&greyPalette);
  return result;
}

XLONG CScreenBase::InitModeMode(SVmode* mode) {
  if (!mode) return 0;
  // Unlike InitModeRez, this does not compare the windowed value and leaves the palette alone.
  for (modes.First(); modes.Exists(); modes.Next()) {
    const SVmode* m = static_cast<SVmode*>(modes.Get());
    if (m->width == mode->width && m->height == mode->height && m->depth == mode->depth)
      return InitMode();
  }
  return 0;
}

SVmode* CScreenBase::GetActiveMode() { return activeMode; }
void CScreenBase::ModeFirst() { modes.First(); }
XLONG CScreenBase::ModeExists() { return modes.Exists(); }
void CScreenBase::ModeNext() { modes.Next(); }
SVmode* CScreenBase::ModeGet() { return static_cast<SVmode*>(modes.Get()); }

// Windowed values 1 and 2 both count as not full screen.
XLONG CScreenBase::IsFullScreen() { return activeMode && activeMode->windowed == 0 ? 1 : 0; }

void CScreenBase::Activate() {
  active = 1;
  const CRect all = WholeScreen();
  // Recording the whole screen makes the following frames restore every pixel from the persistent
  // layer.
  if (persistentFlag == 1) AddClearAreaPersistent(all.left, all.top, all.right, all.bottom);
}

void CScreenBase::DeActivate() { active = 0; }

XLONG CScreenBase::GetScreenPos(XLONG* x, XLONG* y, XLONG* width, XLONG* height) {
  if (x) *x = 0;
  if (y) *y = 0;
  if (width) *width = activeMode ? activeMode->width : 0;
  if (height) *height = activeMode ? activeMode->height : 0;
  return 1;
}

CRect CScreenBase::WholeScreen() const {
  // Corners are inclusive, so 640 x 480 gives (0, 0, 639, 479); with no mode the result is (0, 0,
  // -1, -1), which holds no pixel.
  const XLONG w = activeMode ? activeMode->width : 0, h = activeMode ? activeMode->height : 0;
  return CRect(0, 0, w - 1, h - 1);
}

XLONG CScreenBase::PrepareTables() {
  if (!activeMode) return 0;
  // 24-bit modes need only the shade tables, and 8-bit modes return 1 without building anything.
  if (activeMode->depth == 24) PreCalcShade24();
  if (activeMode->depth != 16) return 1;
  const SVmode& m = *activeMode;
  // Each channel is passed with the bits it loses from eight: a 5-6-5 layout gives 3, 2 and 3.
  if (!Set16Bit(static_cast<XUWORD>(m.redShift), static_cast<XUWORD>(8 - m.redBits),
                static_cast<XUWORD>(m.greenShift), static_cast<XUWORD>(8 - m.greenBits),
                static_cast<XUWORD>(m.blueShift), static_cast<XUWORD>(8 - m.blueBits)))
    return 0;
  return PreCalcShade();
}

void CScreenBase::CleanUp() {
  // The mode is freed first; freeing the layers through SetLayer with 0 never reads it.
  delete activeMode;
  activeMode = nullptr;
  SetPersistent(0);
  SetBackground(0);
  SetAlphaBuffer(0);
  page = 0;
  for (XLONG& c : clearCount) c = 0;
  clipDepth = 0;
  for (modes.First(); modes.Exists(); modes.Next()) delete static_cast<SVmode*>(modes.Get());
  modes.KillAll();
}

// Layers.

XLONG CScreenBase::SetLayer(CBitmap*& layer, XLONG& flag, XLONG on, bool alphaLayer) {
  // Any value other than 1 frees the layer and clears its flag; when there is no layer, the flag
  // is left as it is.
  if (on != 1) {
    if (layer) {
      layer->Free();
      delete layer;
      layer = nullptr;
      flag = 0;
    }
    return 1;
  }
  // An existing layer is kept as it is, even if the mode has changed since it was made.
  if (layer) return 1;
  if (!activeMode) return xErrorTxt("CScreenBase: no active mode for a layer");
  const SVmode& m = *activeMode;
  CBitmap* b = new CBitmap;
  if (!b) return xError(XERR_NOMEM);
  // The alpha layer is always 8-bit indexed. The other two follow the mode: indexed against the
  // screen palette when palettised, otherwise packed RGB with the mode's bit layout.
  const XLONG made = alphaLayer || m.palettised
                         ? b->CreateIndex(m.width, m.height, alphaLayer ? 8 : m.depth, &palette, 0)
                         : b->CreateRGB(m.width, m.height, m.depth, m.redBits, m.greenBits,
                                        m.blueBits, m.redShift, m.greenShift, m.blueShift, 0);
  // On failure the layer stays null.
  if (!made) {
    delete b;
    return 0;
  }
  layer = b;
  return made;
}

XLONG CScreenBase::SetLayerMode(CBitmap*& layer, XLONG& flag, XLONG on, bool alphaLayer) {
  // The flag is set first, so 0 stops drawing into the layer but keeps its bitmap; only a missing
  // layer is created, and if that fails the flag goes back to 0.
  flag = on;
  if (!layer && on == 1 && !SetLayer(layer, flag, 1, alphaLayer)) {
    flag = 0;
    return 0;
  }
  return 1;
}

XLONG CScreenBase::SetPersistent(XLONG on) {
  return SetLayer(persistent, persistentFlag, on, false);
}
XLONG CScreenBase::SetPersistentMode(XLONG on) {
  return SetLayerMode(persistent, persistentFlag, on, false);
}
XLONG CScreenBase::SetBackground(XLONG on) {
  return SetLayer(background, backgroundFlag, on, false);
}
XLONG CScreenBase::SetBackgroundMode(XLONG on) {
  return SetLayerMode(background, backgroundFlag, on, false);
}
XLONG CScreenBase::SetAlphaBuffer(XLONG on) { return SetLayer(alpha, alphaFlag, on, true); }
XLONG CScreenBase::SetAlphaBufferMode(XLONG on) { return SetLayerMode(alpha, alphaFlag, on, true); }

void CScreenBase::SetPersistentToBackground() {
  if (persistentFlag != 1 || backgroundFlag != 1 || !persistent || !background) return;
  // Copies the whole persistent layer into the background at (0, 0).
  background->Blt(persistent, 0, 0, 0, 0, persistent->width, persistent->height, 0, 0, 0);
}

void CScreenBase::UpdateFromBackgroundToPersistent(XLONG, XLONG, XLONG, XLONG) {
  if (persistentFlag != 1 || backgroundFlag != 1 || !persistent || !background) return;
  persistent->Blt(background, 0, 0, 0, 0, 640, 480, 0, 0, 0);
  AddClearAreaPersistent(0, 0, 639, 479);
}

CBitmap* CScreenBase::LockPersistentBitmap(XLONG, XLONG, XLONG, XLONG) { return persistent; }
CBitmap* CScreenBase::LockBackgroundBitmap(XLONG, XLONG, XLONG, XLONG) { return background; }

void CScreenBase::CachePersistentBitmap() {
  if (persistent) MakeScreenBitmap(persistent, 1);
}

XLONG CScreenBase::MakeScreenFormat(CBitmap* bitmap, XLONG flags) {
  if (!bitmap || !activeMode) return 0;
  const SVmode& m = *activeMode;
  // The bitmap is converted at its own size (-1, -1): onto the screen palette in 8-bit modes,
  // otherwise to the mode's RGB layout.
  const XLONG ok = m.depth == 8
                       ? bitmap->ConvertIndex(-1, -1, 8, &palette, flags)
                       : bitmap->ConvertRGB(-1, -1, m.depth, m.redBits, m.greenBits, m.blueBits,
                                            m.redShift, m.greenShift, m.blueShift, flags);
  return ok ? 1 : 0;
}

void CScreenBase::SetPalette(CPalette* newPalette) {
  // Only 8-bit modes keep a screen palette, so nothing changes otherwise.
  if (!newPalette || !activeMode || activeMode->depth != 8) return;
  palette.Clone(newPalette);
  xFreeColorTable();
  // The hook runs after the clone, so the default bitmaps are remapped against the new entries.
  if (glb->screenWinHook) glb->screenWinHook->RemapDefaults();
}

// Registry.

XLONG CScreenBaseList::Register(CScreenBase* screen) {
  // There is no duplicate check, so registering a screen twice lists it twice.
  list.InsertLast(screen);
  return 1;
}

// Returns nonzero only when the list found the screen and removed it.
XLONG CScreenBaseList::Unregister(CScreenBase* screen) { return list.DeleteItem(screen) ? 1 : 0; }

XLONG CScreenBaseList::UnregisterAll() {
  list.KillAll();
  return 1;
}

// The frame loop's hooks (corvex/core/framescreen.h).

void xFlipActiveScreen() {
  // When there is no active screen, nothing is flipped.
  if (glb->activeScreen) glb->activeScreen->FlipPage();
}

void xClearActiveScreen() {
  if (glb->activeScreen) glb->activeScreen->ClearBuffer();
}
