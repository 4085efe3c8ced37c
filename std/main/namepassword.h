#pragma once
// The change of the player's user name, password or both (window 180), from the details dialog
// online: the present pair must be typed again; new fields left empty keep the present ones.
#include "corvex/core/types.h"
#include "std/main/requestdialog.h"

class CNamePassword : public CRequestDialog {
public:
  static constexpr XLONG WINDOW = 180;

  CNamePassword();

  // 1 when the user process accepted the change (then `userName` and `password` hold the new
  // pair); 0 when the player cancelled or quit, or the dialog could not be made.
  XLONG Run(const TLobbyContext& context, const char* currentName, const char* currentPassword);

  char userName[101] = "";
  char password[101] = "";

private:
  // Checks the fields and sends the change; back to editing when a field is wrong.
  void Submit() override;
  void Refuse(XLONG title, const char* text);

  char currentName[101] = "";
  char currentPassword[101] = "";
};
