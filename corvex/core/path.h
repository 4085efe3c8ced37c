#pragma once
// Path functions. Each result is a new string from xAllocMem, freed with String_Free, or null
// (a null argument gives null). "/" and "\" both separate; the joining separator is "/".
#include <cstddef>

#include "corvex/core/types.h"

CORVEX_API char* String_Alloc(size_t n);
CORVEX_API void String_Free(char* s);

// `dir`, a "/" when needed, then `sub` without one leading separator or blank.
CORVEX_API char* String_SubDir(const char* dir, const char* sub);
// `dir` unchanged, a "/" unless its last non-blank character is a separator or it is blank.
CORVEX_API char* String_MergeDirectoryAndFile(const char* dir, const char* file);
// The text before the last separator (not counting one in the first position), or "".
CORVEX_API char* String_FileNamePath(const char* path);
// The last component up to its first blank; null when there is none.
CORVEX_API char* String_FileName(const char* path);
// As String_FileName, ending also at the first ".".
CORVEX_API char* String_FileNameFirstName(const char* path);
// The text after the last "." of the last component up to a blank; "" without a ".", null when
// the path ends with ".".
CORVEX_API char* String_FileNameExtension(const char* path);
CORVEX_API char* String_FullNameWithoutExtension(const char* path);
// Mode 1: the text before the next-to-last separator (null with fewer than two). Other modes:
// the folder holding the last component, trailing blanks and separators passed over ("" when
// there is no separator).
CORVEX_API char* String_ParentDir(const char* path, XLONG mode);

// For paths named by outside data (server file lists, FTP targets, downloaded scripts): 1 when
// the path is relative, has no ".." component, no drive or ":" and no control byte, with "\"
// read as "/"; else 0 with the reason recorded.
CORVEX_API XLONG xCheckOutsidePath(const char* path);
