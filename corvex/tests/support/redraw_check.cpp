/*
 * Checks after each flip that the screen matches a full redraw of the same windows over the
 * persistent layer. The check listens for message 2 at priority 50. Each time, Check copies the
 * frame, Repaint redraws everything into a second buffer, then puts the frame and the screen's
 * lists back, and the two are compared. Pixels that are excused are masked out first. The first
 * difference is kept and never replaced: its pictures are saved, it is described in words, and
 * every later check and turn stops on it. In strict mode, FrameStarts and a second listener at
 * priority 101 take copies of the screen at the frame's start and before the GUI draws; comparing
 * those two finds the pixels the game itself drew.
 */
#include "corvex/tests/support/redraw_check.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <typeinfo>

#include "corvex/core/error.h"
#include "corvex/core/globals.h"
#include "corvex/gfx/bitmap.h"
#include "corvex/gfx/screens/screen.h"
#include "corvex/gui/winctrl.h"

namespace {

// Between the window manager (100) and the sprites (-100).
constexpr XLONG kPriority = 50;

// The screen's lists and clip, which the fresh drawing may add to.
struct TScreenLists {
  CRect gui[CScreenBase::PAGES][CScreenBase::LIST_SIZE];
  CRect clear[CScreenBase::PAGES][CScreenBase::LIST_SIZE];
  CRect persistent[CScreenBase::PAGES][CScreenBase::LIST_SIZE];
  XLONG guiCount[CScreenBase::PAGES], clearCount[CScreenBase::PAGES],
      persistentCount[CScreenBase::PAGES];
  CRect clip, clipStack[CScreenBase::CLIP_DEPTH];
  XLONG clipDepth;

  // Take copies whole arrays, not only their counts, so that Give brings back exactly what was
  // there. Repaint needs Take before it draws and Give after it; without them, the rectangles
  // added by the fresh drawing would stay in the lists for the next frame.
  void Take(const CScreenBase& s) {
    std::memcpy(gui, s.guiList, sizeof(gui));
    std::memcpy(clear, s.clearList, sizeof(clear));
    std::memcpy(persistent, s.persistentList, sizeof(persistent));
    std::memcpy(guiCount, s.guiCount, sizeof(guiCount));
    std::memcpy(clearCount, s.clearCount, sizeof(clearCount));
    std::memcpy(persistentCount, s.persistentCount, sizeof(persistentCount));
    clip = s.clip;
    std::memcpy(clipStack, s.clipStack, sizeof(clipStack));
    clipDepth = s.clipDepth;
  }
  void Give(CScreenBase& s) const {
    std::memcpy(s.guiList, gui, sizeof(gui));
    std::memcpy(s.clearList, clear, sizeof(clear));
    std::memcpy(s.persistentList, persistent, sizeof(persistent));
    std::memcpy(s.guiCount, guiCount, sizeof(guiCount));
    std::memcpy(s.clearCount, clearCount, sizeof(clearCount));
    std::memcpy(s.persistentCount, persistentCount, sizeof(persistentCount));
    s.clip = clip;
    std::memcpy(s.clipStack, clipStack, sizeof(clipStack));
    s.clipDepth = clipDepth;
  }
};

// Writes a binary PPM with rows packed to width*3 bytes. The source rows lie pitch bytes apart.
// Each pixel is read little-endian from bytesPerPixel bytes, and each channel is masked by its
// shift and bit count, then scaled to 0..255. For example, a 5-bit red of 31 gives 255 and a red
// of 16 gives 16*255/31 = 131. If the file cannot be opened, nothing is written.
void SavePpm(const std::string& path, const std::vector<XUBYTE>& pixels, const SVmode& m) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return;
  fprintf(f, "P6\n%d %d\n255\n", static_cast<int>(m.width), static_cast<int>(m.height));
  std::vector<XUBYTE> row(static_cast<size_t>(m.width) * 3);
  for (XLONG y = 0; y < m.height; y++) {
    const XUBYTE* p = pixels.data() + static_cast<size_t>(y) * m.pitch;
    for (XLONG x = 0; x < m.width; x++) {
      XULONG v = 0;
      for (XLONG b = 0; b < m.bytesPerPixel; b++)
        v |= static_cast<XULONG>(p[x * m.bytesPerPixel + b]) << (8 * b);
      auto channel = [&](XLONG bits, XLONG shift) {
        // When a channel has no bits, the pixel's low byte is written instead, which also keeps
        // the mask below from being 0 and the division from being by zero.
        if (bits <= 0) return XUBYTE(v & 0xff);
        const XULONG c = (v >> shift) & ((1u << bits) - 1);
        return static_cast<XUBYTE>(c * 255 / ((1u << bits) - 1));
      };
      row[x * 3] = channel(m.redBits, m.redShift);
      row[x * 3 + 1] = channel(m.greenBits, m.greenShift);
      row[x * 3 + 2] = channel(m.blueBits, m.blueShift);
    }
    fwrite(row.data(), 1, row.size(), f);
  }
  fclose(f);
}

