// Whole-file jobs and the scrambled-picture test.
#include <cstdio>
#include <cstring>

#include "corvex/core/error.h"
#include "corvex/core/file.h"
#include "corvex/platform/filename.h"

XLONG xDoFileExists(const char* name) {
  FILE* f = name ? xPlatformFileOpen(name, "rb") : nullptr;
  if (!f) return 0;
  fclose(f);
  return 1;
}

XLONG xFileExists(const char* name) { return xDoFileExists(name); }

XLONG xFileSize(const char* name, XULONG* size) {
  CFile f;
  return f.Open(name, XFILE_READ) && f.GetSize(size);
}

XLONG xReadFile(const char* name, void* buffer, XULONG count) {
  CFile f;
  return f.Open(name, XFILE_READ) && f.Read(buffer, count);
}

XLONG xWriteFile(const char* name, const void* buffer, XULONG count) {
  CFile f;
  // Flushing makes a lost write fail the call; the close in the destructor could not report it.
  return f.Open(name, XFILE_WRITE) && f.Write(buffer, count) && f.Flush();
}

XLONG xCopyFile(const char* destination, const char* source, XLONG sourceMode) {
  CFile in, out;
  // The source is opened first, so a missing source fails before the destination is touched.
  if (!in.Open(source, sourceMode)) return 0;
  // Opening the destination truncates it: were it the source, the data would be gone.
  if (xPlatformSameFile(destination, source))
    return xErrorf("xCopyFile: \"%s\" and \"%s\" are the same file", destination, source);
  // The destination's missing folders are made, and links are refused on its path too when the
  // source mode refuses them.
  if (!out.Open(destination, XFILE_WRITE | XFILE_MKDIRS | (sourceMode & XFILE_NOLINKS))) return 0;
  XULONG left;
  // The copy runs in 512-byte blocks over the size found at the start; a failed read or write
  // stops it and leaves a partial destination.
  if (!in.GetSize(&left)) return 0;
  char block[512];
  while (left > 0) {
    XULONG n = left < sizeof(block) ? left : sizeof(block);
    if (!in.Read(block, n) || !out.Write(block, n)) return 0;
    left -= n;
  }
  return out.Flush();
}

XLONG xIsBlockCrypt(const void* data, XULONG size) {
  static const char kTrailer[] = "XICRYPTEDFILE";
  static_assert(sizeof(kTrailer) - 1 == XFILE_CRYPT_TRAILER_SIZE);
  if (!data || size < XFILE_CRYPT_TRAILER_SIZE) return 0;
  const XUBYTE* tail = static_cast<const XUBYTE*>(data) + size - XFILE_CRYPT_TRAILER_SIZE;
  // Each of the last 13 bytes is XORed with the key and compared to the trailer text; data shorter
  // than the trailer never matches.
  for (XULONG i = 0; i < XFILE_CRYPT_TRAILER_SIZE; i++)
    if ((tail[i] ^ XFILE_CRYPT_KEY) != static_cast<XUBYTE>(kTrailer[i])) return 0;
  return 1;
}

XLONG xIsFileCrypt(CFile* file) {
  constexpr XLONG kSize = XFILE_CRYPT_TRAILER_SIZE;
  if (!file) return 0;
  XUBYTE tail[kSize];
  // A file or window shorter than the trailer fails this seek and gives 0. On success the position
  // returns to the window start whether or not the trailer matched; a failed step leaves it where
  // it stopped.
  if (!file->Seek(-kSize, XSEEK_END)) return 0;
  if (!file->Read(tail, kSize)) return 0;
  if (!file->Seek(0, XSEEK_START)) return 0;
  return xIsBlockCrypt(tail, kSize);
}
