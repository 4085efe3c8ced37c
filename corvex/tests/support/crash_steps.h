#pragma once
// A step of a round killed at every journaled write of the file database: the step runs in a
// child process that the database's failure point ends at one write and at one point of that
// write, as a kill would; the database files of the working folder are put back before each child.
#include <functional>
#include <string>
#include <vector>

#include "corvex/core/types.h"

struct SCrashedStep {
  using Cash = std::vector<XDOUBLE>;  // the users' cash, in the order they were given
  XLONG writes = 0;                   // the journaled writes of the whole step
  Cash before, after;                 // before the step and after it ran to its end
  std::vector<Cash> kills;            // read back after each kill, in order
  // The net of each user's bookings in the booking log, read with the cash above.
  Cash loggedBefore, loggedAfter;
  std::vector<Cash> loggedKills;
  std::string failure;  // why the run could not be made; empty when it was

  // Every kill left the cash of before the step or of after it, never one between.
  bool AllOrNothing() const {
    for (const Cash& c : kills)
      if (c != before && c != after) return false;
    return failure.empty();
  }
  // After every kill and at the end, the log lists exactly the bookings the cash holds: each
  // user's cash moved from before by the net of the bookings added to the log.
  bool LogAgrees() const {
    const auto agrees = [&](const Cash& cash, const Cash& logged) {
      if (cash.size() != before.size() || logged.size() != before.size()) return false;
      for (size_t i = 0; i < cash.size(); i++) {
        const XDOUBLE moved = cash[i] - before[i], listed = logged[i] - loggedBefore[i];
        if (moved - listed > 0.001 || listed - moved > 0.001) return false;
      }
      return true;
    };
    if (kills.size() != loggedKills.size() || !agrees(after, loggedAfter)) return false;
    for (size_t k = 0; k < kills.size(); k++)
      if (!agrees(kills[k], loggedKills[k])) return false;
    return failure.empty();
  }
};

// Runs `step` once for every journaled write it makes (at most `maxWrites`) and each of the
// failure point's three places in that write, then once to its end; the files are left as before.
SCrashedStep TestCrashEveryWrite(const std::vector<XULONG>& users,
                                 const std::function<void()>& step, XLONG maxWrites = 40);

// The run's cash values as text, for a failure's message.
std::string TestCrashText(const SCrashedStep& run);
