#pragma once
// The client half of every table: it follows the server table's messages, keeps the seats,
// money, think bubbles and icons of all players, joins the table (clock comparison, then the
// replay of the round so far), and runs the game's client hooks in its client states. Each
// game's client table supplies the pure operations.
#include "corvex/comm/commnode.h"
#include "corvex/comm/timediff/timediff.h"
#include "corvex/core/llist.h"
#include "corvex/core/types.h"
#include "corvex/gui/mouse.h"
#include "corvex/startup/pluginentry.h"
#include "std/table/tablebase.h"
#include "std/table/ticker.h"

class CClientCreateTable;
class CChatClient;
class CDialog;
class CWindowBase;
class CPlayerTag;
class CResData;
class CBitmap;
class CCommRemoteClient;
class CSound;
class CTablePanel;
class CTableSound;

// The host's record of a server message, shown by the table: state 2 leaves the seat when the
// box closes. One layout for the host and every plug-in.
using SHostServerMsg = TServerMessage;

class CClientTableBase : public CTableBase {
public:
  enum : XLONG {
    STATE_START = 0,
    STATE_WAIT_NEW_ROUND = 1,
    STATE_BETTING = 2,
    STATE_TABLE_INFO = 3,
    STATE_GAME = 4
  };
  // Turns a joining client waits for "RequestTimeDiffAnswer" or "RequestReconnectAnswer".
  static constexpr XLONG ANSWER_WAIT_TURNS = 750;
  static constexpr XLONG SERVER_MSG_TEXT = 1000;
  // Live table messages held during a replay at most; older ones are dropped.
  static constexpr XLONG MAX_HELD = 1024;

  CClientTableBase();
  ~CClientTableBase() override;

  // online: 1 when the table runs in the casino.
  XLONG Init(XLONG online, XLONG b, XLONG c) override;
  XLONG Exit() override;
  const char* GetSideName() override { return "Client"; }
  XULONG GetNodeType() override { return CNODE_CLIENT; }
  XLONG CreatePlayer(XLONG seat, XULONG userId) override { return CreatePlayerGame(seat, userId); }
  XLONG DeletePlayer(XLONG seat) override { return DeletePlayerGame(seat); }
  XLONG GetTimeLeft() override;

