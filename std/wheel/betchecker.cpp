/*
 * Checks a wheel bet table against table limits and returns 1, or 0 with a refusal text. Each
 * amount must be finite, non-negative, at most MAX_SPOT_AMOUNT and a multiple of 0.25. Spots in
 * the two-to-one and even-money ranges are treated as outside bets, and the rest as number bets,
 * each with their own limits. ClearInvalidBets zeroes failing bets instead of refusing them.
 * SetStrings and GetString keep owned copies of the texts that override the defaults.
 */
#include "std/wheel/betchecker.h"

#include <cmath>
#include <cstdio>

#include "corvex/core/error.h"
#include "corvex/core/xstring.h"
#include "std/wheel/wheellayout.h"

const char* const CBetChecker::defaultTexts[NUM_TEXTS] = {
    "The table minimum on non numbers is $",
    "The table maximum on even bets is $",
    "The table maximum on 2 to 1 bets is $",
    "The table minimum on numbers is $",
    "The table maximum on numbers is $",
    "The table minimum is $",
    "The table maximum is $",
    "Not enough money $",
};

namespace {
const char* const kNoMemory[CBetChecker::NUM_TEXTS] = {
    "CBetChecker::SetStrings: No memory for wheelMinExtern",
    "CBetChecker::SetStrings: No memory for wheelMaxEven",
    "CBetChecker::SetStrings: No memory for wheelMax2to1",
    "CBetChecker::SetStrings: No memory for wheelMinNr",
    "CBetChecker::SetStrings: No memory for wheelMaxNr",
    "CBetChecker::SetStrings: No memory for wheelMinTable",
    "CBetChecker::SetStrings: No memory for wheelMaxTable",
    "CBetChecker::SetStrings: No memory for wheelNotEnoughMoney",
};

bool IsTwoToOne(XLONG spot) { return spot >= WHEEL_FIRST_COLUMN && spot < WHEEL_FIRST_EVEN; }
bool IsEvenMoney(XLONG spot) { return spot >= WHEEL_FIRST_EVEN && spot < WHEEL_FIRST_ZERO; }
}  // namespace

XLONG CBetChecker::SetStrings(const char* const given[NUM_TEXTS]) {
  for (XLONG i = 0; i < NUM_TEXTS; ++i) {
    // A null entry keeps the text already set. When an allocation fails, entries replaced before
    // it stay replaced.
    if (!given[i]) continue;
    char* copy = xStrDup(given[i]);
    if (!copy) return xErrorTxt(kNoMemory[i]);
    delete[] texts[i];
    texts[i] = copy;
  }
  return 1;
}

const char* CBetChecker::GetString(XLONG which) const {
  // An index out of range yields an empty string rather than null.
  if (which < 0 || which >= NUM_TEXTS) return "";
  return texts[which] ? texts[which] : defaultTexts[which];
}

void CBetChecker::FreeStrings() {
  for (char*& t : texts) {
    delete[] t;
    t = nullptr;
  }
}

bool CBetChecker::IsValidAmount(XDOUBLE amount) {
  // This accepts only quarters: 2.25 x 4 = 9 passes, while 2.1 x 4 = 8.4 fails.
  return std::isfinite(amount) && amount >= 0 && amount <= MAX_SPOT_AMOUNT &&
         amount * 4 == std::floor(amount * 4);
}

XLONG CBetChecker::Refuse(const char* message, XDOUBLE amount, const char** text) {
  // Whole amounts print without decimals (5 gives "$5") and others with two (2.5 gives "$2.50").
  // The text points into the member buffer and is overwritten by the next refusal.
  if (amount == std::floor(amount))
    snprintf(refusal, sizeof refusal, "%s%0.0lf", message, amount);
  else
    snprintf(refusal, sizeof refusal, "%s%0.2lf", message, amount);
  *text = refusal;
  return 0;
}

