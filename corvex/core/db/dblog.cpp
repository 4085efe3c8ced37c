// The booking log of the file database: "oblog.db", a list of obdbOrder records, one added for
// every booking stored. The user file keeps only balances; this is what the cashier's account log
// lists. A database made before the log existed simply starts one at its next booking.
#include <cerrno>
#include <cstring>
#include <ctime>

#include "corvex/core/db/dbconn.h"
#include "corvex/core/db/dbrecords_internal.h"
#include "corvex/core/error.h"
#include "corvex/core/memory.h"
#include "corvex/platform/dbfile.h"

namespace {

const char kLogFile[] = "oblog.db";
// Records per read: 64 KiB.
constexpr XULONG kBlockRecords = 2048;

// One open of the log under its lock, for reading. Records are added with the journaled write of
// the balances they booked (the user file's journal carries them).
struct TLogFile {
  XLONG handle = xPlatformDbOpen(kLogFile, true);
  ~TLogFile() {
    if (handle != XDB_NO_FILE) xPlatformDbClose(handle);
  }
  bool Size(XULONGLONG* size) const {
    return handle != XDB_NO_FILE && xPlatformDbSize(handle, size);
  }
};

}  // namespace

void xDbLogWithNextWrite(CDbRecordFile& f, obdbOrder* orders, XLONG count) {
  if (count <= 0) return;
  const XULONG now = static_cast<XULONG>(time(nullptr));
  for (XLONG i = 0; i < count; i++) orders[i].time = now;
  f.AppendWithNextWrite(kLogFile, orders, static_cast<XULONG>(count * sizeof(obdbOrder)),
                        sizeof(obdbOrder));
}

XLONG CDBConn::GetOrders(CLList* orders, XULONG id, XLONG from, XLONG to, XLONG& result) {
  if (!started) return 0;
  result = 0;
  if (!orders) return HandleError("GetOrders:No list given");
  const XULONG first = static_cast<XULONG>(from), last = static_cast<XULONG>(to);
  TLogFile f;
  XULONGLONG size = 0;
  if (!f.Size(&size)) return HandleError("GetOrders:Unable to open the log");
  auto* block = static_cast<obdbOrder*>(XALLOC(kBlockRecords * sizeof(obdbOrder)));
  if (!block) return HandleError("GetOrders:Out of memory");
  const XULONGLONG records = size / sizeof(obdbOrder);
  XLONG ok = 1;
  for (XULONGLONG at = 0; ok && at < records; at += kBlockRecords) {
    const XULONG n = records - at < kBlockRecords ? static_cast<XULONG>(records - at)
                                                  : kBlockRecords;
    const XULONG bytes = n * static_cast<XULONG>(sizeof(obdbOrder));
    if (xPlatformDbRead(f.handle, at * sizeof(obdbOrder), block, bytes) != bytes) {
      ok = HandleError("GetOrders:Unable to read the log");
      break;
    }
    for (XULONG i = 0; ok && i < n; i++) {
      const obdbOrder& o = block[i];
      if (o.userId != id || o.time < first || o.time > last) continue;
      auto* copy = static_cast<obdbOrder*>(XALLOC(sizeof(obdbOrder)));
      if (!copy || !orders->InsertLast(copy)) {
        if (copy) XFREE(copy);
        ok = HandleError("GetOrders:Out of memory");
        break;
      }
      *copy = o;
    }
  }
  XFREE(block);
  if (!ok) {
    orders->KillAllData();
    return 0;
  }
  result = 1;
  return 1;
}
