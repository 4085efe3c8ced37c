// Resource containers: the two file forms, every section and its lookups, the names of flags,
// keys and colours, and what is refused.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "corvex/tests/gui/res_fixture.h"

namespace {

// A PRES file: "PRES", the packed length as stored (little-endian), 0, then the packed text.
std::string Pres(const std::string& text, XLONG lengthDelta = 0, size_t cut = 0) {
  // CompressBuffer takes the text's length in packed and leaves the compressed length there; the
  // returned buffer is copied into body and then released with XFREE.
  CLzss lzss;
  XULONG packed = static_cast<XULONG>(text.size());
  XUBYTE* data = lzss.CompressBuffer(reinterpret_cast<const XUBYTE*>(text.data()), &packed);
  std::string body(reinterpret_cast<char*>(data), packed);
  XFREE(data);
  // Cutting drops the last bytes of the compressed stream while the stored length still matches
  // what remains, so only the unpacking can fail; cut must not exceed the body's size.
  if (cut) body.erase(body.size() - cut);
  // lengthDelta makes the stored length disagree with the body: a 40-byte body with delta 1 stores
  // 41.
  const XULONG stored = static_cast<XULONG>(body.size() + lengthDelta);
  std::string head = "PRES";
  // Byte i holds bits 8i to 8i+7, least significant first: a stored length of 0x134 gives 0x34,
  // 0x01, 0, 0.
  for (int i = 0; i < 4; i++) head += static_cast<char>((stored >> (8 * i)) & 0xFF);
  // Four zero bytes complete the 12-byte header before the packed text.
  head += std::string(4, '\0');
  return head + body;
}

// The alpha is zeroed so comparisons test only the three colour channels.
TRGBA Pixel(CBitmap* b, XLONG x, XLONG y) {
  TRGBA c;
  b->GetPixel(x, y, &c);
  c.alpha = 0;
  return c;
}

// The colour of cell i of the strip tests: eight clearly different colours.
TRGBA Cell(XLONG i) { return TRGBA(30 * i + 10, 200 - 20 * i, (i & 1) ? 250 : 40); }

// Uses ResTest unchanged: each test opens its own screen, if any, and writes its own files.
class ResDataTest : public ResTest {};

TEST_F(ResDataTest, EverySectionGivesItsResources) {
  // An 8-bit screen, so every bitmap loaded is converted to 8 bits and the palette section sets
  // the screen's palette.
  OpenScreen(8);
  WritePaletteBmp("pal.bmp");
  WriteFont("small.xbf");
  // Pixel (x, y) of pic.bmp is (40x, 60y, 7), so any rectangle cut from it can be checked by
  // arithmetic.
  WriteBmp("pic.bmp", 6, 4, [](XLONG x, XLONG y) { return TRGBA(40 * x, 60 * y, 7); });
  WriteSolidBmp("sheet.bmp", 8, 8, TRGBA(0, 0, 255));
  // Each colour fills two columns of the 8 x 4 strip: columns 0 and 1 are Cell(0), columns 2 and 3
  // Cell(1).
  WriteBmp("strip.bmp", 8, 4, [](XLONG x, XLONG) { return Cell(x / 2); });
  ASSERT_EQ(LoadText("{ = Defines\n  IDD_MAIN = 110\n  IDC_OK = 7\n}\n"
                     "{ = Strings\n  IDS_HELLO = 12, \"Hello, world\"\n}\n"
                     "{ = Values\n  IDV_SPEED = 3, -40\n}\n"
                     "{ = Palette\n  main = pal.bmp\n}\n"
                     "{ = Fonts\n  small = small.xbf\n}\n"
                     "{ = Bitmaps\n  part = pic.bmp, 1, 1, 2, 2\n"
                     "  { = sheet.bmp\n    dot = 0, 0, 3, 3\n  }\n}\n"
                     "{ = Animations\n  spin = strip.bmp, 70, 0, 0, 2, 4, 4, 1, 0\n}\n"
                     "{ = Colors\n  pair = red, \"10, 20 30,40\"\n}\n"
                     "{ = Defaults\n  Font = small\n  Caret = dot\n}\n"
                     "{ = Data\n  Speed = 5\n}\n"
                     "{ = Window, IDD_MAIN\n  Create = \"Main\", 0, 0, 10, 10, 0\n}\n"),
            1)
      << LastError();
  XLONG id = -1;
  // Names are matched regardless of case: "idd_main" finds IDD_MAIN.
  EXPECT_EQ(res->GetResId("idd_main", &id), 1);
  EXPECT_EQ(id, 110);
  EXPECT_STREQ(res->GetResName(7), "IDC_OK");
  // 1002 is one of the built-in names, which come with any Defines section.
  EXPECT_STREQ(res->GetResName(1002), "XCNTRL_CLOSE");
  EXPECT_STREQ(res->GetResString(12), "Hello, world");
  // A Values item gives the id first and the value second: id 3, value -40.
  EXPECT_EQ(res->GetResValue(3), -40);
  // The palette reached the screen, named after its file.
  TRGBA entry;
  screen->GetPalette()->GetIndex(&entry, 200);
  // WritePaletteBmp makes entry i (i, 255 - i, i / 2), so entry 200 is (200, 55, 100); the
  // expected alpha is copied from the entry so only the colour is compared.
  EXPECT_EQ(entry, TRGBA(200, 55, 100, entry.alpha));
  EXPECT_STREQ(screen->GetPalette()->GetName(), "pal");
  ASSERT_NE(res->GetFont("SMALL"), nullptr);
  // The height is the 5 rows of the font picture that WriteFont makes.
  EXPECT_EQ(res->GetFont("SMALL")->height, 5);
  ASSERT_NE(res->GetBm("part"), nullptr);
  // part is x 1, y 1, w 2, h 2 of pic.bmp, so it is 2 wide.
  EXPECT_EQ(res->GetBm("part")->width, 2);
  // dot comes from the nested sheet.bmp group as x 0, y 0, w 3, h 3.
  EXPECT_EQ(res->GetBm("dot")->height, 3);
  EXPECT_EQ(res->GetBm("dot")->depth, 8);  // made into the screen's format
  TRGBA c;
  // pair holds red at index 0 and "10, 20 30,40" at index 1, where commas and spaces both separate
  // the four numbers; index 2 is past its end and fails with the text checked below.
  EXPECT_EQ(res->GetCol("pair", &c, 1), 1);
  EXPECT_EQ(c, TRGBA(10, 20, 30, 40));
  EXPECT_EQ(res->GetCol("pair", &c, 2), 0);
  EXPECT_EQ(LastError(), "Unable to find the specified color (\"pair\")");
  EXPECT_EQ(glb->winCtrl->defaultFont, res->GetFont("small"));
  EXPECT_EQ(glb->winCtrl->caretBitmap, res->GetBm("dot"));
  // GetLong(0) reads the first value of the item the chunk starts on, which is Speed, the only
  // one.
  ASSERT_EQ(res->EnterDataChunk(), 1);
  XLONG speed = 0;
  EXPECT_EQ(res->GetLong(0, &speed), 1);
  EXPECT_EQ(speed, 5);
  ASSERT_EQ(res->FindItem("Speed"), 1);
  EXPECT_EQ(res->ExitDataChunk(), 1);
  // The set-up sections are gone from the document; the others stay.
  for (const char* gone :
       {"Defines", "Strings", "Values", "Palette", "Bitmaps", "Animations", "Colors"}) {
    // Each search starts again from the first item of the main chunk, so what one search finds
    // does not move the next.
    res->MainChunk();
    res->FirstItem();
    EXPECT_EQ(res->FindSubChunk(gone), 0) << gone;
  }
  for (const char* kept : {"Fonts", "Defaults", "Data", "Window"}) {
    res->MainChunk();
    res->FirstItem();
    EXPECT_EQ(res->FindSubChunk(kept), 1) << kept;
  }
  // Lookups by the current item.
  res->MainChunk();
  res->FirstItem();
  ASSERT_EQ(res->FindSubChunk("Defaults"), 1);
  // Inside Defaults the current item carries the names given there: Caret's value 0 is "dot", and
  // it has no value 1.
  res->EnterChunk();
  ASSERT_EQ(res->FindItem("Caret"), 1);
  EXPECT_EQ(res->GetBitmap(0), res->GetBm("dot"));
  EXPECT_EQ(res->GetBitmap(1), nullptr);
  // An id with no value gives 0 and sets the error text below.
  EXPECT_EQ(res->GetResValue(99), 0);
  EXPECT_EQ(LastError(), "No value associated with this is");
}

TEST_F(ResDataTest, AnimationStripIsCutInRowOrderWithItsDelay) {
  OpenScreen(24);
  // Four columns by two rows of 3 x 2 cells, colour i at column i % 4, row i / 4.
  WriteBmp("strip.bmp", 12, 4, [](XLONG x, XLONG y) { return Cell(x / 3 + 4 * (y / 2)); });
  ASSERT_EQ(
      LoadText("{ = Defines\n}\n{ = Animations\n  run = strip.bmp, 45, 9, 9, 3, 2, 4, 2, 1\n}\n"
               "{ = Data\n  Anim = run\n  Missing = nope\n}\n"),
      1);
  ASSERT_EQ(res->EnterDataChunk(), 1);
  ASSERT_EQ(res->FindItem("Anim"), 1);
  // GetAnim(0) looks up the anim named by the current item's first value.
  TCntrlAnim* anim = res->GetAnim(0);
  ASSERT_NE(anim, nullptr);
  EXPECT_EQ(anim->strip, nullptr);  // frames of their own: the picture is gone
  EXPECT_EQ(anim->interval, 45u);
  // 4 columns times 2 rows give 8 frames.
  ASSERT_EQ(anim->GetNumNodes(), 8);
  XLONG i = 0;
  // Frame i's pixel (2, 1) is the strip's pixel (3 * (i % 4) + 2, 2 * (i / 4) + 1); for frame 5
  // that is (5, 3), colour index 5 / 3 + 4 * (3 / 2) = 5, so frames come row by row.
  for (anim->First(); anim->Exists(); anim->Next(), i++) {
    CBitmap* frame = static_cast<CBitmap*>(anim->Get());
    EXPECT_EQ(frame->width, 3);
    EXPECT_EQ(Pixel(frame, 2, 1), Cell(i)) << "frame " << i;
  }
  // Missing names an anim that does not exist, so the lookup gives null and the error names it.
  ASSERT_EQ(res->FindItem("Missing"), 1);
  EXPECT_EQ(res->GetAnim(0), nullptr);
  EXPECT_EQ(LastError(), "Unable to find the \"nope\" anim in the res file");
}

TEST_F(ResDataTest, BitmapRectanglesAndWholePictures) {
  OpenScreen(24);
  WriteBmp("pic.bmp", 6, 4, [](XLONG x, XLONG y) { return TRGBA(40 * x, 60 * y, 7); });
  ASSERT_EQ(LoadText("{ = Bitmaps\n  cut = pic.bmp, 2, 1, 3, 2\n  all = pic.bmp, 50, 50, -1, 7\n"
                     "  { = pic.bmp\n    corner = 5, 3, 1, 1\n  }\n}\n"),
            1)
      << LastError();
  // cut takes x 2, y 1, w 3, h 2, so its pixel (0, 0) is pic (2, 1) = (80, 60, 7) and its (2, 1)
  // is pic (4, 2) = (160, 120, 7).
  CBitmap* cut = res->GetBm("cut");
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(Pixel(cut, 0, 0), TRGBA(80, 60, 7));
  EXPECT_EQ(Pixel(cut, 2, 1), TRGBA(160, 120, 7));
  // With a width of -1 the whole 6 x 4 picture is taken, even with x and y of 50 and a height of
  // 7.
  CBitmap* all = res->GetBm("all");
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(all->width, 6);
  EXPECT_EQ(all->height, 4);
  EXPECT_EQ(Pixel(all, 5, 3), TRGBA(200, 180, 7));
  // corner is the 1 x 1 rectangle at pic (5, 3), colour (200, 180, 7).
  EXPECT_EQ(Pixel(res->GetBm("corner"), 0, 0), TRGBA(200, 180, 7));
  EXPECT_EQ(res->GetBm("nothing"), nullptr);
  EXPECT_EQ(LastError(), "Unable to find the \"nothing\" bitmap in the res file");
}

TEST_F(ResDataTest, LoadTellsTheFormsApart) {
  // ID_A gives every readable case something to look up; the marker is in capitals to show its
  // match ignores case.
  const std::string script = "; SCRIPT\n{ = Defines\n  ID_A = 5\n}\n";
  struct Case {
    const char* what;
    std::string bytes;
    XLONG result;
    const char* error;
  } cases[] = {
      {"eight bytes", "; script", 0, "CResData::Load: The file specified is not a valid res file."},
      {"empty", "", 0, "CResData::Load: The file specified is not a valid res file."},
      {"text in capitals", script, 1, nullptr},
      {"packed", Pres(script), 1, nullptr},
      {"length one more", Pres(script, 1), 0,
       "CResData::Load: (PRES RES) Unable to read file, the packed filesize is not correct."},
      {"length one less", Pres(script, -1), 0,
       "CResData::Load: (PRES RES) Unable to read file, the packed filesize is not correct."},
      {"cut stream", Pres(script, 0, 3), 0, "CResData::Load: (PRES RES) Unable to unpack data."},
      {"neither", "PRE5 and something else", 0,
       "CResData::Load: The file specified is not a valid res file."},
      {"bad text", "; script\n\x01\n", 0,
       "CResData::Load: (ASCII RES) Unable to load kcbl packet data."},
      {"bad packed text", Pres("; script\n\x01\n"), 0,
       "CResData::Load: (PRES RES) Unable to import kcbl packet data."},
  };
  for (const Case& c : cases) {
    WriteFile("f.xrs", c.bytes);
    CResData r;
    // Cleared before each load so LastError shows only this case's failure.
    xGetErrorObject()->Clear();
    EXPECT_EQ(r.Load("f.xrs"), c.result) << c.what;
    if (c.error) {
      EXPECT_EQ(LastError(), c.error) << c.what;
    }
    XLONG id = 0;
    // A failed load leaves no defines, so the lookup succeeds exactly when the load did.
    EXPECT_EQ(r.GetResId("ID_A", &id), c.result) << c.what;
    if (c.result) {
      EXPECT_EQ(id, 5) << c.what;
    }
  }
  CResData r;
  // A missing file has its own message, separate from an unreadable one.
  EXPECT_EQ(r.Load("absent.xrs"), 0);
  EXPECT_EQ(LastError(), "CResData::Load: Res file do not exist.");
}

TEST_F(ResDataTest, BuiltInDefinesComeOnlyWithADefinesSection) {
  CResData none, empty;
  // Import reads script text directly; the first has no Defines section, the second an empty one.
  ASSERT_EQ(none.Import("Key = 1\n"), 1);
  ASSERT_EQ(empty.Import("{ = Defines\n}\n"), 1);
  // Starting from 9 shows that the successful lookup below writes 0.
  XLONG id = 9;
  EXPECT_EQ(none.GetResId("IDS_NONE", &id), 0);
  EXPECT_EQ(none.GetResName(0), nullptr);
  EXPECT_EQ(empty.GetResId("IDS_NONE", &id), 1);
  EXPECT_EQ(id, 0);
  EXPECT_STREQ(empty.GetResName(0), "IDS_NONE");
  // Built-in names also match regardless of case.
  EXPECT_EQ(empty.GetResId("xcntrl_close", &id), 1);
  EXPECT_EQ(id, 1002);
}

TEST_F(ResDataTest, ColoursByNameOrFourNumbers) {
  // Named colours and quoted four-number texts may be mixed in one Colors item; the Data item
  // holds one good name, bad texts, an empty text, a Colors name and an unknown name.
  ASSERT_EQ(LoadText("{ = Colors\n  mix = black, white, \" ,3 4,5,6\", \"300 1 2 3\"\n}\n"
                     "{ = Data\n  C = black, \"1, 2, 3\", \"7x\", \"\", mix, unknown\n}\n"),
            1)
      << LastError();
  TRGBA c;
  ASSERT_EQ(res->GetCol("BLACK", &c, 0), 1);
  // The built-in black is (1, 1, 1), not (0, 0, 0).
  EXPECT_EQ(c, TRGBA(1, 1, 1, 0));
  // " ,3 4,5,6" skips its leading separators, and 300 is kept as its low byte, 300 - 256 = 44.
  const TRGBA mix[] = {{1, 1, 1, 0}, {255, 255, 255, 0}, {3, 4, 5, 6}, {44, 1, 2, 3}};
  for (int i = 0; i < 4; i++) {
    ASSERT_EQ(res->GetCol("mix", &c, i), 1);
    EXPECT_EQ(c, mix[i]) << i;
  }
  ASSERT_EQ(res->EnterDataChunk(), 1);
  ASSERT_EQ(res->FindItem("C"), 1);
  EXPECT_EQ(res->GetColor(0, &c, 0), 1);
  EXPECT_EQ(c, TRGBA(1, 1, 1, 0));
  // A text of three numbers is refused: four are needed.
  EXPECT_EQ(res->GetColor(1, &c, 0), 0);
  EXPECT_EQ(LastError(), "Unable to parse the color \"1, 2, 3\"");
  EXPECT_EQ(res->GetColor(2, &c, 0), 0);
  EXPECT_EQ(LastError(), "Unable to parse the color \"7x\"");
  // The empty text fails too; no error text is checked for it.
  EXPECT_EQ(res->GetColor(3, &c, 0), 0);
  // A Colors name in a Data item takes the chosen entry of that colour list, here index 3 of mix.
  EXPECT_EQ(res->GetColor(4, &c, 3), 1);
  EXPECT_EQ(c, TRGBA(44, 1, 2, 3));
  EXPECT_EQ(res->GetColor(5, &c, 0), 0);
  EXPECT_EQ(LastError(), "Unable to find the specified color (\"unknown\")");
  // Index 6 is past the item's six values.
  EXPECT_EQ(res->GetColor(6, &c, 0), 0);
}

TEST_F(ResDataTest, ControlColourIsMadeOnceFromEightColours) {
  // eight holds eight colours and seven only seven; each Use value names one of them.
  ASSERT_EQ(LoadText("{ = Colors\n  eight = red, green, blue, white, black, grey, red, "
                     "\"9 8 7 6\"\n  seven = red, red, red, red, red, red, red\n}\n"
                     "{ = Data\n  Use = eight, seven\n}\n"),
            1);
  ASSERT_EQ(res->EnterDataChunk(), 1);
  ASSERT_EQ(res->FindItem("Use"), 1);
  TCntrlColor* first = res->GetCntrlColor(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->color[2], TRGBA(0, 0, 255, 0));
  EXPECT_EQ(first->color[7], TRGBA(9, 8, 7, 6));
  // A second lookup returns the same object and the list still counts one, so each name is made
  // into a control colour once and kept in cntrlColors.
  EXPECT_EQ(res->GetCntrlColor(0), first);
  EXPECT_EQ(res->cntrlColors.GetNumNodes(), 1);
  // Seven colours are not enough for a control colour, and the failure reports the name as not
  // found.
  EXPECT_EQ(res->GetCntrlColor(1), nullptr);
  EXPECT_EQ(LastError(), "Unable to find the specified color (\"seven\")");
  EXPECT_EQ(res->GetCntrlColor(2), nullptr);
}

// Each name of the two tables, alone and in a text of several.
TEST_F(ResDataTest, FlagAndHotKeyNames) {
  // Each flag name with the number it stands for; names from different groups share numbers, such
  // as XWIN_TITLEBAR and CNTRL_EXTRUDED, both 0x1.
  const std::pair<const char*, XLONG> flagNames[] = {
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
      {"XGUI_RELEASED", 2},
      {"XGUI_PRESSED", 1},
      {"XGUI_HIGHLIGHT", 3},
      {"XGUI_DISABLED", 4},
      {"XGUI_HIDDEN", 5},
      {"ANIM_LOOP", 2},
      {"ANIM_ONCE", 1},
      {"ANIM_PINGPONG", 4},
  };
  std::vector<std::pair<std::string, XLONG>> keys = {
      {"NULL", 0},
      {"XKEY_NONE", 0},
      {"XKEY_BSPACE", 8},
      {"XKEY_TAB", 9},
      {"XKEY_ENTER", 13},
      {"XKEY_ESC", 27},
      {"XKEY_SPACE", 32},
      {"XKEY_MULTIPLY", 0x2A},
      {"XKEY_ADD", 0x2B},
      {"XKEY_DECIMAL", 0x2C},
      {"XKEY_SUBTRACT", 0x2D},
      {"XKEY_DOT", 0x2E},
      {"XKEY_DIVIDE", 0x2F},
      {"XKEY_TILDE", 0x73},
  };
  // Digits and capital letters stand for their own character codes: XKEY_7 is 55, XKEY_A is 65.
  for (char c = '0'; c <= '9'; c++) keys.push_back({std::string("XKEY_") + c, c});
  for (char c = 'A'; c <= 'Z'; c++) keys.push_back({std::string("XKEY_") + c, c});
  const std::pair<const char*, XLONG> keyboard[] = {
      {"INSERT", XKEY_INSERT},
      {"DELETE", XKEY_DELETE},
      {"HOME", XKEY_HOME},
      {"END", XKEY_END},
      {"PAGEUP", XKEY_PAGEUP},
      {"PAGEDOWN", XKEY_PAGEDOWN},
      {"LEFT", XKEY_LEFT},
      {"UP", XKEY_UP},
      {"RIGHT", XKEY_RIGHT},
      {"DOWN", XKEY_DOWN},
      {"SHIFT", XKEY_SHIFT},
      {"LSHIFT", XKEY_LSHIFT},
      {"RSHIFT", XKEY_RSHIFT},
      {"CTRL", XKEY_CONTROL},
      {"LCTRL", XKEY_LCONTROL},
      {"RCTRL", XKEY_RCONTROL},
      {"ALT", XKEY_ALT},
      {"LALT", XKEY_LALT},
      {"RALT", XKEY_RALT},
      {"WIN", 0x113},
      {"LWIN", 0x114},
      {"RWIN", 0x115},
      {"NUMLOCK", XKEY_NUMLOCK},
      {"NPDIVIDE", XKEY_KP_DIVIDE},
      {"NPMULTIPLY", XKEY_KP_MULTIPLY},
      {"NPSUBTRACT", XKEY_KP_MINUS},
      {"NPADD", XKEY_KP_PLUS},
      {"NPENTER", 0x11B},
      {"NPDECIMAL", XKEY_KP_DECIMAL},
      {"PRINTSCR", XKEY_PRINT},
      {"SCROLL", XKEY_SCROLLLOCK},
      {"BREAK", XKEY_PAUSE},
      {"CAPSLOCK", XKEY_CAPSLOCK},
  };
  // The keyboard names are written in the script with the XKEY_ prefix added.
  for (const auto& [name, code] : keyboard) keys.push_back({std::string("XKEY_") + name, code});
  // Keypad digits are XKEY_KP_0 upwards and function keys XKEY_F1 upwards, one apart each.
  for (int i = 0; i < 10; i++) keys.push_back({"XKEY_NP" + std::to_string(i), XKEY_KP_0 + i});
  for (int i = 1; i <= 24; i++) keys.push_back({"XKEY_F" + std::to_string(i), XKEY_F1 + i - 1});
  // 17 XWIN, 22 CNTRL, 5 XGUI and 3 ANIM names make 47; 14 + 10 digits + 26 letters + 33 keyboard
  // names + 10 keypad digits + 24 function keys make 117, so no entry was dropped from either
  // table.
  ASSERT_EQ(std::size(flagNames), 47u);
  ASSERT_EQ(keys.size(), 117u);
  // These pin the numbers behind the enums: keypad 0 at 0x11D and F24 at 0x142.
  EXPECT_EQ(XKEY_KP_0, 0x11D);
  EXPECT_EQ(XKEY_F1 + 23, 0x142);

  // One F item per flag name and one K item per key name, in table order, quoted so each name is
  // read as text.
  std::string script = "{ = Data\n";
  for (const auto& [name, value] : flagNames) script += std::string("  F = \"") + name + "\"\n";
  for (const auto& [name, value] : keys) script += "  K = \"" + name + "\"\n";
  script += "}\n";
  CResData r;
  ASSERT_EQ(r.Import(script.c_str()), 1);
  ASSERT_EQ(r.EnterDataChunk(), 1);
  // The checks walk the items in the order the script was written, so the tables and the script
  // must stay in the same order.
  r.FirstItem();
  for (const auto& [name, value] : flagNames) {
    XLONG flags = -1;
    EXPECT_EQ(r.GetResFlags(0, &flags), 1) << name;
    EXPECT_EQ(flags, value) << name;
    r.NextItem(0);
  }
  for (const auto& [name, value] : keys) {
    XWORD key = -1;
    EXPECT_EQ(r.GetHotkey(0, &key), 1) << name;
    EXPECT_EQ(key, value) << name;
    r.NextItem(0);
  }
}

TEST_F(ResDataTest, FlagTextsJoinAndFail) {
  CResData r;
  // The seven values of F: two names joined by "|", the number 0, a name with a trailing space, an
  // empty text, lowercase names with a tab, a hexadecimal text and a name followed by a bare "|".
  ASSERT_EQ(r.Import("{ = Data\n  F = \"XWIN_TITLEBAR | XWIN_CLOSE\", 0, \"XWIN_TITLEBAR \", "
                     "\"\", \"xwin_frame|cntrl_alpha\ttabbed\", \"0x400\", \"XWIN_DRAG|\"\n}\n"),
            1);
  ASSERT_EQ(r.EnterDataChunk(), 1);
  ASSERT_EQ(r.FindItem("F"), 1);
  struct Case {
    XLONG n, result, flags;
    const char* error;
  } cases[] = {
      {0, 1, 5, nullptr},        {1, 1, 0, nullptr}, {2, 0, 0, "Unknown flag"}, {3, 1, 0, nullptr},
      {4, 0, 0, "Unknown flag"}, {5, 1, 0, nullptr}, {6, 0, 0, "Unknown flag"},
  };
  for (const Case& c : cases) {
    xGetErrorObject()->Clear();
    XLONG flags = -1;
    EXPECT_EQ(r.GetResFlags(c.n, &flags), c.result) << c.n;
    EXPECT_EQ(flags, c.flags) << c.n;
    if (c.error) {
      EXPECT_EQ(LastError(), c.error) << c.n;
    }
  }
  XLONG flags = -1;
  // Index 7 is past the item's values; flags is still set to 0.
  EXPECT_EQ(r.GetResFlags(7, &flags), 0);
  EXPECT_EQ(flags, 0);
  XWORD key = 77;
  // A flag name is no hotkey name, so value 2 fails.
  EXPECT_EQ(r.GetHotkey(2, &key), 0);
  EXPECT_EQ(key, 0);  // stored also on failure
}

// Each bad item ends its section with its text; the load still succeeds with what came before.
TEST_F(ResDataTest, BadItemsEndTheirSection) {
  OpenScreen(24);
  WriteSolidBmp("pic.bmp", 4, 4, TRGBA(9, 9, 9));
  WriteFont("f.xbf");
  // 32 characters are too long for a name in Defines, Fonts and Colors.
  const std::string longName(32, 'n');
  struct Case {
    std::string section, item;
    const char* error;
  } cases[] = {
      {"Defines", longName + " = 1", nullptr},
      {"Defines", "D = x", "Unable to get define id for \"D\""},
      {"Strings", "S = 1", "Unable to get id/string for \"S\""},
      {"Values", "V = 1", "Unable to get id/value for \"V\""},
      {"Fonts", longName + " = f.xbf", nullptr},
      {"Bitmaps", "B = pic.bmp, 0, 0, 2",
       "Failed to read in the x,y,w,h data fields for bitmap \"B\""},
      {"Bitmaps", "B = pic.bmp, 3, 0, 2, 2",
       "Failed to read in the x,y,w,h data fields for bitmap \"B\""},
      {"Bitmaps", "B = pic.bmp, 0, 0, 0, 2",
       "Failed to read in the x,y,w,h data fields for bitmap \"B\""},
      {"Bitmaps", "B = pic.bmp, -1, 0, 2, 2",
       "Failed to read in the x,y,w,h data fields for bitmap \"B\""},
      {"Bitmaps", "{ = pic.bmp\n B = 2, 2, 3, 1\n }",
       "Failed to read in the x,y,w,h data fields for bitmap"},
      {"Bitmaps", "{ = absent.bmp\n B = 0, 0, 1, 1\n }", "Couldn't load bitmap"},
      {"Bitmaps", "B = " + std::string(260, 'f'), nullptr},
      {"Animations", "A = pic.bmp, 20, 0, 0, 2, 2, 2", nullptr},
      {"Animations", "A = absent.bmp, 20, 0, 0, 2, 2, 2, 2, 0",
       "Failed to load temporary bitmap for anim\n"},
      {"Animations", "A = pic.bmp, 20, 0, 0, 5, 5, 1, 1, 0",
       "Failed to create the \"A\" animation"},
      {"Colors", longName + " = red", nullptr},
      {"Colors", "C = red, \"1 2\"", "Unable to parse the color \"1 2\""},
      {"Defaults", "Font = none", "The \"none\" font hasn't been preloaded in the res file"},
      {"Defaults", "Font", "Unable to get the default font"},
      {"Defaults", "Caret", "Unable to get the default caret bitmap"},
      {"Defaults", "Check", "Unable to get the default check bitmap"},
      {"Defaults", "Close", "Unable to get the default close bitmaps"},
      {"Defaults", "Drop", "Unable to get the default drop bitmaps"},
      {"Defaults", "ArrowUp", "Unable to get the default arrow up bitmaps"},
      {"Defaults", "ArrowDown", "Unable to get the default arrow down bitmaps"},
      {"Defaults", "Titlebar = red, red, red, red", "Unable to find the specified color (\"red\")"},
  };
  for (const Case& c : cases) {
    xGetErrorObject()->Clear();
    // FIRST sits before the bad item: in its own Defines section, or inside the Defines section
    // that is tested.
    const std::string first = c.section == "Defines" ? "" : "{ = Defines\n  FIRST = 1\n}\n";
    const std::string firstInSection = c.section == "Defines" ? "  FIRST = 1\n" : "";
    // LATER follows the bad item in the same section, so its absence shows the section stopped
    // there.
    ASSERT_EQ(LoadText(first + "{ = " + c.section + "\n" + firstInSection + "  " + c.item +
                       "\n  LATER = 2, 3\n}\n"),
              1)
        << c.item;
    const std::string expected =
        c.error                  ? c.error
        : c.section == "Bitmaps" ? "Bitmap filename to big : \"" + std::string(260, 'f') + "\""
        : c.section == "Defines" ? "Define name to big : \"" + longName + "\""
        : c.section == "Fonts"   ? "Bitmap define name to big : \"" + longName + "\""
        : c.section == "Colors"  ? "Color define name to big : \"" + longName + "\""
                                 : "Failed to read in the frame delay,x,y,w,h,col,row,transFlag "
                                   "data fields for animation \"A\"";
    EXPECT_EQ(LastError(), expected) << c.item;
    XLONG id = 0;
    // The load still succeeds and keeps what came before the bad item.
    EXPECT_EQ(res->GetResId("FIRST", &id), 1) << c.item;
    EXPECT_EQ(res->GetResId("LATER", &id), 0) << c.item;
  }
}

// No OpenScreen here, so the palette cannot be set and nothing can be converted to a screen
// format.
TEST_F(ResDataTest, WithoutAScreenNothingCrashes) {
  WritePaletteBmp("pal.bmp");
  WriteSolidBmp("pic.bmp", 4, 4, TRGBA(9, 9, 9));
  struct Case {
    const char* script;
    const char* error;
  } cases[] = {
      {"{ = Palette\n  p = pal.bmp\n}\n", "Unable to set the palette, no active screen"},
      {"{ = Bitmaps\n  b = pic.bmp, 0, 0, 2, 2\n}\n", "Can't convert bitmap to screen mode"},
      {"{ = Animations\n  a = pic.bmp, 20, 0, 0, 2, 2, 2, 2, 0\n}\n",
       "Failed to make screen bitmap for anim\n"},
  };
  for (const Case& c : cases) {
    xGetErrorObject()->Clear();
    // Each failure is reported, yet the load itself still succeeds.
    EXPECT_EQ(LoadText(c.script), 1) << c.script;
    EXPECT_EQ(LastError(), c.error);
  }
  ASSERT_EQ(LoadText(cases[1].script), 1);
  // A bitmap that cannot be converted is still kept, unconverted.
  ASSERT_NE(res->GetBm("b"), nullptr);  // the bitmap stays, in its own format
}

TEST_F(ResDataTest, UnsafeFileNamesAreNeverOpened) {
  OpenScreen(24);
  // Decoys that a name escaping the folder would reach.
  ASSERT_EQ(mkdir("inst", 0700), 0);
  WriteSolidBmp("x.bmp", 2, 2, TRGBA(1, 2, 3));
  WriteSolidBmp("inst/C:x.bmp", 2, 2, TRGBA(1, 2, 3));
  WriteSolidBmp("inst/x\x01.bmp", 2, 2, TRGBA(1, 2, 3));
  WriteFont("x.xbf");
  ASSERT_EQ(chdir("inst"), 0);
  const std::string absolute = dir + "/x.bmp";
  // A parent-folder name, an absolute path, a drive-letter name, a backslash path and a name with
  // a control character.
  const std::string names[] = {"../x.bmp", absolute, "C:x.bmp", "a\\\\..\\\\..\\\\x.bmp",
                               "x\x01.bmp"};
  for (const std::string& name : names) {
    const std::string quoted = "\"" + name + "\"";
    // The script halves the doubled backslashes, so the error shows a\..\..\x.bmp with single
    // ones.
    const std::string shown = name.find("\\\\") != std::string::npos ? "a\\..\\..\\x.bmp" : name;
    // The same name is tried in each of the five sections that open files.
    const std::string scripts[] = {
        "{ = Bitmaps\n  b = " + quoted + ", 0, 0, -1, -1\n}\n",
        "{ = Bitmaps\n  { = " + quoted + "\n    b = 0, 0, 1, 1\n  }\n}\n",
        "{ = Animations\n  b = " + quoted + ", 20, 0, 0, 1, 1, 2, 1, 0\n}\n",
        "{ = Palette\n  b = " + quoted + "\n}\n",
        "{ = Fonts\n  b = " + quoted + "\n}\n",
    };
    for (const std::string& script : scripts) {
      xGetErrorObject()->Clear();
      ASSERT_EQ(LoadText(script), 1) << script;
      EXPECT_EQ(LastError(), "Unsafe file name in res file (\"" + shown + "\")") << script;
      // No bitmap, anim or font is loaded from any refused name.
      EXPECT_EQ(res->bitmaps.GetNumNodes() + res->anims.GetNumNodes() + res->fonts.GetNumNodes(), 0)
          << script;
    }
  }
  // Back to the test's folder for the fixture's tear-down.
  ASSERT_EQ(chdir(dir.c_str()), 0);
}

TEST_F(ResDataTest, DefaultsReachTheWindowManagerAndFreeTakesThemBack) {
  OpenScreen(24);
  WriteFont("f.xbf");
  WriteSolidBmp("ui.bmp", 16, 4, TRGBA(200, 100, 50));
  std::string bitmaps = "{ = Bitmaps\n  { = ui.bmp\n";
  // Sixteen 1 x 1 bitmaps b0 to b15, bitmap i taken at x = i of the 16 x 4 sheet.
  for (int i = 0; i < 16; i++)
    bitmaps += "    b" + std::to_string(i) + " = " + std::to_string(i) + ", 0, 1, 1\n";
  bitmaps += "  }\n}\n";
  // Default names are matched regardless of case (font, CARET); ArrowDown reuses b0 and b1, and
  // Unknown is passed over without failing the load.
  ASSERT_EQ(LoadText(bitmaps + "{ = Fonts\n  main = f.xbf\n}\n"
                               "{ = Colors\n  tb = red, red, red, red, red, red, red, red\n"
                               "  fr = blue, blue, blue, blue, blue, blue, blue, blue\n"
                               "  bt = green, green, green, green, green, green, green, green\n}\n"
                               "{ = Defaults\n  font = main\n  CARET = b0\n  Check = b1\n"
                               "  Close = b2, b3, b4, b5\n  Drop = b6, b7, b8, b9\n"
                               "  ArrowUp = b10, b11, b12, b13\n  ArrowDown = b14, b15, b0, b1\n"
                               "  Titlebar = tb, tb, tb, tb\n  Frame = fr, fr, fr, fr\n"
                               "  Button = bt, bt, bt, bt\n  Unknown = whatever\n}\n"),
            1)
      << LastError();
  CWinCtrl* wc = glb->winCtrl;
  EXPECT_EQ(wc->defaultFont, res->GetFont("main"));
  EXPECT_EQ(wc->caretBitmap, res->GetBm("b0"));
  EXPECT_EQ(wc->checkBitmap, res->GetBm("b1"));
  EXPECT_EQ(wc->closeBitmaps[3], res->GetBm("b5"));
  EXPECT_EQ(wc->dropBitmaps[0], res->GetBm("b6"));
  EXPECT_EQ(wc->arrowUpBitmaps[2], res->GetBm("b12"));
  EXPECT_EQ(wc->arrowDownBitmaps[1], res->GetBm("b15"));
  ASSERT_NE(wc->titlebarColors[0], nullptr);
  EXPECT_EQ(wc->titlebarColors[0]->color[0], TRGBA(255, 0, 0, 0));
  EXPECT_EQ(wc->frameColors[3]->color[5], TRGBA(0, 0, 255, 0));
  EXPECT_EQ(wc->buttonColors[1]->color[2], TRGBA(0, 255, 0, 0));
  // tb, fr and bt are each used four times but made into control colours once each, giving three.
  EXPECT_EQ(res->cntrlColors.GetNumNodes(), 3);

  // No progress colours are set by the Defaults section, so Free must leave the built-in set in
  // place.
  TCntrlColor* builtInProgress = wc->progressColors[0];
  // Free sets back to null every window-manager default this container set.
  res->Free();
  EXPECT_EQ(wc->defaultFont, nullptr);
  EXPECT_EQ(wc->caretBitmap, nullptr);
  EXPECT_EQ(wc->checkBitmap, nullptr);
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(wc->closeBitmaps[i], nullptr);
    EXPECT_EQ(wc->arrowDownBitmaps[i], nullptr);
    EXPECT_EQ(wc->titlebarColors[i], nullptr);
    EXPECT_EQ(wc->buttonColors[i], nullptr);
  }
  EXPECT_EQ(wc->progressColors[0], builtInProgress);
  // A window with texts drawn after the free reads nothing freed.
  CWindow win;
  // The window draws a title bar, frame, close box and text, all of which use the defaults that
  // Free cleared.
  ASSERT_EQ(win.Create(5, "Caption", 10, 10, 200, 100, XWIN_TITLEBAR | XWIN_FRAME | XWIN_CLOSE), 1);
  CStatic text;
  ASSERT_EQ(text.Create("Hello", 10, 30, 100, 20, 0), 1);
  win.AddCntrl(&text);
  ASSERT_EQ(wc->AddWindow(&win, nullptr, nullptr), 1);
  // Drawing the page with those defaults now null.
  screen->FlipPage();
  // The window leaves the manager before it is destroyed, so the manager keeps no pointer to it.
  wc->RemoveAll();
  win.Destroy();
}

}  // namespace
