// Named mutexes as flock locks on a lock file of the user's own: in $XDG_RUNTIME_DIR, else in
// /tmp under a name that carries the user id. The file is never followed through a symbolic
// link, and one that belongs to another user is not ours to lock: in /tmp anyone could have made
// it.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "corvex/core/xstring.h"
#include "corvex/platform/namedmutex.h"

struct TNamedMutex {
  int fd;
};

namespace {

constexpr size_t kMaxName = 100;

bool ValidName(const char* name) {
  if (!name) return false;
  const size_t n = strlen(name);
  if (n == 0 || n > kMaxName) return false;
  for (size_t i = 0; i < n; i++) {
    const char c = name[i];
    if (!xIsAsciiAlnum(c) && c != '_' && c != '-') return false;
  }
  return true;
}

// Opens the lock file (creating it when asked); -1 unless it is a regular file of this user.
int OpenLockFile(const char* name, bool create) {
  char path[4096];
  if (!xNamedMutexFile(name, path, sizeof(path))) return -1;
  // O_NONBLOCK: a FIFO planted under the name must not hang the open.
  const int flags = (create ? O_RDWR | O_CREAT : O_RDONLY) | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
  const int fd = open(path, flags, 0600);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
    close(fd);
    return -1;
  }
  return fd;
}

int Lock(int fd, int how) {
  int rc;
  do {
    rc = flock(fd, how | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  return rc;
}

}  // namespace

XLONG xNamedMutexFile(const char* name, char* out, XULONG size) {
  if (!ValidName(name) || !out || size == 0) return 0;
  const char* runtime = getenv("XDG_RUNTIME_DIR");
  int n;
  if (runtime && runtime[0] == '/')
    n = snprintf(out, size, "%s/%s.lock", runtime, name);
  else
    n = snprintf(out, size, "/tmp/%s-%lu.lock", name, static_cast<unsigned long>(geteuid()));
  return n > 0 && static_cast<XULONG>(n) < size;
}

TNamedMutex* xNamedMutexCreate(const char* name, XLONG* existed) {
  XLONG ignored;
  if (!existed) existed = &ignored;
  *existed = 0;
  const int fd = OpenLockFile(name, true);
  if (fd < 0) return nullptr;
  if (Lock(fd, LOCK_EX) != 0) {
    *existed = errno == EWOULDBLOCK;
    close(fd);
    return nullptr;
  }
  TNamedMutex* mutex = static_cast<TNamedMutex*>(malloc(sizeof(TNamedMutex)));
  if (!mutex) {
    close(fd);
    return nullptr;
  }
  mutex->fd = fd;
  return mutex;
}

void xNamedMutexRelease(TNamedMutex* mutex) {
  if (!mutex) return;
  // Closing the last descriptor of the open file drops the lock.
  close(mutex->fd);
  free(mutex);
}

XLONG xNamedMutexExists(const char* name) {
  const int fd = OpenLockFile(name, false);
  if (fd < 0) return 0;
  const XLONG held = Lock(fd, LOCK_SH) != 0 && errno == EWOULDBLOCK;
  // A shared lock taken only to look is dropped with the descriptor.
  close(fd);
  return held;
}
