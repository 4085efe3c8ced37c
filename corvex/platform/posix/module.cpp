// Modules through the dynamic loader. RTLD_NOW finds a missing symbol at load time rather than at
// the first call; RTLD_LOCAL keeps one plug-in's symbols from binding another's.
#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "corvex/platform/module.h"

XLONG xPlatformProgramFolder(char* out, size_t size) {
  if (!out || size == 0) return 0;
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (n <= 0) return 0;
  path[n] = 0;
  char* slash = strrchr(path, '/');
  if (!slash) return 0;
  // A program in "/" keeps its one slash.
  *(slash == path ? slash + 1 : slash) = 0;
  const int written = snprintf(out, size, "%s", path);
  return written >= 0 && static_cast<size_t>(written) < size;
}

XLONG xPlatformChangeToProgramFolder() {
  char folder[PATH_MAX];
  return xPlatformProgramFolder(folder, sizeof(folder)) && chdir(folder) == 0;
}

void* xPlatformLoadModule(const char* fileName) {
  if (!fileName || !*fileName || strchr(fileName, '/')) return nullptr;
  char folder[PATH_MAX];
  char path[PATH_MAX];
  if (!xPlatformProgramFolder(folder, sizeof(folder))) return nullptr;
  const int n = snprintf(path, sizeof(path), "%s/%s", folder, fileName);
  if (n < 0 || static_cast<size_t>(n) >= sizeof(path)) return nullptr;
  return dlopen(path, RTLD_NOW | RTLD_LOCAL);
}

void* xPlatformModuleSymbol(void* module, const char* symbol) {
  if (!module || !symbol) return nullptr;
  return dlsym(module, symbol);
}

XLONG xPlatformFreeModule(void* module) { return module && dlclose(module) == 0; }
