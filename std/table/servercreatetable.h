#pragma once
// The server side of a table's creation: waits for the creator's "Reserve", hands his chosen
// control values ("OptionsAnswer") to the game's options parser and answers "Options" on the
// slot-alloc node. Only the creator's own client is heard.
#include "corvex/comm/commnode.h"
#include "corvex/core/types.h"

class CTableSenderMap;

// The game's reader of the "OptionsAnswer" message, positioned on that item: `count` controls
// follow as "Cntrl" items (id, value). Sets `refuse` non-zero to refuse the options; 0 on a
// message it cannot read.
typedef XLONG (*TOptionsParser)(CCommNode* node, XLONG count, XLONG& refuse, void* context);

class CServerCreateTable {
public:
  enum : XLONG { WAIT_START = 0, WAIT_OPTIONS = 2, SEND_OK = 3, SEND_REFUSED = 4 };
  // More controls than this in one answer cannot be the game's dialog.
  static constexpr XLONG MAX_CONTROLS = 1000;

  void SetNode(CCommNode* node) { slotAllocNode = node; }
  void SetCreatorId(XULONG id) { creatorId = id; }
  void SetSenderMap(CTableSenderMap* map) { senders = map; }
  void SetOptionsParser(void* context, TOptionsParser parser) {
    parserContext = context;
    optionsParser = parser;
  }
  void FreeOptions() {}
  XLONG GetState() const { return state; }
  // Whether the options were accepted, once `done` was reported.
  XLONG Accepted() const { return accepted; }

  // One turn; `done` 1 when the answer went out. 0 on a failure (the text says which).
  XLONG Handler(XLONG& done);

  // Reads the next "Cntrl" item after the cursor of `doc`: its control id and value.
  static XLONG NextControl(CKCBL& doc, XLONG& id, XLONG& value);

private:
  XLONG WaitStart();
  XLONG WaitOptions();
  XLONG SendOk(XLONG answer);
  // Takes the next slot-alloc message when it comes from the creator; 1 with it received.
  bool TakeFromCreator();

  CCommNode* slotAllocNode = nullptr;
  XLONG state = WAIT_START;
  XULONG creatorId = 0;
  CTableSenderMap* senders = nullptr;
  void* parserContext = nullptr;
  TOptionsParser optionsParser = nullptr;
  XLONG accepted = 0;
};
