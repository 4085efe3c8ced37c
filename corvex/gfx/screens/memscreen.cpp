/*
 * Implements a screen drawn in software into a packed buffer in memory. AddMode records the modes.
 * InitMode allocates the buffer, a one-byte-per-pixel drawn mask and a copy of the chosen mode,
 * then registers for message 2. ExitMode undoes this. Drawing writes into the buffer and records
 * rectangles in per-page lists (clear, persistent, flip and GUI). FlipPage turns these lists into
 * clipped shown rectangles, and ClearBuffer restores the listed areas from the persistent layer.
 * Pixels the game drew this frame are marked in the mask and its bounding box, so that Validate,
 * which puts back what the GUI left, restores only around them. Blits the mask cannot mark at once
 * are kept as pending draws and marked later when needed.
 */
#include "corvex/gfx/screens/memscreen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "corvex/core/error.h"
#include "corvex/core/globals.h"
#include "corvex/core/memory.h"
#include "corvex/gfx/bitmap.h"
#include "corvex/gfx/screens/screenpixel_internal.h"

namespace {

// These are the windowed driver's mode sizes with the same ids, so both drivers name a mode alike.
struct TModeRow {
  XLONG width, height, depth, id;
};

// The windowed driver's sizes and ids, without its desktop-filling copies.
constexpr TModeRow kModes[] = {{640, 480, 24, 13}, {640, 480, 16, 14}, {640, 480, 8, 15},
                               {800, 600, 8, 19},  {800, 600, 16, 21}, {800, 600, 24, 23}};

}  // namespace

// The screen starts active. Each drawing call returns early while the screen is inactive.
CMemoryScreen::CMemoryScreen() { active = 1; }

// ExitMode frees the buffer and drops the message registration.
CMemoryScreen::~CMemoryScreen() { ExitMode(); }

SVmode* CMemoryScreen::AddMode(XLONG width, XLONG height, XLONG depth, XLONG id, const char* name) {
  XLONG pitch;
  // Only 8, 16 and 24 bits are accepted, and PaddedSize must accept the size. The pitch it returns
  // is not the one stored.
  if ((depth != 8 && depth != 16 && depth != 24) ||
      !CBitmapBase::PaddedSize(width, height, depth / 8, &pitch))
    return nullptr;
  SVmode* m = new SVmode{};
  if (!m) {
    xError(XERR_NOMEM);
    return nullptr;
  }
  m->width = width;
  m->height = height;
  m->bytesPerPixel = depth / 8;
  m->depth = depth;
  // Rows are packed: the pitch is the width in bytes, as the windowed driver keeps it.
  m->pitch = width * m->bytesPerPixel;
  // 16-bit modes start as 5-5-5 with red at shift 10. 24-bit modes use full 8-bit channels with
  // red at 0 and blue at 16. Other drivers may change these after AddMode returns.
  if (depth == 16) {
    m->redBits = m->greenBits = m->blueBits = 5;
    m->redShift = 10;
    m->greenShift = 5;
  } else if (depth == 24) {
    m->redBits = m->greenBits = m->blueBits = 8;
    m->greenShift = 8;
    m->blueShift = 16;
  }
  m->palettised = depth == 8;
  // A mode starts as windowed = 1. The windowed driver sets its desktop-filling copies to 2.
  m->windowed = 1;
  m->id = id;
  snprintf(m->name, sizeof(m->name), "%s", name);
  // If the mode cannot be inserted, the record is deleted, so the list never holds a record that
  // failed.
  if (!modes.InsertLast(m)) {
    delete m;
    xError(XERR_NOMEM);
    return nullptr;
  }
  return m;
}

XLONG CMemoryScreen::GetVideoModes() {
  char name[SVmode::NAME_SIZE];
  for (const TModeRow& r : kModes) {
    snprintf(name, sizeof(name), "Memory %d*%d %dbit", r.width, r.height, r.depth);
    AddMode(r.width, r.height, r.depth, r.id, name);
  }
  return 1;
}

