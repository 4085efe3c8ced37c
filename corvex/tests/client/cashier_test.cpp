// The cashier outside the program, on the staged kit's windows: the first request and answer, the
// script commands, the "%"-texts, the browser, the log and card selectors, the transfers' lists
// and the time-out, with a stand-in user process on the lobby node.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <thread>

#include "corvex/gui/frame.h"
#include "corvex/tests/client/cashier_fixture.h"
#include "corvex/tests/support/envscope.h"

namespace fs = std::filesystem;

namespace {

using TCodes = std::vector<std::pair<std::string, std::string>>;

// Expands text into a 256-byte buffer and records a failure unless CashierExpandText returns 1, so
// each table case checks success and the result together. A result longer than 255 characters
// would fail the expectation and come back cut short.
std::string Expand(const std::string& text, const TCodes& codes,
                   const TCashierTransfer* transfer = nullptr) {
  char out[256];
  // The source only points at the caller's code list and transfer. Both are arguments of Expand,
  // so they outlive the call.
  const TCashierTextSource source{&codes, transfer};
  EXPECT_EQ(CashierExpandText(text.c_str(), source, out, sizeof(out)), 1) << text;
  return out;
}

// Builds a transfer whose four texts are copied in order with strcpy. Each argument must fit in
// its t.texts[i].
TCashierTransfer TransferWith(const char* a, const char* b, const char* c, const char* d) {
  TCashierTransfer t;
  const char* texts[4] = {a, b, c, d};
  for (int i = 0; i < 4; i++) strcpy(t.texts[i], texts[i]);
  return t;
}

// The items of the current chunk as "keyword=value|value" lines.
std::string Items(CKCBL& doc) {
  // Renders every item of the current chunk. An item without strings becomes "Keyword=" and a
  // newline, as in the first request's three "Req..." items.
  std::string all;
  // Runs from FirstItem until NextItem returns zero, so an empty chunk yields an empty string.
  for (XLONG more = doc.FirstItem(); more; more = doc.NextItem(0)) {
    all += doc.GetKeyword();
    all += "=";
    // Only the first string has no separator in front of it, so an item with strings "30" and "0"
    // reads "ReqLog=30|0".
    for (XLONG i = 0; i < doc.GetNumStrings(); i++)
      all += (i ? "|" : "") + std::string(doc.GetString(i));
    all += "\n";
  }
  return all;
}

}  // namespace

// Checks the "%"-expansion on its own, with a plain code list and hand-made transfers.
TEST(CashierTextTest, CodesTransferInfoAndLimits) {
  // The order of the list matters. "User" stands before "UserName", so "%UserName!" matches "User"
  // and becomes "u" followed by "Name!". "%pct" finding "Pct" shows that codes match regardless of
  // case.
  const TCodes codes = {{"User", "u"}, {"UserName", "Ann"}, {"Pct", "5%"}};
  const struct {
    const char* text;
    const char* result;
  } cases[] = {
      {"100%%", "100%"}, {"%UserName!", "uName!"},  // the first code of the list that matches
      {"%pct", "5%"},    {"%Nope and 7%", "%Nope and 7%"},
      {"%Pct%%", "5%%"},  // an inserted text is not expanded again
      {"%", "%"},
  };
  // "%Pct%%" gives "5" and "%" from the code, then "%" from "%%", which is "5%%". A lone "%" or an
  // unknown "%Nope" passes through unchanged.
  for (const auto& c : cases) EXPECT_EQ(Expand(c.text, codes), c.result) << c.text;

  // Per these expectations, the first text is labelled "Amount:", the empty second text adds
  // nothing, "@Note" is shown as "Note" without a label, and "x" adds nothing.
  const TCashierTransfer mixed = TransferWith("10.00", "", "@Note", "x");
  EXPECT_EQ(Expand("%TRANSFERINFO", codes, &mixed), "Amount:\n10.00\n\nNote\n\n");
  // With four texts that all appear, the labels run Amount, Time, ServiceCharge and Important, one
  // per slot in order, each label and value followed by a blank line.
  const TCashierTransfer labels = TransferWith("1.5$", "now", "2.00", "!!!");
  EXPECT_EQ(Expand("%transferinfo", codes, &labels),
            "Amount:\n1.5$\n\nTime:\nnow\n\nServiceCharge:\n2.00\n\nImportant:\n!!!\n\n");
  // None of these texts yields an entry, so only the brackets around the code remain.
  const TCashierTransfer shortTexts = TransferWith("ab", "", "x", "@1");
  EXPECT_EQ(Expand("[%TRANSFERINFO]", codes, &shortTexts), "[]");
  // Without a transfer, the expansion still returns 1 and inserts an error text in place of the
  // code.
  EXPECT_EQ(Expand("%TRANSFERINFO", codes, nullptr), "Error: Current transfer == NULL");

  // A result past the buffer is refused, cut within it.
  char small[6];
  // A 6-byte buffer holds five characters and the terminator.
  const TCashierTextSource source{&codes, nullptr};
  // Two "uName" make 10 characters, so the call returns 0 and keeps the first five.
  EXPECT_EQ(CashierExpandText("%UserName%UserName", source, small, sizeof(small)), 0);
  EXPECT_STREQ(small, "uName");
  // "5%5%" is 4 characters, which fits, so the call succeeds.
  EXPECT_EQ(CashierExpandText("%pct%pct", source, small, sizeof(small)), 1);
  EXPECT_STREQ(small, "5%5%");
}

