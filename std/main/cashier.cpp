// The cashier's life and its turn: the first request, the answers, the time-out and the states.
#include "std/main/cashier.h"

#include <cmath>

#include "corvex/comm/commbase.h"
#include "corvex/comm/commnode.h"
#include "corvex/core/error.h"
#include "corvex/core/timing.h"
#include "corvex/core/xstring.h"
#include "corvex/gui/dialog.h"
#include "std/main/clientui.h"

namespace {

const char kSetupError[] = "Cashier setup error";
const char kCashierError[] = "Cashier error";

// Values of these keywords are written as "xxxxx" in the comm logs.
void RegisterSecrets() {
  // The keywords are registered once per process, however many cashiers are created.
  static bool done = false;
  if (done) return;
  done = true;
  for (const char* keyword : {"Pincode", "ReqTransfer", "ReggedCreditcards"})
    CommAddSecretKeyword(keyword);
}

}  // namespace

CCashierClient::~CCashierClient() { Destroy(); }

void CCashierClient::Box(const char* title, const char* text) { ShowMessageBox(title, text, 0); }

XLONG CCashierClient::Create(const char* script, CCommNode* lobbyNode, XULONG user,
                             const char* pinPrefix) {
  // Destroying first lets Create be called again on a cashier that is already running.
  Destroy();
  node = lobbyNode;
  userId = user;
  xStrncpy(prefix, pinPrefix ? pinPrefix : "", PREFIX_LENGTH);
  prefix[PREFIX_LENGTH] = 0;
  RegisterSecrets();
  if (!Load(script)) {
    Box(kSetupError, "Unable to load resource script");
    return 0;
  }
  float seconds = 0;
  // The time-out must be a finite, non-negative number of seconds; it is compared in milliseconds
  // in Step.
  const bool found = EnterDataChunk() && FindItem("TimeoutTime") && GetFloat(0, &seconds) &&
                     std::isfinite(seconds) && seconds >= 0;
  // Puts the cursor back at the main chunk whether or not the item was found.
  MainChunk();
  if (!found) {
    Box(kSetupError, "Unable to get the timeout time");
    // The loaded script is released, and `created` stays 0, so Step returns 0.
    Free();
    return 0;
  }
  timeout = seconds;
  state = FIRST_REQUEST;
  created = 1;
  return 1;
}

void CCashierClient::Destroy() {
  for (XLONG slot = 0; slot < WINDOW_SLOTS; slot++) CloseWindow(slot);
  // Called from the lobby's turn, never inside a window's event.
  inEvent = 0;
  FreeDoomed();
  codes.clear();
  transfers.clear();
  current = previous = nullptr;
  cards.clear();
  logRows.clear();
  logIdCount = 0;
  overviewCombo = timeFrameCombo = cardCombo = TComboRef{};
  foreground = nullptr;
  requestPending = 0;
  amountCheck = 0;
  // Free runs only after a successful Create, so destroying a cashier that never loaded frees
  // nothing.
  if (created) Free();
  created = 0;
  state = IDLE;
}

XLONG CCashierClient::Step() {
  if (!created) return 0;
  FreeDoomed();
  // One-shot: the deposit amount is read on the turn after the deposit window was made.
  if (amountCheck) {
    amountCheck = 0;
    CDialog* deposit = FindWindow(AMOUNT_WINDOW);
    if (deposit && deposit->GetGuiCtrl(AMOUNT_CONTROL)) AmountChanged(deposit);
  }
  bool answered = false;
  // The time-out is checked only on turns with no data waiting.
  if (node && node->IsDataAvailable()) {
    if (!TakePacket(&answered)) return 0;
  } else if (requestPending && xTimeDiff(requestStart, xGetTime()) > timeout * 1000.0) {
    // Once per request: a late answer is still taken, but the script does not run again.
    requestPending = 0;
    RunScript("RequestTimedOut");
  }
  XLONG result = 1;
  // Each one-shot state returns to IDLE before it does its work, so a state set by the script it
  // runs survives to the next turn.
  switch (state) {
    case FIRST_REQUEST:
      // Set before sending, so the next answer is read as the first one.
      state = FIRST_ANSWER;
      if (!SendFirstRequest()) result = 0;
      break;
    case FIRST_ANSWER:
      if (!answered) break;
      state = IDLE;
      if (!ReadTransferInfo(node->RecvDocument()) || !ReadTextCodes(node->RecvDocument())) {
        result = 0;
        break;
      }
      RunScript("Start");
      break;
    case RECREATE:
      state = IDLE;
      if (foreground) Rebuild(foreground, windowToCreate);
      foreground = nullptr;
      break;
    case RUN_SCRIPT: {
      state = IDLE;
      // Copied because the script it runs may overwrite `scriptToRun`.
      const std::string name = scriptToRun;
      RunScript(name.c_str(), FindWindow(scriptWindow));
      break;
    }
    case REQUEST_LOG:
      state = IDLE;
      if (!SendLogRequest())
        result = 0;
      else
        RunScript("ReqestLog");
      break;
    // END makes every later Step return 0 too.
    case END:
      result = 0;
      break;
    default:
      break;
  }
  // The cursor is left in the chunk and the packet is freed only here, after FIRST_ANSWER has read
  // the transfer info and codes from it.
  if (answered) {
    node->RecvDocument().ExitChunk();
    node->RecvKCBLFree();
  }
  return result;
}

