/*
 * Keeps the per-table entries of the table list current. Init builds one client comm node per
 * table and switches on snooping on the lobby node. Pump, called each turn, drains every table
 * node's reports and then handles at most one snooped lobby packet. TimerHandler ages each entry's
 * counter once per timer period, so it can ask for status and drop silent tables. Changes found by
 * the timer are held in changedFlag and handed out by the next Pump, together with the changes
 * Pump finds itself. Exit undoes Init and runs both from Init and from the destructor.
 */
#include "std/main/tablelist.h"

#include <cstdio>
#include <cstring>

#include "corvex/comm/commnode.h"
#include "corvex/core/error.h"
#include "corvex/core/xstring.h"
#include "std/main/lobbycontext.h"

namespace {

// The table record's words as the settings answer carries them.
constexpr XLONG kRecordWords = 12;
// The record word taken for each of the nine settings: settings[0] is word 3, settings[1] is word
// 2, and settings[2] to settings[8] are words 5 to 11.
constexpr XLONG kSettingsWords[TTableEntry::SETTINGS] = {3, 2, 5, 6, 7, 8, 9, 10, 11};

// The next item of the document, from the first, named `keyword`; the cursor stays on it.
bool FindFromFirst(CKCBL& doc, const char* keyword) {
  // The cursor goes back to the main chunk's first item for every keyword, so the order of the
  // items in a document does not matter.
  doc.MainChunk();
  doc.FirstItem();
  return doc.FindItem(keyword) != 0;
}

}  // namespace

// Returns the entry to the not-created state; its number and node stay, so the same node keeps
// listening.
void TTableEntry::Clear() {
  status = UNKNOWN;
  for (XLONG s = 0; s < MAX_SEATS; s++) {
    seatStatus[s] = 0;
    seatValue[s] = 0;
    names[s][0] = 0;
  }
  for (XLONG& word : settings) word = 0;
  counter = 0;
}

CTableList::~CTableList() { Exit(); }

XLONG CTableList::Init(const TSettings& s) {
  // Calling Exit first means a second Init releases the first one's nodes and timer before
  // building new ones.
  Exit();
  if (s.tables < 1) return xErrorTxt("Number of tables not set");
  if (s.tablesPerRoom < 1) return xErrorTxt("Number of tables per room not set");
  // A seat beyond the entry's room could never be shown.
  if (s.seats < 1 || s.seats > TTableEntry::MAX_SEATS) return xErrorTxt("Number of seats not set");
  if (!s.gameName || !*s.gameName) return xErrorTxt("Game name not set");
  if (s.removalTime < 1) return xErrorTxt("Table Response Removal Time not set");
  // Table numbers are 1 to 999 (a request ORs them into the table type).
  if (s.tables > 999) return xErrorTxt("Number of tables not set");
  tablesPerRoom = s.tablesPerRoom;
  seats = s.seats;
  requestTime = s.requestTime;
  removalTime = s.removalTime;
  baseTableId = s.baseTableId;
  lobbyNode = s.lobbyNode;
  log = s.log;
  // snprintf cuts a longer game name to 63 characters.
  snprintf(gameName, sizeof(gameName), "%s", s.gameName);
  entries = new TTableEntry[static_cast<size_t>(s.tables)];
  if (!entries) return xErrorTxt("Couldn't create node for table");
  numTables = static_cast<XULONG>(s.tables);
  for (XULONG i = 0; i < numTables; i++) {
    TTableEntry& e = entries[i];
    // Entries are numbered from 1, and entry i's node is named with id baseTableId + i + 1; with
    // base 5000 the nodes are 5001, 5002, and so on.
    e.number = static_cast<XLONG>(i + 1);
    e.node = new CCommNode;
    if (!e.node) return xErrorTxt("Couldn't create node for table");
    e.node->SetId(0);
    if (!e.node->SetName(gameName, ":joinTableNode", baseTableId + i + 1, 0, 0))
      return xErrorTxt("Couldn't set name for table");
    if (!e.node->SetObjName(gameName, "JoinTable"))
      return xErrorTxt("Couldn't set objectname for table");
    e.node->SetLog(log);
    if (!e.node->InitCommNode(CNODE_CLIENT)) return xErrorTxt("Couldn't init commnode for table");
    e.node->RecvDocument().RestartMode(0);
  }
  // Snooping lets PumpSnooped see the settings answers that arrive on the shared lobby node.
  if (lobbyNode) lobbyNode->SnoopSetSnooping(1);
  AddTimer(TIMER_INTERVAL);
  return 1;
}

