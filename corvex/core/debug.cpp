/*
 * Keeps the debug switches in the state record glb and writes debug text. xGetDebugOptions reads
 * an option file line by line through CFile, and TakeOption splits each line at its last '=' and
 * trims both sides before dispatching on the key, ignoring case. The default outputs append the
 * text to a private file and echo it to standard output. Each entry point returns without effect
 * while glb is null.
 */
#include "corvex/core/debug.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "corvex/core/file.h"
#include "corvex/core/xstring.h"
#include "corvex/platform/dbfile.h"

namespace {

const char kStdFile[] = "DbgStd.txt";
const char kLevelFile[] = "DbgLevel.txt";

// First-write flags of the state record, one per file.
enum { kStdFirst = 0, kLevelFirst = 1 };

// Line buffer of the option reader: 98 characters and the NUL.
constexpr int kLineSize = 99;

// Clears this file's first-write flag after each write; a null text writes nothing and leaves the
// flag as it was.
void Output(const char* file, int firstFlag, const char* text) {
  if (!text) return;
  const size_t n = strlen(text);
  xPlatformAppendPrivate(file, text, n);
  fwrite(text, 1, n, stdout);
  if (glb) glb->debugWords[firstFlag] = 0;
}

bool IsAlnum(char c) { return isalnum(static_cast<unsigned char>(c)) != 0; }

// Cuts every character that is not a letter or digit from both ends, in place.
char* Trim(char* s) {
  while (*s && !IsAlnum(*s)) s++;
  // Example: a value side " on\r\n" comes back as "on", so the line end kept by ReadString never
  // reaches a comparison.
  size_t n = strlen(s);
  while (n > 0 && !IsAlnum(s[n - 1])) s[--n] = 0;
  return s;
}

struct TLevelName {
  const char* name;
  XLONG level;
};

const TLevelName kLevels[] = {
    {"DBGL_NONE", DBGL_NONE}, {"DBGL_MEMORY", DBGL_MEMORY}, {"DBGL_RESDATA", DBGL_RESDATA},
    {"DBGL_KCBL", DBGL_KCBL}, {"DBGL_ALL", DBGL_ALL},
};

void TakeOption(char* line, TDebugOptionFunc callback) {
  const size_t length = strlen(line);
  char* eq = strrchr(line, '=');
  // Rejects a line shorter than 3 characters, one with no '=' or nothing after it, or one with
  // fewer than two characters before it: "a=b" is dropped, "ab=c" passes. The last '=' is used, so
  // a key may itself contain '='.
  if (length < 3 || !eq || eq[1] == 0 || eq - line < 2) return;
  *eq = 0;
  char* key = Trim(line);
  char* value = Trim(eq + 1);
  if (!*key || !*value) return;
  if (xStricmp(key, "validate") == 0) {
    glb->debugByte = xStricmp(value, "on") != 0;
  } else if (xStricmp(key, "commlog") == 0) {
    glb->commLogByte = xStricmp(value, "on") == 0;
  } else if (xStricmp(key, "debugflag") == 0) {
    xStartStdDebug(xStricmp(value, "on") == 0);
  } else if (xStricmp(key, "debuglevel") == 0) {
    // A level name outside the table leaves the level as it was.
    for (const TLevelName& l : kLevels)
      if (xStricmp(value, l.name) == 0) xSetDebugLevel(l.level);
  } else if (callback) {
    callback(key, value);
  }
}

}  // namespace

void xStartStdDebug(XLONG on) {
  if (!glb) return;
  glb->debugFlag = on;
  remove(kStdFile);
}

void xSetDbgStdOut(TDebugOutFunc func) {
  if (!glb) return;
  glb->debugStdOut = func;
  remove(kLevelFile);
}

void xSetDbgLvlOut(TDebugOutFunc func) {
  if (glb) glb->debugLevelOut = func;
}

void xSetDebugLevel(XLONG level) {
  if (glb) glb->debugWord = level;
}

// Example: with level DBGL_KCBL (4), mask DBGL_MEMORY | DBGL_KCBL (5) gives 1 and mask
// DBGL_RESDATA gives 0.
XLONG xGetDebugLevel(XLONG mask) { return glb && (glb->debugWord & mask) ? 1 : 0; }

XLONG xGetSkipValidation() { return glb ? glb->debugByte : 0; }

XLONG xGetCommLog() { return glb ? glb->commLogByte : 0; }

void xGetDebugOptions(const char* name, TDebugOptionFunc callback) {
  if (!glb || !name || !xDoFileExists(name)) return;
  CFile file;
  if (!file.Open(name, XFILE_READ)) return;
  char line[kLineSize];
  while (file.ReadString(line, sizeof(line)) > 0) TakeOption(line, callback);
  file.Close();
}

void xDefaultDbgStdOut(const char* text) { Output(kStdFile, kStdFirst, text); }

void xDefaultDbgLvlOut(const char* text) { Output(kLevelFile, kLevelFirst, text); }
