#pragma once
// The lobby's cashier: deposits, withdrawals, registered cards and the account log. Its windows
// and texts come from a resource script; what they do is written as small scripts, in that
// script and in the "CashierScript" chunks of the user process's answers, run with a fixed
// command set. Requests and answers travel on the lobby node inside a "PrivatePlayerData" chunk
// "Cashier". The lobby calls Step once a turn until it returns 0.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "corvex/core/types.h"
#include "corvex/gui/dialog.h"
#include "corvex/gui/resdata.h"

class CCommNode;
class CControlBase;
class CKCBL;

// A cashier window: a dialog whose entries the cashier walks to fill and save it.
class CCashierWindow : public CDialog {
public:
  std::vector<TGuiCtrl*> Entries();

  // A static's text as the script gave it, codes unreplaced, and the size of its own buffer
  // (0: none, the shown text gets one of its length).
  struct TCodedText {
    CControlBase* control;
    std::string script;
    XLONG own;
  };
  std::vector<TCodedText> texts;
};

// One transfer: the window it belongs to, the values of its controls as the "ReqTransfer" chunk
// will carry them, the controls to disable and the four texts of "%TRANSFERINFO".
struct TCashierTransfer {
  static constexpr int MAX_DISABLE = 20;
  static constexpr int TEXT_LENGTH = 200;

  XLONG windowId = 0;
  std::string name;
  // Control name and value, in the order first stored.
  std::vector<std::pair<std::string, std::string>> values;
  XLONG disable[MAX_DISABLE] = {};
  XLONG disableCount = 0;
  char texts[4][TEXT_LENGTH + 1] = {};

  // Stores `value` under `control`, replacing an earlier value of that name.
  void Store(const char* control, const char* value);
  // The value stored under `control`, or null.
  const char* Value(const char* control) const;
};

// A registered card: its name and up to ten (control, text) fields.
struct TCashierCard {
  static constexpr int NAME_LENGTH = 30;
  static constexpr int MAX_FIELDS = 10;
  static constexpr int FIELD_LENGTH = 99;

  char name[NAME_LENGTH + 1] = {};
  XLONG fieldCount = 0;
  XLONG fieldIds[MAX_FIELDS] = {};
  char fields[MAX_FIELDS][FIELD_LENGTH + 1] = {};
};

// The text codes and the transfer that "%"-texts draw on.
struct TCashierTextSource {
  const std::vector<std::pair<std::string, std::string>>* codes = nullptr;
  const TCashierTransfer* transfer = nullptr;
};

// Copies `text` into `out` (`size` bytes) with each "%" examined: "%%" gives "%", "%TRANSFERINFO"
// the transfer's information, "%<code>" (the first code of the list that the following text
// begins with, in any case) that code's text; any other "%" stays. 1, or 0 when the result does
// not fit (`out` then holds a cut copy).
XLONG CashierExpandText(const char* text, const TCashierTextSource& source, char* out, size_t size);
// The transfer's information: each of its four texts longer than 2 characters with its label
// (left out with the text's first character when that is "@") and two line feeds.
std::string CashierTransferInfo(const TCashierTransfer* transfer);

class CCashierClient : public CResData {
public:
  static constexpr int WINDOW_SLOTS = 6;
  static constexpr int PREFIX_LENGTH = 63;
  static constexpr int PINCODE_LENGTH = 30;
  static constexpr int MAX_LOG_COLUMNS = 10;
  // Texts of controls without a buffer of their own are converted in one of this size.
  static constexpr int CONVERT_BUFFER = 2048;
  // The deposit window and its amount.
  static constexpr XLONG AMOUNT_WINDOW = 1100;
  static constexpr XLONG AMOUNT_CONTROL = 1200;

  enum TState : XLONG {
    IDLE = 0,
    FIRST_REQUEST = 1,
    FIRST_ANSWER = 2,
    RECREATE = 3,
    RUN_SCRIPT = 5,
    REQUEST_LOG = 6,
    END = 7,
  };

