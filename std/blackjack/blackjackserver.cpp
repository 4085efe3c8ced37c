// The blackjack server table: set-up, seats, bets, table options and the reconnect record.
#include "std/blackjack/blackjackserver.h"

#include <cmath>

#include "corvex/core/error.h"
#include "std/table/servercreatetable.h"
#include "std/table/tablealloc.h"

// Builds and tears down the table's six player records (seats 0 to 4 and the dealer at index
// DEALER) and its shoe. It answers the host's questions about seats, users and stakes, and reads
// the creator's table options into limits, times and privacy. ServerInit must run before any seat
// call, since Player() returns null until it has. ServerExit, which the destructor also runs,
// frees the records and clears the shoe. StoreVariables and RestoreVariables write and read one
// fixed sequence: every player record first, then the table's fields, then the shoe, so the two
// must change together.
CBlackJackServerTable::~CBlackJackServerTable() { ServerExit(); }

XLONG CBlackJackServerTable::ServerInit() {
  // SEATS + 1 slots hold seats 0 to 4 and the dealer at index 5, which the loop below fills
  // through i <= DEALER.
  players = TableNewArray<CBlackJackServerPlayer*>(SEATS + 1);
  if (!players) return xErrorTxt("CBlackJackServerTable::ServerInit: No memory for twentyonePlayers");
  for (XLONG i = 0; i <= DEALER; i++) {
    players[i] = TableNew<CBlackJackServerPlayer>();
    if (!players[i])
      return xErrorTxt("CBlackJackServerTable::ServerInit: No memory for twentyonePlayer");
    players[i]->Attach(this, i);
  }
  // The options parser is registered only when a creator exists, with this table as the context
  // that ParseTableOptions casts back.
  if (CServerCreateTable* creator = GetTableCreator()) creator->SetOptionsParser(this, ParseTableOptions);
  // Starting at the dealer index makes NextBettingSeat's downward scan begin with seat 4.
  currentSeat = SEATS;
  // The shoe takes the table's random source before it is built.
  shoe.SetRandom(GetRandom());
  if (!shoe.Init(DECKS)) return xErrorTxt("CBlackJackServerTable::ServerInit: No memory for deck");
  return 1;
}

XLONG CBlackJackServerTable::ServerExit() {
  if (players) {
    for (XLONG i = 0; i <= DEALER; i++) delete players[i];
    delete[] players;
    // Nulling the array makes a later call, such as the destructor's after an explicit exit, skip
    // the deletes and only clear the shoe again.
    players = nullptr;
  }
  shoe.Clear();
  return 1;
}

XLONG CBlackJackServerTable::CreatePlayerGame(XLONG seat, XULONG) {
  // Creating and deleting a seat's game both just reset its record; an out-of-range seat is
  // ignored and still reports 1.
  if (CBlackJackServerPlayer* p = Player(seat)) p->Reset();
  return 1;
}

XLONG CBlackJackServerTable::DeletePlayerGame(XLONG seat) {
  if (CBlackJackServerPlayer* p = Player(seat)) p->Reset();
  return 1;
}

XLONG CBlackJackServerTable::ZeroPlayer(XLONG seat) {
  CPlayerConnection* c = Seat(seat);
  // Free seats are left as they are; a taken seat gets a fresh record, is marked playing and shows
  // its think bubble, whose result is returned.
  if (!c || !c->IsTaken()) return 1;
  if (CBlackJackServerPlayer* p = Player(seat)) p->Reset();
  c->playing = 1;
  return SetThinkBubble(seat);
}

XLONG CBlackJackServerTable::ZeroTable() {
  // The dealer is reset directly because ZeroPlayer only handles seats with a taken connection.
  for (XLONG i = 0; i < SEATS; i++) ZeroPlayer(i);
  if (CBlackJackServerPlayer* dealer = Player(DEALER)) dealer->Reset();
  return 1;
}

