// What the main object does beside its states: the lobby node's answers, the balance, the
// server's raw packets and the two message boxes.
#include <cstdio>

#include "corvex/comm/commclient.h"
#include "corvex/comm/commnode.h"
#include "corvex/comm/packet.h"
#include "corvex/gui/dialog.h"
#include "std/main/clientdialogs.h"
#include "std/main/dialogtext.h"
#include "std/main/login.h"
#include "std/main/mainclient.h"

namespace {

// The link's receive hook reaches the one main object.
XLONG RawPacketHook(SXPacket* packet, SXPacketCNode*, XLONG& keep) {
  XULONG size = 0;
  // A missing object or an unreadable size keeps the packet; the hook returns 1 in every case.
  if (!mainClient || !packet || !packet->GetPacketSize(size)) return 1;
  XLONG k = 1;
  mainClient->OnRawPacket(reinterpret_cast<const XUBYTE*>(packet), size, &k);
  keep = k;
  return 1;
}

}  // namespace

void MainClient::PumpLobbyNode() {
  if (!lobbyNode || !lobbyNode->IsDataAvailable()) return;
  // Each call takes at most one packet; a failed receive shows an error box and reads nothing.
  if (!lobbyNode->RecvKCBLPacket()) {
    ShowMessage("Mainclient Communication Error", "Unable to recv KCBL Packet on InfoNode", 0);
    return;
  }
  TakeLobbyAnswer(lobbyNode->RecvDocument());
  // The packet is freed only after TakeLobbyAnswer has read it.
  lobbyNode->RecvKCBLFree();
}

void MainClient::TakeLobbyAnswer(CKCBL& in) {
  // Reading restarts at the document's start, so one packet can carry both a balance and a player
  // record.
  in.RestartMode(1);
  double cash = 0;
  if (login && TakeBalanceCheck(in, &cash)) {
    login->balance = cash;
    ShowBalance();
  }
  if (FindLobbyItem(in, "PlayerInfo")) {
    XLONG gender = 0, icon = 0, age = 0;
    const char* name = in.GetString(2);
    const char* location = in.GetString(4);
    const char* text = in.GetString(5);
    // The record is replaced only when all six fields read; otherwise the previous one stays.
    if (in.GetLong(0, &gender) && in.GetLong(1, &icon) && name && in.GetLong(3, &age) && location &&
        text) {
      playerInfo.gender = gender;
      playerInfo.iconIndex = icon;
      // Texts are cut to fit the fields: at most 29 characters for the name and location, and 255
      // for the free text.
      snprintf(playerInfo.name, sizeof(playerInfo.name), "%s", name);
      playerInfo.age = age;
      snprintf(playerInfo.location, sizeof(playerInfo.location), "%s", location);
      snprintf(playerInfo.freeText, sizeof(playerInfo.freeText), "%s", text);
      if (state == 12) ShowInfodeskDetails();
    }
  }
}

void MainClient::SendBalanceCheck() { SendLobbyRequest(lobbyNode, "BalanceCheck"); }

void MainClient::ShowBalance() {
  if (!lobbyWindow) return;
  char balance[32];
  // For example, 12.5 reads "$12.50" and 3 reads "$ 3.00"; without a login the header shows "FOR
  // FUN" and "$ 0.00".
  snprintf(balance, sizeof(balance), "$%5.2f", login ? login->balance : 0.0);
  CopyControlText(lobbyWindow, NAME, login ? login->displayName : "FOR FUN");
  if (lobbyWindow->GetTextBufferSize(BALANCE) >= 10) CopyControlText(lobbyWindow, BALANCE, balance);
}

XLONG MainClient::OnRawPacket(const XUBYTE* packet, XULONG size, XLONG* keep) {
  *keep = 1;
  // Byte 4 of the header holds the packet type; any packet of another type stays with the link.
  if (!packet || size < SXPacket::HEADER_SIZE || packet[4] != PACKET_TYPE_RAW) return 1;
  const XUBYTE* payload = packet + SXPacket::HEADER_SIZE;
  switch (ReadRawPayload(payload, size - SXPacket::HEADER_SIZE, serverMessage)) {
    case RAW_PING:
      // A ping is answered with the five bytes of "Ping", its terminating zero included, and the
      // packet is consumed.
      if (link) link->SendRawData("Ping", 5);
      *keep = 0;
      break;
    case RAW_MSG:
      *keep = 0;
      break;
    default:
      break;
  }
  return 1;
}

void MainClient::AttachRawHook() {
  if (link) link->SetPacketCallbackRecv(RawPacketHook);
}

XLONG MainClient::ShowMessage(const char* title, const char* text, XULONG kind) {
  return clientDialogs ? clientDialogs->ShowMessageBox(title, text, kind) : 0;
}

XLONG MainClient::ShowServerMessage(const char* title, const char* text, XULONG kind) {
  return clientDialogs ? clientDialogs->ShowServerMessage(title, text, kind) : 0;
}

// The pending flag clears only when the box reports success, so a failed show is tried again on
// the next timer call.
void MainClient::TimerHandler(XULONG) {
  // The boxes' close buttons are handled by their holder before each frame is drawn.
  if (serverMessage && serverMessage->pending &&
      ShowServerMessage(serverMessage->title, serverMessage->text, serverMessage->kind))
    serverMessage->pending = 0;
}
