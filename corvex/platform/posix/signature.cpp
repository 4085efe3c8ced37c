// Ed25519 signature checks with OpenSSL: the key from a PEM file, the file's bytes in one piece
// (Ed25519 signs the message whole, not a digest of it, and OpenSSL checks it in one call only).
#include "corvex/platform/signature.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "corvex/core/error.h"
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
    return true;
  }
  const unsigned char* data = reinterpret_cast<const unsigned char*>("");
  size_t size = 0;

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
  if (f) fclose(f);
  if (!read) {
    EVP_PKEY_free(key);
    return xErrorf("%s: Unable to read %.200s", who, file);
  }
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  const bool good = ctx && EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, key) == 1 &&
                    EVP_DigestVerify(ctx, signature, size, message.data, message.size) == 1;
  EVP_MD_CTX_free(ctx);
  EVP_PKEY_free(key);
  if (good) return 1;
  return xErrorf("%s: The signature of %.200s does not hold", who, file);
}

}  // namespace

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
