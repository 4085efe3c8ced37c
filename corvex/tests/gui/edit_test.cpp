// Edit controls: keys against the owner's messages, buffers that never overflow (script texts,
// literals, small "TextBufferSize" buffers), pastes through the window, the password caret, mouse
// focus, wrapped lines with their scroll bar, and the multi-line editor's line operations.
#include <random>
#include <string>

#include "corvex/tests/gfx/font_support.h"
#include "corvex/tests/gui/control_fixture.h"

namespace {

// Letters advance 7 pixels (6 + spacing 1), "*" 4, a blank 4.
constexpr XLONG kLetter = 7, kStar = 4;
// Text starts one pixel inside an edit at x = 10 without a bevel.
constexpr XLONG kLeft = 11;

struct TKeyCase {
  const char* name;
  const char* before;
  XLONG cursor;
  XUWORD key;
  XLONG flags;
  const char* after;
  XLONG cursorAfter;
  std::vector<XLONG> sent;
};

}  // namespace

class EditTest : public ControlTest {
protected:
  void SetUp() override {
    ControlTest::SetUp();
    std::vector<int> widths;
    for (int c = '!'; c <= 'z'; c++) widths.push_back(c == '*' ? 3 : 6);
    fonttest::SetConsecutive(font, picture, '!', widths, 10, 1);
  }
  void TearDown() override {
    edit.Destroy();
    multi.Destroy();
    ControlTest::TearDown();
  }
  // An edit in the window holding the focus (state 3).
  void MakeEdit(const char* text, XLONG maxLength, XLONG flags, XLONG w = 200, XLONG h = 20) {
    ASSERT_EQ(edit.Create(30, text, 10, 10, w, h, maxLength, flags), 1);
    Focus(edit);
  }
  void MakeMulti(const char* text, XLONG maxLineLength, XLONG flags, XLONG w = 200, XLONG h = 62) {
    ASSERT_EQ(multi.Create(31, text, 10, 40, w, h, maxLineLength, flags), 1);
    Focus(multi);
  }
  void Focus(CControlBase& c) {
    c.SetFont(&font, nullptr);
    Attach(c);
    window.SetFocus(&c);
    ASSERT_EQ(c.GetState(), CS_HOVER);
    sent.clear();
  }
  // Key down and up.
  void Press(CControlBase& c, XUWORD key) {
    Key(c, key, true);
    Key(c, key, false);
  }
  void Type(CControlBase& c, const std::string& s) {
    for (char ch : s) Press(c, static_cast<XUBYTE>(ch));
  }
  std::string Text() { return edit.GetTextBuffer(0) ? edit.GetTextBuffer(0) : ""; }
  std::string Line(XLONG n) {
    const char* t = multi.GetTextOnLine(n);
    return t ? t : "<none>";
  }
  std::vector<std::string> Lines() {
    std::vector<std::string> out;
    for (XLONG n = 1; n <= multi.NumLines(); n++) out.push_back(Line(n));
    return out;
  }
  XLONG Paste(const std::string& s) {
    return window.GuiMsgHandler(GUIMSG_PASTE, window.GetID(), 0, 0, const_cast<char*>(s.c_str()));
  }

  CFont font;
  CBitmap picture;
  CEdit edit;
  CMultiEdit multi;
};

