#pragma once
// The downloads of an update: every file of the list fetched by FTP from the first site that
// serves it, in a progress window (dialog 150), with the operator's signature beside every file
// but pictures and sounds.
#include <vector>

#include "corvex/comm/ftp/ftp.h"
#include "corvex/core/types.h"

class CLList;
class CLauncherWindow;
struct TFVDownloadFile;
struct TFVFtpSite;

class CUpdate {
public:
  static constexpr XLONG TEXT_STATUS = 121;
  static constexpr XLONG CANCEL = 122;
  static constexpr XLONG PROGRESS = 123;
  static constexpr XLONG TEXT_FILE = 151;
  static constexpr XLONG TEXT_HOST = 152;
  static constexpr XLONG TEXT_SPEED = 153;
  static constexpr XLONG PROGRESS_RANGE = 1000;
  // Frames a message stays before the download goes on, and a failed one before it ends.
  static constexpr XLONG MESSAGE_TURNS = 80;
  static constexpr XLONG FAILED_TURNS = 250;
  static constexpr XULONG SPEED_INTERVAL = 500;
  // The longest host and user name a site may have.
  static constexpr size_t HOST_SIZE = 31;
  static constexpr size_t USER_SIZE = 63;

  CUpdate() = default;
  ~CUpdate();
  CUpdate(const CUpdate&) = delete;
  CUpdate& operator=(const CUpdate&) = delete;

  // Fetches every file of `files` (TFVDownloadFile) from the sites (TFVFtpSite), one frame a
  // turn: 1 when all arrived or the player cancelled (*cancelled then 1), 0 on failure.
  XLONG Start(CLList* files, CLList* sites, XLONG* cancelled);

private:
  enum TResult { WAIT, DONE, FAILED, CANCELLED };
  TResult DownloadStep();
  TResult NextSite();
  TResult NextFile();
  void FileReceived();
  void SignatureReceived();
  void ReceiveFailed();
  void ConnectionLost();
  void ShowSpeed(const TFTPStatus& status);
  void Status(const char* text);
  // Removes the files fetched so far: an update that did not finish leaves nothing behind.
  void DiscardFetched();

  CFTP ftp;
  CLauncherWindow* window = nullptr;
  std::vector<TFVDownloadFile*> fileList;
  std::vector<TFVFtpSite*> siteList;
  size_t file = 0;
  size_t site = 0;
  bool siteTaken = false;  // `site` is the one in use
  bool fetchingSignature = false;
  XULONGLONG total = 0;
  XULONGLONG completed = 0;
  XLONG retries = 0;
  const char* folder = "";
  XULONG lastSpeedTime = 0;
  XULONG shownRate = 0;
  XLONG cancel = 0;
  XLONG pause = 0;
};
