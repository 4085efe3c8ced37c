// What the table selection window shows: the room's title and number, its tables with their
// seats, icons and players, the player list and the balance. Pictures are composed from the
// script's bitmaps in the screen's format.
#include <cstdio>
#include <cstring>
#include <string>

#include "corvex/core/globals.h"
#include "corvex/core/llist.h"
#include "corvex/gfx/bitmap.h"
#include "corvex/gfx/font.h"
#include "corvex/gui/control.h"
#include "corvex/gui/dialog.h"
#include "corvex/gui/mouse.h"
#include "corvex/gui/resdata.h"
#include "corvex/gui/slider.h"
#include "std/main/chatclient.h"
#include "std/main/dialogtext.h"
#include "std/main/playericons.h"
#include "std/main/tablewindow.h"

namespace {

// Blit flag: the source's top-left colour is clear.
constexpr XLONG kColourKey = 1;
// The script's own room titles: the first room's, and a format for the others.
constexpr XLONG kFirstRoomTitle = 12005;
// Both ids are read again on each RoomTitle call. A missing or empty first-room string falls back
// to "VIP-Room", and a missing or unusable format falls back to "Room %ld".
constexpr XLONG kRoomTitle = 12006;

// `format` with its one "%ld" replaced by `n`; "Room %ld" when the script's format is missing or
// holds anything else a format would read.
std::string RoomFormat(const char* format, XLONG n) {
  // Only the first '%' is looked at. The format is used only when that mark is exactly "%ld" and
  // no other '%' follows it, so the room number is the only value ever put in.
  const char* mark = format ? strchr(format, '%') : nullptr;
  // Example with n = 3: "Table %ld" passes and gives "Table 3". "Table %d", "%ld of %ld" and
  // "100%" all fail and give "Room 3".
  if (!mark || strncmp(mark, "%ld", 3) != 0 || strchr(mark + 3, '%'))
    return "Room " + std::to_string(n);
  // The result is the text before the mark, then the number as decimal digits, then everything
  // after the three characters of "%ld".
  return std::string(format, mark) + std::to_string(n) + (mark + 3);
}

}  // namespace

// When either bitmap is missing nothing is drawn, so callers need no null check of their own.
void CTableWindow::Put(CBitmap* target, CBitmap* source, XLONG x, XLONG y) {
  if (target && source) target->Blt(source, 0, 0, x, y, -1, -1, kColourKey, 0, 0);
}

// With no script loaded, both lookups stay null and the defaults apply.
std::string CTableWindow::RoomTitle(XLONG n) const {
  const char* first = res ? res->GetResString(kFirstRoomTitle) : nullptr;
  const char* format = res ? res->GetResString(kRoomTitle) : nullptr;
  // Only room 1 takes the first-room title; every other room, room 2 included, goes through the
  // numbered format.
  if (n == 1) return first && *first ? first : "VIP-Room";
  // Numbered as the room's plate and the status line number it, so one room has one number.
  return RoomFormat(format, n);
}

void CTableWindow::ShowRoom() {
  if (!window) return;
  CopyControlText(window, ROOM_TITLE, RoomTitle(room).c_str());
  // The next room's label reads as that room's title will.
  CopyControlText(window, ROOM_NEXT_TITLE, room < Rooms() ? RoomTitle(room + 1).c_str() : "");
  EnableControl(window, ROOM_NEXT, room < Rooms());
  DrawRoomDigits();
  DrawTables();
  DrawPlayers();
}

void CTableWindow::DrawRoomDigits() {
  // A fresh picture is made in digitsBm's format on each call: the background is copied whole,
  // then one cell of the digit strip is drawn per decimal digit of the room.
  CBitmap* picture = digitsBm ? NewBitmapLike(digitsBm, digitsBm->width, digitsBm->height) : nullptr;
  if (!picture) return;
  picture->Blt(digitsBm, 0, 0, 0, 0, -1, -1, 0, 0, 0);
  const std::string digits = std::to_string(room);
  for (size_t i = 0; i < digits.size(); i++)
    picture->Blt(digitBm, (digits[i] - '0') * digitSize[0], 0,
                 digitOffset[0] + static_cast<XLONG>(i) * digitSize[0], digitOffset[1],
                 digitSize[0], digitSize[1], 0, 0, 0);
  ShowControlPicture(window->GetCtrl(ROOM_DIGITS), picture);
  // The previous picture is freed only after the control has been given the new one; the member
  // keeps the current picture so Exit can free it.
  delete digitsPicture;
  digitsPicture = picture;
}

void CTableWindow::DrawTables() {
  if (!window) return;
  for (XLONG slot = 0; slot < MAX_ROOM_TABLES; slot++) {
    // Slots map to table numbers counted from 1. With 6 tables per room, room 3's slot 0 is table
    // 13 and its slot 5 is table 18.
    const XLONG table = (room - 1) * tablesPerRoom + slot + 1;
    // Slots past tablesPerRoom, or past the last table in a part-filled last room, hide both the
    // table button and its names label.
    const bool shown = slot < tablesPerRoom && table <= tables;
    ShowControl(window, FIRST_TABLE + slot, shown);
    ShowControl(window, FIRST_PLAYERS + slot, shown);
    if (shown) DrawTable(slot, table);
  }
  // The status line is redrawn on each table pass so its room number follows the room shown.
  ShowStatus();
}