TEST_F(EditTest, KeysAgainstTextCursorAndMessages) {
  const std::vector<XLONG> none, changed{GUIMSG_CHANGED}, told{GUIMSG_KEY},
      typed{GUIMSG_KEY, GUIMSG_CHANGED};
  const TKeyCase cases[] = {
      {"backspace", "abc", 2, XKEY_BACKSPACE, 0, "ac", 1, changed},
      {"backspace at the start", "abc", 0, XKEY_BACKSPACE, 0, "abc", 0, none},
      {"delete at the cursor", "abc", 1, XKEY_DELETE, 0, "ac", 1, changed},
      {"delete at the end", "abc", 3, XKEY_DELETE, 0, "abc", 3, none},
      {"home", "abc", 2, XKEY_HOME, 0, "abc", 0, none},
      {"end", "abc", 0, XKEY_END, 0, "abc", 3, none},
      {"left stops at 0", "abc", 0, XKEY_LEFT, 0, "abc", 0, none},
      {"right stops at the end", "abc", 3, XKEY_RIGHT, 0, "abc", 3, none},
      {"typed in the middle", "ac", 1, 'b', 0, "abc", 2, typed},
      {"u grave inserts", "a", 1, 249, 0, "a\xf9", 2, typed},
      {"u acute inserts", "a", 1, 250, 0, "a\xfa", 2, typed},
      {"tab is told, not typed", "a", 1, XKEY_TAB, 0, "a", 1, told},
      {"escape is told, not typed", "a", 1, XKEY_ESCAPE, 0, "a", 1, told},
      {"shift is told, not typed", "a", 1, XKEY_SHIFT, 0, "a", 1, told},
      {"F1 is told, not typed", "a", 1, XKEY_F1, 0, "a", 1, told},
      {"enter is told, not typed", "a", 1, XKEY_RETURN, 0, "a", 1, told},
      {"read-only: no delete", "abc", 1, XKEY_DELETE, CF_EDIT_READONLY, "abc", 1, none},
      {"read-only: no backspace", "abc", 1, XKEY_BACKSPACE, CF_EDIT_READONLY, "abc", 1, none},
      {"read-only: home moves", "abc", 2, XKEY_HOME, CF_EDIT_READONLY, "abc", 0, none},
      {"read-only: end moves", "abc", 0, XKEY_END, CF_EDIT_READONLY, "abc", 3, none},
      {"read-only: letters ignored", "abc", 0, 'x', CF_EDIT_READONLY, "abc", 0, none},
  };
  for (const TKeyCase& c : cases) {
    MakeEdit(c.before, 10, c.flags);
    edit.cursorPos = c.cursor;
    Key(edit, c.key, true);
    Key(edit, c.key, false);
    EXPECT_EQ(Text(), c.after) << c.name;
    EXPECT_EQ(edit.cursorPos, c.cursorAfter) << c.name;
    EXPECT_EQ(Sent(), c.sent) << c.name;
    edit.Destroy();
    window.RemoveAllCntrl();
  }
}

TEST_F(EditTest, AFullEditForwardsKeysInsertingNothing) {
  MakeEdit("", 5, 0);
  Type(edit, "abcde");
  EXPECT_EQ(Text(), "abcde");
  Type(edit, "fg");
  EXPECT_EQ(Text(), "abcde");
  EXPECT_EQ(edit.cursorPos, 5);
  // Five typed (0 then 20), two only told; the report carries the key and its flags.
  std::vector<XLONG> expected;
  for (int i = 0; i < 5; i++) expected.insert(expected.end(), {GUIMSG_KEY, GUIMSG_CHANGED});
  expected.insert(expected.end(), {GUIMSG_KEY, GUIMSG_KEY});
  const TSent last = sent.back();
  EXPECT_EQ(Sent(), expected);
  EXPECT_EQ(last.window, window.GetID());
  EXPECT_EQ(last.a, 30);
  EXPECT_EQ(xEditReportKey(last.b), 'g');
  EXPECT_EQ(xEditReportFlags(last.b), XKEYF_DOWN);
}

TEST_F(EditTest, KeysWaitForFocusAndEditingState) {
  ASSERT_EQ(edit.Create(30, "ab", 10, 10, 100, 20, 10, 0), 1);
  edit.SetFont(&font, nullptr);
  Attach(edit);
  EXPECT_EQ(edit.GetFlags() & CF_TAKES_FOCUS, CF_TAKES_FOCUS);
  Type(edit, "x");
  EXPECT_EQ(Text(), "ab");
  window.SetFocus(&edit);
  Type(edit, "x");
  EXPECT_EQ(Text(), "xab");
  edit.SetState(CS_NORMAL);
  EXPECT_EQ(edit.focus, 0);
  Type(edit, "y");
  EXPECT_EQ(Text(), "xab");
}

TEST_F(EditTest, PasswordCaretFollowsOneAsteriskPerCharacter) {
  MakeEdit("abcd", 10, CF_EDIT_PASSWORD);
  for (XLONG pos = 0; pos <= 4; pos++) {
    Press(edit, XKEY_HOME);
    for (XLONG i = 0; i < pos; i++) Press(edit, XKEY_RIGHT);
    EXPECT_EQ(edit.caretX, pos * kStar) << pos;
  }
  // Without the mask the letters' widths count.
  edit.RemoveFlag(CF_EDIT_PASSWORD);
  Press(edit, XKEY_LEFT);
  EXPECT_EQ(edit.caretX, 3 * kLetter);
  // A click finds the character under the asterisks.
  edit.SetFlag(CF_EDIT_PASSWORD);
  Mouse(edit, kLeft + 2 * kStar, 15, false);
  Mouse(edit, kLeft + 2 * kStar, 15, true);
  EXPECT_EQ(edit.cursorPos, 2);
}

