#pragma once
// The install journal: the renames that put one update's checked files in place, written and
// synced before the first of them, so that a run killed among them is finished by the next run
// rather than leaving files of two releases side by side.
#include <string>
#include <utility>
#include <vector>

#include "corvex/core/types.h"

constexpr char FV_INSTALL_JOURNAL[] = "fvinstall.jnl";

// A temporary file and the target it goes over.
using TFVRename = std::pair<std::string, std::string>;

// Whether a link stands on the way to `target` (a part of its folder path that is no folder):
// the update puts no file, and replays no rename, through one.
bool FVIsLinkedPath(const char* target);
// Writes the journal of the renames (replacing any); 1, or 0 with the error recorded.
XLONG FVJournalWrite(const std::vector<TFVRename>& renames);
// Puts each file in place in order, then removes the journal; on failure the journal and the
// files not yet in place stay for the next run. 1, or 0 with the error recorded.
XLONG FVJournalApply(const std::vector<TFVRename>& renames);
// The installation's key file (null: none). A journal naming it, or a file the update never
// writes, as a target is refused as damaged (see fvkept.h).
void FVJournalSetKeptCheck(const char* keyFile);
// Finishes the renames of a journal an earlier run left; 1 when there was none or it is done,
// 0 with the error recorded when it could not be read or finished.
XLONG FVJournalFinish();
