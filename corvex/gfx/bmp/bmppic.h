#pragma once
// The Windows BMP picture type ("bmp"): reads uncompressed and RLE8 files of 8 and 24 bits per
// pixel, plain or scrambled, and writes uncompressed files.
#include "corvex/gfx/pictype.h"

class CORVEX_API CBMPPic : public CPicType {
public:
  CBMPPic();
  XLONG Load(CFile* file, CBitmapBase* bitmap, void* extra) override;
  XLONG Load(const char* name, CBitmapBase* bitmap, void* extra) override;
  // The same from `size` bytes of memory holding a whole file, plain or scrambled.
  XLONG LoadMemory(const void* data, XULONG size, CBitmapBase* bitmap);
  XLONG Save(CFile* file, CBitmapBase* bitmap, void* extra, CRect* area, XLONG flags) override;
  XLONG Save(const char* name, CBitmapBase* bitmap, void* extra, CRect* area, XLONG flags) override;
  XLONG IsType(const char* name, const char* extension) override;
  void GetDesc(const char** extension, const char** description) override;

private:
  // 1 for a read picture; else 0 with the refusal recorded.
  XLONG Outcome(const char* refusal);

  XLONG scrambled;  // of the file being read
};
