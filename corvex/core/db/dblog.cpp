// The booking log of the file database: "oblog.db", a list of obdbOrder records, one added for
// every booking stored. The user file keeps only balances; this is what the cashier's account log
// lists. A database made before the log existed simply starts one at its next booking.
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>

#include "corvex/core/db/dbconn.h"
#include "corvex/core/db/dbrecords_internal.h"
#include "corvex/core/error.h"
#include "corvex/core/memory.h"
#include "corvex/platform/dbfile.h"

const char kDbBookingLog[] = "oblog.db";
const XULONG kDbBookingRecord = sizeof(obdbOrder);

namespace {

// Records per read: 64 KiB.
constexpr XULONG kBlockRecords = 2048;
// Bookings stand in the log in time order but for a few seconds between processes or a clock set
// back; reading from the end stops at a run of bookings this much older than the period.
constexpr XULONG kLateSeconds = 86400;
// So many in a row: one stray date does not hide the period before it.
constexpr XULONG kOldRun = 16;
// No booking of this log was made before 2000, nor later than a day past now.
constexpr XULONG kFirstBookingTime = 946684800;
// The largest amount whose cents a double holds exactly.
constexpr XDOUBLE kMaxAmount = 9007199254740991.0 / 100;

// Whether the record can be a booking at all: a damaged or crafted one is left out.
bool IsBooking(const obdbOrder& o, XULONG latest) {
  return std::isfinite(o.amount) && o.amount >= 0 && o.amount <= kMaxAmount &&
         o.time >= kFirstBookingTime && o.time <= latest;
}

// One open of the log under its lock, for reading. Records are added with the journaled write of
// the balances they booked (the user file's journal carries them).
struct TLogFile {
  XLONG handle = xPlatformDbOpen(kDbBookingLog, true);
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
  f.AppendWithNextWrite(kDbBookingLog, orders, static_cast<XULONG>(count * kDbBookingRecord),
                        kDbBookingRecord);
}

XLONG CDBConn::GetOrders(CLList* orders, XULONG id, XLONG from, XLONG to, XLONG& result) {
  if (!started) return 0;
  result = 0;
  if (!orders) return HandleError("GetOrders:No list given");
  const XULONG first = static_cast<XULONG>(from), last = static_cast<XULONG>(to);
  const XULONG stopBelow = first > kLateSeconds ? first - kLateSeconds : 0;
  const unsigned long long late = static_cast<unsigned long long>(time(nullptr)) + kLateSeconds;
  const XULONG latest = late < 0xFFFFFFFFull ? static_cast<XULONG>(late) : 0xFFFFFFFFu;
  TLogFile f;
  XULONGLONG size = 0;
  if (!f.Size(&size)) return HandleError("GetOrders:Unable to open the log");
  auto* block = static_cast<obdbOrder*>(XALLOC(kBlockRecords * sizeof(obdbOrder)));
  if (!block) return HandleError("GetOrders:Out of memory");
  // A record cut short at the end (a write stopped midway) is no booking; the next one writes
  // over it.
  XULONGLONG end = size / sizeof(obdbOrder);
  XLONG ok = 1, listed = 0;
  XULONG old = 0;  // bookings in a row older than the period's day of grace
  bool done = false;
  // From the newest back, so that a long log costs only the period's part of it.
  while (ok && !done && end > 0) {
    const XULONG n = end < kBlockRecords ? static_cast<XULONG>(end) : kBlockRecords;
    end -= n;
    const XULONG bytes = n * static_cast<XULONG>(sizeof(obdbOrder));
    if (xPlatformDbRead(f.handle, end * sizeof(obdbOrder), block, bytes) != bytes) {
      ok = HandleError("GetOrders:Unable to read the log");
      break;
    }
    for (XULONG i = n; ok && !done && i-- > 0;) {
      const obdbOrder& o = block[i];
      if (!IsBooking(o, latest)) continue;
      if (o.time < stopBelow) {
        done = ++old == kOldRun;
        continue;
      }
      old = 0;
      if (o.userId == id && o.time >= first && o.time <= last) {
        if (listed == MAX_LISTED_ORDERS) {
          result = 2;
          done = true;
          break;
        }
        auto* copy = static_cast<obdbOrder*>(XALLOC(sizeof(obdbOrder)));
        if (!copy || !orders->InsertFirst(copy)) {
          if (copy) XFREE(copy);
          ok = HandleError("GetOrders:Out of memory");
          break;
        }
        *copy = o;
        listed++;
      }
    }
  }
  XFREE(block);
  if (!ok) {
    orders->KillAllData();
    result = 0;
    return 0;
  }
  if (result == 0) result = 1;
  return 1;
}
