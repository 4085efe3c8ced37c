/*
 * Runs the roulette table. It owns one player object per seat and takes the limits, bet time and
 * owner from the creator's options. It hands each seat's bet chunk to that seat's player and
 * drives the round. GameHandler alternates between two states. The spin state draws one number,
 * has every playing seat pay and book it into a single packet, then waits SPIN_DELAY_MS; the wait
 * state starts the next round. Player gives null until ServerInit allocates the seats.
 * StoreVariables and RestoreVariables use one fixed order.
 */
#include "std/wheel/wheelservertable.h"

#include <cstring>

#include "corvex/core/error.h"
#include "corvex/core/memory.h"
#include "std/table/servercreatetable.h"
#include "std/table/tablealloc.h"
#include "std/wheel/wheellayout.h"

CRouletteServerTable::CRouletteServerTable() { SetBetTime(DEFAULT_BET_TIME); }

CRouletteServerTable::~CRouletteServerTable() { ServerExit(); }

CRouletteServerPlayer* CRouletteServerTable::Player(XLONG seat) {
  // Null before ServerInit, after ServerExit, and for any seat outside 0..NUM_SEATS-1.
  return players && seat >= 0 && seat < NUM_SEATS ? players[seat] : nullptr;
}

XULONG CRouletteServerTable::PlayingUser(XLONG seat) {
  CPlayerConnection* c = Seat(seat);
  // 0 for a missing seat, a free one, or one that is not playing; callers treat 0 as "no user".
  return c && c->IsTaken() && c->playing ? c->userId : 0;
}

XLONG CRouletteServerTable::ServerInit() {
  // A failure midway returns with the earlier seats already allocated; ServerExit skips null
  // entries.
  players = TableNewArray<CRouletteServerPlayer*>(NUM_SEATS);
  if (!players) return xErrorTxt("CRouletteServerTable::ServerInit: No memory for wheelPlayers");
  for (XLONG i = 0; i < NUM_SEATS; ++i) {
    players[i] = TableNew<CRouletteServerPlayer>();
    if (!players[i])
      return xErrorTxt("CRouletteServerTable::ServerInit: No memory for wheelPlayer");
    players[i]->SetTable(this, i);
  }
  // Only when a creator exists are creation options parsed; otherwise limits and bet time stay as
  // the constructor left them.
  if (CServerCreateTable* creator = GetTableCreator())
    creator->SetOptionsParser(this, ParseTableOptions);
  return 1;
}

XLONG CRouletteServerTable::ServerExit() {
  // `players` is reset to null below, so a second call, such as the one from the destructor,
  // returns at once.
  if (!players) return 1;
  for (XLONG i = 0; i < NUM_SEATS; ++i) {
    if (!players[i]) continue;
    players[i]->Exit();
    players[i]->Clear();
    delete players[i];
  }
  delete[] players;
  players = nullptr;
  return 1;
}

XLONG CRouletteServerTable::CreatePlayerGame(XLONG seat, XULONG) {
  if (CRouletteServerPlayer* p = Player(seat)) p->Clear();
  return 1;
}

XLONG CRouletteServerTable::DeletePlayerGame(XLONG seat) {
  if (CRouletteServerPlayer* p = Player(seat)) p->Clear();
  return 1;
}

XLONG CRouletteServerTable::ZeroTable() {
  for (XLONG i = 0; i < NUM_SEATS; ++i) ZeroPlayer(i);
  return 1;
}

XLONG CRouletteServerTable::ZeroPlayer(XLONG seat) {
  CPlayerConnection* c = Seat(seat);
  CRouletteServerPlayer* p = Player(seat);
  // A free seat is left alone. A taken one loses its bets and is marked playing.
  if (!c || !p || !c->IsTaken()) return 1;
  p->Clear();
  c->playing = 1;
  return 1;
}

void CRouletteServerTable::Message(const char* text) {
  // A null text is stored as an empty one.
  lastMessage = text ? text : "";
  dprintf("MWHEEL %lu: %s\n", static_cast<unsigned long>(GetTableId()), lastMessage.c_str());
}

