/*
 * Encoding packs the amount of each carried spot as whole quarters into 14-bit fields, run-length
 * codes them and uuencodes the result after a leading 'Z'. Decoding reverses these stages through
 * 1000-byte stack buffers. It checks the uuencoded line lengths, output overflow and the field
 * count before it writes any spot.
 */
#include "std/wheel/bettable.h"

#include <cmath>
#include <cstring>

#include "std/wheel/rlecoder.h"
#include "std/wheel/uucode.h"

namespace {
// 161 fields need 282 bytes packed and at most 303 run-length coded.
constexpr XULONG kWorkSize = 1000;

XULONG Quarters(XDOUBLE amount) {
  // Negated so that NaN also gives 0; otherwise truncated quarters, e.g. 2.60 gives floor(10.4) =
  // 10, capped at 2^32-1.
  if (!(amount > 0)) return 0;
  const XDOUBLE quarters = std::floor(amount * 4);
  return quarters < 4294967296.0 ? static_cast<XULONG>(quarters) : 0xFFFFFFFFu;
}
}  // namespace

XLONG EncodeBetTable(const XDOUBLE table[WHEEL_NUM_SPOTS], char* text) {
  XUBYTE packed[kWorkSize] = {};
  XUBYTE coded[kWorkSize] = {};
  CBitStream fields;
  fields.SetBuffer(packed, kWorkSize);
  for (XLONG spot = WHEEL_FIRST_SPOT; spot < WHEEL_NUM_SPOTS; ++spot)
    fields.WriteBits(Quarters(table[spot]), CRleCoder::FIELD_BITS);
  fields.Flush();
  CRleCoder rle;
  rle.SetBuffers(packed, kWorkSize, coded, kWorkSize);
  const XULONG codedBytes = rle.Encode(WHEEL_CARRIED_SPOTS);
  text[0] = 'Z';
  const XLONG chars =
      xUUEncode(coded, text + 1, static_cast<XLONG>(codedBytes), WHEEL_TABLE_TEXT_SIZE - 2);
  text[1 + chars] = '\0';
  return 1 + chars;
}

XLONG DecodeBetTable(XDOUBLE table[WHEEL_NUM_SPOTS], const char* text, XLONG length) {
  // A "TableLen" larger than the text reads no further than its NUL.
  const XLONG textLength = static_cast<XLONG>(strnlen(text, length > 0 ? length : 0));
  // An empty text fills no spot and returns 32, leaving the table untouched.
  if (textLength < 1) return WHEEL_FIRST_SPOT;
  XUBYTE coded[kWorkSize] = {};
  XUBYTE packed[kWorkSize] = {};
  // Starts after the first character, which is not examined.
  const XLONG codedBytes = xUUDecode(text + 1, coded, textLength - 1, kWorkSize);
  if (codedBytes < 0) return 0;
  CRleCoder rle;
  rle.SetBuffers(coded, kWorkSize, packed, kWorkSize);
  rle.Decode(static_cast<XULONG>(codedBytes));
  // Checked before any spot is written, so a corrupt text leaves the table as it was.
  if (rle.Overflowed() || rle.GetFieldCount() > static_cast<XULONG>(WHEEL_CARRIED_SPOTS)) return 0;
  CBitStream fields;
  fields.SetBuffer(packed, kWorkSize);
  const XLONG count = static_cast<XLONG>(rle.GetFieldCount());
  XLONG spot = WHEEL_FIRST_SPOT;
  for (; spot < WHEEL_FIRST_SPOT + count; ++spot)
    table[spot] = fields.ReadBits(CRleCoder::FIELD_BITS) * 0.25;
  return spot;
}