  // One command of a script: its name and its arguments.
  struct TCommand {
    std::string name;
    std::vector<std::string> args;
  };

  CCashierClient() = default;
  ~CCashierClient() override;
  CCashierClient(const CCashierClient&) = delete;
  CCashierClient& operator=(const CCashierClient&) = delete;

  // Loads the resource script and reads its time-out; 1, or 0 after a box titled "Cashier setup
  // error". `prefix` (at most 63 characters) goes in front of the "Pincode" text.
  XLONG Create(const char* script, CCommNode* node, XULONG userId, const char* prefix);
  // One turn: 1 to go on, 0 when the cashier has ended or failed.
  XLONG Step();
  // Closes every window and frees every list and the resource data.
  void Destroy();

  // A packet on the node without a "Cashier" chunk goes here (the lobby reads its balance).
  void SetOtherPacketHandler(std::function<void(CKCBL&)> handler) {
    otherPacket = std::move(handler);
  }

  // Runs the commands in order; the window that ran them (none from answers and states).
  void RunCommands(const std::vector<TCommand>& commands, CDialog* from = nullptr);
  // Runs the script of the resource data's "Scripts" chunk named `name`.
  XLONG RunScript(const char* name, CDialog* from = nullptr);
  // The text codes replaced into `text` as a window's text is; "" after the box when the result
  // does not fit in `size` bytes.
  std::string ExpandText(const char* text, size_t size = CONVERT_BUFFER);
  // Converts the texts of every static control of `dialog` through the text codes.
  void ConvertTexts(CDialog* dialog);

  // What tests and the lobby read.
  XLONG GetState() const { return state; }
  CCashierWindow* Window(XLONG slot) const {
    return slot >= 0 && slot < WINDOW_SLOTS ? windows[slot] : nullptr;
  }
  // The open window of id `id`, or null.
  CCashierWindow* FindWindow(XLONG id) const;
  XLONG OpenWindows() const;
  const TCashierTransfer* CurrentTransfer() const;
  const TCashierTransfer* PreviousTransfer() const;
  const TCashierTransfer* FindTransfer(const char* name) const;
  const std::vector<std::pair<std::string, std::string>>& TextCodes() const { return codes; }
  const std::vector<TCashierCard>& Cards() const { return cards; }
  double SecurityCodeAmount() const { return securityAmount; }
  XLONG LogDay() const { return logDay; }
  XLONG LogMonth() const { return logMonth; }
  XLONG RequestPending() const { return requestPending; }

private:
  struct TLogRow {
    std::string columns[MAX_LOG_COLUMNS];
  };

  // The one selector of each kind a cashier has.
  struct TComboRef {
    XLONG window = 0;
    XLONG control = 0;
    bool Is(XLONG w, XLONG c) const { return control && window == w && control == c; }
  };

  static void WindowCallback(XLONG msg, XLONG window, XLONG control, XLONG value, void* data);
  void OnEvent(XLONG msg, XLONG window, XLONG control, XLONG value);
  // Shows a box; the cashier carries on.
  static void Box(const char* title, const char* text);

  // Answers (cashier_answers.cpp); the received document's cursor is in its "Cashier" chunk.
  XLONG TakePacket(bool* answered);
  XLONG ReadTransferInfo(CKCBL& in);
  XLONG ReadTransfer(CKCBL& in, TCashierTransfer& transfer);
  XLONG ReadTextCodes(CKCBL& in);
  XLONG ReadCards(CKCBL& in);
  XLONG ReadLog(CKCBL& in);
  // Opens the request packet; 0 after the box when it cannot be sent.
  XLONG BeginRequest();
  XLONG EndRequest();
  XLONG SendFirstRequest();
  XLONG SendLogRequest();
  XLONG SendTransfer();
  XLONG SendRemoveCard(const std::vector<std::string>& args);

