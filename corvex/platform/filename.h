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

// While one lives, the folders read on its thread to match a name's case are read once and kept:
// a check of tens of thousands of missing names would otherwise read the folder for each. For
// stretches that change no folder they look in (the update's check only reads).
class CORVEX_API CPlatformFolderListings {
public:
  CPlatformFolderListings();
  ~CPlatformFolderListings();
  CPlatformFolderListings(const CPlatformFolderListings&) = delete;
  CPlatformFolderListings& operator=(const CPlatformFolderListings&) = delete;
};

// fopen of the resolved name with close-on-exec; a folder is refused (EISDIR), as Windows does.
CORVEX_API FILE* xPlatformFileOpen(const char* name, const char* mode);

// The same with no link on the way: the folders of the resolved name are opened one by one
// without following links (missing ones made with `mkdirs`) and the file is opened within the
// last, a link there refused too. Null with errno ELOOP or ENOTDIR when a link stands on the way;
// anything but a regular file is refused.
CORVEX_API FILE* xPlatformFileOpenNoLinks(const char* name, const char* mode, XLONG mkdirs);

// 1 when both names lead to one and the same existing file.
CORVEX_API XLONG xPlatformSameFile(const char* a, const char* b);

// Deletes the regular files of the working folder whose names match `pattern`, a shell wildcard
// without "/" ("*.tab"); the number deleted.
CORVEX_API XLONG xPlatformDeleteMatching(const char* pattern);

// What `name` leads to as the file calls resolve it, never through a link.
enum : XLONG {
  XPATH_MISSING = 0,
  XPATH_FILE = 1,    // a regular file
  XPATH_FOLDER = 2,  // a folder
  XPATH_OTHER = 3,   // a link, or anything else that is no regular file or folder
  XPATH_LINKED = 4,  // a folder on its way is a link (or no folder)
};
CORVEX_API XLONG xPlatformPathKind(const char* name);

// 1 when `temp` is a name xFileTempBeside gives for `target`: in the target's folder as it
// resolves, named "." + the target's name + "." + six letters or digits.
CORVEX_API XLONG xPlatformIsTempBeside(const char* target, const char* temp);
