// The offline cashier: deposits and withdrawals on the play-for-fun balance, and the fixed
// answers of the real-money functions, in the "PrivatePlayerData" chunk "Cashier".
#include <cmath>

#include "corvex/tests/offline/upserver_support.h"

// Each test starts with the user "player" at a balance of 30, with address fields set, logged in,
// and with the Cashier envelope ready for that user's id.
class UpCashierTest : public UpServerTest {
protected:
  void SetUp() override {
    UpServerTest::SetUp();
    player = AddUser("player", "playerpw", 30);
    obdbUser u = Record(player);
    // The first test expects these fields in UserAddress in this order: A, B, two empty lines,
    // then "12345 Springfield", "ST" and "Elsewhere", joined by the escaped line break.
    snprintf(u.textA, sizeof(u.textA), "Ann Example");
    snprintf(u.textB, sizeof(u.textB), "1 Main Street");
    snprintf(u.textE, sizeof(u.textE), "12345");
    snprintf(u.textF, sizeof(u.textF), "Springfield");
    snprintf(u.textG, sizeof(u.textG), "ST");
    snprintf(u.textH, sizeof(u.textH), "Elsewhere");
    XLONG result = 0;
    ASSERT_EQ(db.UpdateUserInfo(player, &u, result), 1);
    Drain();
    LogIn("player", "playerpw");
    // The request's head line ("PrivatePlayerData, Cashier, id, 0") is left open; Cashier appends
    // the body and the closing brace.
    envelope = "{ = PrivatePlayerData, Cashier, " + std::to_string(player) + ", 0\n";
  }
  // The requests inside the cashier's envelope.
  std::string Cashier(const std::string& body) { return envelope + body + "}\n"; }
  // The items of the answer's "CashierScript" chunk, "keyword=values" joined by ";".
  static std::string Script(const std::string& dump) {
    // The answer indents the chunk head by two spaces and its items by four; the loop reads items
    // until the first line without a four-space indent.
    const std::string head = "  {=CashierScript\n";
    size_t at = dump.find(head);
    // A marker rather than an empty string, so a missing chunk cannot pass for an empty script.
    if (at == std::string::npos) return "<no script>";
    std::string out;
    for (at += head.size(); dump.compare(at, 4, "    ") == 0;) {
      const size_t end = dump.find('\n', at);
      // For example, "    CloseWindows=IDW_MESSAGEWAIT\n    Windows=IDW_MESSAGEOK\n" becomes
      // "CloseWindows=IDW_MESSAGEWAIT;Windows=IDW_MESSAGEOK".
      out += (out.empty() ? "" : ";") + dump.substr(at + 4, end - at - 4);
      at = end + 1;
    }
    return out;
  }
  XULONG player = 0;
  std::string envelope;
};

// Two requests in one packet get a single answer, with TransferInfo placed before TextCodes even
// though it was asked for second.
TEST_F(UpCashierTest, FirstRequestGetsOneAnswerTransferInfoFirst) {
  const std::vector<std::string> a = Ask(Cashier("    ReqTextCodes\n    ReqTransferInfo\n"));
  ASSERT_EQ(a.size(), 1u);
  const std::string& d = a[0];
  // rfind at position 0 tests for a prefix; the answer's head separates its fields with "|", where
  // the request used ", ".
  EXPECT_EQ(d.rfind("{=PrivatePlayerData|Cashier|" + std::to_string(player) + "|0\n", 0), 0u) << d;
  const size_t transfer = d.find("  {=TransferInfo\n");
  const size_t codes = d.find("  {=TextCodes\n");
  ASSERT_NE(transfer, std::string::npos) << d;
  ASSERT_NE(codes, std::string::npos) << d;
  EXPECT_LT(transfer, codes);
  // The doubled backslashes match the four characters "\x0A" as they appear in the dump, not a
  // real line break.
  EXPECT_NE(
      d.find("    {=IDW_DCREDITCARD\n      Disable=IDB_ADDCC|IDB_REMOVECC\n      1=There are no "
             "minimum or maximum amounts for deposits of fun money.\\x0A\\x0ADetailed "
             "information about deposits is found in the Help information.\n      2=\n"
             "      3=\n      4=\n    {=IDW_DBANKDRAFT\n"),
      std::string::npos)
      << d;
  EXPECT_NE(d.find("    {=IDW_DBANKDRAFT\n      1=@Detailed information about deposits"),
            std::string::npos);
  EXPECT_NE(d.find("      Disable=IDG_YESNO|IDB_REMOVECC|IDE_WIREBANKNAME|"), std::string::npos);
  EXPECT_NE(d.find("    {=IDW_SECURITYCODE\n      Disable=IDB_REQSECCODE\n      1=\n"),
            std::string::npos);
  EXPECT_NE(d.find("    {=IDW_LOG\n      1=\n"), std::string::npos);
  // The balance is given with two decimals, and the address lines are joined by the same escaped
  // line break.
  EXPECT_NE(
      d.find("    Offline=You are playing in offline mode.\\x0A No real money will be "
             "transferred.\n    UserName=Ann Example\n    UserBalance=30.00\n"
             "    SecCodeAmount=500\n    Pincode=OFFLINE\n    UserAddress=Ann "
             "Example\\x0A1 Main Street\\x0A\\x0A\\x0A12345 Springfield\\x0AST\\x0AElsewhere\n"),
      std::string::npos)
      << d;
}

