// lobbyart PICTURE OUT.bmp: draws one picture of the casino client's lobby as a 24-bit BMP.
//   start       the start picture, 800 x 600, shown while the client checks its installation
//   lobby       the lobby background, 800 x 600, behind windows 2000 and 2002
//   arrow, hand, wait   the three cursors, 32 x 32, hot spot top left, black (0, 0, 0) clear
//   icon        the window icon, 32 x 32, black clear
//   launcher    the launcher's background, 640 x 480, behind its main window (lc_main.xrs)
//   players     the player-icon sheet: rows of male, female and other icons with one-pixel gaps
//   tables      the table selection window's sheet: a table, the room number's plate and digits,
//               the status icons, the empty seat, the player list's separator and the small
//               player icons (laid out as "players", 24 x 24)
//   slottables  the same sheet for the slots: a row of four machines in place of the table
//   pokertables the same for video poker: a row of four video-poker machines
//   wheeltables the same for roulette: a wheel table, the wheel beside its betting layout
//   twentyone, drawpoker, reels, wheel   a game button: its normal and its lit face side by side
// data/xrs/mc_main.xrs (positions, icon sizes and counts), data/tables/tables.xrs.in (the tables
// sheet's rectangles) and data/games.txt (face size) follow the sizes here; they change together.
#include <cstring>
#include <functional>
#include <map>

#include "artcanvas.h"

