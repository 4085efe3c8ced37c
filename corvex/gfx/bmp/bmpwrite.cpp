// Writing uncompressed BMP files. Each file row holds width x bytes-per-pixel bytes padded with
// zeros to a multiple of 4, whatever the bitmap's pitch (loaded bitmaps keep unpadded rows).
#include <cstring>
#include <vector>

#include "corvex/core/file.h"
#include "corvex/gfx/bitmap.h"
#include "corvex/gfx/bmp/bmpformat_internal.h"
#include "corvex/gfx/bmp/bmppic.h"
#include "corvex/gfx/palette.h"

namespace {

XLONG WriteHeaders(CFile* file, const TBMPFileHeader& fh, const TBMPInfoHeader& ih) {
  XUBYTE head[TBMPFileHeader::SIZE + TBMPInfoHeader::SIZE];
  xBMPFormatHeaders(fh, ih, head);
  return file->Write(head, sizeof(head));
}

}  // namespace

XLONG CBMPPic::Save(CFile* file, CBitmapBase* bitmap, void*, CRect* area, XLONG flags) {
  if (area) return SetError("BMP - Feature isnt implemented yet", 0);
  if (!file || !bitmap || !bitmap->pixels) return SetError("BMP - No picture to write", 0);
  // The file size and pixel offset are unknown until everything else is written, so the headers
  // first go out with zeros and are rewritten at the end.
  TBMPFileHeader fh = {BMP_TYPE, 0, 0, 0, 0};
  // Zeroed fields leave compression as BMP_RGB and coloursUsed as 0, which the reader takes as 256
  // colours.
  TBMPInfoHeader ih = {};
  ih.size = TBMPInfoHeader::SIZE;
  ih.width = bitmap->width;
  ih.height = bitmap->height;
  ih.planes = 1;
  ih.bitsPerPixel = static_cast<XUWORD>(bitmap->depth);
  if (!WriteHeaders(file, fh, ih)) return SetError("BMP - Failed to write the file header", 0);
  if (bitmap->depth == 8) {
    if (!bitmap->palette) return SetError("BMP - No palette to write", 0);
    // An 8-bit file always gets all 256 entries, in blue, green, red, unused order.
    XUBYTE table[256 * 4];
    for (int i = 0; i < 256; i++) {
      const TRGBA& e = bitmap->palette->entries[i];
      const XUBYTE bgrx[4] = {e.blue, e.green, e.red, 0};
      memcpy(table + 4 * i, bgrx, 4);
    }
    if (!file->Write(table, sizeof(table))) return SetError("BMP - Failed to write the file", 0);
  }
  XULONG offset;
  if (!file->GetPos(&offset, 0)) return 0;
  fh.pixelOffset = offset;

  const size_t rowBytes = static_cast<size_t>(bitmap->bytesPerPixel) * bitmap->width;
  // Rows are padded to a multiple of 4 with zeros that are never overwritten: a 5-pixel 24-bit row
  // of 15 bytes becomes 16.
  std::vector<XUBYTE> row((rowBytes + 3) & ~size_t{3}, 0);
  // Red first in memory: each pixel's bytes are reversed so that the file holds blue first.
  const bool redFirst = bitmap->depth == 24 && bitmap->redShift == 16 && bitmap->greenShift == 8 &&
                        bitmap->blueShift == 0;
  // Flag bit 2 writes rows top first, and only for red-first bitmaps. In every other case the
  // bottom row goes first.
  const bool topFirst = redFirst && (flags & 2);
  for (XLONG i = 0; i < bitmap->height; i++) {
    const XLONG y = topFirst ? i : bitmap->height - 1 - i;
    const XUBYTE* src = bitmap->pixels + static_cast<size_t>(y) * bitmap->pitch;
    if (redFirst) {
      for (size_t x = 0; x < rowBytes; x += 3) {
        row[x] = src[x + 2];
        row[x + 1] = src[x + 1];
        row[x + 2] = src[x];
      }
    } else {
      memcpy(row.data(), src, rowBytes);
    }
    if (!file->Write(row.data(), static_cast<XULONG>(row.size())))
      return SetError("BMP - Failed to write the file", 0);
  }
  XULONG end;
  // The position after the last row is the file size. Seeking back to 0 lets the headers be
  // rewritten in place with both values.
  if (!file->GetPos(&end, 0) || !file->Seek(0, XSEEK_START)) return 0;
  fh.fileSize = end;
  if (!WriteHeaders(file, fh, ih)) return SetError("BMP - Failed to write the file header", 0);
  return 1;
}
