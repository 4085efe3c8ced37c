/*
 * Scripts of pushed SDL key and text events are run through one Pump each, and the (key, flags)
 * entries left in the keyboard's queue are compared with what each script expects. Further tests
 * check that the queue keeps 127 entries in order and wraps around, how key states report a press,
 * and that Ctrl+V pastes a clipboard source into the active window's focus control.
 */
#include <vector>

#include "corvex/tests/gui/input_fixture.h"

namespace {

// One step of a script: a key going down or up, or text typed.
struct TStep {
  // DOWN and UP use only key; TEXT uses only text.
  enum { DOWN, UP, TEXT } kind;
  SDL_Scancode key;
  const char* text;
};
TStep Down(SDL_Scancode k) { return {TStep::DOWN, k, nullptr}; }
TStep Up(SDL_Scancode k) { return {TStep::UP, k, nullptr}; }
TStep Typed(const char* t) { return {TStep::TEXT, SDL_SCANCODE_UNKNOWN, t}; }

struct TScript {
  const char* name;
  std::vector<TStep> steps;
  // Expected entries in queue order; an empty list means the script must queue nothing.
  std::vector<std::pair<XUWORD, XULONG>> queued;  // key, flags
};

// Short names keep the tables below readable: D is the down flag, LS, LC and LA the held left
// modifier.
constexpr XULONG D = XKEYF_DOWN, LS = XKEYF_LSHIFT, LC = XKEYF_LCONTROL, LA = XKEYF_LALT;

}  // namespace

class KeyboardTest : public InputTest {};

TEST_F(KeyboardTest, ScriptsQueueTheirCodesAndCharacters) {
  // Typed text takes the place of the key's code: shift+a queues 0x41, not 0x61. Text with no key
  // queues a down and up pair of the character (e acute gives 0xE9 twice), while the euro queues
  // nothing, typed alone or from a key.
  const TScript scripts[] = {
      {"a", {Down(SDL_SCANCODE_A), Typed("a"), Up(SDL_SCANCODE_A)}, {{0x61, D}, {0x61, 0}}},
      {"shift+a",
       {Down(SDL_SCANCODE_LSHIFT), Down(SDL_SCANCODE_A), Typed("A")},
       {{XKEY_SHIFT, D | LS}, {XKEY_LSHIFT, D | LS}, {0x41, D | LS}}},
      {"left shift released",
       {Down(SDL_SCANCODE_LSHIFT), Up(SDL_SCANCODE_LSHIFT)},
       {{XKEY_SHIFT, D | LS},
        {XKEY_LSHIFT, D | LS},
        {XKEY_LSHIFT, 0},
        {XKEY_RSHIFT, 0},
        {XKEY_SHIFT, 0}}},
      {"ctrl+c",
       {Down(SDL_SCANCODE_LCTRL), Down(SDL_SCANCODE_C), Up(SDL_SCANCODE_C)},
       {{XKEY_CONTROL, D | LC}, {XKEY_LCONTROL, D | LC}, {3, D | LC}, {3, LC}}},
      // Alt+a types nothing: the key's own code goes.
      {"alt+a",
       {Down(SDL_SCANCODE_LALT), Down(SDL_SCANCODE_A), Up(SDL_SCANCODE_A)},
       {{XKEY_ALT, D | LA}, {XKEY_LALT, D | LA}, {0x41, D | LA}, {0x41, LA}}},
      {"backspace", {Down(SDL_SCANCODE_BACKSPACE), Up(SDL_SCANCODE_BACKSPACE)}, {{8, D}, {8, 0}}},
      {"return", {Down(SDL_SCANCODE_RETURN)}, {{13, D}}},
      {"delete", {Down(SDL_SCANCODE_DELETE), Up(SDL_SCANCODE_DELETE)}, {{0x101, D}, {0x101, 0}}},
      {"f1", {Down(SDL_SCANCODE_F1)}, {{0x12B, D}}},
      {"f24", {Down(SDL_SCANCODE_F24)}, {{0x142, D}}},
      {"keypad 0 and 9",
       {Down(SDL_SCANCODE_KP_0), Down(SDL_SCANCODE_KP_9)},
       {{0x11D, D}, {0x126, D}}},
      {"space", {Down(SDL_SCANCODE_SPACE), Typed(" ")}, {{32, D}}},
      {"e acute", {Typed("\xc3\xa9")}, {{0xE9, D}, {0xE9, 0}}},
      {"euro", {Typed("\xe2\x82\xac")}, {}},
      {"euro from a key", {Down(SDL_SCANCODE_E), Typed("\xe2\x82\xac"), Up(SDL_SCANCODE_E)}, {}},
      {"a key with no code", {Down(SDL_SCANCODE_APPLICATION)}, {}},
  };
  for (const TScript& s : scripts) {
    SCOPED_TRACE(s.name);
    for (const TStep& step : s.steps) {
      if (step.kind == TStep::TEXT)
        Text(step.text);
      else
        Key(step.key, step.kind == TStep::DOWN);
    }
    // All of a script's events are handled in one batch, so their order within the batch is what
    // is checked.
    Pump();
    std::vector<std::pair<XUWORD, XULONG>> got;
    for (const TQueueChar& e : Drain()) got.push_back({e.key, e.flags});
    EXPECT_EQ(got, s.queued);
    // The next script starts with no key held.
    xPlatformResetKeys();
    glb->keyboard->Clear(3);
  }
}

