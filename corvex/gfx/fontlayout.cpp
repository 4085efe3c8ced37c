// Laying text out with a bitmap font: control codes, words, wrapping, centring, asked lines, and
// drawing each glyph into a bitmap or onto the active screen.
#include <algorithm>

#include "corvex/core/globals.h"
#include "corvex/gfx/bitmap.h"
#include "corvex/gfx/font.h"
#include "corvex/gfx/screens/screen.h"

namespace {

// XWORD -1 is 65535, the unlimited width or height of the header.
constexpr XWORD kUnlimited = -1;

// Packs height into the high half and width into the low half, each cut to 16 bits: width 120 and
// height 18 give (18 << 16) | 120.
XULONG Extent(XLONG width, XLONG height) {
  return (static_cast<XULONG>(height) & 0xFFFF) << 16 | (static_cast<XULONG>(width) & 0xFFFF);
}

}  // namespace

XWORD CFont::LineStart(const TTxtData& d, XLONG index, XLONG layoutFlags) {
  if (!(layoutFlags & FONT_CENTRE_X) || d.width == kUnlimited) return d.left;
  const XLONG w = GetTextWidth(d.text + index, d.width, d.height, FONT_SINGLE_LINE | FONT_DROP_CUT);
  return static_cast<XWORD>(w ? d.left + (d.width - w) / 2 : d.left);
}

void CFont::DrawGlyph(const TTxtData& d, const TCharData& letter, XLONG x, XLONG y, XLONG width,
                      XLONG glyphHeight) {
  // The glyph's box is cut to the picture it is drawn from, whatever the letter table says.
  CBitmap* source = drawing;
  if (!source || !source->pixels) return;
  // Letter coordinates are in the whole font picture, while a colour copy holds only an area
  // starting at originX, originY, so they are moved into the copy; glyphs outside it are not
  // drawn.
  const XLONG sx = letter.x - originX, sy = letter.y - originY;
  if (sx < 0 || sy < 0 || sx >= source->width || sy >= source->height) return;
  width = std::min(width, source->width - sx);
  glyphHeight = std::min(glyphHeight, source->height - sy);
  if (width <= 0 || glyphHeight <= 0) return;
  CScreenBase* screen = glb->activeScreen;
  switch (d.target) {
    case TXT_MEASURE:
      return;
    case TXT_SCREEN:
      if (screen) screen->DrawBitmapScreen(source, sx, sy, x, y, width, glyphHeight, 1, 0);
      return;
    case TXT_GUI:
      if (screen) screen->DrawBitmapScreenGui(source, sx, sy, x, y, width, glyphHeight, 1, 0);
      return;
    default:
      xTxtTarget(d.target)->Blt(source, sx, sy, x, y, width, glyphHeight, 1, 0, 0);
  }
}

