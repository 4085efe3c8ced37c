// The table selection window's set-up and end: the game's settings and layout from its script,
// the list, the request object and the option panel.
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "corvex/core/error.h"
#include "corvex/gfx/bitmap.h"
#include "corvex/gui/dialog.h"
#include "corvex/gui/resdata.h"
#include "corvex/sound/sound.h"
#include "std/main/chatclient.h"
#include "std/main/dialogtext.h"
#include "std/main/options.h"
#include "std/main/resvalues.h"
#include "std/main/tablewindow.h"

namespace {

constexpr XLONG kGameName = 10000;
constexpr XLONG kPanelScript = 11000;
constexpr XLONG kChannel = 11003;
// These are read as numbers through StringNumber; kTableType becomes baseTableId.
constexpr XLONG kTables = 20001;
constexpr XLONG kSeats = 20002;
constexpr XLONG kRemovalTime = 20003;
constexpr XLONG kRequestTime = 20004;
constexpr XLONG kTableType = 20005;
constexpr XLONG kPanelWindow = 4200;
// The option panel is placed against the right edge of a screen this wide.
constexpr XLONG kScreenWidth = 800;

// Resource string `id` read as a number (32-bit, "12abc" reads 12); 0 with `missing` recorded.
XLONG StringNumber(CResData* res, XLONG id, XLONG* value, const char* missing) {
  const char* text = res->GetResString(id);
  if (!text) return xErrorTxt(missing);
  // errno is cleared so an earlier failure is not taken for an overflow here.
  errno = 0;
  char* end = nullptr;
  // strtoll reads into 64 bits, so values beyond 32 bits are caught by the range check below
  // instead of wrapping. Leading spaces and a sign are accepted, and trailing text is ignored.
  const long long n = strtoll(text, &end, 10);
  // No digits at all, as in "abc" or "", also counts as missing.
  if (end == text || errno || n < INT32_MIN || n > INT32_MAX) return xErrorTxt(missing);
  *value = static_cast<XLONG>(n);
  return 1;
}

}  // namespace

// Exit copes with any half-built state, since every pointer it frees is either nulled or still at
// its default.
CTableWindow::~CTableWindow() { Exit(); }

XLONG CTableWindow::Init(const TStart& s) {
  // A second Init first tears down everything the first one built.
  Exit();
  start = s;
  balance = s.balance;
  res = new CResData;
  if (!res || !s.resPath || !res->Load(s.resPath)) {
    Exit();
    return xErrorTxt("Couldn't load the table window's resource script");
  }
  window = NewDialog(res, WINDOW, OnWindow, this);
  XLONG ok = window != nullptr;
  // Each step runs only if all before it succeeded; xErrorTxt records the reason and yields 0,
  // which stops the chain.
  ok = ok && ReadSettings() && ReadLayout() && ReadBitmaps();
  if (ok && !window->GetCtrl(USERS)) ok = xErrorTxt("Couldn't get users control");
  const char* chatChannel = ok ? res->GetResString(kChannel) : nullptr;
  if (ok && !chatChannel) ok = xErrorTxt("Couldn't get chat channel name");
  // The channel name is truncated to 63 characters, as gameName is.
  if (ok) snprintf(channel, sizeof(channel), "%s", chatChannel);
  if (ok && s.chat) s.chat->SendLine("/users", 1);
  if (ok) {
    CTableList::TSettings t;
    t.tables = tables;
    t.tablesPerRoom = tablesPerRoom;
    t.seats = seats;
    t.gameName = gameName;
    t.requestTime = requestTime;
    t.removalTime = removalTime;
    t.baseTableId = baseTableId;
    t.lobbyNode = s.lobbyNode;
    t.log = s.log;
    if (!list.Init(t)) ok = xErrorTxt("Couldn't init listener");
  }
  // Only MAX_ROOM_TABLES (10) table controls and pictures exist, so a script asking for more per
  // room is refused; ReadLayout has already read tablesPerRoom.
  if (ok && (tablesPerRoom > MAX_ROOM_TABLES || !window->GetCtrl(FIRST_TABLE)))
    ok = xErrorTxt("Couldn't init room");
  if (ok && !request.Init(baseTableId, s.lobbyNode)) ok = xErrorTxt("Couldn't init creator");
  // If the panel fails, panelRes and options are left set and are freed by the Exit below.
  ok = ok && OpenPanel();
  if (!ok) {
    Exit();
    return 0;
  }
  CopyControlText(window, NAME, s.displayName ? s.displayName : "");
  ShowBalance();
  // Back from a table the player finds its room, and himself among the game's players at once.
  room = 1;
  // Example: baseTableId 1000, 6 tables per room, lastTable 1013 gives (13 - 1) / 6 + 1 = room 3.
  // A lastTable at or below the base, or past the last table, keeps room 1, and the tablesPerRoom
  // check keeps the division defined.
  if (s.lastTable > baseTableId && tables > 0 && tablesPerRoom > 0 &&
      s.lastTable - baseTableId <= static_cast<XULONG>(tables))
    room = static_cast<XLONG>(s.lastTable - baseTableId - 1) / tablesPerRoom + 1;
  // Players are taken before ShowRoom so its status line counts them.
  TakePlayers();
  ShowRoom();
  DrawPlayers();
  // Exit's RemoveAllTimers stops both timers.
  AddTimer(1000);
  AddTimer(3000);
  return 1;
}

