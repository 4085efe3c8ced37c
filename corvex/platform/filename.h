#pragma once
// File names as the framework writes them, made usable on this system: "\" separates like "/",
// and a name missing as written has each part of its path matched ignoring ASCII case, since
// scripts spell the same folder "Xrs/" and "xrs/".
#include <cstddef>
#include <cstdio>

#include "corvex/core/types.h"

// Writes the system's name for `name` into `out`. Parts that match nothing stay as written, so a
// file about to be created keeps its own name under the folders found. 0 with errno set when the
// name does not fit.
CORVEX_API XLONG xPlatformFileName(const char* name, char* out, size_t size);

// fopen of the resolved name with close-on-exec; a folder is refused (EISDIR), as Windows does.
CORVEX_API FILE* xPlatformFileOpen(const char* name, const char* mode);

// 1 when both names lead to one and the same existing file.
CORVEX_API XLONG xPlatformSameFile(const char* a, const char* b);

// Deletes the regular files of the working folder whose names match `pattern`, a shell wildcard
// without "/" ("*.tab"); the number deleted.
CORVEX_API XLONG xPlatformDeleteMatching(const char* pattern);
