#pragma once
// Shared by the roulette tests: bet tables and the codec's text as a string.
#include <array>
#include <string>
#include <vector>

#include "std/wheel/bettable.h"
#include "std/wheel/rlecoder.h"
#include "std/wheel/uucode.h"

using BetTable = std::array<XDOUBLE, WHEEL_NUM_SPOTS>;

// Spots the tests bet on.
constexpr XLONG kSeventeen = 94;  // straight 17: row 5 (16, 17, 18), second number
constexpr XLONG kRed = 178;
constexpr XLONG kTrio = 187;  // 0-1-2

inline std::string EncodedText(const BetTable& table) {
  char text[WHEEL_TABLE_TEXT_SIZE];
  const XLONG length = EncodeBetTable(table.data(), text);
  return std::string(text, length);
}

// A "Table" text whose stream holds `count` fields of the value `field`: the run-length bytes
// uuencoded behind "Z", as a sender that carries too few or too many spots writes it.
inline std::string TextOfFields(XLONG count, XULONG field) {
  std::vector<XUBYTE> packed(1000), coded(1000);
  CBitStream bits;
  bits.SetBuffer(packed.data(), 1000);
  for (XLONG i = 0; i < count; ++i) bits.WriteBits(field, 14);
  bits.Flush();
  CRleCoder rle;
  rle.SetBuffers(packed.data(), 1000, coded.data(), 1000);
  const XULONG bytes = rle.Encode(count);
  std::string text(4000, '\0');
  const XLONG n = xUUEncode(coded.data(), text.data(), static_cast<XLONG>(bytes), 4000);
  return "Z" + text.substr(0, n);
}
