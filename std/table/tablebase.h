#pragma once
// The base of both halves of every table: its four comm nodes, one connection per seat, the
// round's time-out clock and the reconnect mode, and the "PlayerData" chunks players' messages
// travel in. Each game derives a server and a client class and supplies the pure operations.
#include "corvex/comm/commnode.h"
#include "corvex/core/types.h"
#include "std/table/playerconnection.h"

// Whether the message has a top-level item `keyword`; the cursor then stands on the first.
bool xTableHasItem(CKCBL& doc, const char* keyword);

class CTableBase {
public:
  // The total shown is left alone when SetTimeOut gets this.
  static constexpr XLONG KEEP_TOTAL = -1;

  CTableBase() = default;
  virtual ~CTableBase();
  CTableBase(const CTableBase&) = delete;
  CTableBase& operator=(const CTableBase&) = delete;

  virtual XLONG Init(XLONG a, XLONG b, XLONG c) = 0;
  virtual XLONG Exit() = 0;
  virtual XLONG GetNumSeats() = 0;
  virtual const char* GetGameCode() = 0;
  virtual const char* GetSideName() = 0;
  virtual XLONG CreatePlayer(XLONG seat, XULONG userId) = 0;
  virtual XLONG DeletePlayer(XLONG seat) = 0;
  virtual XLONG CreatePlayerGame(XLONG seat, XULONG userId) = 0;
  virtual XLONG DeletePlayerGame(XLONG seat) = 0;
  virtual XULONG GetNodeType() = 0;
  virtual XLONG ZeroTable() = 0;
  // Milliseconds left of the time limit; negative once it has passed.
  virtual XLONG GetTimeLeft();

  // Makes the seats and the nodes, then Init (a, b, c). A failure leaves what was made for
  // ExitTable to free.
  XLONG InitTable(XULONG id, XLONG a, XLONG b, XLONG c);
  XLONG ExitTable();

  XLONG AllocateSlot(XLONG seat, XULONG userId);
  void DeallocateSlot(XLONG seat);

  // ---- Player data chunks ----
  static XLONG SendEnterPlayerData(CKCBL* document, const char* packetName, XULONG userId,
                                   XLONG seat);
  static XLONG SendEnterPrivatePlayerData(CKCBL* document, const char* packetName, XULONG userId,
                                          XLONG seat);
  static XLONG SendExitPlayerData(CKCBL* document);
  // Seat -1 when the message holds no such chunk, when its seat is no seat of this table, or
  // when the side refuses the chunk (ChunkAllowed); 0 only for unreadable values.
  XLONG RecvEnterPlayerData(CCommNode* node, XLONG& seat, XULONG& userId, const char* packetName);
  XLONG RecvEnterPrivatePlayerData(CCommNode* node, XLONG& seat, XULONG& userId,
                                   const char* packetName);
  static XLONG RecvExitPlayerData(CCommNode* node);

  // ---- Time-out clock ----
  void SetTimeOut(XLONG limit, XLONG total);
  XULONG StartTimeOut();
  void SetReconnect(XLONG flag);
  // A new round: every seat's bet flag cleared.
  void RoundReset();

  // ---- Seats ----
  // The seat's connection, or null outside 0 .. seats - 1 (or before InitTable).
  CPlayerConnection* Seat(XLONG seat);
  bool IsSeat(XLONG seat) { return Seat(seat) != nullptr; }
  XULONG GetSlotStatus(XLONG seat);
  XULONG GetTableId() const { return tableId; }
  XLONG GetTimeLimit() const { return timeLimit; }
  XLONG GetTotalShown() const { return totalShown; }
  XLONG GetReconnect() const { return reconnectMode; }
  CCommNode* GetPlayerNode() const { return playerNode; }
  CCommNode* GetTableNode() const { return tableNode; }
  CCommNode* GetSlotStatusNode() const { return slotStatusNode; }
  CCommNode* GetSlotAllocNode() const { return slotAllocNode; }

protected:
  // Whether a chunk read on `node` may stand: the server checks who sent it.
  virtual bool ChunkAllowed(CCommNode* node, XULONG userId, XLONG seat);
  XLONG RecvEnterChunk(CCommNode* node, const char* kind, XLONG& seat, XULONG& userId,
                       const char* packetName, const char* corrupt);
  // Creates, names and starts one of the table's nodes; the texts name it.
  XLONG MakeNode(CCommNode*& node, const char* label, const char* suffix);
  void FreeSeats();
  void FreeNodes();

  CCommNode* playerNode = nullptr;
  CCommNode* tableNode = nullptr;
  CCommNode* slotStatusNode = nullptr;
  CCommNode* slotAllocNode = nullptr;
  CCommNode* extraNode = nullptr;
  CPlayerConnection** playerConnections = nullptr;
  XLONG numConnections = 0;  // entries of playerConnections
  XULONG tableId = 0;
  XLONG timeLimit = 0;
  XLONG totalShown = 0;
  XULONG startTime = 0;
  XLONG reconnectMode = 0;
  XLONG restorePhase = 0;
  XLONG timeOutFreeze = 0;
  XLONG storeAndRelease = 0;
};