XLONG CTableWindow::ReadSettings() {
  const char* name = res->GetResString(kGameName);
  if (!name || !*name) return xErrorTxt("Couldn't get game name");
  snprintf(gameName, sizeof(gameName), "%s", name);
  XLONG type = 0;
  // The first missing value stops the rest, and its message is the one recorded.
  if (!StringNumber(res, kTables, &tables, "Couldn't get number of tables") ||
      !StringNumber(res, kSeats, &seats, "Couldn't get number of seats per table") ||
      !StringNumber(res, kRequestTime, &requestTime, "Couldn't get request time for tables") ||
      !StringNumber(res, kRemovalTime, &removalTime, "Couldn't get removal time for tables") ||
      !StringNumber(res, kTableType, &type, "Couldn't get tabletype"))
    return 0;
  // The table type serves as the numbering base: table n's id is baseTableId + n, which is how
  // Init reads lastTable.
  baseTableId = static_cast<XULONG>(type);
  return 1;
}

XLONG CTableWindow::ReadLayout() {
  // A failure here happens before entering the chunk, so no exit is owed.
  if (!res->EnterDataChunk()) return xErrorTxt("Couldn't find datachunk in res script");
  const char* missing = nullptr;
  // Values are read in order and reading stops at the first failure, whose message is kept.
  if (!ReadDataLongs(res, "TABLESPERROOM", &tablesPerRoom, 1))
    missing = "Number of tables per room not set";
  else if (seats < 1 || seats > TTableEntry::MAX_SEATS ||
           !ReadDataLongs(res, "SEAT_COORDS", seatCoords, 2 * seats))
    missing = "Couldn't get seat coords";
  else if (!ReadDataLongs(res, "DIGIT_SIZE", digitSize, 2) ||
           !ReadDataLongs(res, "DIGIT_OFFSET", digitOffset, 2) ||
           !ReadDataLongs(res, "TABLENUM_POS", tableNumberPos, 2))
    missing = "Couldn't get table num pos";
  else if (!ReadDataLongs(res, "JOINICON_POS", joinIcon, 4))
    missing = "Couldn't get join icon pos";
  else if (!ReadDataLongs(res, "LOCKEDICON_POS", lockedIcon, 4))
    missing = "Couldn't get lock icon pos";
  else if (!ReadDataLongs(res, "PRIVATEICON_POS", privateIcon, 4))
    missing = "Couldn't priv icon pos";
  else if (!ReadDataLongs(res, "PLAYERICONS_WIDTH", &icons[0], 1) ||
           !ReadDataLongs(res, "SMALLPLAYERICONS_WIDTH", &smallIcon[0], 1))
    missing = "Couldn't find picture width";
  else if (!ReadDataLongs(res, "PLAYERICONS_HEIGHT", &icons[1], 1) ||
           !ReadDataLongs(res, "SMALLPLAYERICONS_HEIGHT", &smallIcon[1], 1))
    missing = "Couldn't find picture height";
  else if (!ReadDataLongs(res, "PLAYERICONS_MALE", &icons[2], 1))
    missing = "Couldn't find picture number of male pictures";
  else if (!ReadDataLongs(res, "PLAYERICONS_FEMALE", &icons[3], 1))
    missing = "Couldn't find picture number of female pictures";
  else if (!ReadDataLongs(res, "PLAYERICONS_OTHER", &icons[4], 1))
    missing = "Couldn't find picture number of other picture";
  else if (!ReadDataLongs(res, "PLAYERLISTCOL", listColour, 3))
    missing = "Couldn't get player list color";
  else if (!ReadDataLongs(res, "PLAYERLISTOFFSETS", listOffsets, 4))
    missing = "Couldn't get player list offsets";
  // The chunk is left even after a failure; an exit failure is reported only when nothing failed
  // before it.
  if (!res->ExitDataChunk() && !missing) missing = "Couldn't exit data chunk";
  if (missing) return xErrorTxt(missing);
  return 1;
}

