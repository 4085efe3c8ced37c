#include "corvex/core/globals.h"

#include <cstring>

#include "corvex/core/debug.h"

SGlobals* glb = nullptr;
SSysGlobals* sglb = nullptr;
HINSTANCE ThisInstance = nullptr;

namespace {

// The 64 zig-zag positions followed by 16 copies of 63, so a corrupt run length stays in range.
const XUWORD kJpegNaturalOrder[80] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33,
    40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36,
    29, 22, 15, 23, 30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54,
    47, 55, 62, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63};

}  // namespace

SGlobals::SGlobals() {
  strcpy(applicationName, "Noname");
  debugStdOut = xDefaultDbgStdOut;
  debugLevelOut = xDefaultDbgLvlOut;
  memcpy(jpegNaturalOrder, kJpegNaturalOrder, sizeof(jpegNaturalOrder));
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
  if (n >= 1 && n <= sizeof(glb->applicationName)) memcpy(glb->applicationName, name, n);
}

const char* GetApplicationName() { return glb ? glb->applicationName : "Noname"; }
