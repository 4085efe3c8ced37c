#pragma once
// One seat of a table: who holds it, for whom it is kept, and how the holder stands in the round.
#include "corvex/core/types.h"

class CPlayerConnection {
public:
  static constexpr XLONG NAME_LENGTH = 30;

  explicit CPlayerConnection(XLONG seat);

  // Takes the seat for `userId`; refused while someone else holds it, unless it is kept for him.
  XLONG AllocateConnection(XULONG userId);
  // Frees the seat; the seat number and the name stay.
  void DeAllocateConnection();
  // Keeps the seat for its holder while he is away.
  XLONG ReserveConnection(XULONG userId);
  void SetName(const char* text);
  // The reserving user's id when kept, else 1 when held, else 0.
  XULONG GetSlotStatus() const;
  bool IsTaken() const { return userId != 0; }
  bool IsReserved() const { return reservedFor != 0; }

  XLONG seatNumber;
  XLONG playing = 0;
  XLONG betFlag = 0;
  XLONG idleRounds = 0;
  XLONG secondSeat = 0;
  XULONG reservedFor = 0;
  XULONG userId = 0;
  char name[NAME_LENGTH + 1] = {};
};