// Follows the cashier from Create through its first request and the server's answer to the two
// opening windows.
TEST_F(CashierTest, FirstRequestAnswerAndStart) {
  Create();
  EXPECT_EQ(Step(), 1);
  CKCBL request;
  // The first request carries three empty "Req..." items in one chunk. Beside it is a
  // PrivatePlayerData chunk holding the user id.
  ASSERT_TRUE(Request(request));
  EXPECT_EQ(Items(request), "ReqTextCodes=\nReqReggedCreditcards=\nReqTransferInfo=\n");
  request.ExitChunk();
  request.FirstItem();
  ASSERT_EQ(request.FindSubChunk("PrivatePlayerData"), 1);
  // The second value starts at -1, so reading back 0 proves that GetLong actually wrote it.
  XLONG user = 0, zero = -1;
  EXPECT_TRUE(request.GetLong(2, &user) && request.GetLong(3, &zero));
  EXPECT_EQ(user, static_cast<XLONG>(kUser));
  EXPECT_EQ(zero, 0);
  EXPECT_EQ(cashier.RequestPending(), 1);

  // Nothing happens until the answer comes.
  EXPECT_EQ(Step(), 1);
  EXPECT_EQ(cashier.OpenWindows(), 0);
  // Only the answer moves the cashier on. RequestPending drops to 0 and the main and deposit
  // windows open on the same step.
  Answer([](CKCBL& out) { FirstAnswer(out); });
  EXPECT_EQ(Step(), 1);
  EXPECT_EQ(cashier.RequestPending(), 0);
  EXPECT_TRUE(boxes.boxes.empty()) << boxes.All();
  ASSERT_EQ(cashier.OpenWindows(), 2);
  EXPECT_EQ(cashier.Window(0)->GetID(), kMain);
  // The balance and deposit texts are expanded from the answer's text codes when the windows are
  // filled.
  EXPECT_EQ(Text(kMain, Id("IDS_BALANCE")), "Balance: $5000.00");
  EXPECT_EQ(Text(kDeposit, Id("IDS_DEPOSITINFO")), "Amount:\nNo limits.\n\n");
  EXPECT_EQ(Text(kDeposit, Id("IDS_SECNOTE")), "Amounts of $500 or more need your security code:");
  EXPECT_EQ(Control(kDeposit, Id("IDB_ADDCC"))->GetState(), CS_DISABLED);
  EXPECT_EQ(Control(kDeposit, Id("IDB_REMOVECC"))->GetState(), CS_NORMAL);
  // No amount yet: the security code is not asked for (from the next turn on).
  EXPECT_EQ(Step(), 1);
  EXPECT_EQ(Control(kDeposit, Id("IDS_SECNOTE"))->GetState(), CS_HIDDEN);
  EXPECT_EQ(Control(kDeposit, Id("IDE_SECURITYCODE"))->GetState(), CS_HIDDEN);
  EXPECT_DOUBLE_EQ(cashier.SecurityCodeAmount(), 500.0);
  // The whole prefix (string 10800) stands before the pin code's text.
  bool pin = false;
  // If several codes were named "Pincode", the last one would decide the result.
  for (const auto& code : cashier.TextCodes())
    if (code.first == "Pincode") pin = code.second == "Customer no. OFFLINE";
  EXPECT_TRUE(pin);
  // After the first answer, the current transfer is the credit-card deposit, tied to the deposit
  // window's id.
  ASSERT_NE(cashier.CurrentTransfer(), nullptr);
  EXPECT_EQ(cashier.CurrentTransfer()->name, "IDW_DCREDITCARD");
  EXPECT_EQ(cashier.CurrentTransfer()->windowId, kDeposit);
}

// Covers the "Windows", "CloseWindows" and "RecreateWindow" script commands and their error boxes.
TEST_F(CashierTest, WindowsCloseWindowsAndRecreate) {
  Start();
  // Two windows after Start plus two here makes four; two more below makes six.
  Run("Windows", {"IDW_LOG", "IDW_ADDCC"});
  EXPECT_NE(cashier.FindWindow(kLog), nullptr);
  EXPECT_NE(cashier.FindWindow(kAddCard), nullptr);
  Run("Windows", {"IDW_DBANKDRAFT", "IDW_SECURITYCODE"});
  EXPECT_EQ(cashier.OpenWindows(), 6);
  EXPECT_TRUE(boxes.boxes.empty()) << boxes.All();
  // With six windows open, a seventh is refused with a box and never created.
  Run("Windows", {"IDW_MESSAGEWAIT"});
  EXPECT_EQ(boxes.All(), "[Cashier error] Couldn't find a free window spot!\n");
  EXPECT_EQ(cashier.FindWindow(kWait), nullptr);
  boxes.boxes.clear();
  Run("Windows", {"IDW_NOPE"});
  EXPECT_EQ(boxes.All(), "[Cashier error] Script - Windows - Unknow window id\n");
  boxes.boxes.clear();

  // Closing removes the windows from both the cashier and the window manager, leaving four.
  Run("CloseWindows", {"IDW_LOG", "IDW_ADDCC"});
  EXPECT_EQ(cashier.OpenWindows(), 4);
  EXPECT_EQ(cashier.FindWindow(kLog), nullptr);
  EXPECT_EQ(glb->winCtrl->FindWindow(kLog), nullptr);
  EXPECT_NE(cashier.FindWindow(kDeposit), nullptr);

  // A recreated window keeps its values and stands at the main window plus its offset.
  cashier.Window(0)->SetPos(10, 20);
  // The amount text survives recreation. The hidden IDB_REMOVECC comes back normal, so control
  // states are rebuilt while texts are carried over.
  ASSERT_EQ(CopyControlText(cashier.FindWindow(kDeposit), kAmount, "123.45"), 1);
  // What only the old window knew: a hidden note.
  Run("Hide", {"IDB_REMOVECC"});
  Run("RecreateWindow", {"IDW_DCREDITCARD"});
  CDialog* after = cashier.FindWindow(kDeposit);
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(Control(kDeposit, Id("IDB_REMOVECC"))->GetState(), CS_NORMAL);
  EXPECT_EQ(after->x, 10 + 230);
  EXPECT_EQ(after->y, 20 + 36);
  EXPECT_EQ(Text(kDeposit, kAmount), "123.45");
  EXPECT_EQ(Control(kDeposit, Id("IDB_ADDCC"))->GetState(), CS_DISABLED);

  // Without a name: the window that ran the script, on the next turn.
  ASSERT_EQ(CopyControlText(after, kAmount, "9"), 1);
  Run("Hide", {"IDB_REMOVECC"});
  // Passing the running window instead of a name only sets the RECREATE state. The control stays
  // hidden until the next Step rebuilds the window.
  Run("RecreateWindow", {}, after);
  EXPECT_EQ(cashier.GetState(), CCashierClient::RECREATE);
  EXPECT_EQ(Control(kDeposit, Id("IDB_REMOVECC"))->GetState(), CS_HIDDEN);
  EXPECT_EQ(Step(), 1);
  EXPECT_EQ(Control(kDeposit, Id("IDB_REMOVECC"))->GetState(), CS_NORMAL);
  EXPECT_EQ(Text(kDeposit, kAmount), "9");
  // 240 is again 10 + 230, because the main window was not moved since.
  EXPECT_EQ(cashier.FindWindow(kDeposit)->x, 240);

  // With no names, every cashier window closes, the main window included.
  Run("CloseWindows");
  EXPECT_EQ(cashier.OpenWindows(), 0);
  EXPECT_TRUE(boxes.boxes.size() == 0) << boxes.All();
}

