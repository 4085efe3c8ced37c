// Whole-file replacement through a temporary file beside the target (see xFileReplace).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "corvex/core/error.h"
#include "corvex/core/file.h"
#include "corvex/platform/filename.h"

namespace {

// The folder part of a resolved name ("." for a bare name).
void FolderOf(const char* path, char* folder, size_t size) {
  const char* slash = strrchr(path, '/');
  if (!slash) {
    snprintf(folder, size, ".");
  } else if (slash == path) {
    snprintf(folder, size, "/");
  } else {
    snprintf(folder, size, "%.*s", static_cast<int>(slash - path), path);
  }
}

XLONG SyncFolder(const char* path) {
  char folder[PATH_MAX];
  FolderOf(path, folder, sizeof(folder));
  const int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 0;
  const int rc = fsync(fd);
  close(fd);
  return rc == 0;
}

XLONG WriteAll(int fd, const void* data, XULONG count) {
  const char* p = static_cast<const char*>(data);
  while (count > 0) {
    const ssize_t n = write(fd, p, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return 0;
    p += n;
    count -= static_cast<XULONG>(n);
  }
  return 1;
}

// Opens a new temporary file beside `target`; its descriptor, or -1 with the error recorded.
int OpenTemp(const char* target, char* temp, XULONG size) {
  char path[PATH_MAX];
  if (!target || !temp || !xPlatformFileName(target, path, sizeof(path)) || !*path) {
    xErrorf("xFileTempBeside: Invalid file name");
    return -1;
  }
  const char* slash = strrchr(path, '/');
  const int n = slash ? snprintf(temp, size, "%.*s/.%s.XXXXXX", static_cast<int>(slash - path),
                                 path, slash + 1)
                      : snprintf(temp, size, ".%s.XXXXXX", path);
  if (n < 0 || static_cast<XULONG>(n) >= size) {
    xErrorf("xFileTempBeside: The name is too long (%.200s)", target);
    return -1;
  }
  // mkstemp creates the file 0600, which is what the lists and unpacked files keep.
  const int fd = mkostemp(temp, O_CLOEXEC);
  if (fd < 0)
    xErrorf("xFileTempBeside: Unable to create a file beside %.200s (%s)", target, strerror(errno));
  return fd;
}

}  // namespace

XLONG xFileTempBeside(const char* target, char* temp, XULONG size) {
  const int fd = OpenTemp(target, temp, size);
  if (fd < 0) return 0;
  close(fd);
  return 1;
}

XLONG xFileReplaceWith(const char* target, const char* temp) {
  char path[PATH_MAX];
  if (!temp) return xErrorf("xFileReplaceWith: Invalid file name");
  XLONG ok = target && xPlatformFileName(target, path, sizeof(path));
  if (ok) {
    const int fd = open(temp, O_RDWR | O_CLOEXEC);
    ok = fd >= 0 && fsync(fd) == 0;
    if (fd >= 0) close(fd);
  }
  if (ok && rename(temp, path) == 0 && SyncFolder(path)) return 1;
  const int err = errno;
  unlink(temp);
  return xErrorf("xFileReplaceWith: Unable to replace %.200s (%s)", target ? target : "",
                 strerror(err));
}

XLONG xFileReplace(const char* target, const void* data, XULONG count) {
  char temp[PATH_MAX];
  const int fd = OpenTemp(target, temp, sizeof(temp));
  if (fd < 0) return 0;
  const XLONG written = (count == 0 || (data && WriteAll(fd, data, count)));
  const int err = errno;
  close(fd);
  if (!written) {
    unlink(temp);
    return xErrorf("xFileReplace: Unable to write %.200s (%s)", target, strerror(err));
  }
  return xFileReplaceWith(target, temp);
}
