#pragma once
// The database interface of the user process and the server tables, and its file-backed
// implementation for offline play: users in "obuser.db", tables in "obtable.db" and raw records
// in "obdbraw.db" in the working folder, shared by every process that opens them.
//
// Every operation returns 1 when it could be carried out and 0 on failure; `result` receives 1
// for success or yes and 0 for a refusal or no. Failures (and a few answers) queue a text that
// GetLastDBError hands out.
#include <cstddef>

#include "corvex/core/llist.h"
#include "corvex/core/types.h"

// A user record of "obuser.db" (616 bytes, little-endian). The texts are NUL-terminated; name
// and password hold at most 20 characters, the nick name 23.
struct obdbUser {
  XULONG id;  // 0: no user, the end of the list
  XUBYTE reserved1[4];
  XDOUBLE cash;
  XULONG tableId;
  char userName[21];
  char password[21];  // a salted hash ("$" and 19 base64 characters), or an older plain entry
  char textA[31];
  char textB[31];
  char textC[31];
  char textD[31];
  char textE[11];
  char textF[21];
  char textG[3];
  char textH[21];
  char textI[21];
  char textJ[61];
  char nickName[24];
  XULONG numberK;
  XULONG numberL;
  char textM[252];
  XULONG picture;
  XUBYTE reserved2[4];
};
static_assert(sizeof(obdbUser) == 616);
static_assert(offsetof(obdbUser, cash) == 8 && offsetof(obdbUser, userName) == 20);
static_assert(offsetof(obdbUser, password) == 41 && offsetof(obdbUser, textA) == 62);
static_assert(offsetof(obdbUser, nickName) == 324 && offsetof(obdbUser, picture) == 608);

// A table record of "obtable.db" (48 bytes).
struct obdbTable {
  XULONG tableId;  // 0: the end of the list; XDB_ERASED_TABLE: a free place
  XULONG owner;    // a user id
  XULONG words[10];
};
static_assert(sizeof(obdbTable) == 48);

constexpr XULONG XDB_ERASED_TABLE = 0xFFFFFFFFu;

// A booking of "oblog.db" (32 bytes): every booking the file database stores is added to the end
// of that file, so that the cashier can list a player's account. GetOrders hands these out.
struct obdbOrder {
  XULONG userId;
  XULONG time;      // seconds since 1970, UTC
  XDOUBLE amount;   // not negative
  XDOUBLE balance;  // the user's cash after the booking
  XLONG reason;     // the reason the booking was made with
  XULONG debit;     // 1 for a debit, 0 for a credit
};
static_assert(sizeof(obdbOrder) == 32);

// One queued text; the caller of GetLastDBError owns it and frees it with xFreeMem.
struct obdbError {
  XULONG word0;
  char text[1024];
  XULONG word1;
  XULONG length;
};

// At most this many texts wait; a further one pushes out the oldest.
constexpr XLONG XDB_ERROR_QUEUE_CAP = 256;

// Records of operations that only the hosted casino implements.
struct obdbMachineInfo;
struct obdbCard;
struct obdbWireOrder;

class CORVEX_API CDBConnBase {
public:
  virtual ~CDBConnBase() = default;

