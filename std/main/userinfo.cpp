/*
 * Runs the player-details window as a state machine driven by turns. Run pumps the lobby each
 * pass, takes at most one answer from the node, then acts on the state: fetching, editing, the
 * optional security question, saving and waiting, until the state reaches saved, failed or
 * cancelled. The dialog callbacks only set the state or the security answer, and the loop does the
 * work on its next pass. In information mode the received texts are kept in received, so a save
 * can tell whether identity texts changed. ReadForm copies the form into texts, gender and age,
 * and SendDetails sends them in the layout of the mode.
 */
#include "std/main/userinfo.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "corvex/comm/commnode.h"
#include "corvex/core/error.h"
#include "corvex/core/frameloop.h"
#include "corvex/core/xstring.h"
#include "corvex/gfx/bitmap.h"
#include "corvex/gui/dialog.h"
#include "corvex/gui/list.h"
#include "corvex/gui/resdata.h"
#include "std/main/clientui.h"
#include "std/main/customer.h"
#include "std/main/dialogtext.h"
#include "std/main/namepassword.h"

// Index i of texts and received belongs to control FORM_CONTROLS[i]. COUNTRY (169) is index 7 and
// NICKNAME (173) is index 10, which TakeSaved relies on.
const XLONG CUserInfo::FORM_CONTROLS[FORM_TEXTS] = {161, 162, 163, 164, 166, 167,
                                                    168, 169, 170, 171, 173, 175};

namespace {

// Run loops while the state is below SAVED, so only the last three values end it. The order of the
// values matters for that test.
enum : XLONG {
  EDITING = 0,
  FETCH = 1,
  SECURITY = 2,
  NAME_PASSWORD = 3,
  READ_FORM = 4,
  SAVE = 5,
  WAITING = 6,
  SAVED = 7,
  FAILED = 8,
  CANCELLED = 9,
};

constexpr XLONG kCustomer = 172;
constexpr XLONG kAge = 174;
constexpr XLONG kGender = 176;
constexpr XLONG kMale = 177;
constexpr XLONG kFemale = 178;
constexpr XLONG kPicture = 183;
constexpr XLONG kPictureBack = 184;
constexpr XLONG kPictureNext = 185;
constexpr XLONG kNamePassword = 186;
constexpr XLONG kOk = 101;
constexpr XLONG kCancel = 106;
constexpr XLONG kClose = 1002;
// The number of turns spent waiting for an answer before giving up, counted once per loop pass.
constexpr XLONG kGiveUp = 2000;
constexpr XLONG kSecurity = 260;
constexpr XLONG kSecurityGo = 261;
constexpr XLONG kSecurityBack = 262;

constexpr XLONG kTitle = 10500;
constexpr XLONG kPictures = 10511;
// A resource string put before the customer number. For example, number 4711 shows as that prefix
// followed by 4711.
constexpr XLONG kCustomerPrefix = 10800;

// Texts sent as a single blank when empty: the two address lines and the words about the player.
bool BlankWhenEmpty(XLONG control) { return control == 163 || control == 164 || control == 175; }

// The texts whose emptiness stops a save online, with the text that says so.
XLONG RequiredText(XLONG control) {
  // Returns the resource id of the message shown when this control is empty online, or 0 for a
  // text that may stay empty. Country (169) is among the required texts.
  switch (control) {
    case 161:
      return 10501;
    case 162:
      return 10502;
    case 166:
      return 10503;
    case 167:
      return 10504;
    case 169:
      return 10505;
    case 170:
      return 10507;
    case 171:
      return 10508;
    default:
      return 0;
  }
}

// Copies at most size - 1 bytes and always terminates the field, so a long text is cut and a null
// text gives an empty field.
void Copy(char* field, size_t size, const char* text) {
  xStrncpy(field, text ? text : "", size - 1);
  field[size - 1] = 0;
}

}  // namespace

// Each dialog is deleted before the dimmer made for it is reset, in the same order that Run and
// the security step use.
CUserInfo::~CUserInfo() {
  delete security;
  securityDimmed.reset();
  delete window;
  formDimmed.reset();
  delete shown;
  delete sheet;
}

