#pragma once
// The host's callbacks of the update procedure: 23 slots that must all be set before a list is
// read or written, each with its own setter, plus the optional authenticity check.
#include "corvex/core/types.h"

class CKCBL;
class CLList;

// Room for a name handed to and back from the unpack callback.
constexpr XULONG FV_NAME_SIZE = 1024;

// One file to fetch (the download list handed to sysFunc_DownloadFile is a CLList of these).
struct TFVDownloadFile {
  char* normName;
  XULONG normCRC;
  XULONG normFileSize;
  char* packedName;
  XULONG packedCRC;
  XULONG packedFileSize;
};

// One FTP site of a list ("FileFtps" chunk; the CLList handed to sysFunc_DownloadFile).
struct TFVFtpSite {
  char* siteName;
  char* loginName;
  char* password;
  char* subDir;
};

typedef XLONG (*TFVFileExists)(const char* name);
typedef XLONG (*TFVFileCalcCRC)(const char* name, XULONG* crc);
typedef XLONG (*TFVFileFileSize)(const char* name, XULONG* size);
// (source folder, target folder, packed name, name): `name` (FV_NAME_SIZE bytes) holds on entry
// the name to write the unpacked file to; the callback leaves there the name it wrote.
typedef XLONG (*TFVUnpackFile)(const char* sourceDir, const char* targetDir, const char* packedName,
                               char* name);
typedef XLONG (*TFVEraseFile)(const char* packedName);
typedef XLONG (*TFVDownloadFileFunc)(CLList* files, CLList* ftpSites, XLONG* noUnpack);
typedef XLONG (*TFVCopyFile)(const char* destination, const char* source);
typedef XLONG (*TFVCheckStart)(XLONG modules, XLONG normalFiles, XLONG indirectFiles);
typedef XLONG (*TFVNotify)();
typedef XLONG (*TFVUnpackStart)(XLONG files);
typedef XLONG (*TFVUnpackProgress)(const char* packedName);
typedef XLONG (*TFVAskNewModule)(const char* moduleName, XLONG flag, XLONG* answer);
typedef XLONG (*TFVCheckDownload)(CKCBL* statusList);
typedef XLONG (*TFVRestart)(XLONG fullRestart);
typedef XLONG (*TFVModuleAvailable)(const char* moduleName, XLONG available, const char* className,
                                    XLONG reserved);
// (normal name, the unpacked and CRC-checked file not yet in place): 0 refuses it.
typedef XLONG (*TFVAuthenticity)(const char* normName, const char* unpackedFile);

struct TFVCallbacks {
  TFVFileExists fileExists;
  TFVFileCalcCRC fileCalcCRC;
  TFVFileFileSize fileFileSize;
  TFVUnpackFile packFile;
  TFVUnpackFile unpackFile;
  TFVEraseFile eraseFile;
  TFVDownloadFileFunc downloadFile;
  TFVCopyFile copyFile;
  TFVCheckStart checkStart;
  TFVNotify checkProgress;
  TFVNotify checkEnd;
  TFVNotify loadStart;
  TFVNotify loadEnd;
  TFVNotify saveStart;
  TFVNotify saveEnd;
  TFVUnpackStart unpackStart;
  TFVUnpackProgress unpackProgress;
  TFVNotify unpackEnd;
  TFVAskNewModule askNewModule;
  TFVCheckDownload checkDownload;
  TFVRestart restart;
  TFVNotify missingCriticalFiles;
  TFVModuleAvailable moduleAvailable;
  TFVAuthenticity authenticity;  // optional
};

// The registered callbacks; they stay between runs.
extern TFVCallbacks fvCallbacks;

void SetSysFunc_FileExists(TFVFileExists f);
void SetSysFunc_FileCalcCRC(TFVFileCalcCRC f);
void SetSysFunc_FileFileSize(TFVFileFileSize f);
void SetSysFunc_PackFile(TFVUnpackFile f);
void SetSysFunc_UnpackFile(TFVUnpackFile f);
void SetSysFunc_EraseFile(TFVEraseFile f);
void SetSysFunc_DownloadFile(TFVDownloadFileFunc f);
void SetSysFunc_CopyFile(TFVCopyFile f);
void SetSysFunc_CheckStart(TFVCheckStart f);
void SetSysFunc_CheckProgress(TFVNotify f);
void SetSysFunc_CheckEnd(TFVNotify f);
void SetSysFunc_LoadStart(TFVNotify f);
void SetSysFunc_LoadEnd(TFVNotify f);
void SetSysFunc_SaveStart(TFVNotify f);
void SetSysFunc_SaveEnd(TFVNotify f);
void SetSysFunc_UnpackStart(TFVUnpackStart f);
void SetSysFunc_UnpackProgress(TFVUnpackProgress f);
void SetSysFunc_UnpackEnd(TFVNotify f);
void SetSysFunc_AskNewModule(TFVAskNewModule f);
void SetSysFunc_CheckDownload(TFVCheckDownload f);
void SetSysFunc_Restart(TFVRestart f);
void SetSysFunc_MissingCriticalFiles(TFVNotify f);
void SetSysFunc_ModuleAvailable(TFVModuleAvailable f);
// Outside the 23: unset, unpacked files are checked by their CRC alone.
void SetSysFunc_Authenticity(TFVAuthenticity f);

// 1 when all 23 slots are set; else 0 with "<who>: sysFunc_<slot> callback is not set" for the
// first missing one, in slot order.
XLONG FVCheckCallbacks(const char* who);
