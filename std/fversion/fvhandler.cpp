// The module list's records: adding, removing, counting and validating.
#include "std/fversion/fvhandler.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "corvex/core/error.h"
#include "corvex/core/xstring.h"
#include "std/fversion/fvcallbacks.h"

namespace {

// The four strings are released before the record itself, because the record holds the only
// pointers to them.
void FreeFtpSite(TFVFtpSite* site) {
  FvFree(site->siteName);
  FvFree(site->loginName);
  FvFree(site->password);
  FvFree(site->subDir);
  FvFree(site);
}

template <class T>
void DeleteAll(CLList* list) {
  // The cast is static, so T must be the type that was inserted; KillAll then drops the nodes
  // whose payloads were just deleted.
  for (list->First(); list->Exists(); list->Next()) delete static_cast<T*>(list->Get());
  list->KillAll();
}

const std::vector<CFVModule*>& Entry(
    const std::unordered_map<std::string, std::vector<CFVModule*>>& index, const char* name) {
  // A shared empty vector is returned for a null or unknown name, so callers can iterate the
  // result without a null check; the reference to a found entry stays valid only until that map
  // changes.
  static const std::vector<CFVModule*> none;
  const auto found = name ? index.find(FVFoldName(name)) : index.end();
  return found == index.end() ? none : found->second;
}

}  // namespace

// Removes one occurrence of module and erases the key once its vector is empty, so Entry never
// finds a key with no modules; a missing key or module is ignored.
void CFVModuleHandler::DropOne(TModuleIndex* index, const std::string& key, CFVModule* module) {
  const auto found = index->find(key);
  if (found == index->end()) return;
  std::vector<CFVModule*>& v = found->second;
  for (auto it = v.begin(); it != v.end(); ++it)
    if (*it == module) {
      v.erase(it);
      break;
    }
  if (v.empty()) index->erase(found);
}

void CFVModuleHandler::Clear() {
  // Modules and restart files were made with new and go through delete, while FTP sites came from
  // FvAlloc and go through FreeFtpSite.
  DeleteAll<CFVModule>(&normalModules);
  DeleteAll<CFVModule>(&indirectModules);
  DeleteAll<TFVRestartFile>(&restartFiles);
  for (ftpSites.First(); ftpSites.Exists(); ftpSites.Next())
    FreeFtpSite(static_cast<TFVFtpSite*>(ftpSites.Get()));
  ftpSites.KillAll();
  // The indexes hold only borrowed pointers to the objects freed above, and the cursors are reset
  // so none keeps pointing at a freed module or file.
  modulesByName.clear();
  modulesByFoldedName.clear();
  indirectUsers.clear();
  indirectHolders.clear();
  kcbl.Free();
  currModule = nullptr;
  currNormFile = nullptr;
  currIndFile = nullptr;
}

XLONG CFVModuleHandler::AddRestartFile(const char* fileName, const char* unpackName,
                                       XLONG fullRestart) {
  TFVRestartFile* r = new TFVRestartFile;
  if (r) {
    r->fileName = FvStrDup(fileName);
    r->unpackName = FvStrDup(unpackName);
    r->fullRestart = fullRestart;
  }
  if (!r || !r->fileName || !r->unpackName) {
    delete r;
    return xErrorTxt("CFVModuleHandler::AddRestartFile: Unable to allocate memory");
  }
  // A record that cannot be linked in is deleted here, so after any failure the list is unchanged.
  if (!restartFiles.InsertLast(r)) {
    delete r;
    return xErrorTxt("CFVModuleHandler::AddRestartFile: restartFile.InsertLast function failed");
  }
  return 1;
}

