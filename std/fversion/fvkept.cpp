/*
 * Decides which paths an update may not write. A name is reduced to its plain form. Then each
 * folder prefix on its way, and finally the whole name, is compared with the key file and a fixed
 * list of kept files. The comparison is by spelling (ignoring case) and, for paths that exist, by
 * file identity. FVPlainName supplies the spelling for every comparison. The optional passed set
 * lets a caller checking many names skip folders already found free.
 */
#include "std/fversion/fvkept.h"

#include "corvex/core/xstring.h"
#include "corvex/platform/filename.h"
#include "std/fversion/fvjournal.h"

namespace {

const char* const kKeptFiles[] = {
    FV_INSTALL_JOURNAL, FV_RELEASE_RECORD, "srvmap.lst",     "filemap.lst",
    "modstatus.lst",    "obuser.db",       "obuser.db.jnl",  "obtable.db",
    "obtable.db.jnl",   "obdbraw.db",      "obdbraw.db.jnl", "oblog.db",
    "oblog.db.jnl",     "options.cfg",     "commnode.log",   "messages.log"};

}  // namespace

std::string FVPlainName(const char* name) {
  std::string plain, part;
  for (const char* p = name;; p++) {
    if (*p && *p != '/' && *p != '\\') {
      part += *p;
      continue;
    }
    // For ".\\a//./b" the parts are ".", "a", "", "." and "b". Only "a" and "b" are kept, giving
    // "a/b".
    if (!part.empty() && part != ".") plain += (plain.empty() ? "" : "/") + part;
    part.clear();
    if (!*p) break;
  }
  return plain;
}

namespace {

// Whether the plain name spells the key file; "./" parts change the spelling, not the file.
bool SpelledAsKey(const std::string& plain, const char* keyFile) {
  return keyFile && *keyFile && xStricmp(plain.c_str(), FVPlainName(keyFile).c_str()) == 0;
}

}  // namespace

bool FVIsKeyFile(const char* name, const char* keyFile) {
  if (!keyFile || !*keyFile || !name) return false;
  return SpelledAsKey(FVPlainName(name), keyFile) || xPlatformSameFile(name, keyFile);
}

std::string FVKeptFileRefusal(const char* name, const char* keyFile, TFVKeptPassed* passed) {
  const std::string plain = FVPlainName(name);
  // The prefixes end at each slash. For "a/b/c" the parts are "a", then "a/b", then "a/b/c", once
  // find returns npos and substr takes the whole name.
  for (size_t end = plain.find('/');; end = plain.find('/', end + 1)) {
    const std::string part = plain.substr(0, end);
    const bool whole = end == std::string::npos;
    if (!whole && passed && passed->count(part)) continue;
    // Nothing missing is the key or a kept file by identity: one look instead of one for each.
    const bool present = xPlatformPathKind(part.c_str()) != XPATH_MISSING;
    if (present ? FVIsKeyFile(part.c_str(), keyFile) : SpelledAsKey(part, keyFile))
      return whole ? std::string("The update may not replace the update key (") + name + ")"
                   : std::string("The update may not write below the update key: ") + name;
    for (const char* kept : kKeptFiles) {
      if (xStricmp(part.c_str(), kept) != 0 &&
          !(present && xPlatformSameFile(part.c_str(), kept)))
        continue;
      // Only the whole name gets the release-record message. A folder of that name on the way gets
      // the general one.
      if (whole && kept == FV_RELEASE_RECORD)
        return std::string("The update may not replace the record of the installed release (") +
               name + ")";
      return std::string("The update may not write ") + name + ": " + kept +
             " is the installation's own";
    }
    if (whole) return "";
    // Only folders that were found free are remembered. The whole name is checked again on every
    // call.
    if (passed) passed->insert(part);
  }
}