XLONG CFont::Layout(TTxtData& d, XLONG layoutFlags, SExtent* extent) {
  extent->width = extent->height = 0;
  // While a delay is set, each call only counts it down and returns what is left; nothing is laid
  // out.
  if (d.delay > 0) return --d.delay;
  const XUBYTE* text = reinterpret_cast<const XUBYTE*>(d.text);
  // A NUL ends the text whatever the letter table says of code 0.
  auto atEnd = [&](XLONG i) { return !text[i] || Letter(text[i]).kind == FONT_END; };
  const bool single = layoutFlags & FONT_SINGLE_LINE;
  const bool limited = d.width != kUnlimited;
  const XLONG right = d.left + d.width, bottom = d.top + d.height;
  XLONG index = d.index, penX = d.penX, penY = d.penY, lineWidth = d.lineWidth, widest = 0;
  XLONG lines = 0;
  d.lineEnd = -1;
  d.lineStart = d.line == 1 ? 0 : -1;
  if (layoutFlags & FONT_CENTRE_X) penX = LineStart(d, index, layoutFlags);

  // A line break at `at`, the next line starting at `next`; true when it closes the asked line.
  auto newLine = [&](XLONG at, XLONG next, XLONG advance) {
    penY += advance;
    lineWidth = 0;
    penX = LineStart(d, next, layoutFlags);
    // Without an asked line, breaks are not counted.
    if (!d.line) return false;
    if (++lines == d.line - 1) d.lineStart = next;
    if (lines != d.line) return false;
    d.lineEnd = at;
    return true;
  };

  while (!atEnd(index)) {
    const TCharData& code = Letter(text[index]);
    if (code.kind != FONT_GLYPH) {
      const XLONG at = index++;
      XLONG value = code.value;
      // The value comes from the next text byte; a NUL there ends the text rather than being read
      // as a value.
      if (value == FONT_INLINE) {
        if (!text[index]) break;
        value = text[index++];
      }
      bool stop = false;
      switch (code.kind) {
        case FONT_NEWLINE:
          // In single-line mode a line break ends the layout; otherwise the pen moves down by the
          // code's value.
          stop = single || newLine(at, index, value);
          break;
        case FONT_UP:
          penY -= value;
          break;
        case FONT_DOWN:
          penY += value;
          break;
        case FONT_LEFT:
          penX -= value;
          lineWidth -= value;
          break;
        case FONT_RIGHT:
          penX += value;
          lineWidth += value;
          break;
        default:
          break;
      }
      if (stop) break;
      continue;
    }

    // A word: the run of glyphs from here.
    const XLONG start = index;
    XLONG end = index, wordWidth = 0;
    // Each glyph adds its width plus the spacing, the last one too: glyphs of 5 and 7 px with
    // spacing 1 give 14.
    for (; text[end] && Letter(text[end]).kind == FONT_GLYPH; end++)
      wordWidth += Letter(text[end]).width + spacing;
    bool cut = false;
    // When the word does not fit the rest of the line, a single line either stops before it
    // (FONT_DROP_CUT) or draws it cut and ends. Multi-line text wraps only when the word is
    // narrower than the box or the line has already overflowed. A word at least as wide as the box
    // therefore stays where it is, which can leave it overflowing the line it is on.
    if (limited && lineWidth + wordWidth > d.width) {
      if (single) {
        if (layoutFlags & FONT_DROP_CUT) break;
        cut = true;
      } else if (wordWidth < d.width || lineWidth > d.width) {
        if (newLine(start, start, lineHeight)) break;
      }
    }
    // A cut word adds only the room that was left, never less than 0.
    lineWidth += cut ? std::max<XLONG>(0, d.width - lineWidth) : wordWidth;
    widest = std::max(widest, lineWidth);

    // Words at or below the bottom are not drawn, but still advance the pen; glyph height is
    // clipped to the rows left above the bottom.
    if (d.target != TXT_MEASURE && (d.height == kUnlimited || penY < bottom)) {
      const XLONG glyphHeight =
          d.height == kUnlimited ? height : std::min<XLONG>(height, bottom - penY);
      XLONG x = penX;
      for (XLONG i = start; i < end; i++) {
        const TCharData& l = Letter(text[i]);
        XLONG w = l.width;
        // Clipped to the right edge; the first glyph with no room left ends the word.
        if (limited) w = std::min(w, right - x);
        if (w <= 0) break;
        DrawGlyph(d, l, x, penY, w, glyphHeight);
        x += l.width + spacing;
      }
    }
    penX += wordWidth;
    index = end;
    if (cut) break;
    // With a delay in use, a call to a drawn target lays out one word, and the next call resumes
    // at d.index.
    if ((d.delay || d.delayReload) && d.target != TXT_MEASURE) break;
  }

  d.lineWidth = static_cast<XWORD>(lineWidth);
  d.delay = d.delayReload;
  d.penX = static_cast<XWORD>(penX);
  d.penY = static_cast<XWORD>(penY);
  d.index = index;
  // An asked line not closed by a break ends where layout stopped.
  if (d.line && d.lineEnd == -1) d.lineEnd = index;
  extent->width = widest;
  // From the top to the bottom of the last line's glyph box.
  extent->height = penY + height - d.top;
  // -1 once the end is reached; otherwise the reloaded delay, which is 0 when there is none.
  return atEnd(index) ? -1 : d.delay;
}