XLONG CMemoryScreen::AddWindowVideoMode(XLONG width, XLONG height, XLONG depth, XLONG id) {
  char name[SVmode::NAME_SIZE];
  snprintf(name, sizeof(name), "Memory %dbit", depth);
  // An id of -1 takes the next number from nextModeId and advances it.
  return AddMode(width, height, depth, id == -1 ? nextModeId++ : id, name) ? 1 : 0;
}

XLONG CMemoryScreen::SetScreenWindowProperties(XULONG properties) {
  windowProperties = properties;
  return 1;
}

void CMemoryScreen::SetDefaultScreenWindowProperties(XULONG properties) {
  defaultProperties = properties;
}

XLONG CMemoryScreen::InitMode() {
  const SVmode* mode = ModeGet();
  // The mode comes from the list cursor, so a mode must have been selected before this call.
  if (!mode) return xErrorTxt("CMemoryScreen::InitMode: no mode at the cursor");
  // Initialising again releases the previous buffer first.
  if (buffer) XFREE(buffer);
  buffer = nullptr;
  const size_t size = static_cast<size_t>(mode->pitch) * mode->height;
  buffer = static_cast<XUBYTE*>(XALLOC(size));
  if (!buffer) return xError(XERR_NOMEM);
  memset(buffer, 0, size);
  // The mask starts all 0, and drawnBox starts empty (right < left). This pair holds the invariant
  // that every set mask byte lies inside drawnBox.
  drawnMask.assign(static_cast<size_t>(mode->width) * mode->height, 0);
  drawnBox.Set(0, 0, -1, -1);
  // Pending draws from an earlier mode would mark the new mask with old rectangles, so they are
  // dropped.
  ForgetPending();
  // The activeMode record is allocated once and reused, and each InitMode copies the chosen mode
  // into it.
  if (!activeMode) activeMode = new SVmode;
  if (!activeMode) return xError(XERR_NOMEM);
  *activeMode = *mode;
  // If either step fails, ExitMode undoes the buffer and the registration state before 0 is
  // returned.
  if (!PrepareTables() || !SetScreenWindowProperties(defaultProperties)) {
    ExitMode();
    return 0;
  }
  clip = WholeScreen();
  pageCount = 2;
  page = 0;
  // The result is that of the registration for message 2, which MsgHandler handles.
  return RegisterMsg(this, 2, -102);
}

void CMemoryScreen::ExitMode() {
  // Pending draws are dropped first, while the mask and buffer still match them.
  ForgetPending();
  UnRegisterMsg(this, 2, -102);
  if (buffer) XFREE(buffer);
  buffer = nullptr;
  CleanUp();
}

XLONG CMemoryScreen::SetFlipScreen(XLONG on) {
  if (on == flipEnabled) return 1;
  flipEnabled = on;
  // Turning flipping on puts the whole screen into the current page's flip list, and the window
  // hook's area is validated too. The next flip then shows everything.
  if (on && activeMode) {
    CRect all = WholeScreen();
    if (glb->screenWinHook) glb->screenWinHook->Validate(&all, 0);
    AddDibLayerArea(0, 0, activeMode->width, activeMode->height);
  }
  return 1;
}

XLONG CMemoryScreen::MakeScreenBitmap(CBitmap* bitmap, XLONG flags) {
  if (!MakeScreenFormat(bitmap, flags)) return 0;
  bitmap->state = 1;
  return 1;
}

// Drawing.

void CMemoryScreen::DrawBitmapScreen(CBitmap* bitmap, XLONG sourceX, XLONG sourceY, XLONG destX,
                                     XLONG destY, XLONG width, XLONG height, XLONG flags,
                                     XLONG param) {
  // While inactive, nothing is drawn and no area is recorded.
  if (!active || !bitmap) return;
  FullSize(bitmap, width, height);
  DrawMarked(bitmap, sourceX, sourceY, destX, destY, width, height, flags, param);
  // The rectangle goes to the clear list, so the frame's clear restores what lay under it.
  AddClearArea(destX, destY, destX + width - 1, destY + height - 1);
}