// Works on a list that was never initialised, because every step checks for null or a zero count.
void CTableList::Exit() {
  RemoveAllTimers();
  if (lobbyNode) lobbyNode->SnoopSetSnooping(0);
  lobbyNode = nullptr;
  for (XULONG i = 0; entries && i < numTables; i++) {
    if (entries[i].node) entries[i].node->ExitCommNode();
    delete entries[i].node;
  }
  delete[] entries;
  entries = nullptr;
  numTables = 0;
  changedFlag = 0;
}

TTableEntry* CTableList::Entry(XLONG number) {
  // Numbers outside 1..numTables, such as 0 or numTables + 1, give null.
  if (!entries || number < 1 || static_cast<XULONG>(number) > numTables) return nullptr;
  return &entries[number - 1];
}

XLONG CTableList::SendReqStat(TTableEntry& entry) {
  const XLONG sent = SendLobbyRequest(entry.node, "ReqStat");
  if (!sent) dprintf("Unable to send KCBL packet on node\n");
  return sent;
}

XLONG CTableList::SendGetTableSettings(XLONG number) {
  TTableEntry* e = Entry(number);
  if (!e) return 0;
  // The status is set before sending, so the entry shows as waiting even when the send fails.
  e->status = TTableEntry::SETTINGS_ASKED;
  XLONG sent = lobbyNode && lobbyNode->SendInit();
  if (sent) {
    CKCBL& out = lobbyNode->SendDocument();
    // The id sent is base + number, the same id the table's node is named with.
    const XLONG id = static_cast<XLONG>(baseTableId + static_cast<XULONG>(number));
    sent = out.NewItem("GetTableSettings", KEND) && out.NewItem("TableId", KLONG, id, KEND);
    // SendKCBLPacket comes first in the && so it is called whatever NewItem returned; sent is 1
    // only when both succeeded.
    sent = lobbyNode->SendKCBLPacket() && sent;
  }
  if (!sent) dprintf("Unable to send KCBL packet on node\n");
  return sent;
}

XLONG CTableList::Pump(XLONG* changed) {
  *changed = changedFlag;
  changedFlag = 0;
  for (XULONG i = 0; entries && i < numTables; i++)
    if (!PumpTable(entries[i], changed)) return 0;
  return PumpSnooped(changed);
}

XLONG CTableList::PumpTable(TTableEntry& entry, XLONG* changed) {
  // Every packet waiting on the node is read in this turn, not just one.
  while (entry.node->IsDataAvailable()) {
    if (!entry.node->RecvKCBLPacket()) return xErrorTxt("Couldn't recv packet from table");
    CKCBL& doc = entry.node->RecvDocument();
    XLONG ok = 1;
    // One packet can carry several keywords, and they apply in this order. So "Created" together
    // with "Deleted" leaves a cleared entry.
    if (FindFromFirst(doc, "Created")) {
      entry.status = TTableEntry::CREATED;
      entry.counter = 0;
      *changed = 1;
    }
    if (FindFromFirst(doc, "Deleted")) {
      entry.Clear();
      *changed = 1;
    }
    if (FindFromFirst(doc, "Trig")) {
      SendGetTableSettings(entry.number);
      *changed = 1;
    }
    // ReadStat continues from the "Stat" item, where FindFromFirst left the cursor.
    if (FindFromFirst(doc, "Stat")) ok = ReadStat(entry, doc, changed);
    // The packet is freed before an error is returned, so a bad "Stat" does not leave it held.
    entry.node->RecvKCBLFree();
    if (!ok) return 0;
  }
  return 1;
}