XLONG CBlackJackServerTable::HasBet(XLONG seat) {
  // The dealer index is refused, so HasBet(DEALER) is 0; any nonzero bet counts.
  CBlackJackServerPlayer* p = seat < DEALER ? Player(seat) : nullptr;
  return p && p->GetBet() != 0.0 ? 1 : 0;
}

bool CBlackJackServerTable::IsBetting(XLONG seat) {
  CPlayerConnection* c = Seat(seat);
  // This is the test the round uses to decide who gets cards, turns and settlement; clearing
  // betFlag drops a seat out of it.
  return c && c->IsTaken() && c->playing && c->betFlag && Player(seat);
}

XDOUBLE CBlackJackServerTable::GetUserStake(XULONG userId) {
  XDOUBLE sum = 0.0;
  // A user may hold several seats and the stakes of all of them are added: stakes of 10 and 25 on
  // seats 1 and 3 give 35.
  for (XLONG i = 0; i < SEATS; i++) {
    CPlayerConnection* c = Seat(i);
    if (c && c->userId == userId && Player(i)) sum += Player(i)->GetStake();
  }
  return sum;
}

XDOUBLE CBlackJackServerTable::GetPendingCash(XULONG userId) { return GetUserStake(userId); }

XLONG CBlackJackServerTable::IsPlayerPlaying(XULONG userId) {
  // Between rounds nobody counts as playing; otherwise only seats whose hand is not closed add
  // their stakes, and a nonzero sum means playing.
  if (gameState == ROUND_END) return 0;
  XDOUBLE sum = 0.0;
  for (XLONG i = 0; i < SEATS; i++) {
    CPlayerConnection* c = Seat(i);
    CBlackJackServerPlayer* p = Player(i);
    if (c && p && c->userId == userId && !p->IsClosed()) sum += p->GetStake();
  }
  return sum != 0.0 ? 1 : 0;
}

XLONG CBlackJackServerTable::HoldSeatOnDeparture(XLONG seat) {
  // Seats are held only mid-round in the game state; before the deal and after settlement a
  // leaving player's seat goes at once.
  if (GetServerState() != STATE_GAME || gameState == ROUND_START || gameState == ROUND_END) return 0;
  CBlackJackServerPlayer* p = seat < DEALER ? Player(seat) : nullptr;
  // A natural is paid when it is shown: nothing is left open on its seat.
  return IsBetting(seat) && p && p->Count(1) > 0 && p->GetBet() != 0.0 ? 1 : 0;
}

XLONG CBlackJackServerTable::SendTableInfo() {
  CCommNode* node = GetTableNode();
  // One packet carries the data of every taken seat, and a failure on any seat returns before it
  // is sent.
  if (!node->SendInit()) return xErrorTxt("CBlackJackServerTable::SendTableInfo: SendInit failed");
  for (XLONG i = 0; i < SEATS; i++) {
    CPlayerConnection* c = Seat(i);
    if (!c || !c->IsTaken() || !Player(i)) continue;
    if (!Player(i)->SendTableToPlayers(0, 1))
      return xErrorTxt("CBlackJackServerTable::SendTableInfo: SendTableToPlayers failed");
  }
  if (!node->SendKCBLPacket())
    return xErrorTxt("CBlackJackServerTable::SendTableInfo: SendKCBLPacket failed");
  return 1;
}

void CBlackJackServerTable::ForEachChunk(const char* packetName,
                                         const std::function<bool(XLONG, XULONG)>& serve,
                                         const char* enterFailed) {
  CCommNode* node = GetTableNode();
  // The scan starts at the first item of the main chunk of the document already received on the
  // table node.
  CKCBL& doc = node->RecvDocument();
  doc.MainChunk();
  doc.FirstItem();
  for (;;) {
    XLONG seat = -1;
    XULONG user = 0;
    // A chunk that does not read, or one its sender may not send, ends the scan.
    if (!RecvEnterPrivatePlayerData(node, seat, user, packetName)) {
      if (enterFailed) xErrorTxt(enterFailed);
      return;
    }
    // A negative seat from a chunk that did read also ends the scan.
    if (seat < 0) return;
    const bool goOn = serve(seat, user);
    // The chunk is left before the next item is sought, whatever serve answered.
    RecvExitPlayerData(node);
    if (!goOn || !doc.NextItem(0)) return;
  }
}