// The greeting's name: field A when the record has one, else the nickname, else the user name.
TEST_F(UpCashierTest, TheGreetingNamesThePlayerWhenFieldAIsEmpty) {
  struct Case {
    const char* fieldA;
    const char* nick;
    const char* greeted;
  };
  // Each case falls back one step further: field A wins, then the nickname, then the login name.
  const Case cases[] = {
      {"Ann Example", "Annie", "Ann Example"},
      {"", "Annie", "Annie"},
      {"", "", "player"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.greeted);
    obdbUser u = Record(player);
    snprintf(u.textA, sizeof(u.textA), "%s", c.fieldA);
    snprintf(u.nickName, sizeof(u.nickName), "%s", c.nick);
    XLONG result = 0;
    // The record is rewritten on every pass, so each case's field A and nickname replace the
    // previous ones.
    ASSERT_EQ(db.UpdateUserInfo(player, &u, result), 1);
    const std::string d = AskOne(Cashier("    ReqTextCodes\n"));
    EXPECT_NE(d.find(std::string("    UserName=") + c.greeted + "\n"), std::string::npos) << d;
  }
}

TEST_F(UpCashierTest, Transfers) {
  const std::string wait = ";CloseWindows=IDW_MESSAGEWAIT";
  const std::string deposited =
      "TextCode=Message|The money was successfully deposited to your local play-for-fun account.";
  const std::string withdrawn =
      "TextCode=Message|The money was successfully withdrawn from your local play-for-fun "
      "account.";
  const std::string noDeposit = "TextCode=Message|Please specify the amount to deposit";
  const std::string noWithdrawal = "TextCode=Message|Please specify amount to withdraw";
  const std::string dbError = "TextCode=Message|DatabaseError, please contact the administrator.";
  const std::string ok = wait + ";Windows=IDW_MESSAGEOK";
  // A booked transfer tells the cashier's balance line the new balance first.
  const auto balance = [](double cash) {
    char text[400];
    snprintf(text, sizeof(text), "TextCode=UserBalance|%.2f;", cash);
    return std::string(text);
  };
  const std::string error = wait + ";Windows=IDW_MESSAGEERROR";
  // One plain sentence in the error box, and no second box beside it.
  const std::string unknown =
      "TextCode=Message|The cashier does not know this kind of transfer." + error;
  const std::string noDraft =
      "TextCode=Message|Bank drafts are taken only when you play online.\\x0ATo add "
      "play money, deposit by card." +
      error;
  const std::string belowDeposit = "TextCode=Message|The amount to deposit must be more than $0.";
  const std::string belowWithdrawal =
      "TextCode=Message|The amount to withdraw must be more than $0.";
  struct Case {
    const char* window;
    const char* amount;  // the IDE_AMOUNT item's value; null: no item
    double before;
    std::string script;
    double after;
  };
  // Negative, zero and -inf amounts get the "more than $0" text; a missing item, nan, inf and
  // non-numeric text get the "specify" text. In the first case, withdrawing 100 from 30 leaves a
  // balance of 0.
  const Case cases[] = {
      {"IDW_WBANKDRAFT", "100", 30, balance(0) + withdrawn + ok, 0},
      {"IDW_WWIRETRANSFER", "12.5", 30, balance(17.5) + withdrawn + ok, 17.5},
      {"IDW_DCREDITCARD", "12.25", 30, balance(42.25) + deposited + ok, 42.25},
      {"IDW_DCREDITCARD", nullptr, 30, noDeposit + error, 30},
      {"IDW_DCREDITCARD", "-1", 30, belowDeposit + error, 30},
      {"IDW_DCREDITCARD", "0", 30, belowDeposit + error, 30},
      {"IDW_DCREDITCARD", "-inf", 30, belowDeposit + error, 30},
      {"IDW_DCREDITCARD", "nan", 30, noDeposit + error, 30},
      {"IDW_DCREDITCARD", "inf", 30, noDeposit + error, 30},
      {"IDW_DCREDITCARD", "ten", 30, noDeposit + error, 30},
      {"IDW_WBANKDRAFT", "-1", 30, belowWithdrawal + error, 30},
      {"IDW_WWIRETRANSFER", "0", 30, belowWithdrawal + error, 30},
      {"IDW_WBANKDRAFT", nullptr, 30, noWithdrawal + error, 30},
      {"IDW_DCREDITCARD", "1e308", 30, balance(1e308 + 30) + deposited + ok, 1e308 + 30},
      {"IDW_DCREDITCARD", "1e308", 1e308 + 30, dbError + error, 1e308 + 30},
      {"IDW_FOO", "5", 30, unknown, 30},
      // Offline nobody takes a draft: the player is told so and pointed to the card.
      {"IDW_DBANKDRAFT", "5", 30, noDraft, 30},
      {"IDW_ADDCC", nullptr, 30, "CloseWindows=IDW_ADDCC;OldTransfer" + wait, 30},
      {"IDW_SECURITYCODE", nullptr, 30,
       "TextCode=Message|You are playing in offline mode. Therefore no security code request "
       "was sent." +
           wait + ";Windows=IDW_MESSAGEOKNOQUIT",
       30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.window) + " " + (c.amount ? c.amount : "(none)"));
    XLONG result = 0;
    // Resetting the balance before each case keeps the cases independent of the order they run in.
    ASSERT_EQ(db.SetUserCash(player, c.before, result), 1);
    std::string body = std::string("    { = ReqTransfer, ") + c.window + "\n";
    if (c.amount) body += std::string("        IDE_AMOUNT = ") + c.amount + "\n";
    // Each request also carries an unrelated item, so the transfer has to ignore fields it does
    // not know.
    body += "        IDE_OTHER = x\n    }\n";
    const std::vector<std::string> a = Ask(Cashier(body));
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(Script(a[0]), c.script) << a[0];
    const double cash = Cash(player);
    // This catches a balance that overflowed to infinity, which EXPECT_DOUBLE_EQ alone would not
    // report clearly.
    EXPECT_TRUE(std::isfinite(cash));
    EXPECT_DOUBLE_EQ(cash, c.after);
    // After the single answer, nothing else may be waiting.
    EXPECT_TRUE(Drain().empty());
  }
}