  // ---- What each game supplies ----
  virtual XLONG ClientInit() = 0;
  virtual XLONG ClientExit() = 0;
  virtual XLONG ClientLoadBitmaps() = 0;
  virtual XLONG ClientUnLoadBitmaps() = 0;
  virtual XLONG ClientInitSound() = 0;
  virtual XLONG ClientExitSound() = 0;
  virtual XLONG ClientGetParams() = 0;
  virtual XLONG ClientGUIInit() = 0;
  virtual XLONG ClientGuiExit() = 0;
  virtual const char* GetHelpURL() { return ""; }
  virtual const char* GetBrowserErrorText() { return ""; }
  virtual XLONG UserWantsToQuit() { return SendDeAllocateSlot(); }
  virtual XLONG IsDone() { return done; }
  virtual XLONG SetTimeOutMeter(XLONG total, XLONG elapsed) = 0;
  virtual XLONG UpdatePlayers() = 0;
  virtual XLONG OnPlayerMoney(XLONG seat);
  // A seat's picture, flags and name have come (the base has stored them): a game whose tags
  // were drawn before shows them now.
  virtual XLONG OnPlayerIcon(XLONG seat);
  virtual XLONG GameHandler() = 0;
  virtual XLONG AnimHandler() = 0;
  virtual XLONG RecvTableInfo() = 0;
  virtual XLONG BetTimeOut() = 0;
  virtual XLONG RecvGameSpecData() = 0;
  virtual XLONG HandleDeallocate(XLONG seat, XULONG userId) = 0;
  virtual XLONG HandleAllocate(XLONG seat, XULONG userId, XLONG answer) = 0;
  virtual XLONG HandleReserve(XLONG seat, XULONG userId, XLONG answer);
  virtual XLONG HandleReconnectEnd() = 0;
  virtual XLONG HandleBet() = 0;
  virtual XLONG CheckIncomingBetData() = 0;
  virtual XLONG ShowTimeLeft(XLONG ms) = 0;
  virtual XLONG SlotAllocBlocked() = 0;
  virtual XLONG EnableSlotAllocButtons() = 0;
  virtual XLONG DisableSlotAllocButtons() = 0;
  virtual XLONG SetActive(XLONG flag) = 0;
  virtual XLONG PanelSwitched() { return 1; }
  virtual XLONG UpdateCashDisplay() = 0;
  virtual XDOUBLE GetMyBetTotal() { return 0.0; }
  // Once a round, on the first turn of its bets, before anything is placed in them: the
  // displays of the bets leave the last round and show what stands now.
  virtual XLONG BetsOpened() { return 1; }
  // A click of the mouse on the table's own picture (x, y in screen pixels, buttons 1 left,
  // 2 right, 0 none held), for tables that take bets by pointer rather than through controls.
  virtual XLONG MouseBet(XLONG, XLONG, XLONG) { return 1; }
  // The window of the table's own picture: a button change another window took is no bet.
  virtual const CWindowBase* TableWindow() const { return nullptr; }
  // MouseBet for each button change since the last frame, then for the pointer as it stands:
  // a press and release within one frame count as a click. Nothing reaches the table before it
  // shows, nor a button pressed on another window (a dialog, the panel) until it is released,
  // nor the second click of a double click whose first another window took.
  XLONG MouseBetSteps();
  // Button changes until now, and the buttons held now, are not the bets' (the clicks that
  // opened the table, a click during the round).
  void SkipPointerSteps();
  // The buttons of one change that are the table's (`foreign`: another window took it).
  XLONG TableButtons(const TMouseStep& step, bool foreign);
  // A line of the chat: to the panel's chat window, when there is a chat.
  virtual XLONG AddChatLine(const char* text);
  // The music plays or pauses by the panel's music option, which is then saved.
  virtual XLONG UpdateMusic();
  // The table's tune (file 10700) opened looping and paused; the music option then plays it.
  XLONG OpenTableTune();
  virtual XLONG PlayButtonSound() = 0;
  virtual XLONG CloseServerMsg();
  virtual XLONG ShowPendingServerMsg();
  virtual XLONG ShowServerMsg(const char* title, const char* text, XLONG kind);

  // One turn; 0 ends the plug-in's loop as a failure, with the reason on the error object.
  XLONG ClientHandler();

  // ---- Set by the entry ----
  void SetUserId(XULONG id) { userId = id; }
  XULONG GetUserId() const { return userId; }
  void SetUserName(const char* name);
  const char* GetUserName() const { return userName; }
  void SetSound(CSound* s) { sound = s; }
  CSound* GetSound() const { return sound; }
  void SetChatClient(CChatClient* c) { chatClient = c; }
  CChatClient* GetChatClient() const { return chatClient; }
  void SetHostConnection(CCommRemoteClient* link) { hostConnection = link; }
  void SetHostRecord(SHostServerMsg* record) { hostRecord = record; }
  void SetCreateTable(XLONG flag) { creating = flag; }
  void SetCommLog(XLONG flag);

