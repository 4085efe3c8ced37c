/*
 * Works out the path of a per-user configuration file as <base>/<folder>/<name>, where base is an
 * absolute $XDG_CONFIG_HOME or else $HOME/.config. On request it makes the missing folders with
 * owner-only permission. It returns 1 only when the whole path fits in `out`.
 */
#include "corvex/platform/userconfig.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "corvex/core/xstring.h"

namespace {

bool BareName(const char* name) {
  // Refusing ".", ".." and any '/' keeps both parts one folder level below base.
  if (!name || !*name || !strcmp(name, ".") || !strcmp(name, "..")) return false;
  for (const char* c = name; *c; c++)
    if (!xIsAsciiAlnum(*c) && *c != '_' && *c != '.' && *c != '-') return false;
  return true;
}

bool MakeFolder(const char* path) {
  // EEXIST alone is not enough: stat must confirm a folder, so a plain file of that name fails.
  if (mkdir(path, 0700) == 0 || errno == EEXIST) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
  }
  return false;
}

// Makes the folder and the folders above it that are missing, as "mkdir -p" does.
bool MakeFolders(char* path) {
  // Starts after the first character so a leading '/' never makes an empty name. "/a/b" makes "/a"
  // and then "/a/b".
  for (char* p = path + 1; *p; p++) {
    if (*p != '/') continue;
    *p = 0;
    const bool made = MakeFolder(path);
    *p = '/';
    if (!made) return false;
  }
  return MakeFolder(path);
}

}  // namespace

XLONG xPlatformUserConfigFile(const char* folder, const char* name, XLONG create, char* out,
                              size_t size) {
  if (!BareName(folder) || !BareName(name) || !out || size == 0) return 0;
  char base[4096];
  const char* xdg = getenv("XDG_CONFIG_HOME");
  const char* home = getenv("HOME");
  int n;
  // A relative $XDG_CONFIG_HOME is ignored, as XDG has it: it would depend on the working folder.
  if (xdg && xdg[0] == '/')
    n = snprintf(base, sizeof(base), "%s", xdg);
  else if (home && home[0] == '/')
    n = snprintf(base, sizeof(base), "%s/.config", home);
  else
    return 0;
  if (n < 0 || static_cast<size_t>(n) >= sizeof(base)) return 0;
  char dir[4096 + 128];
  n = snprintf(dir, sizeof(dir), "%s/%s", base, folder);
  if (n < 0 || static_cast<size_t>(n) >= sizeof(dir)) return 0;
  // Only base may need parent folders; dir is one level below it.
  if (create && (!MakeFolders(base) || !MakeFolder(dir))) return 0;
  n = snprintf(out, size, "%s/%s", dir, name);
  // A truncated path gives 0 rather than a shortened name.
  return n >= 0 && static_cast<size_t>(n) < size;
}
