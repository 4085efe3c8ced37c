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
#include <string_view>
#include <unordered_set>

#include "corvex/core/error.h"
#include "corvex/core/file.h"
#include "corvex/core/testing/failpoints.h"
#include "corvex/platform/filename.h"
#include "corvex/platform/platform.h"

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

// Syncs `temp`, renames it over `target` and syncs the folder; `temp` is deleted on failure.
XLONG MoveOver(const char* who, const char* target, const char* temp) {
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
  unlink(temp);
  return xErrorf("%s: Unable to replace %.200s (%s)", who, target ? target : "", strerror(err));
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Names hashed and compared ignoring ASCII case, without a folded copy of each.
struct TFoldedHash {
  size_t operator()(std::string_view name) const {
    size_t h = 14695981039346656037ull;
    for (char c : name) h = (h ^ static_cast<unsigned char>(Lower(c))) * 1099511628211ull;
    return h;
  }
};
struct TFoldedEqual {
  bool operator()(std::string_view a, std::string_view b) const {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++)
      if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
  }
};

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
// or no folder (errno ELOOP or ENOTDIR). With `made`, a missing part is made and counted there.
int OpenFolderNoLinks(const char* path, XLONG* made = nullptr) {
  int fd = open(path[0] == '/' ? "/" : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (const char* p = path; fd >= 0 && *p;) {
    const char* end = strchr(p, '/');
    const std::string part = end ? std::string(p, end) : std::string(p);
    p = end ? end + 1 : p + part.size();
    if (part.empty() || part == ".") continue;
    const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int next = openat(fd, part.c_str(), flags);
    if (next < 0 && errno == ENOENT && made) {
      if (mkdirat(fd, part.c_str(), 0777) == 0)
        (*made)++;
      else if (errno != EEXIST)
        next = -2;
      if (next == -1) next = openat(fd, part.c_str(), flags);
    }
    const int err = errno;
    close(fd);
    fd = next < 0 ? -1 : next;
    errno = err;
  }
  return fd;
}

// The resolved folder of `path` ("" for the working folder) and where its last part begins.
const char* SplitFolder(const char* path, std::string* folder) {
  const char* slash = strrchr(path, '/');
  *folder = slash ? std::string(path, slash == path ? 1 : slash - path) : std::string();
  return slash ? slash + 1 : path;
}

void (*besideHook)(const char* target) = nullptr;

// Creates a new file ".base.XXXXXX" in the open folder `fd`, never through a link: its
// descriptor and name, or -1 with errno set.
int CreateTempAt(int fd, const char* base, std::string* name) {
  static const char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  int file = -1;
  errno = EEXIST;
  for (int attempt = 0; attempt < 100 && file < 0 && errno == EEXIST; attempt++) {
    unsigned char bytes[6];
    xPlatformRandomBytes(bytes, sizeof(bytes));
    *name = std::string(".") + base + ".";
    for (unsigned char b : bytes) *name += kLetters[b % (sizeof(kLetters) - 1)];
    file = openat(fd, name->c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  }
  return file;
}

bool IsId(int folder, const char* base, const TFileId& id) {
  struct stat st;
  return fstatat(folder, base, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
         static_cast<XULONGLONG>(st.st_dev) == id.device &&
         static_cast<XULONGLONG>(st.st_ino) == id.inode;
}

}  // namespace

XLONG xFileTempBesideOpen(const char* target, char* temp, XULONG size) {
  char path[PATH_MAX];
  if (!target || !temp || !xPlatformFileName(target, path, sizeof(path)) || !*path)
    return xErrorf("xFileTempBeside: Invalid file name"), -1;
  std::string folder, name;
  const char* base = SplitFolder(path, &folder);
  const int fd = OpenFolderNoLinks(folder.c_str());
  int file = fd >= 0 ? CreateTempAt(fd, base, &name) : -1;
  const int err = errno;
  const std::string full = folder.empty() ? name : folder + "/" + name;
  const bool fits = full.size() < size;
  if (file >= 0 && !fits) {
    unlinkat(fd, name.c_str(), 0);
    close(file);
    file = -1;
  }
  if (fd >= 0) close(fd);
  if (file >= 0) {
    memcpy(temp, full.c_str(), full.size() + 1);
    if (besideHook) besideHook(target);
    return file;
  }
  if (!fits) return xErrorf("xFileTempBeside: The name is too long (%.200s)", target), -1;
  return xErrorf("xFileTempBeside: Unable to create a file beside %.200s (%s)", target,
                 strerror(err)),
         -1;
}

XLONG xFileOpenName(XLONG fd, char* name, XULONG size) {
  const int n = snprintf(name, size, "/proc/self/fd/%ld", static_cast<long>(fd));
  return n > 0 && static_cast<XULONG>(n) < size;
}

XLONG xFileIdOf(XLONG fd, TFileId* id) {
  struct stat st;
  if (fstat(static_cast<int>(fd), &st) != 0) return 0;
  *id = {static_cast<XULONGLONG>(st.st_dev), static_cast<XULONGLONG>(st.st_ino)};
  return 1;
}

XLONG xFileIsId(const char* name, const TFileId& id) {
  char path[PATH_MAX];
  if (!name || !xPlatformFileName(name, path, sizeof(path)) || !*path) return 0;
  std::string folder;
  const char* base = SplitFolder(path, &folder);
  const int fd = OpenFolderNoLinks(folder.c_str());
  const bool same = fd >= 0 && IsId(fd, base, id);
  if (fd >= 0) close(fd);
  return same;
}

void xFileCloseOpen(XLONG fd) {
  if (fd >= 0) close(static_cast<int>(fd));
}

void xTestFileStopAtRename(XLONG rename) { stopRename = rename; }

XLONG xFileReplaceWith(const char* target, const char* temp) {
  return MoveOver("xFileReplaceWith", target, temp);
}

void xTestFileHookBeside(void (*hook)(const char* target)) { besideHook = hook; }

XLONG xFileMoveOver(const char* target, const char* temp) {
  char path[PATH_MAX], from[PATH_MAX];
  if (!target || !temp || !xPlatformFileName(target, path, sizeof(path)) || !*path ||
      !xPlatformFileName(temp, from, sizeof(from)))
    return xErrorf("xFileMoveOver: Invalid file name");
  std::string folder, tempFolder;
  const char* base = SplitFolder(path, &folder);
  const char* tempBase = SplitFolder(from, &tempFolder);
  if (folder != tempFolder || !*base || !*tempBase)
    return xErrorf("xFileMoveOver: %.200s is not beside %.200s", temp, target);
  // The rename is made in the folder opened with no link on the way: a folder swapped for a link
  // after any check of the caller's cannot lead it elsewhere.
  const int fd = OpenFolderNoLinks(folder.c_str());
  XLONG ok = fd >= 0;
  if (ok && besideHook) besideHook(target);
  if (ok) {
    const int file = openat(fd, tempBase, O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    ok = file >= 0 && fsync(file) == 0;
    if (file >= 0) close(file);
  }
  if (ok && stopRename > 0 && --stopRename == 0) raise(SIGKILL);
  ok = ok && renameat(fd, tempBase, fd, base) == 0 && fsync(fd) == 0;
  const int err = errno;
  if (fd >= 0) close(fd);
  if (ok) return 1;
  return xErrorf("xFileMoveOver: Unable to replace %.200s (%s)", target, strerror(err));
}

XLONG xFileMoveBeside(const char* target, const char* file, char* temp, XULONG size,
                      XLONG* made, const TFileId* expect) {
  char path[PATH_MAX], from[PATH_MAX];
  if (made) *made = 0;
  if (!target || !file || !temp || !made || !xPlatformFileName(target, path, sizeof(path)) ||
      !*path || !xPlatformFileName(file, from, sizeof(from))) {
    errno = EINVAL;
    return xErrorf("xFileMoveBeside: Invalid file name");
  }
  std::string folder;
  const char* base = SplitFolder(path, &folder);
  const int fd = OpenFolderNoLinks(folder.c_str(), made);
  if (fd < 0) {
    const int err = errno;
    xErrorf("xFileMoveBeside: Unable to open the folder of %.200s (%s)", target, strerror(err));
    errno = err;
    return -1;
  }
  if (besideHook) besideHook(target);
  // The temporary name is taken in the open folder and the file renamed onto it there: nothing
  // is looked up by its path again.
  std::string name;
  const int placeholder = CreateTempAt(fd, base, &name);
  int err = placeholder >= 0 ? 0 : errno;
  if (placeholder >= 0) close(placeholder);
  const bool taken = err == 0;
  const std::string full = folder.empty() ? name : folder + "/" + name;
  if (taken && full.size() >= size) err = ENAMETOOLONG;
  if (err == 0 && renameat(AT_FDCWD, from, fd, name.c_str()) != 0) err = errno;
  // Checked once moved: whatever was renamed over `file` before cannot stand in for it.
  if (err == 0 && expect && !IsId(fd, name.c_str(), *expect)) err = ESTALE;
  if (taken && err != 0) unlinkat(fd, name.c_str(), 0);
  close(fd);
  errno = err;
  const XLONG ok = err == 0;
  if (!ok) {
    xErrorf("xFileMoveBeside: Unable to move %.200s beside %.200s (%s)", file, target,
            strerror(err));
    errno = err;
    return 0;
  }
  memcpy(temp, full.c_str(), full.size() + 1);
  return 1;
}

XLONG xFileDeleteTemps(const char* folder, const char* const* bases, XULONG count) {
  char path[PATH_MAX];
  if (!folder || !xPlatformFileName(*folder ? folder : ".", path, sizeof(path))) return 0;
  // The caller's names themselves: a long list's folded copies took as much again as the names.
  std::unordered_set<std::string_view, TFoldedHash, TFoldedEqual> targets;
  targets.reserve(count);
  for (XULONG i = 0; i < count; i++)
    if (bases[i]) targets.insert(bases[i]);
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
    if (base.empty() || !targets.count(base)) continue;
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

namespace {

// The folder of `name` as it resolves, opened with no link on the way (missing parts made with
// `mkdirs`), and the last part of the name; -1 with errno set when it does not open.
int OpenParentNoLinks(const char* name, bool mkdirs, std::string* base) {
  char path[PATH_MAX];
  if (!name || !xPlatformFileName(name, path, sizeof(path)) || !*path) {
    errno = EINVAL;
    return -1;
  }
  std::string folder;
  *base = SplitFolder(path, &folder);
  if (base->empty() || *base == "." || *base == "..") {
    errno = EINVAL;
    return -1;
  }
  XLONG made = 0;
  return OpenFolderNoLinks(folder.c_str(), mkdirs ? &made : nullptr);
}

// 0 with `err` in errno and the failure recorded, a link on the way said as such.
XLONG Refused(int err, const char* doing, const char* name, XLONG code) {
  if (err == ELOOP || err == ENOTDIR)
    xErrorf("Unable to %s \"%.200s\": a link stands on its way", doing, name ? name : "");
  else
    xError(code);
  errno = err;
  return 0;
}

// Removes the entry `name` within its folder opened with no link on the way.
XLONG DeleteNoLinks(const char* name, int flags) {
  std::string base;
  const int fd = OpenParentNoLinks(name, false, &base);
  int err = errno;
  if (fd >= 0) {
    err = unlinkat(fd, base.c_str(), flags) == 0 ? 0 : errno;
    close(fd);
  }
  return err == 0 || err == ENOENT ? 1 : Refused(err, "delete", name, XERR_DELETE);
}

}  // namespace

FILE* xPlatformFileOpenNoLinks(const char* name, const char* mode, XLONG mkdirs) {
  if (!mode || !*mode) {
    errno = EINVAL;
    return nullptr;
  }
  const bool update = strchr(mode, '+') != nullptr;
  int flags = update ? O_RDWR : mode[0] == 'r' ? O_RDONLY : O_WRONLY;
  if (mode[0] == 'w') flags |= O_CREAT | O_TRUNC;
  if (mode[0] == 'a') flags |= O_CREAT | O_APPEND;
  std::string base;
  const int folder = OpenParentNoLinks(name, mkdirs != 0, &base);
  if (folder < 0) return nullptr;
  // Not blocking on a pipe planted under the name; it is refused below.
  const int fd = openat(folder, base.c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0666);
  int err = errno;
  close(folder);
  struct stat st;
  if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    err = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  } else if (fd >= 0 && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0) {
    if (FILE* f = fdopen(fd, mode)) return f;
    err = errno;
  }
  if (fd >= 0) close(fd);
  errno = err;
  return nullptr;
}

XLONG xFileRenameNoLinks(const char* newName, const char* oldName) {
  std::string base, oldBase;
  const int to = OpenParentNoLinks(newName, false, &base);
  const int from = to >= 0 ? OpenParentNoLinks(oldName, false, &oldBase) : -1;
  int err = errno;
  if (from >= 0) err = renameat(from, oldBase.c_str(), to, base.c_str()) == 0 ? 0 : errno;
  if (from >= 0) close(from);
  if (to >= 0) close(to);
  return err == 0 ? 1 : Refused(err, "rename", oldName, XERR_RENAME);
}

XLONG xFileDeleteNoLinks(const char* name) { return DeleteNoLinks(name, 0); }

XLONG xFolderDeleteNoLinks(const char* name) { return DeleteNoLinks(name, AT_REMOVEDIR); }
