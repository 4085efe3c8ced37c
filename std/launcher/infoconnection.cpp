/*
 * Runs the launcher's three exchanges with the server over a CCommRemoteClient: asking for a
 * connection, fetching connect info and downloading the packed file map. RunRequest opens a
 * progress window and calls one step function per frame. Each step function moves the shared
 * `step` and `turns` counters from sending a text request to polling for its reply, until it
 * reports success or failure or its wait runs out. DisConnect drains and frees the client and sets
 * `closed`, which the connect step checks. A downloaded map waits in a temporary file until
 * SettleServerMap moves it over srvmap.lst or deletes it.
 */
#include "std/launcher/infoconnection.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "corvex/corvex.h"
#include "std/launcher/launcher.h"
#include "std/launcher/windows.h"

namespace {

constexpr char kServerMap[] = "srvmap.lst";
constexpr XULONG kCrcPolynomial = 0x04C11DB7;

// The text of a received block: NUL-ended inside the block, else null.
const char* TextOf(const XUBYTE* data, XULONG size) {
  // A block counts as text only when a NUL lies inside it, so the string functions used on it
  // never read past its end.
  if (!data || size == 0 || !xMemchr(data, 0, size)) return nullptr;
  return reinterpret_cast<const char*>(data);
}

// Copies [from, to) into `out` when it fits its room.
bool TakeSpan(const char* from, const char* to, char* out) {
  // Up to VALUE_SIZE characters plus the NUL fit the out array's VALUE_SIZE + 1 bytes; a reversed
  // span is refused.
  if (to < from || to - from > CInfoConnection::VALUE_SIZE) return false;
  xMemcpy(out, from, static_cast<size_t>(to - from));
  out[to - from] = 0;
  return true;
}

// A host name or address: letters, digits, ".", "-", ":" (IPv6), not starting with "-" (the
// update program would take it for an option).
bool IsHost(const char* text) {
  if (!*text || *text == '-') return false;
  for (const char* p = text; *p; p++)
    if (!((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9') ||
          *p == '.' || *p == '-' || *p == ':'))
      return false;
  return true;
}

// A decimal port of 1 to 65535, digits only.
bool IsPort(const char* text) {
  unsigned long value = 0;
  size_t digits = 0;
  for (const char* p = text; *p; p++, digits++) {
    // A sixth digit is refused before the value can grow. "65536" passes this loop but fails the
    // range check, and "080" is read as 80 and accepted.
    if (*p < '0' || *p > '9' || digits >= 5) return false;
    value = value * 10 + static_cast<unsigned long>(*p - '0');
  }
  return digits > 0 && value >= 1 && value <= 65535;
}

const char* CommError(CCommRemoteClient* client) {
  // The link's own error text comes first, then the framework's last recorded error, else an empty
  // text.
  if (client && *client->GetLinkError()) return client->GetLinkError();
  const char* text = xGetErrorObject() ? xGetErrorObject()->GetError(nullptr) : nullptr;
  return text ? text : "";
}

}  // namespace

CInfoConnection::~CInfoConnection() {
  // DisConnect runs only when a client exists, because it records an error otherwise.
  if (remoteClient) DisConnect();
  FreeMap();
  // A downloaded map that was never settled is deleted here.
  SettleServerMap(false);
  delete window;
}

void CInfoConnection::FreeMap() {
  delete[] packedMap;
  packedMap = nullptr;
  packedSize = packedReceived = 0;
}

const char* CInfoConnection::GetValue(XLONG index) const {
  return index >= 0 && index < VALUES ? values[index] : "";
}

XLONG CInfoConnection::SetConnectInfo(const char* h, XLONG p, const char* n) {
  if (!h || !p || !n) return xErrorTxt("CInfoConnection::SetConnectInfo: Invalid params!");
  host = h;
  port = p;
  name = n;
  return 1;
}

XLONG CInfoConnection::InitConnect() {
  remoteClient = new CCommRemoteClient;
  if (!remoteClient) return xErrorTxt("CInfoConnection::InitConnect:No memory for remoteClient");
  if (!remoteClient->Startup()) {
    xPlatformMessageBox("CCommRemoteClient::Error Startup", CommError(remoteClient));
    // DisConnect also frees the client and sets `closed`, so a later Connect returns 0.
    DisConnect();
    return xErrorTxt("CInfoConnection::InitConnect:Startup failed!");
  }
  remoteClient->SetLog(0);
  remoteClient->SetRemoteLocation(host, port);
  remoteClient->SetInAckMode(0);
  remoteClient->SetOutAckMode(0);
  remoteClient->SetPacketTypes(1, 0);
  if (!remoteClient->Connect()) {
    xPlatformMessageBox("Error", LauncherString(STR_NOCONNECT));
    DisConnect();
    return xErrorTxt("CInfoConnection::InitConnect:Connect failed!");
  }
  // `closed` is cleared only after a successful connect; until then, Connect refuses.
  closed = 0;
  return 1;
}

XLONG CInfoConnection::Connect() {
  if (closed || !remoteClient) return 0;
  // When already connected, the link is serviced. Otherwise the non-blocking connect goes on, and
  // the link is serviced once that connect completes.
  XLONG ok = remoteClient->IsConnected() ? 1 : remoteClient->NonBlockedConnectHandler();
  if (ok && remoteClient->IsConnected()) ok = remoteClient->NonBlockedHandler();
  if (!ok) {
    DisConnect();
    return xErrorTxt("CInfoConnection::Connect:NonBlockedConnectHandler failed!");
  }
  return remoteClient->IsConnected();
}

XLONG CInfoConnection::DisConnect() {
  if (!remoteClient) return xErrorTxt("CInfoConnection::DisConnect: remoteClient is NULL");
  XUBYTE* data = nullptr;
  XULONG size = 0;
  // Blocks still queued are taken and freed until none remain or the link drops.
  while (remoteClient->IsConnected() && remoteClient->NonBlockedHandler() &&
         remoteClient->RecvRawData(data, size)) {
    delete[] data;
    data = nullptr;
  }
  if (remoteClient->IsConnected()) remoteClient->Disconnect();
  remoteClient->Closedown();
  delete remoteClient;
  remoteClient = nullptr;
  closed = 1;
  return 1;
}

void CInfoConnection::Show(XLONG stringId) {
  if (window) window->SetText(TEXT, LauncherString(stringId));
}

CInfoConnection::TStepResult CInfoConnection::Fail(XLONG stringId) {
  CMessageWin message;
  message.Show(LauncherString(stringId));
  return STEP_FAILURE;
}

XLONG CInfoConnection::SendText(const char* text, bool boxOnFailure) {
  // The NUL is sent with the text, which gives the receiving side a NUL inside the block.
  if (remoteClient && remoteClient->SendRawData(text, static_cast<XULONG>(xStrlen(text) + 1)))
    return 1;
  if (boxOnFailure)
    xPlatformMessageBox("CCommRemoteClient::SendRawData returned error", CommError(remoteClient));
  else
    dprintf("%s\n", CommError(remoteClient));
  return 0;
}

CInfoConnection::TStepResult CInfoConnection::Request(const std::string& text, bool boxOnFailure,
                                                      XLONG answerStep) {
  if (!SendText(text.c_str(), boxOnFailure)) return STEP_FAILURE;
  // The reply is awaited in `answerStep`, with the turn count started afresh.
  step = answerStep;
  turns = 0;
  return STEP_WAIT;
}

XLONG CInfoConnection::Receive(XUBYTE*& data, XULONG& size) {
  data = nullptr;
  size = 0;
  if (!remoteClient || !remoteClient->IsConnected() || !remoteClient->NonBlockedHandler()) {
    xPlatformMessageBox("Communication error", "Server disconnected");
    // -1 means the link is gone; 0 only means nothing has arrived yet.
    return -1;
  }
  return remoteClient->RecvRawData(data, size) ? 1 : 0;
}

XLONG CInfoConnection::RunRequest(TStep stepFn, XLONG range, bool abortKey,
                                  const char* windowFailure) {
  window = new CLauncherWindow;
  if (!window || !window->Open(CLauncher::DLG_PROGRESS)) {
    delete window;
    window = nullptr;
    return xErrorTxt(windowFailure);
  }
  Show(STR_CONNECTING);
  CProgress* progress = window->GetProgress(PROGRESS);
  if (progress) progress->SetRange(0, range);
  step = 1;
  turns = 0;
  TStepResult result = STEP_WAIT;
  XLONG successTurns = 0;
  for (;;) {
    LauncherFrame();
    // An abort leaves the loop and returns 0, as a failure does.
    if (LauncherAborted(abortKey)) break;
    const XLONG pressed = window->TakePressed();
    // Cancel and close count only while waiting. After success the loop runs on: if SUCCESS_TURNS
    // were 3, the window would close on the fourth success frame.
    if (result == STEP_WAIT && (pressed == CANCEL || pressed == ID_CLOSE_BUTTON))
      result = STEP_FAILURE;
    if (result == STEP_WAIT) result = (this->*stepFn)();
    if (result == STEP_FAILURE) break;
    // The progress bar advances once per frame, whatever the step did.
    if (progress) progress->SetValue(progress->GetValue() + 1);
    if (result == STEP_SUCCESS && ++successTurns > SUCCESS_TURNS) {
      window->Close();
      delete window;
      window = nullptr;
      return 1;
    }
  }
  window->Close();
  delete window;
  window = nullptr;
  return 0;
}

CInfoConnection::TStepResult CInfoConnection::ConnectionStep() {
  switch (step) {
    case 1:
      if (!InitConnect()) return STEP_FAILURE;
      step = 2;
      connectedTurns = 0;
      return STEP_WAIT;
    case 2:
      // A slow connect does not shorten the wait once connected.
      if (Connect()) {
        // The request goes out only after more than CONNECTED_TURNS frames with the link up.
        if (++connectedTurns > CONNECTED_TURNS) step = 3;
        return STEP_WAIT;
      }
      // A failed Connect has already disconnected and set `closed`. An expired wait still holds an
      // open client, which is closed here.
      if (closed || ++turns > WAIT_TURNS) {
        if (!closed) DisConnect();
        return Fail(STR_NOCONNECT);
      }
      return STEP_WAIT;
    case 3: {
      // The answer step is 4, which falls to the default case, so every later frame polls for the
      // reply.
      const TStepResult sent = Request("RequestConnection = " + std::string(name), false, 4);
      if (sent == STEP_FAILURE) {
        DisConnect();
        return STEP_FAILURE;
      }
      Show(STR_WAITING);
      return sent;
    }
    default:
      break;
  }
  XUBYTE* data = nullptr;
  XULONG size = 0;
  const XLONG got = Receive(data, size);
  if (got < 0) {
    DisConnect();
    return STEP_FAILURE;
  }
  if (got == 0) {
    if (++turns < WAIT_TURNS) return STEP_WAIT;
    DisConnect();
    return Fail(STR_NOANSWER);
  }
  TStepResult result = STEP_WAIT;
  const char* text = TextOf(data, size);
  const char* eq = text ? xStrchr(text, '=') : nullptr;
  // A reply is read after its first "=" and one space. "... = Accepted" succeeds and "... =
  // Refused = reason" fails with the reason; any other block is ignored and the wait goes on.
  if (eq && eq[1] == ' ') {
    if (xStrncmp(eq + 2, "Accepted", 8) == 0) {
      result = STEP_SUCCESS;
    } else if (xStrncmp(eq + 2, "Refused = ", 10) == 0) {
      // The reason is the server's own text, shown as it is.
      const std::string reason = eq + 12;
      delete[] data;
      DisConnect();
      CMessageWin message;
      message.Show(reason.c_str());
      return STEP_FAILURE;
    }
  }
  delete[] data;
  return result;
}

XLONG CInfoConnection::RequestCasinoConnection() {
  return RunRequest(&CInfoConnection::ConnectionStep, WAIT_TURNS, true,
                    "CInfoConnection::RequestCasinoConnection: Couldn't create dialog");
}

XLONG CInfoConnection::ParseInfo(const XUBYTE* data, XULONG size, char (*out)[VALUE_SIZE + 1]) {
  const char* text = TextOf(data, size);
  if (!text) return 0;
  // "=", ",", ";", "=", "," in this order.
  const char* eq1 = xStrchr(text, '=');
  const char* comma1 = eq1 ? xStrchr(eq1, ',') : nullptr;
  const char* semi = comma1 ? xStrchr(comma1, ';') : nullptr;
  const char* eq2 = semi ? xStrchr(semi, '=') : nullptr;
  const char* comma2 = eq2 ? xStrchr(eq2, ',') : nullptr;
  // Example: "Info = a.b,80;X = c.d,90" yields "a.b", "80", "c.d" and "90". The text after the
  // first "=" must be longer than 7 characters.
  if (!comma2 || xStrlen(eq1 + 1) <= 7) return 0;
  char taken[VALUES][VALUE_SIZE + 1];
  if (!TakeSpan(eq1 + 2, comma1, taken[0]) || !TakeSpan(comma1 + 1, semi, taken[1]) ||
      !TakeSpan(eq2 + 2, comma2, taken[2]) ||
      !TakeSpan(comma2 + 1, comma2 + 1 + xStrlen(comma2 + 1), taken[3]))
    return 0;
  // The values become the update program's arguments: hosts and ports only.
  if (!IsHost(taken[0]) || !IsPort(taken[1]) || !IsHost(taken[2]) || !IsPort(taken[3])) return 0;
  // The values are copied only when all four pass, so a bad reply never leaves a half-replaced
  // set.
  xMemcpy(out, taken, sizeof(taken));
  return 1;
}

CInfoConnection::TStepResult CInfoConnection::InfoStep() {
  if (step == 1) {
    Show(STR_INFO);
    return Request("RequestInfo = " + std::string(name), true, 2);
  }
  XUBYTE* data = nullptr;
  XULONG size = 0;
  const XLONG got = Receive(data, size);
  if (got < 0) return STEP_FAILURE;
  if (got == 0) return ++turns < WAIT_TURNS ? STEP_WAIT : Fail(STR_NOINFO);
  const XLONG taken = ParseInfo(data, size, values);
  delete[] data;
  // A reply that does not parse keeps the wait going rather than failing.
  return taken ? STEP_SUCCESS : STEP_WAIT;
}

XLONG CInfoConnection::RequestCasinoConnectInfo() {
  if (RunRequest(&CInfoConnection::InfoStep, WAIT_TURNS, true,
                 "CInfoConnection::RequestCasinoConnectInfo: Couldn't create dlg"))
    return 1;
  // A failed InfoStep leaves the client open, so it is closed here.
  if (remoteClient) DisConnect();
  return xErrorTxt("CInfoConnection::RequestCasinoConnectInfo: FAILED!");
}

CInfoConnection::TStepResult CInfoConnection::TakeFilemapSize(const XUBYTE* data, XULONG size) {
  const char* text = TextOf(data, size);
  if (!text) return STEP_WAIT;
  // A "Skip" reply ends the request successfully without downloading a map.
  if (xStrncmp(text, "Skip", 4) == 0) {
    DisConnect();
    return STEP_SUCCESS;
  }
  if (xStrncmp(text, "Filesize", 8) != 0) return STEP_WAIT;
  // The map's size, two characters after the "=": bounded before anything is allocated.
  const char* eq = xStrchr(text, '=');
  // "Filesize = 1200" parses "1200". The request fails when no digits follow, when the value
  // overflows (errno), or when it lies outside MAP_MIN_SIZE..MAP_MAX_SIZE.
  if (!eq || xStrlen(eq) < 2) return Fail(STR_NOFILEMAP);
  char* end = nullptr;
  errno = 0;
  const long long announced = strtoll(eq + 2, &end, 10);
  if (errno || end == eq + 2 || announced < static_cast<long long>(MAP_MIN_SIZE) ||
      announced > static_cast<long long>(MAP_MAX_SIZE))
    return Fail(STR_NOFILEMAP);
  FreeMap();
  packedMap = new XUBYTE[static_cast<size_t>(announced)];
  if (!packedMap) {
    xPlatformMessageBox("CInfoConnection::RequestCasinoFilemap",
                        "Couldn't allocate memory for packed filemap");
    return STEP_FAILURE;
  }
  packedSize = static_cast<XULONG>(announced);
  // `turns` is not reset per block, so step 3 allows MAP_WAIT_TURNS empty frames over the whole
  // download.
  step = 3;
  turns = 0;
  return STEP_WAIT;
}

CInfoConnection::TStepResult CInfoConnection::TakeFilemapBlock(const XUBYTE* data, XULONG size) {
  // The map may come in several blocks, but never more than announced.
  if (size > packedSize - packedReceived) return Fail(STR_NOFILEMAP);
  xMemcpy(packedMap + packedReceived, data, size);
  packedReceived += size;
  return packedReceived < packedSize ? STEP_WAIT : WriteFilemap();
}

CInfoConnection::TStepResult CInfoConnection::WriteFilemap() {
  CLzss codec;
  // Counted first, so a map over the bound is refused before anything is written; then unpacked
  // straight into the file, so its text never stands in memory beside the packed map.
  XULONG unpacked = 0;
  codec.ExpandBuffer(packedMap, packedSize, nullptr, &unpacked);
  if (unpacked > MAP_MAX_SIZE) return Fail(STR_NOFILEMAP);
  // The map holds the FTP sites' passwords: it is written whole and kept private (a temporary
  // file is its owner's alone). What a killed run left of an earlier one goes first.
  SettleServerMap(false);
  const char* const base[] = {kServerMap};
  xFileDeleteTemps("", base, 1);
  char temp[512];
  // An empty unpacked map makes no file and counts as a failure.
  const bool made = unpacked && xFileTempBeside(kServerMap, temp, sizeof(temp));
  XLONG written = 0;
  if (made) {
    CFile out;
    written = out.Open(temp, XFILE_WRITE) &&
              codec.ExpandBufferToFile(packedMap, packedSize, &out, unpacked) && out.Flush();
  }
  // The temporary file stays until SettleServerMap is called; until then ServerMap names it.
  if (written)
    mapDownload = temp;
  else if (made)
    xFileDelete(temp);
  // The packed buffer is freed whether or not the write succeeded.
  FreeMap();
  if (!written) return Fail(STR_NOFILEMAP);
  DisConnect();
  return STEP_SUCCESS;
}

const char* CInfoConnection::ServerMap() const {
  return mapDownload.empty() ? kServerMap : mapDownload.c_str();
}

XLONG CInfoConnection::SettleServerMap(bool keep) {
  if (mapDownload.empty()) return 1;
  const std::string temp = mapDownload;
  mapDownload.clear();
  // mapDownload is cleared before either branch, so a second call does nothing.
  if (keep) return xFileReplaceWith(kServerMap, temp.c_str());
  xFileDelete(temp.c_str());
  return 1;
}

CInfoConnection::TStepResult CInfoConnection::FilemapStep() {
  if (step == 1) {
    Show(STR_FILEMAP);
    XULONG crc = 0;
    std::string request = "RequestFileMap";
    // When srvmap.lst exists, the request carries its CRC; otherwise it is the bare
    // "RequestFileMap".
    if (xCalcFileCrc(kServerMap, &crc, kCrcPolynomial)) request += " = " + std::to_string(crc);
    return Request(request, true, 2);
  }
  XUBYTE* data = nullptr;
  XULONG size = 0;
  const XLONG got = Receive(data, size);
  // Step 2 waits for the size line with WAIT_TURNS; step 3 waits for blocks with MAP_WAIT_TURNS.
  const XLONG limit = step == 2 ? WAIT_TURNS : MAP_WAIT_TURNS;
  if (got < 0 || (got == 0 && ++turns > limit)) return Fail(STR_NOFILEMAP);
  if (got == 0) return STEP_WAIT;
  const TStepResult result = step == 2 ? TakeFilemapSize(data, size) : TakeFilemapBlock(data, size);
  delete[] data;
  return result;
}

XLONG CInfoConnection::RequestCasinoFilemap() {
  const XLONG ok = RunRequest(&CInfoConnection::FilemapStep, MAP_WAIT_TURNS, false,
                              "CInfoConnection::RequestCasinoFilemap: Unable to create dlg");
  // A download that stopped partway still holds its packed buffer, which is freed here whatever
  // the result.
  FreeMap();
  if (!ok && remoteClient) DisConnect();
  return ok;
}
