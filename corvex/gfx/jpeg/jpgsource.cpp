// The JPEG reader's bytes: taken from the file or memory a block at a time, unscrambled as they
// arrive, so that the entropy decoder takes them without a call per byte.
#include <algorithm>
#include <cstring>

#include "corvex/core/file.h"
#include "corvex/gfx/jpeg/jpgdecoder_internal.h"

void TJPGSource::Start(CFile* source, XUBYTE xorKey, XULONG length) {
  file = source;
  memory = nullptr;
  key = xorKey;
  left = length;
  base = pos = len = 0;
}

void TJPGSource::Start(const XUBYTE* source, XUBYTE xorKey, XULONG length) {
  Start(static_cast<CFile*>(nullptr), xorKey, length);
  memory = source;
}

bool TJPGSource::Fill() {
  if (!left) return false;
  const XULONG n = std::min(left, BLOCK);
  if (file) {
    if (!file->Read(buf, n)) {
      left = 0;
      return false;
    }
  } else {
    memcpy(buf, memory, n);
    memory += n;
  }
  if (key)
    for (XULONG i = 0; i < n; i++) buf[i] ^= key;
  base += len;
  pos = 0;
  len = n;
  left -= n;
  return true;
}

bool TJPGSource::Word(XUWORD* w) {
  XUBYTE hi, lo;
  if (!Byte(&hi) || !Byte(&lo)) return false;
  *w = static_cast<XUWORD>(hi << 8 | lo);
  return true;
}

bool TJPGSource::Block(XUBYTE* out, XULONG count) {
  while (count) {
    if (pos == len && !Fill()) return false;
    const XULONG n = std::min(count, len - pos);
    memcpy(out, buf + pos, n);
    out += n;
    pos += n;
    count -= n;
  }
  return true;
}

bool TJPGSource::Skip(XULONG count) {
  while (count) {
    if (pos == len && !Fill()) return false;
    const XULONG n = std::min(count, len - pos);
    pos += n;
    count -= n;
  }
  return true;
}
