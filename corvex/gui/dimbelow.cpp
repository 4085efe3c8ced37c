#include "corvex/gui/dimbelow.h"

#include <algorithm>
#include <cstring>

#include "corvex/core/frameloop.h"
#include "corvex/core/globals.h"
#include "corvex/gfx/bitmap.h"
#include "corvex/gfx/screens/screen.h"
#include "corvex/gui/winctrl.h"

namespace {

bool Shown(const CWindowBase* w) { return !(w->GetFlags() & XWIN_HIDDEN); }

}  // namespace

CDimmedBelow::CDimmedBelow(CWindowBase* front) {
  CScreenBase* screen = glb ? glb->activeScreen : nullptr;
  CWinCtrl* manager = glb ? glb->winCtrl : nullptr;
  CBitmap* layer = screen ? screen->persistent : nullptr;
  if (!front || !manager || !layer || !layer->pixels) return;
  for (CWindowBase* w : manager->Snapshot())
    if (w != front && Shown(w)) below.push_back(w);
  if (below.empty()) return;
  width = layer->width;
  height = layer->height;
  pitch = layer->pitch;
  picture.assign(layer->pixels, layer->pixels + static_cast<size_t>(pitch) * height);
  // One frame of the windows behind without `front`, greyed by the screen after it is drawn.
  const bool frontShown = Shown(front);
  front->HideWindow();
  screen->SetScreenToPersistentGrey();
  xHandler();
  if (screen->persistent == layer && layer->pixels && layer->pitch == pitch &&
      layer->height == height) {
    // Only where a window stood: the rest of the picture was greyed, or not, before.
    const XLONG bpp = layer->depth / 8;
    std::vector<bool> covered(static_cast<size_t>(width));
    for (XLONG y = 0; y < height; y++) {
      covered.assign(covered.size(), false);
      for (CWindowBase* w : below)
        if (y >= w->y && y < w->y + w->height)
          for (XLONG x = std::max<XLONG>(w->x, 0); x < std::min(w->x + w->width, width); x++)
            covered[static_cast<size_t>(x)] = true;
      const size_t row = static_cast<size_t>(y) * pitch;
      for (XLONG x = 0; x < width; x++)
        if (!covered[static_cast<size_t>(x)])
          memcpy(layer->pixels + row + x * bpp, picture.data() + row + x * bpp,
                 static_cast<size_t>(bpp));
    }
    layer->modified = 1;
    // The frame just shown put the whole grey picture on the screen.
    screen->AddClearArea(0, 0, width, height);
  }
  for (CWindowBase* w : below) w->HideWindow();
  if (frontShown) front->ShowWindow();
}

CDimmedBelow::~CDimmedBelow() {
  if (below.empty()) return;
  CScreenBase* screen = glb ? glb->activeScreen : nullptr;
  CWinCtrl* manager = glb ? glb->winCtrl : nullptr;
  CBitmap* layer = screen ? screen->persistent : nullptr;
  if (layer && layer->pixels && layer->width == width && layer->height == height &&
      layer->pitch == pitch) {
    memcpy(layer->pixels, picture.data(), picture.size());
    layer->modified = 1;
    screen->AddClearArea(0, 0, width, height);
  }
  // A window its owner closed meanwhile is gone from the list and stays so.
  for (CWindowBase* w : below)
    if (manager && manager->IsListed(w)) w->ShowWindow();
}
