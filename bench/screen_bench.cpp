// The screen's hot paths beside their peers: a textured card quad against SDL's software
// renderer, and one composited turn of the memory screen against copying the whole frame.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "corvex/testing.h"

namespace {

// The card is 71 by 96; Corners draws it at twice that size.
constexpr int kW = 800, kH = 600, kCardW = 71, kCardH = 96;

// A linear congruential step; the result is 15 bits taken above bit 16, 0..32767, so it fills one
// 5-5-5 pixel with the top bit clear.
XUWORD Noise(XULONG& s) {
  s = s * 1103515245 + 12345;
  return static_cast<XUWORD>((s >> 16) & 0x7FFF);
}

// The card's corners: twice its size, turned by 5 degrees about the screen's centre.
void Corners(double out[4][2]) {
  // 0.087 radians is about 5 degrees; the full card size serves as the half-extents, which is what
  // doubles the quad.
  const double c = std::cos(0.087), s = std::sin(0.087), hw = kCardW, hh = kCardH;
  const double local[4][2] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
  for (int i = 0; i < 4; i++) {
    // Rotates about the origin, then shifts to (400, 300); corner (-71, -96) lands at about x =
    // 400 - 70.7 + 8.3 = 337.6, y = 198.2.
    out[i][0] = kW / 2 + local[i][0] * c - local[i][1] * s;
    out[i][1] = kH / 2 + local[i][0] * s + local[i][1] * c;
  }
}

void TexturedQuadOurs(benchmark::State& state) {
  CGlobalsScope globals;
  CMemoryScreen screen;
  screen.GetVideoModes();
  screen.InitModeRez(kW, kH, 16, -1);
  CBitmap card;
  card.CreateRGB(kCardW, kCardH, 16, 5, 5, 5, 10, 5, 0, 0);
  XULONG seed = 7;
  for (int y = 0; y < kCardH; y++)
    for (int x = 0; x < kCardW; x++) {
      const XUWORD w = Noise(seed);
      // Each pixel is 2 bytes, and each row starts at a multiple of pitch, which may exceed 71 * 2
      // = 142.
      memcpy(card.pixels + y * card.pitch + x * 2, &w, 2);
    }
  screen.SetTexture(&card);
  double c[4][2];
  Corners(c);
  // Texture coordinates are 16.16 fixed point, one unit short of the edge: (71 << 16) - 1 =
  // 4653055.
  const XLONG u = (kCardW << 16) - 1, v = (kCardH << 16) - 1;
  CRect* none = nullptr;
  for (auto _ : state) {
    // Half-pixel units, as the card games give them.
    screen.SetPolygon(XLONG(2 * c[0][0]), XLONG(2 * c[0][1]), 0, XLONG(2 * c[1][0]),
                      XLONG(2 * c[1][1]), 0, XLONG(2 * c[2][0]), XLONG(2 * c[2][1]), 0,
                      XLONG(2 * c[3][0]), XLONG(2 * c[3][1]), 0);
    // Polygon and coordinates are set again each iteration, before every draw.
    screen.SetTextureCoords(0, 0, u, 0, u, v, 0, v);
    screen.DrawPolygonScreen(none);
    benchmark::DoNotOptimize(screen.LockScreenBuffer());
  }
  screen.ExitMode();
}
BENCHMARK(TexturedQuadOurs)->Name("TexturedQuad/ours");

void TexturedQuadSDL(benchmark::State& state) {
  // RGB555 on both surfaces and the same seed give the same card bytes as the other benchmark.
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 16, SDL_PIXELFORMAT_RGB555);
  SDL_Surface* cardSurface =
      SDL_CreateRGBSurfaceWithFormat(0, kCardW, kCardH, 16, SDL_PIXELFORMAT_RGB555);
  XULONG seed = 7;
  for (int y = 0; y < kCardH; y++)
    for (int x = 0; x < kCardW; x++) {
      const XUWORD w = Noise(seed);
      memcpy(static_cast<XUBYTE*>(cardSurface->pixels) + y * cardSurface->pitch + x * 2, &w, 2);
    }
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, cardSurface);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
  // Opaque copying with nearest sampling.
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
  double c[4][2];
  Corners(c);
  // SDL takes texture coordinates normalised to 0..1, in the same corner order as the polygon.
  const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  SDL_Vertex vertices[4];
  for (int i = 0; i < 4; i++)
    vertices[i] = {{float(c[i][0]), float(c[i][1])}, {255, 255, 255, 255}, {uv[i][0], uv[i][1]}};
  // The two triangles 0-1-2 and 0-2-3 cover the quad.
  const int indices[6] = {0, 1, 2, 0, 2, 3};
  // One draw before timing checks creation and rendering together; any failure skips the run with
  // SDL's message.
  if (!renderer || !texture || SDL_RenderGeometry(renderer, texture, vertices, 4, indices, 6) != 0)
    state.SkipWithError(SDL_GetError());
  for (auto _ : state) {
    SDL_RenderGeometry(renderer, texture, vertices, 4, indices, 6);
    // Flushing makes the software renderer draw the queued geometry inside the timed loop.
    SDL_RenderFlush(renderer);
    benchmark::DoNotOptimize(target->pixels);
  }
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(cardSurface);
  SDL_FreeSurface(target);
}
BENCHMARK(TexturedQuadSDL)->Name("TexturedQuad/SDL_RenderGeometry");

