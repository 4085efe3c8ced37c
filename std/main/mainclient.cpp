// The main object's life and its machine's states.
#include "std/main/mainclient.h"

#include <cstdio>

#include "corvex/comm/commclient.h"
#include "corvex/comm/commnode.h"
#include "corvex/core/error.h"
#include "corvex/core/frameloop.h"
#include "corvex/core/globals.h"
#include "corvex/core/system.h"
#include "corvex/core/timing.h"
#include "corvex/core/xstring.h"
#include "corvex/gfx/bitmap.h"
#include "corvex/gfx/screens/screen.h"
#include "corvex/gui/dialog.h"
#include "corvex/gui/resdata.h"
#include "corvex/sound/sound.h"
#include "std/main/cashier.h"
#include "std/main/chatclient.h"
#include "std/main/clientdialogs.h"
#include "std/main/clientui.h"
#include "std/main/connect.h"
#include "std/main/dialogtext.h"
#include "std/main/gameslist.h"
#include "std/main/lobbybackdrop.h"
#include "std/main/login.h"
#include "std/main/options.h"
#include "std/main/reconnectinfo.h"
#include "std/main/resvalues.h"
#include "std/main/tablewindow.h"
#include "std/main/updatecheck.h"
#include "std/main/upserver.h"
#include "std/main/userinfo.h"

namespace {

// Used only offline: the user process is initialised with both ids, and the lobby node is created
// with the same node id.
constexpr XULONG kOfflineUser = 111111;
constexpr XULONG kLobbyNodeId = 1111;
constexpr XLONG kClickString = 10750;
constexpr XLONG kPlayerIcons = 10511;
constexpr XLONG kNewsPage = 10052;
constexpr XLONG kHelpPage = 10053;
constexpr XLONG kNoBrowserText = 10058;
// ConnectChat tries once per tick; after this many failures it shows a box and moves on without a
// chat.
constexpr XLONG kChatAttempts = 2000;
constexpr XLONG kCustomerPrefix = 10800;

}  // namespace

// Set by the constructor; cleared by the destructor only while it still points at that object.
MainClient* mainClient = nullptr;

MainClient::MainClient(CResData* program) : res(program) { mainClient = this; }

// Timers and the ticker stop first, then the windows that use the lobby node, then the user
// process, the node and the link. The client UI is cleared before the backdrop that listens to the
// dialogs holder, and the holder itself is deleted last but one.
MainClient::~MainClient() {
  RemoveAllTimers();
  StopTicker();
  delete cashier;
  cashier = nullptr;
  delete tableWindow;
  tableWindow = nullptr;
  delete chat;
  chat = nullptr;
  // The user process is disconnected only offline; online it is null.
  if (offline && userProcess) userProcess->Disconnect();
  delete userProcess;
  userProcess = nullptr;
  if (lobbyNode) lobbyNode->ExitCommNode();
  delete lobbyNode;
  if (link) link->Disconnect();
  delete link;
  FreeInfodeskLines();
  delete infodesk;
  delete quitWindow;
  if (options) options->Exit();
  delete options;
  delete lobbyWindow;
  delete lobbyBar;
  delete games;
  delete login;
  delete updateCheck;
  delete serverMessage;
  delete palette;
  delete background;
  delete iconSheet;
  delete infodeskIcon;
  if (sound) {
    sound->MIDI_Close();
    sound->Exit();
  }
  delete sound;
  SetClientUi(nullptr);
  delete backdrop;
  delete clientDialogs;
  delete messageRes;
  if (mainClient == this) mainClient = nullptr;
}

TLobbyContext MainClient::Context() {
  TLobbyContext c;
  c.res = res;
  c.link = link;
  c.node = lobbyNode;
  c.userProcess = userProcess;
  // With effects turned off the dialogs get no sound, so their clicks stay silent.
  c.sound = effects ? sound : nullptr;
  c.click = click;
  return c;
}

