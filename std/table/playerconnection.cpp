/*
 * Tracks who holds one table seat and for whom it is kept. AllocateConnection, ReserveConnection
 * and DeAllocateConnection move the seat between free, held and reserved, and each one resets the
 * round fields.
 */
#include "std/table/playerconnection.h"

#include "corvex/core/error.h"
#include "corvex/core/xstring.h"

CPlayerConnection::CPlayerConnection(XLONG seat) : seatNumber(seat) {}

XLONG CPlayerConnection::AllocateConnection(XULONG user) {
  // A held seat passes only to the user it is reserved for; a free seat goes to any user.
  if (userId != 0 && user != reservedFor)
    return xErrorTxt("CPlayerConnection::AllocateConnection: Seat reserved for another player");
  reservedFor = 0;
  playing = 0;
  betFlag = 0;
  idleRounds = 0;
  secondSeat = 0;
  userId = user;
  return 1;
}

void CPlayerConnection::DeAllocateConnection() {
  playing = 0;
  betFlag = 0;
  idleRounds = 0;
  secondSeat = 0;
  reservedFor = 0;
  userId = 0;
}

XLONG CPlayerConnection::ReserveConnection(XULONG user) {
  if (user == 0 || userId != user)
    return xErrorTxt("CPlayerConnections::ReserveConnection: User hasn't got this seat");
  if (reservedFor != 0)
    return xErrorTxt("CPlayerConnections::ReserveConnection: Seat was already reserved");
  playing = 0;
  betFlag = 0;
  idleRounds = 0;
  reservedFor = user;
  return 1;
}

void CPlayerConnection::SetName(const char* text) {
  xStrncpy(name, text ? text : "", NAME_LENGTH);
  // Names longer than NAME_LENGTH (30) are cut, and the last byte is always a terminator.
  name[NAME_LENGTH] = 0;
}

XULONG CPlayerConnection::GetSlotStatus() const {
  if (reservedFor) return reservedFor;
  return userId ? 1 : 0;
}
