// State animations cut from a strip picture.
#include <algorithm>

#include "corvex/core/error.h"
#include "corvex/core/globals.h"
#include "corvex/gfx/bitmap.h"
#include "corvex/gfx/screens/screen.h"
#include "corvex/gui/control.h"

TCntrlAnim::~TCntrlAnim() {
  // Each list entry is a CRect into the shared strip when strip is set, and otherwise a bitmap of
  // its own.
  for (First(); Exists(); Next()) {
    if (strip)
      delete static_cast<CRect*>(Get());
    else
      delete static_cast<CBitmap*>(Get());
  }
  KillAll();
}

namespace {

// A frame of its own: the cell copied into a bitmap in the screen's format.
CBitmap* CutBitmap(CBitmap* source, const CRect& cell) {
  // The cell's right and bottom count as inside, hence the +1.
  const XLONG w = cell.right - cell.left + 1, h = cell.bottom - cell.top + 1;
  CScreenBase* screen = glb ? glb->activeScreen : nullptr;
  SVmode* mode = screen ? screen->GetActiveMode() : nullptr;
  CBitmap* frame = new CBitmap;
  if (!frame) return nullptr;
  const XLONG made = mode && mode->palettised ? frame->CreateIndex(w, h, 8, screen->GetPalette(), 1)
                                              : frame->CreateRGB(w, h, 24, 8, 8, 8, 16, 8, 0, 1);
  if (!made) {
    delete frame;
    return nullptr;
  }
  frame->Blt(source, cell.left, cell.top, 0, 0, w, h, 0, 0, 0);
  // MakeScreenFormat is only tried when MakeScreenBitmap returns 0.
  if (screen && mode && !screen->MakeScreenBitmap(frame, 1)) screen->MakeScreenFormat(frame, 1);
  return frame;
}

}  // namespace

TCntrlAnim* xCutAnimFrames(CBitmap* source, XLONG frameWidth, XLONG frameHeight, XLONG frameCount,
                           XLONG columns, XLONG rows, XLONG separate) {
  // With frameCount 0 the grid gives the count, e.g. 4 columns and 2 rows give 8. A row count of 0
  // then gives 0 frames and the call fails below.
  if (frameCount == 0)
    frameCount = static_cast<XLONG>(std::min<XLONGLONG>(XLONGLONG{columns} * rows, 0x7FFFFFFF));
  // Rows 0 means as many rows as the source holds, and columns 0 means a single row holding every
  // frame.
  if (rows == 0) rows = 99999;
  if (columns == 0) columns = frameCount;
  if (frameCount <= 0 || columns <= 0 || rows <= 0) return nullptr;
  // Only cells inside the source are cut.
  if (!source || frameWidth <= 0 || frameHeight <= 0 || frameWidth > source->width ||
      frameHeight > source->height)
    return nullptr;
  TCntrlAnim* anim = new TCntrlAnim;
  if (!anim) {
    xError(XERR_NOMEM);
    return nullptr;
  }
  // With separate 1 every frame is a copied bitmap; otherwise frames are cells of the source,
  // which the animation borrows.
  anim->strip = separate == 1 ? nullptr : source;
  // Only whole cells that fit are cut, e.g. a 200-wide source with 64-wide frames gives 3 columns.
  // The result can hold fewer frames than asked for.
  const XLONG fitColumns = std::min(columns, source->width / frameWidth);
  const XLONG fitRows = std::min(rows, source->height / frameHeight);
  XLONG made = 0;
  // Cells are taken row by row, left to right, until frameCount is reached.
  for (XLONG row = 0; row < fitRows && made < frameCount; row++) {
    for (XLONG col = 0; col < fitColumns && made < frameCount; col++) {
      CRect cell;
      cell.SetXYWH(col * frameWidth, row * frameHeight, frameWidth, frameHeight);
      void* frame = separate == 1 ? static_cast<void*>(CutBitmap(source, cell))
                                  : static_cast<void*>(new CRect(cell));
      if (!frame || !anim->InsertLast(frame)) {
        if (separate == 1)
          delete static_cast<CBitmap*>(frame);
        else
          delete static_cast<CRect*>(frame);
        // Deleting the animation frees the frames already inserted, as strip already says how they
        // were made.
        delete anim;
        xError(XERR_NOMEM);
        return nullptr;
      }
      made++;
    }
  }
  // Leaves the list's cursor on the first frame.
  anim->First();
  return anim;
}
