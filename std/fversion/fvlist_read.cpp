// Reading a module list file: restart files, FTP sites, modules, then their files, then the
// checks across modules. Names from the list choose what is checked, unpacked over and erased,
// so each must be a plain relative path.
#include "corvex/core/error.h"
#include "corvex/core/path.h"
#include "corvex/core/xstring.h"
#include "std/fversion/fvcallbacks.h"
#include "std/fversion/fvhandler.h"

namespace {

const char kRestart[] = "restartfile";
const char kFtps[] = "FileFtps";
const char kModule[] = "module";
// kFiles and the two item names only label error messages. ReadModuleFiles matches the items by
// their keywords "File" and "IndFile".
const char kFiles[] = "adding files";
const char kFileItem[] = "adding files:File";
const char kIndFileItem[] = "adding files:IndFile";

XLONG Fail(const char* kind, const char* what) {
  return xErrorf("CFVModuleHandler::ReadModuleList [%s]: %s", kind, what);
}

XLONG Fail(const char* kind, const char* what, const char* module) {
  return xErrorf("CFVModuleHandler::ReadModuleList [%s]: %s (module: %s)", kind, what, module);
}

// "TRUE" or "FALSE", ignoring case.
bool ParseTrueFalse(const char* s, XLONG* value) {
  if (!s) return false;
  if (xStricmp(s, "TRUE") == 0)
    *value = 1;
  else if (xStricmp(s, "FALSE") == 0)
    *value = 0;
  else
    return false;
  return true;
}

// An unsigned 32-bit decimal number; a sign or a value past 32 bits is refused.
bool ParseNumber(CKCBL* k, XLONG i, XULONG* value) {
  const char* s = k->GetString(i);
  // The first-character test refuses a missing or empty string, a sign or leading space before
  // GetULong reads the value.
  return s && *s >= '0' && *s <= '9' && k->GetULong(i, value);
}

// A name from the list that names a file below the installation folder.
bool IsSafeName(const char* s) { return s && *s && xCheckOutsidePath(s); }

bool IsChunk(CKCBL* k, const char* name) {
  const char* first = k->GetString(0);
  // Type 2 items are the ones the readers enter as chunks. Their first string names the chunk, and
  // for a module the second string is its name.
  return k->ItemType() == 2 && first && xStricmp(first, name) == 0;
}

}  // namespace

XLONG CFVModuleHandler::ReadModuleList(const char* fileName, XLONG full) {
  // The callbacks are checked before Clear, so a failed check leaves the earlier list in place.
  if (!FVCheckCallbacks("CFVModuleHandler::ReadModuleList")) return 0;
  Clear();
  if (!fileName || !kcbl.Load(fileName)) {
    // A load refused by the item bound gets its own message instead of the general load failure.
    if (kcbl.OverMaxItems()) return TooManyEntries(fileName);
    return xErrorf(
        "CFVModuleHandler::ReadModuleList: Unable to load from file to kcblPacket (filename: %s)",
        fileName ? fileName : "");
  }
  // The steps run in order and stop at the first failure. Modules must exist before
  // ReadModuleFiles looks them up, and the count and the cross-module checks need every file read.
  // Any failure clears everything, so a list is taken whole or not at all.
  if (ReadRestartFiles() && ReadFtpSites() && ReadModules() && ReadModuleFiles(full) &&
      CheckEntryCount(fileName) && ValidateModuleList()) {
    // Everything is copied out: the document of a long list would hold as much again.
    kcbl.Free();
    return 1;
  }
  Clear();
  return 0;
}

XLONG CFVModuleHandler::TooManyEntries(const char* fileName) {
  Clear();
  return xErrorf("CFVModuleHandler::ReadModuleList: The list %s has more than %ld entries",
                 fileName, static_cast<long>(FV_MAX_ENTRIES));
}

// The list as the writer lays it out holds each module's header, its three empty items and the
// FTP chunk besides what was read: it must stay within the bound too, or the list written back
// could not be read again.
XLONG CFVModuleHandler::CheckEntryCount(const char* fileName) {
  // Example: 65000 files in 200 modules read within the bound. Written back, they make 65000 + 200
  // + 600 + 1 = 65801 items, which is over 65536, so the list is refused.
  return WrittenEntries() <= FV_MAX_ENTRIES ? 1 : TooManyEntries(fileName);
}