// The differing pixels met so far: how many, the first, and the box around them.
struct TDifferences {
  // The box starts inside out (left=w, top=h, right=-1, bottom=-1), so the first Add sets all four
  // sides through min and max. On 800x600, Add(10,20) gives (10,20)-(10,20).
  explicit TDifferences(XLONG w, XLONG h) : box(w, h, -1, -1) {}
  void Add(XLONG x, XLONG y) {
    // The post-increment is zero only on the first call, so firstX and firstY hold the first pixel
    // added.
    if (!count++) {
      firstX = x;
      firstY = y;
    }
    box.left = std::min(box.left, x);
    box.top = std::min(box.top, y);
    box.right = std::max(box.right, x);
    box.bottom = std::max(box.bottom, y);
  }
  // "N pixels ... within (l,t)-(r,b); the first at (x,y)" with `what` between.
  std::string Words(const char* what) const {
    char text[256];
    snprintf(text, sizeof(text), "%d pixels %s within (%d,%d)-(%d,%d); the first at (%d,%d)",
             static_cast<int>(count), what, static_cast<int>(box.left),
             static_cast<int>(box.top), static_cast<int>(box.right), static_cast<int>(box.bottom),
             static_cast<int>(firstX), static_cast<int>(firstY));
    return text;
  }
  XLONG count = 0, firstX = -1, firstY = -1;
  CRect box;
};

// Reads through GetPixel, so this works for any bitmap format. Alpha is dropped.
void SaveBitmapPpm(const std::string& path, const CBitmap& b) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return;
  fprintf(f, "P6\n%d %d\n255\n", static_cast<int>(b.width), static_cast<int>(b.height));
  std::vector<XUBYTE> row(static_cast<size_t>(b.width) * 3);
  for (XLONG y = 0; y < b.height; y++) {
    for (XLONG x = 0; x < b.width; x++) {
      TRGBA c;
      b.GetPixel(x, y, &c);
      row[x * 3] = c.red;
      row[x * 3 + 1] = c.green;
      row[x * 3 + 2] = c.blue;
    }
    fwrite(row.data(), 1, row.size(), f);
  }
  fclose(f);
}

}  // namespace

CRedrawCheck::CRedrawCheck(std::string name_, std::string folder_, std::function<void()> turn_)
    : name(std::move(name_)), folder(std::move(folder_)), turn(std::move(turn_)) {
  // Registered for message 2 at kPriority. The destructor unregisters it.
  RegisterMsg(this, 2, kPriority);
}

// done is tested before each turn, so a condition that already holds returns true without turning.
// A difference ends the loop, and done is tested once more after the last turn. With turns = 0 the
// result is just done(), provided no difference is recorded.
bool CRedrawCheck::Until(const std::function<bool()>& done, int turns) {
  for (int i = 0; i < turns && difference.empty(); i++) {
    if (done()) return true;
    turn();
  }
  return difference.empty() && done();
}

