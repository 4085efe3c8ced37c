#pragma once
// Bitmap fonts: every character code is a rectangle of one font picture, or a control code that
// moves the pen. Text is laid out in a box with word wrap, optional centring and line queries,
// and drawn into a bitmap or onto the active screen. Fonts are stored in XBF files.
#include <string>

#include "corvex/core/llist.h"
#include "corvex/core/rgba.h"
#include "corvex/core/types.h"

class CBitmap;

// One character code: its glyph's rectangle in the font picture (the font's height tall), or a
// control code.
struct CORVEX_API TCharData {
  XUWORD x, y, width;
  XUBYTE kind;   // FONT_GLYPH, FONT_END, ...
  XUBYTE value;  // FONT_INLINE: the next byte of the text is the value
};

enum : XUBYTE {
  FONT_GLYPH = 0,
  FONT_END = 1,
  FONT_NEWLINE = 3,  // pen to the left edge, down by the value
  FONT_UP = 100,
  FONT_DOWN = 101,
  FONT_LEFT = 102,   // the line width shrinks too
  FONT_RIGHT = 103,  // the line width grows too (the space)
  FONT_INLINE = 255,
};

// Layout flags.
enum : XLONG {
  FONT_SINGLE_LINE = 0x1,  // no wrap: the first word that does not fit ends the text
  FONT_CENTRE_X = 0x2,
  FONT_CENTRE_Y = 0x4,    // Text only
  FONT_DROP_CUT = 0x400,  // with FONT_SINGLE_LINE: the word that does not fit is not drawn
};

// Text targets besides a bitmap.
enum : XPTR {
  TXT_SCREEN = 0,    // the screen buffer, recorded in the clear list
  TXT_GUI = -1,      // the screen buffer through the window manager's path, not recorded
  TXT_MEASURE = -2,  // nothing drawn
};
inline CBitmap* xTxtTarget(XPTR target) { return reinterpret_cast<CBitmap*>(target); }

struct CORVEX_API TTextInfo {
  XWORD penX, penY;
  XWORD width, height;
  XWORD lineWidth;
  XWORD start, end;  // of an asked line
};

// The layout state passed between the text operations. Widths and heights of -1 are unlimited.
struct CORVEX_API TTxtData {
  XPTR target;  // a CBitmap, or TXT_SCREEN, TXT_GUI, TXT_MEASURE
  const char* text;
  XWORD left, top;
  XWORD penX, penY;
  XWORD width, height;
  XWORD line;       // asked line, 0 = none
  XLONG lineEnd;    // -1 = not found
  XLONG lineStart;  // -1 = not found
  XLONG index;      // where the next call resumes
  XWORD lineWidth;
  XWORD delay, delayReload;
};

// A copy of the font picture's glyph area in one colour.
struct CORVEX_API TFontColour {
  TRGBA colour;
  XLONG originX, originY;  // of the copied area in the font picture
  CBitmap* picture;
};

class CORVEX_API CFont {
public:
  static constexpr int LETTERS = 255;  // codes 0 to 254; 255 has no record

  CFont();
  ~CFont();
  CFont(const CFont&) = delete;
  CFont& operator=(const CFont&) = delete;

  // Reads or writes an XBF file; 1 or 0.
  XLONG Load(const char* name, XWORD flags);
  XLONG Save(const char* name, XWORD flags);
  // A font over a picture the caller keeps: codes from `first` on take the table's rectangles
  // until a width of 65535; line feed, space and NUL get their usual meanings.
  XLONG SetFont(CBitmap* picture, const TCharData* table, XWORD first, XWORD height, XWORD spacing);
  // 0 when the value is above 254.
  XLONG SetBasic(XLONG code, XLONG kind, XLONG value);
  // The code's value is the next byte of the text.
  XLONG SetCtrlCode(XLONG code, XLONG kind);
  // Adds a copy of the font in the colour; 0 when one exists or on failure.
  XLONG CreateColor(TRGBA colour);
  // width 65535: the target's width, on one line; height 65535: the target's height. -1 when the
  // whole text was laid out, else (height << 16) | width.
  XLONG Text(CBitmap* target, const char* text, XWORD x, XWORD y, XWORD width, XWORD height,
             const TRGBA* colour, TTextInfo* info, XLONG flags);
  // (height << 16) | width of the laid-out text; nothing drawn.
  XLONG GetTextSize(const char* text, XWORD width, XWORD height, XLONG flags);
  XLONG GetTextWidth(const char* text, XWORD width, XWORD height, XLONG flags) {
    return GetTextSize(text, width, height, flags) & 0xFFFF;
  }
  XLONG GetTextHeight(const char* text, XWORD width, XWORD height, XLONG flags) {
    return (GetTextSize(text, width, height, flags) >> 16) & 0xFFFF;
  }
  // The rows of the glyph box (the font's height) that the text's glyphs ink, [top, bottom): the
  // pixels unlike the picture's transparent top-left one. 0 when no glyph of the text has ink.
  XLONG GetInkRows(const char* text, XLONG& top, XLONG& bottom) const;
  // 1 when the line exists (info's start and end say where), else 0 with both 0.
  XLONG GetLineIndex(const char* text, XWORD width, XWORD height, XLONG line, TTextInfo* info,
                     XLONG flags);
  // `text` as one line of at most `width` px: whole when it fits (and `cut` is false), else its
  // longest start that fits with "..." after it, cut between characters. `cut`: the text is
  // already a cut one, so it ends in "..." even where it fits.
  std::string FitLine(const char* text, XLONG width, bool cut = false);
  // Not provided: error 1.
  XLONG Create();
  XLONG Free();

  XUWORD height = 0;
  XUWORD spacing = 0;
  XUWORD lineHeight = 0;
  CBitmap* picture = nullptr;        // owned when flags bit 0
  CBitmap* colourPicture = nullptr;  // owned: the picture in 24 bits, then the screen's format
  TCharData letters[LETTERS] = {};
  CLList colours;  // TFontColour*, owned
  XLONG flags = 0;
  CBitmap* drawing = nullptr;  // the picture of the call in progress

private:
  struct SExtent {
    XLONG width, height;
  };

  // The letter of a text byte; 255 is the undefined letter.
  const TCharData& Letter(XUBYTE code) const;
  // One layout call on the state; the widest line and the height go to `extent`.
  XLONG Layout(TTxtData& d, XLONG layoutFlags, SExtent* extent);
  // Pen x for a line starting at `index`: centred with FONT_CENTRE_X, else the left edge.
  XWORD LineStart(const TTxtData& d, XLONG index, XLONG layoutFlags);
  void DrawGlyph(const TTxtData& d, const TCharData& letter, XLONG x, XLONG y, XLONG width,
                 XLONG glyphHeight);
  void FreeColours();

  XLONG originX = 0, originY = 0;  // of the drawing picture's area
};

// Text shown in a room that may be too narrow for it (a player's name): each line whole in
// `font` when every line fits `width` px, else whole in `smaller` (may be null) when every line
// fits there, else in the smaller font with each line too long cut and ended with "...", so a
// cut name never reads as another whole one.
struct TFittedText {
  CFont* font;
  std::string text;
};
CORVEX_API TFittedText xFitText(CFont* font, CFont* smaller, const char* text, XLONG width,
                                bool cut = false);
