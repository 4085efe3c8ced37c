#pragma once
// The server half of every table. Once per frame ServerHandler serves the clients' requests on
// the slot-alloc node and drives the betting round: new round, bets, idle players, table info,
// then the game's own handler. Each game's server table supplies the pure operations.
//
// Who sent a request is the source its packet came through, mapped to a user by the host's
// CTableSenderMap; the user ids written inside messages are only checked against it.
#include <initializer_list>

#include "corvex/comm/timediff/timediff.h"
#include "corvex/core/db/dbconn.h"
#include "corvex/core/llist.h"
#include "std/table/processclient.h"
#include "std/table/servercreatetable.h"
#include "std/table/tablebase.h"
#include "std/table/tablesources.h"
#include "std/table/varstore.h"

// One table-node packet as it was sent, for the replay to a joining client.
struct SLoggedPacket {
  XUBYTE* data;
  XULONG length;
};

// A join request waiting for the table owner's answer.
struct SJoinRequest {
  static constexpr XLONG NAME_LENGTH = 50;
  static constexpr XLONG REASON_LENGTH = 256;
  XULONG userId;
  char name[NAME_LENGTH + 1];
  char reason[REASON_LENGTH + 1];
};

class CServerTableBase : public CTableBase {
public:
  enum : XLONG {
    STATE_IDLE,
    STATE_NEW_ROUND,
    STATE_BETS,
    STATE_IDLE_PLAYERS,
    STATE_TABLE_INFO,
    STATE_GAME
  };
  // Client states sent with "ChangeClientState".
  enum : XLONG { CLIENT_WAIT_NEW_ROUND = 1, CLIENT_CHECK_BETS = 2, CLIENT_RECV_TABLE_INFO = 3 };
  // The creator's client has this long to ask for its clock comparison.
  static constexpr XLONG CREATION_LIMIT_MS = 120000;
  // Icon-flag bit of a user's second seat.
  static constexpr XLONG ICON_SECOND_SEAT = 4;
  // Join requests waiting at most; further ones are bounced to the manager.
  static constexpr XLONG MAX_QUEUED_REQUESTS = 64;

  CServerTableBase();
  ~CServerTableBase() override;

  // processId non-zero: the table runs hosted in a table process.
  XLONG Init(XLONG processId, XLONG managerArgument, XLONG logFlag) override;
  XLONG Exit() override;
  const char* GetSideName() override { return "Server"; }
  XULONG GetNodeType() override { return CNODE_SERVER; }
  XLONG CreatePlayer(XLONG seat, XULONG userId) override { return CreatePlayerGame(seat, userId); }
  XLONG DeletePlayer(XLONG seat) override { return DeletePlayerGame(seat); }
  XLONG GetTimeLeft() override;

  // ---- What each game supplies ----
  virtual XLONG ServerInit() = 0;
  virtual XLONG ServerExit() = 0;
  virtual XLONG HasBet(XLONG seat);
  virtual XLONG GameHandler() = 0;
  virtual XLONG SendTableInfo() = 0;
  virtual XLONG CheckIncomingBetData() = 0;
  virtual XLONG ZeroPlayer(XLONG seat) = 0;
  virtual XLONG AnyPlayerSeated();
  virtual XLONG RemoveBetFlagForInvalidPlayers(XLONG seat);
  virtual XLONG PlayerMoneyDataCallback(XLONG seat);
  virtual XLONG SendGameSpecData() = 0;
  virtual XLONG StoreVariables() = 0;
  virtual XLONG RestoreVariables() = 0;
  virtual XDOUBLE GetPendingCash(XULONG userId) = 0;
  virtual XLONG RemoveCrashedUser(XULONG userId);
  virtual XLONG IsPlayerPlaying(XULONG userId) = 0;
  // The seat's player leaves it, or is removed, while the round holds his bet. The game settles
  // at once what it can (and returns 0: the seat goes now), or keeps the seat in the round, played
  // as its rules play a player who says nothing more, and returns 1; it then calls
  // ReleaseDepartedSeats once the round is settled.
  virtual XLONG HoldSeatOnDeparture(XLONG) { return 0; }

  // One turn; 0 ends the table, with the reason on the error object.
  XLONG ServerHandler();

