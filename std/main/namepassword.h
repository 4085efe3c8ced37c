#pragma once
// The change of the player's user name, password or both (window 180), from the details dialog
// online: the present pair must be typed again; new fields left empty keep the present ones.
#include "corvex/core/types.h"
#include "std/main/lobbycontext.h"

class CDialog;

class CNamePassword {
public:
  static constexpr XLONG WINDOW = 180;

  CNamePassword() = default;
  ~CNamePassword();
  CNamePassword(const CNamePassword&) = delete;
  CNamePassword& operator=(const CNamePassword&) = delete;

  // 1 when the user process accepted the change (then `userName` and `password` hold the new
  // pair); 0 when the player cancelled or quit, or the dialog could not be made.
  XLONG Run(const TLobbyContext& context, const char* currentName, const char* currentPassword);

  char userName[101] = "";
  char password[101] = "";

private:
  static void OnWindow(XLONG msg, XLONG window, XLONG control, XLONG value, void* data);
  // Checks the fields and sends the change; back to editing when a field is wrong.
  void Submit();
  void ReadAnswer();
  void Refuse(XLONG title, const char* text);

  const TLobbyContext* context = nullptr;
  CDialog* window = nullptr;
  char currentName[101] = "";
  char currentPassword[101] = "";
  XLONG state = 0;
  XLONG turns = 0;
};
