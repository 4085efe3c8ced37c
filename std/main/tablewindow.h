#pragma once
// The table selection window of one game: its rooms of tables with seats and players, the
// player's balance, the players in the game and the option panel, and the three ways to a seat:
// create a table, join one, or ask the players of a private table to let one in. The lobby runs
// Loop once a frame until it reports a table to play at or that the player left.
#include <string>
#include <vector>

#include "corvex/core/timer.h"
#include "corvex/core/types.h"
#include "std/main/tablelist.h"
#include "std/main/tableplayers.h"
#include "std/main/tablerequest.h"

class CBitmap;
class CChatClient;
class CCommNode;
class CDialog;
class CFont;
class CKCBL;
class COptions;
class CResData;
class CSound;

class CTableWindow : public CTimer {
public:
  // Window states.
  enum : XLONG {
    BROWSING = 0,
    WAIT_CREATED = 1,
    WAIT_ANSWER = 2,
    REQUEST_OPEN = 3,
    WAIT_PENDING = 4,
    INFO_OPEN = 5
  };
  // Dialogs and controls of the game's script.
  static constexpr XLONG WINDOW = 110;
  static constexpr XLONG WAIT_WINDOW = 130;
  static constexpr XLONG WAIT_TEXT = 104;
  static constexpr XLONG REQUEST = 230;
  static constexpr XLONG REQUEST_TEXT = 231;
  static constexpr XLONG DECLINED = 232;
  static constexpr XLONG VIP_ROOM = 233;
  static constexpr XLONG OK = 101;
  static constexpr XLONG LEAVE = 106;
  static constexpr XLONG CLOSE = 1002;
  static constexpr XLONG ROOM_NEXT = 151;
  static constexpr XLONG ROOM_BACK = 152;
  static constexpr XLONG HELP = 153;
  static constexpr XLONG ROOM_DIGITS = 160;
  static constexpr XLONG ROOM_TITLE = 161;
  static constexpr XLONG ROOM_NEXT_TITLE = 162;
  static constexpr XLONG STATUS = 163;
  static constexpr XLONG NAME = 201;
  static constexpr XLONG BALANCE = 202;
  static constexpr XLONG USERS = 300;
  static constexpr XLONG USERS_SLIDER = 301;
  static constexpr XLONG FIRST_TABLE = 1110;
  static constexpr XLONG FIRST_PLAYERS = 1130;
  static constexpr XLONG MAX_ROOM_TABLES = 10;
  // Turns a request waits for its answer.
  static constexpr XLONG WAIT_LIMIT = 1500;

  struct TStart {
    const char* resPath = nullptr;  // the game's table-window script
    CCommNode* lobbyNode = nullptr;
    CSound* sound = nullptr;
    XULONG click = 0;
    XULONG userId = 0;
    const char* displayName = nullptr;
    double balance = 0;
    XLONG log = 0;
    // The chat's user list ("name<...<place"), read when there is no chat client.
    const std::vector<const char*>* chatUsers = nullptr;
    // Online: the chat client whose channel users are listed and ignored.
    CChatClient* chat = nullptr;
    // The song the window opens, or null to keep the one that is open.
    const char* music = nullptr;
    // The table the player comes back from (0 none): the window opens that table's room.
    XULONG lastTable = 0;
  };

  CTableWindow() = default;
  ~CTableWindow() override;
  CTableWindow(const CTableWindow&) = delete;
  CTableWindow& operator=(const CTableWindow&) = delete;

  // Loads the script, opens the window and starts the list; 0 with the reason recorded (nothing
  // is left open).
  XLONG Init(const TStart& start);
  void Exit();
  // One turn: 0 on a failure. `done` is set once the window ends: `tableId` the table to play
  // at (0 when the player left) and `creator` whether this player opened it.
  XLONG Loop(XLONG* done, XULONG* tableId, XLONG* creator);

  void TimerHandler(XULONG interval) override;
  // What a click on table `table` does, handled on the next browsing turn.
  void RequestTable(XLONG table) {
    pendingTable = table;
    tableClicked = 1;
  }