  // ---- What the host plugs in (before InitTable) ----
  // Not owned. Without a map every sender is unknown and every request is dropped.
  void SetSenderMap(CTableSenderMap* map) { senderMap = map; }
  // Not owned; replaces the source Init would choose (tests force outcomes through it).
  void SetRandom(CTableRandom* source) {
    random = source;
    randomGiven = 1;
  }
  CTableRandom* GetRandom() const { return random; }
  // The game's and the deck's draw: 0 .. n - 1.
  XULONG Rand(XULONG n) { return random->Rand(n); }
  void SetDbCredentials(const char* name, const char* user, const char* password);
  // The table-process manager's port on 127.0.0.1 (16350 unless set).
  void SetManagerPort(XLONG port) { managerPort = port; }
  CProcessClient* GetProcessClient() const { return processClient; }

  // ---- Settings ----
  void SetCreatorId(XULONG id);
  XULONG GetCreatorId() const { return creatorId; }
  void SetBetTime(XLONG seconds);
  void SetMaxIdle(XLONG rounds) { maxIdle = rounds; }
  void SetCommLog(XLONG flag);
  XLONG SetThinkBubble(XLONG seat);
  XLONG ClearThinkBubble(XLONG seat);
  XLONG GetThinkBubble(XLONG seat);
  XLONG GetBetFlag(XLONG seat);
  XLONG SetBetFlag(XLONG seat, XLONG flag);
  XLONG IsProcessLinkInUse() const { return processLinkInUse; }
  XLONG IsCreatorAlive() const { return creatorAlive; }
  XLONG Delay(XLONG ms);
  XLONG GetServerState() const { return serverState; }
  // A game without a betting round moves the table into its game state itself.
  void SetServerState(XLONG state) { serverState = state; }
  XLONG GetMaxIdle() const { return maxIdle; }
  XLONG GetPicIndex(XLONG seat) { return IsSeat(seat) ? picIndexes[seat] : 0; }
  XLONG GetIconFlags(XLONG seat) { return IsSeat(seat) ? iconFlags[seat] : 0; }
  CDBConnBase* GetDatabase() const { return db; }
  // The creation handshake; the game's ServerInit gives it its options parser.
  CServerCreateTable* GetTableCreator() const { return tableCreator; }

  // ---- Round ----
  XLONG StartNewRound();
  XLONG SendChangeClientState(XLONG state);
  XLONG SendChangeGameState(XLONG state);
  XLONG AllBetsIn();

  // ---- Player node (target 0: everyone, else only that user) ----
  XLONG SendMoneyData(XLONG seat, XULONG target);
  XLONG SendThinkBubbles(XULONG target);
  XLONG SendPlayerIds(XULONG target);
  XLONG SendIconData(XLONG seat, XULONG target);
  XLONG SendPlayerNodeReconnectData(XULONG target);
  XLONG TrigSendGameSpecData();

  // ---- Requests, seats, owner and join requests ----
  XLONG CheckForClientRequests();
  XLONG HandleTimeDiff();
  XLONG CheckWantAlloc();
  XLONG CheckStatReq();
  XLONG SendAllocateSlot(XLONG seat, XULONG userId);
  XLONG SendReserveSlot(XLONG seat, XULONG userId);
  XLONG SendDeallocateSlot(XLONG seat, XULONG userId);
  XLONG SendExitSignal(XULONG userId);
  XLONG PlayerTimeOut(XLONG seat);
  XLONG SendSlotStatusData();
  XLONG SendJoinTableData();
  XLONG SendJoinTableTrig(XLONG kind);
  XLONG SetTableOwner(XULONG userId);
  XULONG GetTableOwner() const { return tableOwner; }
  XLONG IsUserSeated(XULONG userId);
  void SetPendingRequest(XULONG id) { pendingRequest = id; }
  XULONG GetPendingRequest() const { return pendingRequest; }
  XLONG SendRequestAnswerToManager(XULONG id, XLONG answer);
  XLONG PollRequestQueue();
  XLONG SendRequestToClient(XULONG userId, const char* name, const char* reason);
  XLONG NumQueuedRequests() const { return requestQueue ? requestQueue->GetNumNodes() : 0; }
  XLONG CrashUser(XULONG userId);
  // Whether the seat is kept only for the settlement of a player who left the round.
  XLONG IsDeparted(XLONG seat) const {
    return seat >= 0 && seat < MAX_DEPARTED_SEATS && (departedSeats >> seat & 1u);
  }
  // The round is settled: every seat kept for it is released.
  XLONG ReleaseDepartedSeats();
  // The open round of `userId` was settled here after he left: his game stored at this table goes,
  // so that a return does not play (and book) it again.
  XLONG DropStoredGame(XULONG userId);
  // Takes one packet of the table-process manager and acts on it.
  XLONG HandleProcessManagerPackets();
  XLONG NumTimeDiffServers() const { return timeDiffServers.GetNumNodes(); }

