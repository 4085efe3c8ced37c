/*
 * Defines the process-wide pointers `glb`, `sglb` and `ThisInstance`, which stay null until set
 * elsewhere, the constructors that give both structures their starting values, and the accessors
 * for the application name, which fall back to "Noname" while `glb` is null.
 */
#include "corvex/core/globals.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "corvex/core/debug.h"
#include "corvex/core/jpgnatural.h"

SGlobals* glb = nullptr;
SSysGlobals* sglb = nullptr;
HINSTANCE ThisInstance = nullptr;

SGlobals::SGlobals() {
  strcpy(applicationName, "Noname");
  debugStdOut = xDefaultDbgStdOut;
  debugLevelOut = xDefaultDbgLvlOut;
  std::copy(std::begin(JPG_NATURAL), std::end(JPG_NATURAL), jpegNaturalOrder);
}

SSysGlobals::SSysGlobals()
    : jpgPicType(nullptr),
      bmpPicType(nullptr),
      dibScreen(nullptr),
      dxScreen(nullptr),
      window(nullptr),
      deviceContext(0),
      winMsgList(nullptr),
      socketStartups(0),
      spare(0) {}

void SetApplicationName(const char* name) {
  if (!glb || !name) return;
  const size_t n = strlen(name) + 1;
  // n counts the closing NUL, so a name that does not fit the buffer with its NUL is ignored and
  // the old name stays.
  if (n >= 1 && n <= sizeof(glb->applicationName)) memcpy(glb->applicationName, name, n);
}

const char* GetApplicationName() { return glb ? glb->applicationName : "Noname"; }
