#include <glob.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "corvex/platform/filename.h"

XLONG xPlatformDeleteMatching(const char* pattern) {
  if (!pattern || !*pattern || strchr(pattern, '/')) return 0;
  glob_t found{};
  if (glob(pattern, GLOB_NOSORT, nullptr, &found) != 0) {
    globfree(&found);
    return 0;
  }
  XLONG deleted = 0;
  for (size_t i = 0; i < found.gl_pathc; i++) {
    struct stat st;
    // A folder or a link that happens to match is not a file of ours.
    if (lstat(found.gl_pathv[i], &st) == 0 && S_ISREG(st.st_mode) && unlink(found.gl_pathv[i]) == 0)
      deleted++;
  }
  globfree(&found);
  return deleted;
}
