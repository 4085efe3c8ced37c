#pragma once
// After a crash online: the game the player left unfinished. The lobby asks the user process
// for it, shows what is still on that table and lets the player return to it or give it up; a
// modal loop on the lobby node that tells the lobby which way it went.
#include "corvex/core/types.h"
#include "std/main/lobbycontext.h"

class CDialog;
class CGamesList;
class CKCBL;

class CReconnectInfo {
public:
  static constexpr XLONG WINDOW = 190;
  static constexpr XLONG RESTORE = 191;
  static constexpr XLONG GIVE_UP = 192;
  static constexpr XLONG TEXT = 193;
  static constexpr XLONG LEAVE = 106;
  static constexpr XLONG CLOSE = 1002;
  // Turns a choice waits for its answer before the dialog is offered again.
  static constexpr XLONG WAIT_LIMIT = 2000;

  CReconnectInfo() = default;
  ~CReconnectInfo();
  CReconnectInfo(const CReconnectInfo&) = delete;
  CReconnectInfo& operator=(const CReconnectInfo&) = delete;

  // 1 when the stored game was given up or a table was made for the return (read Restored,
  // GameId and NewTableId then); 0 when the player left, the server refused or the dialog could
  // not be shown.
  XLONG Run(const TLobbyContext& context, CGamesList* games);

  XLONG Restored() const { return restored; }
  // The game id in whole thousands once the dialog was shown.
  XLONG GameId() const { return gameId; }
  XLONG NewTableId() const { return newTableId; }
  double Amount() const { return amount; }
  CDialog* Dialog() { return dialog; }

private:
  static void OnDialog(XLONG msg, XLONG window, XLONG control, XLONG value, void* data);
  void ReadAnswers();
  void Refused(CKCBL& doc, XLONG shortMessage);
  XLONG ShowDialog();

  const TLobbyContext* context = nullptr;
  CGamesList* games = nullptr;
  CDialog* dialog = nullptr;
  XLONG restored = 0;
  XLONG gameId = 0;
  XLONG newTableId = 0;
  double amount = 0;
  XLONG counter = 0;
  XLONG step = 0;
};
