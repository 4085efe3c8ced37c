/*
 * Hashes and checks passwords for a stored field of at most 20 characters. xDbHashPassword draws a
 * 4-byte random salt, derives a 10-byte key with PBKDF2-HMAC-SHA256 over 100000 rounds, and stores
 * "$" plus the 19-character unpadded base64 of salt and key. xDbCheckPassword decodes that form
 * and compares keys with CRYPTO_memcmp; any other stored text counts as plain and sets `plain`.
 */
#include "corvex/core/db/dbpassword_internal.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstring>

#include "corvex/core/xstring.h"

namespace {

constexpr int kRounds = 100000;
constexpr int kSaltBytes = 4;
constexpr int kKeyBytes = 10;
constexpr int kRawBytes = kSaltBytes + kKeyBytes;
constexpr int kChars = 19;  // base64 of 14 bytes without its padding
constexpr size_t kField = XDB_PASSWORD_MAX + 1;

bool IsBase64(char c) {
  return xIsAsciiAlnum(c) || c == '+' || c == '/';
}

bool IsHash(const char* stored) {
  if (stored[0] != '$' || stored[1 + kChars] != 0) return false;
  for (int i = 1; i <= kChars; i++)
    if (!IsBase64(stored[i])) return false;
  return true;
}

bool Derive(const char* password, const XUBYTE* salt, XUBYTE* key) {
  return PKCS5_PBKDF2_HMAC(password, static_cast<int>(strlen(password)), salt, kSaltBytes, kRounds,
                           EVP_sha256(), kKeyBytes, key) == 1;
}

// The text of a field of 21 bytes, NUL or not: at most 20 characters.
void Bounded(const char* field, char* out) {
  const size_t n = strnlen(field, XDB_PASSWORD_MAX);
  memcpy(out, field, n);
  out[n] = 0;
}

}  // namespace

bool xDbPasswordFits(const char* password) {
  // Scanning up to 21 bytes returns 21 when no NUL comes first, so a password of 21 or more
  // characters is refused.
  return password && strnlen(password, kField) <= XDB_PASSWORD_MAX;
}

XLONG xDbHashPassword(const char* password, char* out) {
  if (!xDbPasswordFits(password)) return 0;
  char text[kField];
  Bounded(password, text);
  XUBYTE raw[kRawBytes];
  if (RAND_bytes(raw, kSaltBytes) != 1 || !Derive(text, raw, raw + kSaltBytes)) return 0;
  // 4*((14+2)/3)+1 = 21 bytes: 20 base64 characters, the last being '=', plus the NUL written by
  // EVP_EncodeBlock.
  unsigned char encoded[4 * ((kRawBytes + 2) / 3) + 1];
  EVP_EncodeBlock(encoded, raw, kRawBytes);
  out[0] = '$';
  memcpy(out + 1, encoded, kChars);
  out[1 + kChars] = 0;
  OPENSSL_cleanse(text, sizeof(text));
  return 1;
}

XLONG xDbCheckPassword(const char* stored, const char* password, bool* plain) {
  *plain = false;
  if (!xDbPasswordFits(password)) return 0;
  if (IsHash(stored)) {
    unsigned char encoded[kChars + 2];
    memcpy(encoded, stored + 1, kChars);
    encoded[kChars] = '=';
    encoded[kChars + 1] = 0;
    XUBYTE raw[kRawBytes + 1];
    // The restored '=' makes one 20-character block; EVP_DecodeBlock keeps the pad byte, returning
    // 15.
    if (EVP_DecodeBlock(raw, encoded, kChars + 1) != kRawBytes + 1) return 0;
    XUBYTE key[kKeyBytes];
    return Derive(password, raw, key) && CRYPTO_memcmp(key, raw + kSaltBytes, kKeyBytes) == 0;
  }
  // An entry from before hashing: the text itself, compared over the whole field.
  *plain = true;
  // Zero-filled so that bytes past each text match when all 21 are compared.
  char a[kField] = {};
  char b[kField] = {};
  Bounded(stored, a);
  Bounded(password, b);
  return CRYPTO_memcmp(a, b, kField) == 0;
}