  virtual XLONG Init() = 0;
  virtual XLONG Exit() = 0;
  virtual XLONG Connect(const char* name, const char* user, const char* password,
                        const char* application) = 0;
  virtual XLONG Disconnect() = 0;
  virtual obdbError* GetLastDBError() = 0;
  virtual XLONG GetUserNameA(XULONG id, char* name, XLONG& result) = 0;
  virtual XLONG GetUserPicture(XULONG id, XULONG& picture, XLONG& result) = 0;
  virtual XLONG UserLogin(const char* name, const char* password, const char* text, XULONG number,
                          XULONG& id, XLONG& result) = 0;
  virtual XLONG UserLogout(XULONG id, XLONG& result) = 0;
  virtual XLONG GetUserId(const char* name, XULONG& id, XLONG& result) = 0;
  virtual XLONG GetUserIdNick(const char* nickName, XULONG& id, XLONG& result) = 0;
  virtual XLONG CheckUserNamePass(const char* name, const char* password, XLONG& result) = 0;
  virtual XLONG SetUserMachineInfo(XULONG id, obdbMachineInfo* info, XLONG& result) = 0;
  virtual XLONG GetUserInfo(XULONG id, obdbUser* user, XLONG& result) = 0;
  virtual XLONG UpdateUserInfo(XULONG id, obdbUser* user, XLONG& result) = 0;
  virtual XLONG CreateUser(obdbUser* user, XULONG& number, const char* text1, const char* text2,
                           XLONG& result) = 0;
  virtual XLONG GetUserTable(XULONG id, XULONG& tableId, XLONG& result) = 0;
  virtual XLONG SetUserTable(XULONG id, XULONG tableId, XLONG& result) = 0;
  virtual XLONG GetUserCash(XULONG id, XDOUBLE& cash, XLONG& result) = 0;
  virtual XLONG SetUserCash(XULONG id, XDOUBLE cash, XLONG& result) = 0;
  virtual XLONG IncUserCash(XULONG id, XDOUBLE amount, XLONG reason, XLONG& result) = 0;
  virtual XLONG DecUserCash(XULONG id, XDOUBLE amount, XLONG reason, XLONG& result) = 0;
  virtual XLONG IncUserCashJackpot(XULONG id, XDOUBLE amount, XULONG jackpot, XLONG reason,
                                   XLONG& result) = 0;
  virtual XLONG DecUserCashJackpot(XULONG id, XDOUBLE amount, XULONG jackpot, XLONG reason,
                                   XLONG& result) = 0;
  virtual XLONG GetJackpotCash(XULONG jackpot, XDOUBLE& amount, XLONG& result) = 0;
  virtual XLONG GetReconnectTableId(XULONG id, XULONG& tableId, XLONG& result) = 0;
  virtual XLONG GetReservedTableId(XULONG id, XULONG& tableId, XLONG& result) = 0;
  virtual XLONG CreateTable(obdbTable* table, XULONG owner, XULONG& code, XLONG& result) = 0;
  virtual XLONG DeleteTable(XULONG tableId, XLONG& result) = 0;
  virtual XLONG DoTableExists(XULONG tableId, XLONG& result) = 0;
  virtual XLONG GetTableInfo(XULONG tableId, obdbTable* table, XLONG& result) = 0;
  virtual XLONG UpdateTableInfo(XULONG tableId, obdbTable* table, XLONG& result) = 0;
  virtual XLONG SetTableOwner(XULONG tableId, XULONG owner, XLONG& result) = 0;
  virtual XLONG GetTableOwner(XULONG tableId, XULONG& owner, XLONG& result) = 0;
  virtual XLONG SetReservedTableId(XULONG id, XULONG& tableId, XLONG& result) = 0;
  virtual XLONG CheckUserRaw(XULONG userId, XLONG& result) = 0;
  virtual XLONG CheckExistingRaw(XULONG userId, const char* ident, XULONG key, XLONG& result) = 0;
  virtual XLONG CountUserRaw(XULONG userId, const char* ident, XULONG& count, XLONG& result) = 0;
  virtual XLONG ReadRaw(XULONG userId, const char* ident, XULONG key, void*& data, XULONG& size,
                        XLONG& result) = 0;
  virtual XLONG WriteRaw(XULONG userId, XULONG number, const char* ident, XULONG key,
                         const void* data, XULONG size, XLONG& result) = 0;
  virtual XLONG DeleteRaw(XULONG userId, const char* ident, XULONG key, XLONG& result) = 0;
  virtual XLONG DeleteRaw(XULONG userId, const char* ident, XLONG& result) = 0;
  virtual XLONG DeleteRaw(XULONG userId, XLONG& result) = 0;
  virtual XLONG GetTableUserCount(XULONG tableId, XULONG& count, XLONG& result) = 0;
  virtual XLONG AddUserCard(obdbCard* card, XLONG& result) = 0;
  virtual XLONG GetUserCards(XULONG id, CLList* cards, XLONG& result) = 0;
  virtual XLONG GetOrders(CLList* orders, XULONG id, XLONG from, XLONG to, XLONG& result) = 0;
  virtual XLONG DeleteUserCard(XULONG id, const char* card, XLONG& result) = 0;
  virtual XLONG GetOrderTypesText(CLList* texts, XLONG& result) = 0;
  virtual XLONG DepositByCreditCard(XDOUBLE amount, XULONG id, const char* card, const char* code,
                                    char*& text, XLONG& result) = 0;
  virtual XLONG GetScrollMessage(char*& text, XLONG& result) = 0;
  virtual XLONG WithdrawBankdraft(XULONG id, XDOUBLE amount, const char* address, char*& text,
                                  XLONG& result) = 0;
  virtual XLONG WithdrawWireTransfer(XULONG id, XDOUBLE amount, obdbWireOrder* order,
                                     const char* bank, XLONG number, char*& text,
                                     XLONG& result) = 0;
  virtual XLONG GetSecAmount(XULONG id, XDOUBLE& amount, XLONG& result) = 0;
  virtual XLONG RequestNewSecCode(XULONG id, XLONG& result) = 0;

