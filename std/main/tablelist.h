#pragma once
// The table selection window's list of one game's tables: an entry and a client-type comm node
// per table ("<code>:joinTableNode_<id>"), kept current by the tables' own reports ("Created",
// "Deleted", "Trig", "Stat") and by the settings answers that the list snoops off the lobby node.
// A table silent for the removal time is dropped and offered for creation again.
#include "corvex/core/timer.h"
#include "corvex/core/types.h"

class CCommNode;
class CKCBL;

struct TTableEntry {
  // Status: not created (or unknown), created with its settings pending, live, settings asked.
  enum : XLONG { UNKNOWN = 0, CREATED = 1, LIVE = 2, SETTINGS_ASKED = 3 };
  static constexpr XLONG MAX_SEATS = 10;
  static constexpr XLONG NAME_LENGTH = 29;
  static constexpr XLONG SETTINGS = 9;

  CCommNode* node = nullptr;
  XLONG number = 0;
  XLONG status = UNKNOWN;
  XLONG seatStatus[MAX_SEATS] = {};
  XLONG seatValue[MAX_SEATS] = {};
  char names[MAX_SEATS][NAME_LENGTH + 1] = {};
  // Words 3, 2 and 5 to 11 of the table record, in that order: the first says private (1).
  XLONG settings[SETTINGS] = {};
  XLONG counter = 0;

  XLONG IsPrivate() const { return settings[0] == 1; }
  void Clear();
};

class CTableList : public CTimer {
public:
  static constexpr XULONG TIMER_INTERVAL = 1000;

  struct TSettings {
    XLONG tables = 0;
    XLONG tablesPerRoom = 0;
    XLONG seats = 0;
    const char* gameName = nullptr;
    XLONG requestTime = 0;  // timer periods
    XLONG removalTime = 0;
    XULONG baseTableId = 0;
    CCommNode* lobbyNode = nullptr;
    XLONG log = 0;
  };

  CTableList() = default;
  ~CTableList() override;
  CTableList(const CTableList&) = delete;
  CTableList& operator=(const CTableList&) = delete;

  // Makes the entries and their nodes and switches snooping on the lobby node on. 0 with the
  // reason recorded.
  XLONG Init(const TSettings& settings);
  // Stops the timer and snooping, frees every node and entry.
  void Exit();

  // Reads the tables' reports, then one snooped settings answer. `changed` is set when anything
  // shown changed. 0 when a packet could not be read.
  XLONG Pump(XLONG* changed);
  // "GetTableSettings" for table `number` on the lobby node; the entry waits for it.
  XLONG SendGetTableSettings(XLONG number);

  void TimerHandler(XULONG interval) override;

  // Table `number` (1-based), or null.
  TTableEntry* Entry(XLONG number);
  XLONG Tables() const { return static_cast<XLONG>(numTables); }
  XLONG Seats() const { return seats; }
  XLONG TablesPerRoom() const { return tablesPerRoom; }
  XULONG BaseTableId() const { return baseTableId; }

private:
  XLONG PumpTable(TTableEntry& entry, XLONG* changed);
  XLONG ReadStat(TTableEntry& entry, CKCBL& doc, XLONG* changed);
  XLONG PumpSnooped(XLONG* changed);
  XLONG SendReqStat(TTableEntry& entry);

  TTableEntry* entries = nullptr;
  XULONG numTables = 0;
  XLONG tablesPerRoom = 0;
  XLONG seats = 0;
  XLONG requestTime = 0;
  XLONG removalTime = 0;
  XULONG baseTableId = 0;
  CCommNode* lobbyNode = nullptr;
  XLONG log = 0;
  XLONG changedFlag = 0;
  char gameName[64] = "";
};
