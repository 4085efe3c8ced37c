// Ed25519 signature checks with OpenSSL: the key from a PEM file, the file's bytes in one piece
// (Ed25519 signs the message whole, not a digest of it).
#include "corvex/platform/signature.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <climits>
#include <cstdio>
#include <vector>

#include "corvex/core/error.h"
#include "corvex/platform/filename.h"

namespace {

constexpr XULONG kEd25519SignatureSize = 64;
// Larger files are no part of an installation.
constexpr long kMaxFileSize = 1L << 30;

bool ReadWhole(const char* name, std::vector<unsigned char>& out) {
  FILE* f = xPlatformFileOpen(name, "rb");
  if (!f) return false;
  bool ok = fseek(f, 0, SEEK_END) == 0;
  const long size = ok ? ftell(f) : -1;
  ok = ok && size >= 0 && size <= kMaxFileSize && fseek(f, 0, SEEK_SET) == 0;
  if (ok) {
    out.resize(static_cast<size_t>(size));
    ok = size == 0 || fread(out.data(), 1, out.size(), f) == out.size();
  }
  fclose(f);
  return ok;
}

EVP_PKEY* ReadKey(const char* keyFile) {
  FILE* f = xPlatformFileOpen(keyFile, "rb");
  if (!f) return nullptr;
  EVP_PKEY* key = PEM_read_PUBKEY(f, nullptr, nullptr, nullptr);
  fclose(f);
  return key;
}

}  // namespace

XLONG xVerifyFileSignature(const char* keyFile, const char* file, const XUBYTE* signature,
                           XULONG size) {
  if (!keyFile || !file || !signature) return xErrorf("xVerifyFileSignature: Invalid parameters");
  if (size != kEd25519SignatureSize)
    return xErrorf("xVerifyFileSignature: The signature of %.200s is not %u bytes", file,
                   kEd25519SignatureSize);
  EVP_PKEY* key = ReadKey(keyFile);
  if (!key) return xErrorf("xVerifyFileSignature: Unable to read the public key %.200s", keyFile);
  if (EVP_PKEY_id(key) != EVP_PKEY_ED25519) {
    EVP_PKEY_free(key);
    return xErrorf("xVerifyFileSignature: The key %.200s is no Ed25519 key", keyFile);
  }
  std::vector<unsigned char> data;
  if (!ReadWhole(file, data)) {
    EVP_PKEY_free(key);
    return xErrorf("xVerifyFileSignature: Unable to read %.200s", file);
  }
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  const bool good = ctx && EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, key) == 1 &&
                    EVP_DigestVerify(ctx, signature, size, data.data(), data.size()) == 1;
  EVP_MD_CTX_free(ctx);
  EVP_PKEY_free(key);
  if (good) return 1;
  return xErrorf("xVerifyFileSignature: The signature of %.200s does not hold", file);
}
