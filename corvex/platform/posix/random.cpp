// The operating system's cryptographic generator, read ahead in small pools per thread.
#include <pthread.h>
#include <sys/random.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "corvex/platform/platform.h"

namespace {

// A forked child must not hand out the bytes its parent still holds.
std::atomic<unsigned> forkGeneration{0};
const int atForkRegistered = pthread_atfork(
    nullptr, nullptr, [] { forkGeneration.fetch_add(1, std::memory_order_relaxed); });

struct TRandomPool {
  unsigned char bytes[256];
  size_t left = 0;
  unsigned generation = 0;
};
thread_local TRandomPool pool;

void Fill(unsigned char* out, size_t n) {
  while (n) {
    const ssize_t got = getrandom(out, n, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      // Predictable numbers would be worse than stopping.
      fprintf(stderr, "corvex: the system's random generator failed: %s\n", strerror(errno));
      abort();
    }
    out += got;
    n -= static_cast<size_t>(got);
  }
}

}  // namespace

void xPlatformRandomBytes(void* out, size_t n) {
  (void)atForkRegistered;
  auto* dst = static_cast<unsigned char*>(out);
  const unsigned generation = forkGeneration.load(std::memory_order_relaxed);
  if (pool.generation != generation) {
    pool.left = 0;
    pool.generation = generation;
  }
  while (n) {
    if (!pool.left) {
      Fill(pool.bytes, sizeof(pool.bytes));
      pool.left = sizeof(pool.bytes);
    }
    const size_t take = n < pool.left ? n : pool.left;
    unsigned char* src = pool.bytes + sizeof(pool.bytes) - pool.left;
    memcpy(dst, src, take);
    memset(src, 0, take);  // a handed-out byte is not kept
    dst += take;
    n -= take;
    pool.left -= take;
  }
}
