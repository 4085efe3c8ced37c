#pragma once
// Whether a roulette bet table keeps within the table's limits and the player's money, and the
// refusal text the player is shown. The client checks before it sends, the server player on every
// bet and again at the spin, the server table when the bet time ends: one set of rules for all.
#include "corvex/core/types.h"
#include "std/wheel/bettable.h"

// The table limits in dollars, in the order the server table holds and sends them.
struct SWheelLimits {
  XDOUBLE minTable = 5;
  XDOUBLE maxTable = 500;
  XDOUBLE minNr = 1;  // per number bet
  XDOUBLE maxNr = 100;
  XDOUBLE minExtern = 5;  // per outside bet
  XDOUBLE maxEven = 100;  // per even-money bet
  XDOUBLE max2to1 = 100;  // per column or dozen
};

class CBetChecker {
public:
  enum {
    TEXT_MINEXTERN,
    TEXT_MAXEVEN,
    TEXT_MAX2TO1,
    TEXT_MINNR,
    TEXT_MAXNR,
    TEXT_MINTABLE,
    TEXT_MAXTABLE,
    TEXT_NOTENOUGHMONEY,
    NUM_TEXTS
  };
  // The largest amount one spot can carry (14 bits of quarters).
  static constexpr XDOUBLE MAX_SPOT_AMOUNT = 4095.75;
  static const char* const defaultTexts[NUM_TEXTS];
  static constexpr const char* TEXT_NODOUBLEZERO = "There is no double zero on this wheel";
  static constexpr const char* TEXT_BADAMOUNT = "The bet amount is not valid";

  CBetChecker() = default;
  ~CBetChecker() { FreeStrings(); }
  CBetChecker(const CBetChecker&) = delete;
  CBetChecker& operator=(const CBetChecker&) = delete;

  // Copies the player-facing texts in the order of the enum; a null one keeps its text. 0 with
  // the error recorded when memory is short.
  XLONG SetStrings(const char* const texts[NUM_TEXTS]);
  const char* GetString(XLONG which) const;
  void FreeStrings();

  // 1 when the table passes; else 0 with the refusal in `text` (valid until the next refusal).
  // `total` gets the sum of the amounts accepted so far, all of them when the table passes.
  XLONG CheckBets(const XDOUBLE table[WHEEL_NUM_SPOTS], XDOUBLE money, const SWheelLimits& limits,
                  XDOUBLE* total, XLONG final, const char** text);
  // Removes the bets that cannot stand; total and text become 0. Always 1.
  XLONG ClearInvalidBets(XDOUBLE table[WHEEL_NUM_SPOTS], const SWheelLimits& limits, XDOUBLE* total,
                         const char** text);

  // Finite, not negative, whole quarters and no more than one spot carries.
  static bool IsValidAmount(XDOUBLE amount);

private:
  XLONG Refuse(const char* message, XDOUBLE amount, const char** text);

  char* texts[NUM_TEXTS] = {};
  char refusal[128] = {};
};
