/*
 * Holds test doubles for both ends of a table. CNullClientGame loads an optional table script,
 * builds the panel with the chosen dialogs and selects the third chip. It sends one private
 * "NullBet" per round and marks only the local user's seat as playing when the table resets.
 * CScriptedServer opens five server nodes named after the game code and table and sends the text
 * packets a test scripts. Poll logs every packet arriving on any node, and Received filters that
 * log by node. The time-difference server exists only after StartTimeDiff.
 */
#include "std/table/testing/client_harness.h"

#include "std/table/clientcreatetable.h"
#include "std/table/tablepanel.h"

XLONG CNullClientGame::ClientInit() {
  if (!optionsFile.empty()) GetTableCreator()->SetOptionsFileName(optionsFile.c_str());
  // Without a script nothing is loaded and initialisation succeeds, for tests that need no panel.
  if (tableScript.empty()) return 1;
  tableRes = std::make_unique<CResData>();
  if (!tableRes->Load(tableScript.c_str()) || !GetPanel()->Init(this, tableRes.get(), nullptr, panelDialogs.data(),
                          static_cast<XLONG>(panelDialogs.size())) ||
      !ClientInitScroll())
    return 0;
  GetPanel()->SetChipValues(1, 5, 25, 100, 500);
  // With these values, selecting chip 3 tells the table a chip value of 25.
  GetPanel()->SelectChip(3);
  return UpdateMusic();
}

XLONG CNullClientGame::ClientExit() {
  ClientExitScroll();
  return 1;
}

XLONG CNullClientGame::ZeroTable() {
  zeroTables++;
  for (XLONG i = 0; i < seats; i++) {
    CPlayerConnection* c = Seat(i);
    // A seat plays only when it is occupied (nonzero id) by this client's own user.
    c->playing = c->userId && c->userId == GetUserId() ? 1 : 0;
  }
  return 1;
}

XLONG CNullClientGame::HandleBet() {
  const XLONG seat = GetMySlot();
  // With no bet, a bet already sent, or no seat, there is nothing to send, and this counts as
  // success.
  if (betAmount <= 0 || IsBetSent() || seat < 0) return 1;
  CCommNode* node = GetTableNode();
  if (!node->SendInit()) return 0;
  CKCBL& doc = node->SendDocument();
  const XLONG ok = SendEnterPrivatePlayerData(&doc, "NullBet", GetUserId(), seat) &&
                   doc.NewItem("Bet", KDOUBLE, betAmount, KEND) && SendExitPlayerData(&doc);
  // The flag is set even when building the document failed, so no second attempt is made this
  // round.
  SetBetSent(1);
  return node->SendKCBLPacket() && ok;
}

CScriptedServer::CScriptedServer(const char* gameCode, XULONG table, XULONG id)
    : code(gameCode), tableId(table), user(id) {
  static const char* const kSuffixes[NUM_NODES] = {":playerNode", "", ":slotStatusNode",
                                                   ":slotAllocNode", ""};
  for (int i = 0; i < NUM_NODES; i++) {
    nodes[i] = std::make_unique<CCommNode>();
    CCommNode& n = *nodes[i];
    // Only the reconnect node carries the user's id; the other nodes get 0.
    n.SetId(i == RECONNECT ? user : 0);
    n.SetName(code.c_str(), kSuffixes[i], tableId, 0, 0);
    n.SetObjName(code.c_str(), "Server");
    n.InitCommNode(CNODE_SERVER);
  }
}

CScriptedServer::~CScriptedServer() = default;

XLONG CScriptedServer::Send(TNode which, const std::string& text) {
  CCommNode& n = *nodes[which];
  return n.SendInit() && n.SendPacket(text.data(), static_cast<XULONG>(text.size()));
}

void CScriptedServer::Poll() {
  for (int i = 0; i < NUM_NODES; i++) {
    CCommNode& n = *nodes[i];
    XUBYTE* data = nullptr;
    XULONG size = 0;
    while (n.NumRecvQuePackets() > 0 && n.RecvPacket(data, size)) {
      received.emplace_back(static_cast<TNode>(i),
                            std::string(reinterpret_cast<char*>(data), size));
      // The payload is copied into a string before its buffer is deleted and the queue entry
      // released.
      delete[] data;
      n.RecvFree();
    }
  }
  // The time-difference handler runs on each poll only until its client is done.
  if (timeDiff && !timeDiff->IsClientDone()) timeDiff->Handler();
}

std::vector<std::string> CScriptedServer::Received(TNode which) const {
  std::vector<std::string> texts;
  for (const auto& [node, text] : received)
    if (node == which) texts.push_back(text);
  return texts;
}

XLONG CScriptedServer::StartTimeDiff() {
  timeDiff = std::make_unique<CTimeDiffServer>();
  timeDiff->SetId(user);
  timeDiff->SetName(code.c_str(), ":timeDiff", tableId, 0, 0);
  timeDiff->SetObjName(code.c_str(), "Server");
  return timeDiff->Init(0);
}

XLONG CScriptedServer::AnswerTimeDiff() {
  return StartTimeDiff() &&
         Send(SLOT_ALLOC, "RequestTimeDiffAnswer\nId = " + std::to_string(user) + "\nAnswer = 1\n");
}

XLONG CScriptedServer::AnswerReconnect(const std::vector<std::string>& replay, bool hello) {
  XLONG ok =
      Send(SLOT_ALLOC, "RequestReconnectAnswer\nId = " + std::to_string(user) + "\nAnswer = 1\n");
  // Send is evaluated before `ok`, so a failed send does not stop the later replay packets.
  for (const std::string& text : replay) ok = Send(RECONNECT, text) && ok;
  if (hello) ok = Send(TABLE, "Hello\nId = " + std::to_string(user) + "\n") && ok;
  // "ReconnectEnd" is always sent last, whatever failed before it.
  return Send(RECONNECT, "ReconnectEnd\n") && ok;
}