bool CRedrawCheck::Turns(int n) {
  for (int i = 0; i < n && difference.empty(); i++) turn();
  return difference.empty();
}

std::string CRedrawCheck::Report() const {
  if (difference.empty()) return "no difference after " + std::to_string(frames) + " frames";
  return difference + "; saved " + screenPicture + " and " + redrawPicture;
}

bool CRedrawCheck::PersistentIs(const CBitmap& fresh, const std::string& when) {
  CScreenBase* s = glb ? glb->activeScreen : nullptr;
  // A recorded difference makes every later call false without comparing anything, so the first
  // one stays.
  if (!difference.empty()) return false;
  const CBitmap* layer = s ? s->persistent : nullptr;
  char text[512];
  if (!layer || layer->width != fresh.width || layer->height != fresh.height) {
    snprintf(text, sizeof(text), "%s: the persistent layer is %dx%d, its fresh build %dx%d",
             when.c_str(), layer ? static_cast<int>(layer->width) : 0,
             layer ? static_cast<int>(layer->height) : 0, static_cast<int>(fresh.width),
             static_cast<int>(fresh.height));
    difference = text;
    return false;
  }
  // Rows of one format compare as bytes first: most calls find no difference.
  if (layer->pixels && fresh.pixels && layer->pitch == fresh.pitch &&
      layer->bytesPerPixel == fresh.bytesPerPixel && layer->redShift == fresh.redShift &&
      layer->greenShift == fresh.greenShift && layer->blueShift == fresh.blueShift) {
    // Only width*bytesPerPixel bytes of each row are compared, so padding up to the pitch never
    // counts.
    const size_t row = static_cast<size_t>(fresh.width) * fresh.bytesPerPixel;
    bool same = true;
    for (XLONG y = 0; y < fresh.height && same; y++)
      same = std::memcmp(layer->pixels + static_cast<size_t>(y) * layer->pitch,
                         fresh.pixels + static_cast<size_t>(y) * fresh.pitch, row) == 0;
    if (same) return true;
  }
  TDifferences d(fresh.width, fresh.height);
  for (XLONG y = 0; y < fresh.height; y++)
    for (XLONG x = 0; x < fresh.width; x++) {
      TRGBA a, b;
      layer->GetPixel(x, y, &a);
      fresh.GetPixel(x, y, &b);
      if (a.red != b.red || a.green != b.green || a.blue != b.blue) d.Add(x, y);
    }
  // If the bytes differed but every RGB value matches, the difference lay only in bits the pixel
  // compare ignores, so the layer counts as the same.
  if (!d.count) return true;
  screenPicture = folder + "/" + name + "_persistent.ppm";
  redrawPicture = folder + "/" + name + "_persistent_fresh.ppm";
  SaveBitmapPpm(screenPicture, *layer);
  SaveBitmapPpm(redrawPicture, fresh);
  difference = when + ": " + d.Words("of the persistent layer differ from its fresh build");
  return false;
}

bool CRedrawCheck::LayerIs(const std::function<XLONG(CBitmap&)>& compose) {
  CScreenBase* s = glb ? glb->activeScreen : nullptr;
  if (!difference.empty()) return false;
  // With no screen or no persistent layer there is nothing to compare, which counts as a match.
  if (!s || !s->persistent) return true;
  const CBitmap& layer = *s->persistent;
  const std::string when = "frame " + std::to_string(frames);
  // The bitmap is kept across calls. It is rebuilt only when the layer's size changes, in the
  // layer's own format.
  if (!layerFresh) layerFresh = std::make_unique<CBitmap>();
  CBitmap& fresh = *layerFresh;
  if ((fresh.width != layer.width || fresh.height != layer.height) &&
      !fresh.CreateRGB(layer.width, layer.height, layer.depth, layer.redBits, layer.greenBits,
                       layer.blueBits, layer.redShift, layer.greenShift, layer.blueShift, 0)) {
    difference = when + ": no bitmap for the layer's fresh build";
    return false;
  }
  if (!compose(fresh)) {
    const char* why = xGetErrorObject() ? xGetErrorObject()->GetError(nullptr) : nullptr;
    difference = when + ": the layer could not be built afresh (" + (why ? why : "") + ")";
    return false;
  }
  return PersistentIs(fresh, when);
}

