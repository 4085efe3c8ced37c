/*
 * Answers questions about a status list's "modstatus" items from an index built in one pass over
 * the main chunk. The index is rebuilt whenever the list's Revision() differs from the revision it
 * was built at. For each folded module name it keeps the position of the first item, that item's
 * flag and the first item with a numeric flag. It also keeps where the first nameless item stands.
 * AddFirst inserts at the front and updates a current index with positions below zero instead of
 * re-reading the list.
 */
#include "std/fversion/fvstatus.h"

#include "corvex/core/error.h"
#include "corvex/core/xstring.h"
#include "std/fversion/fvcallbacks.h"

namespace {

// Each thread counts the items its lookups read, so tests can tell how many passes over the list
// the lookups cost.
thread_local XULONG itemsRead = 0;

bool IsStatusItem(CKCBL* k) {
  return k->ItemType() == 1 && xStricmp(k->GetKeyword(), "modstatus") == 0;
}

// The name as xStricmp compares it.
std::string Folded(const char* name) {
  std::string f = name;
  for (char& c : f)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return f;
}

}  // namespace

XULONG FVTestStatusItemsRead() { return itemsRead; }

void CFVStatusList::Index() {
  index.clear();
  // LONG_MAX means none; every real position is smaller, so comparing with it needs no separate
  // flag.
  nameless = LONG_MAX;
  front = 0;
  long at = 0;
  MainChunk();
  // `at` counts every item of the main chunk, status item or not, so positions follow the list's
  // order.
  for (XLONG ok = FirstItem(); ok; ok = NextItem(0), at++) {
    itemsRead++;
    if (!IsStatusItem(this)) continue;
    const char* name = GetString(0);
    if (!name) {
      if (nameless == LONG_MAX) nameless = at;
      continue;
    }
    XLONG flag = 0;
    const bool numbered = GetLong(1, &flag) != 0;
    TEntry& e = index[Folded(name)];
    // Only the first item of a name sets `first` and its flag. `numbered` is tracked apart: items
    // at 2 (no number) and 5 (flag 1) give first 2 and numbered 5.
    if (e.first == LONG_MAX) {
      e.first = at;
      e.firstHasFlag = numbered;
      e.firstFlag = flag;
    }
    if (numbered && e.numbered == LONG_MAX) e.numbered = at;
  }
  indexed = Revision();
  hasIndex = true;
}

const CFVStatusList::TEntry* CFVStatusList::Find(const char* moduleName, long* namelessAt) {
  if (!hasIndex || indexed != Revision()) Index();
  *namelessAt = nameless;
  const auto found = index.find(Folded(moduleName));
  return found == index.end() ? nullptr : &found->second;
}

XLONG CFVStatusList::AddFirst(const char* moduleName, XLONG flag) {
  // Whether the index matched the list is checked before the new item is added.
  const bool current = hasIndex && indexed == Revision();
  XLONG ok;
  if (!FirstItem()) {
    ok = NewItem("modstatus", KSTRING, moduleName, KLONG, flag, KEND);
  } else {
    // The main chunk's first node is its placeholder: the new item goes right after it.
    curChunk = &mainChunk;
    mainChunk.list.First();
    ok = NewItem("modstatus", KSTRING, moduleName, KLONG, flag, KEND);
  }
  // An index that held before holds with the new item in front of the others.
  if (!ok || !current) return ok;
  TEntry& e = index[Folded(moduleName)];
  // --front gives -1, -2, and so on, so each new item sorts before all read positions (0 and up)
  // and before earlier additions, as its place at the front requires.
  e.first = e.numbered = --front;
  e.firstHasFlag = true;
  e.firstFlag = flag;
  indexed = Revision();
  return ok;
}

XLONG FVersion_Validate_CheckExistsModulesWantedFlag(CFVStatusList* status, XLONG* found,
                                                     const char* moduleName) {
  long nameless = LONG_MAX;
  const CFVStatusList::TEntry* e = status->Find(moduleName, &nameless);
  const long numbered = e ? e->numbered : LONG_MAX;
  // Read in order, an item without a name before the module's stops the search.
  *found = 0;
  // A nameless item at 3 and the module's numbered item at 7 give an error; with the two at 7 and
  // 3, the module is found.
  if (nameless < numbered) return xErrorTxt("Unable to get module name");
  *found = numbered != LONG_MAX;
  return 1;
}

XLONG FVersion_Validate_SetWantedFlag(CFVStatusList* status, const char* moduleName, XLONG flag) {
  XLONG answer = 0;
  if (!fvCallbacks.askNewModule || !fvCallbacks.askNewModule(moduleName, flag, &answer))
    return xErrorTxt("sysFunc_AskNewModule function failed");
  if (!status->AddFirst(moduleName, answer ? 1 : 0))
    return xErrorTxt("modStatusKcbl->NewItem function failed: Unable to add module");
  return 1;
}

XLONG FVStatusFlag(CFVStatusList* status, const char* moduleName, XLONG* flag) {
  long nameless = LONG_MAX;
  const CFVStatusList::TEntry* e = status->Find(moduleName, &nameless);
  if (!e) return xErrorTxt("modstatus for module not found");
  if (!e->firstHasFlag) return xErrorTxt("Unable to get modstatus flag");
  *flag = e->firstFlag;
  return 1;
}