constexpr int kSprites = 40, kSprite = 64;

void FrameCompositeOurs(benchmark::State& state) {
  CGlobalsScope globals;
  CMemoryScreen screen;
  screen.GetVideoModes();
  screen.InitModeRez(kW, kH, 16, -1);
  screen.SetPersistentMode(1);
  XULONG seed = 3;
  // Fills all 800 * 600 two-byte pixels of the persistent bitmap with noise.
  for (int i = 0; i < kW * kH; i++) {
    const XUWORD w = Noise(seed);
    memcpy(screen.persistent->pixels + i * 2, &w, 2);
  }
  // A keyed sprite: its top-left colour frames a noisy middle.
  CBitmap sprite;
  sprite.CreateRGB(kSprite, kSprite, 16, 5, 5, 5, 10, 5, 0, 0);
  for (int y = 0; y < kSprite; y++)
    for (int x = 0; x < kSprite; x++) {
      // A 6-pixel border of one colour surrounds 52 by 52 noisy pixels.
      const bool frame = x < 6 || y < 6 || x >= kSprite - 6 || y >= kSprite - 6;
      const XUWORD w = frame ? 0x7C1F : Noise(seed);
      memcpy(sprite.pixels + y * sprite.pitch + x * 2, &w, 2);
    }
  screen.FlipPage();
  screen.ClearBuffer();
  XLONG turn = 0;
  for (auto _ : state) {
    screen.ClearBuffer();
    for (int i = 0; i < kSprites; i++)
      screen.DrawBitmapScreen(&sprite, 0, 0, (i * 173 + turn * 7) % (kW - kSprite),
                              (i * 97 + turn * 3) % (kH - kSprite), -1, -1, 1, 0);
    screen.FlipPage();
    turn++;
    benchmark::DoNotOptimize(screen.LockScreenBuffer());
  }
  screen.ExitMode();
}
BENCHMARK(FrameCompositeOurs)->Name("FrameComposite/ours");

void FrameCompositeMemcpy(benchmark::State& state) {
  // One frame of 800 * 600 two-byte pixels, 960000 bytes, copied whole each iteration.
  std::vector<XUBYTE> from(kW * kH * 2, 1), to(kW * kH * 2);
  for (auto _ : state) {
    memcpy(to.data(), from.data(), to.size());
    benchmark::DoNotOptimize(to.data());
    // Forces the copy to count as a memory write so it cannot be dropped.
    benchmark::ClobberMemory();
  }
}
BENCHMARK(FrameCompositeMemcpy)->Name("FrameComposite/memcpy");

}  // namespace
