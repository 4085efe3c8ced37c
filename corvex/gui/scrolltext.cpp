// The scrolling text.
#include "corvex/gui/scrolltext.h"

#include <algorithm>
#include <cstring>

#include "corvex/core/globals.h"
#include "corvex/core/memory.h"
#include "corvex/gfx/bitmap.h"
#include "corvex/gfx/font.h"
#include "corvex/gfx/screens/screen.h"
#include "corvex/gui/window.h"

namespace {

bool IsCode(XUBYTE c) { return c >= CScrollText::PAUSE_FIRST && c <= CScrollText::END; }

}  // namespace

CScrollText::~CScrollText() { CScrollText::Destroy(); }

XLONG CScrollText::Create(const char* newText, XLONG nx, XLONG ny, XLONG w, XLONG h, XLONG pixels,
                          XULONG newFlags) {
  CStatic::Create(newText, nx, ny, w, h, newFlags);
  SetPixPerFrame(pixels);
  SetText(const_cast<char*>(newText));
  return 1;
}

XLONG CScrollText::Advance(XUBYTE code) const {
  if (!font || code >= CFont::LETTERS) return 0;
  const TCharData& letter = font->letters[code];
  if (letter.kind == FONT_GLYPH) return letter.width + font->spacing;
  if (letter.kind == FONT_RIGHT && letter.value != FONT_INLINE) return letter.value;
  return 0;
}

XLONG CScrollText::WidestAdvance() const {
  XLONG widest = 0;
  for (int code = 0; code < CFont::LETTERS; code++)
    widest = std::max(widest, Advance(static_cast<XUBYTE>(code)));
  return widest;
}

XLONG CScrollText::SetPixPerFrame(XLONG pixels) {
  pixPerFrame = pixels;
  // Room for the control, one character being passed and one step beyond it.
  const XLONG stripWidth = width + WidestAdvance() + std::max<XLONG>(pixPerFrame, 0);
  if (strip && strip->width == stripWidth && strip->height == height) return 1;
  FreeStrip();
  strip = new CBitmap;
  if (!strip->CreateRGB(stripWidth, height, 24, 8, 8, 8, 16, 8, 0, 1)) {
    FreeStrip();
    return 1;
  }
  if (CScreenBase* screen = ActiveScreen()) screen->MakeScreenFormat(strip, 1);
  Render();
  return 1;
}

XLONG CScrollText::SetText(char* newText) {
  FreeScrollText();
  offset = index = pause = 0;
  if (!newText) return 1;
  // A font without a blank advance still needs blanks to come in from the right edge.
  const XLONG blankWidth = std::max<XLONG>(Advance(' '), 1);
  // No strip is wider than a bitmap may be: blanks beyond that would never show.
  blanks = std::clamp<XLONG>(width, 0, CBitmapBase::MAX_SIDE) / blankWidth + 1;
  const size_t textLength = std::strlen(newText);
  scrollText = static_cast<char*>(XALLOC(static_cast<size_t>(blanks) + textLength + 1));
  if (!scrollText) {
    xError(XERR_NOMEM);
    return 0;
  }
  std::memset(scrollText, ' ', static_cast<size_t>(blanks));
  std::memcpy(scrollText + blanks, newText, textLength + 1);
  length = blanks + static_cast<XLONG>(textLength);
  Render();
  return 1;
}

XLONG CScrollText::Start(XULONG interval) {
  if (!scrollText) return 0;
  running = 1;
  return AddTimer(interval);
}

XLONG CScrollText::Stop() {
  ClearStrip();
  RemoveAllTimers();
  if (CScreenBase* screen = ActiveScreen()) {
    XLONG wx, wy;
    WindowOrigin(wx, wy);
    const CRect r = ScreenRect(wx, wy);
    screen->AddClearAreaGui(r.left, r.top, r.right, r.bottom);
  }
  running = 0;
  FreeScrollText();
  return 1;
}

XLONG CScrollText::Destroy() {
  FreeScrollText();
  FreeStrip();
  running = 0;
  return CStatic::Destroy();
}

void CScrollText::TimerHandler(XULONG) {
  if (!scrollText || length < 1) return;
  if (pause > 0) {
    pause--;
    Validate();
    return;
  }
  const auto next = [&](XLONG i) { return i + 1 >= length ? 0 : i + 1; };
  const XUBYTE code = static_cast<XUBYTE>(scrollText[index]);
  if (code == END) {
    Stop();
    return;
  }
  if (IsCode(code)) {
    index = next(index);
    pause = code * PAUSE_TICKS;
    return;
  }
  offset += pixPerFrame;
  // Wide glyphs or fast scrolling pass several characters in one step; a code waits for the
  // next step, and zero-width characters cannot hold the step forever.
  bool moved = false;
  for (XLONG passed = 0; passed < length; passed++) {
    const XLONG advance = Advance(static_cast<XUBYTE>(scrollText[index]));
    if (offset < advance) break;
    offset -= advance;
    index = next(index);
    moved = true;
    if (IsCode(static_cast<XUBYTE>(scrollText[index]))) break;
  }
  if (moved) Render();
  Validate();
}

void CScrollText::ClearStrip() {
  if (strip && strip->pixels)
    std::memset(strip->pixels, 0, static_cast<size_t>(strip->pitch) * strip->height);
}

XUBYTE CScrollText::StripBackground() {
  if (!strip || strip->depth != 8 || !font) return 0;
  // The font's copy in the text colour keeps one palette index for its background alone (no
  // glyph pixel takes it): cleared to it, the strip's key passes every pixel of the text, also
  // where the text's own colour sits at index 0.
  for (font->colours.First(); font->colours.Exists(); font->colours.Next()) {
    const auto* copy = static_cast<const TFontColour*>(font->colours.Get());
    const TRGBA& c = copy->colour;
    if (c.red == textColor.red && c.green == textColor.green && c.blue == textColor.blue &&
        copy->picture && copy->picture->depth == 8 && copy->picture->pixels)
      return copy->picture->pixels[0];
  }
  return 0;
}

void CScrollText::Render() {
  if (!strip || !strip->pixels) return;
  std::memset(strip->pixels, StripBackground(), static_cast<size_t>(strip->pitch) * strip->height);
  if (!font || !scrollText) return;
  font->Text(strip, scrollText + index, 0, 0, static_cast<XWORD>(strip->width),
             static_cast<XWORD>(strip->height), &textColor, nullptr, FONT_SINGLE_LINE);
}

XLONG CScrollText::Draw(XLONG originX, XLONG originY, XLONG layer) {
  return DrawWith(originX, originY, layer, [&](CScreenBase* screen) {
    if (!strip || !strip->pixels || state == CS_HIDDEN) return;
    const CRect r = ScreenRect(originX, originY);
    screen->SetSubClip(r.left, r.top, r.right, r.bottom);
    // The strip shifted left by the offset: its columns from the offset on fill the control.
    const XLONG from = std::clamp<XLONG>(offset, 0, strip->width);
    const XLONG shown = std::min(width, strip->width - from);
    if (shown > 0) screen->DrawBitmapScreenGui(strip, from, 0, r.left, r.top, shown, height, 1, 0);
  });
}

void CScrollText::FreeScrollText() {
  if (scrollText) XFREE(scrollText);
  scrollText = nullptr;
  length = 0;
}

void CScrollText::FreeStrip() {
  delete strip;
  strip = nullptr;
}