  // ---- Packet log ----
  void StartPacketLog() { packetLogOn = 1; }
  void StopPacketLog() { packetLogOn = 0; }
  void ClearPacketLog();
  XLONG GetPacketLogCount() const { return packetLog.GetNumNodes(); }
  // The logged message at `index`, in log order; null outside the log.
  const SLoggedPacket* GetLoggedPacket(XLONG index);
  // Keeps of every logged message only what `userId` may see on a reconnect.
  XLONG FilterPacketLog(XULONG userId);
  // Drops every message holding "Hello" and every message about `userId`.
  XLONG PurgePlayerFromPacketLog(XULONG userId);

  // ---- Variable store ----
  XLONG InitVarStore(XULONG size);
  XLONG SSPutLong(XLONG value) { return varStore.PutLong(value); }
  XLONG SSPutDouble(XDOUBLE value) { return varStore.PutDouble(value); }
  XLONG SSPutString(const char* text) { return varStore.PutString(text); }
  XLONG SSGetLong(XLONG& value) { return varStore.GetLong(value); }
  XLONG SSGetDouble(XDOUBLE& value) { return varStore.GetDouble(value); }
  const char* SSGetString() { return varStore.GetString(); }
  CVarStore& GetVarStore() { return varStore; }

  // ---- Reconnect store ----
  XLONG StoreServerData();
  XLONG RestoreServerData();
  XLONG RestorePlayerData();
  XLONG SaveVarStore(XULONG userId);
  XLONG LoadVarStore();
  XLONG SaveReconnectLog(XULONG userId);
  XLONG LoadAndFilterReconnectLog();
  XLONG SavePendingCashAndTableId(XULONG userId);
  XLONG DeleteRestore();
  // Stores the user's game for a reconnect (when the table keeps them) and releases his seats.
  XLONG StoreAndDeallocateUser(XULONG userId);
  void SetReconnectStore(XLONG flag) { reconnectStore = flag; }
  void SetStoreAndRelease(XLONG flag) { storeAndRelease = flag; }
  XLONG GetRestorePhase() const { return restorePhase; }
  // The table's second state word: stored and restored with the server state.
  XLONG GetStateWord() const { return stateWord; }
  void SetStateWord(XLONG word) { stateWord = word; }

protected:
  // The database object Init connects; tests hand in a stand-in.
  virtual CDBConnBase* CreateDatabase();
  bool ChunkAllowed(CCommNode* node, XULONG userId, XLONG seat) override;
  // The user behind the packet last taken or looked at on `node`.
  XULONG SenderOf(CCommNode* node);
  // Records each waiting database error with `format` (one %s).
  void DrainDbErrors(const char* format);

private:
  XLONG StepNewRound();
  XLONG StepBets();
  XLONG StepIdlePlayers();
  XLONG StepTableInfo();
  XLONG ExamineIdleSeat(XLONG seat);
  // The sender may speak only for himself: a message claiming `claimed` from `sender` is
  // dropped with a text naming both, and a known sender is crashed. 1 when they agree.
  XLONG SenderIs(XULONG sender, XLONG claimed, const char* request);
  XLONG ServeReconnect(XULONG userId);
  XLONG ServeTimeDiff(XULONG userId);
  // The user leaves the table: "Exit", then every seat he still holds is freed.
  XLONG UserLeaves(XULONG userId);
  // The seat chunks of CheckWantAlloc on the received document.
  XLONG ServeSeatRequest(XULONG sender);
  XLONG ServeRequestAnswer(XULONG sender);
  XLONG FirstFreeSeat();
  XLONG FirstSeatedUser(XULONG& userId);
  struct SCrashList {
    static constexpr XLONG CAPACITY = 16;
    XULONG users[CAPACITY];
    XLONG count = 0;
  };
  // The cash of a taken or reserved seat, else 0.0; a user whose cash cannot be read is noted.
  XDOUBLE SeatCash(XLONG seat, SCrashList& crashed);
  // Opens a player-node message: the "PlNode" chunk when it has a target.
  XLONG PlayerNodeBegin(XULONG target);
  XLONG PlayerNodeEnd(XULONG target);
  struct SLongItem {
    const char* name;
    XLONG value;
  };
  // Sends the bare item `keyword` and the long items after it; a failure's text names the
  // operation `op`, the node `label` and the step.
  XLONG SendLongs(CCommNode* node, const char* op, const char* label, const char* keyword,
                  std::initializer_list<SLongItem> items);
  void FreeTimeDiffServers();
  void FreeRequests();
  // Enters (or leaves) the process's list of server tables that the send callback searches.
  void RegisterServer(bool on);
  // Copies each sent table-node message into the packet log while it is on.
  static XLONG SendPacketCallback(CCommNode* node, void*& data, XULONG& size, XLONG& keep);
  XLONG LogPacket(const void* data, XULONG size);
  // The reconnect store of `userId`: seats, counters, the game's variables, the log, the stake.
  XLONG StoreUser(XULONG userId);
  // Deletes every stored record of `userId`: one stored game per user.
  XLONG DeleteStoredGame(XULONG userId, const char* caller);
  // Reads the seat sections of the store; `apply` puts them into the seats.
  XLONG ReadSeatSections(bool apply);
  // Restore phases of ServerHandler in reconnect mode; 0 ends the table.
  XLONG StepRestore();
  // State 0 while a creator is set: the creation handshake.
  XLONG StepCreation();
  // Sends the manager `command` with the data strings given; nothing without a link.
  XLONG SendToManager(const char* command, std::initializer_list<const char*> strings);
  // The replay to a joiner: the log as it stands, less other players' private chunks.
  XLONG SendLogTo(CCommNode* node, XULONG userId);
  void DrainNode(CCommNode* node);

