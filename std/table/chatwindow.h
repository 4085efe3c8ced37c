#pragma once
// The panel's chat window: the last chat lines, newest first, three at a time in rows of a
// sender's name and a text, a slider over the history and an edit line that sends to the chat.
#include "corvex/core/llist.h"
#include "corvex/core/timer.h"
#include "corvex/core/types.h"

class CChatClient;
class CDialog;
class CResData;

class CChatWindow : public CTimer {
public:
  static constexpr XLONG HISTORY = 10;  // entries kept
  static constexpr XLONG ROWS = 3;      // entries shown
  static constexpr XLONG SENDER_MAX = 1024;
  // Controls of the window's dialog: the edit line, the texts and names of rows 0 to 2, the
  // slider.
  static constexpr XLONG ID_EDIT = 402, ID_TEXT = 404, ID_NAME = 407, ID_SLIDER = 440;

  CChatWindow() = default;
  ~CChatWindow() override { Destroy(); }
  CChatWindow(const CChatWindow&) = delete;
  CChatWindow& operator=(const CChatWindow&) = delete;

  // Builds dialog `dialogId` of `res` (which outlives it); `chat` may be null (no chat). The
  // dialog, or null with the reason recorded.
  CDialog* Create(CResData* res, XLONG dialogId, CChatClient* chat);
  void Destroy();
  // Adds a line; "<name>text" carries its sender's name. A text wider than the first row's text
  // control goes in two entries.
  XLONG AddLine(const char* text);
  // Shows the history from entry `first` on.
  void Show(XLONG first);

  CDialog* GetDialog() const { return dialog; }
  XLONG GetNumEntries() const { return history.GetNumNodes(); }
  // Name and text of history entry `index` (0 the newest); null beyond the history.
  const char* GetEntryName(XLONG index);
  const char* GetEntryText(XLONG index);

private:
  struct SEntry {
    char* name;
    char* text;
  };
  static void Handler(XLONG msg, XLONG window, XLONG control, XLONG value, void* data);
  void OnKey(XLONG control, XLONG report);
  void OnSlider();
  XLONG Insert(const char* name, const char* text, size_t textLength);
  SEntry* Entry(XLONG index);
  void ClearHistory();
  static void FreeEntry(SEntry* entry);

  CDialog* dialog = nullptr;
  CLList history;  // SEntry*, owned, newest first
  CChatClient* chat = nullptr;
};
