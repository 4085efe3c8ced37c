#pragma once
// A static text that runs from right to left, pixel by pixel on a timer. Bytes 1 to 6 in the
// text pause it for 25 ticks each; byte 7 ends it.
#include "corvex/gui/static.h"

class CBitmap;

class CORVEX_API CScrollText : public CStatic {
public:
  // Bytes of the text that pause the scrolling (code x 25 ticks) or end it.
  static constexpr XUBYTE PAUSE_FIRST = 1, PAUSE_LAST = 6, END = 7;
  static constexpr XLONG PAUSE_TICKS = 25;

  CScrollText() = default;
  ~CScrollText() override;

  using CControlBase::Create;
  // The text is copied. The strip the text is rendered into is made in the screen's format.
  XLONG Create(const char* text, XLONG x, XLONG y, XLONG width, XLONG height, XLONG pixPerFrame,
               XULONG flags);
  // Frees the old text; the copy starts with enough blanks to scroll in from the right edge.
  XLONG SetText(char* text) override;
  XLONG SetPixPerFrame(XLONG pixels);
  // 0 when there is no text (Stop frees it).
  XLONG Start(XULONG interval);
  XLONG IsScrolling() const { return running; }
  // Clears the strip and the control's area, stops the timers and frees the text.
  XLONG Stop();
  XLONG Destroy() override;
  // One step of the scrolling.
  void TimerHandler(XULONG time) override;
  XLONG Draw(XLONG originX, XLONG originY, XLONG layer) override;

  char* scrollText = nullptr;  // owned: the blanks, then the text
  XLONG offset = 0;            // pixels of the current character already passed
  XLONG index = 0;             // the current character
  XLONG length = 0;            // of the scroll text, blanks included
  XLONG pixPerFrame = 1;
  XLONG blanks = 0;
  XLONG pause = 0;           // ticks left
  CBitmap* strip = nullptr;  // owned
  XLONG running = 0;

private:
  // The pixels a character moves the pen by.
  XLONG Advance(XUBYTE code) const;
  XLONG WidestAdvance() const;
  // Renders the text from the current character on into the cleared strip.
  void Render();
  // What the strip is cleared to before the text goes in: 0, or on an 8-bit screen the index
  // the font's copy in the text colour keeps for its background.
  XUBYTE StripBackground();
  void ClearStrip();
  void FreeScrollText();
  void FreeStrip();
};
