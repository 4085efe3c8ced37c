#include "corvex/platform/filename.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "corvex/core/error.h"
#include "corvex/core/file.h"
#include "corvex/core/testing/failpoints.h"
#include "corvex/core/xstring.h"

namespace {

bool Exists(const char* path) {
  struct stat st;
  return lstat(path, &st) == 0;
}

std::string Folded(const char* s, size_t len) {
  std::string f(s, len);
  for (char& c : f)
    if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
  return f;
}

// A folder's entries by folded name, each the first entry of that spelling the folder listed.
using TListing = std::unordered_map<std::string, std::string>;

struct TListings {
  int depth = 0;
  std::unordered_map<std::string, TListing> byFolder;
};

thread_local TListings listings;
thread_local XULONG folderReads = 0;
thread_local XULONG nameLookups = 0;

bool ReadFolder(const char* folder, TListing* out) {
  DIR* d = opendir(folder);
  if (!d) return false;
  folderReads++;
  while (struct dirent* e = readdir(d)) {
    const size_t n = strlen(e->d_name);
    out->emplace(Folded(e->d_name, n), std::string(e->d_name, n));
  }
  closedir(d);
  return true;
}

// Replaces path[start, start+len) with an entry of `folder` that differs only in ASCII case, which
// has the same length. False when there is none.
bool MatchPart(char* path, size_t start, size_t len, const char* folder) {
  if (listings.depth == 0) {
    DIR* d = opendir(folder);
    if (!d) return false;
    folderReads++;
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
  auto kept = listings.byFolder.find(folder);
  if (kept == listings.byFolder.end()) {
    TListing listing;
    if (!ReadFolder(folder, &listing)) return false;
    kept = listings.byFolder.emplace(folder, std::move(listing)).first;
  }
  const auto found = kept->second.find(Folded(path + start, len));
  if (found == kept->second.end()) return false;
  memcpy(path + start, found->second.data(), len);
  return true;
}

}  // namespace

XLONG xPlatformFileName(const char* name, char* out, size_t size) {
  nameLookups++;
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

CPlatformFolderListings::CPlatformFolderListings() { listings.depth++; }

CPlatformFolderListings::~CPlatformFolderListings() {
  if (--listings.depth == 0) listings.byFolder.clear();
}

XULONG xTestFolderReads() { return folderReads; }

XULONG xTestNameLookups() { return nameLookups; }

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

XLONG xPlatformPathKind(const char* name) {
  char path[PATH_MAX];
  struct stat st;
  if (!name || !xPlatformFileName(name, path, sizeof(path))) return XPATH_MISSING;
  for (char* slash = strchr(path + 1, '/'); slash; slash = strchr(slash + 1, '/')) {
    *slash = 0;
    const bool folder = lstat(path, &st) != 0 || S_ISDIR(st.st_mode);
    *slash = '/';
    if (!folder) return XPATH_LINKED;
  }
  if (lstat(path, &st) != 0) return XPATH_MISSING;
  return S_ISREG(st.st_mode) ? XPATH_FILE : S_ISDIR(st.st_mode) ? XPATH_FOLDER : XPATH_OTHER;
}

XLONG xPlatformSameFile(const char* a, const char* b) {
  char pa[PATH_MAX], pb[PATH_MAX];
  struct stat sa, sb;
  // A missing first name settles it before the second is looked for.
  if (!xPlatformFileName(a, pa, sizeof(pa)) || stat(pa, &sa) != 0) return 0;
  if (!xPlatformFileName(b, pb, sizeof(pb)) || stat(pb, &sb) != 0) return 0;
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

void (*treeHook)(const char* name) = nullptr;

// Removes everything in the open folder `folder`, by names relative to it: a link goes as a link,
// and a folder is entered only through a descriptor opened without following a link, so nothing
// swapped in meanwhile leads the removal out of the tree.
bool RemoveInside(int folder) {
  const int listed = dup(folder);
  DIR* d = listed >= 0 ? fdopendir(listed) : nullptr;
  if (!d) {
    if (listed >= 0) close(listed);
    return false;
  }
  std::vector<std::string> names;
  while (struct dirent* e = readdir(d))
    if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
  closedir(d);
  bool ok = true;
  for (const std::string& name : names) {
    if (treeHook) treeHook(name.c_str());
    const char* n = name.c_str();
    if (unlinkat(folder, n, 0) == 0 || errno == ENOENT) continue;
    const int sub = openat(folder, n, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (sub < 0) {
      // Made a link or a file since: it goes as one.
      ok = (unlinkat(folder, n, 0) == 0 || errno == ENOENT) && ok;
      continue;
    }
    ok = RemoveInside(sub) && ok;
    close(sub);
    if (unlinkat(folder, n, AT_REMOVEDIR) == 0 || errno == ENOENT) continue;
    ok = errno == ENOTDIR && unlinkat(folder, n, 0) == 0 && ok;
  }
  return ok;
}

}  // namespace

void xTestFolderTreeHook(void (*hook)(const char* name)) { treeHook = hook; }

XLONG xFolderDeleteTree(const char* name) {
  char path[PATH_MAX];
  // The name exactly as given: a folder whose name differs in case is another one.
  if (!name || !*name || strlen(name) >= sizeof(path)) return xError(XERR_DELETE);
  for (size_t i = 0;; i++) {
    path[i] = name[i] == '\\' ? '/' : name[i];
    if (!name[i]) break;
  }
  const int folder = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) {
    if (errno == ENOENT) return 1;
    // A link or a file goes as itself.
    return unlink(path) == 0 || errno == ENOENT ? 1 : xError(XERR_DELETE);
  }
  const bool emptied = RemoveInside(folder);
  close(folder);
  return emptied && (rmdir(path) == 0 || errno == ENOENT) ? 1 : xError(XERR_DELETE);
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
