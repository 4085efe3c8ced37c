// tableart PICTURE OUT.bmp: draws one picture of the tables' shared look as a 24-bit BMP.
//   cards       the card sheet: 4 rows (spades, hearts, diamonds, clubs) of 13 faces (ace to
//               king), each kCardW x kCardH, value and suit set in DejaVu
//   cardback    the back of a card, one face in size
//   chips       the chip strip: 1, 5, 25, 100 and 500 side by side, each cell one pixel wider
//               than a chip, on the clear colour (0, 255, 0)
//   panelchips  the panel's chip buttons: a row per colour set (0 to kColourSets - 1), in each
//               the five chips, each in its normal, pressed, highlighted and disabled face
//   machinechips  the panel's chip buttons at the machines (video poker, slots): one row of the
//               four money inserts ($0.25, $1, $5, $20) and an empty well where the fifth chip
//               inserts nothing, each in the four faces
//   panel       the panel's sheet: the chips' strip (kPanelW x kPanelH) with a well under each
//               chip button, and below it the light that marks the selected chip
//   turnarrow   the turn arrow's texture: its top row is the arrow's tip, its bottom row the
//               arrow's wide end, its left and right columns the arrow's sides
// The panel's script (data/xrs/panel.xrs) and the games' scripts follow these sizes.
#include <functional>
#include <map>

#include "artcanvas.h"