TEST_F(EditTest, OneLineScrollsSidewaysToShowTheCursor) {
  MakeEdit("", 100, 0, 60);  // text area 58 pixels: 8 letters and the caret
  Type(edit, "abcdefghijklmnop");
  EXPECT_LE(edit.caretX + 1, 58);
  EXPECT_EQ(edit.firstVisible, 16 - 8);
  Press(edit, XKEY_HOME);
  EXPECT_EQ(edit.firstVisible, 0);
  EXPECT_EQ(edit.caretX, 0);
  Press(edit, XKEY_END);
  EXPECT_EQ(edit.firstVisible, 16 - 8);
  edit.Draw(WIN_X, WIN_Y, 0);
}

TEST_F(EditTest, BuffersAreOwnedAndBounded) {
  // A literal is copied, never typed into.
  MakeEdit("literal", 10, 0);
  EXPECT_EQ(edit.GetTextBufferSize(), 11);
  Press(edit, XKEY_END);
  Type(edit, "xyzw");
  EXPECT_EQ(Text(), "literalxyz");
  // A script's text of exactly its length: the edit types into its own copy.
  char script[] = "abc";
  edit.SetText(script);
  Type(edit, "123");
  EXPECT_STREQ(script, "abc");
  // "TextBufferSize" below maxLength stops at size - 1; the paste size follows it.
  ASSERT_NE(edit.AllocBuffer(4), nullptr);
  EXPECT_EQ(edit.GetTextBufferSize(), 4);
  Type(edit, "abcdef");
  EXPECT_EQ(Text(), "abc");
  edit.SetText(script);
  EXPECT_EQ(Text(), "abc");
  char longer[] = "abcdefgh";
  edit.SetText(longer);
  EXPECT_EQ(Text(), "abc");
  // Above maxLength the paste stops at maxLength + 1 with the NUL.
  ASSERT_NE(edit.AllocBuffer(64), nullptr);
  EXPECT_EQ(edit.GetTextBufferSize(), 11);
  edit.SetText(edit.GetTextBuffer(0));
  edit.ClearBuf();
  EXPECT_EQ(Text(), "");
  EXPECT_EQ(edit.cursorPos, 0);
}

TEST_F(EditTest, TenThousandKeysStayInsideEveryBuffer) {
  std::mt19937 random(16);
  auto keys = [&](CControlBase& c) {
    for (int i = 0; i < 10000; i++) {
      XUWORD key = static_cast<XUWORD>(random() % 0x143);
      if (i % 3 == 0) key = static_cast<XUWORD>('a' + random() % 26);
      if (i % 7 == 0)
        key =
            std::vector<XUWORD>{XKEY_BACKSPACE, XKEY_DELETE, XKEY_LEFT, XKEY_RIGHT,
                                XKEY_HOME,      XKEY_END,    XKEY_UP,   XKEY_DOWN,
                                XKEY_RETURN,    XKEY_SHIFT,  XKEY_F1,   XKEY_ESCAPE}[random() % 12];
      Key(c, key, true);
      Key(c, key, false);
    }
  };
  char script[] = "script";
  struct {
    const char* text;
    XLONG maxLength, bufferSize, flags;
  } cases[] = {{script, 40, 0, 0},
               {"literal", 12, 0, CF_EDIT_PASSWORD},
               {"sized", 50, 9, 0},
               {"wrapped text that runs over lines", 120, 0, CF_EDIT_WRAP}};
  for (const auto& c : cases) {
    MakeEdit(c.text, c.maxLength, c.flags, 80, 40);
    if (c.bufferSize) edit.AllocBuffer(c.bufferSize);
    keys(edit);
    EXPECT_LE(static_cast<XLONG>(Text().size()), edit.Capacity());
    EXPECT_LE(edit.cursorPos, static_cast<XLONG>(Text().size()));
    edit.Draw(WIN_X, WIN_Y, 0);
    edit.Destroy();
    window.RemoveAllCntrl();
  }
  EXPECT_STREQ(script, "script");
  MakeMulti("one\ntwo", 12, CF_EDIT_VSCROLL | CF_EDIT_HSCROLL);
  keys(multi);
  for (XLONG n = 1; n <= multi.NumLines(); n++) EXPECT_LE(Line(n).size(), 12u);
  multi.Draw(WIN_X, WIN_Y, 0);
}