  // ---- For the games ----
  void BeginAnimation(XLONG id) { animationId = id ? id : 1; }
  void EndAnimation() { animationId = 0; }
  XLONG IsAnimating() const { return animationId != 0; }
  XLONG IsSeated();
  XLONG IsPlaying();
  // 1 when this user holds `seat`.
  XLONG IsMine(XLONG seat);
  XLONG GetMySlot(XLONG* mine = nullptr);
  XDOUBLE GetMyMoneyLeft();
  // What the panel's chips may reach: the money left at the player's seats. A game whose seats
  // are taken with a chip offers its chips before the player sits.
  virtual XDOUBLE ChipMoneyLeft() { return GetMyMoneyLeft(); }
  XLONG HasEnoughMoney(XDOUBLE amount) { return ChipMoneyLeft() >= amount; }
  // From the panel's lit chip up, lights the first that meets `minimum` on its own and the money
  // covers: a lone chip below the table minimum would be taken now and voided at the close.
  void LightChipMeeting(XDOUBLE minimum);
  void SetChipValue(XLONG value) { chipValue = value; }
  XLONG GetChipValue() const { return chipValue; }
  XLONG IsSlotStatusKnown();
  XLONG IsReconnecting() const { return !reconnectEnded; }
  XLONG SetWantToAllocSlot(XLONG wish, XLONG reserve = 0);
  XLONG SendDeAllocateSlot();
  XLONG SendRequestAnswer(XLONG answer);
  XLONG GetClientState() const { return clientState; }
  XLONG GetGameState() const { return gameState; }
  XLONG IsJoined() const { return joined; }
  XLONG IsLeaving() const { return leaving; }
  XLONG IsCreating() const { return creating; }
  XLONG GetSeatButtonState() const { return seatButtonState; }
  XLONG GetLastSeatAnswer() const { return lastSeatAnswer; }
  XULONG GetPendingJoinRequest() const { return pendingJoinRequest; }
  const char* GetJoinRequestName() const { return joinName; }
  const char* GetJoinRequestReason() const { return joinReason; }
  XLONG GetMaxIdle() const { return maxIdle; }
  XLONG GetSlotStatusOf(XLONG seat) { return IsSeat(seat) ? slotStatus[seat] : -1; }
  XLONG GetThinkBubble(XLONG seat) { return IsSeat(seat) ? thinkBubbles[seat] : 0; }
  XLONG GetPicIndex(XLONG seat) { return IsSeat(seat) ? picIndexes[seat] : 0; }
  XLONG GetIconFlags(XLONG seat) { return IsSeat(seat) ? iconFlags[seat] : 0; }
  // Gives `tag` the seat player's own picture: his icon flags choose the sheet's row (the
  // picture set, greyed on a second seat), his picture index the picture in it.
  XLONG ShowPlayerIcon(CPlayerTag* tag, XLONG seat);
  const char* GetName(XLONG seat) { return IsSeat(seat) && names[seat] ? names[seat] : ""; }
  XDOUBLE GetMoney(XLONG seat) { return IsSeat(seat) ? money[seat] : 0.0; }
  XLONG IsBetSent() const { return betSent; }
  void SetBetSent(XLONG flag) { betSent = flag; }
  CClientCreateTable* GetTableCreator() const { return tableCreator; }
  CDialog* GetMessageBox() const { return messageBox; }
  // Set by the message box's close button.
  void SetMessageClosed() { messageClosed = 1; }
  XLONG IsMessageClosed() const { return messageClosed; }
  const char* GetLastServerMsgLine() const { return lastServerMsg; }

  // The panel, made by Init; each game's ClientInit sets it up (CTablePanel::Init).
  CTablePanel* GetPanel() const { return panel; }
  CTicker* GetTicker() { return &ticker; }
  // The ticker shows in the panel's scroll text (control 414); 0 without it.
  XLONG ClientInitScroll();
  XLONG ClientExitScroll();

  // The table node's next packet for the game: 1 with it taken and its document at the first
  // item, 0 with none or after carrying out one of the base's own items (the base looks at one
  // packet a turn, so the game may meet them), -1 when it cannot be read.
  // commandsToGame: "Command" and "PlayerSeats" packets go to the game as well.
  XLONG TakeGamePacket(bool commandsToGame = false);

  // ---- The game's script ----
  // A text of the script, "" when it has none.
  const char* ResString(XLONG id);
  // A file name of the script; null when it has none or names a file outside the installation.
  const char* ResFile(XLONG id);

  // ---- Control operations on a dialog ----
  static XLONG DisableControl(CDialog* dialog, XLONG id);
  static XLONG HideControl(CDialog* dialog, XLONG id);
  static XLONG EnableControl(CDialog* dialog, XLONG id);
  static XLONG SetControlText(CDialog* dialog, XLONG id, const char* text);

protected:
  // Reads the game's script into `res` once; 0 (and no script) when it cannot be read.
  XLONG LoadScript(const char* path);
  void FreeScript();
  // The script's samples (its texts from 10000 on) into `into`; a missing one stays silent.
  void LoadSamples(CTableSound& into, XLONG count);

