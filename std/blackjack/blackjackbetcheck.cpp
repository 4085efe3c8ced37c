/*
 * Checks a bet against the table's minimum, its maximum and the player's money, in that order, and
 * writes the first refusal met as a prefix followed by the amount. The prefixes start as English
 * texts until SetStrings replaces them; a null prefix given there becomes empty.
 */
#include "std/blackjack/blackjackbetcheck.h"

#include <cmath>
#include <cstdio>

CBlackJackBetChecker::CBlackJackBetChecker()
    : minimumText("The table minimum is $"),
      maximumText("The table maximum is $"),
      moneyText("Not enough money $") {}

void CBlackJackBetChecker::SetStrings(const char* minimum, const char* maximum,
                                      const char* money) {
  minimumText = minimum ? minimum : "";
  maximumText = maximum ? maximum : "";
  moneyText = money ? money : "";
}

void CBlackJackBetChecker::FormatAmount(char* text, size_t size, const char* prefix,
                                        XDOUBLE amount) {
  if (!text || size == 0) return;
  // A NaN or infinite amount fails the floor test and is written in the two-decimal format.
  const bool whole = std::isfinite(amount) && amount == std::floor(amount);
  snprintf(text, size, whole ? "%s%0.0lf" : "%s%0.2lf", prefix, amount);
}

bool CBlackJackBetChecker::IsCentAmount(XDOUBLE amount) {
  if (!std::isfinite(amount) || amount < 0.0) return false;
  const XDOUBLE cents = amount * 100.0;
  // The tolerance absorbs binary rounding: 0.29 * 100 comes out just under 29 but lies within 1e-6
  // of it, while 0.125 gives 12.5 cents and fails.
  return std::isfinite(cents) && std::fabs(cents - std::round(cents)) <= 1e-6;
}

XLONG CBlackJackBetChecker::Check(XDOUBLE bet, XDOUBLE money, XDOUBLE minimum, XDOUBLE maximum,
                                  XLONG checkMinimum, char* message, size_t size) const {
  // NaN passes every comparison below: a bet that is no amount is refused first.
  if (std::isnan(bet) || bet < 0.0 || (checkMinimum && bet < minimum)) {
    FormatAmount(message, size, minimumText.c_str(), minimum);
    return 0;
  }
  if (bet > maximum) {
    FormatAmount(message, size, maximumText.c_str(), maximum);
    return 0;
  }
  if (bet > money) {
    FormatAmount(message, size, moneyText.c_str(), money);
    return 0;
  }
  // Fractions of a cent could not be booked as they were staked.
  if (!IsCentAmount(bet)) {
    // A bet in fractions of a cent is answered with the minimum text and the minimum amount.
    FormatAmount(message, size, minimumText.c_str(), minimum);
    return 0;
  }
  return 1;
}
