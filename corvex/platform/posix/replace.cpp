// Whole-file replacement through a temporary file beside the target (see xFileReplace).
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>

#include "corvex/core/error.h"
#include "corvex/core/file.h"
#include "corvex/core/testing/failpoints.h"
#include "corvex/platform/filename.h"

namespace {

// The test seam: renames to go until the one that ends the process.
XLONG stopRename = 0;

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

namespace {

// Syncs `temp`, renames it over `target` and syncs the folder; `temp` is deleted on failure
// when `drop` is set.
XLONG MoveOver(const char* who, const char* target, const char* temp, bool drop) {
  char path[PATH_MAX];
  if (!temp) return xErrorf("%s: Invalid file name", who);
  XLONG ok = target && xPlatformFileName(target, path, sizeof(path));
  if (ok) {
    const int fd = open(temp, O_RDWR | O_CLOEXEC);
    ok = fd >= 0 && fsync(fd) == 0;
    if (fd >= 0) close(fd);
  }
  if (ok && stopRename > 0 && --stopRename == 0) raise(SIGKILL);
  if (ok && rename(temp, path) == 0 && SyncFolder(path)) return 1;
  const int err = errno;
  if (drop) unlink(temp);
  return xErrorf("%s: Unable to replace %.200s (%s)", who, target ? target : "", strerror(err));
}

std::string Folded(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The name xFileTempBeside made `name` for: "." base "." and six letters or digits; empty when
// `name` is not of that form.
std::string TempBase(const char* name) {
  const size_t n = strlen(name);
  if (n < 9 || name[0] != '.' || name[n - 7] != '.') return "";
  for (size_t i = n - 6; i < n; i++)
    if (!((name[i] >= 'a' && name[i] <= 'z') || (name[i] >= 'A' && name[i] <= 'Z') ||
          (name[i] >= '0' && name[i] <= '9')))
      return "";
  return std::string(name + 1, n - 8);
}

// Opens the folder `path` one part at a time, never following a link: -1 when a part is a link
// or no folder.
int OpenFolderNoLinks(const char* path) {
  int fd = open(path[0] == '/' ? "/" : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (const char* p = path; fd >= 0 && *p;) {
    const char* end = strchr(p, '/');
    const std::string part = end ? std::string(p, end) : std::string(p);
    p = end ? end + 1 : p + part.size();
    if (part.empty() || part == ".") continue;
    const int next = openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    close(fd);
    fd = next;
  }
  return fd;
}

}  // namespace

void xTestFileStopAtRename(XLONG rename) { stopRename = rename; }

XLONG xFileReplaceWith(const char* target, const char* temp) {
  return MoveOver("xFileReplaceWith", target, temp, true);
}

XLONG xFileMoveOver(const char* target, const char* temp) {
  return MoveOver("xFileMoveOver", target, temp, false);
}

XLONG xFileDeleteTemps(const char* folder, const char* const* bases, XULONG count) {
  char path[PATH_MAX];
  if (!folder || !xPlatformFileName(*folder ? folder : ".", path, sizeof(path))) return 0;
  std::unordered_set<std::string> targets;
  for (XULONG i = 0; i < count; i++)
    if (bases[i]) targets.insert(Folded(bases[i]));
  // A clean-up: a folder reached through a link is left alone, and the walk and the deletions
  // stay in the folder opened, whatever is swapped in meanwhile.
  const int fd = OpenFolderNoLinks(path);
  if (fd < 0) return 0;
  const int listed = dup(fd);
  DIR* dir = listed >= 0 ? fdopendir(listed) : nullptr;
  if (!dir) {
    if (listed >= 0) close(listed);
    close(fd);
    return 0;
  }
  XLONG deleted = 0;
  while (const dirent* e = readdir(dir)) {
    const std::string base = TempBase(e->d_name);
    if (base.empty() || !targets.count(Folded(base))) continue;
    struct stat st;
    // A folder or a link that happens to match is not a file of ours.
    if (fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
        unlinkat(fd, e->d_name, 0) == 0)
      deleted++;
  }
  closedir(dir);
  close(fd);
  return deleted;
}

XLONG xPlatformIsTempBeside(const char* target, const char* temp) {
  char path[PATH_MAX];
  if (!target || !temp || !xPlatformFileName(target, path, sizeof(path)) || !*path) return 0;
  std::string name = temp;
  for (char& c : name)
    if (c == '\\') c = '/';
  const char* slash = strrchr(path, '/');
  const size_t folder = slash ? static_cast<size_t>(slash - path) + 1 : 0;
  const size_t cut = name.find_last_of('/');
  const size_t base = cut == std::string::npos ? 0 : cut + 1;
  // Beside the target, in the folder as the target resolves, and made for its name.
  return base == folder && name.compare(0, folder, path, folder) == 0 &&
         TempBase(name.c_str() + base) == path + folder;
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