void CMemoryScreen::DrawMarked(CBitmap* bitmap, XLONG sourceX, XLONG sourceY, XLONG destX,
                               XLONG destY, XLONG width, XLONG height, XLONG flags, XLONG param) {
  CRect on;
  // These copies are cut by xClipBltPair to what is visible. The blit itself is still given the
  // original arguments.
  int sx = sourceX, sy = sourceY, w = width, h = height, dx = destX, dy = destY;
  // Only what the blit itself would draw: the screen takes 8- and 24-bit pictures, and 16-bit
  // ones unless it is 8-bit.
  const bool drawn = activeMode && bitmap->pixels &&
                     (bitmap->depth == 8 || bitmap->depth == 24 ||
                      (bitmap->depth == 16 && activeMode->depth != 8)) &&
                     drawnMask.size() >= static_cast<size_t>(activeMode->width) * activeMode->height &&
                     xOverlap(clip, WholeScreen(), &on) &&
                     xClipBltPair(sx, sy, w, h, &bitmap->clip, dx, dy, &on);
  // Before InitMode, with no visible part, or for a pairing the blit would not draw, the blit runs
  // without any mark.
  if (!drawn) {
    DrawBitmapToScreenInternal(bitmap, sourceX, sourceY, destX, destY, width, height, flags, param);
    return;
  }
  // flags 1 means a keyed (transparent) blit.
  const bool keyed = flags == 1;
  if (keyed && bitmap->depth == 8) {
    // The blit marks what it writes: a keyed picture covers its own pixels only, whatever colour
    // was under them.
    const TBltMark mark{drawnMask.data(), activeMode->width};
    DrawBitmapToScreenInternal(bitmap, sourceX, sourceY, destX, destY, width, height, flags, param,
                               &mark);
    GrowDrawnBox(CRect(dx, dy, dx + w - 1, dy + h - 1));
    return;
  }
  // Unkeyed blits and keyed 16- and 24-bit blits are drawn now and marked later from the recorded
  // draw. An unkeyed draw then marks its whole rectangle.
  DrawBitmapToScreenInternal(bitmap, sourceX, sourceY, destX, destY, width, height, flags, param);
  TPendingDraw d{};
  d.on.Set(dx, dy, dx + w - 1, dy + h - 1);
  d.keyed = keyed;
  // A keyed draw keeps its blit buffer description, source clip, clipped source origin and the
  // byte range of the bitmap's pixels. This lets MarkPending key the picture again later. Bounds
  // are rebuilt from sourceClip when it does.
  if (keyed) {
    d.source = bitmap->GetBltBuffer();
    d.source.bounds = nullptr;
    d.source.palette = nullptr;
    d.sourceClip = bitmap->clip;
    d.sourceX = sx;
    d.sourceY = sy;
    d.from = bitmap->pixels;
    d.to = bitmap->pixels + static_cast<size_t>(bitmap->pitch) * bitmap->height;
  }
  // The bitmap watch starts with the first pending draw. BitmapChanging and ForgetPending stop it
  // once the list is empty.
  if (pending.empty()) xWatchBitmaps(this, true);
  pending.push_back(d);
}

void CMemoryScreen::MarkPending(const TPendingDraw& d, const CRect& area) {
  CRect a;
  // Only the part of the draw inside the area is marked.
  if (!xOverlap(d.on, area, &a)) return;
  if (!d.keyed) {
    for (XLONG y = a.top; y <= a.bottom; y++) MarkRow(y, a.left, a.right);
    return;
  }
  // The picture is keyed again into a scratch page, cut to the area, for its marks alone.
  const size_t size = static_cast<size_t>(activeMode->pitch) * activeMode->height;
  if (scratch.size() < size) scratch.resize(size);
  TBltBuffer page = ScreenBuffer();
  // The screen buffer is used only for its layout. It is released at once, and its pixels are
  // pointed at the scratch page, so the real screen is not written.
  ReleaseScreenBuffer();
  page.pixels = scratch.data();
  // Bounds of a clip this replay to the area asked for.
  page.bounds = &a;
  TBltBuffer source = d.source;
  source.bounds = &d.sourceClip;
  const TBltMark mark{drawnMask.data(), activeMode->width};
  // The picture is keyed again at its first destination and source origin. Only the marks it sets
  // are kept.
  xBlt(page, d.on.left, d.on.top, source, d.sourceX, d.sourceY, d.on.right - d.on.left + 1,
       d.on.bottom - d.on.top + 1, 1, 0, &mark);
  // The box grows by the whole area, even if only some pixels in it were marked.
  GrowDrawnBox(a);
}