XLONG CRouletteServerTable::ApplyOption(XLONG group, XLONG choice, XULONG& owner,
                                        XLONG& privateFlag, XLONG& ownerKind, XLONG& limitSet,
                                        XLONG& timeClass) {
  struct SLimitSet {
    XLONG choice;
    SWheelLimits limits;
  };
  // The three limit sets a creator can pick. A set's position becomes betSign (0-2) and limitSet
  // (1-3).
  static const SLimitSet kLimitSets[] = {
      {115, {1, 1000000, 1, 100, 1, 100, 50}},
      {116, {5, 1000000, 1, 100, 5, 500, 250}},
      {117, {25, 1000000, 5, 100, 25, 1000, 500}},
  };
  // Options apply in the order given, so a later pair of the same group overrides an earlier one.
  // Unmatched groups and choices change nothing.
  if (group == 114 && choice == 112) {
    owner = 0;
    privateFlag = 0;
    ownerKind = 1;
  } else if (group == 114 && choice == 113) {
    owner = GetCreatorId();
    privateFlag = 1;
    ownerKind = 2;
  } else if (group == 118) {
    for (XLONG i = 0; i < 3; ++i) {
      if (kLimitSets[i].choice != choice) continue;
      limits = kLimitSets[i].limits;
      betSign = i;
      limitSet = i + 1;
    }
  } else if (group == 119 && (choice == 120 || choice == 121 || choice == 122)) {
    // The bet time is 30, 45 or 90. timeClass is 1 only for the first choice.
    SetBetTime(choice == 120 ? 30 : choice == 121 ? 45 : 90);
    timeClass = choice == 120 ? 1 : 2;
  }
  return 1;
}

XLONG CRouletteServerTable::ParseTableOptions(CCommNode* node, XLONG count, XLONG& refuse,
                                              void* context) {
  refuse = 0;
  std::vector<std::pair<XLONG, XLONG>> options;
  CKCBL& doc = node->RecvDocument();
  XLONG group = 0, choice = 0;
  // Stops early when the document runs out of control items, so fewer than `count` pairs may be
  // used.
  for (XLONG i = 0; i < count && CServerCreateTable::NextControl(doc, group, choice); ++i)
    options.emplace_back(group, choice);
  return static_cast<CRouletteServerTable*>(context)->UseTableOptions(options);
}

XLONG CRouletteServerTable::UseTableOptions(const std::vector<std::pair<XLONG, XLONG>>& options) {
  XULONG owner = 0;
  XLONG privateFlag = 0, ownerKind = 0, limitSet = 0, timeClass = 0;
  for (const auto& [group, choice] : options)
    ApplyOption(group, choice, owner, privateFlag, ownerKind, limitSet, timeClass);
  // Only a table of the casino's table processes has a record. Offline the table's id is the
  // program's own: a record of that id in the table file is another table's, and neither its
  // owner nor its words are this table's to check or overwrite.
  if (CDBConnBase* db = GetDatabase(); db && IsProcessLinkInUse()) {
    obdbTable record{};
    record.tableId = GetTableId();
    record.owner = owner;
    // Six words in this order: the first and third are fixed, and the rest carry the privacy flag,
    // owner kind, limit set and time class chosen above.
    const XULONG words[] = {0,
                            static_cast<XULONG>(privateFlag),
                            1,
                            static_cast<XULONG>(ownerKind),
                            static_cast<XULONG>(limitSet),
                            static_cast<XULONG>(timeClass)};
    for (size_t w = 0; w < sizeof words / sizeof words[0]; ++w) record.words[w] = words[w];
    XLONG updated = 0;
    if (!db->UpdateTableInfo(record.tableId, &record, updated)) {
      DrainDbErrors("ParseTableOptions: db call returned error:%s");
      return 0;
    }
  }
  // Every table gets its owner, whether or not it has a record, but a table with a record gets it
  // only after the update succeeded.
  SetTableOwner(owner);
  return 1;
}

