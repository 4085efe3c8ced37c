/*
 * Implements the BMP picture type's file-name entry points, each opening a CFile and handing it to
 * the overload that takes a file, with an unopenable name reported as an error. Type detection
 * looks only at the extension.
 */
#include "corvex/gfx/bmp/bmppic.h"

#include <cstdio>

#include "corvex/core/error.h"
#include "corvex/core/file.h"
#include "corvex/core/xstring.h"

// scrambled starts at 0 and is set again by each load.
CBMPPic::CBMPPic() : scrambled(0) { SetError("BMP - No error", 0); }

XLONG CBMPPic::Load(const char* name, CBitmapBase* bitmap, void*) {
  CFile file;
  if (!name || !file.Open(name, XFILE_READ)) {
    char text[ERROR_SIZE];
    // A null name appears in the message as empty quotes.
    snprintf(text, sizeof(text), "BMP - Unable to open \"%s\"", name ? name : "");
    xErrorTxt(text);
    return SetError(text, 0);
  }
  const XLONG result = Load(&file, bitmap, nullptr);
  file.Close();
  return result;
}

XLONG CBMPPic::Save(const char* name, CBitmapBase* bitmap, void* extra, CRect* area, XLONG flags) {
  CFile file;
  if (!name || !file.Open(name, XFILE_WRITE | XFILE_MKDIRS))
    return SetError("BMP - Unable to open file", 0);
  XLONG result = Save(&file, bitmap, extra, area, flags);
  // Close cannot report a lost write; the flush can.
  if (result && !file.Flush()) result = SetError("BMP - Failed to write the file", 0);
  file.Close();
  return result;
}

XLONG CBMPPic::IsType(const char*, const char* extension) {
  return extension && xStricmp(extension, "bmp") == 0;
}

void CBMPPic::GetDesc(const char** extension, const char** description) {
  if (extension) *extension = "bmp";
  if (description) *description = "Windows Bitmap";
}
