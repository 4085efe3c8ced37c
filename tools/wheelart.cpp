// wheelart WHAT ...: draws and synthesises the roulette table's own kit from its one layout
// (wheelgeometry.h).
//   table OUT.bmp      the table, 800 x 600, 24-bit: felt, wheel bed, the single-zero layout
//   map OUT.bmp        the spot map, 400 x 300, 8-bit: the spot under each pair of table pixels
//   wheel OUT.bmp      the single-zero wheel's 37 frames in one row, a pocket apart
//   close OUT.bmp      the close view's 37 frames in one row: the turning rotor
//   chips OUT.bmp      five chip strips, one per seat colour, each 1, 5, 25, 100, 500
//   led OUT.bmp        the history's digits: black row, red row, the zero glyph
//   marker|littleball|bigball|betsign OUT.bmp
//   sound N OUT.wav [SPOKEN]  sample N: the words SPOKEN (espeak-ng's WAVE) or a sound of its own
//   music OUT.mid      the table's tune
//   data               the script's coordinate items, printed
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "artcanvas.h"
#include "kitfiles.h"
#include "wheelgeometry.h"

namespace {

using namespace wheelgeo;

const std::string kSans = std::string(CORVEX_FONT_DIR) + "/DejaVuSans.ttf";
const std::string kBold = std::string(CORVEX_FONT_DIR) + "/DejaVuSans-Bold.ttf";
const TRGBA kFelt(16, 96, 54), kLine(236, 230, 206), kRed(184, 26, 30), kBlack(24, 24, 28);
const TRGBA kGreen(18, 140, 60), kKey(0, 255, 0);
constexpr int kChipW = 22, kChipH = 12, kWheelFrames = kPockets, kCloseFrames = kPockets;

// ---- The table ----

void Box(CArtCanvas& c, int x0, int y0, int x1, int y1, TRGBA fill) {
  c.Fill(x0, y0, x1 - x0, y1 - y0, fill);
  c.Fill(x0, y0, x1 - x0, 2, kLine), c.Fill(x0, y1 - 1, x1 - x0, 2, kLine);
  c.Fill(x0, y0, 2, y1 - y0, kLine), c.Fill(x1 - 1, y0, 2, y1 - y0 + 1, kLine);
}

void DrawLayout(CArtCanvas& c) {
  CArtFont font(kBold, 16), number(kBold, 14), small(kBold, 12);
  // A cell's number keeps to the band its oval leaves between the chips (kLabelY): a size lower,
  // widened to be read as well.
  CArtFont cellNumber(kBold, 13, 15);
  const TRGBA shadow(0, 0, 0);
  for (int k = 0; k < kColumns; k++)
    for (int r = 0; r < kRows; r++) {
      const int n = 3 * k + r + 1;
      const int x = kGridLeft + k * kCellW, y = kGridTop + (2 - r) * kCellH;
      Box(c, x, y, x + kCellW, y + kCellH, kFelt);
      c.Ellipse(x + kCellW / 2.0, y + kLabelY, 14, kLabelRY, Red(n) ? kRed : kBlack);
      cellNumber.Centred(c, x + kCellW / 2, y + kLabelY - 8, std::to_string(n), kLine, shadow);
    }
  Box(c, kZeroLeft, kGridTop, kGridLeft, kGridBottom, kFelt);
  c.Ellipse((kZeroLeft + kGridLeft) / 2.0, kZeroLabelY, 16, 22, kGreen);
  font.Centred(c, (kZeroLeft + kGridLeft) / 2, kZeroLabelY - 9, "0", kLine, shadow);
  for (int r = 0; r < kRows; r++) {
    const int y = kGridTop + (2 - r) * kCellH;
    Box(c, kGridRight, y, kColumnBetRight, y + kCellH, kFelt);
    small.Centred(c, (kGridRight + kColumnBetRight) / 2, y + kCellH - kOutsideLabelUp, "2 to 1",
                  kLine, shadow);
  }
  static const char* const kDozens[3] = {"1st 12", "2nd 12", "3rd 12"};
  for (int d = 0; d < 3; d++) {
    const int x = kGridLeft + d * 4 * kCellW;
    Box(c, x, kGridBottom, x + 4 * kCellW, kDozenBottom, kFelt);
    font.Centred(c, x + kCellW, kGridBottom + 9, kDozens[d], kLine, shadow);
  }
  static const char* const kEvens[6] = {"1-18", "EVEN", "", "", "ODD", "19-36"};
  for (int e = 0; e < 6; e++) {
    const int x = kGridLeft + e * 2 * kCellW;
    Box(c, x, kDozenBottom, x + 2 * kCellW, kEvenBottom, kFelt);
    const double cx = x + kCellW, cy = (kDozenBottom + kEvenBottom) / 2.0;
    if (e == 2 || e == 3)
      c.Polygon({{cx - 22, cy}, {cx, cy - 12}, {cx + 22, cy}, {cx, cy + 12}}, e == 2 ? kRed : kBlack);
    else
      number.Centred(c, static_cast<XLONG>(cx), kEvenBottom - kOutsideLabelUp, kEvens[e], kLine,
                     shadow);
  }
}

void DrawTable(CBitmap& b) {
  CArtCanvas c(b);
  c.Fill(0, 0, 800, 600, kFelt);
  // The wooden bed of the wheel, the panels of the result, limits and history.
  c.RoundRect(kWheelCtrlX - 4, kWheelCtrlY - 4, kWheelSize + 8, kWheelSize + 8, 10,
              TRGBA(70, 40, 22));
  c.RoundRect(kCloseX - 4, kCloseY - 4, kCloseW + 8, kCloseH + 8, 8, TRGBA(12, 60, 34));
  c.RoundRect(kHistoryX - 3, kHistoryY - 3, kHistoryW + 6, kHistoryH + 6, 4, TRGBA(10, 10, 12));
  DrawLayout(c);
}

std::vector<uint8_t> SpotMap() {
  std::vector<uint8_t> map(400 * 300, 0);
  for (int y = 0; y < 300; y++)
    for (int x = 0; x < 400; x++) map[y * 400 + x] = uint8_t(SpotAt(2 * x, 2 * y));
  return map;
}

// ---- The wheel and the close view ----

TRGBA PocketColour(int number) {
  if (number == 0) return kGreen;
  return Red(number) ? kRed : kBlack;
}

// Pocket `number` between angles a0 and a1 and between the ellipses of radii `in` and `out` about
// (cx, cy) (circles on the wheel, a slant in the close view), with its brass edge at a0.
void PocketSector(CArtCanvas& c, double cx, double cy, double a0, double a1, TPointF in,
                  TPointF out, int number) {
  std::vector<TPointF> p;
  for (int s = 0; s <= 4; s++) {
    const double t = a0 + (a1 - a0) * s / 4;
    p.push_back({cx + out.x * std::cos(t), cy + out.y * std::sin(t)});
  }
  for (int s = 4; s >= 0; s--) {
    const double t = a0 + (a1 - a0) * s / 4;
    p.push_back({cx + in.x * std::cos(t), cy + in.y * std::sin(t)});
  }
  c.Polygon(p, PocketColour(number));
  c.Line(cx + in.x * std::cos(a0), cy + in.y * std::sin(a0), cx + out.x * std::cos(a0),
         cy + out.y * std::sin(a0), 1.2, TRGBA(210, 180, 90));
}

void DrawWheelFrame(CArtCanvas& c, int ox, int oy, int frame, CArtFont& digits) {
  const double cx = ox + kWheelSize / 2.0, cy = oy + kWheelSize / 2.0;
  c.Clip(ox, oy, kWheelSize, kWheelSize);
  c.Fill(ox, oy, kWheelSize, kWheelSize, TRGBA(70, 40, 22));
  c.Disc(cx, cy, kRimR + 4, TRGBA(112, 66, 34));
  c.Disc(cx, cy, kTrackR + 8, TRGBA(150, 110, 70));
  c.Ring(cx, cy, kTrackR - 3, kTrackR + 3, TRGBA(170, 130, 86));
  // The pockets: each a sector between the pocket ring's radii.
  for (int j = 0; j < kPockets; j++) {
    const double a = PocketAngle(j, frame);
    const double a0 = a - kPocketStep / 2, a1 = a + kPocketStep / 2;
    const double r0 = kPocketR - 16, r1 = kPocketR + 16;
    PocketSector(c, cx, cy, a0, a1, {r0, r0}, {r1, r1}, kWheelOrder[j]);
    const std::string label = std::to_string(kWheelOrder[j]);
    // The number at the pocket's outer end, the ball's place nearer the hub.
    const double tr = kPocketR + 9;
    digits.Centred(c, int(std::lround(cx + tr * std::cos(a))),
                   int(std::lround(cy + tr * std::sin(a))) - 5, label, kLine, kLine);
  }
  // The rotor and its turning arms.
  c.Disc(cx, cy, kPocketR - 16, TRGBA(120, 70, 36));
  c.Disc(cx, cy, 30, TRGBA(190, 150, 60));
  for (int arm = 0; arm < 4; arm++) {
    const double a = frame * kPocketStep + arm * kPi / 2;
    c.Line(cx, cy, cx + 44 * std::cos(a), cy + 44 * std::sin(a), 5, TRGBA(220, 190, 90));
  }
  c.Disc(cx, cy, 8, TRGBA(240, 220, 150));
  // The deflectors stand on the ball track beyond the pockets, so no pocket is ever hidden.
  for (int d = 0; d < 8; d++) {
    const double a = kLandingAngle + kPi / 8 + d * kPi / 4, r = kTrackR;
    const double ux = std::cos(a), uy = std::sin(a);
    c.Polygon({{cx + (r - 3) * ux, cy + (r - 3) * uy},
               {cx + r * ux - 3 * uy, cy + r * uy + 3 * ux},
               {cx + (r + 3) * ux, cy + (r + 3) * uy},
               {cx + r * ux + 3 * uy, cy + r * uy - 3 * ux}},
              TRGBA(226, 200, 120));
  }
  c.NoClip();
}

void DrawCloseFrame(CArtCanvas& c, int ox, int oy, int frame) {
  c.Clip(ox, oy, kCloseW, kCloseH);
  c.VGradient(ox, oy, kCloseW, kCloseH, TRGBA(20, 70, 40), TRGBA(8, 36, 20));
  const double cx = ox + kCloseCX, cy = oy + kCloseCY;
  c.Ellipse(cx, cy, kCloseRimRX, kCloseRimRY, TRGBA(112, 66, 34));
  c.Ellipse(cx, cy, kCloseTrackRX + 5, kCloseTrackRY + 3, TRGBA(150, 110, 70));
  c.Ellipse(cx, cy, kClosePocketOutRX + 2, kClosePocketOutRY + 1, TRGBA(210, 180, 90));
  // The pockets' ring at a slant, turning a pocket a frame as the wheel does.
  for (int j = 0; j < kPockets; j++) {
    const double a = (j + frame) * kPocketStep - kPocketStep / 2, b = a + kPocketStep;
    PocketSector(c, cx, cy, a, b, {kClosePocketInRX, kClosePocketInRY},
                 {kClosePocketOutRX, kClosePocketOutRY}, kWheelOrder[j]);
  }
  c.Ellipse(cx, cy, kClosePocketInRX, kClosePocketInRY, TRGBA(120, 70, 36));
  for (int arm = 0; arm < 4; arm++) {
    const double a = frame * kPocketStep + arm * kPi / 2;
    c.Line(cx, cy, cx + 40 * std::cos(a), cy + 18 * std::sin(a), 4, TRGBA(220, 190, 90));
  }
  c.Ellipse(cx, cy, 14, 7, TRGBA(240, 220, 150));
  c.NoClip();
}

// ---- Small pictures ----

// A chip seen from above at a slant, as the panel's chips look: its body in its value's colour
// (white 1, red 5, green 25, black 100, purple 500) with the value in bold ink that stands out
// from it, ringed in the seat's colour so that the seat's chips are told apart.
void DrawChip(CArtCanvas& c, CArtFont& font, int x, int y, TRGBA seat, TRGBA body,
              const std::string& value) {
  const double cx = x + kChipW / 2.0, top = kChipH / 2.0 - 0.75;
  // Edges blend into felt, not into the see-through key, so no key-green fringe shows.
  c.Fill(x, y, kChipW, kChipH, kFelt);
  c.Ellipse(cx, y + top + 1.5, kChipW / 2.0, top + 0.25, xShadeColor(seat, 0.5));
  c.Ellipse(cx, y + top, kChipW / 2.0, top, seat);
  auto inside = [&](double px, double py, double cy, double ry) {
    const double u = (px - cx) / (kChipW / 2.0), v = (py - cy) / ry;
    return u * u + v * v <= 1;
  };
  for (int j = 0; j < kChipH; j++)
    for (int i = 0; i < kChipW; i++) {
      const double px = x + i + 0.5, py = y + j + 0.5;
      if (!inside(px, py, y + top + 1.5, top + 0.25) && !inside(px, py, y + top, top))
        c.Fill(x + i, y + j, 1, 1, kKey);
    }
  // A dark line keeps the ring apart from a body of the same colour.
  c.Ellipse(cx, y + top, kChipW / 2.0 - 1.5, top - 1, TRGBA(20, 20, 20));
  c.Ellipse(cx, y + top, kChipW / 2.0 - 2.5, top - 1.5, body);
  const bool light = body.red + body.green + body.blue > 600;
  const TRGBA ink = light ? TRGBA(20, 20, 20) : TRGBA(255, 255, 255);
  const int w = font.Width(value);
  font.Draw(c, static_cast<XLONG>(std::lround(cx - w / 2.0)),
            static_cast<XLONG>(y + top - font.Ascender() / 2.0 - 1.5), value, ink);
}

void DrawChips(CBitmap& b) {
  CArtCanvas c(b);
  c.Fill(0, 0, b.width, b.height, kKey);
  CArtFont font(kBold, 8);
  // The seats' rings are the colour sets of the panel's chips, seat by seat.
  static const TRGBA kSeat[5] = {TRGBA(222, 184, 84), TRGBA(60, 120, 220), TRGBA(220, 70, 60),
                                 TRGBA(70, 190, 90), TRGBA(230, 140, 40)};
  // The panel's chip colours; the green a shade darker, so white digits stand out on it.
  static const TRGBA kBody[5] = {TRGBA(236, 236, 230), TRGBA(190, 30, 36), TRGBA(24, 124, 52),
                                 TRGBA(30, 30, 34), TRGBA(120, 50, 150)};
  static const char* const kValue[5] = {"1", "5", "25", "100", "500"};
  for (int s = 0; s < 5; s++)
    for (int v = 0; v < 5; v++) {
      c.Clip(v * (kChipW + 1), s * kChipH, kChipW, kChipH);
      DrawChip(c, font, v * (kChipW + 1), s * kChipH, kSeat[s], kBody[v], kValue[v]);
    }
  c.NoClip();
}

void DrawLed(CBitmap& b) {
  CArtCanvas c(b);
  c.Fill(0, 0, b.width, b.height, TRGBA(10, 10, 12));
  // Each digit, widened, fills its 9 x 10 cell but for a column: a number's digits stand in cells
  // side by side, and smaller digits centred in them stood apart ("15" read "1 5").
  CArtFont font(kBold, 12, 14);
  for (int d = 0; d < 10; d++)
    for (int row = 0; row < 2; row++) {
      const TRGBA ink = row ? TRGBA(240, 50, 50) : TRGBA(230, 230, 230);
      c.Clip(10 * d, 11 * row, 9, 10);
      font.Centred(c, 10 * d + 4, 11 * row - 2, std::to_string(d), ink, ink);
    }
  c.NoClip();
  c.Fill(100, 0, 9, 10, TRGBA(20, 130, 50));
  c.Clip(100, 0, 9, 10);
  font.Centred(c, 104, -2, "0", TRGBA(240, 240, 240), TRGBA(240, 240, 240));
  c.NoClip();
}

void DrawBall(CBitmap& b) {
  CArtCanvas c(b);
  const double r = b.width / 2.0;
  // The edge blends into the ball's own shade and all beyond it becomes the key: no fringe of
  // the key's green shows round the ball.
  c.Fill(0, 0, b.width, b.height, TRGBA(150, 150, 160));
  c.Disc(r - 0.5, r - 0.5, r - 1.5, TRGBA(235, 235, 240));
  c.Disc(r - r / 3, r - r / 3, r / 3, TRGBA(255, 255, 255));
  for (int y = 0; y < b.height; y++)
    for (int x = 0; x < b.width; x++)
      if (std::hypot(x + 0.5 - r, y + 0.5 - r) > r - 0.25) c.Fill(x, y, 1, 1, kKey);
}

void DrawMarker(CBitmap& b) {
  CArtCanvas c(b);
  c.Fill(0, 0, b.width, b.height, kKey);
  c.Disc(8, 8, 7.5, TRGBA(60, 40, 10));
  c.Disc(8, 8, 6.5, TRGBA(250, 210, 60));
  c.Disc(8, 8, 3, TRGBA(255, 250, 220));
}

void DrawBetSigns(CBitmap& b) {
  CArtCanvas c(b);
  CArtFont font(kBold, 14);
  static const char* const kSigns[3] = {"Table minimum $1", "Table minimum $5", "Table minimum $25"};
  for (int i = 0; i < 3; i++) {
    c.Clip(i * 200, 0, 200, 28);
    c.Fill(i * 200, 0, 200, 28, kFelt);
    c.RoundRect(i * 200 + 2, 2, 196, 24, 6, TRGBA(120, 20, 24));
    font.Centred(c, i * 200 + 100, 6, kSigns[i], TRGBA(250, 230, 160), TRGBA(0, 0, 0));
  }
  c.NoClip();
}

// ---- Sounds ----

std::vector<int16_t> Synth(int n) {
  using kitfiles::kRate;
  std::vector<int16_t> out;
  auto push = [&out](double v) {
    out.push_back(int16_t(std::lround(std::max(-1.0, std::min(1.0, v)) * 30000)));
  };
  auto tone = [&](double f, double seconds, double decay, double level) {
    for (int i = 0; i < int(seconds * kRate); i++) {
      const double t = double(i) / kRate;
      push(level * std::exp(-decay * t) * (std::sin(2 * kPi * f * t) + 0.3 * std::sin(4 * kPi * f * t)));
    }
  };
  uint32_t seed = 4242u + uint32_t(n) * 7919u;
  auto noise = [&](double seconds, double decay, double level) {
    for (int i = 0; i < int(seconds * kRate); i++) {
      seed = seed * 1103515245u + 12345u;
      push(level * std::exp(-decay * i / double(kRate)) * (double((seed >> 16) & 0x7FFF) / 16384.0 - 1));
    }
  };
  auto silence = [&](double seconds) { out.insert(out.end(), size_t(seconds * kRate), 0); };
  switch (n) {
    case 37:
    case 45:
      silence(0.05);
      break;
    case 38:  // a new round
      tone(880, 0.15, 6, 0.4), tone(1175, 0.3, 5, 0.4);
      break;
    case 39:  // the ball rolling, looped: a rumble of even loudness
      for (int k = 0; k < 8; k++) noise(0.06, 4, 0.25);
      break;
    case 40:  // the ball dropping into the pockets
      for (int k = 0; k < 5; k++) noise(0.04, 60, 0.6 - 0.1 * k), silence(0.05 + 0.02 * k);
      break;
    case 46:  // three seconds left
      tone(1400, 0.08, 20, 0.5), silence(0.06), tone(1400, 0.08, 20, 0.5);
      break;
    case 47:  // a chip
      noise(0.05, 50, 0.5), tone(3200, 0.04, 80, 0.3);
      break;
    case 48:  // the player won
      tone(660, 0.12, 6, 0.45), tone(880, 0.12, 6, 0.45), tone(1320, 0.35, 4, 0.45);
      break;
    case 49:  // a refused bet
      tone(180, 0.25, 6, 0.5);
      break;
    case 50:  // the final bet corrected
      tone(520, 0.12, 8, 0.45), tone(390, 0.2, 8, 0.45);
      break;
    case 51:  // a button
      tone(1800, 0.03, 90, 0.5);
      break;
    default:  // a word of the croupier: a voiced tone whose pitch names it
      tone(160 + 8 * n, 0.35, 5, 0.45);
      break;
  }
  return out;
}

// ---- The script's coordinates ----

void PrintArray(const char* key, const std::vector<long>& v) {
  printf("    %s = {", key);
  for (size_t i = 0; i < v.size(); i++) printf(i ? ", %ld" : " %ld", v[i]);
  printf(" }\n");
}

int PrintData() {
  std::vector<long> xs(256, 0), ys(256, 0);
  for (int s = kFirstSpot; s < kSpots; s++) {
    int x, y;
    SpotCentre(s, x, y);
    xs[s] = x, ys[s] = y;
  }
  PrintArray("CORDDATA_X", xs);
  PrintArray("CORDDATA_Y", ys);
  std::vector<long> x, y;
  auto path = [&](const char* name, int count, void (*at)(int, long&, long&)) {
    x.assign(count, 0), y.assign(count, 0);
    for (int f = 0; f < count; f++) at(f, x[f], y[f]);
    PrintArray((std::string(name) + "_X").c_str(), x);
    PrintArray((std::string(name) + "_Y").c_str(), y);
  };
  path("LITTLEBALLSPIN", 19, SpinPoint);
  path("LITTLEBALLDROP", 36, DropPoint);
  path("LITTLEBALLAROUND", kPockets, AroundPoint);
  path("BIGBALLSPIN", 19, CloseSpinPoint);
  path("BIGBALLDROP", 36, CloseDropPoint);
  path("BIGBALLANIM", 12, CloseBouncePoint);
  // The close view shows no numbers: the big ball lands at one place whatever the pocket.
  PrintArray("BIGBALLCHANGE_X", std::vector<long>(kPockets, 0));
  PrintArray("BIGBALLCHANGE_Y", std::vector<long>(kPockets, 0));
  // Nothing on the wheel covers a pocket: the ball in it is seen in every frame.
  for (int p = 0; p < kPockets; p++)
    PrintArray(("HIDDENFRAMES_" + std::to_string(p)).c_str(), std::vector<long>(kPockets, 1));
  return 0;
}

int Usage() {
  fprintf(stderr,
          "usage: wheelart table|map|wheel|close|chips|led|marker|littleball|bigball|betsign "
          "OUT.bmp | sound N OUT.wav [SPOKEN.wav] | music OUT.mid | data\n");
  return 2;
}

template <typename TDraw>
int Save(const char* out, XLONG w, XLONG h, TDraw draw) {
  CBitmap b;
  CBMPPic bmp;
  if (!b.CreateRGB(w, h, 24, 8, 8, 8, 16, 8, 0, 0)) return 1;
  draw(b);
  return bmp.Save(out, &b, nullptr, nullptr, 0) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string what = argv[1];
  if (what == "data") return PrintData();
  if (argc < 3) return Usage();
  if (what == "music")
    return xWriteTune(argv[2], {67, 72, 76, 79, 79, 76, 79, 84, 84, 84, 74, 71, 67, 67}, 11) ? 0 : 1;
  if (what == "sound") {
    if (argc < 4) return Usage();
    std::vector<int16_t> s = argc > 4 ? kitfiles::ReadWave(argv[4]) : std::vector<int16_t>();
    if (s.empty()) s = Synth(atoi(argv[2]));
    return xWriteWave(argv[3], s) ? 0 : 1;
  }
  if (what == "map")
    return kitfiles::WriteMap(argv[2], SpotMap(), 400, 300,
                              [](int i, uint8_t& r, uint8_t& g, uint8_t& b) {
                                r = uint8_t(i), g = uint8_t((i * 7) & 0xFF), b = uint8_t((i * 13) & 0xFF);
                              })
               ? 0
               : 1;
  CGlobalsScope globals;
  if (!globals.Started()) return 1;
  const char* out = argv[2];
  if (what == "table") return Save(out, 800, 600, DrawTable);
  if (what == "wheel")
    return Save(out, kWheelFrames * kWheelSize, kWheelSize, [](CBitmap& b) {
      CArtCanvas c(b);
      CArtFont digits(kBold, 9);
      for (int f = 0; f < kWheelFrames; f++) DrawWheelFrame(c, f * kWheelSize, 0, f, digits);
    });
  if (what == "close")
    return Save(out, kCloseFrames * kCloseW, kCloseH, [](CBitmap& b) {
      CArtCanvas c(b);
      for (int f = 0; f < kCloseFrames; f++) DrawCloseFrame(c, f * kCloseW, 0, f);
    });
  if (what == "chips") return Save(out, 5 * (kChipW + 1), 5 * kChipH, DrawChips);
  if (what == "led") return Save(out, 110, 21, DrawLed);
  if (what == "marker") return Save(out, 16, 16, DrawMarker);
  if (what == "littleball") return Save(out, 8, 8, DrawBall);
  if (what == "bigball") return Save(out, kBigBall, kBigBall, DrawBall);
  if (what == "betsign") return Save(out, 600, 28, DrawBetSigns);
  return Usage();
}
