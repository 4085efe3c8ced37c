// Decoding one JPEG frame: the checks made before anything is allocated, the sample buffers of
// one MCU row, and replication upsampling with YCbCr conversion into the blue-first bitmap.
#include <algorithm>

#include "corvex/core/file.h"
#include "corvex/core/memory.h"
#include "corvex/gfx/bitmap.h"
#include "corvex/gfx/jpeg/jpgdecoder_internal.h"

namespace {

constexpr XLONG kMaxSide = 65500;

// YCbCr to RGB in 16-bit fixed point (JFIF): red = Y + 1.402 Cr, green = Y - 0.34414 Cb -
// 0.71414 Cr, blue = Y + 1.772 Cb, with Cb and Cr centred on 128.
struct TColourTables {
  XLONG crR[256], cbB[256], crG[256], cbG[256];
};
constexpr TColourTables MakeColourTables() {
  TColourTables t{};
  for (int i = 0; i < 256; i++) {
    const XLONG x = i - 128;
    t.crR[i] = (91881 * x + 32768) >> 16;
    t.cbB[i] = (116130 * x + 32768) >> 16;
    t.crG[i] = -46802 * x;
    t.cbG[i] = -22554 * x + 32768;
  }
  return t;
}
constexpr TColourTables kColour = MakeColourTables();

// Each sample `factor` times, up to `width` samples.
void Replicate(const XUBYTE* from, XUBYTE* to, XLONG width, XLONG factor) {
  for (XLONG x = 0; x < width; from++)
    for (XLONG k = 0; k < factor && x < width; k++) to[x++] = *from;
}

// One row of YCbCr samples into blue, green, red; each chroma sample covers `share` pixels.
void ConvertRow(const XUBYTE* __restrict y, const XUBYTE* __restrict cb,
                const XUBYTE* __restrict cr, XUBYTE* __restrict out, XLONG width, XLONG share) {
  const XUBYTE* clamp = JPG_RANGE.table + 256;
  for (XLONG x = 0, i = 0; x < width; i++) {
    const int b = cb[i], r = cr[i];
    const int blue = kColour.cbB[b], green = (kColour.cbG[b] + kColour.crG[r]) >> 16,
              red = kColour.crR[r];
    const XLONG end = std::min(width, x + share);
    for (; x < end; x++, out += 3) {
      const int lum = y[x];
      out[0] = clamp[lum + blue];
      out[1] = clamp[lum + green];
      out[2] = clamp[lum + red];
    }
  }
}

}  // namespace

CJPGDecoder::~CJPGDecoder() { FreeBuffers(); }

void CJPGDecoder::FreeBuffers() {
  if (work) XFREE(work);
  work = nullptr;
}

const char* CJPGDecoder::Decode(CFile* file, XLONG scrambled, CBitmapBase* bitmap) {
  XULONG size, at;
  if (!file->GetSize(&size) || !file->GetPos(&at, 0) || at > size) return JPG_NOT_JFIF;
  XULONG length = size - at;
  // A scrambled file ends in its trailer, which is no part of the picture.
  if (scrambled) length -= std::min(length, XFILE_CRYPT_TRAILER_SIZE);
  src.Start(file, scrambled ? XFILE_CRYPT_KEY : 0, length);
  return DecodeSource(bitmap);
}

const char* CJPGDecoder::Decode(const XUBYTE* data, XULONG size, XLONG scrambled,
                                CBitmapBase* bitmap) {
  if (scrambled) size -= std::min(size, XFILE_CRYPT_TRAILER_SIZE);
  src.Start(data, scrambled ? XFILE_CRYPT_KEY : 0, size);
  return DecodeSource(bitmap);
}

const char* CJPGDecoder::DecodeSource(CBitmapBase* bitmap) {
  const char* failure = ReadJFIF();
  if (!failure) failure = ReadTablesUntil(JPG_SOF0);
  if (!failure) failure = ReadTablesUntil(JPG_SOS);
  if (!failure) failure = SetUp(bitmap);
  if (failure) return failure;
  DecodeRows(bitmap);
  FreeBuffers();
  return nullptr;
}