XLONG MainClient::Init(const char* host, XLONG port, const char* chat, XLONG chatPortNumber) {
  // An empty or missing host selects offline play, where an in-process user process answers on the
  // lobby node in place of a network link.
  offline = !host || !*host;
  if (offline) {
    userProcess = new CUPServer;
    if (!userProcess || !userProcess->Init(kOfflineUser, kLobbyNodeId))
      return xErrorTxt("MainClient::Init: Unable to start the offline user process");
    lobbyNode = CreateLobbyNode(kLobbyNodeId, 0);
    if (!lobbyNode) return 0;
  } else {
    xStrncpy(casinoHost, host, sizeof(casinoHost) - 1);
    xStrncpy(chatHost, chat ? chat : "", sizeof(chatHost) - 1);
    casinoPort = port;
    chatPort = chatPortNumber;
  }
  if (!res || !res->EnterDataChunk()) return xErrorTxt("Couldn't find datachunk in res script");
  // The line space is read only when the line count was found, so the errors below report the
  // first missing key; the data chunk is left before either error returns.
  const bool lines = ReadDataLong(res, "INFODESK_NUMLINES", &infodeskLines);
  const bool space = lines && ReadDataLong(res, "INFODESK_LINESPACE", &infodeskLineSpace);
  res->ExitDataChunk();
  if (!lines) return xErrorTxt("Couldn't find number of infodesk lines");
  if (!space) return xErrorTxt("Couldn't find number of infodesk linespace");
  // Lines beyond the controls' ids (3120 up to 3199) could not be told apart.
  if (infodeskLines < 1 || infodeskLines > 80)
    return xErrorTxt("Couldn't find number of infodesk lines");

  login = new Login;
  updateCheck = new CUpdateCheck;
  if (!login || !updateCheck) return xErrorTxt("MainClient::Init: Out of memory");

  sound = new CSound;
  // When the device cannot start, the error it raised is cleared so that Init can still succeed,
  // and every later user of sound sees nullptr.
  if (sound && sound->Init(32000, XSND_STEREO | XSND_16BIT, 20)) {
    sound->AllocAutoChannels(15);
    const char* sample = res->GetResString(kClickString);
    // A missing click string leaves click at 0, and Click plays nothing for 0.
    click = sample ? sound->LoadSample(sample) : 0;
  } else {
    // No sound device: the casino runs silent.
    delete sound;
    sound = nullptr;
    xGetErrorObject()->Clear();
  }

  if (!ReadPlayerIcons(res, &icons) ||
      !ReadDataValue(res, "NUMVISIBLEGAMES", &visibleGames,
                     "Couldn't find picture number of other picture"))
    return 0;
  // An out-of-range count falls back to 8: both -1 and 12 become 8.
  if (visibleGames < 0 || visibleGames > 8) visibleGames = 8;
  iconSheet = new CBitmap;
  infodeskIcon = new CBitmap;
  const char* sheetFile = res->GetResString(kPlayerIcons);
  if (!iconSheet || !sheetFile || !iconSheet->Load(sheetFile, 0) ||
      !iconSheet->ConvertRGB(0, 0, 24, 8, 8, 8, 16, 8, 0, 0))
    return xErrorTxt("MainClient::Init: Couldn't load the player pictures");

  // The games may change the screen's palette: the lobby's is set back from this copy.
  palette = new CPalette;
  // Without a screen, or when the clone fails, the copy is dropped and RestoreLobbyPalette does
  // nothing.
  if (!palette || !glb->activeScreen || !palette->Clone(glb->activeScreen->GetPalette())) {
    delete palette;
    palette = nullptr;
  }

  messageRes = new CResData;
  if (!messageRes || !messageRes->Load("xrs/message.xrs"))
    return xErrorTxt("Couldn't load message res");
  clientDialogs = new CClientDialogs(res, messageRes);
  if (!clientDialogs) return xErrorTxt("MainClient::Init: Out of memory");
  SetClientUi(clientDialogs);
  // The backdrop is given the holder just registered and listens to frames from Start on; a Start
  // that returns 0 fails Init.
  backdrop = new CLobbyBackdrop(this, clientDialogs);
  if (!backdrop || !backdrop->Start()) return xErrorTxt("MainClient::Init: Out of memory");
  AddTimer(TIMER_INTERVAL);
  return 1;
}

// Replacing the link disconnects and deletes the old one; attaching the same pointer again keeps
// it.
void MainClient::AttachLink(CCommRemoteClient* newLink) {
  if (link && link != newLink) {
    link->Disconnect();
    delete link;
  }
  link = newLink;
}

XLONG MainClient::ConnectOnline() {
  CConnect connection;
  char caFile[512] = "casino-ca.pem";
  ReadDataText(res, "CASINO_CAFILE", caFile, sizeof(caFile));
  connection.SetCAFile(caFile);
  // The box with the cause has been shown; the machine quits.
  if (!connection.Start(casinoHost, casinoPort, commLog)) return 29;
  AttachLink(connection.TakeLink());
  // The node is taken from the same connection as the link; state 4 runs the login next.
  lobbyNode = connection.TakeNode();
  AttachRawHook();
  return 4;
}

