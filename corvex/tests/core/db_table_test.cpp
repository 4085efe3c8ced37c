/*
 * Exercises the table records of CDBConn through the DbTest fixture: creating, reading, re-owning,
 * updating and deleting tables, and how erased records and damaged files are handled. Each test
 * makes tables with the Create helper, then calls the table methods directly and compares the
 * return value, the result out-parameter and the texts Drain takes from the error queue. In these
 * tests return 1 with result 0 is a negative answer and return 0 a refusal. The erased-place test
 * also reads the raw file, where each record takes 48 bytes.
 */
#include "corvex/tests/core/dbfixture.h"

using Texts = std::vector<std::string>;

namespace {

// Builds a zeroed table record with only the id, owner and first word set; every other field stays
// 0 from the value-initialisation.
obdbTable Table(XULONG id, XULONG owner, XULONG word = 0) {
  obdbTable t{};
  t.tableId = id;
  t.owner = owner;
  t.words[0] = word;
  return t;
}

}  // namespace

class DbTables : public DbTest {
protected:
  // Creates a table whose first word is id * 10, e.g. 20 for table 2, so later reads can tell
  // which record came back. code and r start at values the call has to overwrite; when r is 1 the
  // code handed back must be below 10000000. The result is copied to *result only when a pointer
  // is given.
  XLONG Create(XULONG id, XULONG owner, XLONG* result = nullptr) {
    obdbTable t = Table(id, owner, id * 10);
    XULONG code = 0xFFFFFFFF;
    XLONG r = 9;
    const XLONG ret = db.CreateTable(&t, owner, code, r);
    if (r == 1) {
      EXPECT_LT(code, 10000000u);
    }
    if (result) *result = r;
    return ret;
  }
  // Deletes a table and gives only the return value; the result out-parameter is dropped.
  XLONG Delete(XULONG id) {
    XLONG r = 0;
    return db.DeleteTable(id, r);
  }
};

TEST_F(DbTables, CreateAndLookUp) {
  XLONG result = 0;
  ASSERT_EQ(Create(1, 10, &result), 1);
  EXPECT_EQ(result, 1);
  ASSERT_EQ(Create(2, 20), 1);
  // Both the table file and its journal are created readable and writable by the owner only.
  EXPECT_EQ(FileMode("obtable.db"), 0600u);
  EXPECT_EQ(FileMode("obtable.db.jnl"), 0600u);

  struct Refused {
    const char* what;
    obdbTable table;
    XULONG owner;
    XLONG ret;
    XLONG result;
    Texts queued;
  };
  // The existing id is answered with return 1 and result 0, while the other refusals return 0. The
  // id 0 case leaves the queue empty, yet its text is what LastError reports after the loop.
  const Refused refused[] = {
      {"existing id", Table(1, 30), 30, 1, 0, {"Tableid already exists"}},
      {"owner differs",
       Table(3, 30),
       31,
       0,
       0,
       {"CreateTable:Owner in structure not the same specified to function"}},
      {"erased marker",
       Table(XDB_ERASED_TABLE, 30),
       30,
       0,
       0,
       {"CreateTable:Tableid 4294967295 marks erased tables and cannot be used"}},
      {"id 0", Table(0, 30), 30, 0, 0, {}},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.what);
    obdbTable t = r.table;
    XULONG code = 0;
    // The calls only write 0 or 1 here, so starting at 9 shows each case really wrote result.
    result = 9;
    EXPECT_EQ(db.CreateTable(&t, r.owner, code, result), r.ret);
    EXPECT_EQ(result, r.result);
    EXPECT_EQ(Drain(), r.queued);
  }
  EXPECT_EQ(LastError(), "CreateTable:Tableid is set to zero");

  obdbTable t{};
  ASSERT_EQ(db.GetTableInfo(2, &t, result), 1);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(t.owner, 20u);
  EXPECT_EQ(t.words[0], 20u);
  EXPECT_EQ(Drain(), Texts{"Table info returned"});
  XULONG owner = 0;
  ASSERT_EQ(db.GetTableOwner(1, owner, result), 1);
  EXPECT_EQ(owner, 10u);
  EXPECT_EQ(db.DoTableExists(1, result), 1);
  EXPECT_EQ(result, 1);
  // A missing table is still a successful call: return 1, with result 0 as the answer.
  EXPECT_EQ(db.DoTableExists(9, result), 1);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Drain(), (Texts{"Table exists", "Table do not exists"}));

  EXPECT_EQ(db.GetTableInfo(9, &t, result), 0);
  // A null destination is refused like a missing table, with its own text.
  EXPECT_EQ(db.GetTableInfo(1, nullptr, result), 0);
  EXPECT_EQ(db.GetTableOwner(9, owner, result), 0);
  EXPECT_EQ(db.DeleteTable(9, result), 0);
  EXPECT_EQ(Drain(), (Texts{"GetTableInfo:Unable to find the tableid specified",
                            "GetTableInfo:NULL memory pointer passed to function",
                            "GetTableOwner:Unable to find table: tableid=9",
                            "DeleteTable:Unable to find the table specified id=9"}));
}