XLONG CBlackJackServerTable::CheckIncomingBetData() {
  // Bet chunks are served in order. A chunk from a user who does not hold the seat, or for a seat
  // that is not playing, stops the scan, and a bet the seat's record refuses removes the user. The
  // result is always 1.
  ForEachChunk("TwentyonePlayerBet", [this](XLONG seat, XULONG user) {
    CPlayerConnection* c = Seat(seat);
    if (c->userId != user || !c->playing) return false;
    if (!Player(seat)->GetIncomingBets()) {
      CrashUser(user);
      return false;
    }
    return true;
  }, "CBlackJackServerTable::CheckIncomingBetData: RecvEnterPrivatePlayerData failed");
  return 1;
}

XLONG CBlackJackServerTable::RemoveBetFlagForInvalidPlayers(XLONG seat) {
  CPlayerConnection* c = Seat(seat);
  // A free seat is skipped; otherwise every seat held by the same user as `seat` is checked, not
  // only `seat` itself.
  if (!c || !c->IsTaken()) return 1;
  for (XLONG i = 0; i < SEATS; i++) {
    CPlayerConnection* o = Seat(i);
    CBlackJackServerPlayer* p = Player(i);
    // A seat is stripped only when its bet flag is set and its bet is below the minimum: with
    // minTable 5, a bet of 2 is withdrawn, its flag and bubble are cleared and the table is
    // resent, while 5 or more stays.
    if (!p || o->userId != c->userId || !o->betFlag || p->GetBet() >= minTable) continue;
    o->betFlag = 0;
    ClearThinkBubble(i);
    p->WithdrawBet();
    // A failed resend is recorded but does not stop the checks of the other seats.
    if (!p->SendTableToPlayers(1, 1))
      xErrorTxt("CBlackJackServerTable::RemoveBetFlagForInvalidPlayers: SendTableToPlayers failed");
  }
  return 1;
}

XLONG CBlackJackServerTable::SendGameSpecData() {
  // Items are added to the player node's document that the caller started; no packet is begun or
  // sent here.
  CKCBL& doc = GetPlayerNode()->SendDocument();
  if (!doc.NewItem("MinTable", KDOUBLE, minTable, KEND))
    return xErrorTxt("CBlackJackServerTable::SendGameSpecData: NewItem 'MinTable' failed");
  if (!doc.NewItem("MaxTable", KDOUBLE, maxTable, KEND))
    return xErrorTxt("CBlackJackServerTable::SendGameSpecData: NewItem 'MaxTable' failed");
  return 1;
}

// ---- Table options ----

