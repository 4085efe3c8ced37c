#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "corvex/core/crc.h"
#include "corvex/tests/core/dbfixture.h"

using DbJournal = DbTest;

namespace {

// Runs `op` in a child that the seam ends at `step`, as a kill would; true when it ended there.
bool StopChildAt(XLONG step, const std::function<void()>& op) {
  const pid_t pid = fork();
  if (pid == 0) {
    xTestDbStopAt(step);
    op();
    _exit(0);  // the seam did not fire
  }
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
         WEXITSTATUS(status) == 137;
}

XDOUBLE StoredCash(const std::string& file, size_t index) {
  XDOUBLE cash;
  memcpy(&cash, file.data() + index * sizeof(obdbUser) + 8, sizeof(cash));
  return cash;
}

}  // namespace

TEST_F(DbJournal, TornEntryIsDropped) {
  const XULONG id = AddUser("amy", "pw", 10.0);
  obdbUser u{};
  XLONG result = 0;
  ASSERT_EQ(db.GetUserInfo(id, &u, result), 1);
  strcpy(u.userName, "amelia");
  strcpy(u.nickName, "Millie");  // in the half of the entry that is not written
  ASSERT_TRUE(StopChildAt(1, [&] {
    XLONG r;
    db.UpdateUserInfo(id, &u, r);
  }));
  EXPECT_GT(FileSize("obuser.db.jnl"), 0);
  obdbUser read{};
  ASSERT_EQ(db.GetUserInfo(id, &read, result), 1);
  EXPECT_STREQ(read.userName, "amy");
  EXPECT_STREQ(read.nickName, "amy");
  EXPECT_EQ(FileSize("obuser.db.jnl"), 0);

  // Garbage in the journal is dropped as well.
  WriteFile("obuser.db.jnl", std::string(300, '\x5a'));
  EXPECT_EQ(Cash(id), 10.0);
  WriteFile("obuser.db.jnl", "XJNL\x01");
  EXPECT_EQ(Cash(id), 10.0);
  EXPECT_TRUE(Drain().empty());
}

TEST_F(DbJournal, CompleteEntryIsRedoneByTheNextOpen) {
  const XULONG id = AddUser("ben", "pw", 10.0);
  AddUser("cat");
  ASSERT_TRUE(StopChildAt(2, [&] {
    XLONG result;
    db.IncUserCash(id, 1.0, 0, result);
  }));
  EXPECT_EQ(StoredCash(ReadFile("obuser.db"), 0), 10.0);
  EXPECT_EQ(Cash(id), 11.0);
  // Done now: a further open changes nothing.
  XLONG result = 0;
  ASSERT_EQ(db.SetUserCash(id, 5.0, result), 1);
  EXPECT_EQ(Cash(id), 5.0);
  EXPECT_TRUE(Drain().empty());
}

TEST_F(DbJournal, HalfWrittenRecordIsRepaired) {
  const XULONG id = AddUser("dan", "pw", 10.0);
  obdbUser u{};
  XLONG result = 0;
  ASSERT_EQ(db.GetUserInfo(id, &u, result), 1);
  strcpy(u.userName, "daniel");  // in the first half of the record
  strcpy(u.nickName, "Danny");   // in the second
  ASSERT_TRUE(StopChildAt(3, [&] {
    XLONG r;
    db.UpdateUserInfo(id, &u, r);
  }));
  const std::string torn = ReadFile("obuser.db");
  EXPECT_STREQ(torn.data() + 20, "daniel");
  EXPECT_STREQ(torn.data() + 324, "dan");
  obdbUser read{};
  ASSERT_EQ(db.GetUserInfo(id, &read, result), 1);
  EXPECT_STREQ(read.userName, "daniel");
  EXPECT_STREQ(read.nickName, "Danny");
  EXPECT_EQ(FileSize("obuser.db"), 616);
}