XLONG CTableWindow::ReadBitmaps() {
  // smallFont is optional: FitText receives it even when null, and the check below leaves it out.
  font = res->GetFont("mainFont");
  smallFont = res->GetFont("small");
  // Names that do not fit end in dots rather than reading as shorter ones.
  for (XLONG slot = 0; slot < MAX_ROOM_TABLES; slot++)
    if (CControlBase* names = window->GetCtrl(FIRST_PLAYERS + slot)) names->FitText(smallFont);
  if (CControlBase* own = window->GetCtrl(NAME)) own->FitText(smallFont);
  tableBm = res->GetBm("tableBm");
  digitsBm = res->GetBm("roomDigitsBm");
  digitBm = res->GetBm("roomDigitBm");
  startingBm = res->GetBm("startingIconBm");
  lockedBm = res->GetBm("lockedIconBm");
  privateBm = res->GetBm("privateIconBm");
  smallIconsBm = res->GetBm("smallIconsBm");
  separatorBm = res->GetBm("playerSepBm");
  emptySeatBm = res->GetBm("NULL");
  // Every listed bitmap and the main font are required; any one missing fails with the same
  // message.
  if (!font || !tableBm || !digitsBm || !digitBm || !startingBm || !lockedBm || !privateBm ||
      !smallIconsBm || !separatorBm || !emptySeatBm)
    return xErrorTxt("Couldn't init room");
  return 1;
}

XLONG CTableWindow::OpenPanel() {
  const char* script = res->GetResString(kPanelScript);
  panelRes = new CResData;
  options = new COptions;
  if (!script || !panelRes || !options || !panelRes->Load(script))
    return xErrorTxt("Couldn't load panel resdata");
  if (!panelRes->EnterDataChunk()) return xErrorTxt("Couldn't find datachunk in res script");
  // The chunk is left before found is checked, so panelRes ends outside it either way.
  const XLONG found = ReadDataLongs(panelRes, "PANELRIGHTUPY", &panelRightUpY, 1);
  panelRes->ExitDataChunk();
  if (!found) return xErrorTxt("Couldn't load panel resdata");
  // The table window's options live with the player's: user "Zunk", module "JoinTable".
  if (!options->Load(panelRes, "JoinTable", "Zunk") ||
      !options->ShowDialog(kPanelWindow, 0, 0, OnPanel, 0, this))
    return 0;
  if (CDialog* panel = options->GetDialog()) {
    XLONG w = 0, h = 0;
    panel->GetSize(w, h);
    // The panel is right-aligned: a 200-pixel panel goes to x 600, at the script's PANELRIGHTUPY
    // height.
    panel->SetPos(kScreenWidth - w, panelRightUpY);
  }
  // A tune is opened only when both sound and music were given; ApplyMusic then plays or pauses
  // whatever tune is open.
  if (start.sound && start.music) start.sound->MIDI_OpenTune(start.music, 0);
  ApplyMusic();
  return 1;
}

CDialog* CTableWindow::Panel() { return options ? options->GetDialog() : nullptr; }

void CTableWindow::ApplyMusic() {
  if (!options) return;
  XLONG music = 1, fx = 1;
  // An option that cannot be read counts as on.
  if (!options->GetBool(COptions::OPTION_MUSIC, &music)) music = 1;
  if (!options->GetBool(COptions::OPTION_SOUNDFX, &fx)) fx = 1;
  // effects keeps the sound-effects choice, while the music setting takes effect at once.
  effects = fx;
  if (start.sound) start.sound->MIDI_PlayOrPause(music);
}

void CTableWindow::OnPanel(XLONG msg, XLONG, XLONG control, XLONG, void* data) {
  CTableWindow* self = static_cast<CTableWindow*>(data);
  // Only released clicks on the music or sound-effects controls matter; ApplyDialog writes the
  // panel's choices into options before ApplyMusic reads them.
  if (msg != GUIMSG_RELEASED || !self->options) return;
  if (control != COptions::OPTION_MUSIC && control != COptions::OPTION_SOUNDFX) return;
  self->options->ApplyDialog();
  self->ApplyMusic();
}

void CTableWindow::ClosePanel() {
  if (!options) return;
  // The dialog is applied before saving so the panel's last choices are written.
  options->ApplyDialog();
  options->Save();
  options->Exit();
}

void CTableWindow::Exit() {
  // Timers are removed first so no tick runs while the rest is torn down.
  RemoveAllTimers();
  list.Exit();
  request.Exit();
  ClosePanel();
  delete options;
  options = nullptr;
  delete dialog;
  dialog = nullptr;
  delete waitWindow;
  waitWindow = nullptr;
  delete window;
  window = nullptr;
  // The pictures are freed after the window that shows them.
  for (CBitmap*& b : tablePictures) {
    delete b;
    b = nullptr;
  }
  delete digitsPicture;
  digitsPicture = nullptr;
  delete playersPicture;
  playersPicture = nullptr;
  delete panelRes;
  panelRes = nullptr;
  delete res;
  res = nullptr;
  // The fonts came from res and are only forgotten, not freed.
  font = nullptr;
  smallFont = nullptr;
  // state and players are reset, so after Exit the getters read a browsing window with no players.
  state = BROWSING;
  players.clear();
}