XLONG CFont::Text(CBitmap* target, const char* text, XWORD x, XWORD y, XWORD width, XWORD height,
                  const TRGBA* colour, TTextInfo* info, XLONG layoutFlags) {
  // Null or empty text returns 1, not -1.
  if (!text || !*text) return 1;
  const XPTR where = reinterpret_cast<XPTR>(target);
  XLONG targetWidth = 0, targetHeight = 0;
  if (where == TXT_SCREEN || where == TXT_GUI) {
    if (glb->activeScreen && glb->activeScreen->GetActiveMode()) {
      targetWidth = glb->activeScreen->GetActiveMode()->width;
      targetHeight = glb->activeScreen->GetActiveMode()->height;
    }
  } else if (where != TXT_MEASURE) {
    targetWidth = target->width;
    targetHeight = target->height;
  }
  if (width == kUnlimited) {
    width = static_cast<XWORD>(targetWidth);
    layoutFlags |= FONT_SINGLE_LINE;
  }
  if (height == kUnlimited) height = static_cast<XWORD>(targetHeight);
  // The text's height is measured with no flags, then y moves down by half the free room and the
  // height shrinks by the same amount, so the bottom stays put: a box 100 px high and text 40 px
  // high give y + 30 and height 70.
  if ((layoutFlags & FONT_CENTRE_Y) && height != kUnlimited) {
    const XLONG d = height - GetTextHeight(text, width, height, 0);
    if (d > 0) {
      y = static_cast<XWORD>(y + d / 2);
      height = static_cast<XWORD>(height - d / 2);
    }
  }
  if (info) *info = {};
  TTxtData d = {};
  d.target = where;
  d.text = text;
  d.left = d.penX = x;
  d.top = d.penY = y;
  d.width = width;
  d.height = height;

  // A copy in the colour when there is one; the given colour is not made on the fly.
  drawing = colourPicture ? colourPicture : picture;
  // The uncoloured pictures are addressed from 0, 0.
  originX = originY = 0;
  if (colour)
    for (colours.First(); colours.Exists(); colours.Next()) {
      const TFontColour* c = static_cast<TFontColour*>(colours.Get());
      // Colours match on red, green and blue only.
      if (c->colour.red == colour->red && c->colour.green == colour->green &&
          c->colour.blue == colour->blue) {
        drawing = c->picture;
        originX = c->originX;
        originY = c->originY;
        break;
      }
    }
  SExtent e;
  const XLONG result = Layout(d, layoutFlags, &e);
  // `drawing` holds only for this call.
  drawing = nullptr;
  if (info) {
    info->penX = d.penX;
    info->penY = d.penY;
    info->width = static_cast<XWORD>(e.width);
    info->height = static_cast<XWORD>(e.height);
    info->lineWidth = d.lineWidth;
  }
  return result == -1 ? -1 : static_cast<XLONG>(Extent(e.width, e.height));
}

XLONG CFont::GetTextSize(const char* text, XWORD width, XWORD height, XLONG layoutFlags) {
  // Laid out from 0, 0 with nothing drawn; null text gives 0.
  if (!text) return 0;
  TTxtData d = {};
  d.target = TXT_MEASURE;
  d.text = text;
  d.width = width;
  d.height = height;
  SExtent e;
  Layout(d, layoutFlags, &e);
  return static_cast<XLONG>(Extent(e.width, e.height));
}

XLONG CFont::GetInkRows(const char* text, XLONG& top, XLONG& bottom) const {
  // top starts at the font's height and bottom at 0, so with no inked row bottom never passes top
  // and the result is 0.
  top = height, bottom = 0;
  const CBitmap* pic = picture;
  if (!text || !pic || !pic->pixels || pic->bytesPerPixel < 1) return 0;
  const XLONG bpp = pic->bytesPerPixel;
  const XUBYTE* key = pic->pixels;
  for (const XUBYTE* t = reinterpret_cast<const XUBYTE*>(text); *t; t++) {
    const TCharData& g = Letter(*t);
    if (g.kind != FONT_GLYPH) continue;
    // Rows run over the font's height and stop at the picture's bottom; a row counts once any of
    // its pixels differs from the key.
    for (XLONG row = 0; row < height && g.y + row < pic->height; row++) {
      const XUBYTE* line = pic->pixels + size_t(g.y + row) * pic->pitch;
      for (XLONG col = g.x; col < g.x + g.width && col < pic->width; col++)
        if (!std::equal(key, key + bpp, line + size_t(col) * bpp)) {
          top = std::min(top, row), bottom = std::max(bottom, row + 1);
          break;
        }
    }
  }
  return bottom > top;
}

XLONG CFont::GetLineIndex(const char* text, XWORD width, XWORD height, XLONG line, TTextInfo* info,
                          XLONG layoutFlags) {
  TTextInfo out = {};
  XLONG found = 0;
  if (text && line > 0 && line < 0x8000) {
    TTxtData d = {};
    d.target = TXT_MEASURE;
    d.text = text;
    d.width = width;
    d.height = height;
    d.line = static_cast<XWORD>(line);
    SExtent e;
    Layout(d, layoutFlags, &e);
    out.penX = d.penX;
    out.penY = d.penY;
    out.width = static_cast<XWORD>(e.width);
    out.height = static_cast<XWORD>(e.height);
    out.lineWidth = d.lineWidth;
    // A line past the last break keeps lineStart at -1, so it is not found.
    if (d.lineStart != -1) {
      found = 1;
      out.start = static_cast<XWORD>(d.lineStart);
      out.end = static_cast<XWORD>(d.lineEnd);
    }
  }
  if (info) *info = out;
  return found;
}
