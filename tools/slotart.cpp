// The slot machine's kit, drawn at build time: the backgrounds, pillars and coin-value signs,
// the reel strips (moving and stopped) from the reels' stop roles, the digits, lamps, pay panels
// printed from the pay table, the prizes and every animation sheet, the fifteen sounds and a
// short tune. Only arithmetic on the pixels, so two builds give the same pictures.
//   picture NAME OUT.bmp   one picture of the kit
//   sound N OUT.wav        sample N (0-14)
//   music OUT.mid          the tune
//   pays | roles | list    the tables the pictures are printed from, and the pictures' names
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "artcanvas.h"
#include "bmpdraw.h"
#include "soundwrite.h"

namespace {

const std::string kFace = std::string(CORVEX_FONT_DIR) + "/DejaVuSans-Bold.ttf";
const std::string kNarrowFace = std::string(CORVEX_FONT_DIR) + "/DejaVuSansCondensed-Bold.ttf";

// The pay table the panels print: coins for 1-4 coins bet, by outcome.
struct TPayLine {
  const char* label;
  XLONG outcome;
  XLONG pays[4];
};
const TPayLine kPays[] = {
    {"1 Coin", 101, {2, 4, 6, 8}},
    {"2 Coins", 102, {5, 10, 15, 20}},
    {"3 Coins", 103, {10, 20, 30, 40}},
    {"3 Mixed", 104, {5, 10, 15, 20}},
    {"3 Parrots", 105, {10, 20, 30, 40}},
    {"3 Sabres", 106, {25, 50, 75, 100}},
    {"3 Rum", 107, {50, 100, 150, 200}},
    {"3 Lost", 113, {250, 500, 750, 1000}},
    {"3 Skulls", 123, {1000, 2000, 3000, 0}},
};
// The bonus pay-table: coins for 1-4 coins by bonus id.
const XLONG kBonus[4][4] = {
    {5, 10, 15, 20}, {10, 20, 30, 40}, {50, 100, 150, 200}, {100, 200, 300, 400}};

// What each of the 22 stops shows.
enum TRole { BLANK, SINGLE, PAIR_A, PAIR_B, PAIR_C, JACKPOT, ITEM, LOSS };
const TRole kRoles[22] = {SINGLE, BLANK, PAIR_A, BLANK, JACKPOT, BLANK, PAIR_B, BLANK,
                          PAIR_C, BLANK, ITEM,   BLANK, PAIR_A,  BLANK, SINGLE, BLANK,
                          PAIR_B, BLANK, LOSS,   BLANK, PAIR_C,  BLANK};
const char* const kRoleNames[] = {"blank", "single",  "pairA", "pairB",
                                  "pairC", "jackpot", "item",  "loss"};

constexpr XLONG kReel = 60;  // a reel picture's side

// An animation sheet: frames of w x h, perRow x rows, drawn in `style`.
struct TSheet {
  const char* name;
  XLONG w, h, perRow, rows;
  TRGBA colour;
  // 0 disc that grows, 1 bird, 2 figure, 3 falling coin, 4 bar, 5 spark, 6 handle, 7 chest
  int style;
};
const TSheet kSheets[] = {
    {"slot_coin", 16, 16, 8, 1, TRGBA(230, 190, 40), 3},
    {"slot_handle", 24, 60, 6, 1, TRGBA(200, 30, 30), 6},
    {"slot_pirate_dig", 40, 60, 4, 1, TRGBA(120, 60, 20), 2},
    {"slot_pirate", 40, 60, 4, 1, TRGBA(150, 40, 40), 2},
    {"slot_parrot_win", 40, 40, 6, 1, TRGBA(40, 200, 60), 1},
    {"slot_parrot_pair", 40, 40, 6, 1, TRGBA(40, 160, 220), 1},
    {"slot_parrot", 40, 40, 4, 1, TRGBA(30, 180, 50), 1},
    {"slot_parrot_walk", 40, 40, 4, 1, TRGBA(60, 200, 90), 1},
    {"slot_steps", 200, 40, 3, 1, TRGBA(240, 220, 120), 4},
    {"slot_claw", 40, 40, 2, 1, TRGBA(160, 160, 170), 2},
    {"slot_sabre", 60, 20, 4, 1, TRGBA(220, 220, 230), 4},
    {"slot_coin_in", 16, 16, 6, 1, TRGBA(240, 200, 60), 0},
    {"slot_bill_in", 30, 14, 6, 1, TRGBA(90, 170, 90), 4},
    {"slot_parrot_idle1", 40, 40, 6, 1, TRGBA(50, 190, 70), 1},
    {"slot_parrot_idle2", 40, 40, 6, 1, TRGBA(70, 170, 60), 1},
    {"slot_megajackpot", 220, 120, 2, 1, TRGBA(250, 230, 160), 4},
    // A collected bonus item: the reel's bonus chest in small, not a coin.
    {"slot_item", 20, 20, 4, 1, TRGBA(140, 80, 30), 7},
    {"slot_dig", 40, 40, 4, 1, TRGBA(110, 80, 40), 0},
    {"slot_chest", 40, 40, 4, 1, TRGBA(140, 90, 30), 2},
    {"slot_fireworks", 60, 60, 4, 2, TRGBA(255, 120, 40), 5},
};

void DrawFrame(CArtCanvas& c, XLONG x0, XLONG y0, const TSheet& s, XLONG k, XLONG frames) {
  const double t = frames > 1 ? double(k) / double(frames - 1) : 0.0;
  const double cx = x0 + s.w / 2.0, cy = y0 + s.h / 2.0;
  c.Clip(x0, y0, s.w, s.h);
  c.Fill(x0, y0, s.w, s.h, TRGBA(20, 40, 70));
  const TRGBA dark = xShadeColor(s.colour, 0.5);
  switch (s.style) {
    case 0:
      c.Disc(cx, cy, (0.25 + 0.2 * t) * std::min(s.w, s.h), s.colour);
      break;
    case 1: {  // a parrot seen from the side, facing the cabinet, beating its wing
      // Red tail, body, lighter belly, head, hooked yellow beak, eye; everything a few pixels
      // inside the frame, so no feather touches the next machine.
      c.Polygon({{cx + 1, cy + 6}, {cx + 7, cy + 5}, {cx + 10, cy + 18}, {cx + 5, cy + 18}},
                TRGBA(200, 40, 40));
      c.Ellipse(cx + 1, cy + 3, 7, 10, s.colour);
      c.Ellipse(cx - 2, cy + 5, 4, 7, xMixColor(s.colour, TRGBA(250, 240, 120), 0.45));
      c.Disc(cx - 2, cy - 8, 6, s.colour);
      c.Polygon({{cx - 7, cy - 11}, {cx - 13, cy - 8}, {cx - 11, cy - 3}, {cx - 8, cy - 5}},
                TRGBA(245, 190, 40));
      c.Disc(cx - 4, cy - 9, 2, TRGBA(250, 250, 250));
      c.Disc(cx - 4.5, cy - 9, 1, TRGBA(10, 10, 10));
      const double wing = (-0.9 + 1.7 * t);
      c.Line(cx + 2, cy, cx + 2 + 9 * std::cos(wing), cy + 9 * std::sin(wing), 5, dark);
      c.Line(cx - 2, cy + 13, cx - 3, cy + 17, 2, TRGBA(90, 90, 90));
      c.Line(cx + 3, cy + 13, cx + 3, cy + 17, 2, TRGBA(90, 90, 90));
      break;
    }
    case 2:  // a figure that sways
      c.Disc(cx + 6 * (t - 0.5), y0 + s.h * 0.2, s.w * 0.15, TRGBA(230, 190, 150));
      c.RoundRect(cx - s.w * 0.2, y0 + s.h * 0.32, s.w * 0.4, s.h * 0.45, 3, s.colour);
      c.Line(cx - s.w * 0.2, y0 + s.h * 0.4, cx - s.w * 0.45, y0 + s.h * (0.3 + 0.3 * t), 3, dark);
      break;
    case 3:  // a coin turning
      c.Ellipse(cx, cy, std::max(1.0, (s.w * 0.45) * std::fabs(std::cos(t * M_PI))), s.h * 0.45,
                s.colour);
      break;
    case 4:  // a panel that lights up
      c.RoundRect(x0 + 2, y0 + 2, s.w - 4, s.h - 4, 4, xMixColor(dark, s.colour, t));
      c.RoundFrame(x0 + 2, y0 + 2, s.w - 4, s.h - 4, 4, 2, TRGBA(250, 250, 250));
      break;
    case 5:  // a burst
      for (int r = 0; r < 8; r++) {
        const double a = r * M_PI / 4;
        const double len = (0.1 + 0.35 * t) * s.w;
        c.Line(cx, cy, cx + len * std::cos(a), cy + len * std::sin(a), 2,
               xMixColor(s.colour, TRGBA(255, 255, 200), t));
      }
      break;
    case 6:  // the handle pulled down
      c.Line(cx, y0 + s.h - 6, cx, y0 + 6 + (s.h - 20) * t, 4, TRGBA(180, 180, 190));
      c.Disc(cx, y0 + 6 + (s.h - 20) * t, 7, s.colour);
      break;
    case 7: {  // a small chest that grows
      const double w = s.w * (0.6 + 0.35 * t), h = s.h * (0.45 + 0.3 * t);
      const double left = cx - w / 2, top = cy - h / 2;
      c.RoundRect(left, top, w, h * 0.4, 2, xShadeColor(s.colour, 1.25));
      c.Fill(static_cast<XLONG>(left), static_cast<XLONG>(top + h * 0.4), static_cast<XLONG>(w),
             static_cast<XLONG>(h * 0.6), s.colour);
      c.Fill(static_cast<XLONG>(left), static_cast<XLONG>(top + h * 0.38), static_cast<XLONG>(w), 2,
             TRGBA(230, 190, 60));
      c.Disc(cx, top + h * 0.55, 1.6, TRGBA(230, 190, 60));
      break;
    }
  }
  c.NoClip();
}

// One symbol of a stop on the reel: a picture of what the pay table names, and the name in
// small letters under it, so a player can check a line against the pay table at a glance.
void DrawSymbol(CArtCanvas& c, XLONG x0, XLONG y0, TRole role, CArtFont& font) {
  c.Fill(x0, y0, kReel, kReel, TRGBA(245, 240, 225));
  c.Clip(x0, y0, kReel, kReel);
  const double cx = x0 + kReel / 2.0, cy = y0 + 24;
  const TRGBA ink(60, 40, 20);
  const char* caption = "";
  switch (role) {
    case BLANK:
      break;
    case SINGLE: {  // a gold doubloon
      c.Disc(cx, cy, 17, TRGBA(150, 100, 10));
      c.Disc(cx, cy, 15, TRGBA(240, 190, 40));
      c.Ring(cx, cy, 11, 12.5, TRGBA(170, 120, 20));
      font.Centred(c, XLONG(cx), XLONG(cy) - 8, "$", TRGBA(140, 90, 0), TRGBA(140, 90, 0));
      caption = "COIN";
      break;
    }
    case PAIR_B: {  // a parrot on its perch (3 Parrots: three of class B)
      c.Line(cx - 18, cy + 16, cx + 18, cy + 16, 3, TRGBA(120, 80, 40));
      c.Polygon({{cx - 4, cy + 8}, {cx - 12, cy + 20}, {cx - 2, cy + 20}}, TRGBA(30, 80, 200));
      c.Ellipse(cx - 1, cy + 3, 9, 13, TRGBA(30, 170, 50));
      c.Ellipse(cx - 5, cy + 4, 5, 10, TRGBA(20, 110, 40));
      c.Disc(cx + 2, cy - 10, 8, TRGBA(220, 30, 30));
      c.Polygon({{cx + 8, cy - 14}, {cx + 16, cy - 9}, {cx + 9, cy - 3}}, TRGBA(240, 200, 40));
      c.Disc(cx + 4, cy - 12, 2.2, TRGBA(250, 250, 250));
      c.Disc(cx + 4.5, cy - 12, 1.1, TRGBA(10, 10, 10));
      caption = "PARROT";
      break;
    }
    case PAIR_A: {  // a curved sabre (3 Sabres: three of class A): blade from the guard up to
                    // the tip, then guard and grip
      const TPointF p0{cx - 12, cy + 12}, p1{cx - 2, cy - 16}, p2{cx + 20, cy - 16};
      TPointF last = p0;
      for (int k = 1; k <= 16; k++) {
        const double t = k / 16.0, u = 1 - t;
        const TPointF q{u * u * p0.x + 2 * u * t * p1.x + t * t * p2.x,
                        u * u * p0.y + 2 * u * t * p1.y + t * t * p2.y};
        c.Line(last.x, last.y, q.x, q.y, 5.0 - 3.0 * t, TRGBA(120, 125, 140));
        c.Line(last.x, last.y, q.x, q.y, 3.0 - 2.0 * t, TRGBA(215, 220, 235));
        last = q;
      }
      c.Line(cx - 20, cy + 6, cx - 5, cy + 18, 3.5, TRGBA(210, 160, 30));
      c.Line(cx - 13, cy + 13, cx - 21, cy + 21, 5, TRGBA(90, 50, 20));
      c.Disc(cx - 22, cy + 22, 3, TRGBA(210, 160, 30));
      caption = "SABRE";
      break;
    }
    case PAIR_C: {  // a rum bottle with its label
      c.RoundRect(cx - 10, cy - 6, 20, 26, 5, TRGBA(110, 50, 20));
      c.Fill(XLONG(cx) - 4, XLONG(cy) - 18, 8, 14, TRGBA(110, 50, 20));
      c.Fill(XLONG(cx) - 3, XLONG(cy) - 22, 6, 5, TRGBA(200, 160, 110));
      c.Fill(XLONG(cx) - 9, XLONG(cy) + 1, 18, 11, TRGBA(240, 225, 180));
      CArtFont tiny(kNarrowFace, 9);
      tiny.Centred(c, XLONG(cx), XLONG(cy) + 1, "RUM", TRGBA(150, 20, 20), TRGBA(150, 20, 20));
      caption = "RUM";
      break;
    }
    case JACKPOT: {  // a skull over crossed bones
      c.Line(cx - 16, cy - 6, cx + 16, cy + 18, 4, TRGBA(170, 160, 140));
      c.Line(cx + 16, cy - 6, cx - 16, cy + 18, 4, TRGBA(170, 160, 140));
      c.Disc(cx, cy - 2, 14, TRGBA(110, 105, 95));
      c.RoundRect(cx - 8, cy + 5, 16, 11, 3, TRGBA(110, 105, 95));
      c.Disc(cx, cy - 2, 13, TRGBA(240, 240, 235));
      c.RoundRect(cx - 7, cy + 6, 14, 9, 2, TRGBA(240, 240, 235));
      c.Disc(cx - 5, cy - 2, 3.5, TRGBA(20, 20, 20));
      c.Disc(cx + 5, cy - 2, 3.5, TRGBA(20, 20, 20));
      c.Polygon({{cx, cy + 2}, {cx - 2, cy + 6}, {cx + 2, cy + 6}}, TRGBA(20, 20, 20));
      for (int t = -1; t <= 1; t++) c.Fill(XLONG(cx) + 4 * t - 1, XLONG(cy) + 10, 1, 5, ink);
      caption = "SKULL";
      break;
    }
    case ITEM: {  // a treasure chest
      c.RoundRect(cx - 15, cy - 10, 30, 12, 5, TRGBA(150, 90, 30));
      c.Fill(XLONG(cx) - 15, XLONG(cy), 30, 16, TRGBA(130, 75, 25));
      c.Fill(XLONG(cx) - 15, XLONG(cy) - 1, 30, 3, TRGBA(230, 180, 40));
      c.Fill(XLONG(cx) - 3, XLONG(cy) - 2, 6, 8, TRGBA(230, 180, 40));
      caption = "BONUS";
      break;
    }
    case LOSS: {  // an empty chest, broken open, under a red cross
      c.Fill(XLONG(cx) - 15, XLONG(cy) + 2, 30, 14, TRGBA(110, 80, 50));
      c.Polygon({{cx - 15, cy + 2}, {cx + 15, cy + 2}, {cx + 12, cy - 10}, {cx - 12, cy - 4}},
                TRGBA(90, 60, 35));
      c.Line(cx - 14, cy - 12, cx + 14, cy + 16, 4, TRGBA(210, 20, 20));
      c.Line(cx + 14, cy - 12, cx - 14, cy + 16, 4, TRGBA(210, 20, 20));
      caption = "LOST";
      break;
    }
  }
  CArtFont small(kNarrowFace, 10);
  if (*caption) small.Centred(c, XLONG(cx), y0 + kReel - 13, caption, ink, ink);
  c.NoClip();
}

// Rows of a label and four figures, each figure right-aligned in its own column: the narrow
// face at the largest size (11 down to 8) at which the label column, the four columns and the
// gaps between them fit inside the frame, so that no figure runs into the next or off the panel.
void PrintColumns(CArtCanvas& c,
                  const std::vector<std::pair<std::string, std::vector<std::string>>>& rows,
                  XLONG pitch, XLONG top, TRGBA ink) {
  constexpr XLONG kMargin = 7, kGap = 6;
  for (int size = 11; size >= 8; size--) {
    CArtFont font(kNarrowFace, size);
    XLONG label = 0, column[4] = {};
    for (const auto& [name, figures] : rows) {
      label = std::max<XLONG>(label, font.Width(name));
      for (size_t k = 0; k < figures.size() && k < 4; k++)
        column[k] = std::max<XLONG>(column[k], font.Width(figures[k]));
    }
    XLONG needed = 2 * kMargin + label;
    for (XLONG w : column) needed += kGap + w;
    if (needed > c.Width() && size > 8) continue;
    XLONG y = top;
    for (const auto& [name, figures] : rows) {
      font.Draw(c, kMargin, y, name, ink);
      // The columns stand at the right, each as wide as its widest figure.
      XLONG right = c.Width() - kMargin;
      for (int k = 3; k >= 0; k--) {
        if (static_cast<size_t>(k) < figures.size())
          font.Draw(c, right - font.Width(figures[k]), y, figures[k], ink);
        right -= column[k] + kGap;
      }
      y += pitch;
    }
    return;
  }
}

// A pay panel: title, reel pays or bonus pays.
void DrawPanel(CArtCanvas& c, int which) {
  c.VGradient(0, 0, c.Width(), c.Height(), TRGBA(60, 20, 10), TRGBA(110, 50, 20));
  c.RoundFrame(1, 1, c.Width() - 2, c.Height() - 2, 6, 2, TRGBA(240, 200, 90));
  CArtFont font(kFace, 11);
  const TRGBA ink(250, 235, 190), shadow(20, 10, 0);
  if (which == 1) {
    CArtFont big(kFace, 20);
    big.Centred(c, c.Width() / 2, 30, "Lagoonia II", TRGBA(250, 210, 80), shadow);
    font.Centred(c, c.Width() / 2, 62, "Treasure slots", ink, shadow);
    // What the pay table's mixed line pays, where a player reads it between the pay tables.
    CArtFont note(kFace, 10);
    note.Centred(c, c.Width() / 2, 84, "3 Mixed: parrots, sabres and", ink, shadow);
    note.Centred(c, c.Width() / 2, 98, "rum in any mix, not all alike", ink, shadow);
    return;
  }
  // The rows: a label and the coins for 1 to 4 coins bet ("JP" for the jackpot).
  std::vector<std::pair<std::string, std::vector<std::string>>> rows;
  if (which == 0) {
    for (const TPayLine& p : kPays) {
      std::vector<std::string> figures;
      for (XLONG pay : p.pays) figures.push_back(pay ? std::to_string(pay) : "JP");
      rows.push_back({p.label, figures});
    }
  } else {
    static const char* const kNames[4] = {"Coin", "Sack", "Small chest", "Big chest"};
    for (int b = 0; b < 4; b++) {
      std::vector<std::string> figures;
      for (XLONG pay : kBonus[b]) figures.push_back(std::to_string(pay));
      rows.push_back({kNames[b], figures});
    }
  }
  PrintColumns(c, rows, which == 0 ? 11 : 24, which == 0 ? 4 : 16, ink);
}

int Picture(const std::string& name, const char* out) {
  CGlobalsScope globals;
  if (!globals.Started()) return 1;
  XLONG w = 0, h = 0;
  const TSheet* sheet = nullptr;
  for (const TSheet& s : kSheets)
    if (name == s.name) sheet = &s;
  struct TSize {
    const char* name;
    XLONG w, h;
  };
  const TSize kSizes[] = {
      {"slot_middle", 266, 512},
      {"slot_left", 266, 512},
      {"slot_right", 266, 512},
      {"slot_pillar_left", 266, 512},
      {"slot_pillar_right", 266, 512},
      {"slot_signs", 480, 30},
      {"slot_moving", 11 * kReel, 4 * kReel},
      {"slot_stops", 11 * kReel, 2 * kReel},
      {"slot_digits", 140, 20},
      {"slot_lamps", 72, 24},
      {"slot_panels", 600, 120},
      {"slot_prizes", 320, 40},
      {"slot_lights", 64, 12},
      {"slot_pull", 4 * 26, 84},
  };
  if (sheet) {
    w = sheet->w * sheet->perRow;
    h = sheet->h * sheet->rows;
  }
  for (const TSize& s : kSizes)
    if (name == s.name) w = s.w, h = s.h;
  if (!w) {
    fprintf(stderr, "slotart: no picture %s\n", name.c_str());
    return 2;
  }
  CBitmap b;
  if (!b.CreateRGB(w, h, 24, 8, 8, 8, 16, 8, 0, 0)) return 1;
  CArtCanvas c(b);
  if (sheet) {
    const XLONG frames = sheet->perRow * sheet->rows;
    for (XLONG k = 0; k < frames; k++)
      DrawFrame(c, (k % sheet->perRow) * sheet->w, (k / sheet->perRow) * sheet->h, *sheet, k,
                frames);
  } else if (name == "slot_middle" || name == "slot_left" || name == "slot_right") {
    const double lift = name == "slot_middle" ? 1.0 : 0.75;
    c.VGradient(0, 0, w, h, xShadeColor(TRGBA(30, 90, 130), lift),
                xShadeColor(TRGBA(10, 30, 50), lift));
    c.RoundRect(20, 34, 226, 220, 10, xShadeColor(TRGBA(120, 70, 30), lift));
    c.RoundRect(36, 172, 194, 76, 6, TRGBA(20, 20, 20));
    c.Fill(0, 440, w, 72, xShadeColor(TRGBA(200, 170, 110), lift));
    // The parrot's perch beside the cabinet: a bar on a post standing on the floor.
    const TRGBA wood = xShadeColor(TRGBA(120, 70, 30), lift);
    c.Fill(230, 424, 32, 3, wood);
    c.Fill(245, 427, 3, 13, wood);
  } else if (name == "slot_pillar_left" || name == "slot_pillar_right") {
    // The row's end: the side machines' wall and floor go on to a column beside the last machine,
    // with the hall's sign and two lamps on the wall.
    const double lift = 0.75;
    c.VGradient(0, 0, w, h, xShadeColor(TRGBA(30, 90, 130), lift),
                xShadeColor(TRGBA(10, 30, 50), lift));
    c.Fill(0, 440, w, 72, xShadeColor(TRGBA(200, 170, 110), lift));
    c.Fill(0, 436, w, 4, xShadeColor(TRGBA(120, 70, 30), lift));
    const bool left = name == "slot_pillar_left";
    const XLONG col = left ? 196 : 14;  // the column's shaft, 56 wide
    const TRGBA stone(214, 200, 170), shade(120, 108, 90);
    c.HGradient(col, 40, 28, 372, stone, xMixColor(stone, shade, 0.3));
    c.HGradient(col + 28, 40, 28, 372, xMixColor(stone, shade, 0.3), shade);
    for (XLONG f = col + 8; f < col + 56; f += 10) c.Fill(f, 44, 2, 364, xShadeColor(stone, 0.8));
    c.RoundRect(col - 8, 20, 72, 22, 4, stone);
    c.Fill(col - 8, 36, 72, 6, shade);
    c.RoundRect(col - 10, 404, 76, 34, 4, stone);
    c.Fill(col - 10, 430, 76, 8, shade);
    const XLONG mid = left ? 96 : 170;  // the middle of the wall beside the column
    for (XLONG lx : {mid - 60, mid + 60}) {
      c.Fill(lx - 2, 96, 4, 26, TRGBA(150, 120, 60));
      c.Disc(lx, 92, 10, TRGBA(250, 220, 140));
      c.Disc(lx, 92, 5, TRGBA(255, 250, 220));
    }
    c.RoundRect(mid - 66, 150, 132, 92, 8, TRGBA(230, 190, 80));
    c.RoundRect(mid - 62, 154, 124, 84, 6, TRGBA(90, 20, 20));
    CArtFont big(kFace, 26), small(kFace, 13);
    big.Centred(c, mid, 166, "SLOTS", TRGBA(250, 220, 120), TRGBA(40, 0, 0));
    small.Centred(c, mid, 206, "Treasure hall", TRGBA(240, 230, 200), TRGBA(40, 0, 0));
  } else if (name == "slot_pull") {
    // The handle's housing with its "Pull" plate, in the button's four states (normal, pressed,
    // hover, disabled): the whole of it takes the press, the handle is drawn in its top.
    CArtFont font(kFace, 11);
    const TRGBA fills[4] = {TRGBA(60, 64, 72), TRGBA(44, 48, 56), TRGBA(66, 84, 118),
                            TRGBA(60, 64, 72)};
    for (int k = 0; k < 4; k++) {
      const XLONG x = k * 26;
      c.Fill(x, 0, 26, 84, TRGBA(110, 116, 128));
      c.Fill(x + 1, 1, 25, 83, TRGBA(40, 44, 52));
      c.Fill(x + 1, 1, 24, 82, fills[k]);
      c.Fill(x + 2, 0, 24, 60, TRGBA(20, 40, 70));
      const XLONG shift = k == 1 ? 1 : 0;
      font.Centred(c, x + 13 + shift, 65 + shift, "Pull",
                   k == 3 ? TRGBA(120, 124, 132) : TRGBA(230, 230, 235),
                   k == 3 ? TRGBA(120, 124, 132) : TRGBA(230, 230, 235));
    }
  } else if (name == "slot_signs") {
    CArtFont font(kFace, 16);
    static const char* const kText[4] = {"$0.25", "$0.50", "$1.00", "$5.00"};
    for (int i = 0; i < 4; i++) {
      c.RoundRect(i * 120 + 2, 2, 116, 26, 6, TRGBA(120, 20, 20));
      font.Centred(c, i * 120 + 60, 5, kText[i], TRGBA(250, 220, 120), TRGBA(40, 0, 0));
    }
  } else if (name == "slot_moving" || name == "slot_stops") {
    CArtFont font(kFace, 14);
    if (name == "slot_stops") {
      for (XLONG k = 0; k < 22; k++)
        DrawSymbol(c, (k % 11) * kReel, (k / 11) * kReel, kRoles[k], font);
    } else {
      // The strip of every stop, one after another and round again, as it passes the glass.
      CBitmap strip;
      if (!strip.CreateRGB(kReel, 24 * kReel, 24, 8, 8, 8, 16, 8, 0, 0)) return 1;
      CArtCanvas sc(strip);
      for (XLONG i = 0; i < 24; i++) DrawSymbol(sc, 0, i * kReel, kRoles[(i + 21) % 22], font);
      // Frame k stands half a symbol further down the strip than frame k - 1, smeared over
      // most of a symbol's height: a turning reel never shows a stop's sharp picture.
      constexpr XLONG kSmear = 40;
      for (XLONG k = 0; k < 44; k++) {
        const XLONG x = (k % 11) * kReel, y = (k / 11) * kReel;
        const XLONG top = kReel + k * kReel / 2 - kSmear / 2;
        for (XLONG j = 0; j < kReel; j++)
          for (XLONG i = 0; i < kReel; i++) {
            long r = 0, g = 0, bl = 0;
            for (XLONG t = 0; t < kSmear; t++) {
              const TRGBA p = sc.Get(i, top + j + t);
              r += p.red, g += p.green, bl += p.blue;
            }
            // A shade darker than the stopped strip, as a reel in motion behind the glass.
            c.Put(
                x + i, y + j,
                xShadeColor(TRGBA(static_cast<XUBYTE>(r / kSmear), static_cast<XUBYTE>(g / kSmear),
                                  static_cast<XUBYTE>(bl / kSmear)),
                            0.86));
          }
        // Streaks down the reel's edges, as the strip's rims blur past.
        for (XLONG i : {XLONG{2}, XLONG{kReel - 4}})
          c.Fill(x + i, y, 2, kReel, TRGBA(150, 145, 130));
      }
    }
  } else if (name == "slot_digits") {
    CArtFont font(kFace, 16);
    for (int d = 0; d < 10; d++) {
      c.Fill(d * 14, 0, 14, 20, TRGBA(10, 10, 10));
      font.Centred(c, d * 14 + 7, 1, std::string(1, char('0' + d)), TRGBA(250, 60, 40),
                   TRGBA(250, 60, 40));
    }
  } else if (name == "slot_lamps") {
    for (int i = 0; i < 4; i++) c.Disc(i * 18 + 9, 12, 8, TRGBA(250, 230 - 40 * i, 60));
  } else if (name == "slot_panels") {
    for (int p = 0; p < 3; p++) {
      CBitmap part;
      part.CreateRGB(200, 120, 24, 8, 8, 8, 16, 8, 0, 0);
      CArtCanvas pc(part);
      DrawPanel(pc, p);
      b.Blt(&part, 0, 0, p * 200, 0, 200, 120, 0, 0, 0);
    }
  } else if (name == "slot_prizes") {
    // Closed then open: coin, sack, small chest, big chest.
    for (int i = 0; i < 8; i++) {
      // The item shows the left half of its picture.
      const double cx = i * 40 + 10;
      const TRGBA colour = i % 4 == 0   ? TRGBA(230, 190, 40)
                           : i % 4 == 1 ? TRGBA(170, 140, 90)
                                        : TRGBA(140, 90, 30);
      c.RoundRect(cx - 9, 10, 18, 24, 4, colour);
      if (i >= 4) c.Disc(cx, 14, 6, TRGBA(255, 230, 90));
    }
  } else if (name == "slot_lights") {
    for (int i = 0; i < 4; i++) c.Disc(i * 12 + 6, 6, 5, TRGBA(250, 80 + 40 * i, 40));
    // The mark under the machine in view: an arrow pointing up at it, not a round light that
    // reads as a coin on the floor; hard edges on the key colour, so no fringe of it shows.
    c.Fill(48, 0, 16, 12, TRGBA(20, 40, 70));
    for (XLONG j = 0; j < 8; j++) c.Fill(56 - j - 1, j, 2 * j + 2, 1, TRGBA(140, 30, 30));
    c.Fill(53, 8, 6, 4, TRGBA(140, 30, 30));
  }
  CBMPPic bmp;
  return bmp.Save(out, &b, nullptr, nullptr, 0) ? 0 : 1;
}

// A sample of its own by the sounds' meanings: reels, clicks, coins, chimes, a fanfare.
std::vector<int16_t> Synth(int n) {
  CToneWriter w;
  switch (n) {
    case 0:
      for (int i = 0; i < 6; i++) w.Noise(0.05, 20, 0.25, 100 + n), w.Tone(220, 0.03, 30, 0.2);
      break;
    case 1:
    case 6:
      w.Noise(0.06, 50, 0.5, n);
      break;
    case 2:
      w.Tone(2200, 0.06, 40, 0.5), w.Tone(2900, 0.08, 40, 0.4);
      break;
    case 3:
      w.Tone(300, 0.08, 30, 0.6);
      break;
    case 4:
      w.Tone(1800, 0.1, 30, 0.4);
      break;
    case 5:
      w.Noise(0.2, 10, 0.4, n), w.Tone(150, 0.1, 20, 0.4);
      break;
    case 7:
      w.Tone(1400, 0.04, 60, 0.35);
      break;
    case 8:
      w.Noise(0.3, 8, 0.6, n);
      break;
    case 9:
      w.Tone(660, 0.1, 8, 0.5), w.Tone(990, 0.2, 6, 0.5);
      break;
    case 10:
      w.Tone(200, 0.15, 6, 0.5), w.Tone(160, 0.25, 6, 0.5);
      break;
    case 11:
      for (int i = 0; i < 4; i++) w.Noise(0.08, 25, 0.4, 200 + i);
      break;
    case 12:
      w.Tone(523, 0.12, 4, 0.5), w.Tone(659, 0.12, 4, 0.5), w.Tone(784, 0.3, 3, 0.5);
      break;
    case 13:
      w.Tone(880, 0.1, 10, 0.5), w.Tone(1320, 0.15, 8, 0.5);
      break;
    default:
      w.Tone(1200, 0.15, 10, 0.5), w.Tone(1600, 0.15, 10, 0.4);
      break;
  }
  return w.samples;
}

int Usage() {
  fprintf(stderr,
          "usage: slotart picture NAME OUT.bmp | sound N OUT.wav | music OUT.mid | pays | roles | "
          "list\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string what = argv[1];
  if (what == "pays") {
    for (const TPayLine& p : kPays)
      printf("pay %d %d %d %d %d\n", static_cast<int>(p.outcome), static_cast<int>(p.pays[0]),
             static_cast<int>(p.pays[1]), static_cast<int>(p.pays[2]), static_cast<int>(p.pays[3]));
    for (int b = 0; b < 4; b++)
      printf("bonus %d %d %d %d %d\n", b + 1, static_cast<int>(kBonus[b][0]),
             static_cast<int>(kBonus[b][1]), static_cast<int>(kBonus[b][2]),
             static_cast<int>(kBonus[b][3]));
    return 0;
  }
  if (what == "roles") {
    for (int s = 0; s < 22; s++) printf("stop %d %s\n", s, kRoleNames[kRoles[s]]);
    return 0;
  }
  if (what == "music" && argc == 3)
    return xWriteTune(argv[2], {64, 67, 71, 76, 74, 71, 69, 72, 76, 79, 76, 72}, 10) ? 0 : 1;
  if (what == "sound" && argc == 4) return xWriteWave(argv[3], Synth(atoi(argv[2]))) ? 0 : 1;
  if (what == "picture" && argc == 4) return Picture(argv[2], argv[3]);
  return Usage();
}
