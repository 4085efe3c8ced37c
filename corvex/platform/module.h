#pragma once
// Shared-object modules of the installation: the program's own folder, and plug-ins loaded from
// it by file name with every symbol bound at once and none of theirs shared with later modules.
#include <cstddef>

#include "corvex/core/types.h"

// Writes the folder that holds the running program (no trailing "/") into `out`; 0 when it
// cannot be found or does not fit.
CORVEX_API XLONG xPlatformProgramFolder(char* out, size_t size);
// Makes the program's own folder the working folder; 0 when it cannot.
CORVEX_API XLONG xPlatformChangeToProgramFolder();

// Loads `<program folder>/<fileName>`; the module, or null. `fileName` must be a bare name: one
// holding "/" is refused without touching a file.
CORVEX_API void* xPlatformLoadModule(const char* fileName);
// The address of the module's export `symbol`, or null.
CORVEX_API void* xPlatformModuleSymbol(void* module, const char* symbol);
// Releases a module of xPlatformLoadModule; 0 when the system refused.
CORVEX_API XLONG xPlatformFreeModule(void* module);