XLONG CBetChecker::CheckBets(const XDOUBLE table[WHEEL_NUM_SPOTS], XDOUBLE money,
                             const SWheelLimits& limits, XDOUBLE* total, XLONG final,
                             const char** text) {
  *total = 0;
  *text = nullptr;
  XDOUBLE outsideSum = 0;
  XDOUBLE numberSum = 0;
  // A check that is not final holds outside bets only to the number minimum; the final check holds
  // them to minExtern.
  const XDOUBLE outsideMin = final ? limits.minExtern : limits.minNr;
  for (XLONG spot = WHEEL_FIRST_SPOT; spot < WHEEL_NUM_SPOTS; ++spot) {
    const XDOUBLE amount = table[spot];
    // Empty spots are skipped, so minimums apply only to spots that carry a bet.
    if (amount == 0) continue;
    if (!IsValidAmount(amount)) {
      *text = TEXT_BADAMOUNT;
      return 0;
    }
    if (spot == WHEEL_DOUBLE_ZERO) {
      *text = TEXT_NODOUBLEZERO;
      return 0;
    }
    if (IsTwoToOne(spot) || IsEvenMoney(spot)) {
      if (amount < outsideMin) return Refuse(defaultTexts[TEXT_MINEXTERN], limits.minExtern, text);
      if (IsTwoToOne(spot) && amount > limits.max2to1)
        return Refuse(defaultTexts[TEXT_MAX2TO1], limits.max2to1, text);
      if (IsEvenMoney(spot) && amount > limits.maxEven)
        return Refuse(defaultTexts[TEXT_MAXEVEN], limits.maxEven, text);
      outsideSum += amount;
    } else {
      if (amount < limits.minNr) return Refuse(defaultTexts[TEXT_MINNR], limits.minNr, text);
      if (amount > limits.maxNr) return Refuse(defaultTexts[TEXT_MAXNR], limits.maxNr, text);
      numberSum += amount;
    }
    *total += amount;
  }
  // In a final check, each group that has bets must reach minTable alone, and so must the sum.
  // With minTable 10, outside 6 plus numbers 6 is refused even though the sum is 12.
  if (final &&
      ((outsideSum != 0 && outsideSum < limits.minTable) ||
       (numberSum != 0 && numberSum < limits.minTable) || outsideSum + numberSum < limits.minTable))
    return Refuse(defaultTexts[TEXT_MINTABLE], limits.minTable, text);
  // Outside bets do not count towards the table maximum.
  if (numberSum > limits.maxTable)
    return Refuse(defaultTexts[TEXT_MAXTABLE], limits.maxTable, text);
  // The money is compared with the total of all spots, outside bets included.
  if (*total > money) return Refuse(defaultTexts[TEXT_NOTENOUGHMONEY], money, text);
  return 1;
}

XLONG CBetChecker::ClearInvalidBets(XDOUBLE table[WHEEL_NUM_SPOTS], const SWheelLimits& limits,
                                    XDOUBLE* total, const char** text) {
  // Amounts no check can pass go first, so that the sums below are of real money.
  for (XLONG spot = WHEEL_FIRST_SPOT; spot < WHEEL_NUM_SPOTS; ++spot)
    if (!IsValidAmount(table[spot]) || spot == WHEEL_DOUBLE_ZERO) table[spot] = 0;
  XDOUBLE numberSum = 0;
  for (XLONG spot = WHEEL_FIRST_SPOT; spot < WHEEL_NUM_SPOTS; ++spot)
    if (!IsTwoToOne(spot) && !IsEvenMoney(spot)) numberSum += table[spot];
  for (XLONG spot = WHEEL_FIRST_SPOT; spot < WHEEL_NUM_SPOTS; ++spot) {
    XDOUBLE& amount = table[spot];
    if (IsTwoToOne(spot) || IsEvenMoney(spot)) {
      const XDOUBLE max = IsTwoToOne(spot) ? limits.max2to1 : limits.maxEven;
      // An outside bet is kept only within minExtern and its group's maximum.
      if (amount < limits.minExtern || amount > max) amount = 0;
    } else if (numberSum < limits.minTable) {
      amount = 0;
    }
  }
  *total = 0;
  *text = nullptr;
  return 1;
}
