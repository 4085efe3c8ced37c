// Working folder, folder creation and file times on POSIX.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "corvex/core/error.h"
#include "corvex/core/memory.h"
#include "corvex/core/system.h"

namespace {

// Bytes of the buffer xGetWorkingDirectory hands out: 256 characters and the NUL.
constexpr size_t kDirBufSize = 257;

// 100 ns units from 1601-01-01 to 1970-01-01 UTC.
constexpr XLONGLONG kEpochOffset = 116444736000000000LL;

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool IsDirectory(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// Makes the folder `prefix` (one level) unless it already is one. `dirPart` names the whole
// folder part in the messages.
XLONG MakeOneDir(const char* prefix, const char* dirPart) {
  if (IsDirectory(prefix)) return 1;
  if (mkdir(prefix, 0777) != 0 && !(errno == EEXIST && IsDirectory(prefix)))
    return xErrorf("Unable to create dir %s. Errorcode: %ld", dirPart, static_cast<long>(errno));
  // The folder must be usable as a path component, as changing into it would require.
  if (access(prefix, X_OK) != 0) return xErrorf("Unable to change dir %s.", dirPart);
  return 1;
}

}  // namespace

char* xGetWorkingDirectory() {
  char* buf = static_cast<char*>(XALLOC(kDirBufSize));
  if (!buf) {
    xError(XERR_NOMEM);
    return nullptr;
  }
  if (getcwd(buf, kDirBufSize)) return buf;
  // A longer path would have to be cut; no caller can use a cut path.
  const int err = errno;
  XFREE(buf);
  if (err == ERANGE)
    xErrorf("xGetWorkingDirectory: The current directory is longer than %d characters",
            static_cast<int>(kDirBufSize - 1));
  else
    xErrorf("xGetWorkingDirectory: Unable to get the current directory (%s)", strerror(err));
  return nullptr;
}

XLONG xSetWorkingDirectory(const char* dir) {
  if (!dir || chdir(dir) != 0) return xErrorf("xSetWorkingDirectory: Unable to set the directory");
  return 1;
}

// Answered without changing the working folder, which belongs to the whole process.
XLONG xDoDirectoryExists(const char* dir) {
  if (!dir) return 0;
  return IsDirectory(dir) && access(dir, X_OK) == 0;
}

// Makes each prefix of the folder part in turn; the working folder is never changed.
XLONG xCreateDirsForFile(const char* path) {
  if (!path) return xErrorf("xCreateDirsForFile: Invalid path (NULL pointer)");
  // A drive prefix ("c:") is not used.
  if (((path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z') && path[1] == ':') path += 2;
  size_t dirLen = 0;
  for (size_t i = 0; path[i]; i++)
    if (IsSeparator(path[i])) dirLen = i + 1;
  char* dirPart = static_cast<char*>(XALLOC(dirLen + 1));
  char* prefix = static_cast<char*>(XALLOC(dirLen + 1));
  if (!dirPart || !prefix) {
    xFreeMemFunc(dirPart, __FILE__, __LINE__);
    xFreeMemFunc(prefix, __FILE__, __LINE__);
    return xErrorf("xCreateDirsForFile: Unable to allocate memory");
  }
  memcpy(dirPart, path, dirLen);
  dirPart[dirLen] = 0;

  // Leading ".", "/" and "\" are passed over: the folders are made below the current one.
  size_t i = 0;
  while (i < dirLen && (dirPart[i] == '.' || IsSeparator(dirPart[i]))) i++;
  size_t used = 0;
  XLONG result = 1;
  while (i < dirLen && result) {
    const size_t start = i;
    while (i < dirLen && !IsSeparator(dirPart[i])) i++;
    if (used) prefix[used++] = '/';
    memcpy(prefix + used, dirPart + start, i - start);
    used += i - start;
    prefix[used] = 0;
    result = MakeOneDir(prefix, dirPart);
    while (i < dirLen && IsSeparator(dirPart[i])) i++;
  }
  XFREE(prefix);
  XFREE(dirPart);
  return result;
}

XLONG xFileGetLastWriteTime(const char* file, XULONG* time) {
  struct stat st;
  if (!file || !time || stat(file, &st) != 0 || S_ISDIR(st.st_mode)) return xError(XERR_OPEN);
  const XLONGLONG units = static_cast<XLONGLONG>(st.st_mtim.tv_sec) * 10000000LL +
                          st.st_mtim.tv_nsec / 100 + kEpochOffset;
  const XULONGLONG u = static_cast<XULONGLONG>(units);
  time[0] = static_cast<XULONG>(u & 0xFFFFFFFFu);
  time[1] = static_cast<XULONG>(u >> 32);
  return 1;
}
