/*
 * Stands in for the update module's system callbacks: Install registers one free function per
 * slot. The file-exists, CRC and size callbacks use the real disk routines, while the others reach
 * the test's FvRecorder through FvRecorder::current, which must point at a live recorder whenever
 * they can run. Most of them append an entry to the trace through Step and return what failAt
 * decides, and some also record their arguments or write files. FvFileItem and FvCrc build the
 * list lines and CRCs that the tests compare against the disk routines.
 */
#include "corvex/tests/fversion/fv_support.h"

#include <cstring>
#include <fstream>
#include <sstream>

// Stays null until a test sets it, and R() dereferences it without a check.
FvRecorder* FvRecorder::current = nullptr;

namespace {

void WriteBytes(const std::string& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary);
  out << data;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

FvRecorder& R() { return *FvRecorder::current; }

XLONG FileExists(const char* name) { return xDoFileExists(name); }
// Uses the same polynomial as FvCrc, so a CRC put into a list line by FvCrc matches the file's CRC
// computed on disk.
XLONG FileCalcCRC(const char* name, XULONG* crc) { return xCalcFileCrc(name, crc, 0x04C11DB7); }
XLONG FileFileSize(const char* name, XULONG* size) { return xFileSize(name, size); }
XLONG PackFile(const char*, const char*, const char*, char*) { return R().Step("PackFile", ""); }
// The step is recorded before anything else, so a failAt of UnpackFile returns 0 with nothing
// written, and a null or empty source still leaves its trace entry. The bytes come from
// unpackBytes[packed], and operator[] turns an unknown name into an empty file. The target is name
// unless unpackWritesTo is set, and name is then overwritten with the target, cut to FV_NAME_SIZE.
XLONG UnpackFile(const char* src, const char* dst, const char* packed, char* name) {
  FvRecorder& r = R();
  if (!r.Step("UnpackFile", packed)) return 0;
  if (!src || !dst || !*src) return 0;
  const std::string target = r.unpackWritesTo.empty() ? name : r.unpackWritesTo;
  WriteBytes(target, r.unpackBytes[packed]);
  snprintf(name, FV_NAME_SIZE, "%s", target.c_str());
  return 1;
}
XLONG EraseFile(const char* packed) { return R().Step("EraseFile", packed); }
// Each packed name goes into downloaded and into one space-separated trace argument, for example
// "DownloadFile(a.zpk b.zpk)"; *noUnpack is set before Step, so it is set even when the step
// fails.
XLONG DownloadFile(CLList* files, CLList* sites, XLONG* noUnpack) {
  FvRecorder& r = R();
  std::string names;
  for (files->First(); files->Exists(); files->Next()) {
    auto* f = static_cast<TFVDownloadFile*>(files->Get());
    r.downloaded.push_back(f->packedName);
    names += (names.empty() ? "" : " ") + std::string(f->packedName);
  }
  for (sites->First(); sites->Exists(); sites->Next())
    r.ftpPasswords.push_back(static_cast<TFVFtpSite*>(sites->Get())->password);
  *noUnpack = r.noUnpack;
  return r.Step("DownloadFile", names);
}
XLONG CopyFile(const char*, const char*) { return R().Step("CopyFile", ""); }
// The three numbers are joined by spaces, as in "CheckStart(4 0 1)".
XLONG CheckStart(XLONG m, XLONG n, XLONG i) {
  return R().Step("CheckStart",
                  std::to_string(m) + " " + std::to_string(n) + " " + std::to_string(i));
}
XLONG CheckProgress() { return R().Step("CheckProgress", ""); }
XLONG CheckEnd() { return R().Step("CheckEnd", ""); }
XLONG LoadStart() { return R().Step("LoadStart", ""); }
XLONG LoadEnd() { return R().Step("LoadEnd", ""); }
XLONG SaveStart() { return R().Step("SaveStart", ""); }
XLONG SaveEnd() { return R().Step("SaveEnd", ""); }
XLONG UnpackStart(XLONG n) { return R().Step("UnpackStart", std::to_string(n)); }
XLONG UnpackProgress(const char* packed) { return R().Step("UnpackProgress", packed); }
XLONG UnpackEnd() { return R().Step("UnpackEnd", ""); }
// count is checked before operator[], so an unlisted module answers 0 without being added to
// answers; the answer is set even when the step fails.
XLONG AskNewModule(const char* module, XLONG, XLONG* answer) {
  *answer = R().answers.count(module) ? R().answers[module] : 0;
  return R().Step("AskNewModule", module);
}
XLONG CheckDownload(CKCBL*) { return R().Step("CheckDownload", ""); }
XLONG Restart(XLONG full) { return R().Step("Restart", std::to_string(full)); }
XLONG MissingCriticalFiles() { return R().Step("MissingCriticalFiles", ""); }
XLONG ModuleAvailable(const char* module, XLONG available, const char* cls, XLONG) {
  return R().Step("ModuleAvailable",
                  std::string(module) + " " + std::to_string(available) + " " + cls);
}
// Adds no trace entry; it stores the file's bytes as they are at the call, then returns the
// configured answer.
XLONG Authenticity(const char* normName, const char* file) {
  R().authenticityCalls.emplace_back(normName, ReadBytes(file));
  return R().authenticityAnswer;
}

}  // namespace