XLONG CRouletteServerTable::CheckIncomingBetData() {
  CCommNode* node = GetTableNode();
  CKCBL& doc = node->RecvDocument();
  doc.MainChunk();
  // Visits every item of the main chunk. A `continue` jumps to the loop's condition, so it still
  // advances through NextItem.
  if (!doc.FirstItem()) return 1;
  do {
    // Bets come as the player's private chunk; a "PlayerData" one is not a bet.
    const char* keyword = doc.GetKeyword();
    if (!keyword || keyword[0] != '{' || doc.GetNumStrings() < 2) continue;
    const char* kind = doc.GetString(0);
    const char* name = doc.GetString(1);
    if (!kind || !name || strcmp(kind, "PrivatePlayerData") != 0 ||
        strcmp(name, "WheelPlayerBet") != 0)
      continue;
    XLONG seat = -1;
    XULONG user = 0;
    if (!RecvEnterPrivatePlayerData(node, seat, user, "WheelPlayerBet")) return 0;
    // A chunk from anyone but the seat's holder was dropped by the base.
    if (seat < 0) continue;
    CPlayerConnection* c = Seat(seat);
    const XLONG playing = c->playing;
    // A chunk from the wrong user, or from a seat that is not playing, leaves the chunk and aborts
    // the whole scan.
    if (c->userId != user) {
      RecvExitPlayerData(node);
      return xErrorTxt("CRouletteServerTable::CheckIncomingBetData: PlayerId incorrect\n");
    }
    if (!playing) {
      RecvExitPlayerData(node);
      return xErrorTxt("CRouletteServerTable::CheckIncomingBetData: Playingflag not set\n");
    }
    const XLONG ok = Player(seat)->GetIncomingBets();
    RecvExitPlayerData(node);
    // A failed bet crashes its user and ends the scan with 1, so later chunks of this call are not
    // read.
    if (!ok) {
      CrashUser(user);
      return 1;
    }
  } while (doc.NextItem(0));
  return 1;
}

XLONG CRouletteServerTable::Spin() {
  // The number is drawn once and used for every seat.
  const XLONG number = static_cast<XLONG>(Rand(WHEEL_NUMBERS));
  CCommNode* node = GetTableNode();
  // A single SendInit covers the whole packet. Each seat's Spin adds its chunk, and the number is
  // appended after them.
  if (!node->SendInit()) return xErrorTxt("CRouletteServerTable::Spin: Can't init send");
  for (XLONG i = 0; i < NUM_SEATS; ++i) {
    const XULONG user = PlayingUser(i);
    if (!user) continue;
    // A seat that fails is logged, and the remaining seats are still paid.
    if (!Player(i)->Spin(number))
      xErrorf("CRouletteServerTable::Spin: Couldn't spin player: %ld slot: %ld",
              static_cast<long>(user), static_cast<long>(i));
  }
  if (!node->SendDocument().NewItem("Number", KLONG, number, KEND))
    return xErrorTxt("CRouletteServerTable::Spin: Can't add number to packet");
  if (!node->SendKCBLPacket()) return xErrorTxt("CRouletteServerTable::Spin: Can't send packet");
  return 1;
}

XLONG CRouletteServerTable::GameHandler() {
  // GAME_SPIN announces the state, spins and pays, sets GAME_WAIT, frees the departed seats and
  // waits. GAME_WAIT sets GAME_SPIN back and starts a new round, so the following call spins.
  switch (gameState) {
    case GAME_SPIN:
      SendChangeGameState(GAME_SPIN);
      Spin();
      gameState = GAME_WAIT;
      // The bets of players who left were played with the others'.
      ReleaseDepartedSeats();
      return Delay(SPIN_DELAY_MS);
    case GAME_WAIT:
      gameState = GAME_SPIN;
      return StartNewRound();
    default:
      return xErrorTxt("CRouletteServerTable::GameHandler: Default Case reached!");
  }
}

XLONG CRouletteServerTable::SendTableInfo() {
  // Each taken seat gets a packet of its own that carries its whole table.
  for (XLONG i = 0; i < NUM_SEATS; ++i) {
    CPlayerConnection* c = Seat(i);
    if (!c || !c->IsTaken()) continue;
    if (!Player(i)->SendTableToPlayers(1, 1))
      return xErrorTxt("CRouletteServer::SendTableInfo: SendTableToPlayers failed");
  }
  return 1;
}

