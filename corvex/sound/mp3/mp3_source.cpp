#include "corvex/sound/mp3/mp3_source_internal.h"

#include <cstring>

XULONG CMp3MemorySource::Read(void* buffer, XULONG count) {
  const XULONG n = count < size - pos ? count : size - pos;
  if (n) memcpy(buffer, data + pos, n);
  pos += n;
  return n;
}

XLONG CMp3FileSource::Open(const char* name) {
  if (!file.Open(name, XFILE_READ)) return 0;
  if (!file.GetSize(&size)) size = 0;
  return 1;
}

// The file layer reads all or nothing, so reads stop at the size found on opening.
XULONG CMp3FileSource::Read(void* buffer, XULONG count) {
  const XULONG n = count < size - pos ? count : size - pos;
  if (!n) return 0;
  if (!file.Read(buffer, n)) {
    size = pos;
    return 0;
  }
  pos += n;
  return n;
}
