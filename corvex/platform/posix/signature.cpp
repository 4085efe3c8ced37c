// Ed25519 signature checks with OpenSSL: the key from a PEM file, the file's bytes in one piece
// (Ed25519 signs the message whole, not a digest of it, and OpenSSL checks it in one call only).
#include "corvex/platform/signature.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "corvex/core/error.h"
#include "corvex/core/testing/failpoints.h"
#include "corvex/platform/filename.h"

namespace {

constexpr XULONG kEd25519SignatureSize = 64;
// Larger files are no part of an installation.
constexpr long kMaxFileSize = 1L << 30;

bool ReadAll(FILE* f, std::vector<unsigned char>& out) {
  bool ok = fseek(f, 0, SEEK_END) == 0;
  const long size = ok ? ftell(f) : -1;
  ok = ok && size >= 0 && size <= kMaxFileSize && fseek(f, 0, SEEK_SET) == 0;
  if (ok) {
    out.resize(static_cast<size_t>(size));
    ok = size == 0 || fread(out.data(), 1, out.size(), f) == out.size();
  }
  return ok;
}

void (*mappedHook)(const char* file) = nullptr;

// The mapped pages of the file under check. A file cut meanwhile leaves pages no longer backed,
// and a read of one raises SIGBUS: the handler puts zero pages in their place so the check runs
// to its end, and notes that the file changed.
struct TGuard {
  char* from = nullptr;
  char* to = nullptr;
  size_t page = 0;
  volatile sig_atomic_t cut = 0;
};
std::atomic<TGuard*> guarded{nullptr};
struct sigaction previousBusHandler;

void OnBusError(int sig, siginfo_t* info, void* context) {
  TGuard* g = guarded.load();
  char* at = static_cast<char*>(info->si_addr);
  if (g && at >= g->from && at < g->to) {
    char* start = g->from + static_cast<size_t>(at - g->from) / g->page * g->page;
    if (mmap(start, static_cast<size_t>(g->to - start), PROT_READ,
             MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED) {
      g->cut = 1;
      return;
    }
  }
  // Not a page of the check: whatever handled SIGBUS before handles it.
  if (previousBusHandler.sa_flags & SA_SIGINFO) {
    if (previousBusHandler.sa_sigaction) previousBusHandler.sa_sigaction(sig, info, context);
    return;
  }
  if (previousBusHandler.sa_handler != SIG_DFL && previousBusHandler.sa_handler != SIG_IGN) {
    previousBusHandler.sa_handler(sig);
    return;
  }
  // The default action, when the read is made again.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigaction(SIGBUS, &fallback, nullptr);
}

// One check at a time holds the guard; the handler is set once.
std::mutex guardLock;

class CBusGuard {
public:
  CBusGuard(const unsigned char* from, size_t size, size_t page) : hold(guardLock) {
    static std::once_flag once;
    std::call_once(once, [] {
      struct sigaction action {};
      action.sa_sigaction = OnBusError;
      action.sa_flags = SA_SIGINFO;
      sigemptyset(&action.sa_mask);
      sigaction(SIGBUS, &action, &previousBusHandler);
    });
    guard.from = const_cast<char*>(reinterpret_cast<const char*>(from));
    guard.to = guard.from + size;
    guard.page = page;
    guarded.store(&guard);
  }
  ~CBusGuard() { guarded.store(nullptr); }
  bool Cut() const { return guard.cut != 0; }

private:
  std::lock_guard<std::mutex> hold;
  TGuard guard;
};

// The signed message, a prefix followed by a file's bytes, as one piece of address space without
// a copy of the file: the prefix ends where the file's pages are mapped read-only. The file's
// bytes then cost page cache that the kernel drops behind the check, not up to 1 GiB of heap.
class CSignedMessage {
public:
  ~CSignedMessage() {
    if (base != MAP_FAILED) munmap(base, length);
  }
  bool Map(const char* prefix, XULONG prefixSize, FILE* f) {
    struct stat st;
    if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxFileSize)
      return false;
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t head = (prefixSize + page - 1) / page * page;
    const size_t fileSize = static_cast<size_t>(st.st_size);
    size = prefixSize + fileSize;
    if (head + fileSize == 0) return true;
    // Only the prefix's pages are memory of the process's own; the rest is held for the file.
    base = mmap(nullptr, head + fileSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                -1, 0);
    if (base == MAP_FAILED) return false;
    length = head + fileSize;
    auto* bytes = static_cast<unsigned char*>(base);
    data = bytes + head - prefixSize;
    if (head && mprotect(base, head, PROT_READ | PROT_WRITE) != 0) return false;
    if (prefixSize) memcpy(bytes + head - prefixSize, prefix, prefixSize);
    if (fileSize == 0) return true;
    if (mmap(bytes + head, fileSize, PROT_READ, MAP_PRIVATE | MAP_FIXED, fileno(f), 0) ==
        MAP_FAILED)
      return false;
    madvise(bytes + head, fileSize, MADV_SEQUENTIAL);
    filePages = bytes + head;
    fileLength = fileSize;
    pageSize = page;
    return true;
  }
  const unsigned char* data = reinterpret_cast<const unsigned char*>("");
  size_t size = 0;
  // The file's own pages.
  const unsigned char* filePages = nullptr;
  size_t fileLength = 0;
  size_t pageSize = 0;

private:
  void* base = MAP_FAILED;
  size_t length = 0;
};

bool ReadWhole(const char* name, std::vector<unsigned char>& out) {
  FILE* f = xPlatformFileOpen(name, "rb");
  if (!f) return false;
  const bool ok = ReadAll(f, out);
  fclose(f);
  return ok;
}

// The key from its PEM text; the message is `prefix` then the file's bytes. `who` and `keyName`
// name the call and the key in the texts.
XLONG Verify(const char* who, const char* keyName, const char* keyPem, XULONG keySize,
             const char* prefix, XULONG prefixSize, const char* file, const XUBYTE* signature,
             XULONG size) {
  if (size != kEd25519SignatureSize)
    return xErrorf("%s: The signature of %.200s is not %u bytes", who, file,
                   kEd25519SignatureSize);
  BIO* bio = keySize <= INT_MAX ? BIO_new_mem_buf(keyPem, static_cast<int>(keySize)) : nullptr;
  EVP_PKEY* key = bio ? PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr) : nullptr;
  BIO_free(bio);
  if (!key) return xErrorf("%s: Unable to read the public key %.200s", who, keyName);
  if (EVP_PKEY_id(key) != EVP_PKEY_ED25519) {
    EVP_PKEY_free(key);
    return xErrorf("%s: The key %.200s is no Ed25519 key", who, keyName);
  }
  CSignedMessage message;
  FILE* f = xPlatformFileOpen(file, "rb");
  const bool read = f && message.Map(prefix, prefixSize, f);
  if (!read) {
    if (f) fclose(f);
    EVP_PKEY_free(key);
    return xErrorf("%s: Unable to read %.200s", who, file);
  }
  if (mappedHook) mappedHook(file);
  bool good = false, cut = false;
  {
    CBusGuard guard(message.filePages, message.fileLength, message.pageSize);
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    good = ctx && EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, key) == 1 &&
           EVP_DigestVerify(ctx, signature, size, message.data, message.size) == 1;
    EVP_MD_CTX_free(ctx);
    cut = guard.Cut();
  }
  // A file cut and grown again reads no fault; its size tells.
  struct stat st;
  if (fstat(fileno(f), &st) != 0 || static_cast<size_t>(st.st_size) != message.fileLength)
    cut = true;
  fclose(f);
  EVP_PKEY_free(key);
  if (cut) return xErrorf("%s: The file %.200s changed during the check", who, file);
  if (good) return 1;
  return xErrorf("%s: The signature of %.200s does not hold", who, file);
}

}  // namespace

void xTestSignatureHookAfterMap(void (*hook)(const char* file)) { mappedHook = hook; }

XLONG xVerifyFileSignature(const char* keyFile, const char* file, const XUBYTE* signature,
                           XULONG size) {
  if (!keyFile || !file || !signature) return xErrorf("xVerifyFileSignature: Invalid parameters");
  std::vector<unsigned char> pem;
  if (!ReadWhole(keyFile, pem) || pem.size() > 0xFFFFu)
    return xErrorf("xVerifyFileSignature: Unable to read the public key %.200s", keyFile);
  return Verify("xVerifyFileSignature", keyFile, reinterpret_cast<const char*>(pem.data()),
                static_cast<XULONG>(pem.size()), "", 0, file, signature, size);
}

XLONG xVerifySignedFile(const char* keyPem, XULONG keySize, const char* prefix,
                        XULONG prefixSize, const char* file, const XUBYTE* signature,
                        XULONG size) {
  if (!keyPem || !file || !signature || (!prefix && prefixSize))
    return xErrorf("xVerifySignedFile: Invalid parameters");
  return Verify("xVerifySignedFile", "given", keyPem, keySize, prefix, prefixSize, file,
                signature, size);
}
