#pragma once
// The strip of dialogs every client table shows along the screen's foot: the five betting chips
// with the light on the selected one, the players at the table with their ignore marks, the chat
// window, the stake, the ticker and final-bet button, help, options and leave, two parts that
// slide past each other and the box of a player who asks to join. It has its own resource data
// (the script named by the table's resource string 11000) and refreshes the user count every
// second.
#include <string>
#include <vector>

#include "corvex/core/timer.h"
#include "corvex/core/types.h"
#include "corvex/gui/winctrl.h"
#include "std/table/chatwindow.h"
#include "std/table/windowmover.h"

class CBitmap;
class CClientTableBase;
class CDialog;
class CResData;
class COptions;

class CTablePanel : public CTimer {
public:
  static constexpr XULONG COUNT_MS = 1000;
  static constexpr XLONG CHIPS = 5;
  static constexpr XLONG LINE_HEIGHT = 15;  // the user list's lines
  static constexpr XLONG SCREEN_WIDTH = 800, SCREEN_HEIGHT = 600;
  // The table's resource strings: the panel's script; the panel's own: the join request's words.
  static constexpr XLONG STRING_SCRIPT = 11000, STRING_JOIN = 11001;
  // Dialogs of the panel's script.
  enum : XLONG {
    DLG_USERS = 300,
    DLG_CHIPS = 301,
    DLG_TABS = 302,
    DLG_HELP = 303,
    DLG_CHAT = 304,
    DLG_BETS = 305,
    DLG_OPTBUTTON = 306,
    DLG_QUIT = 307,
    DLG_JOIN = 308,
    DLG_OPTIONS = 4200
  };
  // Their controls.
  enum : XLONG {
    ID_TAB_BETS = 400,
    ID_TAB_USERS = 401,
    ID_OPTIONS = 401,
    ID_HELP = 410,
    ID_FINAL_BET = 413,
    ID_TICKER = 414,
    ID_CASH = 415,
    ID_USER_COUNT = 430,
    ID_QUIT = 460,
    ID_JOIN_REASON = 470,
    ID_JOIN_NAME = 471,
    ID_JOIN_YES = 472,
    ID_JOIN_NO = 473,
    ID_USER_LIST = 480,
    ID_USER_SLIDER = 481,
    ID_CHIP_BACK = 499,
    ID_CHIP1 = 500
  };
  // The sliding parts: page 0 shows the bets (305), page 1 the players (300).
  enum : XLONG { PAGE_BETS = 0, PAGE_USERS = 1 };

  CTablePanel() = default;
  ~CTablePanel() override { Exit(); }
  CTablePanel(const CTablePanel&) = delete;
  CTablePanel& operator=(const CTablePanel&) = delete;

  // Loads the script named by string 11000 of `tableRes`, builds its dialogs and reads its
  // values; `count` further dialogs of `tableRes` (ids in `dialogs`) are built with the table's
  // `callback` (data: the table). Afterwards every chip is disabled and the light hidden. 0 on
  // any failure, with the reason recorded.
  XLONG Init(CClientTableBase* table, CResData* tableRes, TWinCallback callback = nullptr,
             const XLONG* dialogs = nullptr, XLONG count = 0);
  // Frees the dialogs, bitmaps, chat window and resource data; the options are saved.
  void Exit();
  XLONG IsReady() const { return res != nullptr; }
  void Hide();
  void Show();

  // ---- Chips ----
  void SetChipValues(XLONG v1, XLONG v2, XLONG v3, XLONG v4, XLONG v5);
  XLONG GetChipValue(XLONG chip) const;  // chip 1 to 5; 0 otherwise
  // Colour set `set` (0 to NUM_BITMAPS) on the five buttons; nothing when out of range or
  // already shown. 0 when a chip's four bitmaps are not all there.
  XLONG SetChipColour(XLONG set);
  XLONG GetChipColour() const { return colourSet; }
  // The script's bitmaps the chips show: "chip" (the tables' 1 to 500) or MACHINE_CHIPS (the
  // machines' $0.25 to $20 inserts and an empty fifth); the next SetChipColour shows them.
  static constexpr const char* MACHINE_CHIPS = "machinechip";
  void SetChipFaces(const char* prefix);
  // Each chip on when the player's money left covers it; the selection follows.
  void UpdateChips();
  void DisableChips();
  // No chip selected and no light.
  void ClearChipSelection();
  // Lights chip `chip` (1 to 5) and tells the table its value.
  void SelectChip(XLONG chip);
  XLONG GetSelectedChip() const { return selected; }  // 0: none
  XLONG IsLightShown() const { return lit != 0; }