// The dialog callback, with data pointing at the CUserInfo. It only changes fields and the state,
// and the Run loop acts on them on its next pass. Choosing a gender shows the first picture of
// that gender's set.
void CUserInfo::OnWindow(XLONG msg, XLONG, XLONG control, XLONG, void* data) {
  CUserInfo* self = static_cast<CUserInfo*>(data);
  if ((control == kMale || control == kFemale) && (msg == GUIMSG_RELEASED || msg == CS_SELECTED)) {
    self->shownGender = control == kMale ? 0 : 1;
    self->iconIndex = 0;
    self->ShowIcon();
    return;
  }
  if (msg != GUIMSG_RELEASED) return;
  switch (control) {
    case kOk:
      self->state = READ_FORM;
      break;
    case kCancel:
    case kClose:
      self->state = CANCELLED;
      break;
    case kPictureBack:
    case kPictureNext:
      // Kept among the pictures shown: past the last one the index would be saved, and the
      // other button would seem to do nothing.
      self->iconIndex = PlayerIconInRange(self->icons, self->shownGender,
                                          self->iconIndex + (control == kPictureNext ? 1 : -1));
      self->ShowIcon();
      break;
    case kNamePassword:
      self->state = NAME_PASSWORD;
      break;
    default:
      return;
  }
  // Only the handled buttons reach the click, since every other control returned earlier.
  self->context->Click();
}

// Clicks once an answer is recorded. Run reads and clears securityAnswer on its next pass, closing
// this dialog.
void CUserInfo::OnSecurity(XLONG msg, XLONG, XLONG control, XLONG, void* data) {
  if (msg != GUIMSG_RELEASED) return;
  CUserInfo* self = static_cast<CUserInfo*>(data);
  if (control == kSecurityGo) self->securityAnswer = 1;
  if (control == kSecurityBack) self->securityAnswer = 2;
  if (self->securityAnswer) self->context->Click();
}

// Returns 0 when the icon layout, the picture sheet or the window cannot be made, and Run then
// returns 0. The sheet is converted to 24-bit RGB before pictures are cut from it.
XLONG CUserInfo::SetUp() {
  if (!ReadPlayerIcons(context->res, &icons)) return 0;
  sheet = new CBitmap;
  if (!sheet || !sheet->Load(context->String(kPictures), 0) ||
      !sheet->ConvertRGB(0, 0, 24, 8, 8, 8, 16, 8, 0, 0))
    return 0;
  window = NewDialog(context->res, WINDOW, OnWindow, this);
  if (!window) return 0;
  formDimmed = std::make_unique<CDimmedBelow>(window);
  if (context->IsOffline()) {
    // Offline nobody chooses a country: one blank entry stands for none.
    const TGuiCtrl* e = window->GetGuiCtrl(COUNTRY);
    if (e && e->type == XGUI_COMBOBOX) {
      CCombobox* combo = static_cast<CCombobox*>(e->control);
      combo->Add(" ");
      combo->SetSelected(combo->Rows());
    }
    CopyControlText(window, kCustomer, "OFFLINE");
  }
  return 1;
}

// Run applies this once after SetUp. Reenable applies it again after enabling the whole window, so
// that the locked controls are switched off again.
void CUserInfo::ApplyLockRule() {
  if (registration || context->IsOffline()) EnableControl(window, kNamePassword, 0);
  if (!context->IsOffline()) return;
  for (XLONG control : {161, 162, 163, 164, 166, 167, 168, 169, 170, 171})
    EnableControl(window, control, 0);
}

// Cuts the picture for the current gender set and index out of the sheet into the picture control,
// reusing the shown bitmap.
void CUserInfo::ShowIcon() {
  if (!window) return;
  XLONG x = 0, y = 0;
  PlayerIconOrigin(icons, shownGender, iconIndex, &x, &y);
  ShowPictureCut(window->GetCtrl(kPicture), sheet, x, y, icons.width, icons.height, shown);
}

