// Bitmap fonts: the letter table, fonts over a caller's picture, and recoloured copies.
#include "corvex/gfx/font.h"

#include <algorithm>
#include <cstring>

#include "corvex/core/error.h"
#include "corvex/core/globals.h"
#include "corvex/gfx/bitmap.h"
#include "corvex/gfx/screens/screen.h"

CFont::CFont() = default;

CFont::~CFont() { Free(); }

XLONG CFont::Free() {
  FreeColours();
  // Flag bit 1 marks a picture the font owns. A borrowed picture is only forgotten.
  if (flags & 1) delete picture;
  picture = nullptr;
  flags &= ~1;
  delete colourPicture;
  colourPicture = nullptr;
  return 1;
}

void CFont::FreeColours() {
  for (colours.First(); colours.Exists(); colours.Next()) {
    TFontColour* c = static_cast<TFontColour*>(colours.Get());
    delete c->picture;
    delete c;
  }
  colours.KillAll();
}

XLONG CFont::Create() { return xError(XERR_NOTIMPL); }

const TCharData& CFont::Letter(XUBYTE code) const {
  static const TCharData kUndefined = {};
  // Codes past the table read one shared zeroed entry.
  return code < LETTERS ? letters[code] : kUndefined;
}

XLONG CFont::SetBasic(XLONG code, XLONG kind, XLONG value) {
  // Values stop at 254, and a newline's value also becomes the line height.
  if (value > 254 || value < 0 || code < 0 || code >= LETTERS || kind < 0 || kind > 255) return 0;
  if (kind == FONT_NEWLINE) lineHeight = static_cast<XUWORD>(value);
  letters[code].kind = static_cast<XUBYTE>(kind);
  letters[code].value = static_cast<XUBYTE>(value);
  return 1;
}

XLONG CFont::SetCtrlCode(XLONG code, XLONG kind) {
  if (code < 0 || code >= LETTERS || kind < 0 || kind > 255) return 0;
  letters[code].kind = static_cast<XUBYTE>(kind);
  letters[code].value = FONT_INLINE;
  return 1;
}

XLONG CFont::SetFont(CBitmap* newPicture, const TCharData* table, XWORD first, XWORD newHeight,
                     XWORD newSpacing) {
  Free();
  memset(letters, 0, sizeof(letters));
  // Entries are filled from code first until a width of 65535 or the end of the letter table;
  // codes not reached stay zeroed.
  for (XLONG code = first; table && code >= 0 && code < LETTERS && table->width != 65535;
       code++, table++) {
    letters[code].x = table->x;
    letters[code].y = table->y;
    letters[code].width = table->width;
  }
  height = static_cast<XUWORD>(newHeight);
  spacing = static_cast<XUWORD>(newSpacing);
  // Each new font gets a newline of the glyph height plus 2 (14 for a height of 12), a space of 4
  // and code 0 as the end.
  SetBasic('\n', FONT_NEWLINE, static_cast<XUBYTE>(newHeight + 2));
  SetBasic(' ', FONT_RIGHT, 4);
  SetBasic(0, FONT_END, 0);
  // Free has cleared flag bit 1, so the font does not own this picture.
  picture = newPicture;
  return 1;
}

XLONG CFont::CreateColor(TRGBA colour) {
  // A colour already made, compared on red, green and blue only, returns 0 without an error.
  for (colours.First(); colours.Exists(); colours.Next()) {
    const TRGBA& c = static_cast<TFontColour*>(colours.Get())->colour;
    if (c.red == colour.red && c.green == colour.green && c.blue == colour.blue) return 0;
  }
  if (!picture || !picture->pixels) return xErrorTxt("Couldn't allocate bitmap for new font!");
  // The glyphs' bounding box, inside the picture.
  XLONG left = picture->width, top = picture->height, right = 0, bottom = 0;
  // Every entry counts, so a zeroed letter pulls the box's corner to 0,0.
  for (const TCharData& l : letters) {
    left = std::min<XLONG>(left, l.x);
    top = std::min<XLONG>(top, l.y);
    right = std::max<XLONG>(right, l.x + l.width);
    bottom = std::max<XLONG>(bottom, l.y + height);
  }
  right = std::min(right, picture->width);
  bottom = std::min(bottom, picture->height);
  CBitmap* copy = new CBitmap;
  if (!copy || !copy->CreateRGB(right - left, bottom - top, 24, 8, 8, 8, 16, 8, 0, 0)) {
    delete copy;
    return xErrorTxt("Couldn't allocate bitmap for new font!");
  }
  // The blue channel is the glyph's coverage.
  for (XLONG y = top; y < bottom; y++)
    for (XLONG x = left; x < right; x++) {
      TRGBA p;
      picture->GetPixel(x, y, &p);
      // Each channel is scaled by coverage: red 200 at coverage 128 gives 200 * 128 / 255 = 100.
      const TRGBA c(static_cast<XUBYTE>(colour.red * p.blue / 255),
                    static_cast<XUBYTE>(colour.green * p.blue / 255),
                    static_cast<XUBYTE>(colour.blue * p.blue / 255));
      copy->PutPixel(x - left, y - top, &c);
    }
  // With an active mode, the copy takes the screen's format: indexed on the screen palette in
  // 8-bit modes, otherwise through MakeScreenBitmap, with MakeScreenFormat if that fails. Without
  // one it stays 24-bit.
  if (CScreenBase* screen = glb->activeScreen; screen && screen->GetActiveMode()) {
    if (screen->GetActiveMode()->depth == 8)
      copy->ConvertIndex(-1, -1, 8, screen->GetPalette(), 1);
    else if (!screen->MakeScreenBitmap(copy, 1))
      screen->MakeScreenFormat(copy, 1);
  }
  // The box's corner is kept with the copy, whose pixel 0,0 is the picture's pixel left, top.
  TFontColour* entry = new TFontColour{colour, left, top, copy};
  if (!entry || !colours.InsertLast(entry)) {
    delete copy;
    delete entry;
    return xErrorTxt("Couldn't allocate bitmap for new font!");
  }
  return 1;
}