const char* CJPGDecoder::SetUp(CBitmapBase* bitmap) {
  XLONG pitch;
  if (!width || !height || width > kMaxSide || height > kMaxSide ||
      !CBitmapBase::PaddedSize(width, height, 3, &pitch))
    return JPG_SIZE;
  maxH = maxV = 1;
  XLONG blocksPerMCU = 0;
  for (int i = 0; i < count; i++) {
    const TJPGComponent& c = comp[i];
    if (c.h < 1 || c.h > 4 || c.v < 1 || c.v > 4) return JPG_CORRUPT;
    maxH = std::max<XLONG>(maxH, c.h);
    maxV = std::max<XLONG>(maxV, c.v);
    blocksPerMCU += c.h * c.v;
  }
  // A single component is not interleaved: its MCU is one block whatever its factors.
  if (count == 1) {
    comp[0].h = comp[0].v = 1;
    maxH = maxV = 1;
    blocksPerMCU = 1;
  }
  if (blocksPerMCU > MAX_BLOCKS) return JPG_CORRUPT;
  for (int i = 0; i < count; i++) {
    const TJPGComponent& c = comp[i];
    if (maxH % c.h || maxV % c.v) return JPG_SAMPLING;
    if (!quantPresent[c.tq] || c.dc >= 4 || c.ac >= 4 || !dcTables[c.dc].present ||
        !acTables[c.ac].present)
      return JPG_CORRUPT;
  }
  mcusAcross = (width + 8 * maxH - 1) / (8 * maxH);
  mcusDown = (height + 8 * maxV - 1) / (8 * maxV);

  const size_t fullWidth = static_cast<size_t>(mcusAcross) * 8 * maxH;
  size_t total = 0;
  for (int i = 0; i < count; i++) {
    TJPGComponent& c = comp[i];
    c.blocksAcross = mcusAcross * c.h;
    c.stride = c.blocksAcross * 8;
    total += static_cast<size_t>(c.stride) * c.v * 8;
    if (i < 3 && c.h < maxH) total += fullWidth;
  }
  work = static_cast<XUBYTE*>(XALLOC(total));
  if (!work) return JPG_NO_MEMORY;
  XUBYTE* next = work;
  for (int i = 0; i < count; i++) {
    TJPGComponent& c = comp[i];
    c.samples = next;
    next += static_cast<size_t>(c.stride) * c.v * 8;
    if (i < 3 && c.h < maxH) {
      wideRow[i] = next;
      next += fullWidth;
    }
  }
  if (!bitmap->CreateRGB(width, height, 24, 8, 8, 8, 0, 8, 16, 0)) return JPG_NO_MEMORY;
  restartsToGo = restartInterval;
  return nullptr;
}

const XUBYTE* CJPGDecoder::SampleRow(int i, XLONG row, bool widen) {
  const TJPGComponent& c = comp[i];
  const XUBYTE* from = c.samples + static_cast<size_t>(row / (maxV / c.v)) * c.stride;
  if (!widen) return from;
  if (wideFrom[i] != from) {
    Replicate(from, wideRow[i], width, maxH / c.h);
    wideFrom[i] = from;
  }
  return wideRow[i];
}

void CJPGDecoder::ConvertRows(CBitmapBase* bitmap, XLONG mcuRow) {
  const XLONG top = mcuRow * 8 * maxV;
  const XLONG rows = std::min<XLONG>(8 * maxV, height - top);
  for (int i = 0; i < 3; i++) wideFrom[i] = nullptr;
  // Cb and Cr sampled alike are read in place, each sample serving `share` pixels.
  const bool alike = count > 1 && comp[1].h == comp[2].h;
  const XLONG share = alike ? maxH / comp[1].h : 1;
  for (XLONG ly = 0; ly < rows; ly++) {
    XUBYTE* __restrict out = bitmap->pixels + static_cast<size_t>(top + ly) * bitmap->pitch;
    const XUBYTE* __restrict y = SampleRow(0, ly, comp[0].h < maxH);
    if (count == 1) {
      for (XLONG x = 0; x < width; x++, out += 3) out[0] = out[1] = out[2] = y[x];
      continue;
    }
    const XUBYTE* __restrict cb = SampleRow(1, ly, !alike && comp[1].h < maxH);
    const XUBYTE* __restrict cr = SampleRow(2, ly, !alike && comp[2].h < maxH);
    ConvertRow(y, cb, cr, out, width, share);
  }
}