XLONG CFVModuleHandler::AddFtpSite(const char* site, const char* login, const char* password,
                                   const char* subDir) {
  // The record comes from FvAlloc rather than new, so it must be released with FreeFtpSite and
  // never with delete.
  TFVFtpSite* s = static_cast<TFVFtpSite*>(FvAlloc(sizeof(TFVFtpSite), __FILE__, __LINE__));
  if (s) {
    s->siteName = FvStrDup(site);
    s->loginName = FvStrDup(login);
    s->password = FvStrDup(password);
    s->subDir = FvStrDup(subDir);
  }
  if (!s || !s->siteName || !s->loginName || !s->password || !s->subDir) {
    if (s) FreeFtpSite(s);
    return xErrorTxt("CFVModuleHandler::AddFtpSite: Unable to allocate memory");
  }
  if (!ftpSites.InsertLast(s)) {
    FreeFtpSite(s);
    return xErrorTxt("CFVModuleHandler::AddFtpSite: ftpSites.InsertLast function failed");
  }
  return 1;
}

XLONG CFVModuleHandler::AddModule(const char* name, const char* description, const char* className,
                                  XLONG mode, XLONG forced) {
  // shown stands in for a null name only inside the error texts below.
  const char* shown = name ? name : "";
  // The duplicate test uses modulesByName, while modulesByFoldedName may gather several modules
  // whose names give the same FVFoldName result.
  if (name && modulesByName.count(name))
    return xErrorf(
        "CFVModuleHandler::AddModule:Unable to add module, modulename already exists "
        "(moduleName:%s moduleMode:%d forcedFlag:%d)",
        shown, mode, forced);
  // Only the two known modes select a list; any other mode is refused before anything is
  // allocated.
  CLList* list = mode == FV_MODE_NORMAL     ? &normalModules
                 : mode == FV_MODE_INDIRECT ? &indirectModules
                                            : nullptr;
  if (!list)
    return xErrorf(
        "CFVModuleHandler::AddModule:Unable to add module, unknown module type (moduleName:%s "
        "moduleMode:%d forcedFlag:%d)",
        shown, mode, forced);
  CFVModule* m = new CFVModule;
  if (m) {
    m->name = FvStrDup(name);
    m->description = FvStrDup(description);
    m->className = FvStrDup(className);
    m->mode = mode;
    m->forced = forced;
  }
  if (!m || !m->name || !m->description || !m->className) {
    delete m;
    return xErrorf(
        "CFVModuleHandler::AddModule:Unable to allocate memory for new module (moduleName:%s "
        "moduleMode:%d forcedFlag:%d)",
        shown, mode, forced);
  }
  if (!list->InsertLast(m)) {
    delete m;
    return xErrorf(
        "CFVModuleHandler::AddModule:Unable to insert module into list (moduleName:%s "
        "moduleMode:%d forcedFlag:%d)",
        shown, mode, forced);
  }
  // The indexes are filled only after InsertLast succeeds, so a failed add leaves no index entry
  // pointing at a deleted module.
  modulesByName[m->name] = m;
  modulesByFoldedName[FVFoldName(m->name)].push_back(m);
  return 1;
}

CFVModule* CFVModuleHandler::ModuleForFile(const char* who, const char* moduleName,
                                           const char* fileName) {
  // AddModule keeps names unique, so there is one module of the name or none.
  const auto found = moduleName ? modulesByName.find(moduleName) : modulesByName.end();
  // The lookup goes through modulesByName rather than the folded index; on a miss the error is
  // reported and callers return 0.
  if (found != modulesByName.end()) return found->second;
  xErrorf("CFVModuleHandler::%s:No module with the name %s was found (filename: %s)", who,
          moduleName, fileName);
  return nullptr;
}