// An empty name gives the bare entry, otherwise "entry(name)". Only an exact match with failAt
// returns 0, and then on every call of that callback, not only the first.
XLONG FvRecorder::Step(const std::string& entry, const std::string& name) {
  trace.push_back(name.empty() ? entry : entry + "(" + name + ")");
  return failAt == entry ? 0 : 1;
}

// Entries are joined by single spaces, with none leading or trailing.
std::string FvRecorder::Trace() const {
  std::string out;
  for (const std::string& t : trace) out += (out.empty() ? "" : " ") + t;
  return out;
}

void FvRecorder::Install() {
  SetSysFunc_FileExists(FileExists);
  SetSysFunc_FileCalcCRC(FileCalcCRC);
  SetSysFunc_FileFileSize(FileFileSize);
  SetSysFunc_PackFile(PackFile);
  SetSysFunc_UnpackFile(UnpackFile);
  SetSysFunc_EraseFile(EraseFile);
  SetSysFunc_DownloadFile(DownloadFile);
  SetSysFunc_CopyFile(CopyFile);
  SetSysFunc_CheckStart(CheckStart);
  SetSysFunc_CheckProgress(CheckProgress);
  SetSysFunc_CheckEnd(CheckEnd);
  SetSysFunc_LoadStart(LoadStart);
  SetSysFunc_LoadEnd(LoadEnd);
  SetSysFunc_SaveStart(SaveStart);
  SetSysFunc_SaveEnd(SaveEnd);
  SetSysFunc_UnpackStart(UnpackStart);
  SetSysFunc_UnpackProgress(UnpackProgress);
  SetSysFunc_UnpackEnd(UnpackEnd);
  SetSysFunc_AskNewModule(AskNewModule);
  SetSysFunc_CheckDownload(CheckDownload);
  SetSysFunc_Restart(Restart);
  SetSysFunc_MissingCriticalFiles(MissingCriticalFiles);
  SetSysFunc_ModuleAvailable(ModuleAvailable);
  // A negative answer leaves the optional authenticity slot null.
  SetSysFunc_Authenticity(authenticityAnswer < 0 ? nullptr : Authenticity);
}

// Value-initializing the struct empties every slot, the optional one included.
void FvClearCallbacks() { fvCallbacks = TFVCallbacks{}; }

// FvFileItem("a.so", 5, 7, "a.so.zpk", 1, 1) gives "File = TRUE, a.so, TRUE, 5, TRUE, 7, TRUE,
// a.so.zpk, TRUE, 1, TRUE, 1" and a newline.
std::string FvFileItem(const std::string& name, XULONG crc, XULONG size, const std::string& packed,
                       XULONG pcrc, XULONG psize) {
  return "File = TRUE, " + name + ", TRUE, " + std::to_string(crc) + ", TRUE, " +
         std::to_string(size) + ", TRUE, " + packed + ", TRUE, " + std::to_string(pcrc) +
         ", TRUE, " + std::to_string(psize) + "\n";
}

XULONG FvCrc(const std::string& bytes) {
  // The CRC accumulates into this value through the pointer, starting from 0.
  XULONG crc = 0;
  xCalcCrc(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<XULONG>(bytes.size()),
           &crc, 0x04C11DB7);
  return crc;
}
