#pragma once
// Stored passwords of the user file: "$" and 19 unpadded base64 characters of a 4-byte salt and
// the first 10 bytes of PBKDF2-HMAC-SHA256, which fills the 20 characters of the field.
#include "corvex/core/types.h"

constexpr XULONG XDB_PASSWORD_MAX = 20;

// Writes the stored form of `password` (at most 20 characters are used, as the field holds) and
// its NUL into `out`, which holds 21 bytes; 1, or 0 when no salt could be drawn.
XLONG xDbHashPassword(const char* password, char* out);
// 1 when `password` matches the stored field (21 bytes, NUL or not). An older plain entry is
// compared as text and reported through `plain`.
XLONG xDbCheckPassword(const char* stored, const char* password, bool* plain);