XLONG CUserInfo::Run(const TLobbyContext& lobby, const char* name, const char* pass,
                     XLONG registrationFlag) {
  context = &lobby;
  registration = registrationFlag;
  Copy(userName, sizeof(userName), name);
  Copy(password, sizeof(password), pass);
  if (!SetUp()) return 0;
  // In registration mode the form opens empty and editable, with male chosen. Otherwise it stays
  // disabled until the fetched details arrive.
  if (registration) {
    state = EDITING;
    if (CControlBase* group = window->GetCtrl(kGender)) group->SetSelected(kMale);
    ShowIcon();
  } else {
    state = FETCH;
    window->Enable(0);
  }
  ApplyLockRule();
  // Each pass first pumps the lobby and takes at most one answer, which may move the state
  // (details arrive gives EDITING, a confirmed save gives SAVED). Only then does the pass act on
  // the state.
  while (state < SAVED) {
    lobby.Turn();
    ReadAnswer();
    switch (state) {
      case FETCH:
        // If no answer comes within kGiveUp turns, the WAITING case fails the run.
        SendLobbyRequest(lobby.node, "GetUserInfo");
        turns = 0;
        state = WAITING;
        break;
      case NAME_PASSWORD:
        // Changing the name and password needs the casino's user process.
        if (!registration && !lobby.IsOffline()) {
          CNamePassword change;
          if (change.Run(lobby, userName, password)) {
            Copy(userName, sizeof(userName), change.userName);
            Copy(password, sizeof(password), change.password);
          }
        }
        state = EDITING;
        break;
      case READ_FORM:
        // A form with a required text left empty goes back to editing. An online identity change
        // first asks the security question, and anything else saves straight away.
        state = ReadForm() ? (IdentityChanged() ? AskSecurity() : SAVE) : EDITING;
        break;
      case SECURITY:
        // Waits here pass after pass until OnSecurity records an answer: 1 saves and 2 returns to
        // the form.
        if (securityAnswer) {
          delete security;
          security = nullptr;
          securityDimmed.reset();
          state = securityAnswer == 1 ? SAVE : EDITING;
          securityAnswer = 0;
        }
        break;
      case SAVE:
        // The window stays disabled while the save is in flight. If the save is refused, TakeSaved
        // enables it again through Reenable.
        window->Enable(0);
        SendDetails();
        turns = 0;
        state = WAITING;
        break;
      case WAITING:
        // This is also reached when SendDetails could not send, because SendDetails sets no state.
        // The run then ends as FAILED after kGiveUp turns.
        if (++turns >= kGiveUp) {
          ShowBoxAndWait("INFO", "Unable to get user information", 0);
          state = FAILED;
        }
        break;
      default:
        break;
    }
    if (xDoUserWantToQuit()) state = CANCELLED;
  }
  // Gone before the caller draws the windows behind again.
  delete window;
  window = nullptr;
  formDimmed.reset();
  // SAVED is the only success; FAILED and CANCELLED both give 0.
  return state == SAVED;
}

bool CUserInfo::IdentityChanged() const {
  if (registration || context->IsOffline()) return false;
  // The first eight texts say who and where the player is. An empty text travels as a blank,
  // so an empty field received stays unchanged when it is sent back so.
  const auto blank = [](const char* t) { return !t[0] || (t[0] == ' ' && !t[1]); };
  for (XLONG i = 0; i < 8; i++)
    if (xStrcmp(texts[i], received[i]) != 0 && !(blank(texts[i]) && blank(received[i])))
      return true;
  return false;
}

XLONG CUserInfo::AskSecurity() {
  security = NewDialog(context->res, kSecurity, OnSecurity, this);
  // Without the question the change is not saved, and the form stays open for editing.
  if (!security) {
    xErrorTxt("Couldn't create security code dialog");
    return EDITING;
  }
  securityDimmed = std::make_unique<CDimmedBelow>(security);
  securityAnswer = 0;
  return SECURITY;
}

// Called after the details arrive or a save is refused. It enables the window, locks again what
// ApplyLockRule locks, and returns to editing.
void CUserInfo::Reenable() {
  window->Enable(1);
  ApplyLockRule();
  state = EDITING;
}

void CUserInfo::ReadAnswer() {
  CCommNode* node = context->node;
  // Non-blocking: when nothing is waiting, this pass takes no answer.
  if (!node || !node->IsDataAvailable()) return;
  if (!node->RecvKCBLPacket()) return;
  CKCBL& in = node->RecvDocument();
  if (FindLobbyItem(in, "UserInfo")) TakeUserInfo(in);
  if (FindLobbyItem(in, "SetUserInfo")) TakeSaved(in);
  node->RecvKCBLFree();
}

// Reads the GetUserInfo answer. Strings 0 to 11 are the form's texts, then long 12 is the customer
// number, 13 the gender, 14 the age and 15 the picture index. A missing string leaves an empty
// field.
void CUserInfo::TakeUserInfo(CKCBL& in) {
  for (XLONG i = 0; i < FORM_TEXTS; i++) {
    const char* text = in.GetString(i);
    Copy(received[i], sizeof(received[i]), text);
    if (FORM_CONTROLS[i] == COUNTRY)
      ComboSelect(window, COUNTRY, received[i]);
    else
      CopyControlText(window, FORM_CONTROLS[i], received[i]);
  }
  XLONG number = 0, g = 0, a = 0, icon = 0;
  in.GetLong(12, &number);
  char line[64] = "OFFLINE";
  if (!context->IsOffline()) {
    const char* prefix = context->res ? context->res->GetResString(kCustomerPrefix) : nullptr;
    snprintf(line, sizeof(line), "%s%ld", prefix ? prefix : "", static_cast<long>(number));
  }
  CopyControlText(window, kCustomer, line);
  // Gender 1 shows female and any other value shows male, while the gender field keeps the value
  // as received.
  if (in.GetLong(13, &g)) {
    gender = g;
    shownGender = g == 1 ? 1 : 0;
    if (CControlBase* group = window->GetCtrl(kGender))
      group->SetSelected(g == 1 ? kFemale : kMale);
  }
  in.GetLong(14, &a);
  char ageText[16] = "";
  // Ages outside 2 to 99, such as 0 or 120, show as an empty field.
  if (a >= 2 && a <= 99) snprintf(ageText, sizeof(ageText), "%ld", static_cast<long>(a));
  CopyControlText(window, kAge, ageText);
  // Clamped into the shown gender's set, so that ShowIcon never cuts outside it.
  if (in.GetLong(15, &icon)) iconIndex = PlayerIconInRange(icons, shownGender, icon);
  ShowIcon();
  Reenable();
}

