// respack IN.xrs OUT.xrs: packs a resource script into the "PRES" form: the four characters
// "PRES", the packed length (file size less 12) little-endian, four reserved zero bytes, then the
// script's text as one LZSS stream.
#include <cstdio>
#include <vector>

#include "corvex/testing.h"

namespace {

int Fail(const char* what, const char* name) {
  fprintf(stderr, "respack: %s %s\n", what, name);
  return 1;
}

int Pack(const char* in, const char* out) {
  XULONG size = 0;
  if (!xFileSize(in, &size)) return Fail("cannot read", in);
  std::vector<XUBYTE> text(size);
  if (size && !xReadFile(in, text.data(), size)) return Fail("cannot read", in);
  // The document must read back: a script that does not import is refused here, not at run time.
  CKCBL check;
  if (!check.Import(reinterpret_cast<const char*>(text.data()), static_cast<XLONG>(size)))
    return Fail("not a KCBL text:", in);
  CLzss lzss;
  XULONG packed = size;
  XUBYTE* stream = size ? lzss.CompressBuffer(text.data(), &packed) : nullptr;
  if (size && !stream) return Fail("cannot pack", in);
  std::vector<XUBYTE> file = {'P', 'R', 'E', 'S'};
  for (int i = 0; i < 4; i++) file.push_back(static_cast<XUBYTE>(packed >> (8 * i)));
  file.insert(file.end(), 4, 0);
  if (stream) {
    file.insert(file.end(), stream, stream + packed);
    XFREE(stream);
  }
  return xFileReplace(out, file.data(), static_cast<XULONG>(file.size()))
             ? 0
             : Fail("cannot write", out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: respack IN.xrs OUT.xrs\n");
    return 2;
  }
  CGlobalsScope globals;
  int result = 1;
  if (globals.Started()) result = Pack(argv[1], argv[2]);
  if (result && xGetErrorObject())
    fprintf(stderr, "respack: %s\n", xGetErrorObject()->GetError(nullptr));
  return result;
}