TEST_F(EditTest, PastesFillUpToTheLimitAndMoveTheCursor) {
  for (const size_t n : {size_t{1}, size_t{5}, size_t{6}, size_t{300}, size_t{10240}}) {
    for (const char* start : {"", "abcde"}) {
      MakeEdit(start, 5, 0);
      // A cursor left at the end of a longer text.
      Press(edit, XKEY_END);
      const std::string pasted(n, 'p');
      EXPECT_EQ(Paste(pasted), 1);
      const std::string want = pasted.substr(0, 5);
      EXPECT_EQ(Text(), want) << n;
      Type(edit, "q");
      EXPECT_EQ(Text(), want.size() < 5 ? want + "q" : want) << n;
      EXPECT_EQ(edit.cursorPos, static_cast<XLONG>(Text().size())) << n;
      // The change is reported before the key.
      const std::vector<XLONG> got = Sent();
      ASSERT_FALSE(got.empty());
      EXPECT_EQ(got[0], GUIMSG_CHANGED) << n;
      edit.Destroy();
      window.RemoveAllCntrl();
    }
  }
  // A shorter paste leaves the cursor at its end, not past it.
  MakeEdit("abcdefgh", 10, 0, 60);
  Press(edit, XKEY_END);
  Paste("xy");
  Type(edit, "z");
  EXPECT_EQ(Text(), "xyz");
  EXPECT_EQ(edit.firstVisible, 0);
}

TEST_F(EditTest, PasteReplacesTheMultiEditLine) {
  for (const size_t n : {size_t{1}, size_t{8}, size_t{9}, size_t{10240}}) {
    MakeMulti("first\nsecond", 8, CF_EDIT_VSCROLL);
    Press(multi, XKEY_DOWN);
    EXPECT_EQ(multi.GetTextBufferSize(), 9);
    EXPECT_EQ(Paste(std::string(n, 'p')), 1);
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{"first", std::string(std::min<size_t>(n, 8), 'p')}));
    Type(multi, "q");
    EXPECT_EQ(multi.column, static_cast<XLONG>(Line(2).size())) << n;
    multi.Destroy();
    window.RemoveAllCntrl();
  }
}

TEST_F(EditTest, MousePressTakesTheFocusAndPlacesTheCursor) {
  ASSERT_EQ(edit.Create(30, "abcdef", 10, 10, 100, 20, 10, 0), 1);
  edit.SetFont(&font, nullptr);
  Attach(edit);
  Mouse(edit, kLeft + 3 * kLetter, 15, false);
  Mouse(edit, kLeft + 3 * kLetter, 15, true);
  EXPECT_EQ(edit.GetState(), CS_PRESSED);
  EXPECT_EQ(edit.focus, 1);
  EXPECT_EQ(window.GetFocus(), &edit);
  EXPECT_EQ(edit.cursorPos, 3);
  Mouse(edit, kLeft + 3 * kLetter, 15, false);
  EXPECT_EQ(edit.GetState(), CS_HOVER);
  EXPECT_EQ(Sent(), (std::vector<XLONG>{GUIMSG_PRESSED, GUIMSG_RELEASED}));
  Type(edit, "x");
  EXPECT_EQ(Text(), "abcxdef");
  // The pointer leaving keeps the editing; a press elsewhere ends it.
  Mouse(edit, 200, 150, false);
  EXPECT_EQ(edit.GetState(), CS_HOVER);
  Mouse(edit, 200, 150, true);
  EXPECT_EQ(edit.GetState(), CS_NORMAL);
  EXPECT_EQ(edit.focus, 0);
  Type(edit, "y");
  EXPECT_EQ(Text(), "abcxdef");
  // Disabled: no input at all, and a focus message does not enable it.
  edit.SetState(CS_DISABLED);
  EXPECT_EQ(Mouse(edit, 20, 15, true), 0);
  window.SetFocus(nullptr);
  EXPECT_EQ(edit.GetState(), CS_DISABLED);
}

TEST_F(EditTest, CaretBlinksOnItsTimerWhileFocused) {
  MakeEdit("ab", 10, 0);
  Press(edit, XKEY_END);
  Tick(0);  // a new timer's clock starts with the next pass
  const XLONG phase = edit.caretPhase;
  Tick(CEditBase::CARET_MS);
  EXPECT_NE(edit.caretPhase, phase);
  if (!edit.caretPhase) Tick(CEditBase::CARET_MS);
  edit.Draw(WIN_X, WIN_Y, 0);
  // No caret bitmap: a line in the text colour at the cursor.
  EXPECT_EQ(Grey(WIN_X + kLeft + 2 * kLetter, WIN_Y + 14), 255);
}

