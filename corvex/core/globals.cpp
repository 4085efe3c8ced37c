#include "corvex/core/globals.h"

#include <cstring>
#include <new>

#include "corvex/core/debug.h"
#include "corvex/core/llist.h"
#include "corvex/core/memory.h"
#include "corvex/core/winmsg.h"
#include "corvex/gfx/bmp/bmppic.h"
#include "corvex/gfx/jpeg/jpgpic.h"
#include "corvex/gfx/pictype.h"
#include "corvex/gfx/pixtables.h"
#include "corvex/gfx/screens/screendrivers.h"
#include "corvex/gui/button.h"
#include "corvex/gui/input.h"
#include "corvex/gui/static.h"
#include "corvex/gui/winctrl.h"
#include "corvex/platform/platform.h"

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

int failAt = 0;
int allocCount = 0;

// The test seam: true for the allocation it was told to fail.
bool SeamFails() { return failAt && ++allocCount == failAt; }

// Allocation of xCreateGlobals and xInit.
template <typename T>
T* Make() {
  return SeamFails() ? nullptr : new T;
}

template <typename T>
void Destroy(T*& p) {
  delete p;
  p = nullptr;
}

}  // namespace

void xTestFailCreateGlobalsAt(int n) {
  failAt = n;
  allocCount = 0;
}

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

XLONG xCreateGlobals() {
  if (!glb) return 0;
  glb->memory = Make<CMemory>();
  glb->picTypes = Make<CPicTypeList>();
  glb->screens = Make<CScreenBaseList>();
  glb->winCtrl = Make<CWinCtrl>();
  if (!SeamFails()) glb->squares = static_cast<XUWORD*>(XALLOC(514));
  glb->msgBoxWindow = Make<CWindow>();
  glb->msgBoxText = Make<CStatic>();
  glb->msgBoxButton = Make<CButton>();
  if (!glb->memory || !glb->picTypes || !glb->screens || !glb->winCtrl || !glb->squares)
    return xError(XERR_NOMEM);
  for (int i = 0; i < 256; i++) glb->squares[i] = static_cast<XUWORD>(i * i);
  return 1;
}

void xFreeGlobals() {
  if (!glb) return;
  Destroy(glb->msgBoxWindow);
  Destroy(glb->msgBoxText);
  Destroy(glb->msgBoxButton);
  xFreePixelTables();
  if (glb->squares) XFREE(glb->squares);
  glb->squares = nullptr;
  Destroy(glb->screens);
  Destroy(glb->picTypes);
  Destroy(glb->winCtrl);
  if (glb->graphicsList) glb->graphicsList->KillAllData();
  Destroy(glb->graphicsList);
  // The timer and listener entries and the queued database texts belong to their lists; the
  // objects they name, and the nodes of the node list, belong to their owners.
  CLList** entryLists[] = {&glb->activeTimers, &glb->pendingTimers, &glb->msgList,
                           &glb->dbErrors};
  for (CLList** l : entryLists) {
    if (*l) (*l)->KillAllData();
    Destroy(*l);
  }
  if (glb->nodeList) glb->nodeList->KillAll();
  Destroy(glb->nodeList);
  Destroy(glb->memory);
}

XLONG xInit(int, char* const*) {
  if (!glb || !sglb) return 0;
  sglb->jpgPicType = Make<CJPGPic>();
  sglb->bmpPicType = Make<CBMPPic>();
  sglb->dibScreen = Make<CDibScreen>();
  sglb->dxScreen = Make<CDxScreen>();
  glb->mouse = Make<CMouse>();
  glb->keyboard = Make<CKeyboard>();
  if (!sglb->jpgPicType || !sglb->bmpPicType || !sglb->dibScreen || !sglb->dxScreen ||
      !glb->mouse || !glb->keyboard)
    return xError(XERR_NOMEM);
  if (glb->winCtrl && !glb->winCtrl->Create()) return 0;
  if (!xPlatformOpenWindow(glb->applicationName)) return 0;
  // A driver that cannot run here is dropped; the host finds only the others.
  if (sglb->dxScreen->ScreenAvailable()) {
    sglb->dxScreen->GetVideoModes();
  } else {
    Destroy(sglb->dxScreen);
  }
  if (sglb->dibScreen->ScreenAvailable()) {
    sglb->dibScreen->GetVideoModes();
  } else {
    Destroy(sglb->dibScreen);
  }
  return 1;
}

void xExit() {
  if (!sglb) return;
  xReapChildren();
  xPlatformCloseWindow();
  Destroy(sglb->jpgPicType);
  Destroy(sglb->bmpPicType);
  Destroy(sglb->dibScreen);
  Destroy(sglb->dxScreen);
  if (glb) {
    Destroy(glb->mouse);
    Destroy(glb->keyboard);
  }
  if (sglb->winMsgList) sglb->winMsgList->KillAllData();
  Destroy(sglb->winMsgList);
  // The socket layer needs no shutdown call on this platform; its count starts over.
  sglb->socketStartups = 0;
}

void SetApplicationName(const char* name) {
  if (!glb || !name) return;
  const size_t n = strlen(name) + 1;
  if (n >= 1 && n <= sizeof(glb->applicationName)) memcpy(glb->applicationName, name, n);
}

const char* GetApplicationName() { return glb ? glb->applicationName : "Noname"; }
