/*
 * Downloads an update's files over FTP as a polled state machine that Start drives one frame a
 * turn. Each turn DownloadStep advances the CFTP connection and passes its event to FileReceived,
 * SignatureReceived, ReceiveFailed or ConnectionLost, and its state to NextSite or NextFile. The
 * indexes `file` and `site`, with `fetchingSignature`, carry the position from turn to turn. After
 * each file a ".sig" is asked for, and `file` moves on only once that signature arrives or fails.
 * Every ending other than success goes through DiscardFetched, which deletes what was staged.
 */
#include "std/launcher/update.h"

#include <cstdio>
#include <string>

#include "corvex/corvex.h"
#include "corvex/platform/filename.h"
#include "std/fversion/fvcallbacks.h"
#include "std/launcher/launcher.h"
#include "std/launcher/realmode.h"
#include "std/launcher/windows.h"

namespace {

// Where the file is received: the staging folder, under a name made from its normal name.
const char* LocalName(const TFVDownloadFile* f) {
  // A null from StagedName becomes "", which DiscardFetched reads as "no staged file" and skips.
  const char* staged = CRealMode::StagedName(f->packedName);
  return staged ? staged : "";
}

// The name after its last "\", "/" or ":".
const char* BaseName(const char* name) {
  // For example, "a/b\\c.dat" gives "c.dat", and a name ending in a separator gives "".
  const char* base = name;
  for (const char* p = name; *p; p++)
    if (*p == '\\' || *p == '/' || *p == ':') base = p + 1;
  return base;
}

std::string Remote(const char* folder, const std::string& name) {
  // With folder "upd" and name "./x.pak" this gives "upd/./x.pak"; an empty folder leaves the name
  // unchanged.
  return *folder ? std::string(folder) + "/" + name : name;
}

}  // namespace

CUpdate::~CUpdate() {
  ftp.Disconnect();
  delete window;
}

void CUpdate::Status(const char* text) {
  if (window) window->SetText(TEXT_STATUS, text);
}

void CUpdate::DiscardFetched() {
  // What failed stays the recorded error, whatever the deletions of missing files record.
  const char* text = xGetErrorObject() ? xGetErrorObject()->GetError(nullptr) : nullptr;
  const XLONG failed = xGetErrorObject() && xGetErrorObject()->GetErrCode() != XERR_NONE;
  const std::string why = failed && text ? text : "";
  {
    // Only deletions: each folder is read once for the names missing as written.
    CPlatformFolderListings listings;
    // The files after the one under way were never asked for.
    for (size_t i = 0; i <= file && i < fileList.size(); i++)
      if (*LocalName(fileList[i])) xFileDeleteNoLinks(LocalName(fileList[i]));
  }
  // Deletes the signature file too, which may be left from a transfer that was cut off.
  xFileDeleteNoLinks(CRealMode::SignatureDownload());
  if (!why.empty()) xErrorf("%s", why.c_str());
}

// `files` and `sites` must not be null, because both are walked without a check.
XLONG CUpdate::Start(CLList* files, CLList* sites, XLONG* cancelled) {
  if (cancelled) *cancelled = 0;
  for (files->First(); files->Exists(); files->Next()) {
    TFVDownloadFile* f = static_cast<TFVDownloadFile*>(files->Get());
    fileList.push_back(f);
    // The sum of the packed sizes is the denominator of the progress bar.
    total += f->packedFileSize;
  }
  for (sites->First(); sites->Exists(); sites->Next())
    siteList.push_back(static_cast<TFVFtpSite*>(sites->Get()));
  window = new CLauncherWindow;
  if (!window || !window->Open(CLauncher::DLG_UPDATE)) {
    delete window;
    window = nullptr;
    return xErrorTxt("CUpdate::Start: Unable to create dlg");
  }
  CProgress* bar = window->GetProgress(PROGRESS);
  if (bar) {
    bar->SetRange(0, PROGRESS_RANGE);
    bar->SetValue(0);
  }
  // -1 means nothing has failed. On FAILED it is set to FAILED_TURNS, and exactly that many frames
  // (250) run with the dialog disabled before DiscardFetched and a return of 0.
  XLONG failedTurns = -1;
  for (;;) {
    LauncherFrame();
    // Abort is checked on every frame, including during the failure countdown, and it also
    // discards.
    if (LauncherAborted()) {
      DiscardFetched();
      return 0;
    }
    if (failedTurns >= 0) {
      if (--failedTurns > 0) continue;
      DiscardFetched();
      return 0;
    }
    const XLONG pressed = window->TakePressed();
    // The flag is set here and DownloadStep acts on it in this same turn, before it does anything
    // else.
    if (pressed == CANCEL || pressed == ID_CLOSE_BUTTON) cancel = 1;
    const TResult result = DownloadStep();
    if (result == WAIT) continue;
    if (result == FAILED) {
      // Disabling the dialog stops further presses while the failure message stays on screen.
      window->GetDialog()->Enable(0);
      failedTurns = FAILED_TURNS;
      continue;
    }
    // Both DONE and CANCELLED close the window and return 1; only CANCELLED discards the files and
    // sets *cancelled.
    ftp.Disconnect();
    window->Close();
    if (result == CANCELLED) {
      DiscardFetched();
      if (cancelled) *cancelled = 1;
    }
    return 1;
  }
}

