// Table operations of the file database: each is one open of "obtable.db" under its lock. An
// erased record (id 4294967295, owner 0) is only a free place: look-ups and owner checks pass
// over it.
#include "corvex/core/db/dbconn.h"
#include "corvex/core/db/dbrecords_internal.h"
#include "corvex/core/error.h"
#include "corvex/core/random.h"

namespace {

const obdbTable* Table(const void* p) { return static_cast<const obdbTable*>(p); }

// The live table `id`: 1 with the record and its index, 0 when there is none, -1 on error.
XLONG FindTable(CDbRecordFile& f, XULONG id, obdbTable* table, XULONG* index) {
  // An open failure is already queued, so it is reported as an error and not as "not found".
  if (!f.Ok()) return -1;
  // The erased id never counts as found, so no read, update or delete can reach a free place.
  if (id == XDB_ERASED_TABLE) return 0;
  return f.Find(table, index, [id](const void* p) { return Table(p)->tableId == id; });
}

// A live table other than `id` that `owner` owns: 1 with it, 0 when there is none, -1 on error.
XLONG FindOwner(CDbRecordFile& f, XULONG id, XULONG owner, obdbTable* other) {
  XULONG index;
  // This skips free places and table `id` itself. Any other live table with this owner is a
  // collision, which keeps one table per owner.
  return f.Find(other, &index, [id, owner](const void* p) {
    const obdbTable* t = Table(p);
    return t->tableId != XDB_ERASED_TABLE && t->tableId != id && t->owner == owner;
  });
}

XLONG Shown(XULONG value) { return static_cast<XLONG>(value); }

}  // namespace

XLONG CDBConn::CreateTable(obdbTable* table, XULONG owner, XULONG& code, XLONG& result) {
  if (!started) return 0;
  result = 0;
  if (!table) return HandleError("CreateTable: NULL memory pointer passed to function");
  if (table->owner != owner)
    return HandleError("CreateTable:Owner in structure not the same specified to function");
  if (table->tableId == 0) return xErrorTxt("CreateTable:Tableid is set to zero");
  if (table->tableId == XDB_ERASED_TABLE)
    return HandleError("CreateTable:Tableid 4294967295 marks erased tables and cannot be used");
  CDbRecordFile f(kDbTables, &tableFileOpen);
  if (!f.Ok()) return 0;
  obdbTable t;
  XULONG index;
  const XLONG exists = FindTable(f, table->tableId, &t, &index);
  if (exists < 0) return 0;
  // A duplicate id returns 1 with result 0: the call ran, and the queued text tells why nothing
  // was added.
  if (exists > 0) {
    HandleError("Tableid already exists");
    return 1;
  }
  // The first erased place, else the end of the list.
  XULONG place = f.EndIndex();
  const XLONG erased =
      f.Find(&t, &index, [](const void* p) { return Table(p)->tableId == XDB_ERASED_TABLE; });
  if (erased < 0) return 0;
  if (erased > 0) place = index;
  // Add has already queued its own text, so a failure here queues a second one.
  if (!f.Add(place, table)) return HandleError("Unable to create table");
  code = xRand(10000000);
  result = 1;
  return 1;
}

XLONG CDBConn::DeleteTable(XULONG tableId, XLONG& result) {
  if (!started) return 0;
  result = 0;
  // No Ok check is needed, because FindTable returns -1 for a failed open.
  CDbRecordFile f(kDbTables, &tableFileOpen);
  obdbTable t;
  XULONG index;
  const XLONG found = FindTable(f, tableId, &t, &index);
  if (found < 0) return 0;
  if (found == 0)
    return HandleError("DeleteTable:Unable to find the table specified id=%d", Shown(tableId));
  // The zeroed record has owner 0 and the erased id, so CreateTable can reuse its place and owner
  // checks pass over it.
  t = obdbTable{};
  t.tableId = XDB_ERASED_TABLE;
  result = f.WriteAt(index, &t);
  return result;
}

XLONG CDBConn::DoTableExists(XULONG tableId, XLONG& result) {
  if (!started) return 0;
  result = 0;
  CDbRecordFile f(kDbTables, &tableFileOpen);
  obdbTable t;
  XULONG index;
  const XLONG found = FindTable(f, tableId, &t, &index);
  if (found < 0) return 0;
  result = found;
  // A text is queued in both cases, while result carries the answer and the call returns 1.
  HandleError(found ? "Table exists" : "Table do not exists");
  return 1;
}

