// drawpokerart WHAT OUT: draws and synthesises the video-poker table's own kit.
//   machinem OUT.bmp     the middle window's machine, 400 x 516: the cabinet with the pay table
//                        (jacks or better, coins by win and bet) set in DejaVu, the counters'
//                        labels and the card bed
//   machinel, machiner   the neighbours' windows, 200 x 516: the right and the left half of a
//                        machine seen from further away
//   bushl, bushr         the windows where the row of machines ends, 200 x 516
//   lamps OUT.bmp        the lamps: pay-table columns and rows, logo, hold, credit, idle, arrows
//   signs OUT.bmp        the coin-value signs $0.25, $0.50, $1.00 and $5.00, 90 x 36 each
//   digits OUT.bmp       the counters' ten digits, 16 x 24 each
//   coindrop OUT.bmp     a falling coin turning, 12 frames of 24 x 24
//   coininsert OUT.bmp   a coin going into the slot, 8 frames of 24 x 24
//   sound N OUT.wav      table sound N (0 click, 1 coins paid out, 2 coin in, 3 card turned,
//                        4 button, 5 count-up tick): 16-bit mono PCM at 22050 Hz
// Everything is computed from the arguments and the pay table, so a build always gives the same
// bytes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "artcanvas.h"
#include "soundwrite.h"
#include "corvex/testing.h"
#include "std/drawpoker/drawpokerrules.h"