TEST_F(DbTables, OwnersAreCheckedByUpdatesOnly) {
  ASSERT_EQ(Create(1, 10), 1);
  XLONG result = 0;
  // A second table of the same owner is created all the same.
  ASSERT_EQ(Create(2, 10, &result), 1);
  EXPECT_EQ(result, 1);
  ASSERT_EQ(Create(3, 30), 1);

  // Table 1 is named as the collision, the first of the two tables owned by 10.
  EXPECT_EQ(db.SetTableOwner(3, 10, result), 0);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Drain(), Texts{"SetTableOwner: Another table has the same owner as this one: "
                           "updateTableId=3 updateTableOwner=10 collisionTableId=1 "
                           "collisionTableOwner=10"});
  EXPECT_EQ(db.SetTableOwner(3, 40, result), 1);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(db.SetTableOwner(4, 50, result), 0);
  EXPECT_EQ(Drain(), Texts{"SetTableOwner: Unable to find the table specified"});

  struct Update {
    const char* what;
    XULONG id;
    obdbTable table;
    XLONG ret;
    XLONG result;
    Texts queued;
  };
  // Each case works on its own copy and result is reset to 9 first. The owner-differs case queues
  // two texts for one call, and the owner-shared case updates table 1 with its own owner yet
  // collides with table 2. Only the last case stores, and its word 77 is read back below.
  const Update updates[] = {
      {"other id",
       3,
       Table(4, 40),
       0,
       0,
       {"UpdateTableInfo:The tableid in the structure is not the same specified to the "
        "function"}},
      {"owner differs",
       3,
       Table(3, 41),
       0,
       0,
       {"The structures owner do not mach the existing owner",
        "UpdateTableInfo:The structures owner do not mach the existing owner"}},
      {"owner shared",
       1,
       Table(1, 10),
       0,
       0,
       {"UpdateTableInfo: Another table has the same owner as this one: updateTableId=1 "
        "updateTableOwner=10 collisionTableId=2 collisionTableOwner=10"}},
      {"missing",
       7,
       Table(7, 10),
       0,
       0,
       {"UpdateTableInfo:Unable to find the table specified id=7"}},
      {"stored", 3, Table(3, 40, 77), 1, 1, {}},
  };
  for (const Update& u : updates) {
    SCOPED_TRACE(u.what);
    obdbTable t = u.table;
    result = 9;
    EXPECT_EQ(db.UpdateTableInfo(u.id, &t, result), u.ret);
    EXPECT_EQ(result, u.result);
    EXPECT_EQ(Drain(), u.queued);
  }
  obdbTable t{};
  ASSERT_EQ(db.GetTableInfo(3, &t, result), 1);
  EXPECT_EQ(t.words[0], 77u);
}

TEST_F(DbTables, ErasedPlacesAreReusedAndOtherwiseUnseen) {
  // Creates tables 1 to 3 with owners 10, 20 and 30.
  for (XULONG id = 1; id <= 3; id++) ASSERT_EQ(Create(id, id * 10), 1);
  // The last deleted: the file keeps three records and the next table takes the free place.
  ASSERT_EQ(Delete(3), 1);
  // 144 bytes is three records of 48: erasing the last record keeps its place instead of
  // shortening the file.
  EXPECT_EQ(FileSize("obtable.db"), 144);
  XLONG result = 0;
  ASSERT_EQ(Create(4, 40, &result), 1);
  EXPECT_EQ(result, 1);
  // Table 4 fills the erased place, so the size stays 144.
  EXPECT_EQ(FileSize("obtable.db"), 144);
  EXPECT_TRUE(Drain().empty());

  // An erased record has id 4294967295 and owner 0; no look-up or owner check sees it.
  ASSERT_EQ(Delete(2), 1);
  const std::string file = ReadFile("obtable.db");
  // Table 2's record starts at byte 48, the second place in the file.
  EXPECT_EQ(file.substr(48, 8), std::string("\xff\xff\xff\xff\0\0\0\0", 8));
  obdbTable t{};
  EXPECT_EQ(db.GetTableInfo(XDB_ERASED_TABLE, &t, result), 0);
  XULONG owner = 0;
  EXPECT_EQ(db.GetTableOwner(XDB_ERASED_TABLE, owner, result), 0);
  // The marker id is reported as absent, not refused.
  EXPECT_EQ(db.DoTableExists(XDB_ERASED_TABLE, result), 1);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(db.DeleteTable(XDB_ERASED_TABLE, result), 0);
  // Drops the refusal texts of the calls above.
  Drain();
  // Owner 0 is what the erased record holds, yet setting it on table 1 meets no collision, nor
  // does an update with it.
  EXPECT_EQ(db.SetTableOwner(1, 0, result), 1);
  EXPECT_EQ(result, 1);
  t = Table(1, 0);
  EXPECT_EQ(db.UpdateTableInfo(1, &t, result), 1);
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(Drain().empty());
  // The first free place is taken again.
  ASSERT_EQ(Create(5, 50), 1);
  // Table 5 lands at byte 48, the erased place of table 2, instead of being appended.
  EXPECT_EQ(ReadFile("obtable.db").substr(48, 4), std::string("\x05\0\0\0", 4));
  EXPECT_EQ(FileSize("obtable.db"), 144);
}

TEST_F(DbTables, CorruptFilesAreRefused) {
  struct Case {
    const char* what;
    std::string bytes;
    Texts queued;
  };
  const std::string record(48, '\x01');
  // The torn file is 68 bytes, one record and 20 bytes of another; the gap file is a zeroed
  // record, then a full one, then 20 more bytes. The all-0x01 record has no zero id.
  const Case cases[] = {
      // Part of a record at the end: the scan reaches it.
      {"torn record",
       record + std::string(20, '\x01'),
       {"TblLoadTable:Unable to read from file (whole post couldn't be read)"}},
      // A gap ends the list; the file then holds more than the list.
      {"gap",
       std::string(48, '\0') + record + std::string(20, '\x02'),
       {"TblFileAddTableData: Corrupt file error", "Unable to create table"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case replaces the table file's bytes, then one create must fail with result 0 and queue
    // exactly the case's texts.
    WriteFile("obtable.db", c.bytes);
    XLONG result = 9;
    EXPECT_EQ(Create(9, 90, &result), 0);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Drain(), c.queued);
  }
}