// Covers combo selection, control and window states, transfer switching, text codes, messages and
// Quit.
TEST_F(CashierTest, ComboStatesTransfersAndCodes) {
  Start();
  Run("Windows", {"IDW_ADDCC", "IDW_DBANKDRAFT"});
  const XLONG type = Id("IDC_CCTYPE");
  auto selected = [&] { return std::string(ComboText(cashier.FindWindow(kAddCard), type)); };
  EXPECT_EQ(selected(), "Visa");
  // A trailing "*" selects by prefix. The plain "Am" also selects "American Express", and an exact
  // name selects that row.
  Run("SelectComboCtrl", {"IDC_CCTYPE", "Ma*"});
  EXPECT_EQ(selected(), "MasterCard");
  Run("SelectComboCtrl", {"IDC_CCTYPE", "Vi*"});
  EXPECT_EQ(selected(), "Visa");
  Run("SelectComboCtrl", {"IDC_CCTYPE", "Diners Club"});
  EXPECT_EQ(selected(), "Diners Club");
  Run("SelectComboCtrl", {"IDC_CCTYPE", "Visa"});
  EXPECT_EQ(selected(), "Visa");
  Run("SelectComboCtrl", {"IDC_CCTYPE", "Am"});
  EXPECT_EQ(selected(), "American Express");
  EXPECT_TRUE(boxes.boxes.empty()) << boxes.All();
  // A missing second argument gets its own box. An unknown id and an id that is an edit, not a
  // combo, both give "unable to find combobox".
  Run("SelectComboCtrl", {"IDC_CCTYPE"});
  Run("SelectComboCtrl", {"IDC_NOPE", "x"});
  Run("SelectComboCtrl", {"IDE_AMOUNT", "x"});
  EXPECT_EQ(boxes.All(),
            "[Cashier error] SelectComboCtrl needs a 2:st argument!\n"
            "[Cashier error] SelectComboCtrl unable to find combobox!\n"
            "[Cashier error] SelectComboCtrl unable to find combobox!\n");
  boxes.boxes.clear();

  // Control states across two windows that both hold the amount.
  const struct {
    const char* command;
    XLONG state;
  } states[] = {
      {"Disable", CS_DISABLED}, {"Enable", CS_NORMAL}, {"Hide", CS_HIDDEN}, {"Show", CS_NORMAL}};
  // Each name is applied in every open window that holds it. IDE_AMOUNT changes in both the
  // deposit and the draft window.
  for (const auto& s : states) {
    Run(s.command, {"IDE_AMOUNT", "IDE_DRAFTNO"});
    EXPECT_EQ(Control(kDeposit, kAmount)->GetState(), s.state) << s.command;
    EXPECT_EQ(Control(kBankDraft, kAmount)->GetState(), s.state) << s.command;
    EXPECT_EQ(Control(kBankDraft, Id("IDE_DRAFTNO"))->GetState(), s.state) << s.command;
  }
  Run("DisableWindows");
  // One control per window is checked: the main window's quit button, the deposit amount and the
  // card-type combo.
  for (XLONG w : {kMain, kDeposit, kAddCard})
    EXPECT_EQ(Control(w, w == kMain      ? Id("IDB_QUIT")
                         : w == kDeposit ? kAmount
                                         : type)
                  ->GetState(),
              CS_DISABLED);
  Run("EnableWindows");
  EXPECT_EQ(Control(kMain, Id("IDB_QUIT"))->GetState(), CS_NORMAL);
  EXPECT_EQ(Control(kAddCard, type)->GetState(), CS_NORMAL);

  // Transfers: a new one becomes current, the old one previous; OldTransfer swaps them.
  Run("NewTransfer", {"IDW_LOG"});
  EXPECT_EQ(cashier.CurrentTransfer()->name, "IDW_LOG");
  EXPECT_EQ(cashier.CurrentTransfer()->windowId, kLog);
  EXPECT_EQ(cashier.PreviousTransfer()->name, "IDW_DCREDITCARD");
  Run("OldTransfer");
  EXPECT_EQ(cashier.CurrentTransfer()->name, "IDW_DCREDITCARD");
  EXPECT_EQ(cashier.PreviousTransfer()->name, "IDW_LOG");
  // NewTransfer without a window name is refused with a box.
  Run("NewTransfer");
  EXPECT_EQ(boxes.All(), "[Cashier error] Corrupt \"New transfer\" command\n");
  boxes.boxes.clear();

  // Text codes: replaced, added, or refused with one argument.
  Run("TextCode", {"username", "Bob"});
  Run("TextCode", {"Fresh", "new"});
  Run("TextCode", {"Lonely"});
  EXPECT_EQ(boxes.All(), "[Cashier error] Malformed textcode command\n");
  EXPECT_EQ(cashier.ExpandText("%UserName %Fresh %Lonely"), "Bob new %Lonely");
  boxes.boxes.clear();

  // A message is shown as it is, never read as a format.
  Run("ShowMessage", {"%s%n"});
  // An unknown command gets its own box. "closewindows" further down shows that command names also
  // ignore case.
  Run("fRoBnIcAtE");
  EXPECT_EQ(boxes.All(), "[Cashier message] %s%n\n[Unknow script command] fRoBnIcAtE\n");
  boxes.boxes.clear();
  Run("closewindows", {"IDW_ADDCC"});
  EXPECT_EQ(cashier.FindWindow(kAddCard), nullptr);

  // Quit sets END, after which Step returns 0.
  Run("Quit");
  EXPECT_EQ(cashier.GetState(), CCashierClient::END);
  EXPECT_EQ(Step(), 0);
}

