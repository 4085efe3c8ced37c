#pragma once
// The client's plug-in loader: modules of the installation folder loaded by module name
// ("<name>.so"), each known by an id that is never reused within the process. A plug-in that
// borrows the host's framework state (mode 2) is handed `glb` and `sglb` through its export
// DynamicLibraryInheritCorvex. Every operation returns 0 on failure and leaves one of its texts
// in *errorText; nothing is recorded on the framework's error object.
#include "corvex/core/types.h"

struct SGlobals;
struct SSysGlobals;

enum : XLONG {
  XDYNLIB_PLAIN = 0,    // no entry function is called
  XDYNLIB_OWN = 1,      // DynamicLibraryInitCorvex on load, DynamicLibraryExitCorvex on free
  XDYNLIB_INHERIT = 2,  // DynamicLibraryInheritCorvex(glb, sglb) on load
};

// The entry functions a module may export, with the error text they may set.
typedef XLONG (*TDynamicLibraryInherit)(SGlobals* glb, SSysGlobals* sglb, const char** errorText);
typedef XLONG (*TDynamicLibraryInit)(const char** errorText);
typedef XLONG (*TDynamicLibraryExit)(const char** errorText);

// Module names are [A-Za-z0-9_], at most this long.
constexpr XLONG XDYNLIB_MAX_NAME = 49;
// 1 when `name` is a module name the loader takes.
CORVEX_API XLONG xIsModuleName(const char* name);

// Loads module `name` in `mode`; its id (1, 2, ...), or 0. A failed load leaves nothing loaded.
CORVEX_API XLONG LoadDynamicLibrary(const char* name, XLONG mode, const char** errorText);
// The address of the export `function` of library `id`, or null.
CORVEX_API void* GetLibraryFunction(XLONG id, const char* function, const char** errorText);
// Unloads library `id`; 1, or 0.
CORVEX_API XLONG FreeDynamicLibrary(XLONG id, const char** errorText);