XLONG CFVModuleHandler::AddNormalFile(const char* moduleName, XLONG haveNormName,
                                      const char* normName, XLONG haveNormCRC, XULONG normCRC,
                                      XLONG haveNormFileSize, XULONG normFileSize,
                                      XLONG havePackedName, const char* packedName,
                                      XLONG havePackedCRC, XULONG packedCRC,
                                      XLONG havePackedFileSize, XULONG packedFileSize) {
  if (!moduleName) return xErrorTxt("CFVModuleHandler::AddNormalFile:Modulename cannot be NULL");
  // Each have value counts only when it equals 1, so any other value means not had; at least one
  // of the two names is required.
  if (haveNormName != 1 && havePackedName != 1)
    return xErrorf(
        "CFVModuleHandler::AddNormalFile:Must specify normalname or packedname (moduleName: %s)",
        moduleName);
  if (haveNormName == 1 && !normName)
    return xErrorTxt(
        "CFVModuleHandler::AddNormalFile:haveNormName is specified by normName is invalid");
  if (havePackedName == 1 && !packedName)
    return xErrorTxt(
        "CFVModuleHandler::AddNormalFile:havePackedName is specified by packedName is invalid");
  // Used only in messages, preferring the normal name when both are had.
  const char* shownName = haveNormName == 1 ? normName : packedName;
  CFVModule* m = ModuleForFile("AddNormalFile", moduleName, shownName);
  if (!m) return 0;
  // Duplicates are checked within this module only; the same name may appear in other modules.
  if (haveNormName == 1 && m->FileByNormName(normName))
    return xErrorf(
        "CFVModuleHandler::AddNormalFile:File already exists (>normalname< filename: %s "
        "modulename: %s)",
        normName, moduleName);
  if (havePackedName == 1 && m->FileByPackedName(packedName))
    return xErrorf(
        "CFVModuleHandler::AddNormalFile:File already exists (>packedname< filename: %s "
        "modulename: %s)",
        packedName, moduleName);
  CFVNormFile* f = new CFVNormFile;
  if (!f) return xErrorTxt("CFVModuleHandler::AddNormalFile:Unable to allocate memory for file");
  // Flags are set before the values because each setter refuses unless its flag is 1; the
  // comparison turns any flag value into 0 or 1.
  f->SetHaveNormName(haveNormName == 1);
  f->SetHaveNormCRC(haveNormCRC == 1);
  f->SetHaveNormFileSize(haveNormFileSize == 1);
  f->SetHavePackedName(havePackedName == 1);
  f->SetHavePackedCRC(havePackedCRC == 1);
  f->SetHavePackedFileSize(havePackedFileSize == 1);
  // ok chains the setters, so the first failure skips the rest and the half-built file is deleted
  // below.
  XLONG ok = 1;
  if (haveNormName == 1) ok = f->SetNormName(normName);
  if (ok && havePackedName == 1) ok = f->SetPackedName(packedName);
  if (ok && haveNormCRC == 1) ok = f->SetNormCRC(normCRC);
  if (ok && haveNormFileSize == 1) ok = f->SetNormFileSize(normFileSize);
  if (ok && havePackedCRC == 1) ok = f->SetPackedCRC(packedCRC);
  if (ok && havePackedFileSize == 1) ok = f->SetPackedFileSize(packedFileSize);
  if (!ok) {
    delete f;
    return xErrorf("CFVModuleHandler::AddNormalFile:Unable to set the file's values (filename: %s)",
                   shownName);
  }
  if (!m->AddFile(f)) {
    delete f;
    return xErrorf("CFVModuleHandler::AddNormalFile:Unable to insert file into list (filename: %s)",
                   shownName);
  }
  // Only normal names of indirect modules are indexed as holders; a packed-only file in an
  // indirect module is held under no name.
  if (m->mode == FV_MODE_INDIRECT && f->NormName())
    indirectHolders[FVFoldName(f->NormName())].push_back(m);
  return 1;
}

XLONG CFVModuleHandler::RemoveNormalFile(const char* moduleName, XLONG haveNormName,
                                         const char* normName, XLONG havePackedName,
                                         const char* packedName) {
  if (!moduleName) return xErrorTxt("CFVModuleHandler::RemoveNormalFile:Modulename cannot be NULL");
  if (haveNormName != 1 && havePackedName != 1)
    return xErrorf(
        "CFVModuleHandler::RemoveNormalFile:Must specify normalname or packedname (moduleName: "
        "%s)",
        moduleName);
  if (haveNormName == 1 && !normName)
    return xErrorTxt(
        "CFVModuleHandler::RemoveNormalFile:haveNormName is specified by normName is invalid");
  if (havePackedName == 1 && !packedName)
    return xErrorTxt(
        "CFVModuleHandler::RemoveNormalFile:havePackedName is specified by packedName is invalid");
  CFVModule* m =
      ModuleForFile("RemoveNormalFile", moduleName, haveNormName == 1 ? normName : packedName);
  if (!m) return 0;
  CFVNormFile* f =
      haveNormName == 1 ? m->FileByNormName(normName) : m->FileByPackedName(packedName);
  if (!f) {
    if (haveNormName == 1)
      return xErrorf(
          "CFVModuleHandler::RemoveNormalFile: Unable to find file to remove (module: %s, "
          "filename:%s)",
          moduleName, normName);
    return xErrorf(
        "CFVModuleHandler::RemoveNormalFile: Unable to find file to remove (module: %s, packed "
        "filename:%s)",
        moduleName, packedName);
  }
  // The cursor is cleared so it cannot keep pointing at the file deleted below.
  if (currNormFile == f) currNormFile = nullptr;
  // The holder entry is dropped while f is still alive, because its key is computed from f's name.
  if (m->mode == FV_MODE_INDIRECT && f->NormName())
    DropOne(&indirectHolders, FVFoldName(f->NormName()), m);
  m->RemoveFile(f);
  delete f;
  return 1;
}

