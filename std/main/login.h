#pragma once
// The login: asks for the user name and password in window 140 (offline the fixed account is
// filled in by itself), sends them with this computer's address, customer number and description
// on the lobby node, and keeps what the answer says about the player for the rest of the run.
// Offline, an account that does not exist yet is made through the new-player dialog.
#include "corvex/core/types.h"
#include "std/main/lobbycontext.h"
#include "std/main/machineinfo.h"

class CDialog;

class Login {
public:
  static constexpr XLONG WINDOW = 140;
  static constexpr XLONG TEXT_LENGTH = 100;
  // The account of play for fun.
  static constexpr char OFFLINE_USER[] = "quillon";
  static constexpr char OFFLINE_PASSWORD[] = "moltrane";

  Login() = default;
  ~Login();
  Login(const Login&) = delete;
  Login& operator=(const Login&) = delete;

  // 1 when the player is logged in, 0 when the login was abandoned.
  XLONG Run(const TLobbyContext& context);

  char userName[TEXT_LENGTH + 1] = "";
  char password[TEXT_LENGTH + 1] = "";
  XLONG userId = 0;
  XDOUBLE balance = 0;
  char displayName[TEXT_LENGTH + 1] = "";
  char secondName[TEXT_LENGTH + 1] = "";
  XLONG gender = 0;
  XLONG iconIndex = 0;
  XLONG reconnectData = 0;
  char tickerText[1001] = "";

private:
  static void OnWindow(XLONG msg, XLONG window, XLONG control, XLONG value, void* data);
  void ReadAnswer();
  // Takes the values of "Success"; false when one is missing.
  bool TakeSuccess(class CKCBL& answer);
  void Step();
  void Send();
  void Refuse(const char* text);

  const TLobbyContext* context = nullptr;
  CDialog* window = nullptr;
  XLONG state = 0;
  XLONG turns = 0;
  TMachineInfo machine{};
};