void CTableWindow::ShowStatus() {
  // The text is fixed English, not the script's room format, and the user count covers every
  // player of the game, not only this room's.
  char text[64];
  snprintf(text, sizeof(text), "Room %ld Users %ld", static_cast<long>(room),
           static_cast<long>(players.size()));
  CopyControlText(window, STATUS, text);
}

void CTableWindow::DrawTable(XLONG slot, XLONG table) {
  const TTableEntry* e = list.Entry(table);
  CControlBase* button = window->GetCtrl(FIRST_TABLE + slot);
  CBitmap* picture = tableBm ? NewBitmapLike(tableBm, tableBm->width, tableBm->height) : nullptr;
  // Without an entry, a button or a picture, the control keeps whatever picture it showed before.
  if (!e || !button || !picture) {
    delete picture;
    return;
  }
  picture->Blt(tableBm, 0, 0, 0, 0, -1, -1, 0, 0, 0);
  char text[160];
  // The table's number is drawn with a dot, e.g. "13.", in a 60 by 20 box at tableNumberPos.
  snprintf(text, sizeof(text), "%ld.", static_cast<long>(table));
  const TRGBA ink(250, 226, 150);
  font->Text(picture, text, static_cast<XWORD>(tableNumberPos[0]),
             static_cast<XWORD>(tableNumberPos[1]), 60, 20, &ink, nullptr, 0);
  // Small icons use their own size but the large set's counts of male, female and other pictures
  // to find a picture's place in smallIconsBm.
  const TPlayerIcons small = {smallIcon[0], smallIcon[1], icons[2], icons[3], icons[4]};
  for (XLONG s = 0; s < seats; s++) {
    const XLONG x = seatCoords[2 * s], y = seatCoords[2 * s + 1];
    if (!e->seatStatus[s]) {
      Put(picture, emptySeatBm, x, y);
      continue;
    }
    // The seat's word: picture number x 256 + gender bits + 1 (bit 2 marks a second seat).
    const XULONG word = static_cast<XULONG>(e->seatStatus[s]) - 1u;
    const XLONG gender = static_cast<XLONG>(word & 3u);
    const XLONG index = static_cast<XLONG>(word >> 8);
    XLONG sx = 0, sy = 0;
    PlayerIconOrigin(small, gender, index, &sx, &sy);
    picture->Blt(smallIconsBm, sx, sy, x, y, small.width, small.height, kColourKey, 0, 0);
  }
  // At most one icon is drawn. CREATED shows the starting icon. A LIVE table shows the private
  // icon when settings[0] is 1, the locked icon for any other non-zero value, and none for 0.
  // Other statuses show no icon.
  if (e->status == TTableEntry::CREATED) {
    Put(picture, startingBm, joinIcon[0], joinIcon[1]);
  } else if (e->status == TTableEntry::LIVE && e->settings[0] == 1) {
    Put(picture, privateBm, privateIcon[0], privateIcon[1]);
  } else if (e->status == TTableEntry::LIVE && e->settings[0] != 0) {
    Put(picture, lockedBm, lockedIcon[0], lockedIcon[1]);
  }
  ShowControlPicture(button, picture);
  delete tablePictures[slot];
  tablePictures[slot] = picture;
  // Only CREATED and SETTINGS_ASKED tables are disabled; every other status leaves the button
  // clickable.
  button->SetState(e->status == TTableEntry::CREATED || e->status == TTableEntry::SETTINGS_ASKED
                       ? CS_DISABLED
                       : CS_NORMAL);
  std::string names;
  // Only the names of taken seats are listed, one per line in seat order; empty seats leave no
  // blank line.
  for (XLONG s = 0; s < seats; s++) {
    if (!e->seatStatus[s]) continue;
    if (!names.empty()) names += "\n";
    names += e->names[s];
  }
  CopyControlText(window, FIRST_PLAYERS + slot, names.c_str());
}