  // The IncUserCash and DecUserCash calls between BeginBookings and CommitBookings are the
  // bookings of one step of a round. Each call is answered as it comes, in order (a debit above
  // the balance is refused then); a database that stores several bookings apart stores them all
  // at the commit, together, so that a crash leaves every one of them or none. A database that
  // books each call at once may ignore both. Groups nest: the outermost commit stores.
  // CommitBookings: 1 when the group's bookings are stored, 0 when none of them is (text queued).
  virtual XLONG BeginBookings() { return 1; }
  virtual XLONG CommitBookings() { return 1; }
};

// The bookings of one step, grouped for the span of a scope; leaving the scope commits what was
// booked, Commit does so earlier and tells whether it was stored.
class CDbBookingStep {
public:
  explicit CDbBookingStep(CDBConnBase* database) : db(database) {
    if (db) db->BeginBookings();
  }
  ~CDbBookingStep() { Commit(); }
  CDbBookingStep(const CDbBookingStep&) = delete;
  CDbBookingStep& operator=(const CDbBookingStep&) = delete;

  XLONG Commit() {
    CDBConnBase* d = db;
    db = nullptr;
    return d ? d->CommitBookings() : 1;
  }

private:
  CDBConnBase* db;
};

class CORVEX_API CDBConn : public CDBConnBase {
public:
  CDBConn();
  CDBConn(const CDBConn&) = delete;
  CDBConn& operator=(const CDBConn&) = delete;

  XLONG Init() override;
  XLONG Exit() override;
  XLONG Connect(const char* name, const char* user, const char* password,
                const char* application) override;
  XLONG Disconnect() override;
  obdbError* GetLastDBError() override;
  XLONG GetUserNameA(XULONG id, char* name, XLONG& result) override;
  XLONG GetUserPicture(XULONG id, XULONG& picture, XLONG& result) override;
  XLONG UserLogin(const char* name, const char* password, const char* text, XULONG number,
                  XULONG& id, XLONG& result) override;
  XLONG UserLogout(XULONG id, XLONG& result) override;
  XLONG GetUserId(const char* name, XULONG& id, XLONG& result) override;
  XLONG GetUserIdNick(const char* nickName, XULONG& id, XLONG& result) override;
  XLONG CheckUserNamePass(const char* name, const char* password, XLONG& result) override;
  XLONG SetUserMachineInfo(XULONG id, obdbMachineInfo* info, XLONG& result) override;
  XLONG GetUserInfo(XULONG id, obdbUser* user, XLONG& result) override;
  XLONG UpdateUserInfo(XULONG id, obdbUser* user, XLONG& result) override;
  XLONG CreateUser(obdbUser* user, XULONG& number, const char* text1, const char* text2,
                   XLONG& result) override;
  XLONG GetUserTable(XULONG id, XULONG& tableId, XLONG& result) override;
  XLONG SetUserTable(XULONG id, XULONG tableId, XLONG& result) override;
  XLONG GetUserCash(XULONG id, XDOUBLE& cash, XLONG& result) override;
  XLONG SetUserCash(XULONG id, XDOUBLE cash, XLONG& result) override;
  XLONG IncUserCash(XULONG id, XDOUBLE amount, XLONG reason, XLONG& result) override;
  XLONG DecUserCash(XULONG id, XDOUBLE amount, XLONG reason, XLONG& result) override;
  XLONG IncUserCashJackpot(XULONG id, XDOUBLE amount, XULONG jackpot, XLONG reason,
                           XLONG& result) override;
  XLONG DecUserCashJackpot(XULONG id, XDOUBLE amount, XULONG jackpot, XLONG reason,
                           XLONG& result) override;
  XLONG GetJackpotCash(XULONG jackpot, XDOUBLE& amount, XLONG& result) override;
  XLONG GetReconnectTableId(XULONG id, XULONG& tableId, XLONG& result) override;
  XLONG GetReservedTableId(XULONG id, XULONG& tableId, XLONG& result) override;
  XLONG CreateTable(obdbTable* table, XULONG owner, XULONG& code, XLONG& result) override;
  XLONG DeleteTable(XULONG tableId, XLONG& result) override;
  XLONG DoTableExists(XULONG tableId, XLONG& result) override;
  XLONG GetTableInfo(XULONG tableId, obdbTable* table, XLONG& result) override;
  XLONG UpdateTableInfo(XULONG tableId, obdbTable* table, XLONG& result) override;
  XLONG SetTableOwner(XULONG tableId, XULONG owner, XLONG& result) override;
  XLONG GetTableOwner(XULONG tableId, XULONG& owner, XLONG& result) override;
  XLONG SetReservedTableId(XULONG id, XULONG& tableId, XLONG& result) override;
  XLONG CheckUserRaw(XULONG userId, XLONG& result) override;
  XLONG CheckExistingRaw(XULONG userId, const char* ident, XULONG key, XLONG& result) override;
  XLONG CountUserRaw(XULONG userId, const char* ident, XULONG& count, XLONG& result) override;
  XLONG ReadRaw(XULONG userId, const char* ident, XULONG key, void*& data, XULONG& size,
                XLONG& result) override;
  XLONG WriteRaw(XULONG userId, XULONG number, const char* ident, XULONG key, const void* data,
                 XULONG size, XLONG& result) override;
  XLONG DeleteRaw(XULONG userId, const char* ident, XULONG key, XLONG& result) override;
  XLONG DeleteRaw(XULONG userId, const char* ident, XLONG& result) override;
  XLONG DeleteRaw(XULONG userId, XLONG& result) override;
  XLONG GetTableUserCount(XULONG tableId, XULONG& count, XLONG& result) override;
  XLONG AddUserCard(obdbCard* card, XLONG& result) override;
  XLONG GetUserCards(XULONG id, CLList* cards, XLONG& result) override;
  XLONG GetOrders(CLList* orders, XULONG id, XLONG from, XLONG to, XLONG& result) override;
  XLONG DeleteUserCard(XULONG id, const char* card, XLONG& result) override;
  XLONG GetOrderTypesText(CLList* texts, XLONG& result) override;
  XLONG DepositByCreditCard(XDOUBLE amount, XULONG id, const char* card, const char* code,
                            char*& text, XLONG& result) override;
  XLONG GetScrollMessage(char*& text, XLONG& result) override;
  XLONG WithdrawBankdraft(XULONG id, XDOUBLE amount, const char* address, char*& text,
                          XLONG& result) override;
  XLONG WithdrawWireTransfer(XULONG id, XDOUBLE amount, obdbWireOrder* order, const char* bank,
                             XLONG number, char*& text, XLONG& result) override;
  XLONG GetSecAmount(XULONG id, XDOUBLE& amount, XLONG& result) override;
  XLONG RequestNewSecCode(XULONG id, XLONG& result) override;
  // Holds a group's bookings in memory and writes the users' records once, at the commit.
  XLONG BeginBookings() override;
  XLONG CommitBookings() override;

