/*
 * Checks that a step keeps the database consistent when a write is cut short. `Snapshot` takes the
 * bytes of the listed database files. Then, for each journaled write number and each of the
 * failure point's three places in it, the files are put back, and a forked child sets the failure
 * point and runs the step. The parent then reopens the database to read each user's cash and the
 * net of their bookings. The first child that exits with status 0 has run the step to its end,
 * which gives the write count and the cash after. The files are put back once more before
 * returning.
 */
#include "corvex/tests/support/crash_steps.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "corvex/corvex.h"
#include "corvex/testing.h"

namespace {

// Only these files are saved and put back; any other file the step touches stays as the child left
// it.
const char* const kFiles[] = {"obuser.db",  "obuser.db.jnl",  "obtable.db", "obtable.db.jnl",
                              "obdbraw.db", "obdbraw.db.jnl", "oblog.db"};

// The database files as they are (absent ones left out).
std::map<std::string, std::string> Snapshot() {
  std::map<std::string, std::string> files;
  for (const char* name : kFiles) {
    std::ifstream in(name, std::ios::binary);
    // A file that is absent gets no entry, so `Restore` deletes it and the folder goes back to
    // lacking it.
    if (!in) continue;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    files[name] = bytes.str();
  }
  return files;
}

void Restore(const std::map<std::string, std::string>& files) {
  for (const char* name : kFiles) {
    auto it = files.find(name);
    if (it == files.end()) {
      remove(name);
      continue;
    }
    // Truncating keeps a longer file left by a child from keeping its tail bytes after the saved
    // ones.
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << it->second;
  }
}

// The users' cash as a new open of the database reads it (which first redoes a journal), and the
// net of each one's bookings in the booking log.
bool ReadCash(const std::vector<XULONG>& users, SCrashedStep::Cash& cash,
              SCrashedStep::Cash& logged) {
  CDBConn db;
  if (!db.Init()) return false;
  cash.clear();
  logged.clear();
  for (XULONG user : users) {
    XDOUBLE c = 0;
    XLONG result = 0;
    // A failed call and a zero `result` both fail the whole read.
    if (!db.GetUserCash(user, c, result) || !result) return false;
    cash.push_back(c);
    CLList orders;
    if (!db.GetOrders(&orders, user, 0, static_cast<XLONG>(0xFFFFFFFFu), result) || !result)
      return false;
    XDOUBLE net = 0;
    for (short more = orders.First(); more; more = orders.Next()) {
      const auto* o = static_cast<const obdbOrder*>(orders.Get());
      // Debits count against the user. For example, a credit of 50 and a debit of 20 give a net of
      // 30.
      net += o->debit ? -o->amount : o->amount;
    }
    orders.KillAllData();
    logged.push_back(net);
  }
  return true;
}

// The exit status of a child that ran `step` with the failure point at (`write`, `at`); -1 when
// it ended otherwise.
int RunChild(const std::function<void()>& step, XLONG write, XLONG at) {
  // Flushing before the fork keeps text still buffered in the parent from being written a second
  // time by the child.
  fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    xTestDbStopAtWrite(write, at);
    step();
    // `_exit` skips the exit handlers and stdio flushing inherited from the parent. Status 0 tells
    // the parent that the failure point never came.
    _exit(0);
  }
  int status = 0;
  // A failed fork, a failed wait and an end by a signal all give -1, which the caller reports as a
  // failure.
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace

SCrashedStep TestCrashEveryWrite(const std::vector<XULONG>& users,
                                 const std::function<void()>& step, XLONG maxWrites) {
  SCrashedStep run;
  const auto files = Snapshot();
  // The snapshot is taken first because this open can redo a journal and change the files.
  if (!ReadCash(users, run.before, run.loggedBefore)) {
    run.failure = "the cash before the step cannot be read";
    return run;
  }
  // The bound is one past `maxWrites`, so a step with exactly `maxWrites` writes still gets its
  // run to the end. With 40, a clean exit at write 41 gives `writes` 40. A failure ends this loop
  // too.
  for (XLONG write = 1; write <= maxWrites + 1 && run.failure.empty(); write++) {
    for (XLONG at = 1; at <= 3; at++) {
      Restore(files);
      const int status = RunChild(step, write, at);
      if (status == 0) {
        // Fewer writes than `write`: the step ran to its end.
        run.writes = write - 1;
        // The cash after is read from the files the finished child left, before they are put back.
        if (!ReadCash(users, run.after, run.loggedAfter))
          run.failure = "the cash after the step cannot be read";
        Restore(files);
        return run;
      }
      SCrashedStep::Cash cash, logged;
      // Any exit status other than 137 is a failure, and so is a child that died by a signal (-1).
      if (status != 137) {
        run.failure = "a child ended with status " + std::to_string(status);
      } else if (!ReadCash(users, cash, logged)) {
        run.failure = "the cash after a kill cannot be read";
      }
      if (!run.failure.empty()) break;
      run.kills.push_back(cash);
      run.loggedKills.push_back(logged);
    }
  }
  // Reached only when every write up to `maxWrites` + 1 was cut short, so the step never ran to
  // its end.
  if (run.failure.empty()) run.failure = "the step made more journaled writes than allowed";
  Restore(files);
  return run;
}

std::string TestCrashText(const SCrashedStep& run) {
  const auto text = [](const SCrashedStep::Cash& cash) {
    std::string t;
    // Values are joined by "/", each with `to_string`'s six decimals: {10, 2.5} gives
    // "10.000000/2.500000".
    for (XDOUBLE c : cash) t += (t.empty() ? "" : "/") + std::to_string(c);
    return t;
  };
  std::string t = run.failure + " writes " + std::to_string(run.writes) + ", before " +
                  text(run.before) + " (log " + text(run.loggedBefore) + "), after " +
                  text(run.after) + " (log " + text(run.loggedAfter) + "), kills:";
  for (size_t k = 0; k < run.kills.size(); k++)
    t += " " + text(run.kills[k]) +
         (k < run.loggedKills.size() ? " (log " + text(run.loggedKills[k]) + ")" : "");
  return t;
}