// On the first call `siteTaken` is false, so site 0 is tried. Each later call moves to the next
// site.
CUpdate::TResult CUpdate::NextSite() {
  for (;;) {
    if (siteTaken) site++;
    siteTaken = true;
    if (site >= siteList.size()) break;
    const TFVFtpSite* s = siteList[site];
    const char* host = s->siteName ? s->siteName : "";
    const char* user = s->loginName ? s->loginName : "";
    folder = s->subDir ? s->subDir : "";
    // A site whose folder would lead out of its tree is not used.
    if (*folder && !xCheckOutsidePath(folder)) continue;
    // An overlong host or user name ends the search completely instead of skipping that site, and
    // the update fails with "no site left".
    if (xStrlen(host) > HOST_SIZE || xStrlen(user) > USER_SIZE) break;
    // The password is printed as "xxxxx".
    dprintf("Trying: %s %s %s\n", host, user, "xxxxx");
    // A Connect that fails at once fails the whole update; no other site is tried.
    if (!ftp.Connect(host, static_cast<XUWORD>(CRealMode::FtpPort()), user,
                     s->password ? s->password : "", FTP_PASSIVE))
      return FAILED;
    if (window) window->SetText(TEXT_HOST, host);
    Status(LauncherString(CRealMode::STR_CONNECTING));
    retries = 0;
    // The connection finishes over later turns. When DownloadStep then sees READY it calls
    // NextFile.
    return WAIT;
  }
  Status(LauncherString(CRealMode::STR_NO_SITE_LEFT));
  xErrorTxt("Unable to get all the new files. Please try again later");
  return FAILED;
}

CUpdate::TResult CUpdate::NextFile() {
  // DONE is returned once every file has been counted by FileReceived, and that ends Start with
  // success.
  if (file >= fileList.size()) return DONE;
  const char* name = fileList[file]->packedName;
  const char* staged = CRealMode::StagedNameToFetch(name);
  const char* local = staged ? staged : "";
  // A file with no staging path, or whose name leads out of its tree, fails the whole update.
  if (!name || !*local || !xCheckOutsidePath(name)) return FAILED;
  const std::string remote = Remote(folder, std::string("./") + name);
  // The staging folders are made and written with no link followed on the way.
  if (!ftp.RetrieveFile(local, remote.c_str(), XFILE_NOLINKS)) return FAILED;
  fetchingSignature = false;
  if (window) window->SetText(TEXT_FILE, BaseName(name));
  const std::string text = std::string(LauncherString(CRealMode::STR_RECEIVING)) + " " + name;
  Status(text.c_str());
  return WAIT;
}

// Called twice for each file. First, with fetchingSignature false, it asks for the signature and
// returns. Second, after the signature arrives or fails, the caller sets the flag true and the
// file is counted. If the signature request cannot start, the file is counted at once.
void CUpdate::FileReceived() {
  TFVDownloadFile* f = fileList[file];
  retries = 0;
  if (!fetchingSignature) {
    // The operator's signature over the installed bytes comes from the same place.
    const std::string remote = Remote(folder, std::string("./") + f->normName + ".sig");
    fetchingSignature =
        ftp.RetrieveFile(CRealMode::SignatureDownload(), remote.c_str(), XFILE_NOLINKS) != 0;
    if (fetchingSignature) return;
  }
  // `completed` sums whole files only; ShowSpeed adds the partial bytes.
  completed += f->packedFileSize;
  file++;
  fetchingSignature = false;
}

void CUpdate::SignatureReceived() {
  const char* path = CRealMode::SignatureDownload();
  XULONG size = 0;
  std::string content;
  CRealMode::TSignature signature;
  CFile received;
  // A signature that cannot be read, is too large or does not parse is left out of Signatures();
  // the file still counts as received.
  if (received.Open(path, XFILE_READ | XFILE_NOLINKS) && received.GetSize(&size) &&
      size <= CRealMode::SIGNATURE_FILE_MAX) {
    content.resize(size);
    if (received.Read(content.data(), size) && CRealMode::ParseSignature(content, &signature))
      CRealMode::Signatures()[fileList[file]->normName] = signature;
  }
  received.Close();
  xFileDeleteNoLinks(path);
  // The error is cleared so that a bad signature does not end the update.
  if (xGetErrorObject()) xGetErrorObject()->Clear();
  // Forces FileReceived into its second branch, so the file is counted and `file` advances.
  fetchingSignature = true;
  FileReceived();
}

