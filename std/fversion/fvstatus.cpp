#include "std/fversion/fvstatus.h"

#include "corvex/core/error.h"
#include "corvex/core/xstring.h"
#include "std/fversion/fvcallbacks.h"

namespace {

bool IsStatusItem(CKCBL* k) {
  return k->ItemType() == 1 && xStricmp(k->GetKeyword(), "modstatus") == 0;
}

}  // namespace

XLONG CFVStatusList::AddFirst(const char* moduleName, XLONG flag) {
  if (!FirstItem()) return NewItem("modstatus", KSTRING, moduleName, KLONG, flag, KEND);
  // The main chunk's first node is its placeholder: the new item goes right after it.
  curChunk = &mainChunk;
  mainChunk.list.First();
  return NewItem("modstatus", KSTRING, moduleName, KLONG, flag, KEND);
}

XLONG FVersion_Validate_CheckExistsModulesWantedFlag(CFVStatusList* status, XLONG* found,
                                                     const char* moduleName) {
  *found = 0;
  status->MainChunk();
  for (XLONG ok = status->FirstItem(); ok; ok = status->NextItem(0)) {
    if (!IsStatusItem(status)) continue;
    const char* name = status->GetString(0);
    if (!name) return xErrorTxt("Unable to get module name");
    XLONG flag;
    if (xStricmp(name, moduleName) == 0 && status->GetLong(1, &flag)) {
      *found = 1;
      return 1;
    }
  }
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
  status->MainChunk();
  for (XLONG ok = status->FirstItem(); ok; ok = status->NextItem(0)) {
    if (!IsStatusItem(status)) continue;
    const char* name = status->GetString(0);
    if (!name || xStricmp(name, moduleName) != 0) continue;
    if (!status->GetLong(1, flag)) return xErrorTxt("Unable to get modstatus flag");
    return 1;
  }
  return xErrorTxt("modstatus for module not found");
}
