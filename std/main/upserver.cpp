// The offline user process's life, its polling and what its handlers share: the answer packets
// and the database error answer.
#include "std/main/upserver.h"

#include <cstring>
#include <string>

#include "corvex/comm/commnode.h"
#include "corvex/core/db/dbconn.h"
#include "corvex/core/error.h"
#include "corvex/core/memory.h"
#include "std/main/upserver_internal.h"

// At most size - 1 bytes are copied and the field is always ended; for example, size 21 and a
// 30-character text keep the first 20. A size of 0 returns false without writing.
bool upserver::CopyValue(CKCBL& doc, XLONG i, char* field, size_t size) {
  const char* text = doc.GetString(i);
  if (!text || size == 0) return false;
  const size_t n = strnlen(text, size - 1);
  memcpy(field, text, n);
  field[n] = 0;
  return true;
}

// The record starts all zero; the node and database are made later by Init.
CUPServer::CUPServer() {
  user = new obdbUser;
  memset(user, 0, sizeof(*user));
}

CUPServer::~CUPServer() {
  if (user) {
    // The record may have held a password in the clear for a moment.
    memset(user, 0, sizeof(*user));
    delete user;
  }
  if (node) {
    node->ExitCommNode();
    delete node;
  }
  if (database) {
    database->Exit();
    delete database;
  }
}

// Returns 0 at the first failing step and leaves the objects already made for the destructor to
// close and delete.
XLONG CUPServer::Init(XULONG, XULONG id) {
  nodeId = id;
  node = new CCommNode;
  if (!node) return 0;
  // The node log, when switched on, masks the account requests' values and is created 0600.
  node->SetLogFileName("UserProc.LOG");
  node->SetLog(0);
  node->SetId(nodeId);
  if (!node->SetName("InfoNode") || !node->SetObjName("UserProcessInfoNode")) return 0;
  if (!node->InitCommNode(CNODE_SERVER)) return 0;
  node->RecvDocument().RestartMode(0);
  database = new CDBConn;
  if (!database || !database->Init()) return 0;
  // The file database ignores all four texts: it needs no account of its own.
  return database->Connect("", "", "", "UserProcess") > 0 ? 1 : 0;
}

// The state picks the handler set, and the received document is freed after handling either way; a
// failed receive still returns 1.
XLONG CUPServer::Poll() {
  if (!node || !node->IsDataAvailable()) return 1;
  if (!node->RecvKCBLPacket()) {
    dprintf("UserProcess-->Unable to receive KCBL packet, This is an unstable state!\n");
    return 1;
  }
  CKCBL& in = node->RecvDocument();
  if (state == 0)
    NodeProcessingPreLogin(in);
  else
    NodeProcessingPostLogin(in);
  node->RecvKCBLFree();
  return 1;
}

XLONG CUPServer::HasRequest() const { return node && node->IsDataAvailable(); }

void CUPServer::SetNodeLog(XLONG on) {
  if (node) node->SetLog(on);
}

XLONG CUPServer::Disconnect() {
  if (database) database->Disconnect();
  return 1;
}

// Handlers build into node->SendDocument only after this returns 1, and EndAnswer then sends it.
XLONG CUPServer::BeginAnswer(const char* failText) {
  if (node->SendInit()) return 1;
  if (failText) xErrorTxt(failText);
  return 0;
}

void CUPServer::EndAnswer(const char* failText) {
  if (!node->SendKCBLPacket()) xErrorTxt(failText);
}

// The text is copied before XFREE because it lives in the freed record. Printing is bounded by
// strnlen to the buffer even if it holds no NUL. Only the first error goes into the answer; the
// rest are only logged and freed, and with none pending the answer gets nothing.
void CUPServer::AddDatabaseError(CKCBL& out, const char* context) {
  obdbError* e = database->GetLastDBError();
  if (!e) return;
  const int n = static_cast<int>(strnlen(e->text, sizeof(e->text)));
  xErrorf("%s: Unable to make db call:%.*s", context, n, e->text);
  std::string text(e->text, static_cast<size_t>(n));
  XFREE(e);
  if (!out.NewItem("Message", KSTRING, text.c_str(), KEND)) {
    xErrorTxt("SendError : Node->sendKCBL.NewItem failed.");
    return;
  }
  while ((e = database->GetLastDBError())) {
    xErrorf("%s: Unable to make db call:%.*s", context,
            static_cast<int>(strnlen(e->text, sizeof(e->text))), e->text);
    XFREE(e);
  }
}

void CUPServer::AddOutcome(CKCBL& out, const char* message) {
  if (message)
    out.NewItem("Message", KSTRING, message, KEND);
  else
    out.NewItem("Success", KEND);
}

// Frees every queued error without logging it.
void CUPServer::DropDatabaseErrors() {
  while (obdbError* e = database->GetLastDBError()) XFREE(e);
}

namespace {

// A text field of the user record: where it lies and how many bytes it has.
struct TUserText {
  size_t offset;
  size_t size;
};
#define USER_TEXT(field) \
  { offsetof(obdbUser, field), sizeof(obdbUser::field) }
// Entry n is where value n of a "SetUserInfo" goes, so this order must match the request's value
// order.
const TUserText kUserTexts[upserver::USER_TEXTS] = {
    USER_TEXT(userName), USER_TEXT(password), USER_TEXT(textA), USER_TEXT(textB),
    USER_TEXT(textC),    USER_TEXT(textD),    USER_TEXT(textE), USER_TEXT(textF),
    USER_TEXT(textG),    USER_TEXT(textH),    USER_TEXT(textI), USER_TEXT(textJ),
    USER_TEXT(nickName), USER_TEXT(textM)};
#undef USER_TEXT

char* Field(obdbUser* user, const TUserText& t) { return reinterpret_cast<char*>(user) + t.offset; }

}  // namespace

// Stops at the first missing value; if value 5 is missing, fields 0 to 4 are written, 5 is
// returned, and the later fields keep their old contents.
XLONG upserver::ReadUserTexts(CKCBL& doc, obdbUser* user) {
  XLONG n = 0;
  while (n < USER_TEXTS && CopyValue(doc, n, Field(user, kUserTexts[n]), kUserTexts[n].size)) n++;
  return n;
}

void upserver::TerminateUser(obdbUser* user) {
  // Writes a NUL into the last byte of each of the fourteen fields, so a full-length text loses
  // one character but no text runs past its field.
  for (const TUserText& t : kUserTexts) Field(user, t)[t.size - 1] = 0;
}