CRedrawCheck::~CRedrawCheck() {
  // The listener goes first: it holds a reference to this check and unregisters itself.
  beforeGuiListener.reset();
  UnRegisterMsgAll(this);
}

CRedrawCheck::TBeforeGui::TBeforeGui(CRedrawCheck& c) : check(c) {
  // Above the window manager (100), below nothing the game draws with.
  RegisterMsg(this, 2, 101);
}

CRedrawCheck::TBeforeGui::~TBeforeGui() { UnRegisterMsgAll(this); }

XLONG CRedrawCheck::TBeforeGui::MsgHandler(XULONG message, XLONG, XLONG) {
  // Passes message 2 on to the check. All other messages are ignored.
  if (message == 2) check.BeforeGui();
  return 1;
}

void CRedrawCheck::FrameStarts() {
  CScreenBase* s = glb ? glb->activeScreen : nullptr;
  const SVmode* mode = s ? s->GetActiveMode() : nullptr;
  // Cleared on every call, so a frame whose copies are not all taken falls back to the rectangle
  // rule.
  started = drawn = false;
  // Outside strict mode, or with no screen, mode or layer, nothing is copied. The listener is then
  // created only on the first strict frame.
  if (!strict || !s || !mode || !s->persistent) return;
  if (!beforeGuiListener) beforeGuiListener = std::make_unique<TBeforeGui>(*this);
  const XUBYTE* buffer = s->LockScreenBuffer();
  if (!buffer) return;
  atStart.assign(buffer, buffer + static_cast<size_t>(mode->pitch) * mode->height);
  s->ReleaseScreenBuffer();
  const CBitmap& layer = *s->persistent;
  if (!layerAtStart) layerAtStart = std::make_unique<CBitmap>();
  CBitmap& copy = *layerAtStart;
  if ((copy.width != layer.width || copy.height != layer.height) &&
      !copy.CreateRGB(layer.width, layer.height, layer.depth, layer.redBits, layer.greenBits,
                      layer.blueBits, layer.redShift, layer.greenShift, layer.blueShift, 0))
    return;
  // The layer is copied whole with memcpy, so a copy whose pitch or pixel size differs leaves
  // started false.
  if (copy.pitch != layer.pitch || copy.bytesPerPixel != layer.bytesPerPixel) return;
  std::memcpy(copy.pixels, layer.pixels, static_cast<size_t>(layer.pitch) * layer.height);
  started = true;
}

void CRedrawCheck::BeforeGui() {
  CScreenBase* s = glb ? glb->activeScreen : nullptr;
  const SVmode* mode = s ? s->GetActiveMode() : nullptr;
  // Runs only after a complete FrameStarts in the same frame.
  if (!started || !mode) return;
  const XUBYTE* buffer = s->LockScreenBuffer();
  if (!buffer) return;
  beforeGui.assign(buffer, buffer + static_cast<size_t>(mode->pitch) * mode->height);
  s->ReleaseScreenBuffer();
  // If the mode's buffer size changed since the frame started, the pixelwise compare is turned off
  // for this frame.
  drawn = beforeGui.size() == atStart.size();
}