void CMemoryScreen::BitmapChanging(const XUBYTE* from, const XUBYTE* to) {
  std::erase_if(pending, [&](const TPendingDraw& d) {
    // A keyed draw whose source bytes [from, to) overlap the changing range is marked now, while
    // its pixels are unchanged, and is then dropped. For example, d.to <= from means the source
    // ends before the change. Unkeyed draws stay pending.
    if (!d.keyed || d.to <= from || d.from >= to) return false;
    MarkPending(d, d.on);
    return true;
  });
  if (pending.empty()) xWatchBitmaps(this, false);
}

void CMemoryScreen::ForgetPending() {
  pending.clear();
  xWatchBitmaps(this, false);
}

void CMemoryScreen::DrawBitmapScreenGui(CBitmap* bitmap, XLONG sourceX, XLONG sourceY, XLONG destX,
                                        XLONG destY, XLONG width, XLONG height, XLONG flags,
                                        XLONG param) {
  if (!active || !bitmap) return;
  FullSize(bitmap, width, height);
  DrawBitmapToScreenInternal(bitmap, sourceX, sourceY, destX, destY, width, height, flags, param);
}

void CMemoryScreen::DrawSpriteScreen(CBitmap* bitmap, XLONG sourceX, XLONG sourceY, XLONG destX,
                                     XLONG destY, XLONG width, XLONG height, XLONG flags,
                                     XLONG param) {
  if (!active || !bitmap) return;
  FullSize(bitmap, width, height);
  DrawBitmapToScreenInternal(bitmap, sourceX, sourceY, destX, destY, width, height, flags, param);
  // Sprites go to the flip list only. They are neither marked nor listed for the frame's clear.
  AddDibLayerArea(destX, destY, destX + width - 1, destY + height - 1);
}

void CMemoryScreen::RestoreSpriteScreen(CBitmap* saved, XLONG x, XLONG y, XLONG width,
                                        XLONG height) {
  if (!active || !saved) return;
  DrawBitmapToScreenInternal(saved, 0, 0, x, y, width, height, 0, 0);
  AddDibLayerArea(x, y, x + width - 1, y + height - 1);
}

void CMemoryScreen::UpdateSpriteRestore(XLONG x, XLONG y, XLONG width, XLONG height, XLONG, XLONG,
                                        CBitmap* saved) {
  if (!active || !saved) return;
  FullSize(saved, width, height);
  // The screen area is copied back into the saved bitmap, for restoring the sprite later.
  DrawScreenToBitmapInternal(saved, x, y, 0, 0, width, height);
}

XLONG CMemoryScreen::DrawPolygonScreen(CRect*& drawn) {
  if (!active || !buffer) return 0;
  CRect whole;
  CRect* work = &workRect;
  // The filtered rasteriser moves the quad to an even origin of its own; its rows are kept so.
  const bool filtered = polygonModeB != 0 && activeMode && activeMode->depth != 8;
  // The origin is the smallest x and y over the polygon's corners.
  XLONG originX = polygon[0].x, originY = polygon[0].y;
  for (const auto& p : polygon) {
    originX = std::min(originX, p.x);
    originY = std::min(originY, p.y);
  }
  const XLONG result = DrawPolygonSoftware(ScreenTarget(&whole), &clip, work, drawn);
  if (!result) return 0;
  // The origin is rounded down to even. For example, (7, -3) becomes (6, -4).
  MarkQuadDrawn(filtered, originX & ~1, originY & ~1, false);
  // The clear area reaches one pixel past the work rectangle's right and bottom edges; a shadow's
  // reaches two.
  AddClearArea(workRect.left, workRect.top, workRect.right + 1, workRect.bottom + 1);
  if (drawn) drawn->Normalize();
  return result;
}