void CUserInfo::TakeSaved(CKCBL& in) {
  // A failure to store the customer number locally is only reported; the save still counts.
  if (FindLobbyItem(in, "Success")) {
    XULONG number = 0;
    if (in.GetULong(0, &number) && !WriteCustomerNumber(static_cast<XLONG>(number)))
      ShowBoxAndWait(context->String(kTitle), "Unable to save VEL", 0);
    if (!registration) {
      // Only in information mode, and compared against the received texts: index 7 is the country
      // and index 10 the nickname.
      countryChanged = xStrcmp(texts[7], received[7]) != 0;
      nicknameChanged = xStrcmp(texts[10], received[10]) != 0;
    }
    state = SAVED;
    return;
  }
  // A refused save shows the server's message (or a fallback text) and reopens the form.
  const char* message = FindLobbyItem(in, "Message") ? in.GetString(0) : nullptr;
  ShowMessageBox(context->String(kTitle), message ? message : "Unable to get error message", 0);
  Reenable();
}

bool CUserInfo::ReadForm() {
  for (XLONG i = 0; i < FORM_TEXTS; i++) {
    const XLONG control = FORM_CONTROLS[i];
    const char* text =
        control == COUNTRY ? ComboText(window, control) : ControlText(window, control);
    // Offline no text is required, since those texts are locked.
    if (!context->IsOffline() && RequiredText(control) && !*text) {
      ShowMessageBox(context->String(kTitle), context->String(RequiredText(control)), 0);
      return false;
    }
    if (!*text && BlankWhenEmpty(control)) text = " ";
    // A new player who names no nickname is shown by the user name.
    if (!*text && control == NICKNAME && registration) text = userName;
    Copy(texts[i], sizeof(texts[i]), text);
  }
  CControlBase* group = window->GetCtrl(kGender);
  // Gender is 0 only when male is selected. A missing gender group or a female choice gives 1.
  gender = group && group->GetSelected() == kMale ? 0 : 1;
  const char* ageText = ControlText(window, kAge);
  char* end = nullptr;
  errno = 0;
  const long value = strtol(ageText, &end, 10);
  // Leading digits count and the rest is ignored, so "25 years" gives 25. No digits, an overflow,
  // a negative value or a value past 999, such as "1000", gives 0.
  age = (errno == 0 && value >= 0 && value <= 999) ? static_cast<XLONG>(value) : 0;
  return true;
}

void CUserInfo::SendDetails() {
  CCommNode* node = context->node;
  if (!node || !node->SendInit()) return;
  // Both layouts begin with the user name, the password and the form's twelve texts.
  CKCBL& out = node->SendDocument();
  const char* t[FORM_TEXTS];
  for (XLONG i = 0; i < FORM_TEXTS; i++) t[i] = texts[i];
  // Registration adds an empty text after the twelve texts, then gender, age, picture and the
  // stored customer number (0 when none can be read). Information mode sends only gender, age and
  // picture after the texts.
  if (registration) {
    out.NewItem("SetUserInfo", KSTRING, userName, KSTRING, password, KSTRING, t[0], KSTRING, t[1],
                KSTRING, t[2], KSTRING, t[3], KSTRING, t[4], KSTRING, t[5], KSTRING, t[6], KSTRING,
                t[7], KSTRING, t[8], KSTRING, t[9], KSTRING, t[10], KSTRING, t[11], KSTRING, "",
                KLONG, gender, KLONG, age, KLONG, iconIndex, KULONG,
                static_cast<XULONG>(ReadCustomerNumber() ? customerNumber : 0), KEND);
  } else {
    out.NewItem("SetUserInfo", KSTRING, userName, KSTRING, password, KSTRING, t[0], KSTRING, t[1],
                KSTRING, t[2], KSTRING, t[3], KSTRING, t[4], KSTRING, t[5], KSTRING, t[6], KSTRING,
                t[7], KSTRING, t[8], KSTRING, t[9], KSTRING, t[10], KSTRING, t[11], KLONG, gender,
                KLONG, age, KLONG, iconIndex, KEND);
  }
  node->SendKCBLPacket();
}
