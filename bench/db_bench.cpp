#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "corvex/testing.h"

namespace {

constexpr int kUsers = 1000;

// A fresh folder to work in for the span of one benchmark, with the framework's state.
class CScratch {
public:
  CScratch() {
    char tmpl[] = "/tmp/corvex-bench-XXXXXX";
    if (!mkdtemp(tmpl) || !getcwd(old, sizeof(old)) || chdir(tmpl) != 0) abort();
    dir = tmpl;
    globals.emplace();
  }
  ~CScratch() {
    globals.reset();
    if (chdir(old) != 0) abort();
    std::filesystem::remove_all(dir);
  }

private:
  char old[4096];
  std::string dir;
  std::optional<CGlobalsScope> globals;
};

// 1000 users written straight into "obuser.db", as creating each would hash a password.
void WriteUsers() {
  std::vector<obdbUser> users(kUsers);
  for (int i = 0; i < kUsers; i++) {
    users[i] = obdbUser{};
    users[i].id = static_cast<XULONG>(i + 1);
    users[i].cash = 1000.0;
    snprintf(users[i].userName, sizeof(users[i].userName), "user%d", i);
  }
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
  sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "CREATE TABLE users(id INTEGER PRIMARY KEY, name TEXT, cash REAL)", nullptr,
               nullptr, nullptr);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  for (int i = 1; i <= kUsers; i++) {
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
    sqlite3_reset(update);
    next += 7;
  }
  sqlite3_finalize(update);
  sqlite3_close(db);
}

}  // namespace

BENCHMARK(CashUpdateOurs)->Name("CashUpdate/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(CashUpdateSqlite)->Name("CashUpdate/sqlite")->Unit(benchmark::kMillisecond);
