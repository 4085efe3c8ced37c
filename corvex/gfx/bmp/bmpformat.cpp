/*
 * Converts the 54 bytes at the start of a BMP file to and from the two header structs, one
 * little-endian field at a time, whatever the processor's byte order. A cursor walks the buffer
 * and moves forward by each field's width, so the calls in xBMPParseHeaders and xBMPFormatHeaders
 * must follow the fields' order in the file.
 */
#include "corvex/gfx/bmp/bmpformat_internal.h"

namespace {

// Little-endian fields in file order, whatever the processor.
class CCursor {
public:
  // A cursor over const bytes has no output, so only the reading methods may be used on it.
  explicit CCursor(const XUBYTE* p) : in(p), out(nullptr) {}
  explicit CCursor(XUBYTE* p) : in(p), out(p) {}
  XUWORD U16() {
    const XUWORD v = static_cast<XUWORD>(in[0] | in[1] << 8);
    in += 2;
    return v;
  }
  XULONG U32() {
    // The top byte is widened before its shift so that a value of 128 or more does not shift into
    // an int's sign.
    const XULONG v = in[0] | in[1] << 8 | in[2] << 16 | static_cast<XULONG>(in[3]) << 24;
    in += 4;
    return v;
  }
  XLONG I32() { return static_cast<XLONG>(U32()); }
  void Put16(XUWORD v) {
    out[0] = static_cast<XUBYTE>(v);
    out[1] = static_cast<XUBYTE>(v >> 8);
    out += 2;
  }
  void Put32(XULONG v) {
    for (int i = 0; i < 4; i++) out[i] = static_cast<XUBYTE>(v >> (8 * i));
    out += 4;
  }

private:
  const XUBYTE* in;
  XUBYTE* out;
};

}  // namespace

void xBMPParseHeaders(const XUBYTE* bytes, TBMPFileHeader* f, TBMPInfoHeader* i) {
  CCursor c(bytes);
  f->type = c.U16();
  f->fileSize = c.U32();
  f->reserved1 = c.U16();
  f->reserved2 = c.U16();
  f->pixelOffset = c.U32();
  i->size = c.U32();
  i->width = c.I32();
  i->height = c.I32();
  i->planes = c.U16();
  i->bitsPerPixel = c.U16();
  i->compression = c.U32();
  i->imageSize = c.U32();
  i->xResolution = c.I32();
  i->yResolution = c.I32();
  i->coloursUsed = c.U32();
  i->coloursImportant = c.U32();
}

void xBMPFormatHeaders(const TBMPFileHeader& f, const TBMPInfoHeader& i, XUBYTE* bytes) {
  CCursor c(bytes);
  c.Put16(f.type);
  c.Put32(f.fileSize);
  c.Put16(f.reserved1);
  c.Put16(f.reserved2);
  c.Put32(f.pixelOffset);
  c.Put32(i.size);
  c.Put32(static_cast<XULONG>(i.width));
  c.Put32(static_cast<XULONG>(i.height));
  c.Put16(i.planes);
  c.Put16(i.bitsPerPixel);
  c.Put32(i.compression);
  c.Put32(i.imageSize);
  c.Put32(static_cast<XULONG>(i.xResolution));
  c.Put32(static_cast<XULONG>(i.yResolution));
  c.Put32(i.coloursUsed);
  c.Put32(i.coloursImportant);
}