  // ---- Texts ----
  void AddChatText(const char* line);
  // The stake, "$%.2f" cut to the control's buffer.
  void ShowCash(XDOUBLE amount);
  // "Table <room>:<n> Users <count>" into control 430, the room as the lobby groups its tables
  // (the script's TABLESPERROOM), then the user list drawn.
  void UpdateUserCount();
  // Name and words of a player asking to join; the box slides in.
  void ShowJoinRequest(const char* name, const char* reason);
  XLONG ShowURL(const char* address);

  // ---- The players at the table ----
  // The players shown without a chat client (copied); with one the chat's user list is taken at
  // each count.
  void SetUsers(const std::vector<std::string>& names);
  XLONG GetNumUsers() const { return static_cast<XLONG>(users.size()); }
  XLONG IsIgnored(XLONG index) const;
  // Toggles ignoring the user on line `line` of the list (0 the first shown); through the chat
  // client's ignore list when there is one. 0 when there is no such line or the chat refused.
  XLONG ToggleIgnoreAtLine(XLONG line);
  // The same for the line under the mouse.
  XLONG ToggleIgnoreAtMouse();
  void DrawUserList();

  // ---- Sliding parts and windows ----
  // Page 0 (bets) or 1 (players) slides up, the other down.
  void SwitchPanels(XLONG page);
  XLONG GetPage() const { return page; }
  // Slides one of the panel's windows to (x, y) in the panel's steps.
  XLONG MoveWindow(CDialog* window, XLONG x, XLONG y);
  // Opens or closes the options window.
  XLONG ToggleOptions();

  CDialog* GetDialog(XLONG id) const;
  CChatWindow* GetChatWindow() { return &chat; }
  COptions* GetOptions() const { return options; }
  CResData* GetResData() const { return res; }
  CWindowMover* GetMover() { return &mover; }
  XLONG GetSlideSteps() const { return switchFrames; }

  void TimerHandler(XULONG interval) override;
  // The panel's dialogs' messages (data: the panel).
  static void Handler(XLONG msg, XLONG window, XLONG control, XLONG value, void* data);

private:
  struct SPanelDialog {
    XLONG id;
    CDialog* dialog;
  };
  XLONG ReadValues();
  XLONG BuildDialogs(CResData* tableRes, TWinCallback callback, const XLONG* dialogs, XLONG count);
  XLONG AddDialog(CResData* from, XLONG id, TWinCallback callback, void* data);
  void OnRelease(XLONG window, XLONG control);
  // The chip's light drawn (on) or the clean strip drawn back (off).
  void Light(XLONG chip, bool on);
  // Enables the chip's button when `value` is at most `left`; 1 when it did.
  XLONG EnableChip(XLONG chip, XDOUBLE left);
  CControlBase* Control(XLONG dialog, XLONG id) const;
  XLONG FirstUserLine() const;
  // The chat client's users become the list's.
  void TakeChatUsers();

  CClientTableBase* table = nullptr;
  CResData* res = nullptr;  // owned
  COptions* options = nullptr;  // owned
  std::vector<SPanelDialog> dialogs;  // owned dialogs, the chat window's not among them
  CChatWindow chat;
  CWindowMover mover;
  XLONG numBitmaps = 0;
  XLONG chatYDisabled = 0;
  XLONG chipLightPos[4 * CHIPS] = {};
  XLONG switchDownX = 0, switchDownY = 0, switchUpX = 0, switchUpY = 0, switchFrames = 1;
  XLONG rightUpY = 0, optionsY = 0;
  // The lobby's rooms hold this many tables: the players tab names the table's room.
  static constexpr XLONG DEFAULT_TABLES_PER_ROOM = 6;
  XLONG tablesPerRoom = DEFAULT_TABLES_PER_ROOM;
  CBitmap* lightBm = nullptr;  // the script's
  CBitmap* cleanBm = nullptr;
  CBitmap* stripBm = nullptr;
  XLONG chipValues[CHIPS] = {1, 5, 25, 100, 500};
  XLONG selected = 0;
  XLONG lit = 0;  // the chip whose light shows, 0 none
  XLONG colourSet = -1;
  std::string chipFaces = "chip";
  XLONG page = PAGE_BETS;
  XLONG joinX = 0, joinY = 0;  // where the join box slides to
  std::vector<std::string> users;
  std::vector<char> ignored;  // without a chat client
  CBitmap* userPicture = nullptr;  // owned, shown by control 480
};