TEST_F(EditTest, WrappedLinesMoveByLineAndScroll) {
  // Text area 78 wide (65 beside the scroll bar), 38 high: three lines of 12. Words of four
  // letters take 28 pixels, a blank 4: two words a line.
  MakeEdit("", 200, CF_EDIT_WRAP, 80, 40);
  ASSERT_NE(edit.scrollBar, nullptr);
  EXPECT_EQ(edit.GetFlags() & CF_TAKES_ENTER, CF_TAKES_ENTER);
  Type(edit, "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii");
  EXPECT_EQ(edit.scrollRoom, CEditBase::SCROLL_WIDTH);
  EXPECT_EQ(edit.lineCount, 5);
  EXPECT_EQ(edit.currentLine, edit.lineCount - 1);
  EXPECT_EQ(edit.firstLine, edit.lineCount - 3);
  EXPECT_EQ(edit.scrollBar->GetValue(), edit.firstLine + 1);
  const XLONG end = edit.cursorPos;
  Press(edit, XKEY_UP);
  EXPECT_EQ(edit.currentLine, edit.lineCount - 2);
  Press(edit, XKEY_DOWN);
  EXPECT_EQ(edit.cursorPos, end);
  for (int i = 0; i < 10; i++) Press(edit, XKEY_UP);
  EXPECT_EQ(edit.currentLine, 0);
  EXPECT_EQ(edit.firstLine, 0);
  EXPECT_EQ(edit.caretY, 0);
  // The scroll bar moved by its owner's message 14.
  edit.scrollBar->SetValue(3);
  EXPECT_EQ(edit.GuiMsgHandler(GUIMSG_VALUE, window.GetID(), 30, 30, nullptr), 1);
  EXPECT_EQ(edit.firstLine, 2);
  EXPECT_EQ(edit.firstVisible, 20);
  edit.Draw(WIN_X, WIN_Y, 0);
  // A key brings the view back to the cursor.
  Press(edit, XKEY_RIGHT);
  EXPECT_EQ(edit.firstLine, 0);
  // A click on the second visible line.
  Mouse(edit, kLeft + kLetter, 11 + 12 + 2, false);
  Mouse(edit, kLeft + kLetter, 11 + 12 + 2, true);
  EXPECT_EQ(edit.currentLine, 1);
  EXPECT_EQ(edit.cursorPos, 10 + 1);
  // The scroll bar's down arrow reaches the edit as message 14 through the window.
  sent.clear();
  for (bool down : {false, true, false}) Mouse(edit, 83, 45, down);
  EXPECT_EQ(edit.firstLine, 1);
  EXPECT_EQ(edit.currentLine, 1);
  EXPECT_TRUE(Sent().empty());
}

TEST_F(EditTest, MultiEditSplitsTextAtLineFeeds) {
  MakeMulti("two\nwords", 40, 0);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"two", "words"}));
  char* joined = nullptr;
  ASSERT_EQ(multi.GetTextBuffer(joined), 1);
  EXPECT_STREQ(joined, "two\nwords\n");
  EXPECT_EQ(multi.SetTextBuffer(joined), 1);
  XFREE(joined);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"two", "words"}));
  // Too wide for the view (198 pixels): broken at the last blank.
  EXPECT_EQ(multi.SetTextBuffer("aaaaaaaaaa aaaaaaaaaa aaaaaaaaaa"), 1);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"aaaaaaaaaa aaaaaaaaaa ", "aaaaaaaaaa"}));
  multi.SetFlag(CF_EDIT_CUTCHAR);
  EXPECT_EQ(multi.SetTextBuffer("aaaaaaaaaa aaaaaaaaaa aaaaaaaaaa"), 1);
  EXPECT_EQ(Line(1).size(), 29u);
  // Without a vertical scroll bar only the lines that fit are taken (60 pixels: six).
  EXPECT_EQ(multi.SetTextBuffer("1\n2\n3\n4\n5\n6\n7"), 0);
  EXPECT_EQ(multi.NumLines(), 6);
  char longer[44];
  memset(longer, 'b', 40);
  memcpy(longer + 40, "cut", 4);
  EXPECT_EQ(multi.SetTextOnLine(2, longer), 1);
  EXPECT_EQ(Line(2), std::string(40, 'b'));
  EXPECT_EQ(multi.SetTextOnLine(9, "x"), 0);
  EXPECT_EQ(multi.GetLineEntry(7), nullptr);
}

