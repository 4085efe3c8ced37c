#pragma once
// The launcher's link to the casino's info server: three raw text requests over plain TCP, each
// in a small progress window polled once a frame: to be let in, for the four connection values
// the update program needs, and for the server's file map "srvmap.lst".
#include <string>

#include "corvex/core/types.h"

class CCommRemoteClient;
class CLauncherWindow;

class CInfoConnection {
public:
  static constexpr XLONG VALUES = 4;
  static constexpr XLONG VALUE_SIZE = 99;
  // Turns a wait lasts, and turns a request shows its success.
  static constexpr XLONG WAIT_TURNS = 2000;
  static constexpr XLONG MAP_WAIT_TURNS = 4000;
  static constexpr XLONG CONNECTED_TURNS = 30;
  static constexpr XLONG SUCCESS_TURNS = 30;
  // The packed file map's announced size, and its unpacked size, are bounded.
  static constexpr XULONG MAP_MIN_SIZE = 2;
  static constexpr XULONG MAP_MAX_SIZE = 16u << 20;
  // The progress window and its parts, and the resource strings.
  static constexpr XLONG TEXT = 121;
  static constexpr XLONG CANCEL = 122;
  static constexpr XLONG PROGRESS = 123;
  static constexpr XLONG STR_CONNECTING = 10040;
  static constexpr XLONG STR_FILEMAP = 10041;
  static constexpr XLONG STR_INFO = 10042;
  static constexpr XLONG STR_NOCONNECT = 10043;
  static constexpr XLONG STR_WAITING = 10044;
  static constexpr XLONG STR_NOANSWER = 10045;
  static constexpr XLONG STR_NOFILEMAP = 10046;
  static constexpr XLONG STR_NOINFO = 10047;

  CInfoConnection() = default;
  ~CInfoConnection();
  CInfoConnection(const CInfoConnection&) = delete;
  CInfoConnection& operator=(const CInfoConnection&) = delete;

  // Keeps the texts (not copied: they outlive the object); 0 when one is missing.
  XLONG SetConnectInfo(const char* host, XLONG port, const char* name);
  XLONG InitConnect();
  // One step of the connect: 1 once connected, 0 while connecting or after a failure.
  XLONG Connect();
  XLONG DisConnect();
  XLONG RequestCasinoConnection();
  XLONG RequestCasinoConnectInfo();
  XLONG RequestCasinoFilemap();

  // The server's map the update runs over: the one just received, or "srvmap.lst" when the
  // server had nothing newer.
  const char* ServerMap() const;
  // Puts the map just received in place as "srvmap.lst" (`keep`) or deletes it; without one
  // nothing changes. 1, or 0 with the error recorded when it could not be put in place.
  XLONG SettleServerMap(bool keep);

  // The connection values in the order received ("" before the answer).
  const char* GetValue(XLONG index) const;
  XLONG IsClosed() const { return closed; }
  // Parses an info answer into `values`; 1 when it has the form the launcher takes.
  static XLONG ParseInfo(const XUBYTE* data, XULONG size, char (*values)[VALUE_SIZE + 1]);

private:
  enum TStepResult { STEP_WAIT, STEP_SUCCESS, STEP_FAILURE };
  typedef TStepResult (CInfoConnection::*TStep)();

  // The progress window's loop around `step`: 1 after the success turns, else 0.
  XLONG RunRequest(TStep step, XLONG range, bool abortKey, const char* windowFailure);
  TStepResult ConnectionStep();
  TStepResult InfoStep();
  TStepResult FilemapStep();
  // Sends `text` with its NUL; a failed send shows the comm object's error.
  XLONG SendText(const char* text, bool boxOnFailure);
  // Sends the request and goes on to `answerStep`, the wait for its answer.
  TStepResult Request(const std::string& text, bool boxOnFailure, XLONG answerStep);
  // The next answer of the link into a new buffer (delete[]); 1 with one, 0 without, -1 when the
  // link failed (its box shown).
  XLONG Receive(XUBYTE*& data, XULONG& size);
  void Show(XLONG stringId);
  TStepResult Fail(XLONG stringId);
  TStepResult TakeFilemapSize(const XUBYTE* data, XULONG size);
  TStepResult TakeFilemapBlock(const XUBYTE* data, XULONG size);
  TStepResult WriteFilemap();
  void FreeMap();

  const char* host = nullptr;
  XLONG port = 0;
  const char* name = nullptr;
  XLONG closed = 1;
  XLONG step = 0;
  XLONG turns = 0;
  XLONG connectedTurns = 0;
  CCommRemoteClient* remoteClient = nullptr;
  CLauncherWindow* window = nullptr;
  // The map just received waits under this temporary name ("" : none) until the update over it
  // succeeded, so that a refused map never replaces the last good one.
  std::string mapDownload;
  XUBYTE* packedMap = nullptr;
  XULONG packedSize = 0;
  XULONG packedReceived = 0;
  char values[VALUES][VALUE_SIZE + 1] = {};
};