void CTableWindow::DrawPlayers() {
  CControlBase* users = window ? window->GetCtrl(USERS) : nullptr;
  if (!users || !separatorBm || !font) return;
  XLONG width = 0, height = 0;
  users->GetSize(width, height);
  // Line height and line count come from the layout, else from defaults. A control 200 high with
  // both offsets at 0 gives 20-pixel lines and 10 of them.
  const XLONG lineHeight = listOffsets[2] > 0 ? listOffsets[2] : 20;
  const XLONG shown = listOffsets[3] > 0 ? listOffsets[3] : height / lineHeight;
  const XLONG count = static_cast<XLONG>(players.size());
  const TGuiCtrl* entry = window->GetGuiCtrl(USERS_SLIDER);
  CSlider* slider = entry && entry->type == XGUI_SLIDER ? static_cast<CSlider*>(entry->control)
                                                         : nullptr;
  // last is the highest first line that still fills the list: 25 players in 10 lines give a slider
  // range of 0 to 15.
  const XLONG last = count > shown ? count - shown : 0;
  if (slider) {
    slider->SetRange(0, last, 1);
    firstLine = slider->GetValue();
  }
  // firstLine is clamped even with no slider, since the player count can shrink between draws and
  // ToggleIgnoreAtMouse counts lines from firstLine.
  if (firstLine > last) firstLine = last;
  if (firstLine < 0) firstLine = 0;
  // The picture matches the control's size and uses the separator's format.
  CBitmap* picture = NewBitmapLike(separatorBm, width, height);
  if (!picture) return;
  const TRGBA colour(static_cast<XUBYTE>(listColour[0]), static_cast<XUBYTE>(listColour[1]),
                     static_cast<XUBYTE>(listColour[2]));
  for (XLONG line = 0; line < shown && firstLine + line < count; line++) {
    const TTablePlayer& p = players[static_cast<size_t>(firstLine + line)];
    const XLONG y = listOffsets[1] + line * lineHeight;
    char text[48];
    snprintf(text, sizeof(text), "%ld", static_cast<long>(p.table));
    font->Text(picture, text, static_cast<XWORD>(listOffsets[0] + 4), static_cast<XWORD>(y), 40,
               static_cast<XWORD>(lineHeight), &colour, nullptr, 0);
    if (start.chat && start.chat->IsIgnored(p.name))
      font->Text(picture, "X", static_cast<XWORD>(listOffsets[0] + 30), static_cast<XWORD>(y), 14,
                 static_cast<XWORD>(lineHeight), &colour, nullptr, 0);
    // This local room is the name column's width (the control's width less 48, at least 1), not
    // the room-number member.
    const XLONG room = width > 48 ? width - 48 : 1;
    // xFitText returns the font to draw with alongside the text, which may be smallFont for a name
    // too wide for font.
    const TFittedText name = xFitText(font, smallFont, p.name, room, p.cut);
    name.font->Text(picture, name.text.c_str(), static_cast<XWORD>(listOffsets[0] + 44),
                    static_cast<XWORD>(y), static_cast<XWORD>(room), static_cast<XWORD>(lineHeight),
                    &colour, nullptr, 0);
    // The separator sits 2 pixels above the next line's top.
    Put(picture, separatorBm, listOffsets[0], y + lineHeight - 2);
  }
  ShowControlPicture(users, picture);
  delete playersPicture;
  playersPicture = picture;
}

void CTableWindow::ShowBalance() {
  char text[32];
  // The format uses width 5 with two decimals: 3.5 shows as "$ 3.50" and 1234.5 as "$1234.50".
  snprintf(text, sizeof(text), "$%5.2f", balance);
  CopyControlText(window, BALANCE, text);
}

void CTableWindow::TakePlayers() {
  std::vector<const char*> users;
  if (start.chat) {
    // Online, the chat's user list 0 is walked as C strings; a missing list leaves users empty.
    if (CLList* list = start.chat->GetUserList(0))
      for (list->First(); list->Exists(); list->Next())
        users.push_back(static_cast<const char*>(list->Get()));
  } else {
    // Offline there is no chat: what the lobby gave, and the player himself in this game's
    // channel, where he is while the window shows.
    if (start.chatUsers) users = *start.chatUsers;
    // localUser is a member rather than a local, so the pointer pushed next still points at live
    // text after this function returns.
    localUser = LocalUserEntry(start.displayName, "", channel);
    users.push_back(localUser.c_str());
  }
  // players is replaced whole on each call, built from the collected entries.
  players = BuildTablePlayers(users, channel, baseTableId);
}

void CTableWindow::ToggleIgnoreAtMouse() {
  CControlBase* users = window ? window->GetCtrl(USERS) : nullptr;
  // This works only online; offline there is no chat to hold an ignore list.
  if (!start.chat || !users || !glb->mouse) return;
  XLONG mx = 0, my = 0, wx = 0, wy = 0;
  glb->mouse->GetState(&mx, &my, nullptr);
  window->GetPos(wx, wy);
  // This must match DrawPlayers' default, or clicks land on the wrong name.
  const XLONG lineHeight = listOffsets[2] > 0 ? listOffsets[2] : 20;
  const XLONG y = my - wy - users->y - listOffsets[1];
  if (y < 0) return;
  const XLONG at = firstLine + y / lineHeight;
  // A click above the first line or below the last player changes nothing.
  if (at >= static_cast<XLONG>(players.size())) return;
  const char* name = players[static_cast<size_t>(at)].name;
  if (start.chat->IsIgnored(name))
    start.chat->Unignore(name);
  else
    start.chat->Ignore(name);
  // The list is redrawn so the X mark follows the change at once.
  DrawPlayers();
}