// The items after "Stat": for each seat "S" (status, seat value) and, for a taken seat, "N".
XLONG CTableList::ReadStat(TTableEntry& entry, CKCBL& doc, XLONG* changed) {
  // A created table whose status arrives asks for its settings; a settings answer with word 4 set
  // then makes it LIVE.
  if (entry.status == TTableEntry::CREATED) SendGetTableSettings(entry.number);
  // Seats are read into locals first, so a malformed packet leaves the entry's seats as they were.
  XLONG status[TTableEntry::MAX_SEATS] = {}, value[TTableEntry::MAX_SEATS] = {};
  char names[TTableEntry::MAX_SEATS][TTableEntry::NAME_LENGTH + 1] = {};
  // Only the first `seats` seats are read. With 4 seats and only the third taken, the items run S,
  // S, S, N, S.
  for (XLONG s = 0; s < seats; s++) {
    if (!doc.NextItem(0) || xStrcmp(doc.GetKeyword() ? doc.GetKeyword() : "", "S") != 0 ||
        !doc.GetLong(0, &status[s]) || !doc.GetLong(1, &value[s]))
      return xErrorTxt("Couldn't get slotstatus");
    // A free seat (status 0) has no "N" item and keeps an empty name.
    if (!status[s]) continue;
    const char* name = nullptr;
    if (!doc.NextItem(0) || xStrcmp(doc.GetKeyword() ? doc.GetKeyword() : "", "N") != 0 ||
        !(name = doc.GetString(0)))
      return xErrorTxt("Couldn't get username");
    snprintf(names[s], sizeof(names[s]), "%s", name);
  }
  // Any "Stat", changed or not, counts as a sign of life and restarts the removal count.
  entry.counter = 0;
  bool differs = false;
  for (XLONG s = 0; s < seats; s++) {
    differs = differs || status[s] != entry.seatStatus[s] || value[s] != entry.seatValue[s] ||
              xStrcmp(names[s], entry.names[s]) != 0;
    entry.seatStatus[s] = status[s];
    entry.seatValue[s] = value[s];
    memcpy(entry.names[s], names[s], sizeof(entry.names[s]));
  }
  if (differs) *changed = 1;
  return 1;
}

XLONG CTableList::PumpSnooped(XLONG* changed) {
  // At most one snooped packet is handled per Pump.
  if (!lobbyNode || !lobbyNode->SnoopIsDataAvailable()) return 1;
  if (!lobbyNode->SnoopRecvKCBLPacket()) return xErrorTxt("Couldn't recv packet from infonode");
  CKCBL& doc = lobbyNode->RecvDocument();
  if (!FindFromFirst(doc, "GetTableSettings")) {
    // Not ours: the packet stays for the window's own readers.
    lobbyNode->SnoopFreeKCBL();
    return 1;
  }
  XLONG ok = 1;
  if (FindFromFirst(doc, "Success")) {
    XLONG words[kRecordWords] = {};
    // All 12 words must be present; a short record sets ok to 0, so Pump returns 0 once the packet
    // is freed.
    for (XLONG i = 0; i < kRecordWords && ok; i++) ok = doc.GetLong(i, &words[i]);
    if (!ok) {
      xErrorTxt("Couldn't get table data");
    } else {
      // Only the entry the answer names changes.
      const XLONG number = static_cast<XLONG>(static_cast<XULONG>(words[0]) - baseTableId);
      if (TTableEntry* e = Entry(number)) {
        // A nonzero word 4 makes the table live: its status is asked for at once and its settings
        // are copied. Zero leaves it CREATED.
        if (words[4] != 0) {
          e->status = TTableEntry::LIVE;
          SendReqStat(*e);
          e->counter = 0;
          for (XLONG i = 0; i < TTableEntry::SETTINGS; i++) e->settings[i] = words[kSettingsWords[i]];
        } else {
          e->status = TTableEntry::CREATED;
        }
        *changed = 1;
      }
    }
  }
  XLONG failed = 0;
  // A "Failed" item names a table id in the same way; that entry is cleared so the table can be
  // created again.
  if (FindFromFirst(doc, "Failed") && doc.GetLong(0, &failed)) {
    if (TTableEntry* e = Entry(static_cast<XLONG>(static_cast<XULONG>(failed) - baseTableId))) {
      e->Clear();
      *changed = 1;
    }
  }
  // The message is only logged.
  if (FindFromFirst(doc, "Message")) {
    char message[256];
    const char* text = doc.GetString(0);
    snprintf(message, sizeof(message), "%s", text ? text : "");
    dprintf("TableSettings Failed: %s\n", message);
  }
  lobbyNode->SnoopFreeKCBL();
  // A settings answer is also deleted from the link, whereas a packet that is not ours stays
  // there.
  lobbyNode->SnoopDeletePacket();
  return ok;
}

// Runs once per timer period. The status request goes out only when the counter equals
// requestTime, and each report resets the counter. With requestTime 5 and removalTime 10, a silent
// table is asked once at period 5 and cleared at period 10.
void CTableList::TimerHandler(XULONG) {
  for (XULONG i = 0; entries && i < numTables; i++) {
    TTableEntry& e = entries[i];
    e.counter++;
    if (e.counter == requestTime) SendReqStat(e);
    // Entries that are already UNKNOWN are not cleared again, so they do not mark the list changed
    // every period.
    if (e.counter >= removalTime && e.status != TTableEntry::UNKNOWN) {
      e.Clear();
      changedFlag = 1;
    }
  }
}