TEST_F(EditTest, MultiEditLineKeys) {
  MakeMulti("abc\ndef", 10, CF_EDIT_VSCROLL);
  // Enter at column 0 inserts an empty line above; the cursor stays on its text.
  Press(multi, XKEY_DOWN);
  Press(multi, XKEY_RETURN);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"abc", "", "def"}));
  EXPECT_EQ(multi.CurrentLine(), 2);
  EXPECT_EQ(multi.column, 0);
  // Backspace at column 0 joins with the line above, twice.
  Press(multi, XKEY_BACKSPACE);
  Press(multi, XKEY_BACKSPACE);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"abcdef"}));
  EXPECT_EQ(multi.CurrentLine(), 0);
  EXPECT_EQ(multi.column, 3);
  // Enter inside a line splits it at the cursor.
  Press(multi, XKEY_RETURN);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"abc", "def"}));
  EXPECT_EQ(multi.CurrentLine(), 1);
  // Delete at the end of a line joins the next one.
  Press(multi, XKEY_UP);
  Press(multi, XKEY_RIGHT);
  Press(multi, XKEY_RIGHT);
  Press(multi, XKEY_RIGHT);
  EXPECT_EQ(multi.column, 3);
  Press(multi, XKEY_DELETE);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"abcdef"}));
  EXPECT_EQ(multi.column, 3);
  // Left at column 0 goes to the end of the line above, right at the end to the next start.
  multi.SetTextBuffer("ab\ncd");
  Press(multi, XKEY_DOWN);
  Press(multi, XKEY_LEFT);
  EXPECT_EQ(multi.CurrentLine(), 0);
  EXPECT_EQ(multi.column, 2);
  Press(multi, XKEY_RIGHT);
  EXPECT_EQ(multi.CurrentLine(), 1);
  EXPECT_EQ(multi.column, 0);
  sent.clear();
  // Only 32 to 255 are typed, each told as message 0.
  for (XUWORD key : std::vector<XUWORD>{XKEY_SHIFT, XKEY_F1, XKEY_ESCAPE, XKEY_TAB, 'x', 0xF9})
    Press(multi, key);
  EXPECT_EQ(Line(2),
            "x\xf9"
            "cd");
  EXPECT_EQ(Sent(), (std::vector<XLONG>{GUIMSG_KEY, GUIMSG_KEY}));
  // Read-only: the cursor moves, nothing changes.
  multi.SetFlag(CF_EDIT_READONLY);
  for (XUWORD key : std::vector<XUWORD>{XKEY_BACKSPACE, XKEY_RETURN, XKEY_DELETE, 'y'})
    Press(multi, key);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"ab",
                                               "x\xf9"
                                               "cd"}));
}

TEST_F(EditTest, FullLinesJoinedBothWaysKeepTheirText) {
  MakeMulti("abcdef\nghijkl", 8, CF_EDIT_VSCROLL);
  // Forward: what fits joins, the rest stays on the next line.
  Press(multi, XKEY_END);
  for (int i = 0; i < 6; i++) Press(multi, XKEY_RIGHT);
  EXPECT_EQ(multi.column, 6);
  Press(multi, XKEY_DELETE);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"abcdefgh", "ijkl"}));
  EXPECT_EQ(multi.column, 6);
  // Backward from a line below a full one: nothing fits, nothing is lost.
  Press(multi, XKEY_DOWN);
  Press(multi, XKEY_HOME);
  while (multi.column > 0) Press(multi, XKEY_LEFT);
  Press(multi, XKEY_BACKSPACE);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"abcdefgh", "ijkl"}));
  EXPECT_EQ(multi.CurrentLine(), 0);
  EXPECT_EQ(multi.column, 8);
  // Both full: joined either way they stay as they are.
  multi.SetTextBuffer("12345678\nabcdefgh");
  Press(multi, XKEY_DOWN);
  Press(multi, XKEY_BACKSPACE);
  Press(multi, XKEY_DELETE);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"12345678", "abcdefgh"}));
  // A full line takes no more characters.
  Type(multi, "z");
  EXPECT_EQ(Line(1), "12345678");
}

