// The panel's list of the players in the table's chat: drawn 15 pixels a line with a mark on the
// ignored, scrolled by its slider; a click toggles ignoring a player. With a chat client the
// players and the ignore list are the chat's; without one (offline) the panel keeps its own,
// which always holds the player at the table.
#include <algorithm>
#include <string>

#include "corvex/core/globals.h"
#include "corvex/gfx/bitmap.h"
#include "corvex/gfx/font.h"
#include "corvex/gui/control.h"
#include "corvex/gui/dialog.h"
#include "corvex/gui/mouse.h"
#include "corvex/gui/resdata.h"
#include "corvex/gui/slider.h"
#include "std/main/chatclient.h"
#include "std/main/dialogtext.h"
#include "std/table/clienttable.h"
#include "std/table/tablepanel.h"

void CTablePanel::SetUsers(const std::vector<std::string>& names) {
  // A player keeps his mark across the channel's changes.
  std::vector<char> marks(names.size(), 0);
  for (size_t i = 0; i < names.size(); i++)
    for (size_t j = 0; j < users.size(); j++)
      if (users[j] == names[i] && ignored[j]) marks[i] = 1;
  users = names;
  ignored = std::move(marks);
  DrawUserList();
}

XLONG CTablePanel::IsIgnored(XLONG index) const {
  if (index < 0 || index >= GetNumUsers()) return 0;
  CChatClient* client = table ? table->GetChatClient() : nullptr;
  return client ? client->IsIgnored(users[static_cast<size_t>(index)].c_str())
                : ignored[static_cast<size_t>(index)];
}

void CTablePanel::TakeChatUsers() {
  CChatClient* client = table ? table->GetChatClient() : nullptr;
  if (!client) {
    // Offline there is no chat: the player at the table is in its list all the same.
    const char* own = table ? table->GetUserName() : nullptr;
    if (own && *own && std::find(users.begin(), users.end(), own) == users.end()) {
      users.emplace_back(own);
      ignored.push_back(0);
    }
    return;
  }
  CLList* list = client->GetUserList(0);
  if (!list) return;
  // An entry begins with the user's name, up to its first "<".
  std::vector<std::string> names;
  for (list->First(); list->Exists(); list->Next()) {
    const std::string entry = static_cast<const char*>(list->Get());
    names.push_back(entry.substr(0, entry.find('<')));
  }
  users = std::move(names);
  ignored.assign(users.size(), 0);
}

XLONG CTablePanel::FirstUserLine() const {
  CDialog* d = GetDialog(DLG_USERS);
  const TGuiCtrl* entry = d ? d->GetGuiCtrl(ID_USER_SLIDER) : nullptr;
  return entry && entry->type == XGUI_SLIDER ? static_cast<CSlider*>(entry->control)->GetValue()
                                             : 0;
}

XLONG CTablePanel::ToggleIgnoreAtLine(XLONG line) {
  const XLONG index = line + FirstUserLine();
  if (line < 0 || index < 0 || index >= GetNumUsers()) return 0;
  const char* name = users[static_cast<size_t>(index)].c_str();
  XLONG done = 1;
  if (CChatClient* client = table ? table->GetChatClient() : nullptr) {
    done = client->IsIgnored(name) ? client->Unignore(name) : client->Ignore(name);
  } else {
    char& mark = ignored[static_cast<size_t>(index)];
    mark = mark ? 0 : 1;
  }
  DrawUserList();
  return done;
}

XLONG CTablePanel::ToggleIgnoreAtMouse() {
  CDialog* d = GetDialog(DLG_USERS);
  CControlBase* list = d ? d->GetCtrl(ID_USER_LIST) : nullptr;
  if (!list || !glb->mouse) return 0;
  XLONG mx = 0, my = 0, dx = 0, dy = 0;
  glb->mouse->GetState(&mx, &my, nullptr);
  d->GetPos(dx, dy);
  const XLONG top = dy + list->y + 1;
  if (my < top) return 0;
  return ToggleIgnoreAtLine((my - top) / LINE_HEIGHT);
}

void CTablePanel::DrawUserList() {
  CDialog* d = GetDialog(DLG_USERS);
  CControlBase* list = d ? d->GetCtrl(ID_USER_LIST) : nullptr;
  CFont* font = res ? res->GetFont("mainFont") : nullptr;
  if (page != PAGE_USERS || !list || !font) return;
  XLONG width = 0, height = 0;
  list->GetSize(width, height);
  CBitmap* picture = NewBitmapLike(stripBm, width, height);
  if (!picture) return;
  const TRGBA colour(255, 255, 255);
  const XLONG count = GetNumUsers();
  XLONG y = 1 - LINE_HEIGHT * FirstUserLine();
  for (XLONG i = 0; i < count && y <= height; i++, y += LINE_HEIGHT) {
    if (y <= 0) continue;
    if (IsIgnored(i))
      font->Text(picture, "X", 1, static_cast<XWORD>(y), 14, LINE_HEIGHT, &colour, nullptr, 0);
    const XLONG room = width > 15 ? width - 15 : 1;
    const TFittedText name = xFitText(font, nullptr, users[static_cast<size_t>(i)].c_str(), room);
    font->Text(picture, name.text.c_str(), 15, static_cast<XWORD>(y), static_cast<XWORD>(room),
               LINE_HEIGHT, &colour, nullptr, 0);
  }
  const XLONG visible = height / LINE_HEIGHT + 1;
  const TGuiCtrl* entry = d->GetGuiCtrl(ID_USER_SLIDER);
  if (entry && entry->type == XGUI_SLIDER) {
    CSlider* slider = static_cast<CSlider*>(entry->control);
    if (count + 1 < visible) {
      slider->SetState(CS_DISABLED);
    } else {
      slider->SetRange(0, count + 1, visible);
      slider->SetState(CS_NORMAL);
      // A new thumb length: the slider repaints only when asked.
      slider->Validate();
    }
  }
  ShowControlPicture(list, picture);
  delete userPicture;
  userPicture = picture;
}
