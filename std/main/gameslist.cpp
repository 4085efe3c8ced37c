/*
 * Builds the games list from a KCBL document. Each "Game" chunk becomes an entry, which is offered
 * only when its names pass the path checks and its module is installed (or validation is skipped);
 * an offered entry's two button faces are cut from one picture. Offered entries come first, sorted
 * by order, and the rest follow in file order. A page turn runs through StartPage, then timer
 * ticks, Animate and DrawMenu from the frame loop, then EndPage. In mode 1 the buttons are hidden
 * while a picture of the column eases by one row.
 */
#include "std/main/gameslist.h"

#include "corvex/core/debug.h"
#include "corvex/core/error.h"
#include "corvex/core/globals.h"
#include "corvex/core/kcbl/kcbl.h"
#include "corvex/core/path.h"
#include "corvex/core/xstring.h"
#include "corvex/gfx/bitmap.h"
#include "corvex/gfx/screens/screen.h"
#include "corvex/gui/control.h"
#include "corvex/gui/dialog.h"
#include "corvex/gui/resdata.h"
#include "corvex/startup/dynamiclibrary.h"
#include "std/main/resvalues.h"

// These are indexes into positions[], which InitMenu fills: step 10's value 58 puts the slide 58
// hundredths of a row height from its start.
const XLONG CGamesList::EASE[EASE_STEPS] = {0,  1,  2,  4,  6,  9,  12, 18, 30, 42,
                                            58, 70, 82, 88, 91, 94, 96, 97, 98, 99};

namespace {

// The slide's timer interval in ms; the same value removes the timer.
constexpr XULONG kSlideInterval = 20;

CBitmap* NewFace(XLONG width, XLONG height) {
  CBitmap* face = new CBitmap;
  if (face && face->CreateRGB(width, height, 24, 8, 8, 8, 16, 8, 0, 1)) return face;
  delete face;
  return nullptr;
}

bool Installed(CLList* modules, const char* name) {
  if (!modules) return false;
  for (modules->First(); modules->Exists(); modules->Next())
    if (xStrcmp(static_cast<const char*>(modules->Get()), name) == 0) return true;
  return false;
}

void FreeEntry(TGameEntry* entry) {
  if (!entry) return;
  // Only faces 0 and 1 are owned; faces 2 and 3 point at them, so freeing those too would free the
  // same picture twice.
  delete entry->faces[0];
  delete entry->faces[1];
  delete entry;
}

}  // namespace

CGamesList::~CGamesList() {
  RemoveAllTimers();
  Clear();
  delete menuPicture;
}

void CGamesList::Clear() {
  for (TGameEntry* e : entries) FreeEntry(e);
  entries.clear();
  current = nullptr;
  selected = 0;
}

XLONG CGamesList::LoadFaces(TGameEntry* entry, const char* file, XLONG width, XLONG height) {
  CBitmap sheet;
  if (!sheet.Load(file, 0)) return 0;
  // The file holds both faces side by side; a smaller one would be read past its edge.
  if (width < 1 || height < 1 || sheet.width < 2 * width || sheet.height < height)
    return xErrorTxt("CGamesList::Load: The button picture is smaller than its two faces");
  CBitmap* left = NewFace(width, height);
  CBitmap* right = NewFace(width, height);
  if (!left || !right) {
    delete left;
    delete right;
    return xErrorTxt("CGamesList::Load: Out of memory");
  }
  left->Blt(&sheet, 0, 0, 0, 0, width, height, 0, 0, 0);
  right->Blt(&sheet, width, 0, 0, 0, width, height, 0, 0, 0);
  if (CScreenBase* screen = glb->activeScreen) {
    screen->MakeScreenBitmap(left, 1);
    screen->MakeScreenBitmap(right, 1);
  }
  entry->faces[0] = left;
  entry->faces[1] = right;
  entry->faces[2] = right;
  entry->faces[3] = left;
  return 1;
}