  // At most this many bookings wait for their group's commit; a further one is refused.
  static constexpr XLONG MAX_HELD_BOOKINGS = 64;

  // GetOrders lists the bookings of user `id` made from time `from` to time `to` (seconds since
  // 1970, both included; read as unsigned), oldest first, as obdbOrder records allocated with
  // xAllocMem that the caller frees (KillAllData); on a failure the list is emptied that way. A
  // database without a booking log lists none. The log is read from its end back to a day before
  // `from` (older bookings are not looked at). At most MAX_LISTED_ORDERS are listed: when the
  // period holds more, result is 2 and the list holds the newest of them.
  static constexpr XLONG MAX_LISTED_ORDERS = 10000;

  // Queues a formatted text for GetLastDBError; returns 0.
  static XLONG HandleError(const char* format, ...) __attribute__((format(printf, 1, 2)));

private:
  XLONG CashChange(const char* op, XULONG id, XDOUBLE amount, XLONG reason, bool debit,
                   XLONG& result);
  XLONG CheckLogin(const char* op, const char* name, const char* password, XULONG* id,
                   XLONG& result);
  XLONG DeleteRawInternal(XULONG userId, const char* ident, const XULONG* key, XLONG& result);
  // `cash` after the held bookings of user `id`, in order: false when a debit among them
  // overdraws.
  bool ApplyHeld(XULONG id, XDOUBLE& cash) const;
  XLONG WriteHeld();

  XLONG started;
  XLONG userFileOpen;
  XLONG tableFileOpen;
  // A booking waiting for its group's commit.
  struct SHeldBooking {
    XULONG user;
    XDOUBLE amount;
    XLONG reason;
    bool debit;
  };
  XLONG groupDepth = 0;
  XLONG heldCount = 0;
  SHeldBooking held[MAX_HELD_BOOKINGS];
};
