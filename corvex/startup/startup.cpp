// The framework's start and end. The objects every layer relies on are built here, above the
// GUI, so that core holds only the record they are kept in.
#include "corvex/startup/startup.h"

#include "corvex/core/globals.h"
#include "corvex/core/llist.h"
#include "corvex/core/memory.h"
#include "corvex/core/testing/failpoints.h"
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

namespace {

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
  CLList** entryLists[] = {&glb->activeTimers, &glb->pendingTimers, &glb->msgList, &glb->dbErrors};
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