XLONG CRouletteServerTable::RemoveBetFlagForInvalidPlayers(XLONG seat) {
  const XULONG user = PlayingUser(seat);
  CDBConnBase* db = GetDatabase();
  if (!user || !db) return 1;
  XDOUBLE cash = 0;
  XLONG found = 0;
  if (!db->GetUserCash(user, cash, found)) {
    DrainDbErrors(
        "CRouletteServerTable::RemoveBetFlagForInvalidPlayers: db call returned error:%s");
    return 1;
  }
  if (!found) return 1;
  CRouletteServerPlayer* p = Player(seat);
  CBetChecker& checker = p->GetChecker();
  XDOUBLE total = 0;
  const char* text = nullptr;
  // Checks the seat's bets as final against the cash the user has now and strips those
  // ClearInvalidBets finds invalid. A database failure or an unknown user leaves the bets as they
  // are, and the result is 1 either way.
  if (!checker.CheckBets(p->GetBets(), cash, limits, &total, 1, &text))
    checker.ClearInvalidBets(p->GetBets(), limits, &total, &text);
  return 1;
}

XLONG CRouletteServerTable::SendGameSpecData() {
  CKCBL& doc = GetPlayerNode()->SendDocument();
  const struct {
    const char* name;
    XDOUBLE value;
  } items[] = {{"MinTable", limits.minTable},   {"MaxTable", limits.maxTable},
               {"MinNr", limits.minNr},         {"MaxNr", limits.maxNr},
               {"MinExtern", limits.minExtern}, {"MaxEven", limits.maxEven},
               {"Max2to1", limits.max2to1}};
  // The seven limits, then BetSign, are added to the send document that the caller began on the
  // player node.
  for (const auto& item : items)
    if (!doc.NewItem(item.name, KDOUBLE, item.value, KEND))
      return xErrorf("CRouletteServerTable::SendGameSpecData: NewItem '%s' failed", item.name);
  if (!doc.NewItem("BetSign", KLONG, betSign, KEND))
    return xErrorTxt("CRouletteServerTable::SendGameSpecData: NewItem 'BetSign' failed");
  return 1;
}

namespace {
// The seven limits in the order they are stored and sent.
XDOUBLE* LimitFields(SWheelLimits& l, XLONG i) {
  XDOUBLE* const fields[] = {&l.minTable,  &l.maxTable, &l.minNr,  &l.maxNr,
                             &l.minExtern, &l.maxEven,  &l.max2to1};
  // `i` must be 0-6; both callers loop exactly seven times.
  return fields[i];
}
}  // namespace

XLONG CRouletteServerTable::StoreVariables() {
  // Order: each seat's bets and flag, then the seven limits, then betSign. RestoreVariables reads
  // them back in the same order. A missing seat or a failed write gives 0.
  for (XLONG i = 0; i < NUM_SEATS; ++i)
    if (!Player(i) || !Player(i)->StoreBets()) return 0;
  for (XLONG i = 0; i < 7; ++i)
    if (!SSPutDouble(*LimitFields(limits, i))) return 0;
  return SSPutLong(betSign);
}

XLONG CRouletteServerTable::RestoreVariables() {
  for (XLONG i = 0; i < NUM_SEATS; ++i)
    if (!Player(i) || !Player(i)->RestoreBets()) return 0;
  for (XLONG i = 0; i < 7; ++i)
    if (!SSGetDouble(*LimitFields(limits, i))) return 0;
  return SSGetLong(betSign);
}

XDOUBLE CRouletteServerTable::GetPendingCash(XULONG userId) {
  for (XLONG i = 0; i < NUM_SEATS; ++i) {
    CPlayerConnection* c = Seat(i);
    // The first taken seat held by the user answers. A user at no seat has 0 pending.
    if (c && c->IsTaken() && c->userId == userId && Player(i)) return Player(i)->GetPendingCash();
  }
  return 0.0;
}

XLONG CRouletteServerTable::HoldSeatOnDeparture(XLONG seat) {
  const XLONG state = GetServerState();
  // Bets count as closed when the table is idle, sending table info, or in game with the spin
  // next. Only then is the seat held, and only for a playing user with money on the layout.
  const bool betsClosed = state == STATE_IDLE_PLAYERS || state == STATE_TABLE_INFO ||
                          (state == STATE_GAME && gameState == GAME_SPIN);
  return betsClosed && PlayingUser(seat) && Player(seat)->GetPendingCash() > 0 ? 1 : 0;
}

XLONG CRouletteServerTable::IsPlayerPlaying(XULONG userId) {
  // A user counts as playing while any amount is on their seat's layout.
  return GetPendingCash(userId) > 0 ? 1 : 0;
}
