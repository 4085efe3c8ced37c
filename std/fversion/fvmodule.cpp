/*
 * Keeps each module's file lists and their hash indexes in step. Adding a file appends it to its
 * list, then registers it under its exact names and its case-folded name. Removing a file drops it
 * from the indexes before it leaves the list. An exact index maps a name to one file, the last one
 * added. A folded index maps a name to every file that shares it, in list order, and lookups
 * return the front one. Index keys are string_views into the files' own names, so an entry must go
 * before its file's name does.
 */
#include "std/fversion/fvmodule.h"

#include <algorithm>

#include "std/fversion/fvfile.h"

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

const char* NameOf(const CFVNormFile* f) { return f->NormName(); }
const char* NameOf(const CFVIndFile* f) { return f->GetName(); }

template <class T>
T* Lookup(const CFVModule::TByName<T>& index, const char* name) {
  // A null name finds nothing; a string_view cannot be made from a null pointer.
  if (!name) return nullptr;
  const auto found = index.find(name);
  return found == index.end() ? nullptr : found->second;
}

// The item takes the key of its name: the last one added under a name is the one found.
template <class T>
void Put(CFVModule::TByName<T>* index, const char* name, T* item) {
  // The old entry is erased first because emplace would keep it, together with its key view into
  // the earlier file's name.
  index->erase(name);
  index->emplace(name, item);
}

template <class T>
T* FirstFolded(const CFVModule::TByFoldedName<T>& index, const char* name) {
  if (!name) return nullptr;
  const auto found = index.find(name);
  return found == index.end() || found->second.empty() ? nullptr : found->second.front();
}

template <class T>
void PutFolded(CFVModule::TByFoldedName<T>* index, T* item) {
  (*index)[NameOf(item)].push_back(item);
}

template <class T>
void DropFolded(CFVModule::TByFoldedName<T>* index, T* item) {
  const char* name = NameOf(item);
  const auto found = index->find(name);
  if (found == index->end()) return;
  std::vector<T*>& v = found->second;
  // Removes by pointer identity, so the other files of the same folded name keep their list order.
  v.erase(std::remove(v.begin(), v.end(), item), v.end());
  if (v.empty()) {
    index->erase(found);
  } else if (found->first.data() == name) {
    // The key viewed the name going away: the entry takes its new first file's.
    auto node = index->extract(found);
    // A map key cannot be changed in place, hence extract and insert. The new name folds equal to
    // the old one, so the entry keeps its bucket.
    node.key() = NameOf(node.mapped().front());
    index->insert(std::move(node));
  }
}

}  // namespace

namespace {

// A path's byte as the update compares paths: ignoring case, "\\" read as "/".
char PathByte(char c) { return c == '\\' ? '/' : Lower(c); }

template <char (*Fold)(char)>
size_t FoldedHash(std::string_view name) {
  // Each folded byte is XORed in and then multiplied, so "ReadMe" and "README" hash alike, as
  // FoldedEqual requires. With PathByte, "A\b" and "a/B" also hash alike.
  size_t h = 14695981039346656037ull;
  for (char c : name) h = (h ^ static_cast<unsigned char>(Fold(c))) * 1099511628211ull;
  return h;
}

template <char (*Fold)(char)>
bool FoldedEqual(std::string_view a, std::string_view b) {
  // Folding maps byte to byte, so names of different lengths can never match.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

}  // namespace

size_t TFVFoldedHash::operator()(std::string_view name) const { return FoldedHash<Lower>(name); }

bool TFVFoldedEqual::operator()(std::string_view a, std::string_view b) const {
  return FoldedEqual<Lower>(a, b);
}

size_t TFVPathHash::operator()(std::string_view name) const { return FoldedHash<PathByte>(name); }

bool TFVPathEqual::operator()(std::string_view a, std::string_view b) const {
  return FoldedEqual<PathByte>(a, b);
}

std::string FVFoldName(const char* name) {
  // A null name folds to an empty string.
  std::string folded = name ? name : "";
  for (char& c : folded) c = Lower(c);
  return folded;
}

CFVModule::~CFVModule() {
  // The files are deleted while the lists still hold them, and only then are the lists emptied;
  // FvFree ignores null texts.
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
  // A file without a normal name is listed but is in neither name index, so FileByNormName and
  // FileNamed never return it.
  if (const char* n = file->NormName()) {
    Put(&byNormName, n, file);
    PutFolded(&byFoldedName, file);
  }
  if (const char* p = file->PackedName()) Put(&byPackedName, p, file);
  return true;
}

bool CFVModule::AddIndFile(CFVIndFile* file) {
  if (!indFiles.InsertLast(file)) return false;
  Put(&indByName, file->GetName(), file);
  PutFolded(&indByFoldedName, file);
  return true;
}

void CFVModule::RemoveFile(CFVNormFile* file) {
  if (const char* n = file->NormName()) {
    // The exact entry is erased only when it points at this file, since a later file of the same
    // name may own it.
    if (FileByNormName(n) == file) byNormName.erase(n);
    DropFolded(&byFoldedName, file);
  }
  if (const char* p = file->PackedName())
    if (FileByPackedName(p) == file) byPackedName.erase(p);
  normFiles.DeleteItem(file);
}

void CFVModule::RemoveIndFile(CFVIndFile* file) {
  // As in RemoveFile, a later file registered under the same name keeps its entry.
  if (IndFileByName(file->GetName()) == file) indByName.erase(file->GetName());
  DropFolded(&indByFoldedName, file);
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
