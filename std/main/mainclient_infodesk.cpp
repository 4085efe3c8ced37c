// The infodesk (window 3100): a page of the players in the chat, and the details of the one
// chosen, asked of the user process.
#include <cstdio>

#include "corvex/core/globals.h"
#include "corvex/core/llist.h"
#include "corvex/gfx/bitmap.h"
#include "corvex/gui/button.h"
#include "corvex/gui/dialog.h"
#include "corvex/gui/resdata.h"
#include "corvex/gui/static.h"
#include "std/main/chatclient.h"
#include "std/main/dialogtext.h"
#include "std/main/infodesk.h"
#include "std/main/login.h"
#include "std/main/mainclient.h"
#include "std/main/tableplayers.h"

namespace {

// Line 0 of the infodesk: three texts and the button; the other lines are copies moved down.
constexpr XLONG kLineParts[4] = {3111, 3112, 3113, MainClient::INFODESK_LINE_BUTTON};
constexpr XLONG kLineText = 40;
constexpr XLONG kIcon = 3105;
constexpr XLONG kName = 3106;
constexpr XLONG kAge = 3107;
constexpr XLONG kLocation = 3108;
constexpr XLONG kFreeText = 3109;

}  // namespace

XLONG MainClient::OpenInfodesk() {
  ShowLobby(0);
  infodesk = NewDialog(res, INFODESK, DialogCallback, this);
  // On any failure everything made so far is undone: the copies are freed while the window still
  // exists, because FreeInfodeskLines removes them from it, then the window is deleted and the
  // lobby returns to state 10.
  if (!infodesk || !CreateInfodeskLines()) {
    FreeInfodeskLines();
    delete infodesk;
    infodesk = nullptr;
    ShowBoxAndWait("Error creating infodesk window", "Resource data is missing!", 0);
    ShowLobby(1);
    return 10;
  }
  ListInfodeskUsers();
  infodeskPage = 1;
  // The details start with the player's own record; TakeLobbyAnswer shows the answer while the
  // state is 12.
  SendLobbyRequest(lobbyNode, "GetPlayerInfo", KSTRING, login ? login->displayName : "");
  return 12;
}

void MainClient::ListInfodeskUsers() {
  if (chat) {
    // Online, the list comes back through the chat client's user list, which UpdateInfodesk reads.
    chat->SendLine("/users", 1);
  } else {
    // Offline there is no chat: the player alone is in the lobby.
    localUser = LocalUserEntry(login ? login->displayName : "", login ? login->secondName : "",
                               "Lobby");
    // The list holds a pointer into localUser, so localUser must keep its text while the list is
    // in use.
    chatUsers.assign(1, localUser.c_str());
  }
  // Forces the next UpdateInfodesk to refill the lines even when no list changed.
  infodeskChanged = 1;
}

XLONG MainClient::CloseInfodesk() {
  FreeInfodeskLines();
  delete infodesk;
  infodesk = nullptr;
  ShowLobby(1);
  return 10;
}

XLONG MainClient::CreateInfodeskLines() {
  CControlBase* model[4];
  for (XLONG part = 0; part < 4; part++) {
    model[part] = infodesk->GetCtrl(kLineParts[part]);
    if (!model[part]) return 0;
  }
  // The names: a long one ends in dots rather than reading as a shorter one; the further lines
  // take this from the model.
  CFont* small = res ? res->GetFont("small") : nullptr;
  model[0]->FitText(small);
  if (CControlBase* name = infodesk->GetCtrl(kName)) name->FitText(small);
  // Every line's button stays hidden until FillInfodeskLine gives that line an entry.
  model[3]->SetState(CS_HIDDEN);
  for (XLONG line = 1; line < infodeskLines; line++) {
    for (XLONG part = 0; part < 4; part++) {
      CControlBase* from = model[part];
      XLONG x = 0, y = 0, w = 0, h = 0;
      from->GetPos(x, y);
      from->GetSize(w, h);
      CControlBase* c = nullptr;
      if (part < 3) {
        CStatic* text = new CStatic;
        if (text && text->Create("", x, y, w, h, 0) && text->AllocBuffer(kLineText))
          c = text;
        else
          delete text;
      } else {
        CButton* button = new CButton;
        if (button && button->Create(INFODESK_LINE_BUTTON + line, from->text, x, y, w, h, 0, 0))
          c = button;
        else
          delete button;
      }
      // A failed copy returns at once; the copies already pushed are freed by the caller through
      // FreeInfodeskLines.
      if (!c) return 0;
      c->Copy(from);
      if (part < 3) c->SetID(from->GetID());
      // Pushed before AddCntrl, so a control the window refuses is still freed; the order, line by
      // line with four parts each, is what InfodeskLine's index relies on.
      infodeskLineControls.push_back(c);
      if (!infodesk->AddCntrl(c)) return 0;
      // The window placed it below its title bar already; the model stands there too.
      c->SetPos(x, y + line * infodeskLineSpace);
      if (part == 3) c->SetState(CS_HIDDEN);
    }
  }
  return 1;
}

