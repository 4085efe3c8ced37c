// XBF files: an XIFF file whose chunk "XBF" holds "HEADER", "LETTER DATA" and "FONT BITMAP" (a
// BMP file). A font is replaced only once its whole file has been read.
#include <cstring>
#include <memory>

#include "corvex/core/error.h"
#include "corvex/core/globals.h"
#include "corvex/core/xiff.h"
#include "corvex/gfx/bitmap.h"
#include "corvex/gfx/font.h"
#include "corvex/gfx/pictype.h"
#include "corvex/gfx/screens/screen.h"

namespace {

constexpr XUBYTE kVersion = 1;

CPicType* BmpType() { return glb && glb->picTypes ? glb->picTypes->GetType("x.bmp") : nullptr; }

// Finds and enters the chunk; records `missing` when there is none.
bool Enter(CXIFF& file, const char* name, const char* missing) {
  XULONG size;
  if (!file.FindChunk(name, &size, 0)) return xErrorTxt(missing);
  return file.EnterChunk();
}

}  // namespace

XLONG CFont::Load(const char* name, XWORD) {
  CPicType* bmp = BmpType();
  CXIFF file;
  if (!bmp || !name || !file.Open(name, XFILE_READ)) return 0;
  auto newPicture = std::make_unique<CBitmap>();
  XUBYTE version = 0;
  XUWORD head[3];
  TCharData table[LETTERS];
  if (!newPicture || !Enter(file, "XBF", "Not a XBF file") ||
      !Enter(file, "HEADER", "Header chunk missing in XBF file") || !file.ReadByte(&version))
    return 0;
  if (version != kVersion) return xErrorTxt("Unsupported XBF version");
  for (XUWORD& w : head)
    if (!file.ReadWord(&w)) return 0;
  if (!file.ExitChunk() || !Enter(file, "LETTER DATA", "Letter data chunk missing in XBF file"))
    return 0;
  for (TCharData& l : table)
    if (!file.ReadWord(&l.x) || !file.ReadWord(&l.y) || !file.ReadWord(&l.width) ||
        !file.ReadByte(&l.kind) || !file.ReadByte(&l.value))
      return 0;
  if (!file.ExitChunk() || !Enter(file, "FONT BITMAP", "Bitmap chunk missing in XBF file"))
    return 0;
  if (!bmp->Load(&file, newPicture.get(), nullptr)) return xErrorTxt(bmp->GetError());
  file.Close();

  // The colour picture: red first in 24 bits, then in the screen's format.
  auto colour = std::make_unique<CBitmap>();
  const XLONG w = newPicture->width, h = newPicture->height;
  if (!colour || !colour->CreateRGB(w, h, 24, 8, 8, 8, 16, 8, 0, 1)) return 0;
  colour->Blt(newPicture.get(), 0, 0, 0, 0, w, h, 0, 0, 0);
  if (CScreenBase* screen = glb->activeScreen; screen && screen->GetActiveMode())
    screen->MakeScreenFormat(colour.get(), 1);
  colour->clip.Set(0, 0, w - 1, h - 1);

  Free();
  height = head[0];
  spacing = head[1];
  lineHeight = head[2];
  memcpy(letters, table, sizeof(letters));
  picture = newPicture.release();
  colourPicture = colour.release();
  flags |= 1;
  return 1;
}

XLONG CFont::Save(const char* name, XWORD) {
  CPicType* bmp = BmpType();
  CXIFF file;
  if (!bmp || !name || !file.Open(name, XFILE_WRITE)) return 0;
  bool ok = file.AddChunk("XBF", 0) && file.AddChunk("HEADER", 0) && file.WriteByte(kVersion) &&
            file.WriteWord(height) && file.WriteWord(spacing) && file.WriteWord(lineHeight) &&
            file.EndChunk() && file.AddChunk("LETTER DATA", 0);
  for (const TCharData& l : letters)
    ok = ok && file.WriteWord(l.x) && file.WriteWord(l.y) && file.WriteWord(l.width) &&
         file.WriteByte(l.kind) && file.WriteByte(l.value);
  ok = ok && file.EndChunk() && file.AddChunk("FONT BITMAP", 0) &&
       bmp->Save(&file, picture, nullptr, nullptr, 0) && file.EndChunk() && file.EndChunk() &&
       file.Flush();
  file.Close();
  // A font that did not reach the disk whole is a failure, not a success.
  return ok ? 1 : xErrorTxt("Failed to write the XBF file");
}