// These requests get answers that do not depend on the user's data, so each whole answer is
// compared byte for byte.
TEST_F(UpCashierTest, RealMoneyFunctionsAnswerOffline) {
  struct Case {
    const char* request;
    const char* answer;
  };
  const Case cases[] = {
      {"    ReqReggedCreditcards\n",
       "  {=ReggedCreditcards\n    {=<No credit card registered>\n      IDS_CARDTYPE=\n"
       "      IDS_CARDNO=\n      IDS_CARDHOLDER=\n      IDS_EXPDATE=\n"},
      {"    RemoveCreditcard = \"VISA 1234\"\n",
       "  {=CashierScript\n    CloseWindows=IDW_MESSAGEWAIT\n"},
      // No booking yet: the log's columns and no row.
      {"    ReqLog = 7, 1\n",
       "  CashierLogIds=IDS_LOGDATE|IDS_LOGTYPE|IDS_LOGAMOUNT|IDS_LOGSTATUS\n  {=CashierLog\n"
       "  {=CashierScript\n    CloseWindows=IDW_MESSAGEWAIT\n"},
      {"    ReqLog = 7\n",
       "  {=CashierScript\n    CloseWindows=IDW_MESSAGEWAIT\n    TextCode=Message|Unable to get "
       "how many days and/or how many months of log that was requested\n"
       "    Windows=IDW_MESSAGEERROR\n"},
      {"    ReqLog\n",
       "  {=CashierScript\n    CloseWindows=IDW_MESSAGEWAIT\n    TextCode=Message|Unable to get "
       "how many days and/or how many months of log that was requested\n"
       "    Windows=IDW_MESSAGEERROR\n"},
  };
  // Every answer begins with this head, which echoes the user id and the 0 from the envelope.
  const std::string head = "{=PrivatePlayerData|Cashier|" + std::to_string(player) + "|0\n";
  for (const Case& c : cases) {
    const std::vector<std::string> a = Ask(Cashier(c.request));
    ASSERT_EQ(a.size(), 1u) << c.request;
    EXPECT_EQ(a[0], head + c.answer) << c.request;
  }
  // A packet without a cashier request gets no cashier answer.
  EXPECT_EQ(AskOne("BalanceCheck\n"), "BalanceCheck\nSuccess=30.000000\n");
}