namespace {

const std::string kFonts = CORVEX_FONT_DIR;
const std::string kSans = kFonts + "/DejaVuSans.ttf";
const std::string kBold = kFonts + "/DejaVuSans-Bold.ttf";

constexpr XLONG kCardW = 72, kCardH = 100;
// The corner index's middle from the card's side, and how much closer the digits of "10" stand.
constexpr XLONG kIndexMid = 9, kIndexKern = 3;
constexpr XLONG kChipW = 36, kChipH = 14;
constexpr XLONG kButton = 40, kColourSets = 6;
// The chips' strip of the panel (dialog 301): five buttons side by side over their wells, the
// light a bar under the selected one.
constexpr XLONG kPanelW = 5 * kButton, kPanelH = 78, kButtonTop = 24;
constexpr XLONG kLightW = 32, kLightH = 6;
constexpr XLONG kArrowW = 32, kArrowH = 48;

const TRGBA kClear(0, 255, 0);
const TRGBA kInk(16, 16, 20);
const TRGBA kRed(196, 24, 36);
const TRGBA kPaper(250, 248, 240);
const TRGBA kEdge(120, 120, 120);
const TRGBA kGold(222, 184, 84);
const TRGBA kWhite(255, 255, 255);
const TRGBA kPanel(18, 44, 28);

// Unicode's spade, heart, diamond and club, in the suits' order.
const unsigned long kSuitGlyph[4] = {0x2660, 0x2665, 0x2666, 0x2663};
const char* const kValueText[13] = {"A", "2", "3", "4",  "5", "6", "7",
                                    "8", "9", "10", "J", "Q", "K"};

// The chips' body colours and their values, as the strip orders them.
const TRGBA kChipColour[5] = {TRGBA(236, 236, 230), TRGBA(190, 30, 36), TRGBA(30, 140, 60),
                              TRGBA(30, 30, 34), TRGBA(120, 50, 150)};
const char* const kChipText[5] = {"1", "5", "25", "100", "500"};
// On the felt the $25 is a lighter green than on the panel, so that its edge reads as a chip's,
// not as the cloth.
const TRGBA kFeltGreen(44, 176, 74);
// The machines' inserts: what each chip puts in, in DejaVu's Latin-1 (0xA2 the cent sign).
const TRGBA kMachineColour[4] = {TRGBA(236, 236, 230), TRGBA(40, 90, 190), TRGBA(190, 30, 36),
                                 TRGBA(30, 140, 60)};
const char* const kMachineText[4] = {"25\xA2", "$1", "$5", "$20"};
// Each seat's colour set: the ring of the panel's chips.
const TRGBA kSetColour[kColourSets] = {TRGBA(222, 184, 84), TRGBA(60, 120, 220),
                                       TRGBA(220, 70, 60),  TRGBA(70, 190, 90),
                                       TRGBA(230, 140, 40), TRGBA(170, 90, 200)};

int TextWidth(CArtFont& font, const std::string& text) { return font.Width(text); }

void DrawFace(CArtCanvas& c, CArtFont& corner, CArtFont& pip, CArtFont& big, XLONG x, XLONG y,
              int suit, int value) {
  c.Clip(x, y, kCardW, kCardH);
  c.Fill(x, y, kCardW, kCardH, kEdge);
  c.RoundRect(x + 0.5, y + 0.5, kCardW - 1, kCardH - 1, 6, kPaper);
  const TRGBA ink = suit == 1 || suit == 2 ? kRed : kInk;
  const std::string text = kValueText[value];
  // The index in both corners: value over suit, close to the edge and narrow ("10" with its
  // digits pressed together), so that a hand's next card, which covers all but the strip beside
  // the index, leaves it whole.
  const int tight = text.size() > 1 ? -kIndexKern : 0;
  const int valueW = TextWidth(corner, text) + tight * int(text.size() - 1);
  for (int end = 0; end < 2; end++) {
    const XLONG cx = end == 0 ? x + kIndexMid : x + kCardW - kIndexMid;
    const XLONG top = end == 0 ? y + 4 : y + kCardH - 38;
    XLONG gx = cx - valueW / 2;
    for (unsigned char ch : text) gx += corner.Glyph(c, gx, top, ch, ink) + tight;
    pip.Glyph(c, cx - pip.GlyphWidth(kSuitGlyph[suit]) / 2, top + 17, kSuitGlyph[suit], ink);
  }
  // The middle: a large suit, or for the court cards their letter over a small suit.
  if (value >= 10) {
    c.RoundFrame(x + 20, y + 16, kCardW - 40, kCardH - 32, 4, 1.5, ink);
    big.Draw(c, x + kCardW / 2 - TextWidth(big, text) / 2, y + 22, text, ink);
    pip.Glyph(c, x + kCardW / 2 - pip.GlyphWidth(kSuitGlyph[suit]) / 2, y + 64, kSuitGlyph[suit],
              ink);
  } else {
    big.Glyph(c, x + kCardW / 2 - big.GlyphWidth(kSuitGlyph[suit]) / 2, y + 30, kSuitGlyph[suit],
              ink);
  }
  c.NoClip();
}

void DrawCards(CArtCanvas& c) {
  CArtFont corner(kBold, 15), pip(kSans, 14), big(kSans, 34);
  for (int suit = 0; suit < 4; suit++)
    for (int value = 0; value < 13; value++)
      DrawFace(c, corner, pip, big, value * kCardW, suit * kCardH, suit, value);
}

void DrawBack(CArtCanvas& c) {
  const TRGBA blue(28, 52, 130), light(70, 100, 190);
  c.Fill(0, 0, kCardW, kCardH, kEdge);
  c.RoundRect(0.5, 0.5, kCardW - 1, kCardH - 1, 6, kPaper);
  c.RoundRect(5, 5, kCardW - 10, kCardH - 10, 4, blue);
  // A lattice of diamonds inside a gold frame.
  for (XLONG j = 0; j < 12; j++)
    for (XLONG i = 0; i < 8; i++) {
      const double cx = 9 + i * 8 + (j % 2) * 4, cy = 10 + j * 7.5;
      if (cx < 8 || cx > kCardW - 8 || cy > kCardH - 8) continue;
      c.Polygon({{cx, cy - 3}, {cx + 3, cy}, {cx, cy + 3}, {cx - 3, cy}}, light);
    }
  c.RoundFrame(5, 5, kCardW - 10, kCardH - 10, 4, 1.5, kGold);
}

// One chip seen from above and in front: an oval top with six inlays over an edge band with
// white edge spots, inside a dark outline. The outline keeps every chip clear of the cloth, even
// the green one on the green felt; in a pile, where each chip shows only the lowest three rows of
// its edge, it is the line between two chips and the band above it the chip's own colour.
void Chip(CArtCanvas& c, double x, double y, TRGBA body) {
  // Whole pixels: the outline fills rows 0 to 13, the edge inside it ends on row 12, so that the
  // three rows a chip above leaves are two of edge and one of outline.
  const double rx = kChipW / 2.0, ry = (kChipH - 4) / 2.0, depth = kChipH - 2 * ry;
  const double cx = x + kChipW / 2.0, top = y + ry;
  // A hard outline first: the smoothed edges blend with it, never with the clear colour.
  const TRGBA outline = xShadeColor(body, 0.2);
  for (XLONG py = static_cast<XLONG>(y); py < y + kChipH; py++)
    for (XLONG px = static_cast<XLONG>(x); px < x + kChipW; px++)
      for (int k = 0; k <= depth; k++) {
        const double u = (px + 0.5 - cx) / rx, v = (py + 0.5 - top - k) / ry;
        if (u * u + v * v <= 1) {
          c.Put(px, py, outline);
          break;
        }
      }
  // One pixel inside the outline: the top oval swept down is the edge.
  const double ex = rx - 1, ey = ry - 1;
  auto edge = [=](double px, double py) {
    const double u = (px - cx) / ex;
    if (u * u > 1) return false;
    const double h = ey * std::sqrt(1 - u * u);
    return py >= top - h && py <= top + depth + h;
  };
  c.Shape(cx - ex, top - ey, cx + ex, top + depth + ey, xShadeColor(body, 0.92), edge);
  // Edge spots on the front, narrower as the edge turns away.
  for (double at : {-0.85, -0.45, 0.45, 0.85}) {
    const double sx = cx + at * ex, half = 1.3 * std::sqrt(1 - at * at);
    c.Shape(sx - half, top, sx + half, top + depth + ey, kWhite,
            [=](double px, double py) { return std::abs(px - sx) <= half && edge(px, py); });
  }
  c.Ellipse(cx, top, ex, ey, body);
  for (int k = 0; k < 6; k++) {
    const double a = k * M_PI / 3 + M_PI / 6;
    c.Ellipse(cx + std::cos(a) * ex * 0.8, top + std::sin(a) * ey * 0.8, 2.2, 1.2, kWhite);
  }
  c.Ellipse(cx, top, ex * 0.55, ey * 0.55, xShadeColor(body, 1.15));
}

void DrawChipStrip(CArtCanvas& c) {
  c.Fill(0, 0, c.Width(), c.Height(), kClear);
  for (int k = 0; k < 5; k++) {
    c.Clip(k * (kChipW + 1), 0, kChipW, kChipH);
    Chip(c, k * (kChipW + 1), 0, k == 2 ? kFeltGreen : kChipColour[k]);
  }
  c.NoClip();
}

// A chip button: a round chip in the set's ring with its value; state 0 normal, 1 pressed,
// 2 highlighted, 3 disabled.
void ChipButton(CArtCanvas& c, CArtFont& font, CArtFont& small, XLONG x, XLONG y, TRGBA body,
                const std::string& text, TRGBA ring, int state) {
  c.Clip(x, y, kButton, kButton);
  c.Fill(x, y, kButton, kButton, kPanel);
  const bool light = body.red + body.green + body.blue > 600;
  if (state == 3) {
    const XUBYTE g = static_cast<XUBYTE>((body.red + body.green + body.blue) / 3 / 2 + 50);
    body = TRGBA(g, g, g);
    ring = TRGBA(110, 110, 110);
  } else if (state == 2) {
    body = xShadeColor(body, 1.2);
    ring = xShadeColor(ring, 1.2);
  }
  const double shift = state == 1 ? 1 : 0;
  const double cx = x + kButton / 2.0 + shift, cy = y + kButton / 2.0 + shift;
  if (state == 2) c.Disc(cx, cy, kButton / 2.0 - 0.5, TRGBA(255, 240, 170));
  c.Disc(cx, cy, kButton / 2.0 - 2, ring);
  c.Disc(cx, cy, kButton / 2.0 - 6, body);
  for (int k = 0; k < 8; k++) {
    const double a = k * M_PI / 4;
    c.Disc(cx + std::cos(a) * (kButton / 2.0 - 4), cy + std::sin(a) * (kButton / 2.0 - 4), 1.6,
           kWhite);
  }
  CArtFont& f = text.size() > 2 ? small : font;
  const TRGBA ink = light || state == 3 ? kInk : kWhite;
  f.Draw(c, static_cast<XLONG>(cx) - f.Width(text) / 2,
         static_cast<XLONG>(cy) - f.Ascender() / 2 - 2, text, ink);
  c.NoClip();
}

void DrawPanelChips(CArtCanvas& c) {
  CArtFont font(kBold, 14), small(kBold, 11);
  for (int set = 0; set < kColourSets; set++)
    for (int chip = 0; chip < 5; chip++)
      for (int state = 0; state < 4; state++)
        ChipButton(c, font, small, (chip * 4 + state) * kButton, set * kButton,
                   kChipColour[chip], kChipText[chip], kSetColour[set], state);
}

// The machines' chips in the first set's ring. The fifth inserts nothing: an empty well with no
// chip in it, alike in every face, so that it never reads as money.
void DrawMachineChips(CArtCanvas& c) {
  CArtFont font(kBold, 14), small(kBold, 11);
  for (int chip = 0; chip < 4; chip++)
    for (int state = 0; state < 4; state++)
      ChipButton(c, font, small, (chip * 4 + state) * kButton, 0, kMachineColour[chip],
                 kMachineText[chip], kSetColour[0], state);
  const TRGBA well(12, 30, 20), rim(40, 64, 48);
  for (int state = 0; state < 4; state++) {
    const XLONG x = (16 + state) * kButton;
    c.Fill(x, 0, kButton, kButton, kPanel);
    c.Disc(x + kButton / 2.0, kButton / 2.0, kButton / 2.0 - 4, rim);
    c.Disc(x + kButton / 2.0, kButton / 2.0 + 1, kButton / 2.0 - 6, well);
  }
}

void DrawPanel(CArtCanvas& c) {
  const TRGBA wood(74, 40, 22), woodDark(42, 22, 12), well(12, 30, 20);
  c.Fill(0, 0, c.Width(), c.Height(), kClear);
  c.VGradient(0, 0, kPanelW, kPanelH, wood, woodDark);
  c.Fill(0, 0, kPanelW, 1, xShadeColor(wood, 1.5));
  CArtFont label(kBold, 11);
  label.Draw(c, 6, 5, "CHIPS", kGold);
  for (XLONG k = 0; k < 5; k++) {
    const XLONG x = k * kButton;
    // The well the button sits in, and the dark slot its light shows in.
    c.RoundRect(x + 1, kButtonTop - 2, kButton - 2, kButton + 4, 5, well);
    c.RoundRect(x + (kButton - kLightW) / 2.0 - 1, kButtonTop + kButton + 3, kLightW + 2,
                kLightH + 2, 3, woodDark);
  }
  // The light: a glowing bar.
  const XLONG top = kPanelH + 2;
  for (XLONG j = 0; j < kLightH; j++) {
    const double t = 1 - std::fabs(j - (kLightH - 1) / 2.0) / (kLightH / 2.0);
    c.Fill(0, top + j, kLightW, 1, xMixColor(TRGBA(200, 120, 20), TRGBA(255, 250, 190), t));
  }
}

void DrawTurnArrow(CArtCanvas& c) {
  const TRGBA tip(255, 236, 140), end(214, 110, 20), edge(70, 30, 6);
  c.VGradient(0, 0, kArrowW, kArrowH, tip, end);
  // The texture's sides and bottom become the arrow's outline.
  c.Fill(0, 0, 2, kArrowH, edge);
  c.Fill(kArrowW - 2, 0, 2, kArrowH, edge);
  c.Fill(0, kArrowH - 3, kArrowW, 3, edge);
  c.Fill(kArrowW / 2 - 2, 6, 4, kArrowH - 14, xShadeColor(tip, 1.1));
}

struct TPicture {
  XLONG width, height;
  std::function<void(CArtCanvas&)> draw;
};

std::map<std::string, TPicture> Pictures() {
  return {
      {"cards", {13 * kCardW, 4 * kCardH, DrawCards}},
      {"cardback", {kCardW, kCardH, DrawBack}},
      {"chips", {5 * (kChipW + 1), kChipH, DrawChipStrip}},
      {"panelchips", {20 * kButton, kColourSets * kButton, DrawPanelChips}},
      {"machinechips", {20 * kButton, kButton, DrawMachineChips}},
      {"panel", {kPanelW, kPanelH + 2 + kLightH, DrawPanel}},
      {"turnarrow", {kArrowW, kArrowH, DrawTurnArrow}},
  };
}

}  // namespace

int main(int argc, char** argv) {
  const std::map<std::string, TPicture> pictures = Pictures();
  const auto found = argc == 3 ? pictures.find(argv[1]) : pictures.end();
  if (found == pictures.end()) {
    std::fprintf(stderr, "usage: tableart PICTURE OUT.bmp, PICTURE one of:");
    for (const auto& [name, picture] : pictures) std::fprintf(stderr, " %s", name.c_str());
    std::fprintf(stderr, "\n");
    return 2;
  }
  char* toolArgs[] = {argv[0], argv[2], nullptr};
  const TPicture& p = found->second;
  return xRunDrawTool(2, toolArgs, "tableart", p.width, p.height, [&p](CBitmap& b) {
    CArtCanvas canvas(b);
    p.draw(canvas);
  });
}
