#include "corvex/core/msgsys.h"

#include "corvex/core/error.h"
#include "corvex/core/globals.h"
#include "corvex/core/listwalk.h"

namespace {

struct TMsgReg {
  CMsgSys* listener;
  XULONG message;
  XLONG priority;
  // Unregistered while a send was walking the list: skipped, and freed after the outermost send.
  XUBYTE removed;
};

// Sends in progress (handlers may send in turn) and whether one of them left marked entries.
int sendDepth = 0;
bool sweepDue = false;

CLList* List() { return glb ? glb->msgList : nullptr; }

void Remove(CLList* list, TMsgReg* r) {
  if (sendDepth > 0) {
    r->removed = 1;
    sweepDue = true;
    return;
  }
  XFREE(r);
  list->Delete(1);
}

void Sweep() {
  sweepDue = false;
  xListDeleteIf<TMsgReg>(List(), [](TMsgReg* r) { return r->removed != 0; });
}

}  // namespace

CMsgSys::~CMsgSys() { UnRegisterMsgAll(this); }

XLONG CMsgSys::MsgHandler(XULONG, XLONG, XLONG) { return 0; }

XLONG ValidateMsgList() {
  if (!glb) return 0;
  if (!glb->msgList) glb->msgList = new CLList;
  if (!glb->msgList) return xError(XERR_NOMEM);
  return 1;
}

XLONG RegisterMsg(CMsgSys* listener, XULONG message, XLONG priority) {
  if (!ValidateMsgList()) return 0;
  CLList* list = glb->msgList;
  for (list->First(); list->Exists(); list->Next()) {
    TMsgReg* r = static_cast<TMsgReg*>(list->Get());
    if (!r->removed && r->listener == listener && r->message == message && r->priority == priority)
      return 1;
  }
  TMsgReg* entry = static_cast<TMsgReg*>(XALLOC(sizeof(TMsgReg)));
  if (!entry) return xError(XERR_NOMEM);
  *entry = TMsgReg{listener, message, priority, 0};
  // Before the first entry of lower priority, so equal priorities keep registration order.
  for (list->First(); list->Exists(); list->Next())
    if (static_cast<TMsgReg*>(list->Get())->priority < priority) break;
  const short ok = list->Exists() ? list->InsertBefore(entry) : list->InsertLast(entry);
  if (!ok) {
    XFREE(entry);
    return xError(XERR_NOMEM);
  }
  return 1;
}

XLONG SendMsg(XULONG message, XLONG a, XLONG b) {
  CLList* list = List();
  if (!list) return 0;
  XLONG called = 0;
  sendDepth++;
  {
    // Entries registered during the send are not in the snapshot; removed ones stay allocated.
    CListSnapshot send(list);
    for (XLONG i = 0; send.Ok() && i < send.Count(); i++) {
      TMsgReg* r = static_cast<TMsgReg*>(send[i]);
      if (r->removed || r->message != message) continue;
      called = 1;
      r->listener->MsgHandler(message, a, b);
    }
  }
  if (--sendDepth == 0 && sweepDue) Sweep();
  return called;
}

void UnRegisterMsg(CMsgSys* listener, XULONG message, XLONG priority) {
  CLList* list = List();
  if (!list) return;
  for (list->First(); list->Exists(); list->Next()) {
    TMsgReg* r = static_cast<TMsgReg*>(list->Get());
    if (!r->removed && r->listener == listener && r->message == message &&
        (priority == -1 || r->priority == priority)) {
      Remove(list, r);
      return;
    }
  }
}

void UnRegisterMsgAll(CMsgSys* listener) {
  CLList* list = List();
  if (!list) return;
  if (sendDepth > 0) {
    for (list->First(); list->Exists(); list->Next()) {
      TMsgReg* r = static_cast<TMsgReg*>(list->Get());
      if (r->listener == listener) Remove(list, r);
    }
    return;
  }
  xListDeleteIf<TMsgReg>(list, [&](TMsgReg* r) { return r->listener == listener; });
}
