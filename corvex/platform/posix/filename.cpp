#include "corvex/platform/filename.h"

#include <dirent.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "corvex/core/error.h"
#include "corvex/core/file.h"
#include "corvex/core/xstring.h"

namespace {

bool Exists(const char* path) {
  struct stat st;
  return lstat(path, &st) == 0;
}

// Replaces path[start, start+len) with an entry of `folder` that differs only in ASCII case, which
// has the same length. False when there is none.
bool MatchPart(char* path, size_t start, size_t len, const char* folder) {
  DIR* d = opendir(folder);
  if (!d) return false;
  bool found = false;
  while (struct dirent* e = readdir(d)) {
    if (strlen(e->d_name) == len && xStrnicmp(e->d_name, path + start, len) == 0) {
      memcpy(path + start, e->d_name, len);
      found = true;
      break;
    }
  }
  closedir(d);
  return found;
}

}  // namespace

XLONG xPlatformFileName(const char* name, char* out, size_t size) {
  if (!name || !out || size == 0) {
    errno = EINVAL;
    return 0;
  }
  size_t n = strlen(name);
  if (n >= size) {
    errno = ENAMETOOLONG;
    return 0;
  }
  for (size_t i = 0; i <= n; i++) out[i] = name[i] == '\\' ? '/' : name[i];
  if (n == 0 || Exists(out)) return 1;

  // Walk the parts; each one missing as written is looked up in the folder found so far.
  size_t start = out[0] == '/' ? 1 : 0;
  while (start < n) {
    size_t end = start;
    while (end < n && out[end] != '/') end++;
    size_t len = end - start;
    char saved = out[end];
    out[end] = 0;
    bool ok = len == 0 || Exists(out);
    if (!ok) {
      char folder[PATH_MAX];
      if (start == 0) {
        strcpy(folder, ".");
      } else {
        memcpy(folder, out, start);
        folder[start] = 0;
      }
      ok = MatchPart(out, start, len, folder);
    }
    out[end] = saved;
    if (!ok) break;  // nothing below a missing part can exist
    start = end + 1;
  }
  return 1;
}

FILE* xPlatformFileOpen(const char* name, const char* mode) {
  char path[PATH_MAX];
  char m[8];
  if (!mode || strlen(mode) + 2 > sizeof(m) || !xPlatformFileName(name, path, sizeof(path)))
    return nullptr;
  snprintf(m, sizeof(m), "%se", mode);
  FILE* f = fopen(path, m);
  if (!f) return nullptr;
  struct stat st;
  if (fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
    fclose(f);
    errno = EISDIR;
    return nullptr;
  }
  return f;
}

XLONG xPlatformSameFile(const char* a, const char* b) {
  char pa[PATH_MAX], pb[PATH_MAX];
  struct stat sa, sb;
  if (!xPlatformFileName(a, pa, sizeof(pa)) || !xPlatformFileName(b, pb, sizeof(pb))) return 0;
  if (stat(pa, &sa) != 0 || stat(pb, &sb) != 0) return 0;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Deleting and renaming, with the system's refusals mapped onto the framework's codes.
XLONG xFileDelete(const char* name) {
  char path[PATH_MAX];
  if (!name || !xPlatformFileName(name, path, sizeof(path))) return xError(XERR_DELETE);
  if (unlink(path) == 0) return 1;
  if (errno == EACCES || errno == EPERM || errno == EROFS) return xError(XERR_READONLY);
  return xError(XERR_DELETE);
}

XLONG xFolderDelete(const char* name) {
  char path[PATH_MAX];
  if (!name || !xPlatformFileName(name, path, sizeof(path))) return xError(XERR_DELETE);
  return rmdir(path) == 0 ? 1 : xError(XERR_DELETE);
}

namespace {

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

}  // namespace

XLONG xFolderDeleteTree(const char* name) {
  char path[PATH_MAX];
  struct stat st;
  if (!name || !*name || !xPlatformFileName(name, path, sizeof(path))) return xError(XERR_DELETE);
  if (lstat(path, &st) != 0) return 1;
  // Depth first and physical: a link inside goes as a link, never what it points to.
  if (!S_ISDIR(st.st_mode)) return unlink(path) == 0 ? 1 : xError(XERR_DELETE);
  return nftw(path, RemoveEntry, 16, FTW_DEPTH | FTW_PHYS) == 0 ? 1 : xError(XERR_DELETE);
}

XLONG xFileRename(const char* newName, const char* oldName) {
  char from[PATH_MAX], to[PATH_MAX];
  if (!newName || !oldName || !xPlatformFileName(oldName, from, sizeof(from)) ||
      !xPlatformFileName(newName, to, sizeof(to)))
    return xError(XERR_RENAME);
  if (rename(from, to) == 0) return 1;
  if (errno == ENOENT || errno == ENOTDIR) return xError(XERR_NOTFOUND);
  return xError(XERR_RENAME);
}
