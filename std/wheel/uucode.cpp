#include "std/wheel/uucode.h"

namespace {
constexpr XLONG kLineBytes = 45;
// A line of the decoder: longer ones are cut, shorter ones read on as blanks.
constexpr XLONG kLineChars = 79;

char SixBits(XULONG value) { return static_cast<char>(32 + (value & 63)); }
}  // namespace

XLONG xUUEncodedLength(XLONG length) {
  if (length <= 0) return 0;
  const XLONG full = length / kLineBytes;
  const XLONG rest = length % kLineBytes;
  XLONG chars = full * (2 + kLineBytes / 3 * 4);
  if (rest) chars += 2 + (rest + 2) / 3 * 4;
  return chars;
}

XLONG xUUEncode(const XUBYTE* input, char* output, XLONG length, XLONG outputSize) {
  const XLONG total = xUUEncodedLength(length);
  if (total > outputSize) return -1;
  XLONG o = 0;
  for (XLONG pos = 0; pos < length; pos += kLineBytes) {
    const XLONG n = length - pos < kLineBytes ? length - pos : kLineBytes;
    output[o++] = SixBits(static_cast<XULONG>(n));
    for (XLONG g = 0; g < n; g += 3) {
      // Bytes beyond the input in a short last group count as zeros.
      XULONG word = 0;
      for (XLONG k = 0; k < 3; ++k) word = (word << 8) | (g + k < n ? input[pos + g + k] : 0u);
      output[o++] = SixBits(word >> 18);
      output[o++] = SixBits(word >> 12);
      output[o++] = SixBits(word >> 6);
      output[o++] = SixBits(word);
    }
    output[o++] = '\n';
  }
  return o;
}

XLONG xUUDecode(const char* input, XUBYTE* output, XLONG length, XLONG outputSize) {
  XLONG pos = 0;
  XLONG written = 0;
  while (pos < length) {
    // The line: up to CR, LF or NUL, at most 79 characters and never past `length`.
    XLONG end = pos;
    while (end < length && end - pos < kLineChars && input[end] != '\r' && input[end] != '\n' &&
           input[end] != '\0')
      ++end;
    const char* line = input + pos;
    const XLONG lineLength = end - pos;
    pos = end + 1;
    auto at = [&](XLONG i) -> XULONG {
      return i < lineLength ? static_cast<XULONG>(static_cast<XUBYTE>(line[i]) - 32) & 63 : 0;
    };
    const XLONG n = lineLength > 0 ? static_cast<XLONG>(at(0)) : 0;
    if (n == 0) break;
    if (n > kLineBytes || written + n > outputSize) return -1;
    for (XLONG b = 0, c = 1; b < n; b += 3, c += 4) {
      const XULONG word = at(c) << 18 | at(c + 1) << 12 | at(c + 2) << 6 | at(c + 3);
      for (XLONG k = 0; k < 3 && b + k < n; ++k)
        output[written++] = static_cast<XUBYTE>(word >> (16 - 8 * k));
    }
  }
  return written;
}
