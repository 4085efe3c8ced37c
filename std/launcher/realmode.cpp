#include "std/launcher/realmode.h"

#include <string>
#include <vector>

#include "corvex/corvex.h"
#include "corvex/platform/signature.h"
#include "std/fversion/fversion.h"
#include "std/launcher/launcher.h"
#include "std/launcher/update.h"
#include "std/launcher/windows.h"

namespace {

constexpr char kServerList[] = "srvmap.lst";
constexpr char kLocalList[] = "filemap.lst";
constexpr char kStatusList[] = "modstatus.lst";

// Set by CB_Download when the player cancelled: the flow then ends without the update program.
bool downloadCancelled = false;
// Why the download failed: the player reads it rather than the update module's summary.
std::string downloadFailure;
// The packed files of the run's download: an update that stops half way leaves none behind.
std::vector<std::string> fetchedFiles;

void RemoveFetched() {
  for (const std::string& name : fetchedFiles)
    if (xFileExists(name.c_str())) xFileDelete(name.c_str());
  fetchedFiles.clear();
}

// The extension after the last "." of the last path part, or null.
const char* Extension(const char* name) {
  const char* dot = xStrrchr(name, '.');
  if (!dot || xStrpbrk(dot, "/\\")) return nullptr;
  return dot + 1;
}

bool ExtensionIs(const char* name, const char* ext) {
  const char* e = Extension(name);
  return e && xStricmp(e, ext) == 0;
}

// Programs (no extension) and plug-ins and the library (".so") are installed executable.
bool IsProgram(const char* normName) {
  const char* slash = xStrrchr(normName, '/');
  const char* base = slash ? slash + 1 : normName;
  return !xStrchr(base, '.') || ExtensionIs(normName, "so");
}

// The two names joined by "/" ("" folder: the name alone); false when it does not fit.
bool JoinPath(char* out, size_t size, const char* folder, const char* name) {
  const int n = folder && *folder ? snprintf(out, size, "%s/%s", folder, name)
                                  : snprintf(out, size, "%s", name);
  return n >= 0 && static_cast<size_t>(n) < size;
}

std::string ErrorText() {
  const char* text = xGetErrorObject() ? xGetErrorObject()->GetError(nullptr) : nullptr;
  return text && xGetErrorObject()->GetErrCode() != XERR_NONE ? text : "";
}

XLONG ReturnOne() { return 1; }
XLONG ReturnOneCopy(const char*, const char*) { return 1; }
XLONG ReturnOneModule(const char*, XLONG, const char*, XLONG) { return 1; }
XLONG DoNothingRestart(XLONG) { return 1; }
XLONG FileExists(const char* name) { return xFileExists(name); }
XLONG FileCrc(const char* name, XULONG* crc) { return xCalcFileCrc(name, crc, 0x04C11DB7); }
XLONG FileSize(const char* name, XULONG* size) { return xFileSize(name, size); }
XLONG EraseFile(const char* name) {
  // The operator's key is the installation's own: no update list erases it.
  const char* key = CRealMode::KeyFile();
  if (key && xStricmp(name, key) == 0) return 1;
  return xFileDelete(name);
}

}  // namespace

CRealMode::~CRealMode() = default;

std::map<std::string, std::string>& CRealMode::Signatures() {
  static std::map<std::string, std::string> signatures;
  return signatures;
}

XLONG CRealMode::FtpPort() {
  CResData* res = launcher ? launcher->Res() : nullptr;
  XLONG port = DEFAULT_FTP_PORT;
  if (res && res->EnterDataChunk()) {
    if (res->FindItem(DATA_FTP_PORT)) res->GetLong(0, &port);
    res->ExitDataChunk();
  }
  return port > 0 && port <= 65535 ? port : DEFAULT_FTP_PORT;
}

const char* CRealMode::KeyFile() {
  CResData* res = launcher ? launcher->Res() : nullptr;
  const char* key = nullptr;
  if (res && res->EnterDataChunk()) {
    if (res->FindItem(DATA_UPDATE_KEY)) key = res->GetString(0);
    res->ExitDataChunk();
  }
  return key && *key ? key : nullptr;
}