namespace {

const std::string kFace = std::string(CORVEX_FONT_DIR) + "/DejaVuSans.ttf";
const std::string kBold = std::string(CORVEX_FONT_DIR) + "/DejaVuSans-Bold.ttf";

const TRGBA kCabinet(24, 30, 84), kCabinetEdge(10, 12, 40), kGold(250, 210, 90),
    kYellow(255, 236, 120), kWhite(240, 240, 240), kRed(230, 40, 30), kFelt(18, 90, 60);

// The pay table's rows from the top: win ids 10 down to 2.
const char* const kHands[11] = {"",           "",          "JACKS OR BETTER", "TWO PAIR",
                                "THREE OF A KIND", "STRAIGHT", "FLUSH",        "FULL HOUSE",
                                "FOUR OF A KIND",  "STRAIGHT FLUSH", "ROYAL FLUSH"};

// The cabinet of a machine whose middle stands at cx, scaled by s (1 the middle window's).
void Cabinet(CArtCanvas& c, double cx, double s) {
  c.VGradient(0, 0, c.Width(), c.Height(), TRGBA(8, 8, 20), TRGBA(30, 20, 40));
  c.RoundRect(cx - 196 * s, 4, 392 * s, 508, 14 * s, kCabinetEdge);
  c.RoundRect(cx - 190 * s, 8, 380 * s, 500, 12 * s, kCabinet);
  // The card bed.
  c.RoundRect(cx - 190 * s, 196, 380 * s, 110, 6, kFelt);
}

void PayTable(CArtCanvas& c, double cx, double s, bool full) {
  CArtFont small(kBold, full ? 11 : 8);
  for (XLONG row = 0; row < 9; row++) {
    const XLONG id = 10 - row;
    const XLONG y = 12 + row * 16;
    small.Draw(c, static_cast<XLONG>(cx - 176 * s), y, kHands[id], kYellow);
    for (XLONG b = 0; b < 5; b++) {
      char text[16];
      snprintf(text, sizeof text, "%ld", static_cast<long>(CDrawpokerRules::payTable[id][b]));
      const XLONG colX = static_cast<XLONG>(cx + (-64 + b * 50 + 44) * s);
      small.Draw(c, colX - small.Width(text), y, text, b == 4 && id == 10 ? kRed : kWhite);
    }
  }
  c.Fill(static_cast<XLONG>(cx - 190 * s), 158, static_cast<XLONG>(380 * s), 1, kGold);
}

void Labels(CArtCanvas& c, double ox) {
  CArtFont small(kBold, 10);
  small.Draw(c, static_cast<XLONG>(ox + 20), 316, "WIN", kGold);
  small.Draw(c, static_cast<XLONG>(ox + 110), 316, "CREDITS", kGold);
  small.Draw(c, static_cast<XLONG>(ox + 252), 316, "BET", kGold);
  c.Fill(static_cast<XLONG>(ox + 16), 328, 90, 28, TRGBA(0, 0, 0));
  c.Fill(static_cast<XLONG>(ox + 106), 328, 90, 28, TRGBA(0, 0, 0));
  c.Fill(static_cast<XLONG>(ox + 258), 328, 24, 28, TRGBA(0, 0, 0));
}

void Machine(CBitmap& b, const std::string& which) {
  CArtCanvas c(b);
  if (which == "machinem") {
    Cabinet(c, 200, 1.0);
    PayTable(c, 200, 1.0, true);
    Labels(c, 0);
    CArtFont title(kBold, 16);
    title.Centred(c, 140, 170, "VIDEO POKER", kGold, TRGBA(0, 0, 0));
    return;
  }
  // A neighbour: its right half in the left window, its left half in the right one, each a
  // smaller machine whose middle lies on the window's outer edge.
  const double cx = which == "machinel" ? 0 : 200;
  Cabinet(c, cx, 0.72);
  PayTable(c, cx, 0.72, false);
  Labels(c, 0);
}

void Bush(CBitmap& b, bool left) {
  CArtCanvas c(b);
  c.VGradient(0, 0, 200, 516, TRGBA(10, 16, 30), TRGBA(14, 40, 22));
  uint32_t seed = left ? 7u : 11u;
  for (int i = 0; i < 90; i++) {
    seed = seed * 1103515245u + 12345u;
    const double x = (seed >> 8) % 200, y = 260 + (seed >> 16) % 256;
    const double r = 12 + (seed >> 4) % 22;
    c.Disc(x, y, r, TRGBA(20 + (seed % 40), 80 + (seed >> 3) % 80, 30 + (seed >> 7) % 30));
  }
}

// Black is each lamp's clear colour: the window keys a lamp's picture by its top-left pixel, so
// no lamp's shape touches its top corners.
void Lamps(CBitmap& b) {
  CArtCanvas c(b);
  c.Fill(0, 0, b.width, b.height, TRGBA(0, 0, 0));
  c.RoundRect(1, 0, 44, 6, 2, kYellow);                                  // column lamp
  c.RoundRect(1, 8, 28, 5, 2, kYellow);                                  // small column lamp
  c.Polygon({{50, 1}, {61, 6}, {50, 11}}, kRed);                         // row lamp
  c.Disc(74, 8, 7.5, kRed);                                              // logo lamp
  c.Disc(74, 8, 3, TRGBA(255, 200, 200));
  CArtFont bold(kBold, 12), small(kBold, 10);
  // 14 high: under the card and above the "WIN" and "CREDITS" captions.
  c.RoundRect(90, 0, 64, 14, 4, kYellow);
  bold.Centred(c, 122, 0, "HELD", TRGBA(20, 20, 60), TRGBA(20, 20, 60));
  c.RoundRect(90, 20, 44, 14, 3, kYellow);
  small.Centred(c, 112, 21, "HELD", TRGBA(20, 20, 60), TRGBA(20, 20, 60));
  c.Polygon({{179, 1}, {161, 10}, {179, 19}}, kGold);                    // left arrow
  c.Polygon({{183, 1}, {201, 10}, {183, 19}}, kGold);                    // right arrow
  small.Centred(c, 50, 42, "INSERT COIN", kRed, kRed);
  small.Centred(c, 35, 58, "INSERT", kRed, kRed);
  small.Centred(c, 160, 42, "GAME OVER", kYellow, kYellow);
}

void Signs(CBitmap& b) {
  CArtCanvas c(b);
  const char* const kText[4] = {"$0.25", "$0.50", "$1.00", "$5.00"};
  CArtFont bold(kBold, 18);
  for (int i = 0; i < 4; i++) {
    c.RoundRect(i * 90 + 1, 1, 88, 34, 8, kGold);
    c.RoundRect(i * 90 + 4, 4, 82, 28, 6, TRGBA(120, 20, 20));
    bold.Centred(c, i * 90 + 45, 7, kText[i], kWhite, TRGBA(0, 0, 0));
  }
}

void Digits(CBitmap& b) {
  CArtCanvas c(b);
  c.Fill(0, 0, b.width, b.height, TRGBA(0, 0, 0));
  CArtFont bold(kBold, 20);
  for (int d = 0; d < 10; d++) {
    const std::string text(1, static_cast<char>('0' + d));
    bold.Centred(c, d * 16 + 8, 1, text, kRed, kRed);
  }
}

// A coin seen turning: an ellipse whose width follows the frame's angle.
void Coin(CArtCanvas& c, double cx, double cy, double angle, double size) {
  const double w = std::max(1.5, std::fabs(std::cos(angle)) * size);
  c.Ellipse(cx, cy, w, size, TRGBA(160, 120, 30));
  c.Ellipse(cx, cy, std::max(1.0, w - 2), size - 2, kGold);
}

void CoinDrop(CBitmap& b) {
  CArtCanvas c(b);
  c.Fill(0, 0, b.width, b.height, TRGBA(0, 0, 0));
  for (int f = 0; f < 12; f++) Coin(c, f * 24 + 12, 12, f * M_PI / 6, 10);
}

void CoinInsert(CBitmap& b) {
  CArtCanvas c(b);
  c.Fill(0, 0, b.width, b.height, TRGBA(0, 0, 0));
  for (int f = 0; f < 8; f++) {
    c.Fill(f * 24 + 2, 20, 20, 3, TRGBA(90, 90, 90));  // the slot
    Coin(c, f * 24 + 12, 4 + f * 2, M_PI / 2 * (f % 2), 9 - f);
  }
}

std::vector<int16_t> Synth(int n) {
  CToneWriter w;
  const uint32_t seed = 4242u + uint32_t(n) * 131u;
  switch (n) {
    case 1:  // coins paid out: a bright clink
      w.Tone(2600, 0.04, 50, 0.5), w.Tone(3400, 0.08, 40, 0.4);
      break;
    case 2:  // a coin in: a clink and a drop
      w.Tone(3000, 0.05, 60, 0.5), w.Noise(0.06, 50, 0.3, seed);
      break;
    case 3:  // a card turned: a short brush
      w.Noise(0.07, 45, 0.45, seed);
      break;
    case 5:  // one tick of the count-up
      w.Tone(1500, 0.025, 120, 0.45);
      break;
    default:  // the clicks
      w.Tone(1900, 0.03, 100, 0.5);
      break;
  }
  return w.samples;
}

int Usage() {
  fprintf(stderr,
          "usage: drawpokerart machinel|machinem|machiner|bushl|bushr|lamps|signs|digits|"
          "coindrop|coininsert OUT.bmp\n       drawpokerart sound N OUT.wav\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string what = argv[1];
  if (what == "sound") {
    if (argc != 4) return Usage();
    const int n = atoi(argv[2]);
    if (n < 0 || n > 5) return Usage();
    return xWriteWave(argv[3], Synth(n)) ? 0 : 1;
  }
  struct SPicture {
    const char* name;
    XLONG width, height;
  };
  static const SPicture kPictures[] = {
      {"machinem", 400, 516}, {"machinel", 200, 516}, {"machiner", 200, 516},
      {"bushl", 200, 516},    {"bushr", 200, 516},    {"lamps", 212, 72},
      {"signs", 360, 36},     {"digits", 160, 24},    {"coindrop", 288, 24},
      {"coininsert", 192, 24}};
  const SPicture* p = nullptr;
  for (const SPicture& k : kPictures)
    if (what == k.name) p = &k;
  if (!p || argc != 3) return Usage();
  CGlobalsScope globals;
  if (!globals.Started()) return 1;
  CBitmap b;
  if (!b.CreateRGB(p->width, p->height, 24, 8, 8, 8, 16, 8, 0, 0)) return 1;
  if (what.rfind("machine", 0) == 0)
    Machine(b, what);
  else if (what == "bushl" || what == "bushr")
    Bush(b, what == "bushl");
  else if (what == "lamps")
    Lamps(b);
  else if (what == "signs")
    Signs(b);
  else if (what == "digits")
    Digits(b);
  else if (what == "coindrop")
    CoinDrop(b);
  else
    CoinInsert(b);
  CBMPPic bmp;
  if (!bmp.Save(argv[2], &b, nullptr, nullptr, 0)) {
    fprintf(stderr, "drawpokerart: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