void CUpdate::ReceiveFailed() {
  if (fetchingSignature) {
    // No signature: the file is refused when it is installed.
    fetchingSignature = true;
    FileReceived();
    return;
  }
  // The first failure shows a retry message. The second disconnects, so the next DISCONNECTED
  // state calls NextSite. NextSite and FileReceived reset `retries`.
  if (++retries < 2) {
    Status("Failed to recive file. Trying again.");
  } else {
    ftp.Disconnect();
    Status(LauncherString(CRealMode::STR_RECEIVE_FAILED));
  }
  // For 80 turns DownloadStep returns WAIT without polling FTP, so the message can be read.
  pause = MESSAGE_TURNS;
}

void CUpdate::ConnectionLost() {
  ftp.Disconnect();
  // Clearing the flag makes the next site fetch the current file again from its start, followed by
  // its signature.
  fetchingSignature = false;
  Status(LauncherString(CRealMode::STR_CONNECTION_LOST));
  pause = MESSAGE_TURNS;
}

void CUpdate::ShowSpeed(const TFTPStatus& status) {
  const XULONG now = xGetTime();
  // Unsigned subtraction keeps the interval right across a wrap of the timer.
  if (now - lastSpeedTime >= SPEED_INTERVAL) {
    lastSpeedTime = now;
    // The shown rate rises at once but falls halfway per interval; for example, shown 1000 and
    // measured 400 give 700.
    shownRate = status.rate > shownRate ? status.rate : shownRate - (shownRate - status.rate) / 2;
    char speed[48];
    // For example, 1536 bytes/s gives 1536/1024 = 1 and 512*100/1024 = 50, shown as "1.50 Kb/s".
    snprintf(speed, sizeof(speed), "%lu.%02lu Kb/s", static_cast<unsigned long>(shownRate / 1024),
             static_cast<unsigned long>((shownRate % 1024) * 100 / 1024));
    if (window) window->SetText(TEXT_SPEED, speed);
  }
  CProgress* bar = window ? window->GetProgress(PROGRESS) : nullptr;
  if (bar && total) {
    // While a signature is arriving its bytes are not counted. For example, total 2000 and done
    // 500 give 500*1000/2000 = 250.
    const XULONGLONG done = completed + (fetchingSignature ? 0 : status.received);
    bar->SetValue(static_cast<XLONG>(done * PROGRESS_RANGE / total));
  }
}

CUpdate::TResult CUpdate::DownloadStep() {
  if (cancel) {
    ftp.Disconnect();
    return CANCELLED;
  }
  if (pause > 0) {
    pause--;
    return WAIT;
  }
  ftp.Update();
  TFTPStatus status{};
  ftp.GetStatus(&status);
  // Checked before the event is handled, so an oversized transfer fails even on the turn it
  // completes.
  if (file < fileList.size() &&
      (status.state == FTP_STATE_RECEIVING || status.event == FTP_EVENT_DONE)) {
    // A site sends no more than the list says the file holds.
    const TFVDownloadFile* f = fileList[file];
    const XULONG most = fetchingSignature ? CRealMode::SIGNATURE_FILE_MAX : f->packedFileSize;
    if (status.received > most) {
      ftp.Disconnect();
      const std::string text = std::string(f->packedName) +
                               (fetchingSignature ? "'s signature" : "") +
                               " is larger than the update list says (" + std::to_string(most) +
                               " bytes): the update was stopped";
      Status(text.c_str());
      xErrorf("%s", text.c_str());
      return FAILED;
    }
  }
  if (status.event == FTP_EVENT_DONE) {
    if (fetchingSignature)
      SignatureReceived();
    else
      FileReceived();
  } else if (status.event == FTP_EVENT_LOGIN_REFUSED ||
             (status.event == FTP_EVENT_FAILED && status.state == FTP_STATE_DISCONNECTED)) {
    ConnectionLost();
    return WAIT;
  } else if (status.event == FTP_EVENT_FAILED) {
    ReceiveFailed();
    return WAIT;
  }
  // Once an event is handled its recorded error is cleared, so it does not linger into later
  // steps.
  if (status.event != FTP_EVENT_NONE && xGetErrorObject()) xGetErrorObject()->Clear();
  // Read again because the handlers above may have disconnected or started a new retrieve.
  ftp.GetStatus(&status);
  switch (status.state) {
    case FTP_STATE_DISCONNECTED:
      return NextSite();
    case FTP_STATE_READY:
      // READY while a signature is pending means its retrieve has only just been asked for, so no
      // new file is started.
      return fetchingSignature ? WAIT : NextFile();
    case FTP_STATE_RECEIVING:
      ShowSpeed(status);
      return WAIT;
    default:
      return WAIT;
  }
}
