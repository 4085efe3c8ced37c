#pragma once
// The real-money flow: the info server's three requests, then the update procedure with the
// launcher's callbacks (FTP downloads in a progress window, questions about modules, check and
// unpack progress) and the operator's signatures over every program, plug-in and script.
#include <map>
#include <string>

#include "corvex/core/types.h"
#include "std/fversion/fvkept.h"
#include "std/launcher/infoconnection.h"

class CKCBL;
class CLList;

class CRealMode {
public:
  // Resource strings of the update.
  static constexpr XLONG STR_CONNECTION_LOST = 10030;
  static constexpr XLONG STR_RECEIVE_FAILED = 10031;
  static constexpr XLONG STR_CONNECTING = 10032;
  static constexpr XLONG STR_RECEIVING = 10033;
  static constexpr XLONG STR_NO_SITE_LEFT = 10034;
  static constexpr XLONG STR_NO_KEY = 10035;
  // The data items of lc_main.xrs: the FTP port and the operator's public key (a PEM file of the
  // installation that no update installs or erases).
  static constexpr char DATA_FTP_PORT[] = "FTP_PORT";
  static constexpr char DATA_UPDATE_KEY[] = "UPDATE_KEY";
  static constexpr XLONG DEFAULT_FTP_PORT = 21;
  // An Ed25519 signature.
  static constexpr XULONG SIGNATURE_SIZE = 64;
  // A signature file: the release in decimal (at most 10 digits), a newline, the signature.
  static constexpr XULONG SIGNATURE_FILE_MAX = 11 + SIGNATURE_SIZE;
  // The private folder of the installation where a run's downloads wait for their checks.
  static constexpr char STAGING_FOLDER[] = "update-staging";
  // The installation's release (decimal): no update signed for an older one installs.
  static constexpr char RELEASE_FILE[] = "release.txt";
  // The highest release a whole run accepted: an update never installs an older one, whether or
  // not its list holds release.txt.
  static constexpr const char* RELEASE_RECORD = FV_RELEASE_RECORD;

  CRealMode() = default;
  ~CRealMode();
  CRealMode(const CRealMode&) = delete;
  CRealMode& operator=(const CRealMode&) = delete;

  // The whole flow, one frame a turn: 1 when the installation is up to date and the update
  // program may start, 0 on failure, cancel or quit (the main window comes back).
  XLONG Run(const char* host, XLONG port, const char* name);
  CInfoConnection* GetInfo() { return &info; }

  // The launcher's callbacks of the update procedure.
  static void RegisterCallbacks();
  static XLONG CB_Download(CLList* files, CLList* sites, XLONG* cancelled);
  static XLONG CB_AskNewModule(const char* moduleName, XLONG flag, XLONG* answer);
  static XLONG CB_CheckDownload(CKCBL* statusList);
  static XLONG CB_CheckStart(XLONG modules, XLONG normalFiles, XLONG indirectFiles);
  static XLONG CB_CheckProgress();
  static XLONG CB_CheckEnd();
  static XLONG CB_UnpackStart(XLONG files);
  static XLONG CB_UnpackProgress(const char* packedName);
  static XLONG CB_UnpackEnd();
  static XLONG CB_Authenticity(const char* normName, const char* unpackedFile);
  static XLONG Callback_UnpackFile(const char* sourceDir, const char* targetDir,
                                   const char* fileName, char* name);
  static XLONG Callback_PackFile(const char* sourceDir, const char* targetDir, const char* fileName,
                                 char* name);

  // The settings the callbacks read (from the launcher's resource data).
  static XLONG FtpPort();
  // The public key's file name, or null when the installation names none.
  static const char* KeyFile();
  // A signature fetched beside a file of the running update: the release it was made for and
  // its bytes.
  struct TSignature {
    XULONG release = 0;
    std::string bytes;
  };
  // The signatures of the running update, by normal name.
  static std::map<std::string, TSignature>& Signatures();
  // Reads a signature file's content; false when it has not the form.
  static bool ParseSignature(const std::string& content, TSignature* out);
  // What the operator signs for a file beside its bytes: its normal name and the release.
  static std::string SignedPrefix(const char* normName, XULONG release);
  // Where the running update keeps the download of this packed name (relative to the
  // installation), or null when the run staged none under it.
  static const char* StagedName(const char* packedName);
  // The staging folder's name for the download as StagedName, noting that the download is asked
  // for: only such files are looked for when the run clears up.
  static const char* StagedNameToFetch(const char* packedName);
  // Where a signature is received, in the staging folder.
  static const char* SignatureDownload();

private:
  XLONG step = 0;
  CInfoConnection info;
};
