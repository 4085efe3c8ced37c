#pragma once
// The short description of the player's computer that travels with every login ("MachineInfo"),
// and the computer's own address sent beside it.
#include "corvex/core/types.h"

struct TMachineInfo {
  char system[30];
  char directX[21];
  char processor[20];
  char features[20];
  char display[21];
  XULONG totalMemory;  // units of 1,000,000 bytes
  XULONG freeMemory;
};

// Fills the record: the casino knows the system, DirectX and processor names of the computers it
// was made for, none of which this one is, so they read "Unknown " / "DirectX:x.x" / "Unknown";
// the features, the desktop and the memory are this computer's.
void FillMachineInfo(TMachineInfo* info);

// This computer's IPv4 address as "%d.%d.%d.%d", or "" when its host name or address cannot be
// found. `out` holds at least 16 bytes.
void FormatLocalAddress(char* out);