void MainClient::FreeInfodeskLines() {
  for (CControlBase* c : infodeskLineControls) {
    if (infodesk) infodesk->RemoveCntrl(c);
    delete c;
  }
  infodeskLineControls.clear();
}

CControlBase* MainClient::InfodeskLine(XLONG line, XLONG part) {
  if (!infodesk || line < 0 || line >= infodeskLines || part < 0 || part > 3) return nullptr;
  if (line == 0) return infodesk->GetCtrl(kLineParts[part]);
  const size_t at = static_cast<size_t>((line - 1) * 4 + part);
  return at < infodeskLineControls.size() ? infodeskLineControls[at] : nullptr;
}

void MainClient::FillInfodeskLine(XLONG line, const char* entry) {
  TInfodeskLine texts{};
  // A null entry leaves the three texts empty and hides the button, which blanks the line.
  if (entry) ReadInfodeskEntry(entry, games, &texts);
  const char* parts[3] = {texts.name, texts.second, texts.third};
  for (XLONG part = 0; part < 3; part++) {
    CControlBase* c = InfodeskLine(line, part);
    char* buffer = c ? c->GetTextBuffer(1) : nullptr;
    if (!buffer || c->GetTextBufferSize() < 1) continue;
    snprintf(buffer, static_cast<size_t>(c->GetTextBufferSize()), "%s", parts[part]);
  }
  if (CControlBase* button = InfodeskLine(line, 3)) button->SetState(entry ? CS_NORMAL : CS_HIDDEN);
}

void MainClient::UpdateInfodesk() {
  if (!infodesk) return;
  if (chat) {
    // The list's entries belong to the chat client: taken afresh whenever it changed.
    const XLONG changed = chat->GetUserList(1) != nullptr;
    if (!changed && !infodeskChanged) return;
    chatUsers.clear();
    if (CLList* list = chat->GetUserList(0))
      for (list->First(); list->Exists(); list->Next())
        chatUsers.push_back(static_cast<const char*>(list->Get()));
    chatUsersChanged = 1;
  }
  if (!infodeskChanged && !chatUsersChanged) return;
  infodeskChanged = 0;
  chatUsersChanged = 0;
  const XLONG users = static_cast<XLONG>(chatUsers.size());
  infodeskPages = InfodeskPageCount(users, infodeskLines);
  if (infodeskPage > infodeskPages) infodeskPage = infodeskPages;
  // The page is clamped whenever the count changes: on page 3 of 3, a count that drops to 2 pages
  // moves the view to page 2, and a count of 0 still leaves page 1.
  if (infodeskPage < 1) infodeskPage = 1;
  // A paging button that could turn to no page is greyed.
  EnableControl(infodesk, 3103, infodeskPage > 1);
  EnableControl(infodesk, 3104, infodeskPage < infodeskPages);
  // For example, 8 lines on page 2 show entries 8 to 15; lines past the last user get null and are
  // blanked.
  const XLONG skip = (infodeskPage - 1) * infodeskLines;
  for (XLONG line = 0; line < infodeskLines; line++) {
    const XLONG at = skip + line;
    FillInfodeskLine(line, at < users ? chatUsers[static_cast<size_t>(at)] : nullptr);
  }
}

void MainClient::OnInfodeskLine(XLONG line) {
  // This acts only while the infodesk runs (state 12); a blank line's empty name sends nothing.
  if (state != 12) return;
  CControlBase* name = InfodeskLine(line, 0);
  const char* text = name ? name->GetTextBuffer(0) : nullptr;
  if (text && *text) SendLobbyRequest(lobbyNode, "GetPlayerInfo", KSTRING, text);
}

void MainClient::ShowInfodeskDetails() {
  if (!infodesk) return;
  CopyControlText(infodesk, kName, playerInfo.name);
  char age[16] = "";
  // An age outside 2 to 99 leaves the age field empty.
  if (playerInfo.age >= 2 && playerInfo.age <= 99)
    snprintf(age, sizeof(age), "%lu", static_cast<unsigned long>(playerInfo.age));
  if (infodesk->GetTextBufferSize(kAge) >= 10) CopyControlText(infodesk, kAge, age);
  CopyControlText(infodesk, kLocation, playerInfo.location);
  CopyControlText(infodesk, kFreeText, playerInfo.freeText);
  XLONG x = 0, y = 0;
  // The icon's place on the sheet follows from the gender and icon index; that cut is drawn into
  // the picture control.
  PlayerIconOrigin(icons, playerInfo.gender, playerInfo.iconIndex, &x, &y);
  ShowPictureCut(infodesk->GetCtrl(kIcon), iconSheet, x, y, icons.width, icons.height,
                 infodeskIcon);
}