  // Commands (cashier_script.cpp).
  void Run(const TCommand& command, CDialog* from);
  void OpenWindows(const std::vector<std::string>& names);
  void RecreateWindow(const std::vector<std::string>& args, CDialog* from);
  void SelectCombo(const std::vector<std::string>& args);
  void CloseWindows(const std::vector<std::string>& names);
  void SetControlStates(const std::vector<std::string>& names, XLONG controlState);
  void NewTransfer(const std::vector<std::string>& args);
  void SetTextCode(const std::vector<std::string>& args);
  void EnableWindows(XLONG on);
  // The script `name` of the "Scripts" chunk, copied; 0 after the box when it is missing.
  XLONG ReadScript(const char* name, std::vector<TCommand>* commands);
  XLONG HasScript(const char* name);
  void AddTextCode(const char* code, const char* text);
  void ShowMessageText(const char* text);

  // Windows (cashier_windows.cpp).
  CDialog* OpenWindow(XLONG id);
  // Window `id` made into `slot`, placed at the main window's corner plus its own place (the
  // main window in its own), and filled; null after the box.
  CDialog* MakeWindow(XLONG id, XLONG slot);
  void CloseWindow(XLONG slot);
  // Saves `window` into its transfer and makes window `id` in its slot.
  void Rebuild(CDialog* window, XLONG id);
  void Fill(CDialog* dialog);
  // One static's text through the text codes.
  void ShowText(const CCashierWindow::TCodedText& text);
  // The statics of the open windows whose script text holds `code`, converted again.
  void ShowCodeAnew(const char* code);
  // ExpandText's work: false after the box.
  bool Expand(const char* text, size_t size, std::string* result);
  void FillCombos(CDialog* dialog);
  void FillCombo(CDialog* dialog, XLONG control);
  void FillFromTransfer(CDialog* dialog);
  void FillLogOverview();
  void ShowLogRow(XLONG row);
  void ShowCard(XLONG index);
  void Save(CDialog* dialog);
  void Redraw(CDialog* dialog);
  TCashierTransfer* TransferOf(XLONG windowId);
  // The control `name` names in the open windows: its window and id; 0 when none has it.
  XLONG FindControl(const char* name, CDialog** dialog, XLONG* id);
  // Frees the windows whose destruction waited for their control's event.
  void FreeDoomed();
  void AmountChanged(CDialog* dialog);
  // Takes the day and month of entry `row` of "LogTimeFrame"; 0 after the box.
  XLONG TakeTimeFrame(XLONG row);

  CCommNode* node = nullptr;
  XULONG userId = 0;
  char prefix[PREFIX_LENGTH + 1] = {};
  XLONG state = IDLE;
  XLONG created = 0;
  CCashierWindow* windows[WINDOW_SLOTS] = {};
  // Windows closed while one of their controls' events ran: freed on the next turn.
  std::vector<CCashierWindow*> doomed;
  XLONG inEvent = 0;
  XLONG amountCheck = 0;  // the deposit window was made: its amount is read on the next turn
  CDialog* foreground = nullptr;
  XLONG windowToCreate = 0;
  std::string scriptToRun;
  XLONG scriptWindow = 0;  // the window whose control asked for the script
  double timeout = 0;
  XLONG requestPending = 0;
  XULONG requestStart = 0;
  std::vector<std::pair<std::string, std::string>> codes;
  std::vector<std::unique_ptr<TCashierTransfer>> transfers;
  TCashierTransfer* current = nullptr;
  TCashierTransfer* previous = nullptr;
  std::vector<TCashierCard> cards;
  XLONG logIds[MAX_LOG_COLUMNS] = {};
  XLONG logIdCount = 0;
  std::vector<TLogRow> logRows;
  XLONG logDay = -1, logMonth = -1;
  double securityAmount = 0;
  TComboRef overviewCombo, timeFrameCombo, cardCombo;
  std::function<void(CKCBL&)> otherPacket;
};
