#pragma once
// The walk over the process's client comm objects, for code that calls out to them.
#include <initializer_list>

#include "corvex/comm/commbase.h"
#include "corvex/core/globals.h"
#include "corvex/core/listwalk.h"

// Runs `step(comm, local)` on every registered client comm object, those of localClientRegList
// first. Each list is walked as a snapshot, since a step may send, disconnect or unregister; an
// object that has left its list meanwhile is skipped. The first step that returns false ends the
// walk with false, as does a snapshot for which memory ran out. The lists must exist.
template <class Step>
bool xForEachClientComm(Step step) {
  for (CLList* list : {glb->localClientRegList, glb->remoteClientRegList}) {
    const bool local = list == glb->localClientRegList;
    CListSnapshot snapshot(list);
    if (!snapshot.Ok()) return false;
    for (XLONG i = 0; i < snapshot.Count(); i++) {
      CCommBase* comm = static_cast<CCommBase*>(snapshot[i]);
      if (list->IsItemInList(comm) && !step(comm, local)) return false;
    }
  }
  return true;
}
