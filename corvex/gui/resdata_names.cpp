// The names of flags and hot keys in resource scripts, and the parser of texts made of them.
#include <cstring>

#include "corvex/core/error.h"
#include "corvex/core/xstring.h"
#include "corvex/gui/control.h"
#include "corvex/gui/edit.h"
#include "corvex/gui/keyboard.h"
#include "corvex/gui/resdata_internal.h"
#include "corvex/gui/slider.h"
#include "corvex/gui/static.h"
#include "corvex/gui/windowbase.h"

namespace {

// One script word and the value it stands for; the tables below are arrays of these, searched from
// first to last.
struct TResName {
  const char* name;
  XLONG value;
};

// A name the scripts share with the code, taken from the code's own enum so the two cannot drift.
#define XRES_NAME(X) \
  { #X, X }

// Window flags, control flags, control states and animation modes share one table, so one flags
// text may mix them, and all of them are ORed together into a single number.
const TResName kFlagNames[] = {
    XRES_NAME(XWIN_TITLEBAR),
    XRES_NAME(XWIN_FRAME),
    XRES_NAME(XWIN_CLOSE),
    XRES_NAME(XWIN_MODAL),
    XRES_NAME(XWIN_SIZE),
    XRES_NAME(XWIN_DRAG),
    XRES_NAME(XWIN_CENTER),
    XRES_NAME(XWIN_POPUP),
    XRES_NAME(XWIN_AUTORESIZE),
    XRES_NAME(XWIN_BORDER),
    XRES_NAME(XWIN_ALPHA),
    XRES_NAME(XWIN_HIGHLIGHTIFINACTIVE),
    XRES_NAME(XWIN_SYSTEMWINDOW),
    XRES_NAME(XWIN_ZORDERFIRST),
    XRES_NAME(XWIN_ZORDERLAST),
    XRES_NAME(XWIN_ZORDER),
    XRES_NAME(XWIN_ALWAYSLAST),
    // The scripts' control flags are the bits the controls read under their own names.
    {"CNTRL_EXTRUDED", CF_BEVEL},
    {"CNTRL_TRANSPARENT", CF_NO_BACKGROUND},
    {"CNTRL_HASBITMAP", CF_BITMAP},
    {"CNTRL_TILED", CF_TILE},
    {"CNTRL_ANIMNORMAL", CF_ANIM_NORMAL},
    {"CNTRL_ANIMPRESSED", CF_ANIM_PRESSED},
    {"CNTRL_ANIMHIGHLIGHT", CF_ANIM_HOVER},
    {"CNTRL_ALPHA", CF_TRANSLUCENT},
    {"CNTRL_BMTRANS", CF_TRANSPARENT},
    {"CNTRL_CHECKED", 0x200},  // read by no control
    {"CNTRL_HSLIDER", CF_SLIDER_HORIZONTAL},
    {"CNTRL_CENTERH", CF_ALIGN_X},
    {"CNTRL_CENTERV", CF_ALIGN_Y},
    {"CNTRL_MULTILINE", CF_EDIT_WRAP},
    {"CNTRL_READONLY", CF_EDIT_READONLY},
    {"CNTRL_TABSTOP", CF_TAKES_FOCUS},
    {"CNTRL_BUTTONBORDER", CF_OUTLINED},
    {"CNTRL_EDITVSLIDER", CF_EDIT_VSCROLL},
    {"CNTRL_EDITHSLIDER", CF_EDIT_HSCROLL},
    {"CNTRL_PASSWORD", CF_EDIT_PASSWORD},
    {"CNTRL_NOWORDWRAP", CF_SINGLE_LINE},
    {"CNTRL_BTNTRANSCLICK", CF_NO_HIT_TEST},
    {"XGUI_RELEASED", CS_NORMAL},
    {"XGUI_PRESSED", CS_PRESSED},
    {"XGUI_HIGHLIGHT", CS_HOVER},
    {"XGUI_DISABLED", CS_DISABLED},
    {"XGUI_HIDDEN", CS_HIDDEN},
    XRES_NAME(ANIM_LOOP),
    XRES_NAME(ANIM_ONCE),
    XRES_NAME(ANIM_PINGPONG),
};

// The scripts' key names over the keyboard's codes; letters and digits are their characters.
const TResName kHotkeyNames[] = {
    {"NULL", 0},
    {"XKEY_NONE", 0},
    {"XKEY_BSPACE", XKEY_BACKSPACE},
    XRES_NAME(XKEY_TAB),
    {"XKEY_ENTER", XKEY_RETURN},
    {"XKEY_ESC", XKEY_ESCAPE},
    XRES_NAME(XKEY_SPACE),
    {"XKEY_MULTIPLY", '*'},
    {"XKEY_ADD", '+'},
    {"XKEY_DECIMAL", ','},
    {"XKEY_SUBTRACT", '-'},
    {"XKEY_DOT", '.'},
    {"XKEY_DIVIDE", '/'},
    {"XKEY_0", '0'},
    {"XKEY_1", '1'},
    {"XKEY_2", '2'},
    {"XKEY_3", '3'},
    {"XKEY_4", '4'},
    {"XKEY_5", '5'},
    {"XKEY_6", '6'},
    {"XKEY_7", '7'},
    {"XKEY_8", '8'},
    {"XKEY_9", '9'},
    {"XKEY_A", 'A'},
    {"XKEY_B", 'B'},
    {"XKEY_C", 'C'},
    {"XKEY_D", 'D'},
    {"XKEY_E", 'E'},
    {"XKEY_F", 'F'},
    {"XKEY_G", 'G'},
    {"XKEY_H", 'H'},
    {"XKEY_I", 'I'},
    {"XKEY_J", 'J'},
    {"XKEY_K", 'K'},
    {"XKEY_L", 'L'},
    {"XKEY_M", 'M'},
    {"XKEY_N", 'N'},
    {"XKEY_O", 'O'},
    {"XKEY_P", 'P'},
    {"XKEY_Q", 'Q'},
    {"XKEY_R", 'R'},
    {"XKEY_S", 'S'},
    {"XKEY_T", 'T'},
    {"XKEY_U", 'U'},
    {"XKEY_V", 'V'},
    {"XKEY_W", 'W'},
    {"XKEY_X", 'X'},
    {"XKEY_Y", 'Y'},
    {"XKEY_Z", 'Z'},
    {"XKEY_TILDE", 's'},  // not '~': the scripts' own value
    XRES_NAME(XKEY_INSERT),
    XRES_NAME(XKEY_DELETE),
    XRES_NAME(XKEY_HOME),
    XRES_NAME(XKEY_END),
    XRES_NAME(XKEY_PAGEUP),
    XRES_NAME(XKEY_PAGEDOWN),
    XRES_NAME(XKEY_LEFT),
    XRES_NAME(XKEY_UP),
    XRES_NAME(XKEY_RIGHT),
    XRES_NAME(XKEY_DOWN),
    XRES_NAME(XKEY_SHIFT),
    XRES_NAME(XKEY_LSHIFT),
    XRES_NAME(XKEY_RSHIFT),
    {"XKEY_CTRL", XKEY_CONTROL},
    {"XKEY_LCTRL", XKEY_LCONTROL},
    {"XKEY_RCTRL", XKEY_RCONTROL},
    XRES_NAME(XKEY_ALT),
    XRES_NAME(XKEY_LALT),
    XRES_NAME(XKEY_RALT),
    // Codes the keyboard keeps room for but no key of ours sends.
    {"XKEY_WIN", XKEY_RALT + 1},
    {"XKEY_LWIN", XKEY_RALT + 2},
    {"XKEY_RWIN", XKEY_RALT + 3},
    XRES_NAME(XKEY_NUMLOCK),
    {"XKEY_NPDIVIDE", XKEY_KP_DIVIDE},
    {"XKEY_NPMULTIPLY", XKEY_KP_MULTIPLY},
    {"XKEY_NPSUBTRACT", XKEY_KP_MINUS},
    {"XKEY_NPADD", XKEY_KP_PLUS},
    {"XKEY_NPENTER", XKEY_KP_PLUS + 1},  // the keypad's Enter types XKEY_RETURN
    {"XKEY_NPDECIMAL", XKEY_KP_DECIMAL},
    {"XKEY_NP0", XKEY_KP_0 + 0},
    {"XKEY_NP1", XKEY_KP_0 + 1},
    {"XKEY_NP2", XKEY_KP_0 + 2},
    {"XKEY_NP3", XKEY_KP_0 + 3},
    {"XKEY_NP4", XKEY_KP_0 + 4},
    {"XKEY_NP5", XKEY_KP_0 + 5},
    {"XKEY_NP6", XKEY_KP_0 + 6},
    {"XKEY_NP7", XKEY_KP_0 + 7},
    {"XKEY_NP8", XKEY_KP_0 + 8},
    {"XKEY_NP9", XKEY_KP_0 + 9},
    {"XKEY_PRINTSCR", XKEY_PRINT},
    {"XKEY_SCROLL", XKEY_SCROLLLOCK},
    {"XKEY_BREAK", XKEY_PAUSE},
    XRES_NAME(XKEY_CAPSLOCK),
    {"XKEY_F1", XKEY_F1 + 0},
    {"XKEY_F2", XKEY_F1 + 1},
    {"XKEY_F3", XKEY_F1 + 2},
    {"XKEY_F4", XKEY_F1 + 3},
    {"XKEY_F5", XKEY_F1 + 4},
    {"XKEY_F6", XKEY_F1 + 5},
    {"XKEY_F7", XKEY_F1 + 6},
    {"XKEY_F8", XKEY_F1 + 7},
    {"XKEY_F9", XKEY_F1 + 8},
    {"XKEY_F10", XKEY_F1 + 9},
    {"XKEY_F11", XKEY_F1 + 10},
    {"XKEY_F12", XKEY_F1 + 11},
    {"XKEY_F13", XKEY_F1 + 12},
    {"XKEY_F14", XKEY_F1 + 13},
    {"XKEY_F15", XKEY_F1 + 14},
    {"XKEY_F16", XKEY_F1 + 15},
    {"XKEY_F17", XKEY_F1 + 16},
    {"XKEY_F18", XKEY_F1 + 17},
    {"XKEY_F19", XKEY_F1 + 18},
    {"XKEY_F20", XKEY_F1 + 19},
    {"XKEY_F21", XKEY_F1 + 20},
    {"XKEY_F22", XKEY_F1 + 21},
    {"XKEY_F23", XKEY_F1 + 22},
    {"XKEY_F24", XKEY_F1 + 23},
};

#undef XRES_NAME

// Spaces, tabs and '|' all split words, so "XWIN_FRAME|XWIN_CLOSE", "XWIN_FRAME XWIN_CLOSE" and
// "XWIN_FRAME | XWIN_CLOSE" parse alike; a run of them counts as one split.
bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '|'; }

// 1 with the names' values ORed into *result; 0 (result 0) at a word that is no name, the empty
// word after trailing separators included, or without a text.
template <size_t N>
XLONG ParseNames(const char* text, const TResName (&table)[N], XLONG* result) {
  *result = 0;
  // Returned as 0 without going through xErrorTxt, unlike an unknown word.
  if (!text) return 0;  // no such value
  // An empty text, or any text whose first character is '0', is taken as no names at all: success
  // with result 0, and the rest of the text is not read.
  if (!*text || *text == '0') return 1;
  // p walks the text; separators before the first word are skipped.
  const char* p = text;
  while (IsSeparator(*p)) p++;
  XLONG value = 0;
  // Each round reads one word up to the next separator or the end, looks it up, and stops after
  // the word that ends the text.
  for (;;) {
    const char* word = p;
    while (*p && !IsSeparator(*p)) p++;
    // The word is not terminated in the text, so its length bounds the comparison.
    const size_t length = static_cast<size_t>(p - word);
    const TResName* found = nullptr;
    for (const TResName& n : table)
      if (strlen(n.name) == length && xStrnicmp(n.name, word, length) == 0) found = &n;
    // *result keeps the 0 set above; whatever was ORed from earlier words is dropped.
    if (!found) return xErrorTxt("Unknown flag");
    // Example: "CNTRL_EXTRUDED|CNTRL_TABSTOP" ends with CF_BEVEL | CF_TAKES_FOCUS.
    value |= found->value;
    // Stopping right after a word that ends the text keeps a text without trailing separators from
    // reaching the empty-word lookup.
    if (!*p) break;
    while (IsSeparator(*p)) p++;
  }
  *result = value;
  // *result is only written with the ORed value once every word has matched.
  return 1;
}

}  // namespace

// A flags text against the flag table, with ParseNames' returns.
XLONG xResParseFlags(const char* text, XLONG* result) {
  return ParseNames(text, kFlagNames, result);
}

// A hot key text against the key table; several key names are accepted and their codes ORed as
// flags are, and "NULL" or "XKEY_NONE" give 0.
XLONG xResParseHotkey(const char* text, XLONG* result) {
  return ParseNames(text, kHotkeyNames, result);
}
