// twentyoneart WHAT ...: draws and synthesises the blackjack table's own kit.
//   table POSE SCRIPT OUT.bmp   the table's background for camera pose POSE (0-4), 800 x 600,
//                               24-bit: the felt, rail, betting circles, shoe and discard tray of
//                               the scene that SCRIPT's Data chunk describes, seen through that
//                               pose's camera with the table's own projection
//   area POSE SCRIPT OUT.bmp    the seat-area map of the same pose: 400 x 300, 8-bit, each pixel
//                               0 (no seat) or seat + 1 where that seat's betting spot lies
//   spot OUT.bmp                the spotlight's shape: a soft disc, 24-bit
//   sound N OUT.wav [SPOKEN]    sample N of the table: the words SPOKEN (a WAVE file that espeak-ng
//                               made) copied as plain 16-bit mono PCM, else a tone or click of its
//                               own
//   music OUT.mid               the table's short tune, a Standard MIDI File
// Everything is computed from the script and the arguments, so a build always gives the same
// bytes (the spoken samples are espeak-ng's).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "artcanvas.h"
#include "corvex/testing.h"
#include "kitfiles.h"
#include "soundwrite.h"
#include "std/blackjack/blackjackscene.h"

namespace {

using TPolygon = std::vector<TPointF>;

// The scene of the script's Data chunk; false with the reason on stderr.
bool ReadScene(const char* script, SBlackJackScene& scene) {
  CResData res;
  if (!res.Load(script) || !res.EnterDataChunk()) {
    fprintf(stderr, "twentyoneart: cannot read the Data chunk of %s\n", script);
    return false;
  }
  const char* failure = "";
  const char* key = "";
  if (!scene.Read(res, failure, key)) {
    fprintf(stderr, "twentyoneart: %s: key %s %s\n", script, key, failure);
    return false;
  }
  xInit3DView(scene.hfov, scene.vfov);
  return true;
}

// A circle of radius r about (x, z) on the cloth, as the camera shows it.
TPolygon Circle(const SBlackJackScene& sc, const CCamera3D& cam, double x, double z, double r,
                double scale = 1.0) {
  TPolygon p;
  for (int i = 0; i < 96; i++) {
    const double a = 2 * M_PI * i / 96;
    XLONG sx = 0, sy = 0;
    if (xBlackJackProject(cam, {x + r * std::cos(a), sc.tableY, z + r * std::sin(a)}, sx, sy))
      p.push_back({sx * scale, sy * scale});
  }
  return p;
}

// The felt: a half disc about the dealer's hand, wide enough for every seat's spot.
void Felt(const SBlackJackScene& sc, double& cx, double& cz, double& radius) {
  const TPoint3D d = sc.Place(SBlackJackScene::DEALER_HAND, 1);
  cx = d.x, cz = d.z, radius = 0;
  for (XLONG s = 0; s < SBlackJackScene::SEATS; s++) {
    double x, z, r;
    sc.Spot(s, x, z, r);
    radius = std::max(radius, std::hypot(x - cx, z - cz) + r + 1.2);
  }
}

TPolygon FeltShape(const SBlackJackScene& sc, const CCamera3D& cam, double cx, double cz,
                   double radius) {
  TPolygon p;
  for (int i = 0; i <= 96; i++) {
    const double a = M_PI + M_PI * i / 96;  // the near half, towards the players
    XLONG sx = 0, sy = 0;
    if (xBlackJackProject(
            cam, {cx + radius * std::cos(a), sc.tableY, cz + 1.6 + radius * std::sin(a)}, sx, sy))
      p.push_back({double(sx), double(sy)});
  }
  return p;
}

TPolygon Quad(const SBlackJackScene& sc, const CCamera3D& cam, double x, double z, double w,
              double d) {
  TPolygon p;
  const double c[4][2] = {{-w, -d}, {w, -d}, {w, d}, {-w, d}};
  for (const auto& k : c) {
    XLONG sx = 0, sy = 0;
    if (xBlackJackProject(cam, {x + k[0], sc.tableY, z + k[1]}, sx, sy))
      p.push_back({double(sx), double(sy)});
  }
  return p;
}

void DrawTable(CBitmap& b, const SBlackJackScene& sc, XLONG pose) {
  CArtCanvas c(b);
  CCamera3D cam;
  sc.SetCamera(pose, cam);
  c.VGradient(0, 0, 800, 600, TRGBA(46, 26, 18), TRGBA(20, 10, 8));
  double cx, cz, radius;
  Felt(sc, cx, cz, radius);
  const TPolygon rail = FeltShape(sc, cam, cx, cz, radius + 0.9);
  if (rail.size() > 2) c.Polygon(rail, TRGBA(92, 52, 28));
  const TPolygon felt = FeltShape(sc, cam, cx, cz, radius);
  if (felt.size() > 2) c.Polygon(felt, TRGBA(18, 110, 62));
  const TPolygon inner = FeltShape(sc, cam, cx, cz, radius * 0.55);
  if (inner.size() > 2) c.Polygon(inner, TRGBA(22, 122, 70));
  for (XLONG s = 0; s < SBlackJackScene::SEATS; s++) {
    double x, z, r;
    sc.Spot(s, x, z, r);
    const TPolygon ring = Circle(sc, cam, x, z, r);
    const TPolygon hole = Circle(sc, cam, x, z, r - SBlackJackScene::SPOT_RIM);
    if (ring.size() > 2) c.Polygon(ring, TRGBA(232, 214, 150));
    if (hole.size() > 2) c.Polygon(hole, TRGBA(20, 104, 58));
  }
  const TPolygon shoe = Quad(sc, cam, sc.shoe.x, sc.shoe.z, 0.9, 1.1);
  if (shoe.size() > 2) c.Polygon(shoe, TRGBA(30, 30, 36));
  const TPolygon tray = Quad(sc, cam, sc.discard.x, sc.discard.z, 0.8, 1.0);
  if (tray.size() > 2) c.Polygon(tray, TRGBA(60, 40, 30));
}

// The seat map's palette: index 0 black, the seats in colours of their own.
void SeatColour(int i, uint8_t& r, uint8_t& g, uint8_t& b) {
  const uint8_t v = i == 0 ? 0 : uint8_t(std::min(255, 40 + i * 40));
  r = i & 2 ? v : 0, g = i & 1 ? v : 0, b = v;
}

int DrawArea(const SBlackJackScene& sc, XLONG pose, const char* out) {
  CCamera3D cam;
  sc.SetCamera(pose, cam);
  const int w = 400, h = 300;
  std::vector<uint8_t> map(w * h, 0);
  for (XLONG s = 0; s < SBlackJackScene::SEATS; s++) {
    double x, z, r;
    sc.Spot(s, x, z, r);
    const TPolygon spot = Circle(sc, cam, x, z, r, 0.5);
    if (spot.size() < 3) continue;
    for (int py = 0; py < h; py++)
      for (int px = 0; px < w; px++)
        if (xInsidePolygon(spot, px + 0.5, py + 0.5)) map[py * w + px] = uint8_t(s + 1);
  }
  return kitfiles::WriteMap(out, map, w, h, SeatColour) ? 0 : 1;
}

// ---- Sounds ----

// A sample of its own: a short tone for each total and word, clicks and chimes for the rest.
std::vector<int16_t> Synth(int n) {
  CToneWriter w;
  if (n == 1 || n == 6) {
    w.Noise(0.09, 40, 0.5, 12345u + uint32_t(n) * 7919u);
  } else if (n == 10 || n == 36) {
    w.Tone(2400, 0.05, 60, 0.5), w.Tone(3100, 0.06, 60, 0.4);
  } else if (n == 37) {
    w.Tone(1800, 0.03, 90, 0.5);
  } else if (n == 2 || n == 35) {
    w.Tone(660, 0.12, 8, 0.5), w.Tone(880, 0.12, 8, 0.5), w.Tone(1320, 0.25, 6, 0.5);
  } else if (n == 8 || n == 12 || n == 13) {
    w.Tone(990, 0.15, 10, 0.5), w.Tone(740, 0.2, 10, 0.5);
  } else {
    // A word of the dealer: a voiced tone whose pitch names it.
    w.Tone(180 + 9 * n, 0.35, 5, 0.45);
  }
  return w.samples;
}

int Usage() {
  fprintf(stderr,
          "usage: twentyoneart table|area POSE SCRIPT OUT.bmp | spot OUT.bmp |"
          " sound N OUT.wav [SPOKEN.wav] | music OUT.mid\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string what = argv[1];
  if (what == "music")
    return xWriteTune(argv[2], {60, 64, 67, 72, 67, 64, 62, 65, 69, 74, 69, 65}, 11) ? 0 : 1;
  if (what == "sound") {
    if (argc < 4) return Usage();
    std::vector<int16_t> s = argc > 4 ? kitfiles::ReadWave(argv[4]) : std::vector<int16_t>();
    if (s.empty()) s = Synth(atoi(argv[2]));
    return xWriteWave(argv[3], s) ? 0 : 1;
  }
  CGlobalsScope globals;
  if (!globals.Started()) return 1;
  CBMPPic bmp;
  if (what == "spot") {
    CBitmap b;
    if (!b.CreateRGB(128, 128, 24, 8, 8, 8, 16, 8, 0, 0)) return 1;
    for (int y = 0; y < 128; y++)
      for (int x = 0; x < 128; x++) {
        const double d = std::hypot(x - 63.5, y - 63.5) / 64.0;
        const double t = std::clamp(1.0 - d, 0.0, 1.0);
        const XUBYTE v = XUBYTE(std::lround(255 * t * t * (3 - 2 * t)));
        const TRGBA c(v, v, v);
        b.PutPixel(x, y, &c);
      }
    return bmp.Save(argv[2], &b, nullptr, nullptr, 0) ? 0 : 1;
  }
  if ((what != "table" && what != "area") || argc != 5) return Usage();
  const XLONG pose = atoi(argv[2]);
  SBlackJackScene scene;
  if (pose < 0 || pose >= SBlackJackScene::SEATS || !ReadScene(argv[3], scene)) return 1;
  if (what == "area") return DrawArea(scene, pose, argv[4]);
  CBitmap b;
  if (!b.CreateRGB(800, 600, 24, 8, 8, 8, 16, 8, 0, 0)) return 1;
  DrawTable(b, scene, pose);
  return bmp.Save(argv[4], &b, nullptr, nullptr, 0) ? 0 : 1;
}