TGameEntry* CGamesList::ReadEntry(CKCBL& doc, CLList* installed) {
  TGameEntry* e = new TGameEntry{};
  if (!e) return nullptr;
  char iconFile[256] = "";
  XLONG width = 0, height = 0;
  // Each item must be present; the string limits 49 and 255 leave room for the terminator in the
  // 50- and 256-byte fields.
  const bool complete =
      doc.GetItem("module", KSTRING, 49, e->module, KEND) &&
      doc.GetItem("name", KSTRING, 49, e->name, KEND) && doc.GetItem("id", KLONG, &e->id, KEND) &&
      doc.GetItem("respath", KSTRING, 255, e->resPath, KEND) &&
      doc.GetItem("order", KLONG, &e->order, KEND) && doc.GetItem("mode", KLONG, &e->mode, KEND) &&
      doc.GetItem("iconbm", KSTRING, 255, iconFile, KEND) &&
      doc.GetItem("iconsize", KLONG, &width, KLONG, &height, KEND);
  if (!complete) {
    delete e;
    xErrorTxt("CGamesList::Load: A game of the games list misses an item");
    return nullptr;
  }
  // The list comes with updates: a game whose names would reach outside the installation is not
  // offered.
  const bool safe =
      xIsModuleName(e->module) && xCheckOutsidePath(e->resPath) && xCheckOutsidePath(iconFile);
  // An entry that is not offered is still kept, without faces, so FindById and GetNameById still
  // know it.
  e->available = safe && (xGetSkipValidation() || Installed(installed, e->name));
  if (!e->available) return e;
  // A non-zero mode on an offered game makes ReadEntry return null, and Load then clears the whole
  // list.
  if (e->mode != 0) {
    xErrorTxt("CGamesList::Load: An offered game is not of mode 0");
  } else if (LoadFaces(e, iconFile, width, height)) {
    return e;
  }
  FreeEntry(e);
  return nullptr;
}

void CGamesList::Insert(TGameEntry* entry) {
  auto at = entries.begin();
  for (; at != entries.end(); ++at)
    if (!(*at)->available || (entry->available && (*at)->order > entry->order)) break;
  if (!entry->available) at = entries.end();
  entries.insert(at, entry);
}

XLONG CGamesList::Load(const char* file, CLList* installedModules) {
  if (!installedModules && !xGetSkipValidation())
    return xErrorTxt("CGamesList::Load: No list of installed modules");
  CKCBL doc;
  if (!doc.Load(file)) return 0;
  // The old list is cleared only after the file has loaded, so a file that cannot be read leaves
  // the old list in place.
  Clear();
  doc.MainChunk();
  doc.RestartMode(1);
  for (XLONG more = doc.FirstItem(); more; more = doc.NextItem(0)) {
    // Only items of type 2 named "Game" (any case) are entered; every other item is skipped.
    if (doc.ItemType() != 2 || xStricmp(doc.GetString(0) ? doc.GetString(0) : "", "Game") != 0)
      continue;
    if (!doc.EnterChunk()) return xErrorTxt("CGamesList::Load: Unable to enter a game");
    TGameEntry* entry = ReadEntry(doc, installedModules);
    doc.ExitChunk();
    // One bad game empties the list, so a partial list is never kept.
    if (!entry) {
      Clear();
      return 0;
    }
    Insert(entry);
  }
  UpdatePaging();
  return 1;
}

const char* CGamesList::GetNameById(XLONG id) {
  TGameEntry* e = FindById(id);
  return e ? e->name : nullptr;
}

TGameEntry* CGamesList::FindById(XLONG id) {
  for (TGameEntry* e : entries)
    if (e->id == id) return e;
  return nullptr;
}

const char* CGamesList::GetModule(XLONG id) {
  // Id 0 means the current entry, which Select only ever sets to an offered one.
  if (id == 0) return current ? current->module : nullptr;
  TGameEntry* e = FindById(id);
  return e && e->available ? e->module : nullptr;
}

