#pragma once
// The client's start-up check of its installation: runs the update procedure in check mode over
// "srvmap.lst", "filemap.lst" and "modstatus.lst", collects the available "Game" modules for the
// lobby's game list, and ends the program with a message when files are missing.
#include <string>

#include "corvex/core/llist.h"
#include "corvex/core/types.h"

class CUpdateCheck {
public:
  static constexpr XLONG STATUS_DIALOG = 130;
  static constexpr XLONG STATUS_TEXT_CONTROL = 104;
  static constexpr XLONG STRING_MISSING_TITLE = 10100;
  static constexpr XLONG STRING_MISSING_TEXT = 10101;
  static constexpr XLONG STRING_CHECKING = 10102;

  CUpdateCheck();
  ~CUpdateCheck();
  CUpdateCheck(const CUpdateCheck&) = delete;
  CUpdateCheck& operator=(const CUpdateCheck&) = delete;

  // The installation's update key (a file name): no install journal an earlier run left may
  // replace it.
  void SetKeyFile(const char* name) { keyFile = name ? name : ""; }
  // 1 when the program may go on, 0 when it must end.
  XLONG Run();
  // The names of the available modules of class "Game" (texts), or null before Run.
  CLList* GetGameModules() { return gameModules; }

  XLONG missingFiles = 0;

private:
  void CloseStatusDialog();
  void FreeGameModules();

  XLONG statusDialogOpen = 0;
  CLList* gameModules = nullptr;
  std::string keyFile;
};

// The instance the callbacks report to; set by the constructor.
extern CUpdateCheck* updateCheck;

// Registers the client's 23 callbacks of the update procedure (check only: real disk checks, no
// download or unpack), and the installation's files that replaying an install journal may not
// write, with the key file `keyFile` (null: none); the lists tool writes through them too.
void RegisterClientUpdateCallbacks(const char* keyFile = nullptr);

// The client's restart callback: the client never unpacks, so there is nothing to restart.
XLONG ClientRestartNothing(XLONG fullRestart);
