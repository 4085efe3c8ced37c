// Database and debug files on POSIX: open with 0600, flock, pread/pwrite, fdatasync.
#include "corvex/platform/dbfile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr long kRetryNs = 50L * 1000 * 1000;

// A link or a special file planted under a database's or a log's name would take its writes (and
// the journal's truncation) to whatever it names: only a plain file of that name is ours. -1 with
// errno set otherwise.
int OpenPlain(const char* name, int flags) {
  int fd;
  do {
    fd = open(name, flags | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    errno = EINVAL;
    return -1;
  }
  return fd;
}

}  // namespace

XLONG xPlatformDbOpen(const char* name, bool lock) {
  const int fd = OpenPlain(name, O_RDWR);
  if (fd < 0) return XDB_NO_FILE;
  while (lock && flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR) {
      const int err = errno;
      close(fd);
      errno = err;
      return XDB_NO_FILE;
    }
    const timespec wait = {0, kRetryNs};
    nanosleep(&wait, nullptr);
  }
  return fd;
}

XLONG xPlatformDbClose(XLONG handle) {
  // The lock goes with the descriptor; after EINTR the descriptor is gone too on Linux.
  return close(handle) == 0 || errno == EINTR;
}

XLONGLONG xPlatformDbRead(XLONG handle, XULONGLONG offset, void* buffer, XULONG count) {
  XULONG done = 0;
  while (done < count) {
    const ssize_t n = pread(handle, static_cast<char*>(buffer) + done, count - done,
                            static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<XULONG>(n);
  }
  return done;
}

XLONGLONG xPlatformDbWrite(XLONG handle, XULONGLONG offset, const void* buffer, XULONG count) {
  XULONG done = 0;
  while (done < count) {
    const ssize_t n = pwrite(handle, static_cast<const char*>(buffer) + done, count - done,
                             static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return done ? static_cast<XLONGLONG>(done) : -1;
    if (n == 0) break;
    done += static_cast<XULONG>(n);
  }
  return done;
}

XLONG xPlatformDbSync(XLONG handle) { return fdatasync(handle) == 0; }

XLONG xPlatformDbSize(XLONG handle, XULONGLONG* size) {
  struct stat st;
  if (fstat(handle, &st) != 0) return 0;
  *size = static_cast<XULONGLONG>(st.st_size);
  return 1;
}

XLONG xPlatformDbTruncate(XLONG handle, XULONGLONG size) {
  return ftruncate(handle, static_cast<off_t>(size)) == 0;
}

XLONG xPlatformAppendPrivate(const char* name, const char* text, size_t count) {
  const int fd = OpenPlain(name, O_WRONLY | O_APPEND);
  if (fd < 0) return 0;
  size_t done = 0;
  while (done < count) {
    const ssize_t n = write(fd, text + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return (close(fd) == 0) && done == count;
}

void xPlatformDieNow() { _exit(137); }
