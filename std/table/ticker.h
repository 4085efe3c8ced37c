#pragma once
// The table's ticker: texts queued and shown one after another in a scrolling text control,
// each once it has scrolled out of the one before.
#include "corvex/core/llist.h"
#include "corvex/core/timer.h"
#include "corvex/core/types.h"

class CScrollText;

class CTicker : public CTimer {
public:
  static constexpr XULONG CHECK_MS = 100;  // how often the control is looked at
  static constexpr XULONG SCROLL_MS = 20;  // the control's step

  CTicker() = default;
  ~CTicker() override { Stop(); }
  CTicker(const CTicker&) = delete;
  CTicker& operator=(const CTicker&) = delete;

  // Shows the texts in `control` (not owned).
  XLONG Start(CScrollText* control);
  void Stop();
  // Frees every queued text.
  void Clear();
  // Queues a copy; the only text starts scrolling at once. The number of texts queued.
  XLONG AddText(const char* text);
  XLONG GetNumTexts() const { return texts.GetNumNodes(); }
  void TimerHandler(XULONG interval) override;

private:
  // Shows the first queued text and starts it.
  void ShowFirst();

  CScrollText* scroll = nullptr;
  CLList texts;  // char*, owned (xAllocMem); the first is the one shown
};