bool CRealMode::IsMediaFile(const char* normName) {
  for (const char* ext : {"bmp", "jpg", "wav", "mp3", "mid"})
    if (ExtensionIs(normName, ext)) return true;
  return false;
}

void CRealMode::RegisterCallbacks() {
  SetSysFunc_FileExists(FileExists);
  SetSysFunc_FileCalcCRC(FileCrc);
  SetSysFunc_FileFileSize(FileSize);
  SetSysFunc_PackFile(Callback_PackFile);
  SetSysFunc_UnpackFile(Callback_UnpackFile);
  SetSysFunc_EraseFile(EraseFile);
  SetSysFunc_DownloadFile(CB_Download);
  SetSysFunc_AskNewModule(CB_AskNewModule);
  SetSysFunc_CheckDownload(CB_CheckDownload);
  SetSysFunc_CheckStart(CB_CheckStart);
  SetSysFunc_CheckProgress(CB_CheckProgress);
  SetSysFunc_CheckEnd(CB_CheckEnd);
  SetSysFunc_UnpackStart(CB_UnpackStart);
  SetSysFunc_UnpackProgress(CB_UnpackProgress);
  SetSysFunc_UnpackEnd(CB_UnpackEnd);
  SetSysFunc_CopyFile(ReturnOneCopy);
  SetSysFunc_LoadStart(ReturnOne);
  SetSysFunc_LoadEnd(ReturnOne);
  SetSysFunc_SaveStart(ReturnOne);
  SetSysFunc_SaveEnd(ReturnOne);
  SetSysFunc_ModuleAvailable(ReturnOneModule);
  SetSysFunc_Restart(DoNothingRestart);
  SetSysFunc_MissingCriticalFiles(ReturnOne);
  SetSysFunc_Authenticity(CB_Authenticity);
}

XLONG CRealMode::Run(const char* host, XLONG port, const char* name) {
  step = 0;
  for (;;) {
    LauncherFrame();
    if (LauncherAborted()) break;
    XLONG ok = 1;
    switch (step) {
      case 0:
        ok = info.SetConnectInfo(host, port, name);
        break;
      case 1:
        ok = info.RequestCasinoConnection();
        break;
      case 2:
        ok = info.RequestCasinoConnectInfo();
        break;
      case 3:
        ok = info.RequestCasinoFilemap();
        break;
      default: {
        if (xGetSkipValidation()) {
          step = 0;
          return 1;
        }
        RegisterCallbacks();
        downloadCancelled = false;
        downloadFailure.clear();
        Signatures().clear();
        const XLONG result = FVersion(kServerList, kLocalList, kStatusList, FV_MODE_UPDATE);
        Signatures().clear();
        if (!result) {
          // Deleting a missing file records nothing the player reads: the failure stays.
          const std::string why = ErrorText();
          RemoveFetched();
          if (!why.empty()) xErrorf("%s", why.c_str());
        }
        fetchedFiles.clear();
        if (result == -1) continue;
        step = 0;
        if (!result) {
          const std::string text = downloadFailure.empty() ? ErrorText() : downloadFailure;
          CMessageWin message;
          message.Show(text.c_str());
          return 0;
        }
        // A cancelled download installed nothing: the player is back at the main window.
        return downloadCancelled ? 0 : result;
      }
    }
    if (!ok) break;
    step++;
  }
  step = 0;
  return 0;
}

XLONG CRealMode::CB_Download(CLList* files, CLList* sites, XLONG* cancelled) {
  if (!files || !sites) return 0;
  if (files->GetNumNodes() == 0) return 1;
  // Without the operator's key nothing downloaded could be installed: nothing is fetched.
  const char* key = KeyFile();
  if (!key || !xFileExists(key)) {
    downloadFailure = LauncherString(STR_NO_KEY);
    return xErrorf("CRealMode::CB_Download: No update key (%s)", key ? key : "none named");
  }
  for (files->First(); files->Exists(); files->Next()) {
    const TFVDownloadFile* f = static_cast<TFVDownloadFile*>(files->Get());
    if (f->packedName) fetchedFiles.push_back(f->packedName);
  }
  CUpdate* update = new CUpdate;
  if (!update) return xErrorTxt("CRealMode::CB_Download: Not enough memory for update object");
  const XLONG result = update->Start(files, sites, cancelled);
  delete update;
  if (!result && xGetErrorObject() && xGetErrorObject()->GetError(nullptr))
    downloadFailure = xGetErrorObject()->GetError(nullptr);
  if (*cancelled) downloadCancelled = true;
  return result;
}

