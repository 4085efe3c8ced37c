#pragma once
// The games the lobby offers, read from "games.txt" and matched against the game modules the
// installation check found, and the lobby's games menu: a column of game buttons (220 up) that
// pages through them, sliding in menu mode 1, at once in mode 2.
#include <vector>

#include "corvex/core/llist.h"
#include "corvex/core/timer.h"
#include "corvex/core/types.h"

class CBitmap;
class CDialog;
class CResData;

struct TGameEntry {
  XLONG available;
  char module[50];
  char name[50];
  XLONG id;
  char resPath[256];
  XLONG order;
  XLONG mode;
  // The button's faces: left, right, right, left (normal, pressed, hover, disabled); owned are
  // the first two. None for an entry that is not offered.
  CBitmap* faces[4];
};

class CGamesList : public CTimer {
public:
  static constexpr XLONG FIRST_BUTTON = 220;
  static constexpr XLONG PAGE_BACK = 240;
  static constexpr XLONG PAGE_FORWARD = 241;
  static constexpr XLONG EASE_STEPS = 20;
  // The slide's ease: hundredths of a row height at each step.
  static const XLONG EASE[EASE_STEPS];

  CGamesList() = default;
  ~CGamesList() override;
  CGamesList(const CGamesList&) = delete;
  CGamesList& operator=(const CGamesList&) = delete;

  // Reads `file` against the names of the installed game modules (texts), or every game when
  // the installation check is skipped. 1, or 0 with the reason recorded.
  XLONG Load(const char* file, CLList* installedModules);
  // The name of the game `id`, or null.
  const char* GetNameById(XLONG id);
  // Game 0: the current entry's module; else that game's, when it is offered; else null.
  const char* GetModule(XLONG id);
  const char* GetResPath();
  // Makes the offered game at 1-based `position` current; 0 or past the offered ones: nothing.
  void Select(XLONG position);
  TGameEntry* FindById(XLONG id);
  XLONG CountAvailable() const;
  // All entries, offered first in menu order.
  const std::vector<TGameEntry*>& Entries() const { return entries; }
  TGameEntry* Current() { return current; }
  XLONG FirstVisible() const { return firstVisible; }
  XLONG CanPageBack() const { return pageBack; }
  XLONG CanPageForward() const { return pageForward; }

  // The menu in `lobby` with `visible` buttons; "MENU_MODE" and, in mode 1, "MENU_DATA" from the
  // data chunk of `res`. 1, or 0 with the reason recorded.
  XLONG InitMenu(XLONG visible, CResData* res, CDialog* lobby);
  // Gives each visible button its game's faces and shows or hides the paging buttons.
  void ShowButtons();
  // Begins a page back (forward 0) or forward; the buttons are hidden meanwhile.
  void StartPage(XLONG forward);
  // One step of the slide once the timer ticked; mode 2 and a finished slide do nothing.
  void Animate();
  // Draws the sliding column (mode 1).
  void DrawMenu();
  // 1 when the page turn has ended (at once in mode 2).
  XLONG IsDone() const { return done; }
  // Restores and redraws the buttons after the page turn.
  void EndPage();
  // Where the slide stands: the menu picture's top.
  XLONG Offset() const { return offset; }
  XLONG MenuMode() const { return menuMode; }

  void TimerHandler(XULONG interval) override;

private:
  void Clear();
  void UpdatePaging();
  // Reads the chunk the cursor is in into a new entry; null with the reason recorded.
  TGameEntry* ReadEntry(class CKCBL& doc, CLList* installed);
  XLONG LoadFaces(TGameEntry* entry, const char* file, XLONG width, XLONG height);
  void Insert(TGameEntry* entry);
  void SetButtonsVisible(bool visible);

  std::vector<TGameEntry*> entries;
  TGameEntry* current = nullptr;
  XLONG selected = 0;
  XLONG firstVisible = 1;
  XLONG visibleButtons = 0;
  XLONG pageBack = 0, pageForward = 0;
  XLONG menuMode = 2;
  XLONG menuData[7] = {};  // x, y, clip left, top, right, bottom, row height
  CBitmap* menuPicture = nullptr;
  XLONG positions[100] = {};
  XLONG step = 0, start = 0, direction = 0, offset = 0;
  XLONG ticked = 0;
  XLONG done = 1;
  XLONG buttonStates[8] = {};
  CDialog* lobby = nullptr;
};
