#pragma once
// Cards written as "As Td 2c": value A, 2-9, T, J, Q, K; suit c, d, h, s for types 0-3.
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "std/drawpoker/pokercalc.h"

namespace vp {

inline std::vector<SPokerCard> PokerCards(const std::string& text) {
  static const std::string values = "A23456789TJQK";
  static const std::string suits = "cdhs";
  std::vector<SPokerCard> cards;
  std::istringstream in(text);
  for (std::string c; in >> c;) {
    const auto v = values.find(c.at(0));
    const auto s = suits.find(c.at(1));
    if (c.size() != 2 || v == std::string::npos || s == std::string::npos) {
      throw std::invalid_argument("bad card " + c);
    }
    cards.push_back({static_cast<XLONG>(s), static_cast<XLONG>(v)});
  }
  return cards;
}

// The same cards numbered 0-51 (suit x 13 + value), as the machines deal them.
inline std::vector<XLONG> CardNumbers(const std::string& text) {
  std::vector<XLONG> numbers;
  for (const SPokerCard& c : PokerCards(text)) numbers.push_back(c.type * 13 + c.value);
  return numbers;
}

inline std::string CardText(const SPokerCard& c) {
  if (c.type < 0 || c.type > 3 || c.value < 0 || c.value > 12) return "??";
  return std::string(1, "A23456789TJQK"[c.value]) + "cdhs"[c.type];
}

}  // namespace vp
