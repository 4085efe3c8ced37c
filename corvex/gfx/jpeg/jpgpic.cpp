// The JPEG picture type: baseline JFIF files, plain or scrambled, into blue-first 24-bit bitmaps.
#include "corvex/gfx/jpeg/jpgpic.h"

#include <cstdio>

#include "corvex/core/error.h"
#include "corvex/core/file.h"
#include "corvex/core/xstring.h"
#include "corvex/gfx/jpeg/jpgdecoder_internal.h"

// A fresh picture type is read as unscrambled until a load says otherwise.
CJPGPic::CJPGPic() : scrambled(0) {}

XLONG CJPGPic::Load(const char* name, CBitmapBase* bitmap, void* extra) {
  CFile file;
  // A null name or an unopenable file is reported and stored as the error, with 0 returned.
  if (!name || !file.Open(name, XFILE_READ | XFILE_BIG)) {
    char text[ERROR_SIZE];
    snprintf(text, sizeof(text), "JPG - Unable to open \"%s\"", name ? name : "");
    xErrorTxt(text);
    return SetError(text, 0);
  }
  // Cleared here; the file overload sets it again from the file itself.
  scrambled = 0;
  const XLONG result = Load(&file, bitmap, extra);
  file.Close();
  return result;
}

namespace {

// A fresh record per load: no table or restart state survives from the file before.
template <class F>
const char* WithDecoder(F decode) {
  CJPGDecoder* decoder = new CJPGDecoder();
  if (!decoder) return JPG_NO_MEMORY;
  // Null from the decoder means success; any other text is the refusal.
  const char* refusal = decode(*decoder);
  delete decoder;
  return refusal;
}

}  // namespace

XLONG CJPGPic::Load(CFile* file, CBitmapBase* bitmap, void*) {
  if (!file || !bitmap) return SetError(JPG_NOT_JFIF, 0);
  // Decode reads from the current position, so the file is rewound after the scramble check.
  scrambled = xIsFileCrypt(file);
  // A failed rewind is reported as not JFIF.
  if (!file->Seek(0, XSEEK_START)) return SetError(JPG_NOT_JFIF, 0);
  return Outcome(WithDecoder([&](CJPGDecoder& d) { return d.Decode(file, scrambled, bitmap); }));
}

XLONG CJPGPic::LoadMemory(const void* data, XULONG size, CBitmapBase* bitmap) {
  if (!data || !bitmap) return SetError(JPG_NOT_JFIF, 0);
  // The scramble check sees the whole block; Decode then leaves out its trailer.
  scrambled = xIsBlockCrypt(data, size);
  const XUBYTE* bytes = static_cast<const XUBYTE*>(data);
  return Outcome(
      WithDecoder([&](CJPGDecoder& d) { return d.Decode(bytes, size, scrambled, bitmap); }));
}

XLONG CJPGPic::Outcome(const char* refusal) {
  // Compared by pointer: only the JPG_NOT_BASELINE constant itself is also passed to xErrorTxt;
  // every refusal is stored as the error.
  if (!refusal) return 1;
  if (refusal == JPG_NOT_BASELINE) xErrorTxt(refusal);
  return SetError(refusal, 0);
}

XLONG CJPGPic::Save(CFile*, CBitmapBase*, void*, CRect*, XLONG) {
  return SetError("JPG - Save function not yet implemented", 0);
}

XLONG CJPGPic::Save(const char*, CBitmapBase*, void*, CRect*, XLONG) {
  return SetError("JPG - Save function not yet implemented", 0);
}

XLONG CJPGPic::IsType(const char*, const char* extension) {
  return extension && xStricmp(extension, "jpg") == 0;
}

void CJPGPic::GetDesc(const char** extension, const char** description) {
  if (extension) *extension = "jpg";
  if (description) *description = "JPEG";
}