  CProcessClient* processClient = nullptr;
  XLONG managerPort = CProcessClient::DEFAULT_PORT;
  XLONG processLinkInUse = 0;
  XLONG managerArgument = 0;
  XLONG reconnectStore = 1;
  CDBConnBase* db = nullptr;
  CLList* requestQueue = nullptr;  // SJoinRequest*, owned
  char dbName[64] = {};
  char dbUser[64] = {};
  char dbPassword[64] = {};
  char* logFileName = nullptr;
  XLONG commLog = 0;
  XLONG serverState = STATE_IDLE;
  XLONG* thinkBubbles = nullptr;
  XLONG* picIndexes = nullptr;
  XLONG* iconFlags = nullptr;
  XLONG betTime = 0;
  // Held in the reconnect record's layout only: no seat is released while the bets are open.
  XLONG releaseTime = 0;
  XLONG releaseDone = 0;
  XLONG delayFlag = 0;
  XLONG stateWord = 0;
  CLList packetLog;  // SLoggedPacket*, owned
  XLONG packetLogOn = 0;
  CLList timeDiffServers;  // CTimeDiffServer*, owned
  XULONG creatorId = 0;
  CServerCreateTable* tableCreator = nullptr;
  XULONG pendingRequest = 0;
  XULONG tableOwner = 0;
  XLONG maxIdle = 1;
  XLONG creatorAlive = 0;
  CCommNode* joinTableNode = nullptr;
  CTableSenderMap* senderMap = nullptr;
  CSeededTableRandom seededRandom;
  CCryptTableRandom cryptRandom;
  CTableRandom* random = &seededRandom;
  XLONG randomGiven = 0;
  // Users for whom an operation is under way; leaving and crashing lead into each other, and
  // a nested call for the same user returns at once.
  struct SUserMarks {
    static constexpr XLONG CAPACITY = 16;
    XULONG users[CAPACITY] = {};
    XLONG count = 0;
    // False when the user is marked already.
    bool Begin(XULONG user);
    void End(XULONG user);
  };
  // Seats kept for a departed player's settlement, one bit each.
  static constexpr XLONG MAX_DEPARTED_SEATS = 32;
  XULONG departedSeats = 0;
  SUserMarks exiting;
  SUserMarks crashing;
  XLONG started = 0;
  CVarStore varStore;
};
