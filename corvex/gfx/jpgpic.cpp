// The JPEG type answers for its extension; its decoder is not built yet.
#include "corvex/gfx/jpgpic.h"

#include "corvex/core/xstring.h"

// Stores a "No error" text so GetError has one before any load.
CJPGPic::CJPGPic() { SetError("JPEG - No error", 0); }

// Both loads refuse and return 0.
XLONG CJPGPic::Load(CFile*, CBitmapBase*, void*) {
  return SetError("JPEG - Reading is not supported yet", 0);
}

XLONG CJPGPic::Load(const char*, CBitmapBase*, void*) {
  return SetError("JPEG - Reading is not supported yet", 0);
}

XLONG CJPGPic::Save(CFile*, CBitmapBase*, void*, CRect*, XLONG) {
  return SetError("JPEG - Writing is not supported", 0);
}

XLONG CJPGPic::Save(const char*, CBitmapBase*, void*, CRect*, XLONG) {
  return SetError("JPEG - Writing is not supported", 0);
}

// Only "jpg", in any case, is claimed; a "jpeg" extension is not.
XLONG CJPGPic::IsType(const char*, const char* extension) {
  return extension && xStricmp(extension, "jpg") == 0;
}

void CJPGPic::GetDesc(const char** extension, const char** description) {
  if (extension) *extension = "jpg";
  if (description) *description = "JPEG";
}
