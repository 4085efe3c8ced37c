#include "std/launcher/realmode.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "corvex/corvex.h"
#include "corvex/platform/filename.h"
#include "corvex/platform/signature.h"
#include "std/fversion/fversion.h"
#include "std/fversion/fvjournal.h"
#include "std/fversion/fvkept.h"
#include "std/launcher/launcher.h"
#include "std/launcher/update.h"
#include "std/launcher/windows.h"

namespace {

constexpr char kLocalList[] = "filemap.lst";
constexpr char kStatusList[] = "modstatus.lst";

// Set by CB_Download when the player cancelled: the flow then ends without the update program.
bool downloadCancelled = false;
// Why the download, or a check of a downloaded file, failed: the player reads it rather than
// the update module's summary.
std::string downloadFailure;
std::string checkFailure;

// The downloads of the run, by packed name, each with its file of the download list (its normal
// name and the normal size it may unpack to). The names are the download list's own: the list
// stays while the run downloads, unpacks and erases, and RemoveStaged, right after the run,
// reads only `fetched`. A copy of both names of each file took more than the map's records.
// While a run is under way, nothing else is unpacked or erased.
struct TStagedFile {
  const TFVDownloadFile* file = nullptr;
  bool asked = false;  // the download was asked for
};
std::unordered_map<std::string_view, TStagedFile> staged;
// Where the downloads asked for were received, in the order asked.
std::vector<std::string> fetched;
bool staging = false;
// The operator's key as it was when the run began, and the installed release.
std::string runKey;
XULONG installedRelease = 0;
// The highest release of a signature the run accepted.
XULONG acceptedRelease = 0;

std::string SignaturePath() { return std::string(CRealMode::STAGING_FOLDER) + "/download.sig"; }

// Removes what the run downloaded, and the staging folders it left empty; nothing else.
void RemoveStaged() {
  std::vector<std::string> folders;
  {
    // Only deletions: each folder is read once for the names missing as written.
    CPlatformFolderListings listings;
    for (const std::string& path : fetched) {
      xFileDeleteNoLinks(path.c_str());
      for (size_t cut = path.rfind('/'); cut != std::string::npos && cut > 0;
           cut = path.rfind('/', cut - 1))
        folders.push_back(path.substr(0, cut));
    }
  }
  xFileDeleteNoLinks(SignaturePath().c_str());
  std::sort(folders.begin(), folders.end(),
            [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
  for (const std::string& folder : folders) xFolderDeleteNoLinks(folder.c_str());
  xFolderDeleteNoLinks(CRealMode::STAGING_FOLDER);
  staged.clear();
  fetched.clear();
}

// The release number a file holds; 0 when it is missing or holds none.
XULONG ReadRelease(const char* name) {
  char text[16] = {};
  XULONG size = 0;
  if (!xFileExists(name) || !xFileSize(name, &size) || size == 0 || size >= sizeof(text) ||
      !xReadFile(name, text, size))
    return 0;
  char* end = nullptr;
  const unsigned long long value = strtoull(text, &end, 10);
  return end != text && value <= 0xFFFFFFFFull ? static_cast<XULONG>(value) : 0;
}

// Reads what the run keeps of the installation before anything is downloaded, after clearing
// what a killed run left of its own: the staging folder (the launcher's alone) and the
// temporary file of the release record.
void BeginRun() {
  xFolderDeleteTree(CRealMode::STAGING_FOLDER);
  const char* const record[] = {CRealMode::RELEASE_RECORD};
  xFileDeleteTemps("", record, 1);
  runKey.clear();
  const char* key = CRealMode::KeyFile();
  XULONG size = 0;
  if (key && xFileExists(key) && xFileSize(key, &size) && size > 0 && size <= 0xFFFF) {
    runKey.resize(size);
    if (!xReadFile(key, runKey.data(), size)) runKey.clear();
  }
  // The list may leave release.txt out: the highest release an earlier run accepted holds too.
  installedRelease = ReadRelease(CRealMode::RELEASE_FILE);
  const XULONG recorded = ReadRelease(CRealMode::RELEASE_RECORD);
  if (recorded > installedRelease) installedRelease = recorded;
  acceptedRelease = installedRelease;
  if (xGetErrorObject()) xGetErrorObject()->Clear();
}

// After a whole run: the highest release it accepted, for the runs to come.
XLONG RecordAcceptedRelease() {
  if (acceptedRelease <= ReadRelease(CRealMode::RELEASE_RECORD)) return 1;
  char temp[FV_NAME_SIZE];
  const std::string text = std::to_string(acceptedRelease) + "\n";
  if (!xFileTempBeside(CRealMode::RELEASE_RECORD, temp, sizeof(temp))) return 0;
  if (!xWriteFile(temp, text.data(), static_cast<XULONG>(text.size())) ||
      !xFileReplaceWith(CRealMode::RELEASE_RECORD, temp)) {
    xFileDelete(temp);
    return xErrorf("Unable to record the installed release in %s", CRealMode::RELEASE_RECORD);
  }
  return 1;
}

// Whether the name lies in the staging folder or is that folder, however it is spelled.
bool InStagingFolder(const char* name) {
  const std::string plain = FVPlainName(name);
  const size_t n = xStrlen(CRealMode::STAGING_FOLDER);
  return xStrnicmp(plain.c_str(), CRealMode::STAGING_FOLDER, n) == 0 &&
         (plain.size() == n || plain[n] == '/');
}

// The extension after the last "." of the last path part, or null.
const char* Extension(const char* name) {
  const char* dot = xStrrchr(name, '.');
  if (!dot || xStrpbrk(dot, "/\\")) return nullptr;
  return dot + 1;
}

// Where a download waits in the staging folder: a name made from its normal name, with the
// packed name's extension. Valid until the next call.
const char* StagingPath(const TFVDownloadFile* f) {
  static std::string path;
  path = std::string(CRealMode::STAGING_FOLDER) + "/" + f->normName + "." + Extension(f->packedName);
  std::replace(path.begin(), path.end(), '\\', '/');
  return path.c_str();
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
XLONG EraseFile(const char* packedName) {
  // Only what the run downloaded goes: a packed name never names an installed file.
  const char* path = CRealMode::StagedName(packedName);
  return !path || xFileDeleteNoLinks(path);
}

}  // namespace

CRealMode::~CRealMode() = default;

std::map<std::string, CRealMode::TSignature>& CRealMode::Signatures() {
  static std::map<std::string, TSignature> signatures;
  return signatures;
}

bool CRealMode::ParseSignature(const std::string& content, TSignature* out) {
  const size_t newline = content.find('\n');
  if (newline == 0 || newline > 10 || content.size() != newline + 1 + SIGNATURE_SIZE) return false;
  unsigned long long release = 0;
  for (size_t i = 0; i < newline; i++) {
    if (content[i] < '0' || content[i] > '9') return false;
    release = release * 10 + static_cast<unsigned>(content[i] - '0');
  }
  if (release > 0xFFFFFFFFull) return false;
  out->release = static_cast<XULONG>(release);
  out->bytes = content.substr(newline + 1);
  return true;
}

std::string CRealMode::SignedPrefix(const char* normName, XULONG release) {
  return "casino update\n" + std::to_string(release) + "\n" + normName + "\n";
}

const char* CRealMode::StagedName(const char* packedName) {
  const auto found = packedName ? staged.find(packedName) : staged.end();
  return found == staged.end() ? nullptr : StagingPath(found->second.file);
}

const char* CRealMode::StagedNameToFetch(const char* packedName) {
  const auto found = packedName ? staged.find(packedName) : staged.end();
  if (found == staged.end()) return nullptr;
  const char* path = StagingPath(found->second.file);
  if (!found->second.asked) fetched.push_back(path);
  found->second.asked = true;
  return path;
}

const char* CRealMode::SignatureDownload() {
  static const std::string path = SignaturePath();
  return path.c_str();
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

void CRealMode::RegisterCallbacks() {
  FVJournalSetKeptCheck(KeyFile());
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
          return info.SettleServerMap(true);
        }
        RegisterCallbacks();
        downloadCancelled = false;
        downloadFailure.clear();
        checkFailure.clear();
        Signatures().clear();
        BeginRun();
        staging = true;
        XLONG result = FVersion(info.ServerMap(), kLocalList, kStatusList, FV_MODE_UPDATE);
        // The map goes in place with the local list written from it; a refused one goes.
        if (!info.SettleServerMap(result == 1)) result = 0;
        if (result == 1 && !downloadCancelled && !RecordAcceptedRelease()) result = 0;
        Signatures().clear();
        // Deleting a missing file records nothing the player reads: the failure stays.
        const std::string why = ErrorText();
        RemoveStaged();
        staging = false;
        runKey.clear();
        if (!result && !why.empty()) xErrorf("%s", why.c_str());
        if (result == -1) continue;
        step = 0;
        if (!result) {
          const std::string text = !downloadFailure.empty() ? downloadFailure
                                   : !checkFailure.empty()  ? checkFailure
                                                            : ErrorText();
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
  info.SettleServerMap(false);
  step = 0;
  return 0;
}

XLONG CRealMode::CB_Download(CLList* files, CLList* sites, XLONG* cancelled) {
  if (!files || !sites) return 0;
  if (files->GetNumNodes() == 0) return 1;
  // Without the operator's key nothing downloaded could be installed: nothing is fetched.
  const char* key = KeyFile();
  if (runKey.empty()) {
    downloadFailure = LauncherString(STR_NO_KEY);
    return xErrorf("CRealMode::CB_Download: No update key (%s)", key ? key : "none named");
  }
  // Each download waits in the staging folder under a name made from its normal name: the
  // names the list gives packed files choose nothing of the installation. The checks only read:
  // each folder is read once for all the names missing as written.
  {
    CPlatformFolderListings listings;
    TFVKeptPassed passed;
    for (files->First(); files->Exists(); files->Next()) {
      const TFVDownloadFile* f = static_cast<TFVDownloadFile*>(files->Get());
      const char* ext = f->packedName ? Extension(f->packedName) : nullptr;
      if (!ext || (xStricmp(ext, "zpk") != 0 && xStricmp(ext, "rpk") != 0)) {
        downloadFailure = std::string("The update list names a packed file that is neither .zpk "
                                      "nor .rpk: ") + (f->packedName ? f->packedName : "");
        return xErrorf("%s", downloadFailure.c_str());
      }
      if (!f->normName || !xCheckOutsidePath(f->normName) || InStagingFolder(f->normName)) {
        downloadFailure = std::string("The update list names a file outside the installation: ") +
                          (f->normName ? f->normName : "");
        return xErrorf("%s", downloadFailure.c_str());
      }
      downloadFailure = FVKeptFileRefusal(f->normName, key, &passed);
      if (!downloadFailure.empty()) return xErrorf("%s", downloadFailure.c_str());
      staged[f->packedName] = {f};
    }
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
  XLONG ok = 1;
  const auto found = Signatures().find(normName);
  if (found == Signatures().end()) {
    ok = xErrorf("No signature was received for %.200s", normName);
  } else if (found->second.release < installedRelease) {
    ok = xErrorf("%.200s was signed for release %u, older than the installed release %u",
                 normName, static_cast<unsigned>(found->second.release),
                 static_cast<unsigned>(installedRelease));
  } else {
    const std::string prefix = SignedPrefix(normName, found->second.release);
    const std::string& sig = found->second.bytes;
    if (!xVerifySignedFile(runKey.data(), static_cast<XULONG>(runKey.size()), prefix.data(),
                           static_cast<XULONG>(prefix.size()), unpackedFile,
                           reinterpret_cast<const XUBYTE*>(sig.data()),
                           static_cast<XULONG>(sig.size())))
      ok = xErrorf("The operator's signature of %.200s does not hold", normName);
    else if (IsProgram(normName))
      ok = xFileMakeExecutable(unpackedFile);
    if (ok && found->second.release > acceptedRelease) acceptedRelease = found->second.release;
  }
  if (!ok && checkFailure.empty()) checkFailure = ErrorText();
  return ok;
}

XLONG CRealMode::Callback_UnpackFile(const char* sourceDir, const char* targetDir,
                                     const char* fileName, char* name) {
  if (!fileName || !name || !xCheckOutsidePath(fileName)) return 0;
  const char* ext = Extension(fileName);
  if (!ext) return xErrorTxt("Callback_UnpackFile: Unable to find file extension (fullname)");
  // During a run only the run's own downloads unpack, each to no more than its normal size.
  const auto found = staged.find(fileName);
  if (staging && found == staged.end())
    return xErrorf("Callback_UnpackFile: %.200s was not downloaded by this update", fileName);
  const char* sourceName = found != staged.end() ? StagingPath(found->second.file) : fileName;
  char source[FV_NAME_SIZE], target[FV_NAME_SIZE], targetName[FV_NAME_SIZE];
  if (!JoinPath(source, sizeof(source), sourceDir, sourceName))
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
  // A staged file is read with no link on the way: a staging folder swapped for a link after
  // the download would have the unpack read a file outside the installation.
  const XLONG sourceMode = found != staged.end() ? XFILE_READ | XFILE_NOLINKS : XFILE_READ;
  XLONG ok = 0, writeError = 0;
  errno = 0;
  if (xStricmp(ext, "zpk") == 0) {
    CLzss codec;
    if (found == staged.end()) return codec.Expand(source, target) ? 1 : 0;
    ok = codec.Expand(source, target, found->second.file->normFileSize, sourceMode);
    writeError = codec.WriteError();
  } else if (xStricmp(ext, "rpk") == 0) {
    ok = xCopyFile(target, source, sourceMode);
  } else {
    return xErrorTxt("Callback_UnpackFile: Invalid file extension");
  }
  if (ok || found == staged.end()) return ok;
  // A full disk or a link on the way is said as such, not blamed on the size the list gives.
  if (checkFailure.empty() && writeError)
    checkFailure = std::string("Unable to unpack ") + fileName + ": " + strerror(writeError);
  else if (checkFailure.empty() && (errno == ELOOP || errno == ENOTDIR))
    checkFailure = std::string("The update cannot unpack ") + fileName +
                   ": a link stands on its way";
  else if (checkFailure.empty() && xStricmp(ext, "zpk") == 0)
    checkFailure = std::string("Unable to unpack ") + fileName + " within the " +
                   std::to_string(found->second.file->normFileSize) +
                   " bytes the update list gives it";
  return checkFailure.empty() ? 0 : xErrorf("%s", checkFailure.c_str());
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