TEST_F(KeyboardTest, TheQueueHoldsAtMost127InOrder) {
  CKeyboard* k = glb->keyboard;
  // 128 are added but only 1 to 127 come back, so the 128th is the one dropped.
  for (XUWORD i = 1; i <= 128; i++) k->AddKeyToQueue(i, 1, 0);
  EXPECT_EQ(k->IsKeyWaiting(), 1);
  TQueueChar e;
  for (XUWORD i = 1; i <= 127; i++) {
    ASSERT_EQ(k->GetNext(&e), 1);
    EXPECT_EQ(e.key, i);
    EXPECT_EQ(e.flags, 1u);
  }
  EXPECT_EQ(k->GetNext(&e), 0);
  EXPECT_EQ(k->IsKeyWaiting(), 0);
  // Asking with no place to write, on an empty queue, also gives 0.
  EXPECT_EQ(k->GetNext(nullptr), 0);
  // The ring goes on past its end.
  for (XUWORD i = 1; i <= 100; i++) k->AddKeyToQueue(i, 0, 0);
  // The read position now sits 127 entries in, so these 100 cross the ring's end and all come
  // back.
  EXPECT_EQ(Drain().size(), 100u);
}

TEST_F(KeyboardTest, KeyStatesRememberAPressUntilAsked) {
  Key(SDL_SCANCODE_A, true);
  Text("a");
  Pump();
  // GetPressed counts the keys down now: 1 while A is held, 0 after it is let go.
  EXPECT_EQ(glb->keyboard->GetPressed(), 1);
  Key(SDL_SCANCODE_A, false);
  Pump();
  EXPECT_EQ(glb->keyboard->GetPressed(), 0);
  // The state has a down bit (1) and a went-down bit (2). A released A reads 2 once, and asking
  // clears it.
  EXPECT_EQ(glb->keyboard->IsPressed(0x41), 2);
  EXPECT_EQ(glb->keyboard->IsPressed(0x41), 0);
  // Held: down and went down, then only down.
  Key(SDL_SCANCODE_F11, true);
  Pump();
  EXPECT_EQ(glb->keyboard->IsPressed(0x135), 3);
  EXPECT_EQ(glb->keyboard->IsPressed(0x135), 1);
  // Codes past the table have no state and change no count.
  glb->keyboard->SetKeyState(400, 1);
  EXPECT_EQ(glb->keyboard->IsPressed(400), 0);
  EXPECT_EQ(glb->keyboard->GetPressed(), 1);
  // Clear(2) drops every key state: the count and F11 both go to 0.
  glb->keyboard->Clear(2);
  EXPECT_EQ(glb->keyboard->GetPressed(), 0);
  EXPECT_EQ(glb->keyboard->IsPressed(0x135), 0);
}

TEST_F(KeyboardTest, CtrlVQueuesTwentyTwoAndPastesIntoTheFocusControl) {
  // Message 22 carries the clipboard's text to the active window's focus control.
  CWindow win;
  ASSERT_EQ(win.Create(7, "", 10, 10, 200, 100, 0), 1);
  ASSERT_EQ(glb->winCtrl->AddWindow(&win, nullptr, nullptr), 1);
  // Activating makes window 7 the active window, the one whose focus control gets message 22.
  win.GuiMsgHandler(GUIMSG_ACTIVATE, 7, 0, 1, nullptr);
  CControlBase field;
  field.Create(5);
  field.SetFlag(CF_TAKES_FOCUS);
  win.AddCntrl(&field);
  win.SetFocus(&field);
  // Sixteen bytes hold "hello" and its terminator.
  EXPECT_NE(field.AllocBuffer(16), nullptr);
  // The captureless lambda converts to a function pointer; it answers in place of the system
  // clipboard until TearDown unsets it.
  xPlatformSetClipboardSource([]() -> const char* { return "hello"; });
  Key(SDL_SCANCODE_LCTRL, true);
  Key(SDL_SCANCODE_V, true);
  Pump();
  std::vector<std::pair<XUWORD, XULONG>> got;
  for (const TQueueChar& e : Drain()) got.push_back({e.key, e.flags});
  // With control held, V queues XKEY_PASTE, not a control character, where ctrl+c above queues 3.
  EXPECT_EQ(got, (std::vector<std::pair<XUWORD, XULONG>>{
                     {XKEY_CONTROL, D | LC}, {XKEY_LCONTROL, D | LC}, {XKEY_PASTE, D | LC}}));
  EXPECT_STREQ(field.GetTextBuffer(0), "hello");
  // The window is taken off the manager before win and field are destroyed at the end of the test.
  glb->winCtrl->RemoveWindow(7);
}
