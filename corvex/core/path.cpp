/*
 * Builds path pieces by scanning for the last "/" or "\" and copying byte ranges into new strings
 * from XALLOC; each function records its own message when memory is short. Concat and Copy do all
 * of the allocating, and LastComponent finds where the final component starts. The public
 * functions combine these helpers. xCheckOutsidePath allocates nothing: it only inspects the path
 * and records a reason for refusing it.
 */
#include "corvex/core/path.h"

#include "corvex/core/error.h"
#include "corvex/core/memory.h"
#include "corvex/core/xstring.h"

namespace {

const char kParentDirNoMem[] = "String_ParentDir:Unable to allocate memory for new string";
const char kSubDirNoMem[] = "String_SubDir: Unable to allocate memory for new string";
const char kFirstNameNoMem[] =
    "String_FileNameFirstName: Unable to allocate memory for the new string";
const char kFileNameNoMem[] = "String_FileName: Unable to allocate memory for the new string";
const char kExtensionNoMem[] =
    "String_FileNameExtension: Unable to allocate memory for the new string";

bool IsSep(char c) { return c == '/' || c == '\\'; }

// a[0, na) + b[0, nb) + c[0, nc) as a new string.
char* Concat(const char* a, size_t na, const char* b, size_t nb, const char* c, size_t nc,
             const char* noMemText) {
  char* s = static_cast<char*>(XALLOC(na + nb + nc + 1));
  if (!s) {
    xErrorTxt(noMemText);
    return nullptr;
  }
  xMemcpy(s, a, na);
  xMemcpy(s + na, b, nb);
  xMemcpy(s + na + nb, c, nc);
  s[na + nb + nc] = 0;
  return s;
}

char* Copy(const char* s, size_t n, const char* noMemText) {
  return Concat(s, n, "", 0, "", 0, noMemText);
}

// Index just past the last separator in s[0, n), or 0 when there is none.
size_t LastComponent(const char* s, size_t n) {
  while (n && !IsSep(s[n - 1])) --n;
  // Example: "a/b/c.txt" with n 9 gives 4.
  return n;
}

bool OnlyBlanks(const char* s) {
  while (*s == ' ') ++s;
  return !*s;
}

// The last component from its start up to the first byte of `stops`; null when the path is
// empty, blank or ends with a separator.
char* LastComponentUpTo(const char* path, const char* stops, const char* noMemText) {
  if (!path) return nullptr;
  const size_t n = xStrlen(path);
  // OnlyBlanks is true for "", so path[n - 1] is never read when n is 0.
  if (OnlyBlanks(path) || IsSep(path[n - 1])) return nullptr;
  const char* start = path + LastComponent(path, n);
  // Example: "dir/my file.txt" with stops " ." gives "my".
  return Copy(start, strcspn(start, stops), noMemText);
}

}  // namespace

char* String_Alloc(size_t n) { return static_cast<char*>(XALLOC(n)); }

void String_Free(char* s) {
  if (s) XFREE(s);
}

char* String_SubDir(const char* dir, const char* sub) {
  if (!dir || !sub) return nullptr;
  const size_t nd = xStrlen(dir);
  // Example: ("a", "/b") gives "a/b"; with an empty dir the leading "/" of sub is kept, so ("",
  // "/b") gives "/b".
  const bool sep = nd && !IsSep(dir[nd - 1]);
  if (nd && (IsSep(*sub) || *sub == ' ')) ++sub;
  return Concat(dir, nd, "/", sep ? 1 : 0, sub, xStrlen(sub), kSubDirNoMem);
}

char* String_MergeDirectoryAndFile(const char* dir, const char* file) {
  if (!dir || !file) return nullptr;
  const size_t nd = xStrlen(dir);
  size_t last = nd;
  while (last && dir[last - 1] == ' ') --last;
  // Trailing blanks are passed over only to decide on the separator and are still copied: "dir  "
  // and "f" give "dir  /f".
  const bool sep = last && !IsSep(dir[last - 1]);
  return Concat(dir, nd, "/", sep ? 1 : 0, file, xStrlen(file), kExtensionNoMem);
}

char* String_FileNamePath(const char* path) {
  if (!path) return nullptr;
  const size_t after = LastComponent(path, xStrlen(path));
  // Example: "a/b/c" gives after 4 and the result "a/b"; "/c" and "c" both give "".
  return Copy(path, after > 1 ? after - 1 : 0, kParentDirNoMem);
}

char* String_FileName(const char* path) { return LastComponentUpTo(path, " ", kFileNameNoMem); }

char* String_FileNameFirstName(const char* path) {
  return LastComponentUpTo(path, " .", kFirstNameNoMem);
}

char* String_FileNameExtension(const char* path) {
  if (!path) return nullptr;
  const size_t n = xStrlen(path);
  if (n && path[n - 1] == '.') return nullptr;
  // Only the last component is searched, so "d.x/name" has no extension, while "name.tar.gz" gives
  // "gz".
  const char* dot = xStrrchr(path + LastComponent(path, n), '.');
  if (!dot) return Copy("", 0, kExtensionNoMem);
  return Copy(dot + 1, strcspn(dot + 1, " "), kExtensionNoMem);
}

char* String_FullNameWithoutExtension(const char* path) {
  char* dir = String_FileNamePath(path);
  char* name = String_FileNameFirstName(path);
  // Example: "a/b/c.txt" gives "a/b" and "c", which merge to "a/b/c"; both parts are freed
  // whatever the result.
  char* full = dir && name ? String_MergeDirectoryAndFile(dir, name) : nullptr;
  String_Free(dir);
  String_Free(name);
  return full;
}

char* String_ParentDir(const char* path, XLONG mode) {
  if (!path) return nullptr;
  size_t n = xStrlen(path);
  if (mode == 1) {
    const size_t last = LastComponent(path, n);
    if (!last) return nullptr;
    // Example: "a/b/c" gives last 4 and then before 2, so "a" is copied.
    const size_t before = LastComponent(path, last - 1);
    if (!before) return nullptr;
    return Copy(path, before - 1, kParentDirNoMem);
  }
  while (n && (path[n - 1] == ' ' || IsSep(path[n - 1]))) --n;
  // Example: "a/b/c/ " is cut back to "a/b/c", start is 4, and "a/b" is copied.
  const size_t start = LastComponent(path, n);
  return Copy(path, start ? start - 1 : 0, kParentDirNoMem);
}

XLONG xCheckOutsidePath(const char* path) {
  if (!path || !*path) return xErrorTxt("Refused path: it is empty");
  for (const char* p = path; *p; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    // Control bytes are refused before any later message quotes the path.
    if (c < 0x20 || c == 0x7F) return xErrorTxt("Refused path: it holds a control byte");
  }
  if (IsSep(*path)) return xErrorf("Refused path \"%.200s\": it is absolute", path);
  if (xStrchr(path, ':'))
    return xErrorf("Refused path \"%.200s\": it names a drive or \":\"", path);
  for (const char* p = path; *p;) {
    // Components are split at either separator, and only one that is exactly ".." is refused, so
    // "..." and "..a" pass.
    const size_t n = strcspn(p, "/\\");
    if (n == 2 && p[0] == '.' && p[1] == '.')
      return xErrorf("Refused path \"%.200s\": it climbs with \"..\"", path);
    p += n;
    if (*p) ++p;
  }
  return 1;
}
