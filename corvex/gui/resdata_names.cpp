// The names of flags and hot keys in resource scripts, and the parser of texts made of them.
#include <cstring>

#include "corvex/core/error.h"
#include "corvex/core/xstring.h"
#include "corvex/gui/resdata_internal.h"

namespace {

struct TResName {
  const char* name;
  XLONG value;
};

const TResName kFlagNames[] = {
    {"XWIN_TITLEBAR", 0x1},
    {"XWIN_FRAME", 0x2},
    {"XWIN_CLOSE", 0x4},
    {"XWIN_MODAL", 0x8},
    {"XWIN_SIZE", 0x10},
    {"XWIN_DRAG", 0x20},
    {"XWIN_CENTER", 0x40},
    {"XWIN_POPUP", 0x80},
    {"XWIN_AUTORESIZE", 0x100},
    {"XWIN_BORDER", 0x200},
    {"XWIN_ALPHA", 0x400},
    {"XWIN_HIGHLIGHTIFINACTIVE", 0x800},
    {"XWIN_SYSTEMWINDOW", 0x1000},
    {"XWIN_ZORDERFIRST", 0x2000},
    {"XWIN_ZORDERLAST", 0x4000},
    {"XWIN_ZORDER", 0x8000},
    {"XWIN_ALWAYSLAST", 0x10000},
    {"CNTRL_EXTRUDED", 0x1},
    {"CNTRL_TRANSPARENT", 0x2},
    {"CNTRL_HASBITMAP", 0x4},
    {"CNTRL_TILED", 0x8},
    {"CNTRL_ANIMNORMAL", 0x10},
    {"CNTRL_ANIMPRESSED", 0x20},
    {"CNTRL_ANIMHIGHLIGHT", 0x40},
    {"CNTRL_ALPHA", 0x80},
    {"CNTRL_BMTRANS", 0x100},
    {"CNTRL_CHECKED", 0x200},
    {"CNTRL_HSLIDER", 0x400},
    {"CNTRL_CENTERH", 0x800},
    {"CNTRL_CENTERV", 0x1000},
    {"CNTRL_MULTILINE", 0x2000},
    {"CNTRL_READONLY", 0x4000},
    {"CNTRL_TABSTOP", 0x8000},
    {"CNTRL_BUTTONBORDER", 0x10000},
    {"CNTRL_EDITVSLIDER", 0x20000},
    {"CNTRL_EDITHSLIDER", 0x40000},
    {"CNTRL_PASSWORD", 0x200000},
    {"CNTRL_NOWORDWRAP", 0x400000},
    {"CNTRL_BTNTRANSCLICK", 0x800000},
    {"XGUI_RELEASED", 0x2},
    {"XGUI_PRESSED", 0x1},
    {"XGUI_HIGHLIGHT", 0x3},
    {"XGUI_DISABLED", 0x4},
    {"XGUI_HIDDEN", 0x5},
    {"ANIM_LOOP", 0x2},
    {"ANIM_ONCE", 0x1},
    {"ANIM_PINGPONG", 0x4},
};

// From XKEY_INSERT on, the keyboard's own key codes.
const TResName kHotkeyNames[] = {
    {"NULL", 0x0},
    {"XKEY_NONE", 0x0},
    {"XKEY_BSPACE", 0x8},
    {"XKEY_TAB", 0x9},
    {"XKEY_ENTER", 0xD},
    {"XKEY_ESC", 0x1B},
    {"XKEY_SPACE", 0x20},
    {"XKEY_MULTIPLY", 0x2A},
    {"XKEY_ADD", 0x2B},
    {"XKEY_DECIMAL", 0x2C},
    {"XKEY_SUBTRACT", 0x2D},
    {"XKEY_DOT", 0x2E},
    {"XKEY_DIVIDE", 0x2F},
    {"XKEY_0", 0x30},
    {"XKEY_1", 0x31},
    {"XKEY_2", 0x32},
    {"XKEY_3", 0x33},
    {"XKEY_4", 0x34},
    {"XKEY_5", 0x35},
    {"XKEY_6", 0x36},
    {"XKEY_7", 0x37},
    {"XKEY_8", 0x38},
    {"XKEY_9", 0x39},
    {"XKEY_A", 0x41},
    {"XKEY_B", 0x42},
    {"XKEY_C", 0x43},
    {"XKEY_D", 0x44},
    {"XKEY_E", 0x45},
    {"XKEY_F", 0x46},
    {"XKEY_G", 0x47},
    {"XKEY_H", 0x48},
    {"XKEY_I", 0x49},
    {"XKEY_J", 0x4A},
    {"XKEY_K", 0x4B},
    {"XKEY_L", 0x4C},
    {"XKEY_M", 0x4D},
    {"XKEY_N", 0x4E},
    {"XKEY_O", 0x4F},
    {"XKEY_P", 0x50},
    {"XKEY_Q", 0x51},
    {"XKEY_R", 0x52},
    {"XKEY_S", 0x53},
    {"XKEY_T", 0x54},
    {"XKEY_U", 0x55},
    {"XKEY_V", 0x56},
    {"XKEY_W", 0x57},
    {"XKEY_X", 0x58},
    {"XKEY_Y", 0x59},
    {"XKEY_Z", 0x5A},
    {"XKEY_TILDE", 0x73},
    {"XKEY_INSERT", 0x100},
    {"XKEY_DELETE", 0x101},
    {"XKEY_HOME", 0x102},
    {"XKEY_END", 0x103},
    {"XKEY_PAGEUP", 0x104},
    {"XKEY_PAGEDOWN", 0x105},
    {"XKEY_LEFT", 0x106},
    {"XKEY_UP", 0x107},
    {"XKEY_RIGHT", 0x108},
    {"XKEY_DOWN", 0x109},
    {"XKEY_SHIFT", 0x10A},
    {"XKEY_LSHIFT", 0x10B},
    {"XKEY_RSHIFT", 0x10C},
    {"XKEY_CTRL", 0x10D},
    {"XKEY_LCTRL", 0x10E},
    {"XKEY_RCTRL", 0x10F},
    {"XKEY_ALT", 0x110},
    {"XKEY_LALT", 0x111},
    {"XKEY_RALT", 0x112},
    {"XKEY_WIN", 0x113},
    {"XKEY_LWIN", 0x114},
    {"XKEY_RWIN", 0x115},
    {"XKEY_NUMLOCK", 0x116},
    {"XKEY_NPDIVIDE", 0x117},
    {"XKEY_NPMULTIPLY", 0x118},
    {"XKEY_NPSUBTRACT", 0x119},
    {"XKEY_NPADD", 0x11A},
    {"XKEY_NPENTER", 0x11B},
    {"XKEY_NPDECIMAL", 0x11C},
    {"XKEY_NP0", 0x11D},
    {"XKEY_NP1", 0x11E},
    {"XKEY_NP2", 0x11F},
    {"XKEY_NP3", 0x120},
    {"XKEY_NP4", 0x121},
    {"XKEY_NP5", 0x122},
    {"XKEY_NP6", 0x123},
    {"XKEY_NP7", 0x124},
    {"XKEY_NP8", 0x125},
    {"XKEY_NP9", 0x126},
    {"XKEY_PRINTSCR", 0x127},
    {"XKEY_SCROLL", 0x128},
    {"XKEY_BREAK", 0x129},
    {"XKEY_CAPSLOCK", 0x12A},
    {"XKEY_F1", 0x12B},
    {"XKEY_F2", 0x12C},
    {"XKEY_F3", 0x12D},
    {"XKEY_F4", 0x12E},
    {"XKEY_F5", 0x12F},
    {"XKEY_F6", 0x130},
    {"XKEY_F7", 0x131},
    {"XKEY_F8", 0x132},
    {"XKEY_F9", 0x133},
    {"XKEY_F10", 0x134},
    {"XKEY_F11", 0x135},
    {"XKEY_F12", 0x136},
    {"XKEY_F13", 0x137},
    {"XKEY_F14", 0x138},
    {"XKEY_F15", 0x139},
    {"XKEY_F16", 0x13A},
    {"XKEY_F17", 0x13B},
    {"XKEY_F18", 0x13C},
    {"XKEY_F19", 0x13D},
    {"XKEY_F20", 0x13E},
    {"XKEY_F21", 0x13F},
    {"XKEY_F22", 0x140},
    {"XKEY_F23", 0x141},
    {"XKEY_F24", 0x142},
};

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '|'; }

// 1 with the names' values ORed into *result; 0 (result 0) at a word that is no name, the empty
// word after trailing separators included, or without a text.
template <size_t N>
XLONG ParseNames(const char* text, const TResName (&table)[N], XLONG* result) {
  *result = 0;
  if (!text) return 0;  // no such value
  if (!*text || *text == '0') return 1;
  const char* p = text;
  while (IsSeparator(*p)) p++;
  XLONG value = 0;
  for (;;) {
    const char* word = p;
    while (*p && !IsSeparator(*p)) p++;
    const size_t length = static_cast<size_t>(p - word);
    const TResName* found = nullptr;
    for (const TResName& n : table)
      if (strlen(n.name) == length && xStrnicmp(n.name, word, length) == 0) found = &n;
    if (!found) return xErrorTxt("Unknown flag");
    value |= found->value;
    if (!*p) break;
    while (IsSeparator(*p)) p++;
  }
  *result = value;
  return 1;
}

}  // namespace

XLONG xResParseFlags(const char* text, XLONG* result) {
  return ParseNames(text, kFlagNames, result);
}

XLONG xResParseHotkey(const char* text, XLONG* result) {
  return ParseNames(text, kHotkeyNames, result);
}