XLONG MainClient::StartChat() {
  chat = new CChatClient;
  if (!chat)
    ShowBoxAndWait("MainClient Error!", "Unable to create chatclient", 1);
  else if (!chat->Startup(chatHost, chatPort))
    ShowBoxAndWait("MainClient Error!", "Unable to start chatclient", 1);
  chatAttempts = 0;
  return 8;
}

XLONG MainClient::ConnectChat() {
  // With reconnect data from the login, state 9 tries to restore an interrupted game before the
  // lobby; otherwise state 5 draws the lobby.
  const XLONG next = login->reconnectData ? 9 : 5;
  if (chat && chat->Connect(login->userId, login->displayName, login->secondName, 1, 0))
    return next;
  // Without a chat the lobby still runs.
  if (++chatAttempts <= kChatAttempts) return 8;
  ShowBoxAndWait("MainClient Error!", "Unable to connect to chatserver", 1);
  return next;
}

XLONG MainClient::Tick() {
  // A link whose handler fails ends the run: flipping is turned on so the box can be seen, and
  // Tick returns 0.
  if (link && !link->NonBlockedHandler()) {
    if (glb->activeScreen) glb->activeScreen->SetFlipScreen(1);
    ShowBoxAndWait("You were disconnected", "Please restart the casino", 1);
    return 0;
  }
  if (chat) chat->Ticker();
  if (userProcess) userProcess->Poll();
  // The state is checked after Step, so a tick that enters state 19 or 26 already leaves the node
  // to the window that owns it.
  const XLONG result = Step();
  // The table selection window and the cashier read the lobby node themselves.
  if (result && state != 19 && state != 26) PumpLobbyNode();
  return result;
}

// Every case returns 1 except a failing StartUp and Leave; most cases run one handler and store
// the state it returns.
XLONG MainClient::Step() {
  switch (state) {
    case 1:
      return StartUp();
    case 2:
      state = ConnectOnline();
      return 1;
    case 4:
      state = LogIn();
      return 1;
    case 5:
      DrawLobbyBackground();
      inLobby = 1;
      state = 6;
      return 1;
    case 6:
      state = OpenLobby();
      return 1;
    case 7:
      state = StartChat();
      return 1;
    case 8:
      state = ConnectChat();
      return 1;
    case 9:
      state = Reconnect();
      return 1;
    case 10:
      // State 10 is the idle lobby; a quit request leads to the quit question.
      if (xDoUserWantToQuit()) state = 17;
      return 1;
    case 11:
      state = OpenInfodesk();
      return 1;
    case 12:
      UpdateInfodesk();
      if (xDoUserWantToQuit()) state = 15;
      return 1;
    case 13:
    case 14:
      // 13 opens the news page and 14 the help page; both return to the lobby whether or not a
      // browser opened.
      state = OpenBrowser(state == 13 ? kNewsPage : kHelpPage);
      return 1;
    case 15:
      state = CloseInfodesk();
      return 1;
    case 16:
      state = PlayGame();
      return 1;
    case 17:
      state = QuitQuestion();
      return 1;
    case 18:
      state = OpenTables();
      return 1;
    case 19:
      state = RunTables();
      return 1;
    case 20:
      state = LeaveTables();
      return 1;
    case 21:
      state = RunUserInfo();
      return 1;
    case 22:
      state = PageGames();
      return 1;
    case 23:
      state = AnimateGames();
      return 1;
    case 24:
      if (games) games->EndPage();
      state = 10;
      return 1;
    case 25:
      state = OpenCashier();
      return 1;
    case 26:
      // The cashier reads the lobby node itself until it ends.
      if (!cashier || !cashier->Step() || xSessionEnding()) state = 27;
      return 1;
    case 27:
      delete cashier;
      cashier = nullptr;
      // After the cashier closes, the server is told and a fresh balance is asked for before the
      // lobby shows again.
      SendLobbyRequest(lobbyNode, "UserLeftCashier");
      SendBalanceCheck();
      ShowLobby(1);
      state = 10;
      return 1;
    case 28:
      // quitAnswer stays 0 until the question is answered; a session that is ending counts as 1.
      // Answer 1 leads to Leave, any other value returns to state 10, and 2 also shows the lobby
      // again.
      if (xSessionEnding()) quitAnswer = 1;
      if (!quitAnswer) return 1;
      delete quitWindow;
      quitWindow = nullptr;
      if (quitAnswer == 2) ShowLobby(1);
      state = quitAnswer == 1 ? 29 : 10;
      quitAnswer = 0;
      // The quit request is cleared so that state 10 does not ask again at once.
      xSetUserWantToQuit(0);
      return 1;
    case 29:
    default:
      return Leave();
  }
}

