#pragma once
// The client program's main object: the 29-state start-up and lobby machine that checks the
// installation, starts the offline user process (online: connects), logs the player in and runs
// the lobby with its infodesk, options panel, games menu, table selection window, cashier and
// dialogs until the player quits, and hands the player to a game's plug-in
// (mainclient_launch.cpp).
#include <string>
#include <vector>

#include "corvex/core/timer.h"
#include "corvex/core/types.h"
#include "std/main/lobbycontext.h"
#include "std/main/playericons.h"
#include "std/main/servermsg.h"

class CCashierClient;
class CChatClient;
class CBitmap;
class CClientDialogs;
class CCommNode;
class CCommRemoteClient;
class CControlBase;
class CDialog;
class CGamesList;
class CLobbyBackdrop;
class COptions;
class CPalette;
class CResData;
class CSound;
class CTableWindow;
class CUPServer;
class CUpdateCheck;
class Login;

// The player info record: the last "PlayerInfo" answer.
struct TPlayerInfo {
  XLONG gender;
  XLONG iconIndex;
  char name[30];
  XLONG age;
  char location[30];
  char freeText[256];
};

class MainClient : public CTimer {
public:
  // Lobby windows and controls the machine reads.
  static constexpr XLONG LOBBY = 2000;
  static constexpr XLONG OPTIONS = 2001;
  static constexpr XLONG LOBBY_BAR = 2002;
  static constexpr XLONG QUIT_QUESTION = 135;
  static constexpr XLONG INFODESK = 3100;
  static constexpr XLONG INFODESK_LINE_BUTTON = 3120;
  static constexpr XLONG NAME = 225;
  static constexpr XLONG BALANCE = 226;
  static constexpr XLONG TICKER = 227;
  // The lobby's song, also the table window's after a game.
  static constexpr XLONG LOBBY_MUSIC = 10751;
  static constexpr XULONG TIMER_INTERVAL = 100;
  // How long state 29 waits for the link to take the last packets, in ms.
  static constexpr XULONG FLUSH_LIMIT = 5000;

  // `res` is the program's resource data ("xrs/mc_main.xrs"), which outlives the object.
  explicit MainClient(CResData* res);
  ~MainClient() override;
  MainClient(const MainClient&) = delete;
  MainClient& operator=(const MainClient&) = delete;

  // Empty casino host: offline. 1, or 0 with the reason recorded.
  XLONG Init(const char* casinoHost, XLONG casinoPort, const char* chatHost, XLONG chatPort);
  // One step of the machine: 1 to go on, 0 to end the program.
  XLONG Tick();
  void ShowLobby(XLONG show);
  void DrawLobbyBackground();
  // The lobby's windows shown or hidden, nothing greyed or drawn.
  void ShowLobbyWindows(bool show);
  // Whether the lobby stands bright (ShowLobby(1) last).
  bool LobbyShown() const { return lobbyShown != 0; }
  static void DialogCallback(XLONG msg, XLONG window, XLONG control, XLONG value, void* data);
  void TimerHandler(XULONG interval) override;

  // Lobby messages.
  void PumpLobbyNode();
  // The lobby's answers in a received packet: the balance and the player info.
  void TakeLobbyAnswer(CKCBL& in);
  void SendBalanceCheck();
  void ShowBalance();
  // The raw-packet callback of the user-process link: `keep` is set to 0 for a packet consumed.
  XLONG OnRawPacket(const XUBYTE* packet, XULONG size, XLONG* keep);
  XLONG ShowMessage(const char* title, const char* text, XULONG kind);
  XLONG ShowServerMessage(const char* title, const char* text, XULONG kind);

  // The infodesk.
  void UpdateInfodesk();
  void OnInfodeskLine(XLONG line);

  // Hands the player to the game's plug-in (the chosen game, or game `gameId` when resumed) and
  // restores the lobby afterwards: 1, or 0 when the game failed and the program must end.
  XLONG LaunchGame(XLONG gameId);

  // The link to the user process; the object owns it from then on (online start-up, tests).
  void AttachLink(CCommRemoteClient* link);
  // Gives the link the raw-packet callback ("Ping", "Msg").
  void AttachRawHook();
  // Sets the comm-log flag (the framework's communication-log option).
  void SetCommLog(XLONG on) { commLog = on; }

