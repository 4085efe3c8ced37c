#pragma once
// The first step of a new account (window 152): the player chooses a user name and a password,
// the user process checks that the name is free, and the registration form follows. Offline the
// fixed account of play for fun is submitted at once.
#include "corvex/core/types.h"
#include "std/main/requestdialog.h"

class CNewUser : public CRequestDialog {
public:
  static constexpr XLONG WINDOW = 152;

  CNewUser();

  // 1 when the account was completed in the registration form; 0 when cancelled, a quit was
  // asked, the dialog could not be made or the form was not completed.
  XLONG Run(const TLobbyContext& context);

  char userName[101] = "";
  char password[101] = "";

private:
  // Checks the fields (online) and sends the check; back to editing when a field is wrong.
  void Submit() override;
};
