#pragma once
// The framework's process-wide state: `glb` (SGlobals) and `sglb` (SSysGlobals). The host builds
// both and fills them through corvex/startup/startup.h; a plug-in borrows the host's through its
// entry. Later subsystems add their fields here.
#include "corvex/core/crc.h"
#include "corvex/core/error.h"
#include "corvex/core/types.h"

class CKeyboard;
class CMouse;
class CMemory;
class CPicTypeList;
class CScreenBaseList;
class CScreenBase;
class CScreenWinHook;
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
  XLONG debugWord{};  // debug level bits (DBGL_*)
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
  CScreenWinHook* screenWinHook{};  // the window manager's entry for the screens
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
  // Pixel tables (corvex/gfx/pixtables.h). The 16-bit screen layout of Set16Bit: shift and
  // loss (8 - bits) of red, green and blue.
  XUWORD redShift16{}, redLoss16{}, greenShift16{}, greenLoss16{}, blueShift16{}, blueLoss16{};
  XULONG shadeBuilt{};        // 1 while the shade, additive and shadow tables exist
  XUWORD* rgb555ToScreen{};   // 32768 screen pixels
  XUWORD* shadeCube{};        // 96 x 96 x 96 RGB555 values, channels -32 .. 63 clamped
  XUWORD** shadeTable{};      // 65536: each RGB555 value's own cube entry
  XUWORD* addCube{};          // 64 x 64 x 64 RGB555 values, channels 0 .. 63 saturated
  XUWORD** addTable{};        // 32768: each RGB555 value's own cube entry
  XUWORD* shadowTable{};      // 32768: RGB555 divided by the shadow factor
  XLONG shadeStepRed[32]{}, shadeStepGreen[32]{}, shadeStepBlue[32]{}, shadeStepAll[32]{};
  XUBYTE shade24[768]{};      // 24-bit saturation: entry 256 + c - d darkens c by d
  XUBYTE colorTableKey[770]{};  // red, green, blue of the palette the colour table was built for,
                                // then its first and last
  TCrcCache crc{};      // xCalcCrc
  TCrcCache fileCrc{};  // xCalcFileCrc
  XULONG debugWords[2]{};  // first-write flags of "DbgStd.txt" and "DbgLevel.txt"
  XUBYTE byteOrder{};  // 0 until first use; 2 = little-endian processor
  XUBYTE quitFlag{};
  XUBYTE debugByte{};  // skip validation: the option file's validate was not "on"
  XUBYTE commLogByte{};  // the option file's commlog was "on": the links and nodes log
  XULONG uidCounter{};
  CLList* dbErrors{};  // texts of the file database waiting for GetLastDBError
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

CORVEX_API void SetApplicationName(const char* name);
CORVEX_API const char* GetApplicationName();
