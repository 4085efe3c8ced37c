// Naming and start-up shared by both sides of the clock-offset exchange.
#include "corvex/comm/timediff/timediff.h"
#include "corvex/core/error.h"

// Keeps the text for GetErrorMsg and returns what xErrorTxt gives.
XLONG CTimeDiffNode::Failed(const char* text) {
  errorText = text;
  return xErrorTxt(text);
}

void CTimeDiffNode::SetId(XULONG newId) {
  CCommNode::SetId(newId);
  idGiven = 1;
}

// The flag is set only on success, but a later failed rename does not clear an earlier success.
XLONG CTimeDiffNode::Named(XLONG ok) {
  if (!ok) return Failed(texts.setName);
  nameGiven = 1;
  return 1;
}

// Object names set no flag, and StartNode does not require them.
XLONG CTimeDiffNode::ObjNamed(XLONG ok) { return ok ? 1 : Failed(texts.setObjName); }

XLONG CTimeDiffNode::SetName(const char* name) { return Named(CCommNode::SetName(name)); }

XLONG CTimeDiffNode::SetName(const char* name, XULONG n1, XULONG n2, XULONG n3) {
  return Named(CCommNode::SetName(name, n1, n2, n3));
}

XLONG CTimeDiffNode::SetName(const char* first, const char* second) {
  return Named(CCommNode::SetName(first, second));
}

XLONG CTimeDiffNode::SetName(const char* first, const char* second, XULONG n1, XULONG n2,
                             XULONG n3) {
  return Named(CCommNode::SetName(first, second, n1, n2, n3));
}

XLONG CTimeDiffNode::SetObjName(const char* name) { return ObjNamed(CCommNode::SetObjName(name)); }

XLONG CTimeDiffNode::SetObjName(const char* name, XULONG number) {
  return ObjNamed(CCommNode::SetObjName(name, number));
}

XLONG CTimeDiffNode::SetObjName(const char* first, const char* second) {
  return ObjNamed(CCommNode::SetObjName(first, second));
}

XLONG CTimeDiffNode::SetObjName(const char* first, const char* second, XULONG number) {
  return ObjNamed(CCommNode::SetObjName(first, second, number));
}

// The name is checked before the id, and the log setting is applied only after InitCommNode
// succeeded.
XLONG CTimeDiffNode::StartNode(XULONG type, XLONG log) {
  if (!nameGiven) return Failed(texts.initName);
  if (!idGiven) return Failed(texts.initId);
  if (!InitCommNode(type)) return Failed(texts.initNode);
  SetLog(log);
  return 1;
}

// Both flags are cleared, so the next Init needs SetName and SetId again; state 0 is STATE_INVALID
// on either side.
void CTimeDiffNode::StopNode() {
  idGiven = nameGiven = 0;
  state = 0;
  ExitCommNode();
}

// Every Handler call starts here, so a side that was never named or has exited fails each time
// with the notInitialized text.
XLONG CTimeDiffNode::IsReady() { return idGiven && nameGiven ? 1 : Failed(texts.notInitialized); }
