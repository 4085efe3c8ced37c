/*
 * Records every call in public fields for a test to inspect, then forwards the call to `next` when
 * there is one. With no `next`, the queries answer from the recorded window fields and the desktop
 * fields, and the calls that change something return 1. Present and PresentScaled copy the source
 * pixels into an owned buffer through Keep. Repaint records itself as a Present of the whole
 * source. Setting `fail` makes presentations return 0, but only after they have been recorded and
 * counted.
 */
#include "corvex/platform/testing/recording_presenter.h"

#include <cstring>

#include "corvex/core/memory.h"

// The frame buffer belongs to this object and is freed here, if one was ever allocated.
CRecordingPresenter::~CRecordingPresenter() {
  if (frame) XFREE(frame);
}

XLONG CRecordingPresenter::DesktopMode(XLONG* width, XLONG* height, XLONG* bitsPerPixel) {
  if (next) return next->DesktopMode(width, height, bitsPerPixel);
  if (width) *width = desktopWidth;
  if (height) *height = desktopHeight;
  if (bitsPerPixel) *bitsPerPixel = desktopBits;
  return 1;
}

XLONG CRecordingPresenter::ShowWindow(XLONG x, XLONG y, XLONG width, XLONG height,
                                      XLONG newDecoration) {
  windowX = x;
  windowY = y;
  windowWidth = width;
  windowHeight = height;
  decoration = newDecoration;
  fullScreen = 0;
  return next ? next->ShowWindow(x, y, width, height, newDecoration) : 1;
}

XLONG CRecordingPresenter::SetFullScreen() {
  fullScreen = 1;
  windowX = windowY = 0;
  // Sizes the recorded window to the desktop. That comes from `next` when set, else from
  // desktopWidth x desktopHeight, which is 1024 x 768 by default.
  DesktopMode(&windowWidth, &windowHeight, nullptr);
  return next ? next->SetFullScreen() : 1;
}

XLONG CRecordingPresenter::ClientSize(XLONG* width, XLONG* height) {
  // With a `next`, its answer is returned and the recorded window size is never read.
  if (next) return next->ClientSize(width, height);
  *width = windowWidth;
  *height = windowHeight;
  return 1;
}

XLONG CRecordingPresenter::WindowPosition(XLONG* x, XLONG* y) {
  if (next) return next->WindowPosition(x, y);
  *x = windowX;
  *y = windowY;
  return 1;
}

XLONG CRecordingPresenter::MoveWindow(XLONG x, XLONG y) {
  windowX = x;
  windowY = y;
  return next ? next->MoveWindow(x, y) : 1;
}

XLONG CRecordingPresenter::ResizeWindow(XLONG width, XLONG height) {
  windowWidth = width;
  windowHeight = height;
  return next ? next->ResizeWindow(width, height) : 1;
}

void CRecordingPresenter::ShowCursor(XLONG on) {
  cursor = on;
  if (next) next->ShowCursor(on);
}

// The count goes up even for a presentation that fails.
XLONG CRecordingPresenter::Keep(const TPresentSource& from) {
  presents++;
  // The frame is pitch bytes times rows, so pitch 3072 with 768 rows gives 2359296 bytes. The
  // buffer is replaced only when that size changes. A failed allocation leaves frameSize 0, so the
  // next call tries again.
  const size_t size = static_cast<size_t>(from.pitch) * from.height;
  if (size != frameSize) {
    if (frame) XFREE(frame);
    frame = static_cast<XUBYTE*>(XALLOC(size));
    frameSize = frame ? size : 0;
  }
  if (frame) memcpy(frame, from.pixels, size);
  source = from;
  // The copy and `source` are stored before `fail` is checked, so a failing presentation still
  // leaves its frame to inspect.
  return !fail;
}

XLONG CRecordingPresenter::Present(const TPresentSource& from, const CRect* newRects, XLONG count,
                                   XLONG newOffsetX, XLONG newOffsetY) {
  if (!Keep(from)) return 0;
  // At most MAX_RECTS rectangles are kept, so 300 keeps 256, but `next` still gets the full count.
  rectCount = count < MAX_RECTS ? count : MAX_RECTS;
  for (XLONG i = 0; i < rectCount; i++) rects[i] = newRects[i];
  offsetX = newOffsetX;
  offsetY = newOffsetY;
  scaled = 0;
  return next ? next->Present(from, newRects, count, newOffsetX, newOffsetY) : 1;
}

XLONG CRecordingPresenter::PresentScaled(const TPresentSource& from, CRect* placed) {
  if (!Keep(from)) return 0;
  rectCount = 1;
  // Corners are inclusive: a 320x200 source gives (0,0)-(319,199).
  rects[0] = CRect(0, 0, from.width - 1, from.height - 1);
  scaled = 1;
  if (next) return next->PresentScaled(from, placed);
  if (placed) *placed = CRect(0, 0, windowWidth - 1, windowHeight - 1);
  return 1;
}

XLONG CRecordingPresenter::Repaint(const TPresentSource& from, XLONG newOffsetX, XLONG newOffsetY) {
  repaints++;
  const CRect all(0, 0, from.width - 1, from.height - 1);
  // `next` is cleared around the inner Present so the frame is recorded without `next` being sent
  // a Present. `next` then gets the Repaint itself, and only when recording succeeded.
  if (!next) return Present(from, &all, 1, newOffsetX, newOffsetY);
  // Kept as a presentation of the whole source; the next one repaints its window.
  CPresenter* after = next;
  next = nullptr;
  const XLONG kept = Present(from, &all, 1, newOffsetX, newOffsetY);
  next = after;
  return kept && next->Repaint(from, newOffsetX, newOffsetY);
}