  // What tests and the lobby read.
  XLONG State() const { return state; }
  XLONG Room() const { return room; }
  XLONG Rooms() const;
  CTableList& List() { return list; }
  CTableRequest& Request() { return request; }
  CDialog* Window() { return window; }
  CDialog* Panel();
  const std::vector<TTablePlayer>& Players() const { return players; }
  double Balance() const { return balance; }
  XLONG WaitTurns() const { return turns; }

private:
  static void OnWindow(XLONG msg, XLONG window, XLONG control, XLONG value, void* data);
  static void OnDialog(XLONG msg, XLONG window, XLONG control, XLONG value, void* data);
  static void OnPanel(XLONG msg, XLONG window, XLONG control, XLONG value, void* data);

  // Set-up (tablewindow_setup.cpp).
  XLONG ReadSettings();
  XLONG ReadLayout();
  XLONG ReadBitmaps();
  XLONG OpenPanel();
  void ClosePanel();
  void ApplyMusic();

  // The turn's parts (tablewindow.cpp).
  void ClickTable(XLONG table);
  void ChangeRoom(XLONG to);
  void StartWait(XLONG textId, const char* text, XLONG newState);
  void EndWait();
  void Declined(XLONG table);
  void ShowWindow(XLONG on);
  void ReadBalance(CKCBL& doc);
  void Finish(XLONG creator);
  void Click();

  // Drawing (tablewindow_draw.cpp).
  void ShowRoom();
  // Room `n`'s title: the script's own names for its rooms, else "VIP-Room" and "Room %ld".
  std::string RoomTitle(XLONG n) const;
  void DrawTables();
  void DrawTable(XLONG slot, XLONG table);
  void DrawRoomDigits();
  void DrawPlayers();
  void ShowStatus();
  void ShowBalance();

  // The player list's chat side (tablewindow_draw.cpp).
  void TakePlayers();
  void ToggleIgnoreAtMouse();
  void Put(CBitmap* target, CBitmap* source, XLONG x, XLONG y);

  CResData* res = nullptr;
  CResData* panelRes = nullptr;
  COptions* options = nullptr;
  CDialog* window = nullptr;
  CDialog* waitWindow = nullptr;
  CDialog* dialog = nullptr;  // 230, 232 or 233 while open
  CTableList list;
  CTableRequest request;
  TStart start;
  XLONG state = BROWSING;
  XLONG turns = 0;
  XLONG room = 1;
  XLONG pendingRoom = -1;
  XLONG pendingTable = 0;
  XLONG tableClicked = 0;
  XLONG requestedTable = 0;
  XLONG dialogClosed = 0;  // 1 OK, 2 cancelled
  XLONG leave = 0;
  XLONG doneFlag = 0;
  XULONG doneTable = 0;
  XLONG doneCreator = 0;
  XLONG ticks = 0;
  double balance = 0;
  XLONG effects = 1;
  char gameName[64] = "";
  char channel[64] = "";
  std::string localUser;  // offline: the player's own entry in the list
  XLONG tables = 0, tablesPerRoom = 0, seats = 0, requestTime = 0, removalTime = 0;
  XULONG baseTableId = 0;
  // The layout of the script's data chunk.
  XLONG seatCoords[2 * TTableEntry::MAX_SEATS] = {};
  XLONG digitSize[2] = {}, digitOffset[2] = {}, tableNumberPos[2] = {};
  XLONG joinIcon[4] = {}, lockedIcon[4] = {}, privateIcon[4] = {};
  XLONG icons[5] = {};  // width, height, male, female, other
  XLONG smallIcon[2] = {};
  XLONG listColour[3] = {};
  XLONG listOffsets[4] = {};
  XLONG panelRightUpY = 0;
  CFont* font = nullptr;
  CFont* smallFont = nullptr;  // for names that do not fit the font; may be missing
  CBitmap* tableBm = nullptr;
  CBitmap* digitsBm = nullptr;
  CBitmap* digitBm = nullptr;
  CBitmap* startingBm = nullptr;
  CBitmap* lockedBm = nullptr;
  CBitmap* privateBm = nullptr;
  CBitmap* smallIconsBm = nullptr;
  CBitmap* separatorBm = nullptr;
  CBitmap* emptySeatBm = nullptr;
  // Pictures the window made and shows, owned.
  CBitmap* tablePictures[MAX_ROOM_TABLES] = {};
  CBitmap* digitsPicture = nullptr;
  CBitmap* playersPicture = nullptr;
  std::vector<TTablePlayer> players;
  XLONG firstLine = 0;
};
