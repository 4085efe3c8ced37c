// Reading BMP files: uncompressed and RLE8 rows of 8 or 24 bits per pixel, plain or scrambled.
// Every size is checked before anything is allocated, and every RLE code is checked against the
// row and the picture before it writes.
#include <cstring>

#include "corvex/core/file.h"
#include "corvex/core/memory.h"
#include "corvex/gfx/bitmap.h"
#include "corvex/gfx/bmp/bmpformat_internal.h"
#include "corvex/gfx/bmp/bmppic.h"
#include "corvex/gfx/palette.h"

namespace {

// The state of one read: the file or block of memory, the key its bytes are XORed with (0 for a
// plain file) and the position, so that a scrambled file's trailer is never read as picture data.
struct TBMPReader {
  CFile* file;           // null when reading memory
  const XUBYTE* memory;  // `size` bytes
  XULONG size;
  XUBYTE key = 0;
  XULONG pos = 0;
  XULONG end = 0;  // of the picture data

  bool Read(void* buffer, XULONG count) {
    if (count > end - pos) return false;
    if (file) {
      if (!file->Read(buffer, count)) return false;
    } else {
      // Like a file, memory lets the position pass its end and fails the read there, after
      // copying what it has (a failed read keeps what was read so far).
      if (pos > size || count > size - pos) {
        if (pos < size) memcpy(buffer, memory + pos, size - pos);
        return false;
      }
      memcpy(buffer, memory + pos, count);
    }
    pos += count;
    if (key)
      for (XULONG i = 0; i < count; i++) static_cast<XUBYTE*>(buffer)[i] ^= key;
    return true;
  }
  bool SeekTo(XULONG at) {
    if (at > end || (file && !file->Seek(static_cast<XLONG>(at), XSEEK_START))) return false;
    pos = at;
    return true;
  }
};

const char* CheckHeaders(const TBMPFileHeader& fh, const TBMPInfoHeader& ih) {
  if (fh.type != BMP_TYPE) return "BMP - Not a (windows) bitmap file";
  if (ih.size == 12) return "BMP - Unsupported bitmap file format. (BITMAPCOREHEADER)";
  if (ih.size != 40) return "BMP - Unsupported bitmap file format.";
  if (ih.bitsPerPixel < 8) return "BMP - Unsupported number of colors (<256)";
  if (ih.compression != BMP_RGB && ih.compression != BMP_RLE8)
    return "BMP - There is no support for compressed bitmaps which aren't 8bit";
  if (ih.compression == BMP_RLE8 && ih.bitsPerPixel != 8)
    return "BMP - There is no support for compressed bitmaps which aren't 8bit";
  // 16- and 32-bit files hold their channels elsewhere than the 8-bit fields say.
  if (ih.bitsPerPixel != 8 && ih.bitsPerPixel != 24)
    return "BMP - Unsupported number of bits per pixel";
  if (ih.coloursUsed > 256) return "BMP - Unsupported number of colors (>256)";
  if (ih.height < 0) return "BMP - Top-down bitmaps are not supported";
  XLONG pitch;
  if (!CBitmapBase::PaddedSize(ih.width, ih.height, ih.bitsPerPixel / 8, &pitch))
    return "BMP - Unsupported picture size";
  return nullptr;
}

bool ReadRows(TBMPReader& r, XUBYTE* pixels, XLONG rowSize, XLONG height) {
  const XLONG pad = rowSize % 4 ? 4 - rowSize % 4 : 0;
  for (XLONG y = height - 1; y >= 0; y--) {
    if (!r.Read(pixels + static_cast<size_t>(y) * rowSize, rowSize)) return false;
    // The last row's padding is not needed; some writers leave it out.
    if (pad && y > 0 && !r.SeekTo(r.pos + pad)) return false;
  }
  return true;
}

// 0 on success, else the failure's text. A file row spans the width rounded up to 4 bytes, as
// uncompressed rows do, and some writers encode that padding too: codes may reach into it (its
// pixels are dropped) but not past it.
const char* ReadRLE8(TBMPReader& r, XUBYTE* pixels, XLONG width, XLONG height) {
  static const char kShort[] = "Error reading file";
  static const char kCorrupt[] = "BMP - Corrupt RLE data";
  const XLONG span = (width + 3) & ~3;
  XLONG x = 0, y = height - 1;  // rows are stored bottom first
  auto row = [&]() { return pixels + static_cast<size_t>(y) * width; };
  auto kept = [&](XLONG n) { return x < width ? (n < width - x ? n : width - x) : 0; };
  for (;;) {
    XUBYTE code[2];
    if (!r.Read(code, 2)) return kShort;
    if (code[0]) {
      if (y < 0 || code[0] > span - x) return kCorrupt;
      memset(row() + x, code[1], kept(code[0]));
      x += code[0];
      continue;
    }
    switch (code[1]) {
      case 0:
        x = 0;
        y--;
        break;
      case 1:
        return nullptr;
      case 2: {
        XUBYTE delta[2];
        if (!r.Read(delta, 2)) return kShort;
        if (delta[0] > span - x || delta[1] > y) return kCorrupt;
        x += delta[0];
        y -= delta[1];
        break;
      }
      default: {
        const XLONG n = code[1];
        if (y < 0 || n > span - x) return kCorrupt;
        XUBYTE literal[256];
        if (!r.Read(literal, n + (n & 1))) return kShort;  // odd runs are padded to a word
        memcpy(row() + x, literal, kept(n));
        x += n;
        break;
      }
    }
  }
}

// Reads the picture through `r` (its source and size set); null, or the refusal's text.
const char* ReadPicture(TBMPReader r, XLONG scrambled, CBitmapBase* bitmap) {
  r.key = scrambled ? XFILE_CRYPT_KEY : 0;
  r.pos = 0;
  // Plain files end where the file does; seeking past that end still fails at the next read.
  r.end = scrambled ? r.size - XFILE_CRYPT_TRAILER_SIZE : 0x7FFFFFFF;
  XUBYTE head[TBMPFileHeader::SIZE + TBMPInfoHeader::SIZE];
  TBMPFileHeader fh;
  TBMPInfoHeader ih;
  if (!r.SeekTo(0) || !r.Read(head, sizeof(head))) return "BMP - Failed to read file header";
  xBMPParseHeaders(head, &fh, &ih);
  if (const char* refusal = CheckHeaders(fh, ih)) return refusal;

  CPalette* palette = nullptr;
  if (ih.bitsPerPixel == 8) {
    palette = new CPalette;
    if (!palette) return "Out of memory";
    const XULONG n = ih.coloursUsed ? ih.coloursUsed : 256;
    for (XULONG i = 0; i < n; i++) {
      XUBYTE bgrx[4];
      if (!r.Read(bgrx, 4)) {
        delete palette;
        return "BMP - Failed to read colortable";
      }
      palette->entries[i].Set(bgrx[2], bgrx[1], bgrx[0], 255);
    }
  }
  if (!r.SeekTo(fh.pixelOffset)) {
    delete palette;
    return "Error reading file";
  }
  const XLONG bpp = ih.bitsPerPixel / 8;
  const XLONG rowSize = bpp * ih.width;  // rows in memory are not padded
  const size_t size = static_cast<size_t>(rowSize) * ih.height;
  XUBYTE* pixels = static_cast<XUBYTE*>(XALLOC(size));
  if (!pixels) {
    delete palette;
    return "Out of memory";
  }
  memset(pixels, 0, size);

  // The bitmap takes the picture now, so that a failed read leaves what was read so far.
  bitmap->Free();
  bitmap->pixels = pixels;
  bitmap->palette = palette;
  bitmap->isRGB = palette ? 0 : 1;
  bitmap->width = ih.width;
  bitmap->height = ih.height;
  bitmap->depth = ih.bitsPerPixel;
  bitmap->bytesPerPixel = bpp;
  bitmap->pitch = rowSize;
  bitmap->redBits = bitmap->greenBits = bitmap->blueBits = 8;
  bitmap->alphaBits = bitmap->alphaShift = 0;
  bitmap->redShift = 0;
  bitmap->greenShift = 8;
  bitmap->blueShift = 16;
  bitmap->clip.Set(0, 0, ih.width - 1, ih.height - 1);
  bitmap->modified = 1;
  bitmap->state = 0;

  if (ih.compression == BMP_RGB) {
    if (!ReadRows(r, pixels, rowSize, ih.height)) return "Error reading file";
  } else if (const char* failure = ReadRLE8(r, pixels, ih.width, ih.height)) {
    return failure;
  }
  return nullptr;
}

}  // namespace

XLONG CBMPPic::Load(CFile* file, CBitmapBase* bitmap, void*) {
  if (!file || !bitmap) return SetError("BMP - Failed to read file header", 0);
  scrambled = xIsFileCrypt(file);
  XULONG fileSize = 0;
  if (!file->GetSize(&fileSize)) return SetError("BMP - Failed to read file header", 0);
  return Outcome(ReadPicture(TBMPReader{file, nullptr, fileSize}, scrambled, bitmap));
}

XLONG CBMPPic::LoadMemory(const void* data, XULONG size, CBitmapBase* bitmap) {
  if (!data || !bitmap) return SetError("BMP - Failed to read file header", 0);
  scrambled = xIsBlockCrypt(data, size);
  return Outcome(
      ReadPicture(TBMPReader{nullptr, static_cast<const XUBYTE*>(data), size}, scrambled, bitmap));
}

XLONG CBMPPic::Outcome(const char* refusal) { return refusal ? SetError(refusal, 0) : 1; }
