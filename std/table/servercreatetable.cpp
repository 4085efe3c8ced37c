/*
 * Runs the creation handshake as a state machine fed one slot-alloc message per Handler turn:
 * WaitStart waits for the creator's Reserve naming his own id, WaitOptions hands his OptionsAnswer
 * to the game's parser, and the next turn sends the Answer and reports done. TakeFromCreator
 * filters by packet source, so each wait step sees only the creator's messages.
 */
#include "std/table/servercreatetable.h"

#include "corvex/core/error.h"
#include "corvex/core/xstring.h"
#include "std/table/tablebase.h"
#include "std/table/tablesources.h"

bool CServerCreateTable::TakeFromCreator() {
  if (!slotAllocNode->IsDataAvailable()) return false;
  if (!slotAllocNode->RecvKCBLPacket()) return false;
  const XULONG sender = senders ? senders->UserOf(slotAllocNode->GetPacketSource()) : 0;
  // Leaves the packet received for the caller, who must free it; an unknown sender maps to 0 and
  // never matches, even while creatorId is 0.
  if (sender != 0 && sender == creatorId) return true;
  // Nobody else has a say before the table starts.
  slotAllocNode->RecvKCBLFree();
  return false;
}

XLONG CServerCreateTable::WaitStart() {
  if (!TakeFromCreator()) return 1;
  CKCBL& doc = slotAllocNode->RecvDocument();
  if (xTableHasItem(doc, "Reserve")) {
    XLONG id = 0;
    if (!doc.GetItem("Id", KLONG, &id, KEND)) {
      slotAllocNode->RecvKCBLFree();
      return xErrorTxt("CServerCreateTable::WaitStart: GetItem 'Id' failed");
    }
    // The creator speaks for himself only.
    if (static_cast<XULONG>(id) == creatorId) state = WAIT_OPTIONS;
  }
  slotAllocNode->RecvKCBLFree();
  return 1;
}

XLONG CServerCreateTable::WaitOptions() {
  if (!TakeFromCreator()) return 1;
  CKCBL& doc = slotAllocNode->RecvDocument();
  if (!xTableHasItem(doc, "OptionsAnswer")) {
    slotAllocNode->RecvKCBLFree();
    return 1;
  }
  XLONG count = 0;
  XLONG ok = doc.GetLong(0, &count) && count >= 0 && count <= MAX_CONTROLS;
  if (!ok) {
    slotAllocNode->RecvKCBLFree();
    return xErrorTxt("CServerCreateTable::WaitOptions: Couldn't get number of cntrls");
  }
  if (!optionsParser) {
    slotAllocNode->RecvKCBLFree();
    return xErrorTxt("CServerCreateTable::WaitOptions: OptionsParser function not set");
  }
  XLONG refuse = 0;
  // The parser reads from the node, so the document is freed only after it; on failure the state
  // stays WAIT_OPTIONS.
  ok = optionsParser(slotAllocNode, count, refuse, parserContext);
  slotAllocNode->RecvKCBLFree();
  if (!ok) return xErrorTxt("CServerCreateTable::WaitOptions: Error parsing options");
  state = refuse ? SEND_REFUSED : SEND_OK;
  return 1;
}

XLONG CServerCreateTable::SendOk(XLONG answer) {
  if (!slotAllocNode->SendInit())
    return xErrorTxt("CServerCreateTable::SendOk: Couldn't init send of reserve");
  CKCBL& doc = slotAllocNode->SendDocument();
  const char* failed = nullptr;
  if (!doc.NewItem("Options", KEND))
    failed = "CServerCreateTable::SendOk: NewItem 'Options' failed";
  else if (!doc.NewItem("Answer", KLONG, answer, KEND))
    failed = "CServerCreateTable::SendOk: NewItem 'Answer' failed";
  // The packet is sent even when a NewItem failed; that failure is then reported instead of the
  // send's result.
  const XLONG sent = slotAllocNode->SendKCBLPacket();
  if (failed) return xErrorTxt(failed);
  return sent;
}

XLONG CServerCreateTable::Handler(XLONG& done) {
  done = 0;
  if (!slotAllocNode) return xErrorTxt("CServerCreateTable::Handler: no node");
  switch (state) {
    case WAIT_START:
      if (!WaitStart()) return xErrorTxt("CServerCreateTable::Handler: WaitStart failed");
      return 1;
    case WAIT_OPTIONS:
      if (!WaitOptions()) return xErrorTxt("CServerCreateTable::Handler: WaitOptions failed");
      return 1;
    case SEND_OK:
    case SEND_REFUSED: {
      accepted = state == SEND_OK ? 1 : 0;
      // Reset before sending, so a failed send is not retried and the handshake starts over.
      // Example: Reserve, then OptionsAnswer with refuse 0, then this turn sends Answer 1 and sets
      // done.
      state = WAIT_START;
      if (!SendOk(accepted)) return xErrorTxt("CServerCreateTable::Handler: SendOK failed");
      done = 1;
      return 1;
    }
    default:
      state = WAIT_START;
      return 1;
  }
}

XLONG CServerCreateTable::NextControl(CKCBL& doc, XLONG& id, XLONG& value) {
  while (doc.NextItem(0)) {
    const char* keyword = doc.GetKeyword();
    if (keyword && xStricmp(keyword, "Cntrl") == 0)
      return doc.GetLong(0, &id) && doc.GetLong(1, &value);
  }
  return 0;
}