XLONG CFVModuleHandler::AddIndirectFile(const char* moduleName, const char* fileName) {
  if (!moduleName) return xErrorTxt("CFVModuleHandler::AddIndirectFile:Modulename cannot be NULL");
  if (!fileName) return xErrorTxt("CFVModuleHandler::AddIndirectFile:Filename cannot be NULL");
  CFVModule* m = ModuleForFile("AddIndirectFile", moduleName, fileName);
  if (!m) return 0;
  if (m->IndFileByName(fileName))
    return xErrorf(
        "CFVModuleHandler::AddIndirectFile:File already exists (modulename: %s filename: %s)",
        moduleName, fileName);
  CFVIndFile* f = new CFVIndFile;
  // A failed SetName leaves the new file unused, so it is deleted and nothing is added.
  if (!f || !f->SetName(fileName)) {
    delete f;
    return xErrorTxt("CFVModuleHandler::AddIndirectFile:Unable to allocate memory");
  }
  if (!m->AddIndFile(f)) {
    delete f;
    return xErrorTxt("CFVModuleHandler::AddIndirectFile:Unable to insert file into list");
  }
  // The key is the folded name, so users of names that fold alike share one vector; IndirectUserOf
  // then confirms each candidate with IndFileByName.
  indirectUsers[FVFoldName(fileName)].push_back(m);
  return 1;
}

bool CFVModuleHandler::IsHeldIndirectly(const char* name) const {
  // The holders index narrows the search to modules filed under the folded name, and
  // FileByNormName confirms that one of them really has the name.
  const std::vector<CFVModule*>& holders = IndirectFileHolders(name);
  return std::any_of(holders.begin(), holders.end(),
                     [&](CFVModule* h) { return h->FileByNormName(name) != nullptr; });
}

CFVModule* CFVModuleHandler::IndirectUserOf(const char* name) const {
  const std::vector<CFVModule*>& users = IndirectFileUsers(name);
  const auto it = std::find_if(users.begin(), users.end(),
                               [&](CFVModule* u) { return u->IndFileByName(name) != nullptr; });
  return it == users.end() ? nullptr : *it;
}

// Drops every index entry that AddModule, AddIndirectFile and AddNormalFile made for m; it must
// run before m is deleted, because the keys are computed from m's names, and holder entries exist
// only for indirect modules, hence the early return.
void CFVModuleHandler::Unindex(CFVModule* m) {
  modulesByName.erase(m->name);
  DropOne(&modulesByFoldedName, FVFoldName(m->name), m);
  for (m->indFiles.First(); m->indFiles.Exists(); m->indFiles.Next())
    DropOne(&indirectUsers, FVFoldName(static_cast<CFVIndFile*>(m->indFiles.Get())->GetName()), m);
  if (m->mode != FV_MODE_INDIRECT) return;
  for (m->normFiles.First(); m->normFiles.Exists(); m->normFiles.Next())
    if (const char* name = static_cast<CFVNormFile*>(m->normFiles.Get())->NormName())
      DropOne(&indirectHolders, FVFoldName(name), m);
}