XLONG CMemoryScreen::DrawShadowPolygonScreen(CRect*& drawn) {
  if (!active || !buffer) return 0;
  CRect whole;
  CRect* work = &workRect;
  if (!DrawShadowPolygonSoftware(ScreenTarget(&whole), work)) return 0;
  MarkQuadDrawn(false, 0, 0, true);
  AddClearArea(workRect.left, workRect.top, workRect.right + 2, workRect.bottom + 2);
  // A shadow reports its work rectangle as the drawn area.
  if (drawn) *drawn = workRect;
  return 1;
}

void CMemoryScreen::MarkRow(XLONG y, XLONG left, XLONG right) {
  // Rows outside the mode are ignored and columns are clamped. For example, at width 640, columns
  // -5 to 700 become 0 to 639.
  if (!activeMode || y < 0 || y >= activeMode->height) return;
  left = std::max<XLONG>(left, 0);
  right = std::min<XLONG>(right, activeMode->width - 1);
  // An empty span, or a mask not yet sized for the mode, marks nothing.
  if (right < left ||
      drawnMask.size() < static_cast<size_t>(activeMode->width) * activeMode->height)
    return;
  std::fill_n(drawnMask.begin() + static_cast<size_t>(y) * activeMode->width + left,
              right - left + 1, XUBYTE{1});
  GrowDrawnBox(CRect(left, y, right, y));
}

void CMemoryScreen::GrowDrawnBox(const CRect& r) {
  // An empty box (right < left) is replaced by r instead of being widened.
  if (drawnBox.right < drawnBox.left) {
    drawnBox = r;
  } else {
    drawnBox.left = std::min(drawnBox.left, r.left);
    drawnBox.right = std::max(drawnBox.right, r.right);
    drawnBox.top = std::min(drawnBox.top, r.top);
    drawnBox.bottom = std::max(drawnBox.bottom, r.bottom);
  }
}

void CMemoryScreen::MarkQuadDrawn(bool filtered, XLONG originX, XLONG originY, bool shadow) {
  // The rows run from drawFirst to drawLast, clamped to 0 to ROWS - 1. sideAX and sideBX give each
  // row's span.
  for (XLONG r = std::max<XLONG>(drawFirst, 0); r <= std::min<XLONG>(drawLast, ROWS - 1); r++) {
    const XLONG a = sideAX[r], b = sideBX[r];
    // The rows the rasterisers leave out: a shadow's empty ones, a quad's crossed edges.
    if (shadow ? b <= a : b < a) continue;
    if (!filtered) {
      const XLONG y = r;
      // Shadow rows are marked unclipped, while quad rows are cut to the clip on both axes.
      if (shadow || (y >= clip.top && y <= clip.bottom))
        MarkRow(y, shadow ? a : std::max(a, clip.left), shadow ? b : std::min(b, clip.right));
      continue;
    }
    // Half pixels about the quad's origin: each pixel takes two of them each way.
    const XLONG y = static_cast<XLONG>((XLONGLONG{r} + originY) / 2);
    if (y < clip.top || y > clip.bottom) continue;
    MarkRow(y, std::max(static_cast<XLONG>((XLONGLONG{a} + originX) / 2), clip.left),
            std::min(static_cast<XLONG>((XLONGLONG{b} + originX) / 2), clip.right));
  }
}

void CMemoryScreen::ForgetDrawn() {
  ForgetPending();
  // With an empty box or no mode, only the pending draws are dropped.
  if (drawnBox.right < drawnBox.left || !activeMode) return;
  // Only the box's rows and columns are cleared. This is enough because every set byte lies inside
  // the box.
  for (XLONG y = drawnBox.top; y <= drawnBox.bottom; y++)
    std::fill_n(drawnMask.begin() + static_cast<size_t>(y) * activeMode->width + drawnBox.left,
                drawnBox.right - drawnBox.left + 1, XUBYTE{0});
  drawnBox.Set(0, 0, -1, -1);
}