// Expects the checks in Check to have passed, with `shown` already holding the current frame: that
// buffer is written back over the fresh drawing.
void CRedrawCheck::Repaint(const CBitmap* layer, std::vector<XUBYTE>& into) {
  CScreenBase* s = glb->activeScreen;
  CWinCtrl* wm = glb->winCtrl;
  const SVmode* mode = s->GetActiveMode();
  const size_t size = static_cast<size_t>(mode->pitch) * mode->height;
  XUBYTE* buffer = s->LockScreenBuffer();
  TScreenLists lists;
  lists.Take(*s);
  CRect all(0, 0, mode->width - 1, mode->height - 1);
  // The clip covers the whole screen, so the fresh drawing is not limited by whatever clip the
  // frame left behind.
  s->clip = all;
  s->DrawBitmapScreenGui(const_cast<CBitmap*>(layer), 0, 0, 0, 0, mode->width, mode->height, 0, 0);
  // Invalidating the whole screen makes the window manager redraw every control, not only the ones
  // that changed.
  wm->Validate(&all, 0);
  wm->GfxHandler();
  // The redraw is copied out first; then the shown frame goes back into the buffer and the saved
  // lists into the screen.
  into.assign(buffer, buffer + size);
  std::memcpy(buffer, shown.data(), size);
  lists.Give(*s);
  s->ReleaseScreenBuffer();
}

XLONG CRedrawCheck::MsgHandler(XULONG message, XLONG, XLONG) {
  if (message == 2) Check();
  return 1;
}

// Walks the window list in order and answers with the first window that is not hidden and whose
// frame holds the point. Inside it, the last matching control in the list wins, because found is
// overwritten. The name comes from typeid and is whatever the implementation gives.
std::string CRedrawCheck::Owner(XLONG x, XLONG y) {
  CWinCtrl* wm = glb->winCtrl;
  char text[256];
  for (short ok = wm->WinFirst(); ok && wm->WinExists(); ok = wm->WinNext()) {
    CWindowBase* w = wm->GetWindow();
    if ((w->GetFlags() & XWIN_HIDDEN) || !w->frameRect.IsPntInRect(x, y)) continue;
    CControlBase* found = nullptr;
    // Push and Pop keep the controls list's current position around this walk.
    w->controls.Push();
    for (w->controls.First(); w->controls.Exists(); w->controls.Next()) {
      CControlBase* c = w->GetCntrl();
      if (c->GetState() != CS_HIDDEN && c->ValidateReach().IsPntInRect(x, y)) found = c;
    }
    w->controls.Pop();
    if (found)
      snprintf(text, sizeof(text), "window %d, control %d (%s at %d,%d %dx%d)",
               static_cast<int>(w->GetID()), static_cast<int>(found->id),
               typeid(*found).name(), static_cast<int>(found->x), static_cast<int>(found->y),
               static_cast<int>(found->width), static_cast<int>(found->height));
    else
      snprintf(text, sizeof(text), "window %d, no control", static_cast<int>(w->GetID()));
    return text;
  }
  return "no window";
}