XLONG MainClient::StartUp() {
  char keyFile[512] = "";
  if (ReadDataText(res, "UPDATE_KEY", keyFile, sizeof(keyFile))) updateCheck->SetKeyFile(keyFile);
  // A failed update check sets state 29 and returns 1, so Leave runs on the next tick.
  if (!updateCheck->Run()) return state = 29, 1;
  serverMessage = new TServerMessage{};
  games = new CGamesList;
  if (!serverMessage || !games) return 0;
  // A games list that cannot be read ends the program at once.
  if (!games->Load("games.txt", updateCheck->GetGameModules())) return 0;
  // Offline skips the connection (state 2) and goes straight to the login.
  state = offline ? 4 : 2;
  return 1;
}

XLONG MainClient::LogIn() {
  options = new COptions;
  // The lobby's options live in the "User" chunk with an empty name: nobody is logged in yet.
  if (!options || !options->Load(res, "Main", login->userName)) return 29;
  ApplySoundOptions();
  // Offline goes straight to the lobby, and online the chat is started first.
  if (!login->Run(Context())) return 29;
  return offline ? 5 : 7;
}

XLONG MainClient::QuitQuestion() {
  // A logout or `kill` asks nothing.
  if (!inLobby || xSessionEnding()) return 29;
  quitWindow = NewDialog(res, QUIT_QUESTION, DialogCallback, this);
  if (!quitWindow) return 29;
  // The lobby is hidden behind the question, and state 28 polls for the answer.
  ShowLobby(0);
  return 28;
}

XLONG MainClient::Leave() {
  xHandler();
  SendLobbyRequest(lobbyNode, "UserQuit");
  // A peer that stops reading would hold the exit: the flush gives up after FLUSH_LIMIT.
  FlushLink(link, FLUSH_LIMIT);
  return 0;
}

XLONG MainClient::OpenBrowser(XLONG address) {
  const char* url = res->GetResString(address);
  // When no browser opens, the box shows the failure text followed by the address.
  if (url && xShowURL(url)) return 10;
  char text[1024];
  const char* words = res->GetResString(kNoBrowserText);
  snprintf(text, sizeof(text), "%s %s", words ? words : "", url ? url : "");
  ShowBoxAndWait("Failed to find browser", text, 0);
  return 10;
}

XLONG MainClient::OpenCashier() {
  ShowLobby(0);
  cashier = new CCashierClient;
  if (!cashier) {
    ShowBoxAndWait("Error", "Couldn't create the cashier", 0);
    ShowLobby(1);
    return 10;
  }
  // Offline passes an empty customer prefix.
  const char* prefix = offline ? "" : res->GetResString(kCustomerPrefix);
  if (!cashier->Create("xrs/cashier.xrs", lobbyNode, static_cast<XULONG>(login->userId), prefix)) {
    // Its box says why.
    while (IsMessageBoxOpen())
      if (xHandler() != 0 || xDoUserWantToQuit()) break;
    delete cashier;
    cashier = nullptr;
    ShowLobby(1);
    return 10;
  }
  // Packets the cashier does not handle go to the lobby's answer handler while the cashier owns
  // the node.
  cashier->SetOtherPacketHandler([this](CKCBL& in) { TakeLobbyAnswer(in); });
  return 26;
}

XLONG MainClient::OpenTables() {
  ShowLobby(0);
  StopTicker();
  if (chat) chat->ClearLists();
  CTableWindow::TStart start;
  start.resPath = games ? games->GetResPath() : nullptr;
  start.lobbyNode = lobbyNode;
  start.sound = effects ? sound : nullptr;
  start.click = click;
  start.userId = static_cast<XULONG>(login->userId);
  start.displayName = login->displayName;
  start.balance = login->balance;
  start.log = commLog;
  start.chatUsers = &chatUsers;
  start.chat = chat;
  start.music = tableMusic;
  // The table last played is handed over once and then forgotten, so later openings start without
  // it.
  start.lastTable = returnTable;
  returnTable = 0;
  tableWindow = new CTableWindow;
  if (!tableWindow || !tableWindow->Init(start)) {
    delete tableWindow;
    tableWindow = nullptr;
    ShowBoxAndWait("ERROR", "Couldn't init jointable", 0);
    // A failed window still goes through LeaveTables, which shows the lobby, restarts the ticker
    // and restores the palette.
    return 20;
  }
  return 19;
}

