#pragma once
// The blackjack bet-limit check: a bet against the table's limits and the player's money, with
// the refusal text the dealer says in the chat. The client checks every chip it adds; the server
// player checks every bet it receives.
#include <cstddef>
#include <string>

#include "corvex/core/types.h"

class CBlackJackBetChecker {
public:
  // Room for any refusal text; longer amounts are cut off.
  static constexpr size_t TEXT_SIZE = 96;

  CBlackJackBetChecker();
  // The three prefixes of the refusal texts (minimum, maximum, not enough money).
  void SetStrings(const char* minimum, const char* maximum, const char* money);
  // `prefix` and the amount into `text` (at most `size` bytes with the NUL): whole amounts
  // without decimals ("$25"), others with two ("$12.50").
  static void FormatAmount(char* text, size_t size, const char* prefix, XDOUBLE amount);
  // 1 when `bet` may stand; else 0 with the refusal in `message`. A bet equal to the maximum or
  // to the money stands. A bet that is negative, not a number or not whole cents never does.
  XLONG Check(XDOUBLE bet, XDOUBLE money, XDOUBLE minimum, XDOUBLE maximum, XLONG checkMinimum,
              char* message, size_t size) const;
  // Whether `amount` is a finite, non-negative number of whole cents.
  static bool IsCentAmount(XDOUBLE amount);

private:
  std::string minimumText;
  std::string maximumText;
  std::string moneyText;
};