void CFVModuleHandler::KeepModulesNamedIn(CFVModuleHandler* named) {
  // Any module may be deleted below, so the cursors are reset before the walk.
  currModule = nullptr;
  currNormFile = nullptr;
  currIndFile = nullptr;
  for (CLList* list : {&normalModules, &indirectModules})
    for (list->First(); list->Exists();) {
      CFVModule* m = static_cast<CFVModule*>(list->Get());
      // A module is kept when named's FindModule finds it, a folded lookup that prefers a normal
      // module of that name.
      if (named->FindModule(m->name)) {
        list->Next();
        continue;
      }
      // Deleting the last node steps back to the one before it, which was kept.
      const bool last = list->GetCurrNodeNr() == list->GetNumNodes() - 1;
      // For example, in a list A, B where only A is named, deleting B moves the cursor back to A,
      // so the loop stops here instead of visiting A again.
      list->Delete(1);
      // Unindex reads m's names and files, so it runs before m is deleted.
      Unindex(m);
      delete m;
      if (last) break;
    }
  // What validation asks of a list: each indirect file of a normal module is held by an indirect
  // module, and each file of an indirect module is used by a normal module.
  std::vector<std::pair<CFVModule*, CFVIndFile*>> unheld;
  // Pairs are collected first and removed afterwards, so no file is deleted while its own list is
  // being walked.
  for (normalModules.First(); normalModules.Exists(); normalModules.Next()) {
    CFVModule* m = static_cast<CFVModule*>(normalModules.Get());
    for (m->indFiles.First(); m->indFiles.Exists(); m->indFiles.Next()) {
      CFVIndFile* f = static_cast<CFVIndFile*>(m->indFiles.Get());
      if (!IsHeldIndirectly(f->GetName())) unheld.push_back({m, f});
    }
  }
  // These removals shrink the users index before the indirect modules are scanned, so a file of an
  // indirect module used only by a dropped module or dropped indirect file is removed in the
  // second pass too.
  for (auto [m, f] : unheld) {
    DropOne(&indirectUsers, FVFoldName(f->GetName()), m);
    m->RemoveIndFile(f);
    delete f;
  }
  std::vector<std::pair<CFVModule*, CFVNormFile*>> unused;
  for (indirectModules.First(); indirectModules.Exists(); indirectModules.Next()) {
    CFVModule* m = static_cast<CFVModule*>(indirectModules.Get());
    for (m->normFiles.First(); m->normFiles.Exists(); m->normFiles.Next()) {
      CFVNormFile* f = static_cast<CFVNormFile*>(m->normFiles.Get());
      // Files without a normal name are never tested or removed, matching ValidateModuleList,
      // which skips them.
      if (f->NormName() && !IndirectUserOf(f->NormName())) unused.push_back({m, f});
    }
  }
  for (auto [m, f] : unused) {
    DropOne(&indirectHolders, FVFoldName(f->NormName()), m);
    m->RemoveFile(f);
    delete f;
  }
}

XLONG CFVModuleHandler::GetNumModules() const {
  return normalModules.GetNumNodes() + indirectModules.GetNumNodes();
}

XLONG CFVModuleHandler::GetNumNormalFiles() const {
  XLONG n = 0;
  // The cast is needed because walking a CLList moves its cursor through First and Next, which
  // this const method still calls.
  for (const CLList* list : {&normalModules, &indirectModules}) {
    CLList* l = const_cast<CLList*>(list);
    for (l->First(); l->Exists(); l->Next())
      n += static_cast<CFVModule*>(l->Get())->normFiles.GetNumNodes();
  }
  return n;
}

XLONG CFVModuleHandler::GetNumIndirectFiles() const {
  XLONG n = 0;
  // Only normal modules are counted, since ValidateModuleList refuses indirect modules that hold
  // indirect files.
  CLList* l = const_cast<CLList*>(&normalModules);
  for (l->First(); l->Exists(); l->Next())
    n += static_cast<CFVModule*>(l->Get())->indFiles.GetNumNodes();
  return n;
}