XLONG MainClient::RunTables() {
  XLONG done = 0, creator = 0;
  XULONG table = 0;
  // A window that fails takes the player back to the lobby.
  if (!tableWindow || !tableWindow->Loop(&done, &table, &creator)) return 20;
  // Not done keeps the window looping; done with table 0 means the player left without choosing a
  // table.
  if (!done) return 19;
  if (!table) return 20;
  launchTableId = table;
  launchCreator = creator;
  delete tableWindow;
  tableWindow = nullptr;
  return 16;
}

XLONG MainClient::PlayGame() {
  // A failed launch, or a session that ends during the game, leads to Leave.
  if (!LaunchGame(launchGameId) || xSessionEnding()) return 29;
  SendBalanceCheck();
  xHandler();
  // The game may have changed "options.cfg".
  if (options) options->Revert();
  // A game started by Reconnect returns to the lobby with its music and sound options restored; an
  // ordinary game reopens the table window on the table just played.
  if (reconnectPending) {
    // The game's tune replaced the lobby's song.
    OpenLobbyMusic();
    ApplySoundOptions();
    ShowLobby(1);
    reconnectPending = 0;
    return 10;
  }
  tableMusic = res->GetResString(LOBBY_MUSIC);
  returnTable = launchTableId;
  // The screen keeps presenting: the table selection window draws on it as it comes (it does
  // not switch presenting on itself, so stopping here would leave it unseen).
  return 18;
}

XLONG MainClient::Reconnect() {
  CReconnectInfo info;
  // Only a run that restores a game sets the launch ids and the pending flag; either way the
  // machine goes on to state 5 and draws the lobby.
  if (info.Run(Context(), games) && info.Restored()) {
    launchGameId = info.GameId();
    launchTableId = static_cast<XULONG>(info.NewTableId());
    reconnectPending = 1;
  }
  return 5;
}

// Puts back the palette copied in Init; without a copy or a screen nothing changes.
void MainClient::RestoreLobbyPalette() {
  if (!palette || !glb->activeScreen) return;
  glb->activeScreen->SetPalette(palette);
  glb->activeScreen->SetSystemPalette();
}

XLONG MainClient::LeaveTables() {
  delete tableWindow;
  tableWindow = nullptr;
  xHandler();
  ShowLobby(1);
  // The lobby's music option, not the table window's, decides in the lobby.
  ApplySoundOptions();
  if (chat) chat->JoinChannel("Lobby");
  SendBalanceCheck();
  StartTicker();
  // Flipping is turned back on and the lobby palette restored after the table window and any game
  // it launched.
  if (glb->activeScreen) glb->activeScreen->SetFlipScreen(1);
  RestoreLobbyPalette();
  return 10;
}

XLONG MainClient::RunUserInfo() {
  CUserInfo details;
  // A successful run copies the edited profile into the login record; texts[7] and texts[10] are
  // used here as the second name and the display name.
  if (details.Run(Context(), login->userName, login->password, 0)) {
    login->gender = details.gender;
    login->iconIndex = details.iconIndex;
    xStrncpy(login->secondName, details.texts[7], Login::TEXT_LENGTH);
    // The user name changes with the password: the next save and login need the new pair.
    xStrncpy(login->userName, details.userName, Login::TEXT_LENGTH);
    xStrncpy(login->password, details.password, Login::TEXT_LENGTH);
    if (details.countryChanged || details.nicknameChanged) {
      xStrncpy(login->displayName, details.texts[10], Login::TEXT_LENGTH);
      ShowBalance();
      // A new display name redraws the balance line and the grey lobby picture, and online the
      // chat reconnects under the new name.
      RegreyLobby();
      if (chat && !offline)
        chat->Connect(login->userId, login->displayName, login->secondName, 0, 1);
    }
    // The list shows the player's names as saved.
    if (infodesk) ListInfodeskUsers();
  }
  // Whatever the dialog returned, the player's info is asked for again and the machine goes back
  // to state 12.
  SendLobbyRequest(lobbyNode, "GetPlayerInfo", KSTRING, login->displayName);
  return 12;
}

XLONG MainClient::PageGames() {
  if (!games) return 10;
  // pageForward picks the direction; state 23 animates until the list reports done.
  games->StartPage(pageForward);
  return 23;
}

XLONG MainClient::AnimateGames() {
  if (!games) return 10;
  games->Animate();
  games->DrawMenu();
  if (!games->IsDone()) return 23;
  games->EndPage();
  return 10;
}