XLONG CDBConn::GetTableInfo(XULONG tableId, obdbTable* table, XLONG& result) {
  if (!started) return 0;
  result = 0;
  if (!table) return HandleError("GetTableInfo:NULL memory pointer passed to function");
  CDbRecordFile f(kDbTables, &tableFileOpen);
  XULONG index;
  // Find copies each record it reads into `table`, so on a miss the caller's struct may hold
  // another table's record.
  const XLONG found = FindTable(f, tableId, table, &index);
  if (found < 0) return 0;
  if (found == 0) return HandleError("GetTableInfo:Unable to find the tableid specified");
  result = 1;
  HandleError("Table info returned");
  return 1;
}

XLONG CDBConn::GetTableOwner(XULONG tableId, XULONG& owner, XLONG& result) {
  if (!started) return 0;
  result = 0;
  CDbRecordFile f(kDbTables, &tableFileOpen);
  obdbTable t;
  XULONG index;
  const XLONG found = FindTable(f, tableId, &t, &index);
  if (found < 0) return 0;
  if (found == 0)
    return HandleError("GetTableOwner:Unable to find table: tableid=%d", Shown(tableId));
  owner = t.owner;
  result = 1;
  return 1;
}

XLONG CDBConn::UpdateTableInfo(XULONG tableId, obdbTable* table, XLONG& result) {
  if (!started) return 0;
  result = 0;
  if (!table) return HandleError("UpdateTableInfo: NULL memory pointer passed to function");
  if (table->tableId != tableId)
    return HandleError(
        "UpdateTableInfo:The tableid in the structure is not the same specified to the function");
  CDbRecordFile f(kDbTables, &tableFileOpen);
  obdbTable stored;
  XULONG index;
  const XLONG found = FindTable(f, tableId, &stored, &index);
  if (found < 0) return 0;
  if (found == 0)
    return HandleError("UpdateTableInfo:Unable to find the table specified id=%d", Shown(tableId));
  // The owner cannot change here, so a collision below means another live table already shares the
  // stored owner.
  if (stored.owner != table->owner) {
    HandleError("The structures owner do not mach the existing owner");
    return HandleError("UpdateTableInfo:The structures owner do not mach the existing owner");
  }
  obdbTable other;
  const XLONG collision = FindOwner(f, tableId, table->owner, &other);
  if (collision < 0) return 0;
  if (collision > 0)
    return HandleError(
        "UpdateTableInfo: Another table has the same owner as this one: updateTableId=%d "
        "updateTableOwner=%d collisionTableId=%d collisionTableOwner=%d",
        Shown(tableId), Shown(table->owner), Shown(other.tableId), Shown(other.owner));
  // The caller's whole struct replaces the stored record at the index found.
  if (!f.WriteAt(index, table)) return HandleError("Update failed");
  result = 1;
  return 1;
}

XLONG CDBConn::SetTableOwner(XULONG tableId, XULONG owner, XLONG& result) {
  if (!started) return 0;
  result = 0;
  CDbRecordFile f(kDbTables, &tableFileOpen);
  if (!f.Ok()) return 0;
  obdbTable other;
  // The collision check runs before the table is found, so for a missing id whose owner is taken
  // the collision text is queued, not the not-found text. For example, with table 7 owned by 3 and
  // table 9 owned by 5, SetTableOwner(7, 5) collides with 9, while SetTableOwner(7, 3) passes
  // because 7 itself is excluded.
  const XLONG collision = FindOwner(f, tableId, owner, &other);
  if (collision < 0) return 0;
  if (collision > 0)
    return HandleError(
        "SetTableOwner: Another table has the same owner as this one: updateTableId=%d "
        "updateTableOwner=%d collisionTableId=%d collisionTableOwner=%d",
        Shown(tableId), Shown(owner), Shown(other.tableId), Shown(other.owner));
  obdbTable t;
  XULONG index;
  const XLONG found = FindTable(f, tableId, &t, &index);
  if (found < 0) return 0;
  if (found == 0) return HandleError("SetTableOwner: Unable to find the table specified");
  // Only the owner changes; the other fields are written back as they were read.
  t.owner = owner;
  result = f.WriteAt(index, &t);
  return result;
}
