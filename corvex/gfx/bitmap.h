#pragma once
// The framework's in-memory picture: 8 bits indexed through a palette, or 16, 24 or 32 bits of
// true colour whose channels are described by bit counts and positions. Rows run top to bottom.
#include <cstddef>

#include "corvex/core/rect.h"
#include "corvex/core/rgba.h"
#include "corvex/core/types.h"
#include "corvex/gfx/blit.h"

class CPalette;
class CPicType;

class CORVEX_API CBitmapBase {
public:
  // Sizes taken from files are checked against these before anything is allocated.
  static constexpr XLONG MAX_SIDE = 16384;
  static constexpr size_t MAX_BYTES = size_t{256} << 20;

  virtual ~CBitmapBase() = default;
  virtual XLONG CreateIndex(XLONG width, XLONG height, XLONG depth, const CPalette* palette,
                            XLONG flags) = 0;
  virtual XLONG CreateRGB(XLONG width, XLONG height, XLONG depth, XLONG redBits, XLONG greenBits,
                          XLONG blueBits, XLONG redShift, XLONG greenShift, XLONG blueShift,
                          XLONG flags) = 0;
  virtual XLONG CreateRGBA(XLONG width, XLONG height, XLONG depth, XLONG redBits, XLONG greenBits,
                           XLONG blueBits, XLONG alphaBits, XLONG redShift, XLONG greenShift,
                           XLONG blueShift, XLONG alphaShift, XLONG flags) = 0;
  virtual XLONG Load(const char* name, XLONG flags) = 0;
  virtual XLONG Save(const char* name, CPicType* type, void* extra, CRect* area, XLONG flags) = 0;
  virtual XLONG ConvertIndex(XLONG a, XLONG b, XLONG depth, const CPalette* palette,
                             XLONG flags) = 0;
  virtual XLONG ConvertRGB(XLONG a, XLONG b, XLONG depth, XLONG redBits, XLONG greenBits,
                           XLONG blueBits, XLONG redShift, XLONG greenShift, XLONG blueShift,
                           XLONG flags) = 0;
  virtual XLONG Blt(CBitmapBase* source, XLONG sourceX, XLONG sourceY, XLONG destX, XLONG destY,
                    XLONG width, XLONG height, XLONG flags, XLONG param, XLONG ignored) = 0;
  virtual XLONG BltScale(CBitmapBase* source, CRect* from, CRect* to, XLONG flags) = 0;
  virtual XLONG Free() = 0;
  virtual XLONG LockBitmapData() = 0;
  virtual XLONG ReleaseBitmapData() = 0;
  virtual XLONG ScreenLockBitmapData() = 0;
  virtual XLONG ScreenReleaseBitmapData() = 0;

  // The bytes of a width x height buffer with rows of bytesPerPixel x width padded to 4, with
  // the row size in *pitch; 0 when a side is below 1 or above MAX_SIDE, or the total above
  // MAX_BYTES.
  static size_t PaddedSize(XLONG width, XLONG height, XLONG bytesPerPixel, XLONG* pitch);
  // The pixels, format and clip rectangle as the blitters take them.
  TBltBuffer GetBltBuffer() const;

  XLONG width = 0, height = 0;
  XLONG depth = 0;
  XLONG pitch = 0;
  XLONG bytesPerPixel = 0;
  XLONG redBits = 0, greenBits = 0, blueBits = 0, alphaBits = 0;
  XLONG redShift = 0, greenShift = 0, blueShift = 0, alphaShift = 0;
  XUBYTE* pixels = nullptr;  // owned
  XLONG isRGB = 1;
  XLONG modified = 1;
  CPalette* palette = nullptr;  // owned; indexed bitmaps
  CRect clip{0, 0, -1, -1};
  XULONG userValue = 0;
  XUBYTE state = 0;
};

// Told before pixels of a bitmap change or go, while it watches: a screen that still reads a
// picture drawn in this frame reads it first. [from, to) are the bitmap's pixel bytes.
class CORVEX_API CBitmapWatch {
public:
  virtual ~CBitmapWatch() = default;
  virtual void BitmapChanging(const XUBYTE* from, const XUBYTE* to) = 0;
};
CORVEX_API void xWatchBitmaps(CBitmapWatch* watch, bool on);
// Tells every watch that `bitmap`'s pixels are about to change or go.
CORVEX_API void xBitmapChanging(const CBitmapBase& bitmap);

class CORVEX_API CBitmap : public CBitmapBase {
public:
  CBitmap() = default;
  ~CBitmap() override;
  CBitmap(const CBitmap&) = delete;
  CBitmap& operator=(const CBitmap&) = delete;

  XLONG CreateIndex(XLONG width, XLONG height, XLONG depth, const CPalette* palette,
                    XLONG flags) override;
  XLONG CreateRGB(XLONG width, XLONG height, XLONG depth, XLONG redBits, XLONG greenBits,
                  XLONG blueBits, XLONG redShift, XLONG greenShift, XLONG blueShift,
                  XLONG flags) override;
  XLONG CreateRGBA(XLONG width, XLONG height, XLONG depth, XLONG redBits, XLONG greenBits,
                   XLONG blueBits, XLONG alphaBits, XLONG redShift, XLONG greenShift,
                   XLONG blueShift, XLONG alphaShift, XLONG flags) override;
  XLONG Load(const char* name, XLONG flags) override;
  XLONG Save(const char* name, CPicType* type, void* extra, CRect* area, XLONG flags) override;
  XLONG ConvertIndex(XLONG a, XLONG b, XLONG depth, const CPalette* palette, XLONG flags) override;
  XLONG ConvertRGB(XLONG a, XLONG b, XLONG depth, XLONG redBits, XLONG greenBits, XLONG blueBits,
                   XLONG redShift, XLONG greenShift, XLONG blueShift, XLONG flags) override;
  XLONG Blt(CBitmapBase* source, XLONG sourceX, XLONG sourceY, XLONG destX, XLONG destY,
            XLONG width, XLONG height, XLONG flags, XLONG param, XLONG ignored) override;
  XLONG BltScale(CBitmapBase* source, CRect* from, CRect* to, XLONG flags) override;
  XLONG Free() override;
  XLONG LockBitmapData() override { return 1; }
  XLONG ReleaseBitmapData() override;
  XLONG ScreenLockBitmapData() override { return 1; }
  XLONG ScreenReleaseBitmapData() override;

  // No bounds are checked: the caller passes a position inside the bitmap.
  XLONG PutPixel(XLONG offset, const TRGBA* colour);
  XLONG PutPixel(XLONG x, XLONG y, const TRGBA* colour);
  XLONG GetPixel(XLONG offset, TRGBA* colour) const;
  XLONG GetPixel(XLONG x, XLONG y, TRGBA* colour) const;

private:
  void ResetClip() {
    clip.Set(0, 0, width - 1, height - 1);
    state = 0;
  }
  XLONG ConvertIndexFrom8(XUBYTE* out, XLONG outPitch, const CPalette& target, XLONG flags);
  XLONG ConvertIndexFrom24(XUBYTE* out, XLONG outPitch, const CPalette& target, XLONG flags);
};