TEST_F(EditTest, MultiEditViewScrollsWithTheCursor) {
  // 60 pixels of view height: six lines of 10.
  MakeMulti("1\n2\n3\n4\n5\n6\n7\n8", 10, CF_EDIT_VSCROLL);
  ASSERT_EQ(multi.visibleLines, 6);
  for (int i = 0; i < 7; i++) Press(multi, XKEY_DOWN);
  EXPECT_EQ(multi.CurrentLine(), 7);
  EXPECT_EQ(multi.firstLine, 2);
  EXPECT_EQ(multi.cursorRow, 5);
  EXPECT_EQ(multi.vScroll->GetValue(), 3);
  for (int i = 0; i < 7; i++) Press(multi, XKEY_UP);
  EXPECT_EQ(multi.firstLine, 0);
  // Without a vertical scroll bar a full view takes no new line.
  multi.Destroy();
  window.RemoveAllCntrl();
  MakeMulti("1\n2\n3\n4\n5\n6", 10, 0);
  EXPECT_EQ(multi.AddNewLine(), 0);
  Press(multi, XKEY_RETURN);
  EXPECT_EQ(multi.NumLines(), 6);
  multi.Draw(WIN_X, WIN_Y, 0);
}

TEST_F(EditTest, PasswordDrawsAsterisksOnly) {
  auto pixels = [&] {
    edit.caretPhase = 0;
    edit.Draw(WIN_X, WIN_Y, 0);
    std::vector<XLONG> out;
    for (XLONG y = WIN_Y + 10; y < WIN_Y + 30; y++)
      for (XLONG x = WIN_X + 10; x < WIN_X + 110; x++) out.push_back(Grey(x, y));
    return out;
  };
  MakeEdit("abc", 10, CF_EDIT_PASSWORD, 100);
  const std::vector<XLONG> masked = pixels();
  char stars[] = "***";
  edit.RemoveFlag(CF_EDIT_PASSWORD);
  edit.SetText(stars);
  EXPECT_EQ(pixels(), masked);
  char plain[] = "abc";
  edit.SetText(plain);
  EXPECT_NE(pixels(), masked);
}

TEST_F(EditTest, KeysAndPastesArriveThroughTheWindowManager) {
  CButton ok;
  ok.Create(40, "OK", 150, 10, 40, 20, XKEY_RETURN, 0);
  ASSERT_EQ(edit.Create(30, "", 10, 10, 100, 20, 10, 0), 1);
  edit.SetFont(&font, nullptr);
  Attach(edit);
  Attach(ok);
  auto key = [&](XUWORD code) {
    for (XULONG flags : {XULONG{XKEYF_DOWN}, XULONG{0}}) {
      TQueueChar k{code, flags};
      window.GuiMsgHandler(GUIMSG_KEY, 0, 0, reinterpret_cast<XPTR>(&k), nullptr);
    }
  };
  // Tab gives the edit the focus; what follows is typed into it.
  key(XKEY_TAB);
  EXPECT_EQ(window.GetFocus(), &edit);
  EXPECT_EQ(edit.GetState(), CS_HOVER);
  key('h');
  key('i');
  EXPECT_EQ(Text(), "hi");
  // A single-line edit lets Enter reach every control: the button's hot key fires.
  sent.clear();
  key(XKEY_RETURN);
  EXPECT_EQ(Text(), "hi");
  bool clicked = false;
  for (const TSent& s : sent) clicked |= s.msg == GUIMSG_RELEASED && s.a == 40;
  EXPECT_TRUE(clicked);
  // The manager hands a paste to the active window's focus control.
  ASSERT_TRUE(window.IsActive());
  char pasted[] = "pasted text";
  glb->winCtrl->SendMessageA(GUIMSG_PASTE, window.GetID(), 0, 0, pasted);
  EXPECT_EQ(Text(), "pasted tex");
  key('!');
  EXPECT_EQ(edit.cursorPos, 10);
  ok.Destroy();
}