const char* CGamesList::GetResPath() { return current ? current->resPath : nullptr; }

void CGamesList::Select(XLONG position) {
  if (position < 1 || position > CountAvailable()) return;
  // Offered entries come first, so offered position n is index n-1 of entries.
  current = entries[static_cast<size_t>(position - 1)];
  selected = position;
}

XLONG CGamesList::CountAvailable() const {
  XLONG n = 0;
  for (const TGameEntry* e : entries) n += e->available ? 1 : 0;
  return n;
}

void CGamesList::UpdatePaging() {
  pageBack = firstVisible > 1;
  // With 6 offered games, 4 buttons and first visible 3: 3+4-1 = 6 is not below 6, so there is no
  // forward paging.
  pageForward = firstVisible + visibleButtons - 1 < CountAvailable();
}

XLONG CGamesList::InitMenu(XLONG visible, CResData* res, CDialog* window) {
  visibleButtons = visible;
  lobby = window;
  if (!res || !res->EnterDataChunk()) return xErrorTxt("Couldn't find datachunk in res script");
  XLONG mode = 0;
  bool ok = ReadDataLong(res, "MENU_MODE", &mode);
  if (!ok) xErrorTxt("Couldn't get menumode");
  if (ok && mode == 1) {
    res->FirstItem();
    ok = res->FindItem("MENU_DATA");
    // MENU_DATA holds 7 longs, in the order of menuData.
    for (XLONG i = 0; ok && i < 7; i++) ok = res->GetLong(i, &menuData[i]);
    // A row height below 1 would give a menu picture of no size.
    ok = ok && menuData[6] > 0 && menuData[4] > menuData[2];
    if (!ok) xErrorTxt("Couldn't get menudata");
  }
  res->ExitDataChunk();
  if (!ok) return 0;
  menuMode = mode;
  if (menuMode == 1) {
    const XLONG rowHeight = menuData[6];
    delete menuPicture;
    // The picture is one row taller than the visible buttons, so the row coming in and the row
    // going out both fit during the slide.
    menuPicture = NewFace(menuData[4] - menuData[2], (visibleButtons + 1) * rowHeight);
    if (!menuPicture) return xErrorTxt("Couldn't create the games menu picture");
    if (CScreenBase* screen = glb->activeScreen) screen->MakeScreenBitmap(menuPicture, 1);
    // positions[p] is p hundredths of a row height, rounded down: with a row of 50, positions[58]
    // = 29.
    for (XLONG i = 0; i < 100; i++) positions[i] = static_cast<XLONG>(i * rowHeight * 0.01);
  }
  UpdatePaging();
  return 1;
}

void CGamesList::ShowButtons() {
  if (!lobby) return;
  for (XLONG i = 0; i < visibleButtons; i++) {
    CControlBase* button = lobby->GetCtrl(FIRST_BUTTON + i);
    const XLONG index = firstVisible - 1 + i;
    // Buttons past the end keep their old faces; entries that are not offered have no faces and
    // are skipped as well.
    if (!button || index < 0 || index >= static_cast<XLONG>(entries.size())) continue;
    TGameEntry* e = entries[static_cast<size_t>(index)];
    if (!e->faces[0]) continue;
    button->SetBitmap(e->faces[0], e->faces[1], e->faces[2], e->faces[3]);
    button->Validate();
  }
  const XLONG paging[2][2] = {{PAGE_BACK, pageBack}, {PAGE_FORWARD, pageForward}};
  for (const auto& p : paging)
    if (CControlBase* button = lobby->GetCtrl(p[0])) button->SetState(p[1] ? CS_NORMAL : CS_HIDDEN);
}

