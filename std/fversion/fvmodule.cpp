#include "std/fversion/fvmodule.h"

#include <algorithm>

#include "std/fversion/fvfile.h"

namespace {

template <class T>
T* Lookup(const std::unordered_map<std::string, T*>& index, const char* name) {
  if (!name) return nullptr;
  const auto found = index.find(name);
  return found == index.end() ? nullptr : found->second;
}

template <class T>
T* FirstFolded(const std::unordered_map<std::string, std::vector<T*>>& index, const char* name) {
  if (!name) return nullptr;
  const auto found = index.find(FVFoldName(name));
  return found == index.end() || found->second.empty() ? nullptr : found->second.front();
}

template <class T>
void DropFolded(std::unordered_map<std::string, std::vector<T*>>* index, const char* name,
                T* item) {
  const auto found = index->find(FVFoldName(name));
  if (found == index->end()) return;
  std::vector<T*>& v = found->second;
  v.erase(std::remove(v.begin(), v.end(), item), v.end());
  if (v.empty()) index->erase(found);
}

}  // namespace

std::string FVFoldName(const char* name) {
  std::string folded = name ? name : "";
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return folded;
}

CFVModule::~CFVModule() {
  for (normFiles.First(); normFiles.Exists(); normFiles.Next())
    delete static_cast<CFVNormFile*>(normFiles.Get());
  for (indFiles.First(); indFiles.Exists(); indFiles.Next())
    delete static_cast<CFVIndFile*>(indFiles.Get());
  normFiles.KillAll();
  indFiles.KillAll();
  FvFree(name);
  FvFree(description);
  FvFree(className);
}

bool CFVModule::AddFile(CFVNormFile* file) {
  if (!normFiles.InsertLast(file)) return false;
  if (const char* n = file->NormName()) {
    byNormName[n] = file;
    byFoldedName[FVFoldName(n)].push_back(file);
  }
  if (const char* p = file->PackedName()) byPackedName[p] = file;
  return true;
}

bool CFVModule::AddIndFile(CFVIndFile* file) {
  if (!indFiles.InsertLast(file)) return false;
  indByName[file->GetName()] = file;
  indByFoldedName[FVFoldName(file->GetName())].push_back(file);
  return true;
}

void CFVModule::RemoveFile(CFVNormFile* file) {
  if (const char* n = file->NormName()) {
    if (FileByNormName(n) == file) byNormName.erase(n);
    DropFolded(&byFoldedName, n, file);
  }
  if (const char* p = file->PackedName())
    if (FileByPackedName(p) == file) byPackedName.erase(p);
  normFiles.DeleteItem(file);
}

void CFVModule::RemoveIndFile(CFVIndFile* file) {
  if (IndFileByName(file->GetName()) == file) indByName.erase(file->GetName());
  DropFolded(&indByFoldedName, file->GetName(), file);
  indFiles.DeleteItem(file);
}

CFVNormFile* CFVModule::FileByNormName(const char* name) const { return Lookup(byNormName, name); }

CFVNormFile* CFVModule::FileByPackedName(const char* name) const {
  return Lookup(byPackedName, name);
}

CFVNormFile* CFVModule::FileNamed(const char* name) const {
  return FirstFolded(byFoldedName, name);
}

CFVIndFile* CFVModule::IndFileByName(const char* name) const { return Lookup(indByName, name); }

CFVIndFile* CFVModule::IndFileNamed(const char* name) const {
  return FirstFolded(indByFoldedName, name);
}