namespace {

const std::string kFonts = CORVEX_FONT_DIR;
const std::string kSans = kFonts + "/DejaVuSans.ttf";
const std::string kBold = kFonts + "/DejaVuSans-Bold.ttf";

constexpr XLONG kScreenW = 800, kScreenH = 600;
constexpr XLONG kCursor = 32;
// The player icons: PLAYERICONS_WIDTH, _HEIGHT, _MALE, _FEMALE and _OTHER of mc_main.xrs.
constexpr XLONG kIcon = 64, kMale = 6, kFemale = 6, kOther = 4;
// A game button face: "iconsize" of games.txt.
constexpr XLONG kFaceW = 260, kFaceH = 64;

const TRGBA kClear(0, 0, 0);
const TRGBA kGold(222, 184, 84);
const TRGBA kPaleGold(250, 226, 150);
const TRGBA kCream(246, 238, 214);
const TRGBA kInk(16, 16, 20);
const TRGBA kRed(196, 24, 36);
const TRGBA kWhite(255, 255, 255);
const TRGBA kFeltCentre(34, 118, 64);
const TRGBA kFeltEdge(6, 40, 22);
const TRGBA kWoodTop(92, 48, 24);
const TRGBA kWoodBottom(44, 20, 10);

const char* const kTitle = "ORLA CASINO";

// A playing card standing at (x, y), w x h, with its suit in the middle.
void Card(CArtCanvas& c, double x, double y, double w, double h, int suit) {
  c.RoundRect(x + 2, y + 3, w, h, w / 9, xShadeColor(kFeltEdge, 0.6));
  c.RoundRect(x, y, w, h, w / 9, TRGBA(120, 120, 120));
  c.RoundRect(x + 1, y + 1, w - 2, h - 2, w / 9 - 1, kCream);
  c.Suit(suit, x + w / 2, y + h / 2, h * 0.42, suit == 1 || suit == 2 ? kRed : kInk);
}

void Felt(CArtCanvas& c, double cx, double cy) {
  c.RadialGradient(cx, cy, 560, kFeltCentre, kFeltEdge);
}

void DrawStart(CArtCanvas& c) {
  Felt(c, 400, 260);
  c.RoundFrame(20, 20, 760, 560, 18, 3, kGold);
  c.RoundFrame(30, 30, 740, 540, 12, 1, xShadeColor(kGold, 0.8));
  for (int s = 0; s < 4; s++) Card(c, 190 + s * 110, 110, 90, 126, s);
  CArtFont title(kBold, 64), sub(kSans, 22);
  title.Centred(c, 400, 290, kTitle, kGold, kInk);
  sub.Centred(c, 400, 380, "Blackjack  -  Video Poker  -  Slots  -  Roulette", kCream, kInk);
  c.Fill(250, 430, 300, 1, xShadeColor(kGold, 0.7));
}

// The launcher's screen: the title and four cards above, a panel below where the main window's
// buttons stand (window 110 of lc_main.xrs: 170, 200, 300 x 250).
void DrawLauncher(CArtCanvas& c) {
  Felt(c, 320, 200);
  c.RoundFrame(12, 12, 616, 456, 14, 3, kGold);
  for (int s = 0; s < 4; s++) Card(c, 176 + s * 76, 34, 60, 84, s);
  CArtFont title(kBold, 44);
  title.Centred(c, 320, 128, kTitle, kGold, kInk);
  c.RoundRect(163, 193, 314, 264, 14, xShadeColor(kFeltEdge, 0.5));
  c.RoundRect(160, 190, 314, 264, 14, TRGBA(12, 58, 32));
  c.RoundFrame(160, 190, 314, 264, 14, 2, kGold);
}

// A panel of the lobby: darker felt in a gold frame, with a heading.
void Panel(CArtCanvas& c, CArtFont& font, double x, double y, double w, double h,
           const char* heading) {
  c.RoundRect(x + 3, y + 4, w, h, 14, xShadeColor(kFeltEdge, 0.5));
  c.RoundRect(x, y, w, h, 14, TRGBA(12, 58, 32));
  c.RoundFrame(x, y, w, h, 14, 2, kGold);
  if (heading)
    font.Draw(c, static_cast<XLONG>(x) + 20, static_cast<XLONG>(y) + 8, heading, kPaleGold);
}

void DrawLobby(CArtCanvas& c) {
  Felt(c, 400, 300);
  // Header: the title, and the plaque behind the player's name and balance (controls 225, 226).
  c.VGradient(0, 0, kScreenW, 70, kWoodTop, kWoodBottom);
  c.Fill(0, 70, kScreenW, 2, kGold);
  CArtFont title(kBold, 34), heading(kBold, 16);
  title.Draw(c, 41, 15, kTitle, kInk);
  title.Draw(c, 40, 14, kTitle, kGold);
  c.RoundRect(548, 8, 236, 56, 10, TRGBA(28, 12, 6));
  c.RoundFrame(548, 8, 236, 56, 10, 1, kGold);
  // The games column (buttons 220-224 at x 60 from y 128, 76 apart; paging 240 and 241).
  Panel(c, heading, 40, 96, 340, 428, "GAMES");
  // The lobby's own buttons (201-203).
  Panel(c, heading, 540, 96, 240, 280, "LOBBY");
  for (int s = 0; s < 4; s++) c.Suit(s, 585 + s * 50, 450, 40, xShadeColor(kGold, 0.85));
  // The ticker's band (control 227).
  c.RoundRect(20, 530, 760, 24, 6, TRGBA(8, 20, 12));
  c.RoundFrame(20, 530, 760, 24, 6, 1, xShadeColor(kGold, 0.8));
  // The bar of window 2002.
  c.Fill(0, 560, kScreenW, 2, kGold);
  c.VGradient(0, 562, kScreenW, 38, kWoodTop, kWoodBottom);
}

// Cursors: outline in ink, body in `fill`.
void DrawArrow(CArtCanvas& c) {
  c.Polygon({{0, 0}, {0, 22}, {5.5, 17}, {9.5, 26}, {13.5, 24.5}, {9.5, 16}, {16.5, 16}}, kInk);
  c.Polygon(
      {{1.5, 3.5}, {1.5, 18.5}, {6, 14.5}, {10.2, 23.5}, {11.6, 22.8}, {7.5, 14.2}, {12.8, 14.2}},
      kWhite);
}

void DrawHand(CArtCanvas& c) {
  // A hand pointing up and to the left, three fingers curled: the finger's tip is the hot spot.
  const TPointF curled[3] = {{24, 11}, {27.5, 15.5}, {27.5, 21}};
  c.Line(2.5, 2.5, 13, 13, 8, kInk);
  c.Disc(18, 18, 10, kInk);
  c.Line(12, 22, 7, 27, 7, kInk);
  for (const TPointF& f : curled) c.Disc(f.x, f.y, 4.6, kInk);
  c.Line(2.5, 2.5, 13, 13, 5.2, kWhite);
  c.Disc(18, 18, 8.6, kWhite);
  c.Line(12, 22, 7.5, 26.5, 4.2, kWhite);
  for (const TPointF& f : curled) c.Disc(f.x, f.y, 3.2, kWhite);
}

void DrawWait(CArtCanvas& c) {
  const TRGBA glass(190, 220, 240), sand(226, 180, 80);
  c.RoundRect(5, 1, 22, 4, 1.5, kGold);
  c.RoundRect(5, 27, 22, 4, 1.5, kGold);
  c.Polygon({{7, 5}, {25, 5}, {17.2, 16}, {25, 27}, {7, 27}, {14.8, 16}}, kInk);
  c.Polygon({{9, 6.5}, {23, 6.5}, {16, 15.6}}, glass);
  c.Polygon({{16, 16.4}, {23, 25.5}, {9, 25.5}}, glass);
  c.Polygon({{12, 10.5}, {20, 10.5}, {16, 15.5}}, sand);
  c.Polygon({{16, 19}, {21, 25.5}, {11, 25.5}}, sand);
}

// A red chip with white edge marks and a spade.
void DrawIcon(CArtCanvas& c) {
  c.Disc(16, 16, 15.5, kInk);
  c.Disc(16, 16, 14.5, kRed);
  for (int k = 0; k < 8; k++) {
    const double a = k * M_PI / 4;
    c.Line(16 + 11.5 * std::cos(a), 16 + 11.5 * std::sin(a), 16 + 14 * std::cos(a),
           16 + 14 * std::sin(a), 3, kCream);
  }
  c.Disc(16, 16, 9.5, kCream);
  c.Suit(0, 16, 16, 13, kInk);
}

// One player icon with its top-left corner at (x, y): a head and shoulders for the male and
// female rows, a symbol for the others. `k` varies hair, skin and colours along the row.
void PlayerIcon(CArtCanvas& c, XLONG x, XLONG y, int row, int k) {
  const TRGBA backs[6] = {TRGBA(90, 140, 200),  TRGBA(120, 180, 120), TRGBA(210, 170, 90),
                          TRGBA(170, 110, 170), TRGBA(90, 170, 170),  TRGBA(200, 120, 110)};
  const TRGBA skins[4] = {TRGBA(246, 214, 184), TRGBA(226, 180, 140), TRGBA(176, 122, 84),
                          TRGBA(120, 80, 52)};
  const TRGBA hairs[4] = {TRGBA(40, 28, 20), TRGBA(120, 70, 30), TRGBA(220, 190, 110),
                          TRGBA(90, 90, 96)};
  const TRGBA shirts[3] = {TRGBA(40, 60, 120), TRGBA(150, 30, 40), TRGBA(40, 100, 60)};
  c.VGradient(x, y, kIcon, kIcon, xShadeColor(backs[(k + row * 2) % 6], 1.15),
              xShadeColor(backs[(k + row * 2) % 6], 0.75));
  const double cx = x + kIcon / 2.0, top = y;
  const TRGBA skin = skins[k % 4], hair = hairs[(k + row) % 4], shirt = shirts[(k + row) % 3];
  if (row == 2) {
    switch (k) {
      case 0:  // a die
        c.RoundRect(x + 12, y + 12, 40, 40, 7, kInk);
        c.RoundRect(x + 13, y + 13, 38, 38, 6, kCream);
        for (int p : {0, 2, 4, 6, 8})
          c.Disc(x + 20 + 12 * (p % 3), y + 20 + 12 * (p / 3), 3.5, kInk);
        break;
      case 1:  // a black cat
        c.Polygon({{cx - 18, top + 14}, {cx - 4, top + 24}, {cx - 16, top + 32}}, kInk);
        c.Polygon({{cx + 18, top + 14}, {cx + 4, top + 24}, {cx + 16, top + 32}}, kInk);
        c.Ellipse(cx, y + 38, 18, 16, kInk);
        c.Ellipse(cx - 7, y + 35, 3.5, 4.5, TRGBA(230, 210, 60));
        c.Ellipse(cx + 7, y + 35, 3.5, 4.5, TRGBA(230, 210, 60));
        break;
      case 2: {  // a star
        std::vector<TPointF> star;
        for (int i = 0; i < 10; i++) {
          const double a = -M_PI / 2 + i * M_PI / 5, r = i % 2 ? 10 : 24;
          star.push_back({cx + r * std::cos(a), y + 34 + r * std::sin(a)});
        }
        c.Polygon(star, kPaleGold);
        break;
      }
      default:  // a four-leaf clover
        for (int i = 0; i < 4; i++)
          c.Disc(cx + 9 * std::cos(i * M_PI / 2), y + 28 + 9 * std::sin(i * M_PI / 2), 9,
                 TRGBA(40, 130, 60));
        c.Line(cx, y + 30, cx + 8, y + 54, 3, TRGBA(40, 110, 50));
        break;
    }
    return;
  }
  if (row == 1) c.Ellipse(cx, y + 34, 19, 22, hair);  // long hair behind the head
  c.Ellipse(cx, y + 66, 26, 18, shirt);
  c.Disc(cx, y + 30, 14, skin);
  if (row == 0) {
    c.Ellipse(cx, y + 19, 14, 7, hair);
    if (k % 3 == 1) c.Ellipse(cx, y + 40, 9, 5, hair);  // a beard
  } else {
    c.Ellipse(cx, y + 20, 15, 8, hair);
    c.Disc(cx, y + 37, 2.2, TRGBA(200, 40, 60));
  }
  c.Disc(cx - 5, y + 29, 1.8, kInk);
  c.Disc(cx + 5, y + 29, 1.8, kInk);
  if (k % 3 == 2) {  // glasses
    c.Ring(cx - 5, y + 29, 3.6, 4.6, kInk);
    c.Ring(cx + 5, y + 29, 3.6, 4.6, kInk);
  }
}

void DrawPlayers(CArtCanvas& c) {
  c.Fill(0, 0, c.Width(), c.Height(), TRGBA(40, 40, 44));
  const XLONG counts[3] = {kMale, kFemale, kOther};
  for (int row = 0; row < 3; row++)
    for (int k = 0; k < counts[row]; k++) {
      c.Clip((kIcon + 1) * k + 1, (kIcon + 1) * row + 1, kIcon, kIcon);
      PlayerIcon(c, (kIcon + 1) * k + 1, (kIcon + 1) * row + 1, row, k);
    }
  c.NoClip();
}

// The emblem of each game in the square at the face's left end.
void Emblem(CArtCanvas& c, const std::string& game, double x, double y) {
  if (game == "twentyone") {
    Card(c, x + 4, y + 8, 30, 42, 0);
    Card(c, x + 18, y + 14, 30, 42, 1);
  } else if (game == "drawpoker") {
    for (int i = 0; i < 3; i++) Card(c, x + 2 + 12 * i, y + 8 + 3 * (i % 2), 28, 40, 3 - i);
  } else if (game == "reels") {
    c.RoundRect(x + 4, y + 10, 44, 44, 6, kInk);
    c.RoundRect(x + 6, y + 12, 40, 40, 5, kCream);
    CArtFont seven(kBold, 34);
    seven.Centred(c, static_cast<XLONG>(x + 26), static_cast<XLONG>(y + 13), "7", kRed, kRed);
  } else {
    const double cx = x + 27, cy = y + 32;
    for (int i = 0; i < 18; i++) {
      const double a0 = i * M_PI / 9, a1 = (i + 1) * M_PI / 9;
      c.Polygon({{cx, cy},
                 {cx + 24 * std::cos(a0), cy + 24 * std::sin(a0)},
                 {cx + 24 * std::cos(a1), cy + 24 * std::sin(a1)}},
                i == 0 ? TRGBA(20, 140, 60) : (i % 2 ? kRed : kInk));
    }
    c.Ring(cx, cy, 23, 25.5, kGold);
    c.Disc(cx, cy, 11, TRGBA(110, 60, 30));
    c.Disc(cx, cy, 4, kGold);
    c.Disc(cx + 15, cy - 9, 3, kWhite);
  }
}

void DrawGame(CArtCanvas& c, const std::string& game, const char* name, TRGBA colour) {
  c.Fill(0, 0, c.Width(), c.Height(), kClear);
  CArtFont font(kBold, 22);
  for (int lit = 0; lit < 2; lit++) {
    const double x = lit * kFaceW;
    const TRGBA base = xShadeColor(colour, lit ? 1.3 : 1.0);
    c.RoundRect(x, 0, kFaceW, kFaceH, 12, kInk);
    c.Shape(x + 1, 1, x + kFaceW - 1, kFaceH - 1, base, [&](double px, double py) {
      const double dx = std::max({x + 13 - px, px - (x + kFaceW - 13), 0.0});
      const double dy = std::max({13 - py, py - (kFaceH - 13), 0.0});
      return dx * dx + dy * dy <= 12 * 12;
    });
    c.RoundRect(x + 4, 4, kFaceW - 8, kFaceH / 2 - 4, 9, xShadeColor(base, 1.12));
    c.RoundFrame(x + 1, 1, kFaceW - 2, kFaceH - 2, 11, lit ? 3 : 2, lit ? kPaleGold : kGold);
    Emblem(c, game, x + 8, 0);
    font.Draw(c, static_cast<XLONG>(x) + 77, (kFaceH - 26) / 2 + 1, name, kInk);
    font.Draw(c, static_cast<XLONG>(x) + 76, (kFaceH - 26) / 2, name, lit ? kPaleGold : kWhite);
  }
}

// The tables sheet, 400 x 192; the rectangles are those of data/tables/tables.xrs.in.
constexpr XLONG kSmallIcon = 24;

void SmallPlayer(CArtCanvas& c, XLONG x, XLONG y, int row, int k) {
  const TRGBA backs[6] = {TRGBA(90, 140, 200),  TRGBA(120, 180, 120), TRGBA(210, 170, 90),
                          TRGBA(170, 110, 170), TRGBA(90, 170, 170),  TRGBA(200, 120, 110)};
  const TRGBA skins[4] = {TRGBA(246, 214, 184), TRGBA(226, 180, 140), TRGBA(176, 122, 84),
                          TRGBA(120, 80, 52)};
  const double cx = x + kSmallIcon / 2.0;
  c.Disc(cx, y + 12, 11.5, backs[(k + row * 2) % 6]);
  if (row == 2) {
    c.Suit(k % 4, cx, y + 12, 12, kInk);
    return;
  }
  if (row == 1) c.Ellipse(cx, y + 11, 7, 8, TRGBA(120, 70, 30));
  c.Ellipse(cx, y + 23, 9, 6, row ? kRed : TRGBA(40, 60, 120));
  c.Disc(cx, y + 10, 5, skins[k % 4]);
}

void DrawTables(CArtCanvas& c) {
  c.Fill(0, 0, c.Width(), c.Height(), kClear);
  // tableBm: a felt table in a wooden rim, 172 x 84.
  c.RoundRect(0, 0, 172, 84, 38, kWoodBottom);
  c.RoundRect(3, 3, 166, 78, 35, kWoodTop);
  c.Clip(8, 8, 156, 68);
  c.RadialGradient(86, 30, 90, kFeltCentre, kFeltEdge);
  c.NoClip();
  c.RoundFrame(8, 8, 156, 68, 30, 1.5, kGold);
  // roomDigitsBm: the room number's plate, 64 x 40.
  c.RoundRect(176, 0, 64, 40, 8, kGold);
  c.RoundRect(178, 2, 60, 36, 7, kInk);
  // The status icons, 24 x 24: a table being opened, a closed table, a private one.
  c.Disc(256, 12, 11, kPaleGold);
  c.Ring(256, 12, 6, 8, kInk);
  c.RoundRect(274, 11, 20, 12, 2, kGold);
  c.Ring(284, 10, 4, 6.5, kGold);
  c.Disc(312, 12, 11, TRGBA(150, 22, 34));
  c.Suit(0, 312, 12, 13, kWhite);
  // NULL: an empty seat.
  c.Ring(340, 12, 9, 10.5, xShadeColor(kFeltEdge, 2.0));
  // playerSepBm: 170 x 2.
  c.Fill(176, 44, 170, 1, kGold);
  c.Fill(176, 45, 170, 1, kWoodBottom);
  // roomDigitBm: the digits 0 to 9, each 16 x 24, on the plate's face: a digit is copied onto
  // the plate whole, ground and all.
  c.Fill(0, 88, 160, 24, kInk);
  CArtFont digits(kBold, 22);
  for (int d = 0; d < 10; d++)
    digits.Centred(c, 8 + 16 * d, 88, std::string(1, static_cast<char>('0' + d)), kPaleGold,
                   kPaleGold);
  // smallIconsBm: rows of 6 male, 6 female and 4 other icons, a pixel apart.
  const XLONG counts[3] = {kMale, kFemale, kOther};
  for (int row = 0; row < 3; row++)
    for (int k = 0; k < counts[row]; k++) {
      const XLONG x = (kSmallIcon + 1) * k + 1, y = 116 + (kSmallIcon + 1) * row + 1;
      c.Clip(x, y, kSmallIcon, kSmallIcon);
      SmallPlayer(c, x, y, row, k);
    }
  c.NoClip();
}

// A machine hall: the tables sheet with its table replaced by a framed hall in two tones.
void MachineHall(CArtCanvas& c, TRGBA outer, TRGBA inner) {
  DrawTables(c);
  c.Fill(0, 0, 172, 84, kClear);
  c.RoundRect(0, 0, 172, 84, 12, outer);
  c.RoundRect(3, 3, 166, 78, 10, inner);
  c.RoundFrame(6, 6, 160, 72, 8, 1.5, kGold);
}

// The machines of a hall: four cabinets kCabinetW wide, kCabinetPitch apart from kFirstCabinet on,
// so that the table number (TABLENUM_POS of the machine halls) stands clear of the first; each
// machine's seat (SEAT_COORDS) is centred under it.
constexpr double kFirstCabinet = 36, kCabinetPitch = 26, kCabinetW = 22;

// One machine's cabinet in the hall, gold-framed over its shadow.
void MachineCabinet(CArtCanvas& c, double x, TRGBA shadow, TRGBA body) {
  c.RoundRect(x + 1, 9, kCabinetW, 48, 3, shadow);
  c.RoundRect(x, 8, kCabinetW, 48, 3, body);
  c.RoundFrame(x, 8, kCabinetW, 48, 3, 1, kGold);
}

// The slots' sheet: the tables sheet with its table replaced by a row of four slot machines on
// the hall's carpet, each with its seat (SEAT_COORDS of the slots) below it; the table number
// and the status icons keep their corners.
void DrawSlotTables(CArtCanvas& c) {
  MachineHall(c, TRGBA(70, 16, 40), TRGBA(120, 30, 60));
  const TRGBA symbols[3] = {kRed, kGold, TRGBA(40, 150, 70)};
  const XLONG face = static_cast<XLONG>(kCabinetW) - 6;
  for (int k = 0; k < 4; k++) {
    const double x = kFirstCabinet + kCabinetPitch * k, right = x + kCabinetW;
    MachineCabinet(c, x, TRGBA(30, 8, 20), TRGBA(112, 34, 124));
    c.RoundRect(x + 3, 11, face, 7, 2, kRed);
    c.Fill(static_cast<XLONG>(x) + 3, 21, face, 13, kCream);
    for (int r = 0; r < 3; r++)
      c.Disc(x + 3 + face * (r + 0.5) / 3, 27.5, 2.3, symbols[(r + k) % 3]);
    c.Fill(static_cast<XLONG>(x) + 3, 27, face, 1, xShadeColor(kRed, 0.8));
    c.Fill(static_cast<XLONG>(x) + 5, 44, face - 4, 6, kInk);
    c.Line(right, 34, right + 1.5, 20, 1.4, TRGBA(200, 200, 210));
    c.Disc(right + 1.5, 19, 1.8, kRed);
  }
}

// The video-poker hall's sheet: a row of four video-poker machines, each showing its pay table
// and a hand of five cards, a seat (SEAT_COORDS of video poker) under each.
void DrawPokerTables(CArtCanvas& c) {
  MachineHall(c, TRGBA(20, 30, 70), TRGBA(34, 50, 110));
  const XLONG face = static_cast<XLONG>(kCabinetW) - 6;
  for (int k = 0; k < 4; k++) {
    const double x = kFirstCabinet + kCabinetPitch * k;
    const XLONG ix = static_cast<XLONG>(x);
    MachineCabinet(c, x, TRGBA(10, 14, 34), TRGBA(34, 66, 150));
    // The pay table's rows, then the five cards on the screen's felt.
    c.Fill(ix + 3, 11, face, 10, TRGBA(16, 20, 60));
    for (int r = 0; r < 4; r++) c.Fill(ix + 4, 12 + 2 * r, face - 2, 1, TRGBA(250, 210, 90));
    c.Fill(ix + 3, 23, face, 11, TRGBA(18, 90, 60));
    for (int card = 0; card < 5; card++) c.Fill(ix + 4 + 3 * card, 25, 2, 7, kCream);
    c.Fill(ix + 5, 44, face - 4, 6, kInk);
  }
  // The empty seat in a pale ring that shows on the hall's blue.
  c.Fill(328, 0, 24, 24, kClear);
  c.Ring(340, 12, 9, 10.5, TRGBA(130, 160, 220));
}

// The roulette tables' sheet: a felt table with the wheel at its left and the betting layout at
// its right, the seats (SEAT_COORDS of roulette) along its foot.
void DrawWheelTables(CArtCanvas& c) {
  DrawTables(c);
  // The layout: the zero, then three rows of twelve numbers in their colours, right of the wheel.
  const double gx = 74, gy = 14, step = 7, row = 7.5;
  c.Fill(static_cast<XLONG>(gx) - 7, static_cast<XLONG>(gy), 7, 22, TRGBA(20, 130, 60));
  for (int col = 0; col < 12; col++)
    for (int r = 0; r < 3; r++) {
      const int number = 3 * col + 3 - r;
      static const bool kRedNumber[37] = {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0, 1,
                                          1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0, 1};
      const XLONG x = static_cast<XLONG>(gx + col * step), y = static_cast<XLONG>(gy + r * row);
      c.Fill(x, y, 6, 7, kRedNumber[number] ? kRed : kInk);
    }
  c.RoundFrame(gx - 8, gy - 1, 12 * step + 9, 3 * row + 2, 1, 1, kCream);
  // The wheel, low at the left: the table number (TABLENUM_POS of roulette) stands above it. A
  // wooden bowl, its ring of pockets, the cone and the ball.
  const double wx = 48, wy = 45, s = 15.0 / 21;
  c.Disc(wx, wy, 21 * s, kWoodBottom);
  c.Disc(wx, wy, 19 * s, kWoodTop);
  for (int p = 0; p < 37; p++) {
    const double a = p * 2 * M_PI / 37;
    c.Line(wx + 10 * s * std::cos(a), wy + 10 * s * std::sin(a), wx + 16 * s * std::cos(a),
           wy + 16 * s * std::sin(a), 2.2 * s, p == 0 ? TRGBA(20, 130, 60) : (p % 2 ? kRed : kInk));
  }
  c.Disc(wx, wy, 9 * s, kGold);
  c.Disc(wx, wy, 4 * s, kWoodTop);
  c.Disc(wx + 12 * s, wy - 9 * s, 1.8 * s, kWhite);
}

struct TPicture {
  XLONG width, height;
  std::function<void(CArtCanvas&)> draw;
};

std::map<std::string, TPicture> Pictures() {
  auto game = [](const char* module, const char* name, TRGBA colour) {
    return TPicture{2 * kFaceW, kFaceH, [=](CArtCanvas& c) { DrawGame(c, module, name, colour); }};
  };
  // Cursors and the icon: drawn on the clear colour.
  auto small = [](void (*draw)(CArtCanvas&)) {
    return TPicture{kCursor, kCursor, [draw](CArtCanvas& c) {
                      c.Fill(0, 0, kCursor, kCursor, kClear);
                      draw(c);
                    }};
  };
  const XLONG widest = std::max({kMale, kFemale, kOther});
  return {
      {"start", {kScreenW, kScreenH, DrawStart}},
      {"lobby", {kScreenW, kScreenH, DrawLobby}},
      {"launcher", {640, 480, DrawLauncher}},
      {"arrow", small(DrawArrow)},
      {"hand", small(DrawHand)},
      {"wait", small(DrawWait)},
      {"icon", small(DrawIcon)},
      {"players", {(kIcon + 1) * widest + 1, (kIcon + 1) * 3 + 1, DrawPlayers}},
      {"tables", {400, 192, DrawTables}},
      {"slottables", {400, 192, DrawSlotTables}},
      {"pokertables", {400, 192, DrawPokerTables}},
      {"wheeltables", {400, 192, DrawWheelTables}},
      {"twentyone", game("twentyone", "Blackjack", TRGBA(24, 110, 56))},
      {"drawpoker", game("drawpoker", "Video Poker", TRGBA(34, 66, 150))},
      {"reels", game("reels", "Slots", TRGBA(112, 34, 124))},
      {"wheel", game("wheel", "Roulette", TRGBA(150, 22, 34))},
  };
}

}  // namespace

int main(int argc, char** argv) {
  const std::map<std::string, TPicture> pictures = Pictures();
  const auto found = argc == 3 ? pictures.find(argv[1]) : pictures.end();
  if (found == pictures.end()) {
    std::fprintf(stderr, "usage: lobbyart PICTURE OUT.bmp, PICTURE one of:");
    for (const auto& [name, picture] : pictures) std::fprintf(stderr, " %s", name.c_str());
    std::fprintf(stderr, "\n");
    return 2;
  }
  char* toolArgs[] = {argv[0], argv[2], nullptr};
  const TPicture& p = found->second;
  return xRunDrawTool(2, toolArgs, "lobbyart", p.width, p.height, [&p](CBitmap& b) {
    CArtCanvas canvas(b);
    p.draw(canvas);
  });
}