XLONG CBlackJackServerTable::ParseTableOptions(CCommNode* node, XLONG count, XLONG& refuse,
                                               void* context) {
  // No option refuses the table, so refuse is always left 0.
  refuse = 0;
  auto* table = static_cast<CBlackJackServerTable*>(context);
  if (!node || !table) return 0;
  CKCBL& doc = node->RecvDocument();
  XULONG owner = 0;
  XLONG privacy = 0, limit = 0, timeChoice = 0;
  for (XLONG i = 0; i < count; i++) {
    XLONG id = 0, value = 0;
    // A control that cannot be read fails the whole parse, and the fields set by earlier controls
    // stay set.
    if (!CServerCreateTable::NextControl(doc, id, value)) return 0;
    // Controls are read in order and a later one with the same id overrides an earlier one;
    // unmatched ids or values are ignored. privacy is 1 for a public table with no owner, 2 for a
    // private one owned by its creator, and 0 when neither was given.
    if (id == 114 && value == 112) {
      owner = 0;
      table->privateFlag = 0;
      privacy = 1;
    } else if (id == 114 && value == 113) {
      owner = table->GetCreatorId();
      table->privateFlag = 1;
      privacy = 2;
    } else if (id == 118 && value >= 115 && value <= 117) {
      // Values 115 to 117 pick a row: 116 gives minTable 5, maxTable 500 and limit 2, and limit
      // stays 0 when no limit was chosen.
      static constexpr XDOUBLE kLimits[3][2] = {{1.0, 100.0}, {5.0, 500.0}, {25.0, 1000.0}};
      table->minTable = kLimits[value - 115][0];
      table->maxTable = kLimits[value - 115][1];
      limit = value - 114;
    } else if (id == 119) {
      // This control always sets the bet time to 30 seconds; only values 120 and 121 change the
      // decision time, to 15 or 30 seconds, with timeChoice 1 or 2.
      table->SetBetTime(30);
      if (value == 120 || value == 121) {
        table->decisionTime = value == 120 ? 15 : 30;
        timeChoice = value - 119;
      }
    }
  }
  // The record reaches the database only when the process link is in use; a refused update or a
  // zero result fails the parse before the owner is set.
  if (table->IsProcessLinkInUse()) {
    obdbTable record{};
    record.tableId = table->GetTableId();
    record.owner = owner;
    // The word order is fixed, and a 0 in the last three words means that option was not given.
    const XULONG words[6] = {0, static_cast<XULONG>(table->privateFlag), 1,
                             static_cast<XULONG>(privacy), static_cast<XULONG>(limit),
                             static_cast<XULONG>(timeChoice)};
    for (XLONG i = 0; i < 6; i++) record.words[i] = words[i];
    XLONG result = 0;
    CDBConnBase* db = table->GetDatabase();
    if (!db || !db->UpdateTableInfo(record.tableId, &record, result) || !result) {
      table->DrainDbErrors("ParseTableOptions: db call returned error:%s");
      return 0;
    }
  }
  // A public table, or one whose privacy was never given, gets owner 0.
  table->SetTableOwner(owner);
  return 1;
}

// ---- Reconnect record ----

XLONG CBlackJackServerTable::StoreVariables() {
  // Without ServerInit there is nothing to store or restore.
  if (!players) return 0;
  // Every record, the dealer's too, is written first; RestoreVariables reads in the same order, so
  // a field added here must be added there at the same place.
  for (XLONG i = 0; i <= DEALER; i++)
    if (!players[i]->SaveVariables()) return 0;
  // The round state is not part of this record.
  if (!SSPutDouble(minTable) || !SSPutDouble(maxTable) || !SSPutLong(currentSeat) ||
      !SSPutLong(holeCard))
    return xErrorTxt("CBlackJackServerTable::StoreVariables: the store is full");
  return shoe.Save(this);
}

XLONG CBlackJackServerTable::RestoreVariables() {
  if (!players) return 0;
  for (XLONG i = 0; i <= DEALER; i++)
    if (!players[i]->LoadVariables()) return 0;
  XDOUBLE minimum = 0.0, maximum = 0.0;
  XLONG seat = 0, hole = 0;
  // A short record fails before any table field changes.
  if (!SSGetDouble(minimum) || !SSGetDouble(maximum) || !SSGetLong(seat) || !SSGetLong(hole))
    return xErrorTxt("CBlackJackServerTable::RestoreVariables: the record is cut short");
  // The values must pass these checks before they replace the fields: limits in whole cents with
  // the minimum not above the maximum, a seat from 0 to DEALER and a hole card from 0 to 51. The
  // player records loaded above stay loaded even when a check fails.
  if (!CBlackJackBetChecker::IsCentAmount(minimum) || !CBlackJackBetChecker::IsCentAmount(maximum) ||
      minimum > maximum || seat < 0 || seat > DEALER || hole < 0 || hole > 51)
    return xErrorTxt("CBlackJackServerTable::RestoreVariables: the table's record is out of range");
  minTable = minimum;
  maxTable = maximum;
  currentSeat = seat;
  holeCard = hole;
  // The shoe comes last, matching StoreVariables.
  return shoe.Load(this);
}
