#pragma once
// One module list in memory ("srvmap.lst", "filemap.lst"): normal and indirect modules, restart
// files and FTP sites, read from and written to its KCBL list file, with a cursor interface over
// modules and files for the update procedure.
#include <string>
#include <unordered_map>
#include <vector>

#include "corvex/core/kcbl/kcbl_bounded.h"
#include "corvex/core/llist.h"
#include "corvex/core/types.h"
#include "std/fversion/fvfile.h"
#include "std/fversion/fvmodule.h"

// The most modules, files and other items a list may hold: far above any installation, and
// low enough that a hostile list cannot keep the launcher or the client busy for long.
constexpr XLONG FV_MAX_ENTRIES = 65536;

class CFVModuleHandler {
public:
  CFVModuleHandler() = default;
  ~CFVModuleHandler() { Clear(); }
  CFVModuleHandler(const CFVModuleHandler&) = delete;
  CFVModuleHandler& operator=(const CFVModuleHandler&) = delete;

  void Clear();
  // `full` 1: "File" items carry all twelve values; 0: the normal name alone.
  XLONG ReadModuleList(const char* fileName, XLONG full);
  XLONG WriteModuleList(const char* fileName, XLONG full);
  XLONG ValidateModuleList();

  XLONG AddRestartFile(const char* fileName, const char* unpackName, XLONG fullRestart);
  XLONG AddFtpSite(const char* site, const char* login, const char* password, const char* subDir);
  XLONG AddModule(const char* name, const char* description, const char* className, XLONG mode,
                  XLONG forced);
  XLONG AddNormalFile(const char* moduleName, XLONG haveNormName, const char* normName,
                      XLONG haveNormCRC, XULONG normCRC, XLONG haveNormFileSize,
                      XULONG normFileSize, XLONG havePackedName, const char* packedName,
                      XLONG havePackedCRC, XULONG packedCRC, XLONG havePackedFileSize,
                      XULONG packedFileSize);
  XLONG RemoveNormalFile(const char* moduleName, XLONG haveNormName, const char* normName,
                         XLONG havePackedName, const char* packedName);
  XLONG AddIndirectFile(const char* moduleName, const char* fileName);
  // Drops the modules that `named` has none of the name of (ignoring case), and the entries of
  // the modules kept that pointed to their files, so that the list stays a valid one.
  void KeepModulesNamedIn(CFVModuleHandler* named);

  // The items of the list as the writer lays it out: each module's header, its three empty
  // items and the FTP chunk besides the modules' files, restart files and sites.
  XLONG WrittenEntries() const;
  XLONG GetNumModules() const;
  XLONG GetNumNormalFiles() const;
  XLONG GetNumIndirectFiles() const;
  // By file name, ignoring case: 1 with the unpack name and the full-restart flag.
  XLONG DoRestartFileExists(const char* fileName, const char** unpackName, XLONG* fullRestart);

  CLList* NormalModules() { return &normalModules; }
  CLList* IndirectModules() { return &indirectModules; }
  CLList* FtpSites() { return &ftpSites; }
  // The module of that name in either list, ignoring case; null when there is none.
  CFVModule* FindModule(const char* name);
  // The normal modules that list `name` as an indirect file, ignoring case, in the order the
  // entries were added (a module once for each entry).
  const std::vector<CFVModule*>& IndirectFileUsers(const char* name) const;
  // The indirect modules holding a file of that normal name, ignoring case, likewise.
  const std::vector<CFVModule*>& IndirectFileHolders(const char* name) const;

  // The cursor: a current module, and in it a current normal and a current indirect file.
  void SetCurrModule(CFVModule* module);
  const char* CurrModule_GetName();
  const char* CurrModule_GetDescription();
  XLONG CurrModule_GetMode();
  XLONG CurrModule_GetForceDownload();
  const char* CurrModule_GetClassName();
  XLONG CurrModule_SetModValidState(XLONG state);

  XLONG NormalFile_First();
  XLONG NormalFile_Exists();
  XLONG NormalFile_Next();
  // Makes the file of that normal name (ignoring case) current; 0 when there is none.
  XLONG NormalFile_Fetch(const char* normName);
  CFVNormFile* NormalFile_Get();
  // The current file's normal name; null without a current file or without a normal name.
  const char* NormalFile_GetNormName();
  XLONG NormalFile_SetNormalCRC(XULONG crc);

  XLONG IndirectFile_First();
  XLONG IndirectFile_Exists();
  XLONG IndirectFile_Next();
  XLONG IndirectFile_Fetch(const char* fileName);
  XLONG IndirectFile_Delete();
  const char* IndirectFile_GetName();

  // The current file on disk, through the host's callbacks.
  XLONG NormalFile_RealFile_ExistsNormName();
  XLONG NormalFile_RealFile_GetNormCRC(XULONG* crc);
  XLONG NormalFile_RealFile_GetNormFileSize(XULONG* size);

private:
  using TModuleIndex = std::unordered_map<std::string, std::vector<CFVModule*>>;
  // Takes one `module` out of the index entry of `key`.
  static void DropOne(TModuleIndex* index, const std::string& key, CFVModule* module);
  // Exactly one module of that name (case-sensitive) in both lists; else 0 with the text.
  CFVModule* ModuleForFile(const char* who, const char* moduleName, const char* fileName);
  // Whether an indirect module holds a file of exactly that normal name.
  bool IsHeldIndirectly(const char* name) const;
  // The first normal module listing exactly that indirect file; null when none does.
  CFVModule* IndirectUserOf(const char* name) const;
  // Takes the module out of the indexes (not out of its list).
  void Unindex(CFVModule* module);
  XLONG CheckEntryCount(const char* fileName);
  XLONG TooManyEntries(const char* fileName);
  XLONG ReadRestartFiles();
  XLONG ReadFtpSites();
  XLONG ReadModules();
  XLONG ReadModuleFiles(XLONG full);
  XLONG ReadFileItem(const char* moduleName, XLONG full);
  XLONG ReadIndFileItem(CFVModule* module);
  XLONG BuildList(CKCBLFileWriter* out, const char* fileName, XLONG full);
  XLONG WriteModule(CKCBLFileWriter* out, CFVModule* module, const char* fileName, XLONG full);

  CLList normalModules;
  CLList indirectModules;
  CFVModule* currModule = nullptr;
  CFVNormFile* currNormFile = nullptr;
  CFVIndFile* currIndFile = nullptr;
  // Every item of a list counts as it is read, so a list past the bound costs no more than one
  // at it.
  CKCBLBounded kcbl{FV_MAX_ENTRIES};
  CLList restartFiles;  // TFVRestartFile
  CLList ftpSites;      // TFVFtpSite
  // Indexes over both module lists, so that no lookup walks them.
  std::unordered_map<std::string, CFVModule*> modulesByName;
  TModuleIndex modulesByFoldedName;
  TModuleIndex indirectUsers;
  TModuleIndex indirectHolders;
};

// Writes a document's text to `fileName` through a whole-file replacement; 1 or 0.
XLONG FVSaveDocument(CKCBL* doc, const char* fileName);
