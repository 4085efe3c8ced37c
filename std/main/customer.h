#pragma once
// The customer number the casino gave this computer's player: kept for the user outside the
// installation, in $XDG_CONFIG_HOME/ORLA_Casino/Vel as decimal text, read before every login and
// written when the player's details come back with a new one.
#include "corvex/core/types.h"

// The number last read or written; 0 when none is stored.
extern XLONG customerNumber;

// Reads the stored number into customerNumber: 1; a missing or malformed file gives 0 and the
// number 0.
XLONG ReadCustomerNumber();
// Stores `number` (the file is the old text or the new, never a part, readable by the user
// alone) and keeps it in customerNumber; 0 when it cannot be written.
XLONG WriteCustomerNumber(XLONG number);