  // What tests and the program read.
  XLONG GetState() const { return state; }
  Login* GetLogin() { return login; }
  CGamesList* GetGamesList() { return games; }
  // The table selection window while it is open (states 19 and 20).
  CTableWindow* GetTableWindow() { return tableWindow; }
  // What the game launch takes: the table, whether this player created it, and for a resumed
  // game its id.
  XULONG LaunchTableId() const { return launchTableId; }
  XLONG LaunchCreator() const { return launchCreator; }
  XLONG LaunchGameId() const { return launchGameId; }
  XLONG ReconnectPending() const { return reconnectPending; }
  TServerMessage* GetServerMessageRecord() { return serverMessage; }
  // The copy of the screen's palette taken at start, or null.
  const CPalette* LobbyPalette() const { return palette; }
  const TPlayerInfo& GetPlayerInfo() const { return playerInfo; }
  XLONG InfodeskPage() const { return infodeskPage; }
  XLONG InfodeskPages() const { return infodeskPages; }
  CDialog* GetInfodesk() { return infodesk; }
  // Line `line`'s control `part` (0 name, 1 second text, 2 third text, 3 button), or null.
  CControlBase* InfodeskLine(XLONG line, XLONG part);
  CDialog* GetLobbyWindow() { return lobbyWindow; }
  CSound* GetSound() { return sound; }
  // The chat client (online, from state 7 on), or null.
  CChatClient* GetChat() { return chat; }
  // The cashier while it runs (state 26), or null.
  CCashierClient* GetCashier() { return cashier; }
  // The chat's user list the infodesk shows (the chat client fills it online, the player's own
  // entry offline; tests too).
  std::vector<const char*>& ChatUsers() { return chatUsers; }
  void MarkChatUsersChanged() { chatUsersChanged = 1; }

private:
  XLONG Step();
  // States of the machine; each returns the next state.
  XLONG StartUp();
  // State 2: the casino server, then the verified link to the user process and the lobby node.
  XLONG ConnectOnline();
  // States 7 and 8: the chat client started, then connected with the player's names.
  XLONG StartChat();
  XLONG ConnectChat();
  XLONG LogIn();
  XLONG OpenLobby();
  XLONG OpenInfodesk();
  XLONG CloseInfodesk();
  // The players the infodesk lists: asked of the chat, or the player alone offline.
  void ListInfodeskUsers();
  XLONG RunUserInfo();
  // The greyed lobby behind the infodesk taken again, after its header changed.
  void RegreyLobby();
  XLONG QuitQuestion();
  // State 29: "UserQuit", the link flushed; Tick then returns 0.
  XLONG Leave();
  // State 25: the cashier created and started; 26, or 10 when it could not be.
  XLONG OpenCashier();
  XLONG OpenTables();
  XLONG RunTables();
  XLONG LeaveTables();
  // The screen's palette as the lobby took it at start, made the system's.
  void RestoreLobbyPalette();
  XLONG Reconnect();
  // State 16: the game, then the table selection window (the lobby after a resumed game).
  XLONG PlayGame();
  XLONG OpenBrowser(XLONG address);
  XLONG PageGames();
  XLONG AnimateGames();

  XLONG CreateLobbyWindows();
  void ApplySoundOptions();
  // Opens the lobby's song, paused until the music option lets it play.
  void OpenLobbyMusic();
  void StartTicker();
  void StopTicker();
  void PlayClick();
  void OptionsPanel(XLONG open);
  XLONG CreateInfodeskLines();
  void FreeInfodeskLines();
  void FillInfodeskLine(XLONG line, const char* entry);
  void ShowInfodeskDetails();
  TLobbyContext Context();

  CResData* res;
  CResData* messageRes = nullptr;
  CClientDialogs* clientDialogs = nullptr;
  CLobbyBackdrop* backdrop = nullptr;
  CGamesList* games = nullptr;
  CUPServer* userProcess = nullptr;
  CSound* sound = nullptr;
  COptions* options = nullptr;
  CDialog* lobbyWindow = nullptr;
  CDialog* lobbyBar = nullptr;
  CDialog* quitWindow = nullptr;
  CDialog* infodesk = nullptr;
  Login* login = nullptr;
  CUpdateCheck* updateCheck = nullptr;
  CCommRemoteClient* link = nullptr;
  CCommNode* lobbyNode = nullptr;
  CTableWindow* tableWindow = nullptr;
  CChatClient* chat = nullptr;
  CCashierClient* cashier = nullptr;
  XLONG chatAttempts = 0;
  XULONG launchTableId = 0;
  XULONG returnTable = 0;  // the table left, whose room the table window opens next
  XLONG launchCreator = 0;
  XLONG launchGameId = 0;
  XLONG offline = 1;
  XLONG state = 1;
  char casinoHost[52] = "", chatHost[52] = "";
  XLONG casinoPort = 0, chatPort = 0;
  XLONG infodeskLines = 0, infodeskLineSpace = 0;
  XLONG infodeskPage = 1, infodeskPages = 1, infodeskChanged = 0;
  std::vector<CControlBase*> infodeskLineControls;  // the lines made beyond line 0, owned
  TPlayerIcons icons{};
  XLONG visibleGames = 0;
  TPlayerInfo playerInfo{};
  TServerMessage* serverMessage = nullptr;
  XLONG inLobby = 0;
  XLONG lobbyShown = 0;
  XLONG quitAnswer = 0;
  XLONG effects = 1;
  XULONG click = 0;
  CPalette* palette = nullptr;
  CBitmap* background = nullptr;
  CBitmap* iconSheet = nullptr;
  CBitmap* infodeskIcon = nullptr;
  XLONG optionsX = 0, optionsY = 0;
  XLONG commLog = 0;
  XLONG reconnectPending = 0;
  XLONG pageForward = 0;
  XLONG musicOpen = 0;
  // The song the table window opens (a game played before replaced the lobby's), or null.
  const char* tableMusic = nullptr;
  std::vector<const char*> chatUsers;
  std::string localUser;  // offline: the player's own entry in the list
  XLONG chatUsersChanged = 0;
};

// The one main object while it exists.
extern MainClient* mainClient;