// A journal entry that adds booking records to a second file names that file; an entry naming
// any file but the booking log beside its database, or adding records elsewhere than at the log's
// end, or writing past the database's end, is dropped whole with the error recorded, nothing is
// written, and the open goes on.
TEST_F(DbJournal, AnEntryMayOnlyAddRecordsAtTheBookingLogsEnd) {
  const XULONG id = AddUser("eve", "pw", 10.0);
  XLONG r = 0;
  ASSERT_EQ(db.IncUserCash(id, 1.0, 0, r), 1);
  ASSERT_EQ(db.IncUserCash(id, 1.0, 0, r), 1);
  ASSERT_TRUE(StopChildAt(2, [&] {
    XLONG r;
    db.IncUserCash(id, 1.0, 0, r);
  }));
  const std::string entry = ReadFile("obuser.db.jnl");
  ASSERT_EQ(entry.substr(0, 4), "XJNA");
  const long logged = FileSize("oblog.db");
  ASSERT_GT(logged, 0);
  uint32_t headCount = 0, dataCount = 0;
  memcpy(&headCount, entry.data() + 16, 4);
  memcpy(&dataCount, entry.data() + 20, 4);
  // The second file's header: offset, count, crc, entry crc, 32 bytes of name, its own crc.
  const size_t at = 40 + headCount + dataCount;
  ASSERT_GE(entry.size(), at + 56);
  ASSERT_EQ(entry.compare(at + 20, 9, std::string("oblog.db\0", 9)), 0);
  uint64_t logAt = 0, fileAt = 0;
  memcpy(&logAt, entry.data() + at, 8);
  memcpy(&fileAt, entry.data() + 8, 8);
  ASSERT_EQ(logAt, static_cast<uint64_t>(logged));
  const auto crc = [](const std::string& s, size_t from, size_t to) {
    XULONG c = 0;
    xCalcCrc(reinterpret_cast<const unsigned char*>(s.data() + from), to - from, &c, 0x04C11DB7);
    return c;
  };
  // The entry with the log's name, the log's offset and the database's offset as given, every
  // check sum made anew.
  const auto crafted = [&](const std::string& name, uint64_t toLog, uint64_t toFile) {
    std::string e = entry;
    std::string field(32, '\0');
    field.replace(0, name.size(), name);
    e.replace(at + 20, 32, field);
    memcpy(e.data() + at, &toLog, 8);
    memcpy(e.data() + 8, &toFile, 8);
    const XULONG head = crc(e, 8, 36);
    memcpy(e.data() + 36, &head, 4);
    memcpy(e.data() + at + 16, &head, 4);
    const XULONG side = crc(e, at, at + 52);
    memcpy(e.data() + at + 52, &side, 4);
    return e;
  };
  const std::string outside = "/tmp/cvx-beside-" + std::to_string(getpid());
  mkdir("sub", 0700);
  // Files of the installation beside the database.
  for (const char* name : {"launcher", "main", "update_key.pem"}) WriteFile(name, "kept");
  struct Case {
    std::string name;
    uint64_t toLog, toFile;
    std::string planted;
  } cases[] = {
      {outside, logAt, fileAt, outside},
      {"../planted.db", logAt, fileAt, "../planted.db"},
      {"sub/planted.db", logAt, fileAt, "sub/planted.db"},
      {"sub\\planted.db", logAt, fileAt, "sub\\planted.db"},
      {"..", logAt, fileAt, ""},
      {"obuser.db.jnl", logAt, fileAt, ""},
      // Its own database: the open would wait for the lock it holds itself.
      {"obuser.db", logAt, fileAt, ""},
      {"launcher", 0, fileAt, ""},
      {"main", 4, fileAt, ""},
      {"update_key.pem", 0, fileAt, ""},
      // Over the log's own records, past its end, and far past it.
      {"oblog.db", 0, fileAt, ""},
      {"oblog.db", logAt - 8, fileAt, ""},
      {"oblog.db", logAt + 32, fileAt, ""},
      {"oblog.db", uint64_t{1} << 50, fileAt, ""},
      // The database's write past its end.
      {"oblog.db", logAt, uint64_t{1} << 50, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " at " + std::to_string(c.toLog) + ", " + std::to_string(c.toFile));
    WriteFile("obuser.db.jnl", crafted(c.name, c.toLog, c.toFile));
    const long users = FileSize("obuser.db");
    // In a child that a wait for a lock it holds cannot keep forever.
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
      alarm(60);
      glb->error.Clear();
      const bool opened = Cash(id) == 12.0 && Drain().empty();
      _exit(opened && LastError().find("it was dropped") != std::string::npos ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(FileSize("obuser.db.jnl"), 0);
    EXPECT_EQ(FileSize("obuser.db"), users);
    EXPECT_EQ(FileSize("oblog.db"), logged);
    for (const char* name : {"launcher", "main", "update_key.pem"}) EXPECT_EQ(ReadFile(name), "kept");
    if (!c.planted.empty()) {
      EXPECT_EQ(FileSize(c.planted.c_str()), -1);
    }
    unlink(c.planted.c_str());
  }
  // The entry as it was written still completes both files, after a kill at any point of the
  // log's part too.
  WriteFile("obuser.db.jnl", entry);
  WriteFile("oblog.db", ReadFile("oblog.db") + "half");
  EXPECT_EQ(Cash(id), 13.0);
  EXPECT_EQ(FileSize("oblog.db"), logged + 32);
  EXPECT_TRUE(Drain().empty());
}

TEST_F(DbJournal, RawWritesAndDeletesAreRepaired) {
  const std::string data(100, 'd');
  XLONG result = 0;
  ASSERT_TRUE(StopChildAt(3, [&] {
    XLONG r;
    db.WriteRaw(7, 0, "log", 1, data.data(), 100, r);
  }));
  EXPECT_EQ(FileSize("obdbraw.db"), 70);
  void* read = nullptr;
  XULONG size = 0;
  ASSERT_EQ(db.ReadRaw(7, "log", 1, read, size, result), 1);
  EXPECT_EQ(std::string(static_cast<char*>(read), size), data);
  XFREE(read);

  ASSERT_TRUE(StopChildAt(2, [&] {
    XLONG r;
    db.DeleteRaw(7, "log", r);
  }));
  EXPECT_EQ(db.CheckExistingRaw(7, "log", 1, result), 1);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ReadFile("obdbraw.db").substr(4), std::string(136, '\0').replace(8, 1, "d"));
  EXPECT_TRUE(Drain().empty());
}