// A code a script changes shows at once in the open windows' texts made from it, longer or
// shorter than before; other texts stay as they are.
TEST_F(CashierTest, ACodeChangedByAScriptShowsInTheOpenWindows) {
  // Sets a longer and then a shorter balance. The exact match on "1.00" shows the rebuilt text
  // keeps nothing of the longer one.
  Start();
  const XLONG balance = Id("IDS_BALANCE");
  ASSERT_EQ(Text(kMain, balance), "Balance: $5000.00");
  const std::string welcome = Text(kMain, Id("IDC_LABEL"));
  for (const char* cash : {"123456789.50", "1.00"}) {
    Run("TextCode", {"userbalance", cash});
    EXPECT_EQ(Text(kMain, balance), std::string("Balance: $") + cash);
  }
  // The welcome label is compared with its text before the changes, so only texts built from the
  // changed code are rewritten.
  EXPECT_EQ(Text(kMain, Id("IDC_LABEL")), welcome);
  EXPECT_TRUE(boxes.boxes.empty()) << boxes.All();
}

// The boxes the answers open stand framed over the cashier, clear of the main window's buttons.
TEST_F(CashierTest, AnswerBoxesAreFramedAndLeaveTheMainButtonsUncovered) {
  // Opens each answer box in turn and checks it against every button of the main window.
  Start();
  CCashierWindow* main = cashier.FindWindow(kMain);
  ASSERT_NE(main, nullptr);
  for (const char* box :
       {"IDW_MESSAGEWAIT", "IDW_MESSAGEERROR", "IDW_MESSAGEOK", "IDW_MESSAGEOKNOQUIT"}) {
    SCOPED_TRACE(box);
    Run("Windows", {box});
    CCashierWindow* w = cashier.FindWindow(Id(box));
    ASSERT_NE(w, nullptr);
    XLONG width = 0, height = 0;
    w->GetSize(width, height);
    CRect area;
    // The box's rectangle is taken in the same coordinates as the buttons below, which add the
    // main window's position to each control's offset.
    area.SetXYWH(w->x, w->y, width, height);
    for (TGuiCtrl* e : main->Entries()) {
      if (e->type != XGUI_BUTTON) continue;
      CRect button, meet;
      button.SetXYWH(main->x + e->control->x, main->y + e->control->y, e->control->width,
                     e->control->height);
      // Intersect returns true when the two rectangles overlap, so any overlap names the covered
      // button.
      EXPECT_FALSE(meet.Intersect(area, button)) << "covers " << cashier.GetResName(e->id);
    }
    ASSERT_NE(w->GetFrame(), nullptr);
    EXPECT_TRUE(w->GetFrame()->GetFlags() & CF_BEVEL);
    // Each box is closed before the next one opens.
    Run("CloseWindows", {box});
  }
}

// Fills the wire-transfer form and checks the packet SendTransfer builds. Then the card list from
// an answer, and removal of the selected card.
TEST_F(CashierTest, TransfersAndCardRemovalAreSent) {
  Start();
  Run("NewTransfer", {"IDW_WWIRETRANSFER"});
  Run("Windows", {"IDW_WWIRETRANSFER"});
  CDialog* wire = cashier.FindWindow(kWire);
  ASSERT_NE(wire, nullptr);
  EXPECT_EQ(Text(kWire, Id("IDS_WIREINFO")), "Wire it.\n\n");
  ASSERT_EQ(CopyControlText(wire, kAmount, "250.50"), 1);
  ASSERT_EQ(CopyControlText(wire, Id("IDE_WIREACCOUNTNO"), "NO93 8601 1117 947"), 1);
  ASSERT_EQ(ComboSelect(wire, Id("IDC_WIREBANKCOUNTRY"), "Norway"), 1);
  // A group is sent as the name of its selected radio button, here "IDR_ROUTING".
  wire->GetCtrl(Id("IDG_WIREBANKSRA"))->SetSelected(Id("IDR_ROUTING"));
  Run("SendTransfer");
  CKCBL request;
  ASSERT_TRUE(Request(request));
  request.FirstItem();
  // The fields travel in a ReqTransfer sub-chunk named after the current transfer.
  ASSERT_EQ(request.FindSubChunk("ReqTransfer", "IDW_WWIRETRANSFER"), 1);
  ASSERT_EQ(request.EnterChunk(), 1);
  const std::string items = Items(request);
  for (const char* want :
       {"IDE_AMOUNT=250.50\n", "IDE_WIREACCOUNTNO=NO93 8601 1117 947\n", "IDE_WIREBANKNAME=\n",
        "IDE_WIRESECURITYCODE=\n", "IDC_WIREBANKCOUNTRY=Norway\n", "IDG_WIREBANKSRA=IDR_ROUTING\n",
        // Untouched, the form says no account was used before.
        "IDG_YESNO=IDR_NO\n"})
    EXPECT_NE(items.find(want), std::string::npos) << want << " in\n" << items;
  // Every edit, combo and group of the window, once each.
  CDialog* w = cashier.FindWindow(kWire);
  size_t fields = 0;
  for (TGuiCtrl* e : static_cast<CCashierWindow*>(w)->Entries())
    fields += e->type == XGUI_EDIT || e->type == XGUI_COMBOBOX || e->type == XGUI_GROUPBOX;
  // Each field becomes one item ending in one newline, so the line count must equal the number of
  // edits, combos and groups.
  EXPECT_EQ(static_cast<size_t>(std::count(items.begin(), items.end(), '\n')), fields);
  EXPECT_EQ(cashier.RequestPending(), 1);

  // The registered card selected in its combo box.
  Answer([](CKCBL& out) {
    out.NewChunk(KSTRING, "ReggedCreditcards", KEND);
    for (const char* card : {"Visa 4111", "Amex 3782"}) {
      out.NewChunk(KSTRING, card, KEND);
      out.NewItem("IDS_CARDNO", KSTRING, card, KEND);
      out.ExitChunk();
    }
    out.ExitChunk();
  });
  EXPECT_EQ(Step(), 1);
  // Rows are counted from 1, so row 2 is the second card. Picking it fills IDS_CARDNO from that
  // card's chunk.
  Select(kDeposit, Id("IDC_CARDS"), 2);
  EXPECT_EQ(Text(kDeposit, Id("IDS_CARDNO")), "Amex 3782");
  // The combo's selected card is sent as the only string of a RemoveCreditcard item.
  Run("RemoveCreditcard", {"IDC_CARDS"});
  ASSERT_TRUE(Request(request));
  EXPECT_EQ(Items(request), "RemoveCreditcard=Amex 3782\n");
  // A control that is not the card combo, or no argument at all, is refused with a box. As the
  // last check shows, neither refused command sent anything.
  Run("RemoveCreditcard", {"IDE_AMOUNT"});
  Run("RemoveCreditcard");
  EXPECT_EQ(boxes.All(),
            "[Cashier error] Unknow resource id in the RemoveCreditcard command\n"
            "[Cashier error] Unknow resource id in the RemoveCreditcard command\n");
  EXPECT_TRUE(server->Received().empty());
}

