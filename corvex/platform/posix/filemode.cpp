// File permissions: programs an update installs become runnable.
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "corvex/core/error.h"
#include "corvex/core/file.h"
#include "corvex/platform/filename.h"

XLONG xFileMakeExecutable(const char* name) {
  char path[PATH_MAX];
  // The name is first resolved the way the framework writes it, with backslashes and folder case
  // matched, so a script's spelling reaches the file actually on disk.
  if (!name || !xPlatformFileName(name, path, sizeof(path)))
    return xErrorf("xFileMakeExecutable: Invalid file name");
  // 0755 lets the owner read, write and run the file, and lets everyone else read and run it.
  if (chmod(path, 0755) == 0) return 1;
  return xErrorf("xFileMakeExecutable: Unable to make %.200s executable (%s)", name,
                 strerror(errno));
}
