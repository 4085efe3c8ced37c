#pragma once
// FTP downloads driven from the frame loop: Connect, then RetrieveFile, then Update once per
// frame while GetStatus tells the progress. A download goes to a temporary file beside its
// target, which replaces the target only when the whole file has arrived.
#include <string>

#include "corvex/comm/ftp/ftp_reply.h"
#include "corvex/core/file.h"
#include "corvex/core/types.h"
#include "corvex/platform/socket.h"

struct TFTPStatus {
  XULONG state;         // FTP_STATE_*
  XULONG event;         // FTP_EVENT_*; cleared at the start of every Update
  XULONG lastCommand;   // FTP_CMD_* of the last command sent
  XULONG startTime;     // xGetTime when data began to flow
  XULONG rate;          // bytes per second
  XULONG expectedSize;  // announced by the server; 0 when none
  XULONG received;      // data bytes of the current transfer
};

enum : XULONG {
  FTP_STATE_DISCONNECTED = 1,
  FTP_STATE_CONNECTING = 2,
  FTP_STATE_LOGIN = 4,
  FTP_STATE_READY = 5,
  FTP_STATE_WAIT_DATA = 7,  // active mode: the server has not connected yet
  FTP_STATE_PASSIVE = 8,
  FTP_STATE_RECEIVING = 9,
};

enum : XULONG {
  FTP_EVENT_NONE = 0,
  FTP_EVENT_DONE = 1,
  FTP_EVENT_FAILED = 2,
  FTP_EVENT_LOGIN_REFUSED = 3,
};

enum : XULONG {
  FTP_CMD_NONE,
  FTP_CMD_CWD,
  FTP_CMD_DELE,
  FTP_CMD_PASS,
  FTP_CMD_PORT,
  FTP_CMD_RETR,
  FTP_CMD_STOR,
  FTP_CMD_TYPE,
  FTP_CMD_USER,
  FTP_CMD_PASV,
  FTP_CMD_ABOR,
  FTP_CMD_LIST,
  FTP_CMD_PWD,
  FTP_CMD_QUIT,
};

// Connect flags.
constexpr XULONG FTP_CONNECT_WAIT = 1;  // finish the connect inside Connect, running frames
constexpr XULONG FTP_PASSIVE = 2;

// Bytes per second of `received` bytes in `elapsedMs`, in 64-bit arithmetic; 0 for no time.
CORVEX_API XULONG xFTPRate(XULONG received, XULONG elapsedMs);

class CORVEX_API CFTP {
public:
  static constexpr XULONG DEFAULT_TIMEOUT = 30000;
  static constexpr size_t ARGUMENT_SIZE = 128;
  static constexpr size_t USER_SIZE = 64;
  static constexpr size_t PASSWORD_SIZE = 32;
  static constexpr XULONG DATA_BUFFER_SIZE = 16384;
  static constexpr XULONG REPLY_BUFFER_SIZE = 1460;

  CFTP();
  ~CFTP();
  CFTP(const CFTP&) = delete;
  CFTP& operator=(const CFTP&) = delete;

  XLONG Connect(const char* host, XUWORD port, const char* user, const char* password,
                XULONG flags);
  XLONG Login(const char* user, const char* password);
  // Downloads `remoteName` into `localName`, a path below the working folder. With
  // XFILE_NOLINKS in `localMode` the file, its folders and its temporary file are made, renamed
  // and deleted with no link followed on the way; other bits are not used.
  XLONG RetrieveFile(const char* localName, const char* remoteName, XLONG localMode);
  // Uploads are not offered: 1, nothing happens.
  XLONG SendFile(const char* localName, const char* remoteName);
  XLONG GetStatus(TFTPStatus* status);
  XLONG Disconnect();
  XLONG StartLog(const char* name, XLONG append);
  XLONG EndLog();
  // One step; 0 when something failed with its text recorded.
  XLONG Update();
  // How long a connect, an awaited reply or a quiet data link may take; 0 restores 30 s.
  void SetTimeout(XULONG ms);

private:
  struct Command {
    XULONG code;
    char argument[ARGUMENT_SIZE + 1];
  };

  void Init();
  // Closes both links and the listener, ends a transfer (temporary file removed), empties the
  // queue; state 1.
  void Abort();
  void Touch();
  XLONG TimedOut() const;

  // ---- Control link (ftp_control.cpp) ----
  XLONG Queue(XULONG code, const char* argument);
  XLONG SendNext();
  XLONG SendLine(const char* line, size_t length, XULONG code);
  // Reads one step and processes every complete reply; 0 on a failure.
  XLONG ReadReplies();
  XLONG ProcessReply(const std::string& reply);
  XLONG ProcessFailure(const std::string& reply, XULONG awaited);
  XLONG ProcessPassiveReply(const std::string& reply);
  // The control link failed or closed: everything ends, state 1.
  XLONG ControlLost(const char* text);
  XLONG CheckDeadline();

  // ---- Data link and file (ftp_transfer.cpp) ----
  // Listens for the server's data connection; `argument` receives the PORT argument.
  XLONG StartActive(char (&argument)[ARGUMENT_SIZE + 1]);
  XLONG ConnectPassive(XUWORD port);
  XLONG PollActive();
  XLONG ReceiveData();
  XLONG DataClosed();
  XLONG ReadAnnouncedSize(const std::string& reply);
  // Ends the transfer with `event`; an event 1 becomes 2 when the file cannot be put in place.
  // 0 when a failure text was recorded.
  XLONG EndTransfer(XULONG event);
  XLONG CommitFile();
  void DiscardFile();
  void DeleteTemporary();

  // ---- Log ----
  void LogBytes(const void* data, size_t size);
  void LogCommand(const char* line, size_t length, XULONG code);

  TFTPStatus status;
  XSOCKET controlSock;
  XSOCKET dataSock;
  XSOCKET listenSock;
  TSockAddr controlAddr;
  TSockAddr dataAddr;
  TSockAddr listenAddr;
  TSockAddr localAddr;  // our end of the control link
  TSockAddr peerAddr;   // the server's end of the control link
  XLONG controlConnected;
  XLONG dataConnected;
  XLONG listening;
  SCryptData linkSettings;  // plain links; carries the connect time-out
  Command queue[4];         // 0: awaiting its reply; 1 to 3: waiting
  XLONG waiting;
  bool greetingDue;  // connected, the server's first reply not yet in
  bool draining;     // the RETR in entry 0 belongs to an ended transfer
  char user[USER_SIZE + 1];
  char password[PASSWORD_SIZE + 1];
  CFile file;
  std::string target;     // the local name the finished file takes
  std::string temporary;  // the file being written
  bool noLinks = false;   // the transfer's files are reached with no link on the way
  bool transferring;      // from RetrieveFile until the transfer ends
  bool sizeAnnounced;
  XLONG passive;
  bool finalSeen;  // the RETR's final reply has come
  XUBYTE dataBuffer[DATA_BUFFER_SIZE];
  CFile log;
  XLONG logging;
  CFTPReplyReader reader;
  XULONG timeout;
  XULONG lastActivity;
};