XLONG CFVModuleHandler::DoRestartFileExists(const char* fileName, const char** unpackName,
                                            XLONG* fullRestart) {
  if (!fileName) return 0;
  for (restartFiles.First(); restartFiles.Exists(); restartFiles.Next()) {
    TFVRestartFile* r = static_cast<TFVRestartFile*>(restartFiles.Get());
    // Names are compared by xStricmp and the first matching record wins.
    if (xStricmp(r->fileName, fileName) != 0) continue;
    // The returned unpackName points into the stored record, so it stays valid only until Clear;
    // either out pointer may be null.
    if (unpackName) *unpackName = r->unpackName;
    if (fullRestart) *fullRestart = r->fullRestart;
    return 1;
  }
  return 0;
}

CFVModule* CFVModuleHandler::FindModule(const char* name) {
  if (!name) return nullptr;
  // Unlike ModuleForFile, which looks up modulesByName, this lookup goes through the folded index.
  const auto found = modulesByFoldedName.find(FVFoldName(name));
  if (found == modulesByFoldedName.end()) return nullptr;
  // The normal list is searched before the indirect one.
  for (CFVModule* m : found->second)
    if (m->mode == FV_MODE_NORMAL) return m;
  // Without a normal module among them, the earliest remaining module of that folded name is
  // returned.
  return found->second.front();
}

const std::vector<CFVModule*>& CFVModuleHandler::IndirectFileUsers(const char* name) const {
  return Entry(indirectUsers, name);
}

const std::vector<CFVModule*>& CFVModuleHandler::IndirectFileHolders(const char* name) const {
  return Entry(indirectHolders, name);
}

// Stops at the first broken rule and returns 0 with its text; normal modules are checked before
// indirect ones.
XLONG CFVModuleHandler::ValidateModuleList() {
  for (normalModules.First(); normalModules.Exists(); normalModules.Next()) {
    CFVModule* m = static_cast<CFVModule*>(normalModules.Get());
    if (m->mode != FV_MODE_NORMAL)
      return xErrorTxt(
          "CFVModuleHandler::ValidateIndirectModule_CheckFilesUsed: module is not marked as a "
          "normal module (but is in the normal module list)");
    for (m->indFiles.First(); m->indFiles.Exists(); m->indFiles.Next()) {
      const char* name = static_cast<CFVIndFile*>(m->indFiles.Get())->GetName();
      if (!IsHeldIndirectly(name))
        return xErrorf(
            "CFVModuleHandler::ValidateNormalModule_CheckIndirectFilesExists: The indirect file %s "
            "in module %s do not exist in any indirect module",
            name, m->name);
    }
  }
  for (indirectModules.First(); indirectModules.Exists(); indirectModules.Next()) {
    CFVModule* m = static_cast<CFVModule*>(indirectModules.Get());
    if (m->mode != FV_MODE_INDIRECT)
      return xErrorTxt(
          "CFVModuleHandler::ValidateIndirectModule_CheckFilesUsed: module is not marked as a "
          "indirect module (but is in the indirect module list)");
    // An indirect module may not use indirect files itself; otherwise its files could be held and
    // used only among indirect modules.
    if (m->indFiles.GetNumNodes() > 0)
      return xErrorf(
          "CFVModuleHandler::ValidateIndirectModule_CheckFilesUsed: indirect module has indirect "
          "files (indirect module: %s)",
          m->name);
    for (m->normFiles.First(); m->normFiles.Exists(); m->normFiles.Next()) {
      const char* name = static_cast<CFVNormFile*>(m->normFiles.Get())->NormName();
      // Files known only by a packed name have no holder entry, so they are skipped here.
      if (!name) continue;
      CFVModule* user = IndirectUserOf(name);
      if (!user)
        return xErrorf(
            "CFVModuleHandler::ValidateIndirectModule_CheckFilesUsed: In indirect module %s file "
            "%s is not used indirectly anywhere",
            m->name, name);
      // AddIndirectFile accepts a module of either mode, so the found user may be an indirect
      // module; this rejects it even before the loop reaches that module's own check.
      if (user->mode != FV_MODE_NORMAL)
        return xErrorTxt(
            "CFVModuleHandler::ValidateIndirectModule_CheckFilesUsed: module is not marked as a "
            "normal module (but is in the normal module list)");
    }
  }
  return 1;
}