// Takes the waiting packet. One with a "Cashier" chunk is an answer: its script runs, its cards
// and log are read and the request timer stops; the cursor stays in the chunk for the states.
// Any other packet is not the cashier's (a late lobby answer) and goes to the lobby's handler.
XLONG CCashierClient::TakePacket(bool* answered) {
  if (!node->RecvKCBLPacket()) {
    Box(kCashierError, "Unable to receive KCBL packet, This is an unstable state!");
    return 0;
  }
  CKCBL& in = node->RecvDocument();
  in.MainChunk();
  in.FirstItem();
  if (!in.FindSubChunk("PrivatePlayerData", "Cashier") || !in.EnterChunk()) {
    // The packet is handed on and freed here; Step sees `answered` false and does not free it
    // again.
    if (otherPacket) otherPacket(in);
    node->RecvKCBLFree();
    return 1;
  }
  *answered = true;
  requestPending = 0;
  std::vector<TCommand> script;
  in.FirstItem();
  if (in.FindSubChunk("CashierScript") && in.EnterChunk()) {
    for (XLONG more = in.ItemExists(); more; more = in.NextItem(0)) {
      // Only items of type 1 that are not comments become commands. A missing keyword or string
      // becomes "".
      if (in.ItemType() != 1 || in.IsComment()) continue;
      TCommand c{in.GetKeyword() ? in.GetKeyword() : "", {}};
      for (XLONG i = 0; i < in.GetNumStrings(); i++)
        c.args.emplace_back(in.GetString(i) ? in.GetString(i) : "");
      script.push_back(std::move(c));
    }
    in.ExitChunk();
  }
  // The answer's script runs before its cards and log are read.
  RunCommands(script);
  ReadCards(in);
  ReadLog(in);
  return 1;
}

XLONG CCashierClient::BeginRequest() {
  if (!node || !node->SendInit()) {
    Box(kCashierError, "Unable to init sending of a KCBL packet");
    return 0;
  }
  // Every request starts with the same "PrivatePlayerData"/"Cashier" chunk, carrying the user id.
  return node->SendDocument().NewChunk(KSTRING, "PrivatePlayerData", KSTRING, "Cashier", KLONG,
                                       static_cast<XLONG>(userId), KLONG, 0, KEND);
}

XLONG CCashierClient::EndRequest() {
  CKCBL& out = node->SendDocument();
  // Returns the cursor to the top of the document before the packet is sent.
  out.MainChunk();
  if (!node->SendKCBLPacket()) {
    Box(kCashierError, "Unable to init sending of a KCBL packet");
    return 0;
  }
  // Starts the time-out that Step checks; an answer clears it in TakePacket.
  requestPending = 1;
  requestStart = xGetTime();
  return 1;
}

XLONG CCashierClient::SendFirstRequest() {
  if (!BeginRequest()) return 0;
  CKCBL& out = node->SendDocument();
  out.NewItem("ReqTextCodes", KEND);
  out.NewItem("ReqReggedCreditcards", KEND);
  out.NewItem("ReqTransferInfo", KEND);
  return EndRequest();
}

XLONG CCashierClient::SendLogRequest() {
  if (!BeginRequest()) return 0;
  node->SendDocument().NewItem("ReqLog", KLONG, logDay, KLONG, logMonth, KEND);
  return EndRequest();
}

XLONG CCashierClient::SendTransfer() {
  // With no current transfer nothing is sent, and the call counts as a success.
  if (!current) return 1;
  // The window's controls are saved into the transfer first, so the request carries what is on
  // screen.
  if (CDialog* window = FindWindow(current->windowId)) Save(window);
  if (!BeginRequest()) return 0;
  CKCBL& out = node->SendDocument();
  out.NewChunk(KSTRING, "ReqTransfer", KSTRING, current->name.c_str(), KEND);
  for (const auto& v : current->values)
    out.NewItem(v.first.c_str(), KSTRING, v.second.c_str(), KEND);
  out.ExitChunk();
  return EndRequest();
}
