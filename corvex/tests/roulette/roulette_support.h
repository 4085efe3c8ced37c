#pragma once
// Shared by the roulette tests: bet tables and the codec's text as a string.
#include <array>
#include <string>

#include "std/wheel/bettable.h"

using BetTable = std::array<XDOUBLE, WHEEL_NUM_SPOTS>;

inline std::string EncodedText(const BetTable& table) {
  char text[WHEEL_TABLE_TEXT_SIZE];
  const XLONG length = EncodeBetTable(table.data(), text);
  return std::string(text, length);
}