void CMemoryScreen::RestoreAroundDrawn(const CRect& r) {
  CRect area = r, box = drawnBox, cut;
  // With no marks, or no overlap with the box, the whole of r is restored.
  if (drawnBox.right < drawnBox.left || !cut.Intersect(area, box)) {
    RestoreFromPersistent(r);
    return;
  }
  // Above, below, left and right of the drawn box whole; inside it pixel run by pixel run.
  const CRect parts[4] = {{r.left, r.top, r.right, cut.top - 1},
                          {r.left, cut.bottom + 1, r.right, r.bottom},
                          {r.left, cut.top, cut.left - 1, cut.bottom},
                          {cut.right + 1, cut.top, r.right, cut.bottom}};
  // Parts that come out empty are skipped. For example, when r.top equals cut.top, the part above
  // has no rows.
  for (const CRect& part : parts)
    if (part.left <= part.right && part.top <= part.bottom) RestoreFromPersistent(part);
  for (XLONG y = cut.top; y <= cut.bottom; y++) {
    const XUBYTE* row = drawnMask.data() + static_cast<size_t>(y) * activeMode->width;
    // Each run of unmarked pixels is restored as one rectangle. For example, a row 0 0 1 1 0 over
    // columns 0 to 4 restores 0 to 1 and 4 to 4.
    for (XLONG x = cut.left; x <= cut.right;) {
      if (row[x]) {
        x++;
        continue;
      }
      const XLONG start = x;
      while (x <= cut.right && !row[x]) x++;
      RestoreFromPersistent(CRect(start, y, x - 1, y));
    }
  }
}

// Frame.

void CMemoryScreen::AddDibLayerArea(XLONG left, XLONG top, XLONG right, XLONG bottom) {
  CRect n(left, top, right, bottom);
  n.Normalize();
  // The area joins the current page's flip list, the one FlipPage turns into shown rectangles.
  MergeInto(flipList[page], flipCount[page], n, true, true);
}

XLONG CMemoryScreen::FlipPage() {
  if (!active) return 1;
  // Message 2 is sent on every flip, even with flipping off, so MsgHandler's grey conversion still
  // runs.
  SendMsg(2, 0, 0);
  if (flipEnabled) {
    // This page's persistent and clear areas join its flip list, so areas the clear restored are
    // shown too.
    for (XLONG i = 0; i < persistentCount[page]; i++) {
      const CRect& r = persistentList[page][i];
      AddDibLayerArea(r.left, r.top, r.right, r.bottom);
    }
    for (XLONG i = 0; i < clearCount[page]; i++) {
      const CRect& r = clearList[page][i];
      AddDibLayerArea(r.left, r.top, r.right, r.bottom);
    }
    // Shown: each rectangle cut to the clip, as a copy to a window would be.
    shownCount = 0;
    // The shown array is rebuilt from 0 and holds each flip rectangle cut to the clip; rectangles
    // fully outside the clip are dropped. The flips counter lets a driver tell that a flip
    // happened.
    for (XLONG i = 0; i < flipCount[page]; i++)
      if (xOverlap(flipList[page][i], clip, &shown[shownCount])) shownCount++;
    flips++;
  }
  // The flip list is emptied even when flipping is off.
  flipCount[page] = 0;
  return 1;
}

XLONG CMemoryScreen::ClearBuffer() {
  if (!active) return 1;
  RestoreListedAreas();
  return 1;
}

