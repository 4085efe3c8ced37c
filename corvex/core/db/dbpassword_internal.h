#pragma once
// Stored passwords of the user file: "$" and 19 unpadded base64 characters of a 4-byte salt and
// the first 10 bytes of PBKDF2-HMAC-SHA256, which fills the 20 characters of the field.
#include "corvex/core/types.h"

constexpr XULONG XDB_PASSWORD_MAX = 20;

// A password is at most 20 characters, what the field holds, in the hashed and the plain form
// alike. `password` is a text or a field of 21 bytes, NUL or not.
bool xDbPasswordFits(const char* password);
// Writes the stored form of `password` and its NUL into `out`, which holds 21 bytes; 1, or 0 when
// the password does not fit or no salt could be drawn.
XLONG xDbHashPassword(const char* password, char* out);
// 1 when `password` matches the stored field (21 bytes, NUL or not); never for a password that
// does not fit. An older plain entry is compared as text and reported through `plain`.
XLONG xDbCheckPassword(const char* stored, const char* password, bool* plain);
