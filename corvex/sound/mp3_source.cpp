/*
 * Byte sources for the MP3 reader: a memory block copied out from a moving offset, and a stdio
 * file whose size is measured once on opening.
 */
#include "corvex/sound/mp3_source.h"

#include <cstring>

XULONG CMp3MemorySource::Read(void* buffer, XULONG count) {
  const XULONG n = count < size - pos ? count : size - pos;
  if (n) memcpy(buffer, data + pos, n);
  pos += n;
  return n;
}

CMp3FileSource::~CMp3FileSource() {
  if (stream) fclose(stream);
}

XLONG CMp3FileSource::Open(const char* name) {
  stream = fopen(name, "rb");
  if (!stream) return 0;
  if (fseek(stream, 0, SEEK_END) == 0) {
    const long end = ftell(stream);
    // A failed or oversized ftell leaves the size at 0.
    size = end > 0 && end <= 0x7FFFFFFF ? static_cast<XULONG>(end) : 0;
  }
  rewind(stream);
  return 1;
}

XULONG CMp3FileSource::Read(void* buffer, XULONG count) {
  return static_cast<XULONG>(fread(buffer, 1, count, stream));
}