  // The joining steps of ClientHandler; 0 ends the game.
  XLONG Join();
  XLONG WaitAnswer(const char* answer, const char* caller, XLONG& result);
  XLONG CheckTableNode();
  XLONG CheckSlotAllocNode();
  XLONG CheckSlotStatusNode();
  XLONG CheckPlayerNode();
  XLONG RunSeatButtons();
  XLONG RunClientState();
  XLONG StateWaitNewRound();
  XLONG HandleReconnectEndItem();
  XLONG HandlePlayerSeats();
  XLONG ReadPlayerNodeMessage(CKCBL& doc);
  XLONG SendSeatRequest(const char* request, XLONG seat);
  XLONG SendIdItem(const char* item);
  // The chat client's poll; its new lines go to AddChatLine.
  void RunChat();
  // A server message's line: kept, and shown in the panel's chat window.
  XLONG ShowServerLine(const char* line);
  void FreePanel();
  void FreeHeld();
  void FreeNames();
  // The replay filter of the table and reconnect nodes.
  static XLONG RecvTableNodeCallback(CCommNode* node, void*& data, XULONG& size, XLONG& keep);
  static XLONG RecvReconnectNodeCallback(CCommNode* node, void*& data, XULONG& size, XLONG& keep);
  XLONG OnTableNodePacket(void*& data, XULONG& size, XLONG& keep);
  XLONG OnReconnectNodePacket(void*& data, XULONG& size, XLONG& keep);
  XLONG HandOver(const void* data, XULONG size, XULONG session);
  void RegisterClient(bool on);
  // The client table whose table node (or reconnect node) `node` is.
  static CClientTableBase* TableOf(CCommNode* node, bool reconnect);
  // Player chunks ("PlNode", "JoinRequest") are taken only for this user.
  bool ChunkAllowed(CCommNode* node, XULONG userId, XLONG seat) override;

  CResData* messageRes = nullptr;
  CResData* res = nullptr;  // the game's script, from LoadScript
  XLONG* slotStatus = nullptr;
  XLONG* thinkBubbles = nullptr;
  XLONG* picIndexes = nullptr;
  XLONG* iconFlags = nullptr;
  char** names = nullptr;
  XLONG nameCount = 0;  // the seats `names` was made for (the seats go before Exit runs)
  XDOUBLE* money = nullptr;
  XLONG clientState = STATE_START;
  XLONG gameState = 0;
  XLONG animationId = 0;
  XLONG betSent = 0;
  XLONG betsOpenedTold = 0;  // BetsOpened ran for this round's bets
  XULONG pointerSerial = 0;  // the mouse's next button change not yet seen by the bets
  XLONG foreignHeld = 0;     // buttons pressed on another window, not yet released
  XLONG pointerHeld = 0;     // the buttons held at the last change seen
  TMouseStep foreignUp{};    // where and when a button pressed on another window came up
  XLONG foreignUpSeen = 0;
  XLONG creating = 0;
  XLONG started = 0;  // the start state's activation has been done
  XLONG done = 0;
  XLONG leaving = 0;
  XLONG activeFlag = 1;
  XLONG maxIdle = 5;
  XLONG online = 0;
  CTicker ticker;
  CTablePanel* panel = nullptr;
  CChatClient* chatClient = nullptr;
  CClientCreateTable* tableCreator = nullptr;
  XULONG userId = 0;
  char userName[64] = {};
  CSound* sound = nullptr;

  CTimeDiffClient* timeDiff = nullptr;
  XLONG timeDiffStarted = 0;
  XLONG timeDiffAnswered = 0;
  XLONG timeDiffDone = 0;
  XLONG answerWait = 0;
  XLONG reconnectStarted = 0;
  XLONG reconnectUnderWay = 1;
  XLONG replaying = 0;
  XLONG reconnectEnded = 0;
  XLONG joined = 0;
  CLList held;  // SHeldPacket*, owned
  XLONG seatButtonState = 0;
  XLONG wantedSeat = 0;
  XLONG wantsReserve = 0;
  XLONG lastSeatAnswer = 0;
  XULONG pendingJoinRequest = 0;
  char joinName[51] = {};
  char joinReason[257] = {};
  CCommRemoteClient* hostConnection = nullptr;
  SHostServerMsg* hostRecord = nullptr;
  CDialog* messageBox = nullptr;
  CBitmap* messageIcon = nullptr;
  XLONG messageClosed = 0;
  XLONG chipValue = 0;
  XLONG commLog = 0;
  char lastServerMsg[SERVER_MSG_TEXT + 1] = {};
};