XLONG CFVModuleHandler::ReadRestartFiles() {
  kcbl.MainChunk();
  // Each reader makes its own pass from the main chunk's first item. Here only type 1 restartfile
  // items count, and module chunks and others are passed over.
  for (XLONG ok = kcbl.FirstItem(); ok; ok = kcbl.NextItem(0)) {
    if (kcbl.ItemType() != 1 || xStricmp(kcbl.GetKeyword(), kRestart) != 0) continue;
    const char* file = kcbl.GetString(0);
    if (!IsSafeName(file)) return Fail(kRestart, "Unable to read filename");
    const char* unpack = kcbl.GetString(1);
    if (!IsSafeName(unpack)) return Fail(kRestart, "Unable to read unpackfilename");
    XLONG flag = 0;
    // A missing flag and an unreadable one get different messages, hence the separate null check.
    if (!kcbl.GetString(2)) return Fail(kRestart, "Unable to read fullrestartflag");
    if (!ParseTrueFalse(kcbl.GetString(2), &flag))
      return Fail(kRestart, "fullrestartflag is invalid (not TRUE or FALSE)");
    if (!AddRestartFile(file, unpack, flag)) return 0;
  }
  return 1;
}

XLONG CFVModuleHandler::ReadFtpSites() {
  kcbl.MainChunk();
  for (XLONG ok = kcbl.FirstItem(); ok; ok = kcbl.NextItem(0)) {
    if (!IsChunk(&kcbl, kFtps)) continue;
    kcbl.EnterChunk();
    XLONG result = 1;
    // The inner loop stops at the first bad site. ExitChunk still runs before the return, so the
    // position is not left inside the chunk.
    for (XLONG in = kcbl.FirstItem(); in && result; in = kcbl.NextItem(0)) {
      if (kcbl.ItemType() != 1 || xStricmp(kcbl.GetKeyword(), "ftp") != 0) continue;
      const char* v[4];
      for (XLONG i = 0; i < 4; i++) v[i] = kcbl.GetString(i);
      // Only a missing string is refused here. Site values are not path-checked and may be empty.
      if (!v[0])
        result = Fail(kFtps, "Unable to read ftpsitename");
      else if (!v[1])
        result = Fail(kFtps, "Unable to read ftp loginname");
      else if (!v[2])
        result = Fail(kFtps, "Unable to read ftp password");
      else if (!v[3])
        result = Fail(kFtps, "Unable to read ftp subdir");
      else
        result = AddFtpSite(v[0], v[1], v[2], v[3]);
    }
    kcbl.ExitChunk();
    if (!result) return 0;
  }
  return 1;
}

XLONG CFVModuleHandler::ReadModules() {
  kcbl.MainChunk();
  for (XLONG ok = kcbl.FirstItem(); ok; ok = kcbl.NextItem(0)) {
    if (!IsChunk(&kcbl, kModule)) continue;
    const char* name = kcbl.GetString(1);
    if (!name) return Fail(kModule, "Unable to read modulename");
    kcbl.EnterChunk();
    // Each header item in turn: found, read, and (for the two flags) understood.
    const char* text[4] = {};
    static const char* const kKeys[4] = {"Description", "Classname", "Mode", "MustDownload"};
    static const char* const kMissing[4] = {"Unable to find Description",
                                            "Unable to find classname", "Unable to find Mode",
                                            "Unable to find MustDownload"};
    static const char* const kUnread[4] = {
        "Unable to read moduledescription", "Unable to read module classname",
        "Unable to read module mode", "Unable to read module download flag"};
    XLONG result = 1;
    for (int i = 0; i < 4 && result; i++) {
      // Each key is searched for from the chunk's first item, so the four header items may stand
      // in any order and among the file items.
      kcbl.FirstItem();
      if (!kcbl.FindItem(kKeys[i]))
        result = Fail(kModule, kMissing[i], name);
      else if (!(text[i] = kcbl.GetString(0)))
        result = Fail(kModule, kUnread[i]);
    }
    XLONG mode = 0, forced = 0;
    if (result) {
      if (xStricmp(text[2], "NORMAL") == 0)
        mode = FV_MODE_NORMAL;
      else if (xStricmp(text[2], "INDIRECT") == 0)
        mode = FV_MODE_INDIRECT;
      else
        result = Fail(kModule, "Mode for this module is invalid", name);
    }
    if (result) {
      // MustDownload also accepts "1" and "0". The have flags of a File item accept only TRUE and
      // FALSE.
      if (xStricmp(text[3], "TRUE") == 0 || xStricmp(text[3], "1") == 0)
        forced = 1;
      else if (xStricmp(text[3], "FALSE") == 0 || xStricmp(text[3], "0") == 0)
        forced = 0;
      else
        result = Fail(kModule, "MustDownload for this module is invalid", name);
    }
    if (result) result = AddModule(name, text[0], text[1], mode, forced);
    kcbl.ExitChunk();
    if (!result) return 0;
  }
  return 1;
}

