// The players at the client table's seats: their money, think bubbles, ids, pictures and names
// from the player node, and which seats are this user's.
#include <cmath>

#include "corvex/core/error.h"
#include "corvex/core/xstring.h"
#include "std/table/clienttable.h"
#include "std/table/clienttable_read_internal.h"
#include "std/table/playertag.h"
#include "std/table/tablealloc.h"

using clienttable_read::FirstKeyword;
using clienttable_read::Is;
using clienttable_read::Long;

// A `userId` of 0 makes no seat this user's, whatever the seat's id.
XLONG CClientTableBase::IsMine(XLONG seat) {
  CPlayerConnection* c = Seat(seat);
  return c && userId && c->userId == userId;
}

// Only chunks carrying this user's id are accepted.
bool CClientTableBase::ChunkAllowed(CCommNode*, XULONG id, XLONG) { return id == userId; }

// Hooks called before a seat's money or icon changes; returning 0 makes the money update fail.
XLONG CClientTableBase::OnPlayerMoney(XLONG) { return 1; }
XLONG CClientTableBase::OnPlayerIcon(XLONG) { return 1; }

XLONG CClientTableBase::ShowPlayerIcon(CPlayerTag* tag, XLONG seat) {
  return tag ? tag->SetIcon(GetIconFlags(seat), GetPicIndex(seat)) : 0;
}

XLONG CClientTableBase::IsSeated() {
  for (XLONG i = 0; i < numConnections; i++)
    if (userId && playerConnections[i]->userId == userId) return 1;
  return 0;
}

XLONG CClientTableBase::IsPlaying() {
  // While a reconnect is under way and started, this user counts as not playing.
  if (reconnectUnderWay && reconnectStarted) return 0;
  for (XLONG i = 0; i < numConnections; i++) {
    const CPlayerConnection* c = playerConnections[i];
    if (userId && c->userId == userId && c->playing) return 1;
  }
  return 0;
}

// Fills `mine[i]` with 1 for this user's seats and returns the last of them, or -1; `mine` needs
// room for `numConnections` entries, e.g. own seats 1 and 3 give {0,1,0,1} and 3.
XLONG CClientTableBase::GetMySlot(XLONG* mine) {
  XLONG last = -1;
  for (XLONG i = 0; i < numConnections; i++) {
    const bool own = userId && playerConnections[i]->userId == userId;
    if (mine) mine[i] = own ? 1 : 0;
    if (own) last = i;
  }
  return last;
}

XDOUBLE CClientTableBase::GetMyMoneyLeft() {
  const XLONG seat = GetMySlot();
  // With no seat, the result is the negative of this user's bet total.
  return (seat >= 0 ? money[seat] : 0.0) - GetMyBetTotal();
}

XLONG CClientTableBase::IsSlotStatusKnown() {
  for (XLONG i = 0; i < numConnections; i++)
    if (slotStatus[i] == -1) return 0;
  return 1;
}

XLONG CClientTableBase::CheckPlayerNode() {
  while (playerNode->NumRecvQuePackets() > 0) {
    // A packet that does not read as a document is skipped without ending the drain.
    if (!playerNode->RecvKCBLPacket()) continue;
    CKCBL& doc = playerNode->RecvDocument();
    XLONG ok = 1;
    // `maxIdle` is stored before the game spec is parsed, so it is kept even when the spec fails.
    if (Is(FirstKeyword(doc), "GameSpec")) {
      XLONG idle = 0;
      if (!Long(doc, "maxIdle", idle))
        ok = xErrorTxt(
            "CClientTableBase::CheckPlayerNode: Couldn't get max idle time in game "
            "sp"
            "ec packet");
      else
        maxIdle = idle;
      if (ok && !RecvGameSpecData())
        ok = xErrorTxt(
            "CClientTableBase::CheckPlayerNode: Couldn't parse game sp"
            "ec data");
    } else {
      doc.MainChunk();
      doc.FirstItem();
      XLONG seat = -1;
      XULONG user = 0;
      const bool chunk = doc.FindSubChunk("PrivatePlayerData", "PlNode") != 0;
      if (chunk) {
        // A negative seat leaves the message unread but `ok` unchanged.
        ok = RecvEnterPrivatePlayerData(playerNode, seat, user, "PlNode");
        // Another user's data is not this client's.
        if (ok && seat >= 0) ok = ReadPlayerNodeMessage(doc);
      } else {
        // The cursor is rewound because the sub-chunk search moved it.
        doc.MainChunk();
        doc.FirstItem();
        ok = ReadPlayerNodeMessage(doc);
      }
    }
    playerNode->RecvKCBLFree();
    // The first failed packet ends the drain; later ones stay queued for the next call.
    if (!ok) return 0;
  }
  return 1;
}

