#pragma once
// What the machine is, for the casino's records of its players' computers: the system's names,
// the physical memory and the processor's multimedia features.
#include "corvex/core/types.h"

struct TMachineReport {
  char systemName[65];  // uname: "Linux"
  char release[65];     // the kernel's release
  char machine[65];     // "x86_64", ...
  XULONGLONG totalMemory;      // bytes of physical memory
  XULONGLONG availableMemory;  // bytes a program could still take (MemAvailable), else free
  XLONG hasMMX;
  XLONG hasSSE;  // the streaming SIMD extensions
};

// Fills `report`; the fields the system does not tell stay empty or 0. 0 without a report.
CORVEX_API XLONG xPlatformMachineReport(TMachineReport* report);