void CMemoryScreen::RestoreListedAreas() {
  SendMsg(3, 0, 0);
  // The marks are cleared first, so the listed areas are restored whole, over last frame's
  // drawing.
  ForgetDrawn();
  // What the GUI left after this frame's flip (or with no window manager) goes with the rest.
  GuiLeftToClearList();
  const struct {
    CRect* list;
    XLONG* count;
  } lists[] = {{persistentList[page], &persistentCount[page]},
               {clearList[page], &clearCount[page]}};
  // The persistent list is restored before the clear list, and each count is reset after its list
  // has been walked.
  for (const auto& l : lists) {
    for (XLONG i = 0; i < *l.count; i++) {
      const CRect r = l.list[i];
      ASA(r.left, r.top, r.right, r.bottom);
      MarkShown(r);
      // MayRestore gates only the restore. The area is still passed to ASA and reported as shown.
      if (MayRestore()) RestoreFromPersistent(r);
    }
    *l.count = 0;
  }
}

void CMemoryScreen::GuiLeftToClearList() {
  for (XLONG i = 0; i < guiLeftCount; i++)
    AddClearArea(guiLeft[i].left, guiLeft[i].top, guiLeft[i].right, guiLeft[i].bottom);
  // The GUI leftovers now belong to the current page's clear list.
  guiLeftCount = 0;
}

XLONG CMemoryScreen::Validate() {
  // What the GUI left is put back first, but not where the game drew onto the screen this
  // frame: that drawing stays until the frame's clear.
  for (XLONG i = 0; i < guiLeftCount; i++) {
    CRect r = guiLeft[i];
    r.Normalize();
    if (MayRestore()) {
      // Pending draws that overlap the area are marked first, so RestoreAroundDrawn spares them.
      for (const TPendingDraw& d : pending) MarkPending(d, r);
      RestoreAroundDrawn(r);
    }
    // ASA and MarkShown run even where restoring was not allowed.
    ASA(r.left, r.top, r.right, r.bottom);
    MarkShown(r);
  }
  guiLeftCount = 0;
  // This page's clear areas go to ASA here but are restored only at the clear.
  for (XLONG i = 0; i < clearCount[page]; i++) {
    const CRect r = clearList[page][i];
    ASA(r.left, r.top, r.right, r.bottom);
  }
  if (glb->screenWinHook) {
    glb->screenWinHook->BeginValidate();
    for (XLONG i = 0; i < guiCount[page]; i++) {
      CRect r = guiList[page][i];
      // A GUI rectangle counts as shown only when the hook's Validate returns nonzero. Its
      // position in the list is passed along.
      if (glb->screenWinHook->Validate(&r, i)) MarkShown(r);
    }
    glb->screenWinHook->EndValidate();
  }
  guiCount[page] = 0;
  // Shadow areas go to every page, but a page this screen never draws would only pile them up
  // and make every later merge walk them.
  for (XLONG p = PagesDrawn(); p < PAGES; p++) guiCount[p] = 0;
  return 1;
}

void CMemoryScreen::AddClearAreaGui(XLONG left, XLONG top, XLONG right, XLONG bottom) {
  // With persistentFlag 0, GUI leftovers are not recorded at all.
  if (persistentFlag == 0) return;
  CRect r(left, top, right, bottom);
  r.Normalize();
  // The leftovers are kept in one list shared by all pages. GuiLeftToClearList and Validate drain
  // it.
  MergeInto(guiLeft, guiLeftCount, r, true, true);
}

void CMemoryScreen::SetPalette(CPalette* newPalette) {
  // Only 8-bit modes take a palette. Other calls change nothing.
  if (!newPalette || !activeMode || activeMode->depth != 8) return;
  CScreenBase::SetPalette(newPalette);
  palette.Clone(newPalette);
  // The match range is set to the whole palette, so any of the 256 indices can be chosen, and the
  // search tree is rebuilt for it.
  palette.first = 0;
  palette.last = 255;
  palette.BuildTree();
}

XLONG CMemoryScreen::MsgHandler(XULONG message, XLONG, XLONG) {
  // Message 2 is the one InitMode registers for and FlipPage sends. A grey request is served once
  // and then cleared.
  if (message == 2 && greyRequest) {
    ScreenToPersistentGray();
    greyRequest = 0;
  }
  return 1;
}