// Dispatches on the first keyword; each value follows in its own "D" item, read by `nextD`.
XLONG CClientTableBase::ReadPlayerNodeMessage(CKCBL& doc) {
  static const char kMoney[] = "CClientTableBase::CheckPlayerNode: Callback failed: Can't get "
                               "money on playernode";
  const char* first = doc.GetKeyword() ? doc.GetKeyword() : "";
  auto nextD = [&doc]() {
    return doc.NextItem(0) && doc.GetKeyword() && Is(doc.GetKeyword(), "D");
  };
  if (Is(first, "ServerMsg")) {
    const char* text = doc.GetString(0);
    char line[SERVER_MSG_TEXT + 1];
    xStrncpy(line, text ? text : "", SERVER_MSG_TEXT);
    return ShowServerLine(line);
  }
  // Every player's money goes to everyone at the table: a value that cannot be shown ends only
  // its own player's game; another player's is shown as 0 and noted.
  auto shown = [this](XLONG seat, bool read, XDOUBLE cash, XDOUBLE& value) {
    // Only finite, non-negative amounts are taken: NaN for this user's seat fails the message, for
    // another seat it shows 0.
    if (read && std::isfinite(cash) && cash >= 0) {
      value = cash;
      return true;
    }
    if (IsMine(seat)) return false;
    xErrorf("CClientTableBase::CheckPlayerNode: the money of seat %ld cannot be shown; 0 is shown",
            static_cast<long>(seat));
    value = 0.0;
    return true;
  };
  if (Is(first, "M")) {
    // Every amount is read before any is taken: a message refused changes nothing.
    XDOUBLE cash[64];
    // `cash` holds 64 seats; a table with more refuses the message.
    if (numConnections > 64) return xErrorTxt(kMoney);
    bool items = true;
    for (XLONG i = 0; i < numConnections; i++) {
      // Once one item is missing, `items` stays false, so every later seat counts as unread.
      items = items && nextD();
      XDOUBLE value = 0.0;
      const bool read = items && doc.GetDouble(0, &value);
      if (!shown(i, read, value, cash[i])) return xErrorTxt(kMoney);
    }
    for (XLONG i = 0; i < numConnections; i++) {
      // The hook runs before each seat's write.
      if (!OnPlayerMoney(i)) return xErrorTxt(kMoney);
      money[i] = cash[i];
    }
    return 1;
  }
  if (Is(first, "MJ")) {
    XLONG seat = -1;
    XDOUBLE cash = 0;
    // One "D" item: field 0 is the seat, checked with `IsSeat`, field 1 the amount.
    if (!nextD() || !doc.GetLong(0, &seat) || !IsSeat(seat)) return xErrorTxt(kMoney);
    XDOUBLE value = 0.0;
    const bool read = doc.GetDouble(1, &value) != 0;
    if (!shown(seat, read, value, cash)) return xErrorTxt(kMoney);
    if (!OnPlayerMoney(seat)) return xErrorTxt(kMoney);
    money[seat] = cash;
    return 1;
  }
  if (Is(first, "T") || Is(first, "PI")) {
    const bool bubbles = Is(first, "T");
    // "T" fills think bubbles, "PI" user ids; a short message fails, with earlier seats already
    // written.
    for (XLONG i = 0; i < numConnections; i++) {
      XLONG value = 0;
      if (!nextD() || !doc.GetLong(0, &value))
        return xErrorf("CClientTableBase::CheckPlayerNode: Couldn't read '%s'", first);
      if (bubbles)
        thinkBubbles[i] = value;
      else
        playerConnections[i]->userId = static_cast<XULONG>(value);
    }
    return 1;
  }
  if (Is(first, "IC")) {
    XLONG seat = -1, picture = 0, flags = 0;
    if (!nextD() || !doc.GetLong(0, &seat) || !doc.GetLong(1, &picture) ||
        !doc.GetLong(2, &flags) || !IsSeat(seat))
      return xErrorTxt("CClientTableBase::CheckPlayerNode: Couldn't read 'IC'");
    const char* name = doc.GetString(3);
    picIndexes[seat] = picture;
    iconFlags[seat] = flags;
    // Flag bit value 4 marks a second seat.
    playerConnections[seat]->secondSeat = (flags & 4) ? 1 : 0;
    delete[] names[seat];
    // The old name is freed first; if allocation fails the seat's name stays null.
    names[seat] = TableNewArray<char>(CPlayerConnection::NAME_LENGTH + 1);
    if (names[seat]) xStrncpy(names[seat], name ? name : "", CPlayerConnection::NAME_LENGTH);
    return OnPlayerIcon(seat);
  }
  // Unknown keywords are accepted and change nothing.
  return 1;
}