void CRedrawCheck::Check() {
  CScreenBase* s = glb ? glb->activeScreen : nullptr;
  CWinCtrl* wm = glb ? glb->winCtrl : nullptr;
  const SVmode* mode = s ? s->GetActiveMode() : nullptr;
  if (!s || !wm || !mode || !s->persistent || !difference.empty()) return;
  const size_t size = static_cast<size_t>(mode->pitch) * mode->height;
  XUBYTE* buffer = s->LockScreenBuffer();
  if (!buffer) return;
  // The frame is copied before Repaint draws over the buffer.
  shown.assign(buffer, buffer + size);

  s->ReleaseScreenBuffer();
  // The fresh drawing: the persistent layer, then every control of every window.
  Repaint(s->persistent, fresh);
  // Counts every compared frame, whether or not it matches.
  frames++;
  // Both copies must come from this frame. Resetting them means each frame needs its own
  // FrameStarts.
  const bool pixelwise = strict && started && drawn;
  started = drawn = false;
  // Compares the whole buffers, padding included. When they are equal, no mask is built.
  if (shown == fresh) return;

  // The mask has one byte per pixel, width*height in size, not pitch*height.
  skip.assign(static_cast<size_t>(mode->width) * mode->height, 0);
  if (pixelwise) {
    // Only what the game drew onto the screen in this frame is its own.
    const XLONG bpp = mode->bytesPerPixel;
    for (XLONG y = 0; y < mode->height; y++)
      for (XLONG x = 0; x < mode->width; x++) {
        const size_t at = static_cast<size_t>(y) * mode->pitch + static_cast<size_t>(x) * bpp;
        // A pixel that changed between the frame's start and the GUI's turn was drawn by the game.
        if (std::memcmp(&beforeGui[at], &atStart[at], bpp) != 0)
          skip[static_cast<size_t>(y) * mode->width + x] = 1;
      }
    // The layer's new picture reaches the screen at the frame's clear: until then the old one
    // may show where the layer changed.
    Repaint(layerAtStart.get(), freshOld);
  } else {
    // What the next frame restores anyway is not compared.
    auto leaveOut = [&](const CRect* list, XLONG count) {
      // Each rectangle is normalized and clamped to the screen. For example, (-5,10)-(3,12) on an
      // 800-wide screen masks columns 0..3 of rows 10..12. A rectangle entirely off the screen
      // masks nothing.
      for (XLONG i = 0; i < count; i++) {
        CRect r = list[i];
        r.Normalize();
        const XLONG l = std::max<XLONG>(r.left, 0), t = std::max<XLONG>(r.top, 0);
        const XLONG rt = std::min<XLONG>(r.right, mode->width - 1),
                    b = std::min<XLONG>(r.bottom, mode->height - 1);
        for (XLONG y = t; y <= b; y++)
          std::fill_n(skip.begin() + static_cast<size_t>(y) * mode->width + l,
                      std::max<XLONG>(rt - l + 1, 0), XUBYTE{1});
      }
    };
    // Only the lists of the current page are used.
    leaveOut(s->clearList[s->page], s->clearCount[s->page]);
    leaveOut(s->persistentList[s->page], s->persistentCount[s->page]);
  }

  TDifferences d(mode->width, mode->height);
  const XLONG bpp = mode->bytesPerPixel;
  const size_t rowBytes = static_cast<size_t>(mode->width) * bpp;
  for (XLONG y = 0; y < mode->height; y++) {
    // Most rows agree whole: one compare each keeps the check cheap under the sanitizers.
    const size_t row = static_cast<size_t>(y) * mode->pitch;
    // The row compare skips pitch padding. Only rows that differ are walked pixel by pixel.
    if (std::memcmp(&shown[row], &fresh[row], rowBytes) == 0) continue;
    for (XLONG x = 0; x < mode->width; x++) {
      if (skip[static_cast<size_t>(y) * mode->width + x]) continue;
      const size_t at = static_cast<size_t>(y) * mode->pitch + static_cast<size_t>(x) * bpp;
      // In the pixelwise compare, a pixel also passes if it matches the redraw over the layer as
      // it was when the frame started.
      if (std::memcmp(&shown[at], &fresh[at], bpp) != 0 &&
          (!pixelwise || std::memcmp(&shown[at], &freshOld[at], bpp) != 0))
        d.Add(x, y);
    }
  }
  // Nothing is saved unless some pixel outside the mask differs.
  if (!d.count) return;
  screenPicture = folder + "/" + name + "_screen.ppm";
  redrawPicture = folder + "/" + name + "_redraw.ppm";
  SavePpm(screenPicture, shown, *mode);
  SavePpm(redrawPicture, fresh, *mode);
  // The text names the owner of the first differing pixel, as found by Owner.
  difference = "frame " + std::to_string(frames) + ": " + d.Words("differ") + " lies under " +
               Owner(d.firstX, d.firstY);
}