XLONG CFVModuleHandler::ReadModuleFiles(XLONG full) {
  kcbl.MainChunk();
  for (XLONG ok = kcbl.FirstItem(); ok; ok = kcbl.NextItem(0)) {
    if (!IsChunk(&kcbl, kModule)) continue;
    const char* name = kcbl.GetString(1);
    if (!name) return Fail(kFiles, "Unable to read modulename");
    // ModuleForFile requires exactly one module of that exact name among the modules ReadModules
    // has just added. If it finds none, or more than one, the read fails here.
    CFVModule* module = ModuleForFile("ReadModuleList", name, "");
    if (!module) return 0;
    kcbl.EnterChunk();
    XLONG result = 1;
    for (XLONG in = kcbl.FirstItem(); in && result; in = kcbl.NextItem(0)) {
      if (kcbl.ItemType() != 1) continue;
      // "File" matches ignoring case, while "IndFile" must match exactly; any other type 1 item is
      // skipped without being killed.
      if (xStricmp(kcbl.GetKeyword(), "File") == 0)
        result = ReadFileItem(name, full);
      else if (xStrcmp(kcbl.GetKeyword(), "IndFile") == 0)
        result = ReadIndFileItem(module);
      else
        continue;
      // Read last: a file's item goes as its record comes, or a long list is held twice.
      if (result) kcbl.KillItem();
    }
    kcbl.ExitChunk();
    if (!result) return 0;
  }
  return 1;
}

XLONG CFVModuleHandler::ReadFileItem(const char* moduleName, XLONG full) {
  // With full 0 only the first string, the normal name, is read. The file is recorded with
  // haveNormName alone set.
  if (!full) {
    const char* normName = kcbl.GetString(0);
    if (!IsSafeName(normName)) return Fail(kFileItem, "FileName string is invalid", moduleName);
    return AddNormalFile(moduleName, 1, normName, 0, 0, 0, 0, 0, nullptr, 0, 0, 0, 0);
  }
  // The numbers first, then the have values, each with its own text.
  static const XLONG kNumberAt[4] = {3, 5, 9, 11};
  static const char* const kNumberText[4] = {
      "NormCRC string is invalid", "NormFileSize string is invalid", "PackedCRC string is invalid",
      "PackedFileSize string is invalid"};
  static const char* const kHaveText[6] = {
      "HaveNormName string is invalid",     "HaveNormCRC string is invalid",
      "HaveNormFileSize string is invalid", "HavePackedName string is invalid",
      "HavePackedCRC string is invalid",    "HavePackedFileSize string is invalid"};
  XULONG number[4];
  // All four numbers must parse even when their have flag is FALSE, so a full item always carries
  // all twelve values.
  for (int i = 0; i < 4; i++)
    if (!ParseNumber(&kcbl, kNumberAt[i], &number[i]))
      return Fail(kFileItem, kNumberText[i], moduleName);
  XLONG have[6];
  for (int i = 0; i < 6; i++)
    if (!ParseTrueFalse(kcbl.GetString(2 * i), &have[i]))
      return Fail(kFileItem, kHaveText[i], moduleName);
  // A name whose have flag is FALSE is passed as null and is never checked, whatever string stands
  // at its position.
  const char* normName = have[0] ? kcbl.GetString(1) : nullptr;
  const char* packedName = have[3] ? kcbl.GetString(7) : nullptr;
  if ((have[0] && !IsSafeName(normName)) || (have[3] && !IsSafeName(packedName)))
    return Fail(kFileItem, "FileName string is invalid", moduleName);
  return AddNormalFile(moduleName, have[0], normName, have[1], number[0], have[2], number[1],
                       have[3], packedName, have[4], number[2], have[5], number[3]);
}

XLONG CFVModuleHandler::ReadIndFileItem(CFVModule* module) {
  // An indirect module may hold only File items. One IndFile item in it fails the whole read.
  if (module->mode == FV_MODE_INDIRECT)
    return Fail(kIndFileItem,
                "A module marked as a indirect module contains indirect files, and this is not "
                "permitted",
                module->name);
  const char* fileName = kcbl.GetString(0);
  if (!IsSafeName(fileName)) return Fail(kIndFileItem, "FileName string is invalid", module->name);
  // The file is added by module name, so AddIndirectFile finds the module again by that name.
  return AddIndirectFile(module->name, fileName);
}