TEST_F(EditTest, SetLineMovesTheCursorWithOrWithoutTheView) {
  // Eight lines, six of them visible.
  MakeMulti("l0\nl1\nlong2\nl3\nl4\nl5\nl6\nlast7", 10, CF_EDIT_VSCROLL);
  ASSERT_EQ(multi.visibleLines, 6);
  Press(multi, XKEY_DOWN);
  Press(multi, XKEY_DOWN);
  for (int i = 0; i < 5; i++) Press(multi, XKEY_RIGHT);
  ASSERT_EQ(multi.column, 5);
  // The view follows by as little as shows the line.
  ASSERT_EQ(multi.SetLine(7, 0), 1);
  EXPECT_EQ(multi.CurrentLine(), 7);
  EXPECT_EQ(multi.firstLine, 2);
  EXPECT_EQ(multi.cursorRow, 5);
  EXPECT_EQ(multi.vScroll->GetValue(), 3);
  Type(multi, "x");
  EXPECT_EQ(Line(8), "last7x");
  // Keeping the view leaves the cursor above it, on a column its line has; typing shows it.
  ASSERT_EQ(multi.SetLine(0, 1), 1);
  EXPECT_EQ(multi.CurrentLine(), 0);
  EXPECT_EQ(multi.firstLine, 2);
  EXPECT_EQ(multi.column, 2);
  EXPECT_EQ(multi.vScroll->GetValue(), 3);
  Type(multi, "y");
  EXPECT_EQ(Line(1), "l0y");
  EXPECT_EQ(multi.firstLine, 0);
  ASSERT_EQ(multi.SetLine(6, 0), 1);
  EXPECT_EQ(multi.firstLine, 1);
  EXPECT_EQ(multi.cursorRow, 5);
  // A line that does not exist is refused and nothing moves.
  for (XLONG bad : {-1, 8, 100}) EXPECT_EQ(multi.SetLine(bad, 0), 0) << bad;
  EXPECT_EQ(multi.CurrentLine(), 6);
  EXPECT_EQ(multi.firstLine, 1);
  EXPECT_EQ(multi.column, 2);
}

namespace {

// The screen rows in which `m` draws pixels of pure `channel` (0 blue, 1 green, 2 red).
std::vector<XLONG> RowsIn(CMultiEdit& m, CMemoryScreen& s, XLONG originX, XLONG originY,
                          int channel) {
  m.caretPhase = 0;
  m.Draw(originX, originY, 0);
  const SVmode& mode = *s.GetActiveMode();
  std::vector<XLONG> rows;
  for (XLONG y = 0; y < mode.height; y++) {
    const XUBYTE* row = s.LockScreenBuffer() + y * mode.pitch;
    for (XLONG x = 0; x < mode.width; x++) {
      const XUBYTE* p = row + 3 * x;
      if (p[channel] && !p[(channel + 1) % 3] && !p[(channel + 2) % 3]) {
        rows.push_back(y);
        break;
      }
    }
  }
  return rows;
}

std::vector<XLONG> Shifted(std::vector<XLONG> rows, XLONG by) {
  for (XLONG& r : rows) r += by;
  return rows;
}

}  // namespace

TEST_F(EditTest, LineColoursDrawTheirLineOnly) {
  MakeMulti("ab\ncd\nef", 10, 0);
  TRGBA red(255, 0, 0);
  for (XLONG bad : {0, 4, -1}) EXPECT_EQ(multi.SetTextColorOnLine(bad, &red), 0) << bad;
  EXPECT_TRUE(RowsIn(multi, *screen, WIN_X, WIN_Y, 2).empty());
  ASSERT_EQ(multi.SetTextColorOnLine(1, &red), 1);
  EXPECT_EQ(multi.GetLineEntry(1)->colour, &red);
  EXPECT_EQ(font.CreateColor(red), 0);  // the font holds the red copy already
  const std::vector<XLONG> first = RowsIn(multi, *screen, WIN_X, WIN_Y, 2);
  ASSERT_FALSE(first.empty());
  EXPECT_LT(first.back() - first.front(), 10);  // one line of the 10-pixel font
  // The same colour two lines further down, and back to the control's colour.
  ASSERT_EQ(multi.SetTextColorOnLine(1, nullptr), 1);
  ASSERT_EQ(multi.SetTextColorOnLine(3, &red), 1);
  EXPECT_EQ(RowsIn(multi, *screen, WIN_X, WIN_Y, 2), Shifted(first, 20));
  ASSERT_EQ(multi.SetTextColorOnLine(3, nullptr), 1);
  EXPECT_TRUE(RowsIn(multi, *screen, WIN_X, WIN_Y, 2).empty());
}

TEST_F(EditTest, LineColourSetBeforeTheFontFollowsIt) {
  ASSERT_EQ(multi.Create(31, "ab\ncd", 10, 40, 200, 62, 10, 0), 1);
  TRGBA green(0, 255, 0);
  ASSERT_EQ(multi.SetTextColorOnLine(2, &green), 1);
  Focus(multi);  // the font arrives now
  EXPECT_FALSE(RowsIn(multi, *screen, WIN_X, WIN_Y, 1).empty());
  EXPECT_EQ(font.CreateColor(green), 0);
}