XLONG CRealMode::CB_Authenticity(const char* normName, const char* unpackedFile) {
  const char* key = KeyFile();
  if (key && xStricmp(normName, key) == 0)
    return xErrorf("The update may not replace the update key (%s)", normName);
  if (IsMediaFile(normName)) return 1;
  const auto found = Signatures().find(normName);
  if (found == Signatures().end()) return xErrorf("No signature was received for %.200s", normName);
  if (!key || !xVerifyFileSignature(key, unpackedFile,
                                    reinterpret_cast<const XUBYTE*>(found->second.data()),
                                    static_cast<XULONG>(found->second.size())))
    return 0;
  return IsProgram(normName) ? xFileMakeExecutable(unpackedFile) : 1;
}

XLONG CRealMode::Callback_UnpackFile(const char* sourceDir, const char* targetDir,
                                     const char* fileName, char* name) {
  if (!fileName || !name || !xCheckOutsidePath(fileName)) return 0;
  const char* ext = Extension(fileName);
  if (!ext) return xErrorTxt("Callback_UnpackFile: Unable to find file extension (fullname)");
  char source[FV_NAME_SIZE], target[FV_NAME_SIZE], targetName[FV_NAME_SIZE];
  if (!JoinPath(source, sizeof(source), sourceDir, fileName))
    return xErrorTxt("Callback_UnpackFile: Unable to find file extension (fullname)");
  if (*name) {
    if (xStrlen(name) >= sizeof(targetName)) return 0;
    xStrcpy(targetName, name);
  } else {
    const size_t cut = static_cast<size_t>(ext - 1 - fileName);
    xMemcpy(targetName, fileName, cut);
    targetName[cut] = 0;
  }
  if (!*targetName || !xCheckOutsidePath(targetName) ||
      !JoinPath(target, sizeof(target), targetDir, targetName))
    return xErrorTxt("Callback_UnpackFile: Unable to find file extension (filename)");
  xStrcpy(name, targetName);
  if (xStricmp(ext, "zpk") == 0) {
    CLzss codec;
    return codec.Expand(source, target) ? 1 : 0;
  }
  if (xStricmp(ext, "rpk") == 0) return xCopyFile(target, source);
  return xErrorTxt("Callback_UnpackFile: Invalid file extension");
}

XLONG CRealMode::Callback_PackFile(const char* sourceDir, const char* targetDir,
                                   const char* fileName, char* name) {
  if (!fileName || !name) return 0;
  bool pack = false;
  for (const char* ext : {"exe", "bmp", "dll", "cfg", "xbf", "mid", "wav"})
    if (ExtensionIs(fileName, ext)) pack = true;
  const char* packedExt = pack ? "zpk" : "rpk";
  char source[FV_NAME_SIZE], target[FV_NAME_SIZE], packed[FV_NAME_SIZE];
  const int n = snprintf(packed, sizeof(packed), "%s.%s", *name ? name : fileName, packedExt);
  if (n < 0 || static_cast<size_t>(n) >= sizeof(packed) ||
      !JoinPath(source, sizeof(source), sourceDir, fileName) ||
      !JoinPath(target, sizeof(target), targetDir, packed))
    return 0;
  if (snprintf(name, FV_NAME_SIZE, "%s.%s", fileName, packedExt) >= static_cast<int>(FV_NAME_SIZE))
    return 0;
  if (!pack) return xCopyFile(target, source);
  CLzss codec;
  return codec.Compress(source, target) ? 1 : 0;
}
