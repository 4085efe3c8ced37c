#pragma once
// The framework's process-wide state: `glb` (SGlobals) and `sglb` (SSysGlobals). The host builds
// both; a plug-in borrows the host's through its entry. Later subsystems add their fields here.
#include "corvex/core/crc.h"
#include "corvex/core/error.h"
#include "corvex/core/types.h"

class CKeyboard;
class CMouse;
class CMemory;
class CPicTypeList;
class CScreenBaseList;
class CScreenBase;
class CWinCtrl;
class CWindow;
class CStatic;
class CButton;
class CLList;
class CJPGPic;
class CBMPPic;
class CDibScreen;
class CDxScreen;

typedef void (*TDebugOutFunc)(const char* text);

struct CORVEX_API SGlobals {
  SGlobals();
  SGlobals(const SGlobals&) = delete;
  SGlobals& operator=(const SGlobals&) = delete;

  char applicationName[160]{};
  TDebugOutFunc debugStdOut{};
  TDebugOutFunc debugLevelOut{};
  XLONG debugFlag{};  // non-zero: error texts name the source file and line
  XLONG debugWord{};
  CKeyboard* keyboard{};
  CMouse* mouse{};
  XUWORD jpegNaturalOrder[80]{};
  XULONG jpegWords[3]{};
  CError error;
  CMemory* memory{};
  CPicTypeList* picTypes{};
  CScreenBaseList* screens{};
  CWinCtrl* winCtrl{};
  CLList* msgList{};
  CLList* graphicsList{};
  XUBYTE* colorTable{};
  XUWORD* squares{};  // 256 entries, i*i
  CScreenBase* activeScreen{};
  CLList* localClientRegList{};
  CLList* localServerRegList{};
  CLList* remoteClientRegList{};
  CLList* remoteServerRegList{};
  CLList* nodeList{};
  CWindow* msgBoxWindow{};
  CStatic* msgBoxText{};
  CButton* msgBoxButton{};
  XULONG msgBoxWord{};
  XULONG minimumFrameTime{};
  XULONG updateTime{};
  XFLOAT tickCarry{};
  XULONG updateTicks{};
  XULONG lastFrameTime{};
  CLList* activeTimers{};
  CLList* pendingTimers{};
  SCrcCache crc{};      // xCalcCrc
  SCrcCache fileCrc{};  // xCalcFileCrc
  XULONG debugWords[2]{};
  XUBYTE byteOrder{};  // 0 until first use; 2 = little-endian processor
  XUBYTE quitFlag{};
  XUBYTE debugByte{};
  XULONG uidCounter{};
};

struct CORVEX_API SSysGlobals {
  SSysGlobals();
  CJPGPic* jpgPicType;
  CBMPPic* bmpPicType;
  CDibScreen* dibScreen;
  CDxScreen* dxScreen;
  HWND window;  // the SDL window
  XUPTR deviceContext;
  CLList* winMsgList;
  XULONG socketStartups;
  XUPTR spare;
};

extern "C" {
CORVEX_API extern SGlobals* glb;
CORVEX_API extern SSysGlobals* sglb;
CORVEX_API extern HINSTANCE ThisInstance;
}

CORVEX_API XLONG xCreateGlobals();
CORVEX_API void xFreeGlobals();
CORVEX_API XLONG xInit(int argc, char* const* argv);
CORVEX_API void xExit();
CORVEX_API void SetApplicationName(const char* name);
CORVEX_API const char* GetApplicationName();

// Test seam: the n-th object allocation of xCreateGlobals or xInit (counted from 1 after this
// call) fails; 0 switches it off.
CORVEX_API void xTestFailCreateGlobalsAt(int n);
