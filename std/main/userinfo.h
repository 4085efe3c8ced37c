#pragma once
// The player's details (window 160): in information mode the stored details are fetched
// ("GetUserInfo") and changes saved ("SetUserInfo"); in registration mode, the end of a new
// account, an empty form is filled and sent. Offline only the nickname, the words about the
// player, the gender, the age and the picture can be edited.
#include <memory>

#include "corvex/core/types.h"
#include "corvex/gui/dimbelow.h"
#include "std/main/lobbycontext.h"
#include "std/main/playericons.h"

class CBitmap;
class CDialog;

class CUserInfo {
public:
  static constexpr XLONG WINDOW = 160;
  static constexpr XLONG FORM_TEXTS = 12;
  // The form's text controls in the order their texts travel.
  static const XLONG FORM_CONTROLS[FORM_TEXTS];
  static constexpr XLONG COUNTRY = 169;
  static constexpr XLONG NICKNAME = 173;

  CUserInfo() = default;
  ~CUserInfo();
  CUserInfo(const CUserInfo&) = delete;
  CUserInfo& operator=(const CUserInfo&) = delete;

  // 1 when the details were saved; 0 when the player cancelled or quit, or no answer came.
  XLONG Run(const TLobbyContext& context, const char* userName, const char* password,
            XLONG registration);

  // What the caller reads after a 1.
  XLONG gender = 0;
  XLONG age = 0;
  XLONG iconIndex = 0;
  char texts[FORM_TEXTS][256] = {};
  char password[101] = "";
  XLONG countryChanged = 0;
  XLONG nicknameChanged = 0;
  // The user name, new when the player changed it.
  char userName[101] = "";

private:
  static void OnWindow(XLONG msg, XLONG window, XLONG control, XLONG value, void* data);
  XLONG SetUp();
  void ApplyLockRule();
  void ShowIcon();
  void ReadAnswer();
  void TakeUserInfo(class CKCBL& in);
  void TakeSaved(class CKCBL& in);
  // Reads the form into the fields; false (back to editing) when a required field is empty.
  bool ReadForm();
  void SendDetails();
  void Reenable();

  static void OnSecurity(XLONG msg, XLONG window, XLONG control, XLONG value, void* data);
  // Online in information mode: whether a text that says who the player is changed.
  bool IdentityChanged() const;
  // Opens the question before such a change is saved; the next state.
  XLONG AskSecurity();

  const TLobbyContext* context = nullptr;
  CDialog* window = nullptr;
  CDialog* security = nullptr;  // window 260 while it asks
  // The windows behind the form, and behind the question the form too, greyed while they stand.
  std::unique_ptr<CDimmedBelow> formDimmed, securityDimmed;
  XLONG securityAnswer = 0;     // 1 save, 2 back
  char received[FORM_TEXTS][256] = {};
  XLONG registration = 0;
  XLONG state = 0;
  XLONG turns = 0;
  TPlayerIcons icons{};
  CBitmap* sheet = nullptr;  // every player picture, 24 bits
  CBitmap* shown = nullptr;  // the picture control 183 shows
  XLONG shownGender = 0;     // the set the arrows step through
};
