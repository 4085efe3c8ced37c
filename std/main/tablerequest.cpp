/*
 * Sends the table requests on the lobby node and reads their answers. Init must come before any
 * request. Each request records the table id it named, and ReadAnswer later sets the answer flag
 * that the window reads through AnswerFlag.
 */
#include "std/main/tablerequest.h"

#include <cstdio>

#include "corvex/comm/commnode.h"
#include "corvex/core/error.h"
#include "corvex/core/xstring.h"
#include "std/main/clientui.h"
#include "std/main/lobbycontext.h"

XLONG CTableRequest::Init(XULONG base, CCommNode* lobbyNode) {
  baseTableId = base;
  node = lobbyNode;
  return 1;
}

void CTableRequest::Exit() {
  tableId = 0;
  answer = 0;
  baseTableId = 0;
  node = nullptr;
}

XLONG CTableRequest::CreateTable(XLONG table) { return Send("CreateTable", table, nullptr); }
XLONG CTableRequest::JoinTable(XLONG table) { return Send("JoinTable", table, nullptr); }

XLONG CTableRequest::RequestJoin(XLONG table, const char* text) {
  char kept[REQUEST_TEXT + 1];
  // xStrncpy copies at most REQUEST_TEXT characters; the NUL written at REQUEST_TEXT ends a text
  // of that length.
  xStrncpy(kept, text ? text : "", REQUEST_TEXT);
  kept[REQUEST_TEXT] = 0;
  return Send("RequestJoin", table, kept);
}

XLONG CTableRequest::Send(const char* request, XLONG table, const char* text) {
  // OR rather than add: with base 4096, table 3 gives 4099, the same as adding, because the base's
  // low bits are clear.
  tableId = baseTableId | static_cast<XULONG>(table);
  XLONG ok = node && node->SendInit();
  if (ok) {
    CKCBL& out = node->SendDocument();
    ok = out.NewItem(request, KEND) &&
         (text ? out.NewItem("TableId", KLONG, static_cast<XLONG>(tableId), KSTRING, text, KEND)
               : out.NewItem("TableId", KLONG, static_cast<XLONG>(tableId), KEND));
    // The packet is sent even when building it failed; ok is 1 only when both succeeded.
    ok = node->SendKCBLPacket() && ok;
  }
  if (!ok) dprintf("Unable to send KCBL packet on node\n");
  return ok;
}

XLONG CTableRequest::ReadAnswer(CKCBL& doc, const char* item, XLONG* arrived) {
  *arrived = 0;
  // An absent item is not an error: the call returns 1 with arrived 0 and leaves the answer flag
  // as it was.
  if (!FindLobbyItem(doc, item)) return 1;
  *arrived = 1;
  XLONG value = 0;
  if (!FindLobbyItem(doc, "Answer") || !doc.GetLong(0, &value))
    return xErrorTxt("Couldn't get answer");
  answer = value != 0;
  if (!value) {
    char message[256] = "";
    const char* text = FindLobbyItem(doc, "Message") ? doc.GetString(0) : nullptr;
    snprintf(message, sizeof(message), "%s", text ? text : "");
    // Only a refused create shows a box; for other refusals the caller decides.
    if (xStrcmp(item, "ProcessCreated") == 0) ShowMessageBox("Create Table Failed!", message, 0);
  }
  return 1;
}
