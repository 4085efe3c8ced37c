/*
 * Measures the framework's file-backed user database against SQLite for single cash increments,
 * and times reading one user's last-day bookings from logs of two sizes. Each benchmark runs
 * inside a CScratch and uses relative file names. The user and log files are written before
 * CDBConn::Init opens them. Both update loops step through ids 1 to 1000 by 7 each time, and
 * because 7 and 1000 share no factor, every id is visited before any repeats.
 */
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "corvex/testing.h"
#include "scratch.h"

namespace {

constexpr int kUsers = 1000;

// 1000 users written straight into "obuser.db", as creating each would hash a password.
void WriteUsers() {
  std::vector<obdbUser> users(kUsers);
  for (int i = 0; i < kUsers; i++) {
    // Each record starts zeroed. Names run from user0 to user999 for ids 1 to 1000, and snprintf
    // truncates to the field's size.
    users[i] = obdbUser{};
    users[i].id = static_cast<XULONG>(i + 1);
    users[i].cash = 1000.0;
    snprintf(users[i].userName, sizeof(users[i].userName), "user%d", i);
  }
  // The file is the raw array of records. A failed write aborts, since every later step depends on
  // it.
  if (!xWriteFile("obuser.db", users.data(), static_cast<XULONG>(users.size() * sizeof(obdbUser))))
    abort();
}

void CashUpdateOurs(benchmark::State& state) {
  CScratch scratch;
  WriteUsers();
  CDBConn db;
  db.Init();
  XULONG next = 0;
  for (auto _ : state) {
    XLONG result = 0;
    // Fails if either the call or its result reports failure. For example, next = 1001 gives id 2.
    if (!db.IncUserCash(next % kUsers + 1, 1.0, 0, result) || !result) {
      state.SkipWithError("IncUserCash failed");
      break;
    }
    next += 7;
  }
}

void CashUpdateSqlite(benchmark::State& state) {
  CScratch scratch;
  sqlite3* db = nullptr;
  if (sqlite3_open("users.sqlite", &db) != SQLITE_OK) abort();
  // With FULL, each autocommitted UPDATE in the loop waits for its commit to reach the disk.
  sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "CREATE TABLE users(id INTEGER PRIMARY KEY, name TEXT, cash REAL)", nullptr,
               nullptr, nullptr);
  // One transaction around the 1000 inserts keeps setup from syncing once per row.
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  for (int i = 1; i <= kUsers; i++) {
    // Gives the same ids and names as WriteUsers.
    const std::string insert = "INSERT INTO users VALUES(" + std::to_string(i) + ", 'user" +
                               std::to_string(i - 1) + "', 1000.0)";
    sqlite3_exec(db, insert.c_str(), nullptr, nullptr, nullptr);
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_stmt* update = nullptr;
  sqlite3_prepare_v2(db, "UPDATE users SET cash = cash + ?1 WHERE id = ?2", -1, &update, nullptr);
  XULONG next = 0;
  for (auto _ : state) {
    sqlite3_bind_double(update, 1, 1.0);
    sqlite3_bind_int(update, 2, static_cast<int>(next % kUsers + 1));
    if (sqlite3_step(update) != SQLITE_DONE) {
      state.SkipWithError("UPDATE failed");
      break;
    }
    // Reset lets the prepared statement run again, and the values are rebound on the next pass.
    sqlite3_reset(update);
    next += 7;
  }
  sqlite3_finalize(update);
  sqlite3_close(db);
}

// A booking log of `records` bookings spread evenly over the last year, the users in turn.
void WriteLog(XULONG records) {
  const XULONG now = static_cast<XULONG>(time(nullptr)), year = 365 * 86400;
  std::vector<obdbOrder> log(records);
  for (XULONG i = 0; i < records; i++)
    log[i] = obdbOrder{i % kUsers + 1,
                       now - year + static_cast<XULONG>(XULONGLONG{year} * i / records),
                       1.0,
                       1000.0,
                       0,
                       i % 2};
  FILE* f = fopen("oblog.db", "wb");
  // Written as a raw array of records, and aborts on a short write.
  if (!f || fwrite(log.data(), sizeof(obdbOrder), log.size(), f) != log.size()) abort();
  fclose(f);
}

// One user's bookings of the last day, from a log of state.range(0) bookings: the cost should
// follow the period, not the log's length.
void AccountLogLastDay(benchmark::State& state) {
  CScratch scratch;
  WriteUsers();
  WriteLog(static_cast<XULONG>(state.range(0)));
  CDBConn db;
  db.Init();
  // The last day holds about records / 365 bookings, of which user 1 owns every thousandth. With
  // 2,000,000 records that is about 5,479 bookings and about 5 for user 1.
  const XLONG from = static_cast<XLONG>(time(nullptr) - 86400);
  for (auto _ : state) {
    CLList orders;
    XLONG result = 0;
    if (!db.GetOrders(&orders, 1, from, static_cast<XLONG>(0xFFFFFFFFu), result) || !result) {
      state.SkipWithError("GetOrders failed");
      break;
    }
    benchmark::DoNotOptimize(orders.First());
    // Releases the fetched orders each iteration.
    orders.KillAllData();
  }
}

}  // namespace

// The two logs differ a thousandfold while the last day's bookings for user 1 stay about the same
// in number.
BENCHMARK(AccountLogLastDay)
    ->Name("AccountLog/last-day")
    ->Arg(2000)
    ->Arg(2000000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(CashUpdateOurs)->Name("CashUpdate/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(CashUpdateSqlite)->Name("CashUpdate/sqlite")->Unit(benchmark::kMillisecond);