TEST_F(DbJournal, AnotherOpenWaitsForTheLock) {
  const XULONG id = AddUser("eve", "pw", 3.0);
  // Another open of the same file, in this very process.
  const int fd = open("obuser.db", O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  std::atomic<bool> done{false};
  XDOUBLE cash = 0;
  std::thread reader([&] {
    XLONG result = 0;
    db.GetUserCash(id, cash, result);
    done = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(done);
  close(fd);
  reader.join();
  EXPECT_TRUE(done);
  EXPECT_EQ(cash, 3.0);
}

// A link or a pipe planted under the name of the database, its journal or the booking log takes
// nothing of theirs: the open is refused and what the link names is neither written, cut nor made.
TEST_F(DbJournal, ALinkPlantedUnderADatabaseFilesNameTakesNothing) {
  const XULONG id = AddUser("ida", "pw", 10.0);
  XLONG r = 0;
  ASSERT_EQ(db.IncUserCash(id, 1.0, 0, r), 1);
  const std::string outside = "/tmp/cvx-planted-" + std::to_string(getpid());
  for (const char* name : {"obuser.db", "obuser.db.jnl", "oblog.db"}) {
    for (const bool present : {true, false}) {
      SCOPED_TRACE(std::string(name) + (present ? " -> a file outside" : " -> a missing path"));
      const std::string kept = ReadFile(name);
      unlink(outside.c_str());
      if (present) WriteFile(outside.c_str(), "precious");
      ASSERT_EQ(unlink(name), 0);
      ASSERT_EQ(symlink(outside.c_str(), name), 0);
      XLONG result = 0;
      glb->error.Clear();
      EXPECT_NE(db.IncUserCash(id, 1.0, 0, result) == 1 && result == 1, true);
      Drain();
      EXPECT_EQ(FileSize(outside.c_str()), present ? 8 : -1);
      if (present) {
        EXPECT_EQ(ReadFile(outside.c_str()), "precious");
      }
      ASSERT_EQ(unlink(name), 0);
      WriteFile(name, kept);
    }
  }
  ASSERT_EQ(unlink("obuser.db.jnl"), 0);
  ASSERT_EQ(mkfifo("obuser.db.jnl", 0600), 0);
  XLONG result = 0;
  EXPECT_NE(db.IncUserCash(id, 1.0, 0, result) == 1 && result == 1, true);
  Drain();
  unlink("obuser.db.jnl");
  unlink(outside.c_str());
  // With the plain files back the account goes on where it was.
  EXPECT_EQ(Cash(id), 11.0);
}
