#pragma once
// The offline user process: stands in for the casino's user process in play for fun. It owns a
// server-type "InfoNode" and the file database, and answers the lobby's and its dialogs' requests
// that reach it through the in-process node delivery. Before a login it answers only what needs
// no account; after one, the lobby's requests and the cashier's for that user.
#include "corvex/core/types.h"

class CCommNode;
class CDBConnBase;
class CKCBL;
struct obdbUser;

class CUPServer {
public:
  // The most bookings one account-log answer lists (the newest).
  static constexpr XLONG MAX_LOG_ROWS = 1000;

  CUPServer();
  ~CUPServer();
  CUPServer(const CUPServer&) = delete;
  CUPServer& operator=(const CUPServer&) = delete;

  // The first number is not used (the lobby passes 111111); `nodeId` is the lobby node's id.
  XLONG Init(XULONG unused, XULONG nodeId);
  // Answers the packet waiting on the node, if any; always 1.
  XLONG Poll();
  // Whether a packet waits on the node for Poll.
  XLONG HasRequest() const;
  XLONG Disconnect();

  // Switches the node's log ("UserProc.LOG" in the working folder, created 0600, secrets
  // masked) on or off.
  void SetNodeLog(XLONG on);

  // 0 before a login, 1 after one.
  XLONG GetState() const { return state; }
  // The logged-in user's id; 0xFFFFFFFF before a login.
  XULONG GetUserId() const { return userId; }

private:
  // The requests of the received packet `in`, before and after a login.
  void NodeProcessingPreLogin(CKCBL& in);
  void NodeProcessingPostLogin(CKCBL& in);
  // The cashier's requests of the received packet: 1, or 0 when the answer could not be started
  // or the user could not be read.
  XLONG NodeProcessingCashierCmds();

  // Pre-login requests.
  void AnswerUsernameCheck(CKCBL& in, bool loggedIn);
  void AnswerLogin(CKCBL& in);
  void AnswerNewUser(CKCBL& in);
  // Post-login requests.
  void AnswerPlayerInfo(CKCBL& in);
  void AnswerUserInfo();
  void AnswerNamePassChange(CKCBL& in);
  void AnswerSetUserInfo(CKCBL& in);
  void AnswerBalance();
  void AnswerTableRequest(const char* answer);
  void AnswerTableSettings(CKCBL& in);

  // The cashier's answer chunks.
  XLONG AddTransferInfo(CKCBL& out);
  XLONG AddTextCodes(CKCBL& out);
  XLONG AddReggedCreditcards(CKCBL& out);
  XLONG AddLogAnswer(CKCBL& in, CKCBL& out);
  XLONG AddTransferAnswer(CKCBL& in, CKCBL& out);
  // The transfer's items, and its result: 0 error window, 1 OK, 2 OK without quitting, 3 none.
  XLONG DoTransfer(CKCBL& in, CKCBL& out, const char* name);
  // A deposit, or a withdrawal of at most the balance.
  XLONG DoCashTransfer(CKCBL& in, CKCBL& out, bool deposit);

  // Adds "Message" with the oldest pending database error, recording every pending one.
  void AddDatabaseError(CKCBL& out, const char* context);
  // "Success", or "Message" with the text when there is one.
  static void AddOutcome(CKCBL& out, const char* message);
  // Writes the user record back: 2 written, 1 refused, 0 the call failed. The refusal's texts
  // are dropped from the database's queue, and the record's password field is cleared.
  XLONG WriteUserRecord();
  // Forgets the texts that a refusal left in the database's queue: the answer already said it.
  void DropDatabaseErrors();
  // SendInit; on failure records `failText` (when given) and returns 0.
  XLONG BeginAnswer(const char* failText = nullptr);
  // Sends the answer built since BeginAnswer; a failure records `failText`.
  void EndAnswer(const char* failText = "Unable to send KCBL packet on node\n");

  CCommNode* node = nullptr;
  CDBConnBase* database = nullptr;
  XLONG state = 0;
  XLONG loginFlag = 0;
  XULONG nodeId = 0;
  XULONG userId = 0xFFFFFFFFu;
  obdbUser* user = nullptr;
};
