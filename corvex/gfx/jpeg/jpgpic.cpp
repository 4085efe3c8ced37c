// The JPEG picture type: baseline JFIF files, plain or scrambled, into blue-first 24-bit bitmaps.
#include "corvex/gfx/jpeg/jpgpic.h"

#include <cstdio>

#include "corvex/core/error.h"
#include "corvex/core/file.h"
#include "corvex/core/xstring.h"
#include "corvex/gfx/jpeg/jpgdecoder_internal.h"

CJPGPic::CJPGPic() : scrambled(0) {}

XLONG CJPGPic::Load(const char* name, CBitmapBase* bitmap, void* extra) {
  CFile file;
  if (!name || !file.Open(name, XFILE_READ | XFILE_BIG)) {
    char text[ERROR_SIZE];
    snprintf(text, sizeof(text), "JPG - Unable to open \"%s\"", name ? name : "");
    xErrorTxt(text);
    return SetError(text, 0);
  }
  scrambled = 0;
  const XLONG result = Load(&file, bitmap, extra);
  file.Close();
  return result;
}

XLONG CJPGPic::Load(CFile* file, CBitmapBase* bitmap, void*) {
  if (!file || !bitmap) return SetError(JPG_NOT_JFIF, 0);
  scrambled = xIsFileCrypt(file);
  if (!file->Seek(0, XSEEK_START)) return SetError(JPG_NOT_JFIF, 0);
  // A fresh record per load: no table or restart state survives from the file before.
  CJPGDecoder* decoder = new CJPGDecoder();
  if (!decoder) return SetError(JPG_NO_MEMORY, 0);
  const char* refusal = decoder->Decode(file, scrambled, bitmap);
  delete decoder;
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