// Replaces the browser launcher with a script found first on PATH. The script appends its argument
// count and each argument to the file named by REC.
TEST_F(CashierTest, ShowUrlStartsOnlyWebAddressesWhole) {
  CEnvScope env;
  fs::create_directory("bin");
  WriteFile(
      "bin/xdg-open",
      "#!/bin/sh\n{ echo $#; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } >> \"$REC\"\n");
  chmod("bin/xdg-open", 0755);
  env.Set("PATH", dir + "/bin:" + (getenv("PATH") ? getenv("PATH") : ""));
  env.Set("REC", dir + "/runs");
  Start();
  // Each of these addresses is refused without running the script. The final file therefore holds
  // only one run.
  for (const char* url : {"file:///etc/passwd", "javascript:x", "-x", "http://a\nb"}) {
    boxes.boxes.clear();
    Run("ShowUrl", {url});
    EXPECT_EQ(boxes.All(), "[Cashier error] Unable to open the www browser\n") << url;
  }
  boxes.boxes.clear();
  // ShowUrl without an argument has its own box.
  Run("ShowUrl");
  EXPECT_EQ(boxes.All(), "[Cashier errorr] ShowUrl: Specified URL is NULL\n");
  Run("ShowUrl", {"https://pay.example/a?b=1&c=2"});
  // One run of the stub, the address its only argument.
  for (int i = 0; i < 500 && ReadFile("runs").find("c=2\n") == std::string::npos; i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The count "1" shows the address reached the script as a single argument, with "&" and "?"
  // intact.
  EXPECT_EQ(ReadFile("runs"), "1\nhttps://pay.example/a?b=1&c=2\n");
}

// Covers the log window: its time-frame request, the wait box, the answer's rows and filling the
// detail controls from a picked row.
TEST_F(CashierTest, LogTimeFrameOverviewAndRows) {
  Start();
  Run("NewTransfer", {"IDW_LOG"});
  Run("Windows", {"IDW_LOG"});
  const XLONG frame = Id("IDC_LOGTIMEFRAME"), overview = Id("IDC_LOGOVERVIEW");
  CCombobox* frames = static_cast<CCombobox*>(Control(kLog, frame));
  ASSERT_EQ(frames->Rows(), 5);
  EXPECT_STREQ(frames->RowAt(3)->GetTextBuffer(0), "The last 30 days");
  // Rows are counted from 1; the first time frame is selected when the window opens.
  EXPECT_EQ(frames->GetSelected(), 1);

  // Picking a frame only sets REQUEST_LOG. The ReqLog packet is sent on the following Step.
  Select(kLog, frame, 3);
  EXPECT_EQ(cashier.GetState(), CCashierClient::REQUEST_LOG);
  EXPECT_EQ(Step(), 1);
  CKCBL request;
  ASSERT_TRUE(Request(request));
  EXPECT_EQ(Items(request), "ReqLog=30|0\n");
  EXPECT_NE(cashier.FindWindow(kWait), nullptr);  // "ReqestLog"
  Select(kLog, frame, 4);
  EXPECT_EQ(Step(), 1);
  ASSERT_TRUE(Request(request));
  EXPECT_EQ(Items(request), "ReqLog=0|3\n");

  // Rows in the column order of "logOverview"; a picked row fills the columns' controls.
  Answer([](CKCBL& out) {
    // CashierLogIds names the column controls in the order of each Row's strings. The
    // CashierScript chunk closes the wait box in the same answer.
    out.NewItem("CashierLogIds", KSTRING, "IDS_LOGSTATUS", KSTRING, "IDS_LOGAMOUNT", KSTRING,
                "IDS_LOGDATE", KSTRING, "IDS_LOGTYPE", KEND);
    out.NewChunk(KSTRING, "CashierLog", KEND);
    out.NewItem("Row", KSTRING, "done", KSTRING, "100.00", KSTRING, "2026-12-01", KSTRING,
                "Deposit", KEND);
    out.NewItem("Row", KSTRING, "open", KSTRING, "25.00", KSTRING, "2026-12-02", KSTRING,
                "Withdrawal", KEND);
    out.ExitChunk();
    out.NewChunk(KSTRING, "CashierScript", KEND);
    out.NewItem("CloseWindows", KSTRING, "IDW_MESSAGEWAIT", KEND);
    out.ExitChunk();
  });
  EXPECT_EQ(Step(), 1);
  EXPECT_EQ(cashier.FindWindow(kWait), nullptr);
  CCombobox* rows = static_cast<CCombobox*>(Control(kLog, overview));
  ASSERT_EQ(rows->Rows(), 2);
  // Each overview row shows date, type and amount, separated by two blanks; the status is left
  // out.
  EXPECT_STREQ(rows->RowAt(1)->GetTextBuffer(0), "2026-12-01  Deposit  100.00");
  EXPECT_STREQ(rows->RowAt(2)->GetTextBuffer(0), "2026-12-02  Withdrawal  25.00");
  // Picking row 2 copies its four strings into the controls named by CashierLogIds.
  Select(kLog, overview, 2);
  EXPECT_EQ(Text(kLog, Id("IDS_LOGDATE")), "2026-12-02");
  EXPECT_EQ(Text(kLog, Id("IDS_LOGTYPE")), "Withdrawal");
  EXPECT_EQ(Text(kLog, Id("IDS_LOGAMOUNT")), "25.00");
  EXPECT_EQ(Text(kLog, Id("IDS_LOGSTATUS")), "open");
  EXPECT_TRUE(boxes.boxes.empty()) << boxes.All();
}

// A kit that lacks what the log window's combo boxes are filled from says so in a box.
TEST_F(CashierTest, LogWindowOnAKitWithoutItsComboData) {
  // Each case renames one entry of the kit, so the log window's setup cannot find what it looks
  // for.
  struct Case {
    const char* what;
    const char* from;
    const char* to;
    const char* boxes;
  };
  const Case cases[] = {
      {"no combo box chunk", "{ = Comboboxes", "{ = Comboboxen",
       "[Cashier error] Unable to find the combobox chunk\n"
       "[Cashier error] Unable to find the combobox chunk\n"},
      {"no overview columns", "logOverview = ", "logOverviews = ",
       "[Cashier error] Unable to get the log overview indexes\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts a fresh cashier and takes the first answer before opening the log window.
    Create(Kit(c.from, c.to));
    ASSERT_EQ(Step(), 1);
    Answer([](CKCBL& out) { FirstAnswer(out); });
    ASSERT_EQ(Step(), 1);
    // The boxes from start-up are kept only to explain a failure.
    std::string before = boxes.All();
    boxes.boxes.clear();
    Run("NewTransfer", {"IDW_LOG"});
    Run("Windows", {"IDW_LOG"});
    EXPECT_EQ(boxes.All(), c.boxes) << before << cashier.OpenWindows();
    // Destroy lets the next case call Create again.
    cashier.Destroy();
    boxes.boxes.clear();
  }
}

// Filling windows and reading answers, case by case on a kit made for the case.
TEST_F(CashierTest, KitAndAnswerCases) {
  // A second selector of a kind that a cashier has one of.
  const std::string twoSelectors =
      "{ = Window, IDW_MESSAGEWAIT\n"
      "    Create = \"\", 0, 0, 320, 90, XWIN_FRAME\n"
      "    { = Combobox, IDC_LOGTIMEFRAME\n        Create = 4, 4, 200, 22, 100, NULL, 0\n    }\n"
      "    { = Combobox, IDC_CARDS\n        Create = 4, 40, 200, 22, 100, NULL, 0\n    }\n"
      "}\n{ = Window, IDW_MESSAGEERROR";
  // The message-wait window gets a second time-frame combo and a second card combo.
  Create(Kit("{ = Window, IDW_MESSAGEWAIT", twoSelectors));
  ASSERT_EQ(Step(), 1);
  Answer([](CKCBL& out) { FirstAnswer(out); });
  ASSERT_EQ(Step(), 1);
  // The log window alone is accepted. Its time-frame combo is the first of its kind.
  Run("Windows", {"IDW_LOG"});
  EXPECT_TRUE(boxes.boxes.empty()) << boxes.All();
  // Opening the wait window while the log and deposit windows hold these combos gives one box per
  // kind.
  Run("Windows", {"IDW_MESSAGEWAIT"});
  EXPECT_EQ(boxes.All(),
            "[Cashier error] We can only have one\nlog time frame combobox at a time\n"
            "[Cashier error] We can only have one registered\ncreditcards combobox at a time\n");
  cashier.Destroy();
  boxes.boxes.clear();

  // No time-out in the kit.
  EXPECT_EQ(cashier.Create(Kit("TimeoutTime = 30.0", "").c_str(), &lobby, kUser, ""), 0);
  EXPECT_EQ(boxes.All(), "[Cashier setup error] Unable to get the timeout time\n");
  boxes.boxes.clear();
  EXPECT_EQ(cashier.Create("xrs/none.xrs", &lobby, kUser, ""), 0);
  EXPECT_EQ(boxes.All(), "[Cashier setup error] Unable to load resource script\n");
}

// Checks the transfer's disable list as a whole before any control is disabled.
TEST_F(CashierTest, DisableListsAreCheckedBeforeUse) {
  const std::vector<std::string> twenty = {
      "IDE_AMOUNT",       "IDB_ADDCC",           "IDB_REMOVECC",      "IDE_SECURITYCODE",
      "IDC_CARDS",        "IDB_DCREDITCARDSEND", "IDS_CARDTYPE",      "IDS_CARDNO",
      "IDS_CARDHOLDER",   "IDS_EXPDATE",         "IDS_SECNOTE",       "IDS_DEPOSITINFO",
      "IDE_WIREBANKNAME", "IDE_WIREBANKADDR1",   "IDE_WIREBANKADDR2", "IDE_WIREBANKADDR3",
      "IDE_WIREBANKCITY", "IDE_WIREBANKSTATE",   "IDE_WIREBANKZIP",   "IDE_WIREACCOUNTNO"};
  const struct {
    std::vector<std::string> names;
    const char* boxes;
    XLONG amountState;
  } cases[] = {
      {twenty, "", CS_DISABLED},
      {[&] {
         auto n = twenty;
         n.push_back("IDE_CCCVC");
         return n;
       }(),
       "[Cashier error] A transfer system is trying to disable to many controlls!\n", CS_NORMAL},
      {{"IDB_NOPE", "IDE_AMOUNT"}, "[Cashier error] Unknown controll!\n", CS_DISABLED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.names.size());
    Create();
    ASSERT_EQ(Step(), 1);
    Answer([&](CKCBL& out) { FirstAnswer(out, c.names); });
    ASSERT_EQ(Step(), 1);
    EXPECT_EQ(boxes.All(), c.boxes);
    ASSERT_NE(Control(kDeposit, kAmount), nullptr);
    EXPECT_EQ(Control(kDeposit, kAmount)->GetState(), c.amountState);
    cashier.Destroy();
    boxes.boxes.clear();
    // Clearing the server's packets keeps one case's requests out of the next.
    server->Received().clear();
  }
}

// Checks that code values are not read as formats, that texts too long for a control are refused,
// and that unreadable security amounts are rejected.
TEST_F(CashierTest, TextsPastTheirBufferAndHostileCodes) {
  Start();
  // A code whose text reads like a format, and one too long for the control's buffer.
  Answer([](CKCBL& out) {
    out.NewChunk(KSTRING, "CashierScript", KEND);
    // A code value is inserted as it stands. "%UserName" inside it is not expanded again, and the
    // "%s"-style parts are printed as plain characters.
    out.NewItem("TextCode", KSTRING, "Message", KSTRING, "%s%n%x %UserName", KEND);
    out.NewItem("Windows", KSTRING, "IDW_MESSAGEERROR", KEND);
    out.ExitChunk();
  });
  EXPECT_EQ(Step(), 1);
  EXPECT_EQ(Text(kError, Id("IDS_MESSAGE")), "%s%n%x %UserName");
  CDialog* deposit = cashier.FindWindow(kDeposit);
  // 4 x 32 characters and 3 blanks do not fit in 100 bytes.
  const char* tooLong = "%Offline %Offline %Offline %Offline";
  ASSERT_EQ(CopyControlText(deposit, Id("IDS_CARDTYPE"), tooLong), 1);
  // When the expansion does not fit, a box reports it and the control keeps its unexpanded text.
  cashier.ConvertTexts(deposit);
  EXPECT_EQ(boxes.All(), "[Cashier error] Temporary cashier text convertion buffer to small\n");
  EXPECT_EQ(Text(kDeposit, Id("IDS_CARDTYPE")), tooLong);

  // An unreadable security-code amount.
  for (const char* amount : {"-1", "nan", "inf", "lots"}) {
    boxes.boxes.clear();
    cashier.Destroy();
    server->Received().clear();
    Create();
    ASSERT_EQ(Step(), 1);
    // The answer is the normal one with its SecCodeAmount item replaced by a string in the
    // TextCodes chunk.
    Answer([&](CKCBL& out) {
      FirstAnswer(out);
      out.FirstItem();
      out.FindSubChunk("TextCodes");
      out.EnterChunk();
      out.FirstItem();
      out.FindItem("SecCodeAmount");
      out.KillItem();
      out.NewItem("SecCodeAmount", KSTRING, amount, KEND);
      out.ExitChunk();
    });
    EXPECT_EQ(Step(), 0) << amount;
    EXPECT_EQ(boxes.All(), "[Cashier error] Unable to retrive the secure code amount\n") << amount;
  }
}

// The kit's time-out is 2, and the error appears only after more than 2000 ms. 2000 gives nothing,
// 2001 shows the error.
TEST_F(CashierTest, TimeOutRunsOncePerRequest) {
  Create(Kit("TimeoutTime = 30.0", "TimeoutTime = 2"));
  ASSERT_EQ(Step(), 1);
  xTestAdvanceClock(2000);
  EXPECT_EQ(Step(), 1);
  EXPECT_EQ(cashier.FindWindow(kError), nullptr);
  xTestAdvanceClock(1);
  EXPECT_EQ(Step(), 1);
  ASSERT_NE(cashier.FindWindow(kError), nullptr) << boxes.All();
  EXPECT_EQ(Text(kError, Id("IDS_MESSAGE")),
            "The cashier did not answer in time. Please try again later.");
  // After closing the error, another 2000 ms brings no second error, since the time-out runs once
  // per request.
  Run("CloseWindows");
  xTestAdvanceClock(2000);
  EXPECT_EQ(Step(), 1);
  EXPECT_EQ(cashier.FindWindow(kError), nullptr);

  // A late answer is still taken; a new request starts the timer again, across the clock's wrap.
  Answer([](CKCBL& out) { FirstAnswer(out); });
  EXPECT_EQ(Step(), 1);
  EXPECT_NE(cashier.FindWindow(kDeposit), nullptr);
  // The clock is set 500 ms before its 32-bit wrap, then SendTransfer starts a new timer.
  xTestSetClock(0xFFFFFFFFu - 500);
  Run("SendTransfer");
  xTestAdvanceClock(1000);
  EXPECT_EQ(Step(), 1);
  EXPECT_EQ(cashier.FindWindow(kError), nullptr);
  // The clock's difference across its wrap counts one millisecond less.
  xTestAdvanceClock(1002);
  EXPECT_EQ(Step(), 1);
  EXPECT_NE(cashier.FindWindow(kError), nullptr);
}

// Leaves one required chunk out of the first answer per case, after checking that a foreign packet
// is passed on.
TEST_F(CashierTest, FirstAnswerFailuresAndOtherPackets) {
  std::vector<std::string> others;
  const struct {
    const char* leftOut;
    const char* box;
  } cases[] = {
      {"TransferInfo", "[Cashier error] Corrupt packet - Unable to find the TransferInfo chunk!\n"},
      {"TextCodes", "[Cashier error] Corrupt packet - Unable to find the TextCodes chunk!\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.leftOut);
    Create();
    // The handler gets packets that are not the cashier's answer and records each packet's first
    // keyword. A missing keyword is recorded as an empty string.
    cashier.SetOtherPacketHandler([&](CKCBL& in) {
      in.MainChunk();
      in.FirstItem();
      others.push_back(in.GetKeyword() ? in.GetKeyword() : "");
    });
    ASSERT_EQ(Step(), 1);
    // A late lobby answer is no answer of the cashier's: it goes to the lobby.
    ASSERT_EQ(server->Send([](CKCBL& out) {
      out.NewItem("BalanceCheck", KSTRING, "Success", KDOUBLE, 12.5, KEND);
    }),
              1);
    // The BalanceCheck packet goes to the handler, and the cashier keeps waiting in FIRST_ANSWER.
    EXPECT_EQ(Step(), 1);
    EXPECT_EQ(cashier.GetState(), CCashierClient::FIRST_ANSWER);
    EXPECT_EQ(others, std::vector<std::string>{"BalanceCheck"});
    others.clear();
    Answer([&](CKCBL& out) {
      FirstAnswer(out);
      out.FirstItem();
      out.FindSubChunk(c.leftOut);
      out.KillItem();
    });
    // A missing TransferInfo or TextCodes chunk makes Step return 0 with a "Corrupt packet" box.
    EXPECT_EQ(Step(), 0);
    EXPECT_EQ(boxes.All(), c.box);
    cashier.Destroy();
    boxes.boxes.clear();
    server->Received().clear();
  }
}

// A window that its own control's script closes lives until the event has returned.
TEST_F(CashierTest, WindowClosedByItsOwnControlOutlivesTheEvent) {
  // The under-limit script is changed to close the deposit window. A change of the amount then
  // closes the window that holds the amount.
  Create(Kit("{ = UnderSecuritLimit\n            Hide = IDS_SECNOTE, IDE_SECURITYCODE",
             "{ = UnderSecuritLimit\n            CloseWindows = IDW_DCREDITCARD"));
  ASSERT_EQ(Step(), 1);
  Answer([](CKCBL& out) { FirstAnswer(out); });
  ASSERT_EQ(Step(), 1);
  CDialog* deposit = cashier.FindWindow(kDeposit);
  ASSERT_NE(deposit, nullptr);
  // The amount tells its owner of a change as an edit does, and is touched afterwards.
  CControlBase* amount = deposit->GetCtrl(kAmount);
  // The change message is sent as the amount's own edit would send it. The script runs inside this
  // call.
  glb->winCtrl->SendMessageA(GUIMSG_CHANGED, kDeposit, kAmount, 0, nullptr);
  EXPECT_EQ(cashier.FindWindow(kDeposit), nullptr);
  EXPECT_EQ(glb->winCtrl->FindWindow(kDeposit), nullptr);
  // The window is gone from both lists, yet its amount control can still be read, so its teardown
  // waits until the event has returned.
  EXPECT_EQ(amount->GetState(), CS_NORMAL);
  // The two following steps perform the delayed teardown and still return 1.
  EXPECT_EQ(Step(), 1);
  EXPECT_EQ(Step(), 1);
}

// Every window and control that the offline answers name stands in the kit, the deposit window
// and its amount with the ids the cashier reads, and every button has its script.
TEST_F(CashierTest, KitHoldsEveryNameOfTheOfflineAnswers) {
  // Loads the shipped kit itself and checks it against the names that the offline answers and the
  // cashier use.
  CResData kit;
  ASSERT_EQ(kit.Load("xrs/cashier.xrs"), 1) << LastError();
  const char* const windows[] = {"IDW_DCREDITCARD",   "IDW_DBANKDRAFT",      "IDW_WBANKDRAFT",
                                 "IDW_WWIRETRANSFER", "IDW_SECURITYCODE",    "IDW_LOG",
                                 "IDW_ADDCC",         "IDW_MESSAGEWAIT",     "IDW_MESSAGEERROR",
                                 "IDW_MESSAGEOK",     "IDW_MESSAGEOKNOQUIT", "IDW_CASHIER"};
  // The controls of each window's "Disable" list and of the answers' items.
  const std::vector<std::pair<const char*, std::vector<const char*>>> controls = {
      {"IDW_DCREDITCARD",
       {"IDB_ADDCC", "IDB_REMOVECC", "IDE_AMOUNT", "IDS_CARDTYPE", "IDS_CARDNO", "IDS_CARDHOLDER",
        "IDS_EXPDATE"}},
      {"IDW_DBANKDRAFT", {"IDE_AMOUNT"}},
      {"IDW_WBANKDRAFT", {"IDE_SECURITYCODE", "IDE_AMOUNT"}},
      {"IDW_WWIRETRANSFER",
       {"IDG_YESNO", "IDB_REMOVECC", "IDE_WIREBANKNAME", "IDE_WIREBANKADDR1", "IDE_WIREBANKADDR2",
        "IDE_WIREBANKADDR3", "IDE_WIREBANKCITY", "IDE_WIREBANKSTATE", "IDE_WIREBANKZIP",
        "IDG_WIREBANKSRA", "IDE_WIREBANKSRANO", "IDE_WIREACCOUNTNAME", "IDE_WIREACCOUNTNO",
        "IDE_WIRESECURITYCODE", "IDC_WIREBANKCOUNTRY", "IDE_AMOUNT"}},
      {"IDW_SECURITYCODE", {"IDB_REQSECCODE"}},
  };
  std::set<std::string> scripts;
  kit.MainChunk();
  ASSERT_EQ(kit.EnterDataChunk(), 1);
  kit.FirstItem();
  ASSERT_EQ(kit.FindSubChunk("Scripts"), 1);
  ASSERT_EQ(kit.EnterChunk(), 1);
  // Only items whose ItemType() is 2 are taken, each contributing its first string as a script
  // name.
  for (XLONG more = kit.ItemExists(); more; more = kit.NextItem(0))
    if (kit.ItemType() == 2) scripts.insert(kit.GetString(0));
  kit.MainChunk();
  for (const char* s :
       {"Start", "RequestTimedOut", "ReqestLog", "OverSecuritLimit", "UnderSecuritLimit"})
    EXPECT_TRUE(scripts.count(s)) << s;

  // Each window is created hidden from the kit. A name missing from the kit fails GetResId, and a
  // broken window fails Create.
  for (const char* name : windows) {
    SCOPED_TRACE(name);
    XLONG id = 0;
    ASSERT_EQ(kit.GetResId(name, &id), 1);
    CCashierWindow dialog;
    ASSERT_EQ(dialog.Create(&kit, id, nullptr, XDLG_HIDDEN, nullptr), 1) << LastError();
    for (const auto& [window, names] : controls) {
      if (strcmp(window, name) != 0) continue;
      for (const char* control : names) {
        XLONG cid = 0;
        EXPECT_EQ(kit.GetResId(control, &cid), 1) << control;
        EXPECT_NE(dialog.GetGuiCtrl(cid), nullptr) << control;
      }
    }
    // A button runs the script of its name.
    for (TGuiCtrl* e : dialog.Entries()) {
      if (e->type == XGUI_BUTTON) {
        EXPECT_TRUE(scripts.count(kit.GetResName(e->id))) << e->id;
      }
    }
    dialog.Destroy();
  }
  XLONG deposit = 0, amount = 0;
  kit.GetResId("IDW_DCREDITCARD", &deposit);
  kit.GetResId("IDE_AMOUNT", &amount);
  // The deposit window's and amount's ids in the kit must equal the constants the cashier reads
  // the amount with.
  EXPECT_EQ(deposit, CCashierClient::AMOUNT_WINDOW);
  EXPECT_EQ(amount, CCashierClient::AMOUNT_CONTROL);
}
