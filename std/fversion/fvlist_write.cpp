// Writing a module list file in the writer's layout. The file is replaced whole (a temporary file
// renamed over it), so a process killed while writing leaves the old list or the new one.
#include "corvex/core/error.h"
#include "corvex/core/file.h"
#include "std/fversion/fvcallbacks.h"
#include "std/fversion/fvhandler.h"

namespace {

XLONG Fail(const char* fileName, const char* what, const char* name) {
  return xErrorf("CFVModuleHandler::WriteModuleList (writing to %s): %s%s", fileName, what, name);
}

XLONG FailModule(const char* fileName, const char* what, const char* module) {
  return xErrorf("CFVModuleHandler::WriteModuleList (writing to %s): %s (module %s)", fileName,
                 what, module);
}

}  // namespace

// Writes the document's text to `fileName` through a replacement; 1 or 0 (error recorded). The
// text goes line by line into the file that replaces the list: a long list's text is never held
// whole beside its document.
XLONG FVSaveDocument(CKCBL* doc, const char* fileName) {
  char temp[FV_NAME_SIZE];
  if (!xFileTempBeside(fileName, temp, sizeof(temp))) return 0;
  if (!doc->Save(temp)) {
    xFileDelete(temp);
    return 0;
  }
  return xFileReplaceWith(fileName, temp);
}

XLONG CFVModuleHandler::WriteModuleList(const char* fileName, XLONG full) {
  if (!fileName) fileName = "";
  // Writing checks the callbacks as reading does, with reading's texts.
  if (!FVCheckCallbacks("CFVModuleHandler::ReadModuleList") || !ValidateModuleList()) {
    Clear();
    return 0;
  }
  // Each item goes into the file that replaces the list as it is made: a long list's items were
  // held whole beside its records, as much again as the records.
  char temp[FV_NAME_SIZE];
  const bool haveTemp = xFileTempBeside(fileName, temp, sizeof(temp)) != 0;
  CKCBLFileWriter out;
  const bool opened = haveTemp && out.Open(temp);
  XLONG ok = BuildList(&out, fileName, full);
  const bool written = out.Close() && opened;
  // A failed replacement deletes the temporary file itself.
  const bool placed = ok && written && xFileReplaceWith(fileName, temp);
  if (!placed && haveTemp && !(ok && written)) xFileDelete(temp);
  if (ok && !placed)
    ok = xErrorf(
        "CFVModuleHandler::WriteModuleList: Unable to save kcblPacket to file (filename: %s)",
        fileName);
  if (!ok) Clear();
  return ok;
}

XLONG CFVModuleHandler::WrittenEntries() const {
  return 8 * GetNumModules() + GetNumNormalFiles() + GetNumIndirectFiles() +
         restartFiles.GetNumNodes() + 1 + ftpSites.GetNumNodes();
}

XLONG CFVModuleHandler::BuildList(CKCBLFileWriter* out, const char* fileName, XLONG full) {
  for (CLList* list : {&normalModules, &indirectModules})
    for (list->First(); list->Exists(); list->Next())
      if (!WriteModule(out, static_cast<CFVModule*>(list->Get()), fileName, full)) return 0;
  for (restartFiles.First(); restartFiles.Exists(); restartFiles.Next()) {
    TFVRestartFile* r = static_cast<TFVRestartFile*>(restartFiles.Get());
    if (!out->NewItem("restartfile", KSTRING, r->fileName, KSTRING, r->unpackName, KBOOL,
                      r->fullRestart, KEND))
      return Fail(fileName, "Unable to create restartfile ", r->fileName);
  }
  if (!out->NewChunk(KSTRING, "FileFtps", KEND))
    return Fail(fileName, "Unable to create FileFtps", "");
  for (ftpSites.First(); ftpSites.Exists(); ftpSites.Next()) {
    TFVFtpSite* s = static_cast<TFVFtpSite*>(ftpSites.Get());
    if (!out->NewItem("ftp", KSTRING, s->siteName, KSTRING, s->loginName, KSTRING, s->password,
                      KSTRING, s->subDir, KEND))
      return Fail(fileName, "Unable to create ftp ", s->siteName);
  }
  if (!out->ExitChunk()) return Fail(fileName, "Unable to exit chunk", "");
  return 1;
}

XLONG CFVModuleHandler::WriteModule(CKCBLFileWriter* out, CFVModule* m, const char* fileName,
                                    XLONG full) {
  if (!m->name) return FailModule(fileName, "Modulename is NULL", "");
  const char* name = m->name;
  if (!out->NewItem("", KEND)) return FailModule(fileName, "Unable to create empty item", name);
  if (!out->NewChunk(KSTRING, "module", KSTRING, name, KEND))
    return Fail(fileName, "Unable to create module ", name);
  if (!out->NewItem("Description", KSTRING, m->description, KEND))
    return FailModule(fileName, "Unable to add description", name);
  if (!out->NewItem("Classname", KSTRING, m->className, KEND))
    return FailModule(fileName, "Unable to add classname", name);
  const char* mode = m->mode == FV_MODE_NORMAL     ? "Normal"
                     : m->mode == FV_MODE_INDIRECT ? "Indirect"
                                                   : nullptr;
  if (!mode || !out->NewItem("Mode", KSTRING, mode, KEND))
    return FailModule(fileName, "Unable to add modulemode, it has a invalid value", name);
  if (!out->NewItem("MustDownload", KBOOL, m->forced, KEND))
    return FailModule(fileName, "Unable to add mustdownload flag", name);
  if (!out->NewItem("", KEND)) return FailModule(fileName, "Unable to create empty item", name);
  for (m->normFiles.First(); m->normFiles.Exists(); m->normFiles.Next()) {
    CFVNormFile* f = static_cast<CFVNormFile*>(m->normFiles.Get());
    const char* normName = f->NormName() ? f->NormName() : "";
    const char* packedName = f->PackedName() ? f->PackedName() : "";
    XLONG ok =
        full ? out->NewItem(
                   "File", KBOOL, f->HaveNormName(), KSTRING, normName, KBOOL, f->HaveNormCRC(),
                   KULONG, f->HaveNormCRC() ? f->GetNormCRC() : 0u, KBOOL, f->HaveNormFileSize(),
                   KULONG, f->HaveNormFileSize() ? f->GetNormFileSize() : 0u, KBOOL,
                   f->HavePackedName(), KSTRING, packedName, KBOOL, f->HavePackedCRC(), KULONG,
                   f->HavePackedCRC() ? f->GetPackedCRC() : 0u, KBOOL, f->HavePackedFileSize(),
                   KULONG, f->HavePackedFileSize() ? f->GetPackedFileSize() : 0u, KEND)
             : out->NewItem("File", KSTRING, normName, KEND);
    if (!ok) return FailModule(fileName, "Unable to add file", name);
  }
  if (!out->NewItem("", KEND)) return FailModule(fileName, "Unable to create empty item", name);
  for (m->indFiles.First(); m->indFiles.Exists(); m->indFiles.Next()) {
    CFVIndFile* f = static_cast<CFVIndFile*>(m->indFiles.Get());
    if (!out->NewItem("IndFile", KSTRING, f->GetName(), KEND))
      return FailModule(fileName, "Unable to add IndFile", name);
  }
  if (!out->ExitChunk()) return FailModule(fileName, "Unable to exit chunk", name);
  return 1;
}
