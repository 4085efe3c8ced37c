#include "std/fversion/fversion.h"

#include <cerrno>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "corvex/core/error.h"
#include "corvex/core/file.h"
#include "corvex/core/memory.h"
#include "corvex/core/system.h"
#include "corvex/core/xstring.h"
#include "corvex/platform/filename.h"
#include "std/fversion/fvjournal.h"

namespace {

// One run's working state; everything it holds is freed when it goes.
struct TFVRun {
  ~TFVRun() {
    downloads.KillAll();
    if (workDir) XFREE(workDir);
  }
  TFVDownloadFile* Record() { return static_cast<TFVDownloadFile*>(downloads.Get()); }

  CFVModuleHandler server;
  CFVModuleHandler local;
  CFVStatusList status;
  // One record per packed name, naming the file by the server list's own names: the server's
  // files stay until the run ends, and a long map's names would otherwise be held twice more.
  std::deque<TFVDownloadFile> records;
  CLList downloads;  // the records, in order
  std::unordered_set<std::string_view> scheduled;  // the packed names of `downloads`
  char* workDir = nullptr;
  bool updatePass = false;
  XLONG fullRestart = 0;
  XLONG changed = 0;
};

XLONG Fail(const char* text) { return xErrorTxt(text); }

// Fails inside a phase: the phase's end callback runs before the run gives up.
XLONG FailIn(TFVNotify end, const char* text) {
  if (text) xErrorTxt(text);
  end();
  return 0;
}

bool NameIs(const char* a, const char* b) { return a && b && xStricmp(a, b) == 0; }

// A name of the lists with "\\" read as "/".
std::string Slashed(const char* name) {
  std::string path = name;
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

// Programs, plug-ins and scripts are checked by their real CRC, whatever the list says.
bool IsCodeFile(const char* name) {
  const char* dot = xStrrchr(name, '.');
  if (!dot || xStrpbrk(dot, "/\\")) return false;
  for (const char* ext : {"dll", "exe", "xrs", "so"})
    if (xStricmp(dot + 1, ext) == 0) return true;
  return false;
}

CFVNormFile* FileNamed(CFVModule* m, const char* normName) {
  return m ? m->FileNamed(normName) : nullptr;
}

bool ListsIndFile(CFVModule* m, const char* name) { return m->IndFileNamed(name) != nullptr; }

// The server file's six properties, each required.
XLONG CheckServerFile(CFVNormFile* f) {
  if (!f->HaveNormName()) return Fail("Serverfilemap file doesn't have normal name");
  if (!f->HaveNormCRC()) return Fail("Serverfilemap file doesn't have normal crc");
  if (!f->HaveNormFileSize()) return Fail("Serverfilemap file doesn't have normal filesize");
  if (!f->HavePackedName()) return Fail("Serverfilemap file doesn't have packed name");
  if (!f->HavePackedCRC()) return Fail("Serverfilemap file doesn't have packed crc");
  if (!f->HavePackedFileSize()) return Fail("Serverfilemap file doesn't have packed filesize");
  return 1;
}

// A module that is neither must-download nor indirect is wanted when its status flag is 1.
XLONG IsWanted(TFVRun* run, CFVModule* m, bool* wanted) {
  *wanted = true;
  if (m->forced || m->mode == FV_MODE_INDIRECT) return 1;
  XLONG flag = 0;
  if (!FVStatusFlag(&run->status, m->name, &flag)) return 0;
  *wanted = flag == 1;
  return 1;
}

// An indirect module's file is examined when a wanted normal module uses it.
XLONG IsUsedByWanted(TFVRun* run, const char* name, bool* used) {
  *used = false;
  for (CFVModule* m : run->server.IndirectFileUsers(name)) {
    if (!IsWanted(run, m, used)) return 0;
    if (*used) break;
  }
  return 1;
}

// Deletes every indirect-file entry of that name in the local normal modules.
void DropLocalIndFiles(TFVRun* run, const char* name) {
  // A copy: each deletion changes the index.
  const std::vector<CFVModule*> users = run->local.IndirectFileUsers(name);
  for (CFVModule* m : users) {
    run->local.SetCurrModule(m);
    while (run->local.IndirectFile_Fetch(name)) run->local.IndirectFile_Delete();
  }
}

// Adds the indirect-file entry to each local module whose server counterpart uses the file.
XLONG RestoreLocalIndFiles(TFVRun* run, const char* name) {
  for (CFVModule* sm : run->server.IndirectFileUsers(name)) {
    CFVModule* lm = run->local.FindModule(sm->name);
    if (!lm || ListsIndFile(lm, name)) continue;
    if (!run->local.AddIndirectFile(lm->name, name))
      return Fail("localFilemap.AddIndirectFile function failed");
  }
  return 1;
}

// Removes the local entry of the file (and, for an indirect module, its indirect-file entries).
XLONG RemoveLocal(TFVRun* run, CFVModule* lm, CFVNormFile* lf, bool indirect, const char* text) {
  char* name = FvStrDup(lf->NormName());
  if (!name) return 0;
  XLONG ok = run->local.RemoveNormalFile(lm->name, 1, name, 0, nullptr);
  if (!ok) Fail(text);
  if (ok && indirect) DropLocalIndFiles(run, name);
  FvFree(name);
  return ok;
}

XLONG ScheduleDownload(TFVRun* run, CFVNormFile* sf) {
  if (run->scheduled.count(sf->PackedName())) return 1;
  // The callbacks only read the names.
  run->records.push_back({const_cast<char*>(sf->NormName()), sf->GetNormCRC(),
                          sf->GetNormFileSize(), const_cast<char*>(sf->PackedName()),
                          sf->GetPackedCRC(), sf->GetPackedFileSize()});
  TFVDownloadFile* r = &run->records.back();
  if (!run->downloads.InsertLast(r)) {
    run->records.pop_back();
    return Fail("Unable to insert new file into list");
  }
  run->scheduled.insert(r->packedName);
  return 1;
}

// One file of a wanted server module against the local list and the disk; *needed is set when
// the file is missing or out of date.
XLONG CheckFile(TFVRun* run, CFVModule* sm, CFVNormFile* sf, bool* needed) {
  const bool indirect = sm->mode == FV_MODE_INDIRECT;
  const char* name = sf->NormName();
  CFVModule* lm = run->local.FindModule(sm->name);
  CFVNormFile* lf = FileNamed(lm, name);
  if (lf) {
    if (!lf->HaveNormName()) return Fail("Localfilemap file doesn't have normal name");
    if (!lf->HaveNormCRC()) return Fail("Localfilemap file doesn't have normal crc");
    if (!lf->HaveNormFileSize()) return Fail("Localfilemap file doesn't have normal filesize");
    if (!NameIs(lf->NormName(), name))
      return Fail("Impossible error, localfilename and serverfilename isn't equal");
    bool differs =
        lf->GetNormCRC() != sf->GetNormCRC() || lf->GetNormFileSize() != sf->GetNormFileSize();
    if (fvCallbacks.fileExists(lf->NormName())) {
      if (IsCodeFile(lf->NormName())) {
        run->local.SetCurrModule(lm);
        run->local.NormalFile_Fetch(lf->NormName());
        XULONG real = 0;
        if (!run->local.NormalFile_RealFile_GetNormCRC(&real))
          return Fail("localFilemap.NormalFile_RealFile_GetNormCRC returned error");
        if (real != lf->GetNormCRC()) {
          run->changed = 1;
          run->local.NormalFile_SetNormalCRC(real);
          differs = real != sf->GetNormCRC();
        }
      }
      if (!differs) return 1;
    } else {
      if (!RemoveLocal(run, lm, lf, indirect, "Unable to remove normal file")) return 0;
      run->changed = 1;
    }
  }
  run->changed = 1;
  if (fvCallbacks.fileExists(name)) {
    XULONG size = 0, crc = 0;
    if (!fvCallbacks.fileFileSize(name, &size))
      return Fail("serverFilemap.NormalFile_RealFile_GetNormalFileSize function failed");
    if (!fvCallbacks.fileCalcCRC(name, &crc))
      return Fail("serverFilemap.NormalFile_RealFile_GetNormCRC function failed");
    if (crc == sf->GetNormCRC()) {
      lf = FileNamed(lm, name);
      if (lf &&
          !RemoveLocal(run, lm, lf, indirect, "localFilemap.RemoveNormalFile function failed"))
        return 0;
      if (!run->local.AddNormalFile(lm->name, 1, name, 1, crc, 1, size, 0, nullptr, 0, 0, 0, 0))
        return Fail("localFilemap.AddNormalFile function failed");
      return indirect ? RestoreLocalIndFiles(run, name) : 1;
    }
  }
  *needed = true;
  return run->updatePass ? ScheduleDownload(run, sf) : 1;
}

XLONG CheckModule(TFVRun* run, CFVModule* sm) {
  bool wanted;
  if (!IsWanted(run, sm, &wanted)) return 0;
  bool needed = false;
  for (sm->normFiles.First(); sm->normFiles.Exists(); sm->normFiles.Next()) {
    CFVNormFile* sf = static_cast<CFVNormFile*>(sm->normFiles.Get());
    if (!fvCallbacks.checkProgress()) return Fail("sysFunc_CheckProgress function failed");
    if (!wanted) continue;
    if (!CheckServerFile(sf)) return 0;
    if (sm->mode == FV_MODE_INDIRECT) {
      bool used;
      if (!IsUsedByWanted(run, sf->NormName(), &used)) return 0;
      if (!used) continue;
    }
    sm->normFiles.Push();
    const XLONG ok = CheckFile(run, sm, sf, &needed);
    sm->normFiles.Pop();
    if (!ok) return 0;
  }
  run->server.SetCurrModule(sm);
  run->server.CurrModule_SetModValidState(needed ? 0 : 1);
  if (needed) run->changed = 1;
  return 1;
}

XLONG CheckPhase(TFVRun* run) {
  CLList* lists[2] = {run->server.NormalModules(), run->server.IndirectModules()};
  for (CLList* list : lists) {
    for (list->First(); list->Exists(); list->Next()) {
      list->Push();
      const XLONG ok = CheckModule(run, static_cast<CFVModule*>(list->Get()));
      list->Pop();
      if (!ok) return 0;
    }
  }
  return 1;
}

// The local list holds the file with the server's CRC and size.
bool IsInPlace(CFVModule* lm, CFVNormFile* sf) {
  CFVNormFile* lf = FileNamed(lm, sf->NormName());
  return lf && lf->HaveNormCRC() && lf->HaveNormFileSize() &&
         lf->GetNormCRC() == sf->GetNormCRC() && lf->GetNormFileSize() == sf->GetNormFileSize();
}

// Whether the server module is fully installed; 0 when a server file lacks a property.
XLONG IsAvailable(TFVRun* run, CFVModule* sm, bool* available) {
  *available = false;
  CFVModule* lm = run->local.FindModule(sm->name);
  bool ok = lm != nullptr;
  for (sm->normFiles.First(); sm->normFiles.Exists(); sm->normFiles.Next()) {
    CFVNormFile* sf = static_cast<CFVNormFile*>(sm->normFiles.Get());
    if (!CheckServerFile(sf)) return 0;
    if (ok && !IsInPlace(lm, sf)) ok = false;
  }
  for (sm->indFiles.First(); ok && sm->indFiles.Exists(); sm->indFiles.Next()) {
    const char* name = static_cast<CFVIndFile*>(sm->indFiles.Get())->GetName();
    bool found = false;
    for (CFVModule* im : run->server.IndirectFileHolders(name)) {
      if (found) break;
      CFVNormFile* sf = FileNamed(im, name);
      if (!sf) continue;
      if (!CheckServerFile(sf)) return 0;
      found = IsInPlace(run->local.FindModule(im->name), sf);
    }
    ok = found;
  }
  *available = ok;
  return 1;
}

XLONG AvailabilityPass(TFVRun* run) {
  CLList* list = run->server.NormalModules();
  for (list->First(); list->Exists(); list->Next()) {
    CFVModule* sm = static_cast<CFVModule*>(list->Get());
    list->Push();
    bool available;
    XLONG ok = IsAvailable(run, sm, &available);
    if (ok && !fvCallbacks.moduleAvailable(sm->name, available ? 1 : 0, sm->className, 0))
      ok = Fail("sysFunc_ModuleAvailable returned error");
    if (ok && !available && sm->forced) fvCallbacks.missingCriticalFiles();
    list->Pop();
    if (!ok) return 0;
  }
  return 1;
}

XLONG Load(TFVRun* run, const char* serverList, const char* localList, const char* statusList) {
  fvCallbacks.loadStart();
  XLONG ok = run->server.ReadModuleList(serverList, 1);
  if (ok && fvCallbacks.fileExists(localList)) ok = run->local.ReadModuleList(localList, 1);
  if (ok && fvCallbacks.fileExists(statusList) && !run->status.Load(statusList))
    ok = xErrorf("FVersion: Unable to load the module status list (filename: %s)", statusList);
  fvCallbacks.loadEnd();
  return ok;
}

// Whether the name of the lists ("\\" read as "/") has one spelling only: no empty part, no "."
// part, no separator at its end.
bool IsPlainName(const std::string& slashed) {
  for (size_t start = 0;;) {
    const size_t end = slashed.find('/', start);
    const std::string part = slashed.substr(start, end == std::string::npos ? end : end - start);
    if (part.empty() || part == ".") return false;
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

// Each file of the server's map names a file of the installation in its plain spelling and only
// once (names that differ only in case open the same file), so that the check reads each of the
// installation's files at most once however long the map.
XLONG CheckServerNames(TFVRun* run) {
  // The names themselves, compared as paths: folded copies of a long map's names took a fifth
  // as much again as its records.
  std::unordered_set<std::string_view, TFVPathHash, TFVPathEqual> seen;
  seen.reserve(static_cast<size_t>(run->server.GetNumNormalFiles()));
  for (CLList* modules : {run->server.NormalModules(), run->server.IndirectModules()})
    for (modules->First(); modules->Exists(); modules->Next()) {
      CFVModule* m = static_cast<CFVModule*>(modules->Get());
      for (m->normFiles.First(); m->normFiles.Exists(); m->normFiles.Next()) {
        const char* name = static_cast<CFVNormFile*>(m->normFiles.Get())->NormName();
        if (!name) continue;
        const std::string slashed = Slashed(name);
        if (!IsPlainName(slashed))
          return xErrorf("The update list names a file in a roundabout way: %.200s", name);
        if (!seen.insert(name).second)
          return xErrorf("The update list names one file twice: %.200s", name);
      }
    }
  return 1;
}

// Adds the server's modules the local list lacks, after dropping the local modules the server
// no longer names: nothing reads them, and what an earlier map left must not keep a later one
// from being merged. The run may add each server file and indirect file to its local module
// too: when the local list could then pass the bound, it could not be read again, so the run
// stops here, before anything is checked or written.
XLONG MergeModules(TFVRun* run, const char* localList) {
  run->local.KeepModulesNamedIn(&run->server);
  CLList* lists[2] = {run->server.NormalModules(), run->server.IndirectModules()};
  for (CLList* list : lists) {
    for (list->First(); list->Exists(); list->Next()) {
      CFVModule* sm = static_cast<CFVModule*>(list->Get());
      if (!run->local.FindModule(sm->name) &&
          !run->local.AddModule(sm->name, sm->description, sm->className, sm->mode, sm->forced))
        return Fail("localFilemap.AddModule failed.");
      if (sm->mode != FV_MODE_NORMAL || sm->forced) continue;
      XLONG found = 0;
      if (!FVersion_Validate_CheckExistsModulesWantedFlag(&run->status, &found, sm->name))
        return Fail("FVersion_Validate_CheckExistsModulesWantedFlag function returned error");
      if (!found && !FVersion_Validate_SetWantedFlag(&run->status, sm->name, sm->forced))
        return Fail("FVersion_Validate_SetWantedFlag function returned error");
    }
  }
  XLONG entries = run->local.WrittenEntries();
  for (CLList* list : lists)
    for (list->First(); list->Exists(); list->Next()) {
      CFVModule* sm = static_cast<CFVModule*>(list->Get());
      CFVModule* lm = run->local.FindModule(sm->name);
      for (sm->normFiles.First(); sm->normFiles.Exists(); sm->normFiles.Next()) {
        const char* name = static_cast<CFVNormFile*>(sm->normFiles.Get())->NormName();
        if (!name || !FileNamed(lm, name)) entries++;
      }
      for (sm->indFiles.First(); sm->indFiles.Exists(); sm->indFiles.Next())
        if (!lm || !ListsIndFile(lm, static_cast<CFVIndFile*>(sm->indFiles.Get())->GetName()))
          entries++;
    }
  if (entries > FV_MAX_ENTRIES)
    return xErrorf("FVersion: With the server's modules the list %s would have more than %ld "
                   "entries",
                   localList, static_cast<long>(FV_MAX_ENTRIES));
  return 1;
}

// A file unpacked and checked (its temporary file, its target), waiting until every file of the
// run holds.
using TFVUnpacked = TFVRename;

// Deletes the temporary files a killed run left beside the files of the lists and beside the
// lists themselves; nothing else of the folders is touched. Each folder is read once.
void DeleteLeftTemps(TFVRun* run, std::initializer_list<const char*> lists) {
  // Each name's last part is the end of the name itself: no copy of a long map's names is made.
  std::map<std::string, std::vector<const char*>> byFolder;
  const auto add = [&](const char* name) {
    if (!name) return;
    const char* base = name;
    for (const char* c = name; *c; c++)
      if (*c == '/' || *c == '\\') base = c + 1;
    byFolder[base == name ? std::string() : Slashed(std::string(name, base - 1).c_str())]
        .push_back(base);
  };
  for (const char* list : lists) add(list);
  for (CFVModuleHandler* h : {&run->server, &run->local})
    for (CLList* modules : {h->NormalModules(), h->IndirectModules()})
      for (modules->First(); modules->Exists(); modules->Next()) {
        CFVModule* m = static_cast<CFVModule*>(modules->Get());
        for (m->normFiles.First(); m->normFiles.Exists(); m->normFiles.Next())
          add(static_cast<CFVNormFile*>(m->normFiles.Get())->NormName());
      }
  // A folder missing as written is matched against its parent's entries: with thousands of
  // folders, most not made yet, the parent is read once for all of them. Only temporary files
  // go meanwhile, and no folder's name is looked up among them.
  CPlatformFolderListings listings;
  for (const auto& [folder, bases] : byFolder)
    xFileDeleteTemps(folder.c_str(), bases.data(), static_cast<XULONG>(bases.size()));
}

// Unpacks one downloaded file into a temporary file in the installation folder and keeps it for
// the end of the phase when its CRC (and the host's authenticity check, when set) holds. Nothing
// is made in the target's folders before then: a refused file leaves no folder behind.
XLONG UnpackOne(TFVRun* run, TFVDownloadFile* r, bool* restarted,
                std::vector<TFVUnpacked>* unpacked, std::vector<TFileId>* ids) {
  const char* unpackName = nullptr;
  XLONG full = 0;
  // Every check is made on the normal name, so that is where the bytes go, a restart file's too:
  // a running program is replaced by a rename, so the unpack name is not needed to hold them.
  if (run->server.DoRestartFileExists(r->normName, &unpackName, &full)) {
    *restarted = true;
    if (full) run->fullRestart = 1;
  }
  // The temporary file is made here, never through a link, and kept open: the unpack writes it
  // with no link followed, and the checks read the bytes of this very file, whatever is renamed
  // over its name meanwhile.
  char temp[FV_NAME_SIZE];
  char name[FV_NAME_SIZE];
  char held[64];
  TFileId id{};
  const XLONG file = xFileTempBesideOpen(FV_INSTALL_JOURNAL, temp, sizeof(temp));
  if (file < 0) return Fail("Unable to unpack file");
  if (!xFileIdOf(file, &id) || !xFileOpenName(file, held, sizeof(held))) {
    xFileCloseOpen(file);
    xFileDeleteNoLinks(temp);
    return Fail("Unable to unpack file");
  }
  xStrcpy(name, temp);
  XLONG ok = fvCallbacks.unpackFile(run->workDir, run->workDir, r->packedName, name);
  name[sizeof(name) - 1] = 0;
  if (!ok) {
    Fail("Unable to unpack file");
  } else if (xStrcmp(name, temp) != 0) {
    ok = Fail("Unpacked filename is not correct (not the name specified in filemap)");
  } else if (!xFileIsId(temp, id)) {
    ok = xErrorf("The unpacked file %.200s was replaced as it was written", r->normName);
  } else {
    XULONG crc = 0;
    if (!fvCallbacks.fileCalcCRC(held, &crc))
      ok = Fail("sysFunc_FileCalcCRC returned error");
    else if (crc != r->normCRC)
      ok = Fail("The unpacked file don't have the correct crcvalue");
    else if (fvCallbacks.authenticity && !fvCallbacks.authenticity(r->normName, held))
      ok = Fail("The unpacked file failed the authenticity check");
    else
      unpacked->push_back({temp, r->normName});
    if (ok) ids->push_back(id);
  }
  xFileCloseOpen(file);
  // Whatever stands under the name goes: the file made here, or one put in its place.
  if (!ok) xFileDeleteNoLinks(temp);
  return ok;
}

// Moves each checked file beside its target, making the folders it needs (noted in `made`), so
// that each rename of the journal stays within one folder. 0 when a target cannot take a file.
// The folders are opened without following links as the file moves: a folder swapped for a link
// at any moment stops the run rather than leading the file out of the installation.
XLONG MoveBesideTargets(std::vector<TFVUnpacked>* unpacked, const std::vector<TFileId>& ids,
                        std::vector<std::string>* made) {
  for (size_t i = 0; i < unpacked->size(); i++) {
    TFVUnpacked& u = (*unpacked)[i];
    const std::string target = Slashed(u.second.c_str());
    char beside[FV_NAME_SIZE];
    XLONG madeNow = 0;
    // Only the very file checked moves: one renamed over it meanwhile fails the run.
    const XLONG moved = xFileMoveBeside(target.c_str(), u.first.c_str(), beside, sizeof(beside),
                                        &madeNow, &ids[i]);
    const bool swapped = !moved && errno == ESTALE;
    const bool linked = moved < 0 && (errno == ELOOP || errno == ENOTDIR);
    // The last folders of the path are the new ones.
    std::vector<std::string> folders;
    for (size_t slash = target.rfind('/'); slash != std::string::npos && slash > 0 &&
                                           static_cast<XLONG>(folders.size()) < madeNow;
         slash = target.rfind('/', slash - 1))
      folders.insert(folders.begin(), target.substr(0, slash));
    made->insert(made->end(), folders.begin(), folders.end());
    if (linked)
      return xErrorf("The update cannot put %.200s in place: a link stands on its way",
                     u.second.c_str());
    if (swapped)
      return xErrorf("The update cannot put %.200s in place: its checked file was replaced",
                     u.second.c_str());
    if (moved < 0) return xErrorf("Unable to make the folder of %.200s", u.second.c_str());
    if (!moved) return xErrorf("Unable to move %.200s beside its place", u.second.c_str());
    u.first = beside;
  }
  // Checked once every folder is made: a file of the run may not name a folder, its own or not.
  for (const TFVUnpacked& u : *unpacked)
    if (xDoDirectoryExists(Slashed(u.second.c_str()).c_str()))
      return xErrorf("The update cannot put %.200s in place: a folder has that name",
                     u.second.c_str());
  return 1;
}

// Deletes the checked files and the folders made for them (deepest first; a folder that holds
// anything else stays). The failure recorded before stays the one the player reads.
XLONG DropUnpacked(std::vector<TFVUnpacked>* unpacked, const std::vector<std::string>& made) {
  const char* text = xGetErrorObject() ? xGetErrorObject()->GetError(nullptr) : nullptr;
  const std::string why = text ? text : "";
  for (const TFVUnpacked& u : *unpacked) xFileDelete(u.first.c_str());
  unpacked->clear();
  for (auto f = made.rbegin(); f != made.rend(); ++f) xFolderDelete(f->c_str());
  if (!why.empty()) xErrorTxt(why.c_str());
  return 0;
}

// Puts every checked file in place. The renames are journaled first: a run killed among them is
// finished by the next one. A run that fails before its journal holds leaves nothing of itself.
XLONG PlaceUnpacked(std::vector<TFVUnpacked>* unpacked, const std::vector<TFileId>& ids) {
  if (unpacked->empty()) return 1;
  std::vector<std::string> made;
  if (!MoveBesideTargets(unpacked, ids, &made) || !FVJournalWrite(*unpacked))
    return DropUnpacked(unpacked, made);
  // Once the journal holds, the files that did not go in place wait for the next run.
  const XLONG ok = FVJournalApply(*unpacked);
  unpacked->clear();
  return ok;
}

XLONG UnpackPhase(TFVRun* run) {
  XLONG noUnpack = 0;
  if (!fvCallbacks.downloadFile(&run->downloads, run->server.FtpSites(), &noUnpack))
    return Fail("Unable to download");
  bool restarted = false;
  if (!noUnpack) {
    if (!fvCallbacks.unpackStart(run->downloads.GetNumNodes()))
      return Fail("sysFunc_UnpackStart function failed");
    // Nothing goes in place before every file holds: a refused file leaves the installation as
    // it was.
    std::vector<TFVUnpacked> unpacked;
    std::vector<TFileId> ids;
    for (run->downloads.First(); run->downloads.Exists(); run->downloads.Next()) {
      TFVDownloadFile* r = run->Record();
      XLONG ok = fvCallbacks.unpackProgress(r->packedName);
      if (!ok) Fail("sysFunc_UnpackProgress function failed");
      if (ok) ok = UnpackOne(run, r, &restarted, &unpacked, &ids);
      if (!ok) {
        DropUnpacked(&unpacked, {});
        return FailIn(fvCallbacks.unpackEnd, nullptr);
      }
    }
    if (!PlaceUnpacked(&unpacked, ids)) return FailIn(fvCallbacks.unpackEnd, nullptr);
  }
  // The packed files go whether or not they were unpacked; a failure to erase one is harmless.
  while (run->downloads.First()) {
    TFVDownloadFile* r = run->Record();
    fvCallbacks.eraseFile(r->packedName);
    run->downloads.Delete(1);
  }
  run->scheduled.clear();
  run->records.clear();
  if (noUnpack) return 1;
  if (!fvCallbacks.unpackEnd()) return Fail("sysFunc_UnpackEnd function failed");
  if (restarted) fvCallbacks.restart(run->fullRestart);
  return 1;
}

XLONG WriteLists(TFVRun* run, const char* serverList, const char* localList,
                 const char* statusList) {
  if (!run->server.WriteModuleList(serverList, 1) || !run->local.WriteModuleList(localList, 1))
    return 0;
  if (!FVSaveDocument(&run->status, statusList))
    return xErrorf("FVersion: Unable to save the module status list (filename: %s)", statusList);
  return 1;
}

XLONG Body(const char* serverList, const char* localList, const char* statusList, bool updatePass,
           XLONG* fullRestart, XLONG* changed) {
  TFVRun run;
  run.updatePass = updatePass;
  if (!FVCheckCallbacks("CFVModuleHandler::ReadModuleList")) return 0;
  if (!serverList || !localList || !statusList) return Fail("FVersion: Invalid list file name");
  run.workDir = xGetWorkingDirectory();
  if (!run.workDir) return 0;
  if (!Load(&run, serverList, localList, statusList) || !CheckServerNames(&run)) return 0;
  if (updatePass) DeleteLeftTemps(&run, {serverList, localList, statusList, FV_INSTALL_JOURNAL});
  if (!MergeModules(&run, localList)) return 0;
  if (updatePass && !fvCallbacks.checkDownload(&run.status))
    return Fail("sysFunc_CheckDownload function returned error");
  if (!fvCallbacks.checkStart(run.server.GetNumModules(), run.server.GetNumNormalFiles(),
                              run.server.GetNumIndirectFiles()))
    return Fail("sysFunc_CheckStart function failed");
  {
    // The check only reads the installation: each folder is read once however many names of the
    // map are missing from it.
    CPlatformFolderListings listings;
    if (!CheckPhase(&run) || (!updatePass && !AvailabilityPass(&run)))
      return FailIn(fvCallbacks.checkEnd, nullptr);
  }
  if (!fvCallbacks.checkEnd()) return Fail("sysFunc_CheckEnd function failed");
  if (updatePass && !UnpackPhase(&run)) return 0;
  if (!WriteLists(&run, serverList, localList, statusList)) {
    if (updatePass) return 0;
    // The check pass only reports: a list it cannot write back keeps no client from starting.
    if (xGetErrorObject()) xGetErrorObject()->Clear();
  }
  *fullRestart = run.fullRestart;
  *changed = run.changed;
  return 1;
}

}  // namespace

XLONG FVersion(const char* serverList, const char* localList, const char* statusList, XLONG mode) {
  XLONG fullRestart = 0, changed = 0;
  // Before anything else: an earlier run killed while it put files in place is finished.
  if (!FVJournalFinish()) return 0;
  if (mode != FV_MODE_UPDATE)
    return Body(serverList, localList, statusList, false, &fullRestart, &changed);
  if (!Body(serverList, localList, statusList, true, &fullRestart, &changed)) return 0;
  if (fullRestart || !changed) return 1;
  return Body(serverList, localList, statusList, false, &fullRestart, &changed);
}
