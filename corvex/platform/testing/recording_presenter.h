#pragma once
// The presenter's test double.
#include "corvex/platform/presenter.h"

// Keeps the last presented frame and its rectangles, and passes everything on to `next` (none:
// a desktop of the given size, nothing shown).
class CORVEX_API CRecordingPresenter : public CPresenter {
public:
  explicit CRecordingPresenter(CPresenter* next = nullptr) : next(next) {}
  ~CRecordingPresenter() override;
  XLONG DesktopMode(XLONG* width, XLONG* height, XLONG* bitsPerPixel) override;
  XLONG ShowWindow(XLONG x, XLONG y, XLONG width, XLONG height, XLONG decoration) override;
  XLONG SetFullScreen() override;
  XLONG ClientSize(XLONG* width, XLONG* height) override;
  XLONG WindowPosition(XLONG* x, XLONG* y) override;
  XLONG MoveWindow(XLONG x, XLONG y) override;
  XLONG ResizeWindow(XLONG width, XLONG height) override;
  void ShowCursor(XLONG on) override;
  XLONG Present(const TPresentSource& source, const CRect* rects, XLONG count, XLONG offsetX,
                XLONG offsetY) override;
  XLONG PresentScaled(const TPresentSource& source, CRect* placed) override;
  XLONG Repaint(const TPresentSource& source, XLONG offsetX, XLONG offsetY) override;

  static constexpr int MAX_RECTS = 256;
  CPresenter* next;
  XLONG desktopWidth = 1024, desktopHeight = 768, desktopBits = 24;
  // The window as last shown.
  XLONG windowX = 0, windowY = 0, windowWidth = 0, windowHeight = 0;
  XLONG decoration = -1, fullScreen = 0, cursor = 1;
  // The last presentation: a copy of the source, its rectangles and offset.
  XUBYTE* frame = nullptr;
  size_t frameSize = 0;
  TPresentSource source{};
  CRect rects[MAX_RECTS];
  XLONG rectCount = 0, offsetX = 0, offsetY = 0, scaled = 0;
  XLONG presents = 0;  // calls of Present and PresentScaled
  XLONG repaints = 0;  // calls of Repaint
  XLONG fail = 0;      // nonzero: presentations fail

private:
  XLONG Keep(const TPresentSource& source);
};
