// The roulette layout redrawn: all 161 spots with four seats' stacks of up to 15 chips, drawn by
// the client table into the persistent layer of an 800 x 600 16-bit screen, beside SDL blitting
// the same chip rectangles with a colour key.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "corvex/testing.h"
#include "std/wheel/wheelclient.h"
#include "tools/wheelgeometry.h"

// The bench's way into the table's drawing state (the class the table names as its friend).
class CRouletteClientTest {
public:
  static void Prepare(CRouletteClientTable& t, CBitmap* chips[5], CBitmap* picture) {
    for (int s = 0; s < 5; s++) t.smallChips[s] = chips[s];
    t.tablePicture = picture;
    t.chipW = 20;
    t.chipH = 10;
    for (int k = 32; k < 193; k++) {
      int x = 0, y = 0;
      wheelgeo::SpotCentre(k, x, y);
      t.spotX[k] = x;
      t.spotY[k] = y;
    }
  }
  static void Release(CRouletteClientTable& t) {
    for (CBitmap*& b : t.smallChips) b = nullptr;
    t.tablePicture = nullptr;
  }
  static void Redraw(CRouletteClientTable& t) {
    t.redrawNeeded = 1;
    t.RedrawSpots(-1, 0);
  }
};

namespace {

constexpr int kW = 800, kH = 600, kChipW = 20, kChipH = 10, kSeats = 4;

XUWORD Noise(XULONG& s) {
  s = s * 1103515245 + 12345;
  return static_cast<XUWORD>((s >> 16) & 0x7FFF);
}

CBitmap* NoiseBitmap(int w, int h, XULONG seed, bool keyed) {
  CBitmap* b = new CBitmap;
  b->CreateRGB(w, h, 16, 5, 5, 5, 10, 5, 0, 0);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      // A chip strip's corners are the key colour, as the kit draws them.
      const bool corner = keyed && (x % (kChipW + 1) < 2 || x % (kChipW + 1) >= kChipW - 2) &&
                          (y < 2 || y >= h - 2);
      const XUWORD v = corner || (keyed && x == 0 && y == 0) ? 0x03E0 : Noise(seed);
      memcpy(b->pixels + y * b->pitch + x * 2, &v, 2);
    }
  return b;
}

// Seat s holds on spot k a stack of 1 to 15 chips: its amount, cut into the five chips.
XDOUBLE Amount(int s, int k) {
  static const int kValues[5] = {1, 5, 25, 100, 500};
  const int chips = 1 + (k * 7 + s * 3) % 15;
  XDOUBLE a = 0;
  for (int c = 0; c < chips; c++) a += kValues[(k + c + s) % 5];
  return a;
}

int ChipCount(XDOUBLE amount) {
  int n = 0, left = static_cast<int>(amount);
  for (int v : {500, 100, 25, 5, 1}) n += left / v, left %= v;
  return n;
}

void RouletteRedrawOurs(benchmark::State& state) {
  CGlobalsScope globals;
  CMemoryScreen screen;
  screen.GetVideoModes();
  screen.InitModeRez(kW, kH, 16, -1);
  screen.SetPersistent(1);
  screen.SetPersistentMode(1);
  glb->activeScreen = &screen;
  CBitmap* chips[5];
  for (int s = 0; s < 5; s++) chips[s] = NoiseBitmap(5 * (kChipW + 1), kChipH, s + 1, true);
  CBitmap* picture = NoiseBitmap(kW, kH, 77, false);
  {
    CRouletteClientTable table;
    CRouletteClientTest::Prepare(table, chips, picture);
    for (int s = 0; s < kSeats; s++)
      for (int k = 32; k < 193; k++) table.SeatRecord(s).bets[k] = Amount(s, k);
    for (auto _ : state) {
      CRouletteClientTest::Redraw(table);
      benchmark::DoNotOptimize(screen.persistent->pixels);
    }
    CRouletteClientTest::Release(table);
  }
  for (CBitmap* c : chips) delete c;
  delete picture;
  glb->activeScreen = nullptr;
}
BENCHMARK(RouletteRedrawOurs)->Name("RouletteRedraw/ours");

void RouletteRedrawSDL(benchmark::State& state) {
  std::vector<XUBYTE> strip(5 * (kChipW + 1) * kChipH * 2), target(kW * kH * 2);
  XULONG seed = 5;
  for (size_t i = 0; i < strip.size(); i += 2) {
    const XUWORD v = Noise(seed);
    memcpy(&strip[i], &v, 2);
  }
  SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(
      strip.data(), 5 * (kChipW + 1), kChipH, 16, 5 * (kChipW + 1) * 2, SDL_PIXELFORMAT_RGB555);
  SDL_Surface* dst =
      SDL_CreateRGBSurfaceWithFormatFrom(target.data(), kW, kH, 16, kW * 2, SDL_PIXELFORMAT_RGB555);
  SDL_SetColorKey(src, SDL_TRUE, 0x03E0);
  for (auto _ : state) {
    for (int k = 32; k < 193; k++) {
      int x = 0, y = 0;
      wheelgeo::SpotCentre(k, x, y);
      if (!x && !y) continue;
      int c = 0;
      for (int s = 0; s < kSeats; s++)
        for (int n = ChipCount(Amount(s, k)); n > 0; n--, c++) {
          SDL_Rect from = {(c % 5) * (kChipW + 1), 0, kChipW, kChipH};
          SDL_Rect at = {x - kChipW / 2, y - 3 * c - kChipH / 2, kChipW, kChipH};
          SDL_BlitSurface(src, &from, dst, &at);
        }
    }
    benchmark::DoNotOptimize(target.data());
  }
  SDL_FreeSurface(src);
  SDL_FreeSurface(dst);
}
BENCHMARK(RouletteRedrawSDL)->Name("RouletteRedraw/SDL_BlitSurface");

}  // namespace
