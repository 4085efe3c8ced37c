#include "std/fversion/fvjournal.h"

#include "corvex/core/error.h"
#include "corvex/core/file.h"
#include "corvex/core/path.h"
#include "corvex/core/xstring.h"
#include "corvex/platform/filename.h"
#include "std/fversion/fvcallbacks.h"
#include "std/fversion/fvhandler.h"
#include "std/fversion/fvkept.h"

namespace {

const char kHeader[] = "fvinstall 1";
const char kEnd[] = "end";
// Two names of at most FV_NAME_SIZE bytes for each entry a list may hold, and a little more.
constexpr XULONG kJournalMax = 2 * (FV_NAME_SIZE + 1) * FV_MAX_ENTRIES + 64;

// The key file the replay may not write; empty: none.
std::string keptKey;

// Whether the update could ever write the target: never the journal, nor what it keeps.
bool IsWritable(const std::string& target) {
  return FVKeptFileRefusal(target.c_str(), keptKey.empty() ? nullptr : keptKey.c_str()).empty();
}

// Whether the entry is a rename the update could have journaled: its temporary file, if still
// there, a regular file beside its target named after it, and the target reached through no link
// and no folder itself.
bool IsOwnRename(const std::string& temp, const std::string& target) {
  if (!xPlatformIsTempBeside(target.c_str(), temp.c_str())) return false;
  if (FVIsLinkedPath(target.c_str()) || xPlatformPathKind(target.c_str()) == XPATH_FOLDER)
    return false;
  const XLONG tempKind = xPlatformPathKind(temp.c_str());
  return tempKind == XPATH_FILE || tempKind == XPATH_MISSING;
}

XLONG Damaged() {
  // Nothing in it can be trusted to name files of ours: it goes, and the run says why.
  xFileDelete(FV_INSTALL_JOURNAL);
  return xErrorf("The install journal %s of an earlier update is damaged; it was removed",
                 FV_INSTALL_JOURNAL);
}

}  // namespace

bool FVIsLinkedPath(const char* target) { return xPlatformPathKind(target) == XPATH_LINKED; }

void FVJournalSetKeptCheck(const char* keyFile) { keptKey = keyFile ? keyFile : ""; }

XLONG FVJournalWrite(const std::vector<TFVRename>& renames) {
  std::string text = std::string(kHeader) + "\n";
  for (const TFVRename& r : renames) text += r.first + "\n" + r.second + "\n";
  text += std::string(kEnd) + "\n";
  if (text.size() > kJournalMax ||
      !xFileReplace(FV_INSTALL_JOURNAL, text.data(), static_cast<XULONG>(text.size())))
    return xErrorf("Unable to write the install journal %s", FV_INSTALL_JOURNAL);
  return 1;
}

XLONG FVJournalApply(const std::vector<TFVRename>& renames) {
  for (const TFVRename& r : renames) {
    // Gone already: an earlier attempt put it in place.
    if (!xFileExists(r.first.c_str())) continue;
    if (!xFileMoveOver(r.second.c_str(), r.first.c_str()))
      return xErrorf("Unable to put %.200s in place; the next update finishes it",
                     r.second.c_str());
  }
  // A journal left now would only find its files in place.
  xFileDelete(FV_INSTALL_JOURNAL);
  return 1;
}

XLONG FVJournalFinish() {
  if (!xFileExists(FV_INSTALL_JOURNAL)) return 1;
  XULONG size = 0;
  if (!xFileSize(FV_INSTALL_JOURNAL, &size) || size > kJournalMax) return Damaged();
  std::string text(size, '\0');
  if (size && !xReadFile(FV_INSTALL_JOURNAL, text.data(), size)) return Damaged();
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    if (end == std::string::npos) return Damaged();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  if (lines.size() < 2 || lines.front() != kHeader || lines.back() != kEnd || lines.size() % 2)
    return Damaged();
  std::vector<TFVRename> renames;
  for (size_t i = 1; i + 1 < lines.size(); i += 2) {
    const std::string& temp = lines[i];
    const std::string& target = lines[i + 1];
    if (temp.empty() || target.empty() || !xCheckOutsidePath(temp.c_str()) ||
        !xCheckOutsidePath(target.c_str()) || !IsOwnRename(temp, target) ||
        !IsWritable(target))
      return Damaged();
    renames.push_back({temp, target});
  }
  if (FVJournalApply(renames)) return 1;
  const char* why = xGetErrorObject() ? xGetErrorObject()->GetError(nullptr) : nullptr;
  const std::string reason = why ? why : "";
  return xErrorf("Unable to finish the update an earlier run began: %s", reason.c_str());
}
