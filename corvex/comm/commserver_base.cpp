// The shared part of listeners: names, the accept callback and the registration lists.
#include "corvex/comm/commbase.h"
#include "corvex/comm/commserver.h"
#include "corvex/core/error.h"
#include "corvex/core/xstring.h"

namespace {

// The name each listener carries from construction until a SetObjName call succeeds; kFallbackName
// is the second argument every SetObjName overload hands to xCommObjName.
const char kDefaultName[] = "default commserver object";
const char kFallbackName[] = "default comm object";

// With no callback set, every client is turned away.
XLONG RejectLocal(CCommLocalServerBase*, void*, XLONG) { return 0; }
// The constructors install these, so ExecuteCallback on a running listener with no callback set
// returns 0 and the accepted client is rejected.
XLONG RejectRemote(CCommRemoteServerBase*, void*, XLONG) { return 0; }

}  // namespace

// objName is an owned heap copy released with delete[] in the destructor; linkError stays null
// until the first FailListen, and GetLinkError then reads "".
CCommBaseServer::CCommBaseServer() : objName(xStrDup(kDefaultName)), linkError(nullptr) {}

CCommBaseServer::~CCommBaseServer() {
  delete[] objName;
  delete[] linkError;
}

// GetClassName is virtual, so the recorded text names the most derived class, for example
// "CCommLocalServer", together with the current objName.
XLONG CCommBaseServer::Fail(const char* text) { return xCommFail(text, GetClassName(), objName); }

XLONG CCommBaseServer::FailListen(const char* text) {
  // Copied first: the new text is written over it.
  delete[] linkError;
  // If the copy fails, linkError is left null and GetLinkError falls back to "".
  linkError = xStrDup(GetErrorMessage());
  return Fail(text);
}

// Reads "" when the process has no error object.
const char* CCommBaseServer::GetErrorMessage() {
  CErrorBase* e = xGetErrorObject();
  return e ? e->GetError(nullptr) : "";
}

// Each overload returns 1 on success and otherwise Fail's result. They differ in what they pass:
// this one passes no second part and no number, the next passes "" and the number, and the
// two-part forms pass the second part.
XLONG CCommBaseServer::SetObjName(const char* name) {
  if (xCommObjName(objName, kFallbackName, name, nullptr, nullptr)) return 1;
  return Fail("CommBaseServer::SetObjName: Unable to allocate memory");
}

XLONG CCommBaseServer::SetObjName(const char* name, XULONG number) {
  if (xCommObjName(objName, kFallbackName, name, "", &number)) return 1;
  return Fail("CommBaseServer::SetObjName: Unable to allocate memory");
}

XLONG CCommBaseServer::SetObjName(const char* first, const char* second) {
  // A null second part is passed on as "", unlike the overload with a number, which passes it
  // unchanged.
  if (xCommObjName(objName, kFallbackName, first, second ? second : "", nullptr)) return 1;
  return Fail("CommBaseServer::SetObjName: Unable to allocate memory");
}

XLONG CCommBaseServer::SetObjName(const char* first, const char* second, XULONG number) {
  if (xCommObjName(objName, kFallbackName, first, second, &number)) return 1;
  return Fail("CommBaseServer::SetObjName: Unable to allocate memory");
}

// ---- Local ----

CCommLocalServerBase::CCommLocalServerBase()
    : callback(RejectLocal), context(nullptr), argument(0), running(0) {}

// A null fn replaces the rejecting default. ExecuteCallback then returns 0 through its null check,
// so clients are still rejected.
void CCommLocalServerBase::SetCallbackFunction(TCommLocalServerCallback fn, void* ctx, XLONG arg) {
  callback = fn;
  context = ctx;
  argument = arg;
}

// A listener that is not running records a failure and returns 0 without calling the callback.
// Otherwise the callback's return decides whether the accepted client is kept.
XLONG CCommLocalServerBase::ExecuteCallback() {
  if (!running)
    return Fail(
        "CCommLocalServerBase::ExecuteCallback: running is FALSE, this object is not listening");
  return callback ? callback(this, context, argument) : 0;
}

XLONG CCommLocalServerBase::RegisterLocalServer() {
  if (!LocalServerList_Add(this))
    return Fail("CCommLocalServerBase::RegisterLocalServer:Unable to add object to list");
  return 1;
}

// Returns the list's own result and records no failure text, unlike RegisterLocalServer.
XLONG CCommLocalServerBase::UnRegisterLocalServer() { return LocalServerList_Remove(this); }

// ---- Remote ----

CCommRemoteServerBase::CCommRemoteServerBase()
    : port(0), callback(RejectRemote), context(nullptr), argument(0), running(0) {}

void CCommRemoteServerBase::SetCallbackFunction(TCommRemoteServerCallback fn, void* ctx,
                                                XLONG arg) {
  callback = fn;
  context = ctx;
  argument = arg;
}

XLONG CCommRemoteServerBase::ExecuteCallback() {
  if (!running)
    return Fail(
        "CCommRemoteServerBase::ExecuteCallback: running is FALSE, this object is not listening");
  return callback ? callback(this, context, argument) : 0;
}

XLONG CCommRemoteServerBase::RegisterRemoteServer() {
  if (!RemoteServerList_Add(this))
    return Fail("CCommRemoteServerBase::RegisterRemoteServer:Unable to add object to list");
  return 1;
}

// Returns the list's own result and records no failure text, unlike RegisterRemoteServer.
XLONG CCommRemoteServerBase::UnRegisterRemoteServer() { return RemoteServerList_Remove(this); }