void CGamesList::SetButtonsVisible(bool visible) {
  if (!lobby) return;
  for (XLONG i = 0; i < visibleButtons && i < 8; i++) {
    CControlBase* button = lobby->GetCtrl(FIRST_BUTTON + i);
    if (!button) continue;
    if (visible) {
      button->SetState(buttonStates[i]);
    } else {
      // The state is saved before hiding, so a hidden button comes back hidden; a disabled one
      // comes back normal.
      buttonStates[i] = button->GetState() == CS_HIDDEN ? CS_HIDDEN : CS_NORMAL;
      button->SetState(CS_HIDDEN);
    }
  }
  if (!visible)
    for (XLONG id : {PAGE_BACK, PAGE_FORWARD})
      if (CControlBase* button = lobby->GetCtrl(id)) button->SetState(CS_HIDDEN);
}

void CGamesList::StartPage(XLONG forward) {
  done = 1;
  const XLONG available = CountAvailable();
  // Forward needs an offered game past the last visible one: with 6 offered and 4 buttons,
  // firstVisible may be at most 3.
  const bool possible = forward ? firstVisible <= available - visibleButtons : firstVisible >= 2;
  if (!possible) {
    UpdatePaging();
    return;
  }
  // In mode 2, or without a picture, the page turns at once and done stays 1.
  if (menuMode != 1 || !menuPicture) {
    firstVisible += forward ? 1 : -1;
    UpdatePaging();
    return;
  }
  SetButtonsVisible(false);
  const XLONG rowHeight = menuData[6];
  const TRGBA grey(127, 127, 127);
  for (XLONG y = 0; y < menuPicture->height; y++)
    for (XLONG x = 0; x < menuPicture->width; x++) menuPicture->PutPixel(x, y, &grey);
  for (XLONG i = 0; i <= visibleButtons; i++) {
    // visibleButtons+1 rows are drawn, one rowHeight apart and 1 pixel down. Forward starts at the
    // old top row; back starts one row above it.
    const XLONG index = firstVisible - 2 + i + (forward ? 1 : 0);
    if (index < 0 || index >= static_cast<XLONG>(entries.size())) continue;
    CBitmap* face = entries[static_cast<size_t>(index)]->faces[0];
    if (face)
      menuPicture->Blt(face, 0, 0, 0, rowHeight * i + 1, face->width, face->height, 0, 0, 0);
  }
  // Forward moves the picture up from the menu's y by nearly a row (positions[99]); back moves it
  // down from one row above y to nearly y.
  if (forward) {
    start = menuData[1];
    direction = -1;
    firstVisible++;
  } else {
    start = menuData[1] - rowHeight;
    direction = 1;
    firstVisible--;
  }
  offset = start;
  step = 0;
  ticked = 0;
  done = 0;
  AddTimer(kSlideInterval);
}

// Only raises a flag; the step itself is taken in Animate, from the frame loop.
void CGamesList::TimerHandler(XULONG) { ticked = 1; }

void CGamesList::Animate() {
  if (menuMode != 1 || done || !ticked) return;
  ticked = 0;
  // With start 100, a row of 40 and a forward slide at step 9: EASE 42, positions[42] = 16, offset
  // 84.
  offset = start + direction * positions[EASE[step]];
  if (++step >= EASE_STEPS) {
    RemoveTimer(kSlideInterval);
    done = 1;
  }
}

void CGamesList::DrawMenu() {
  CScreenBase* screen = glb->activeScreen;
  if (menuMode != 1 || !menuPicture || !screen) return;
  screen->PushClip();
  screen->SetClip(menuData[2], menuData[3], menuData[4], menuData[5]);
  // offset-1 cancels the 1-pixel shift at which each row was drawn into the picture.
  screen->DrawBitmapScreen(menuPicture, 0, 0, menuData[0], offset - 1, menuPicture->width,
                           menuPicture->height, 0, 0);
  screen->PopClip();
}

void CGamesList::EndPage() {
  done = 1;
  UpdatePaging();
  if (menuMode == 1) SetButtonsVisible(true);
  ShowButtons();
}
