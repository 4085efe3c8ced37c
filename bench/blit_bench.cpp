// Blits beside SDL doing the same work: 24-to-16 conversion and keyed 16-bit card blits.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <vector>

#include "corvex/corvex.h"

namespace {

// The screen is 800 x 600 and each card 96 x 128. Each keyed iteration draws 40 cards.
constexpr int kW = 800, kH = 600, kCardW = 96, kCardH = 128, kCards = 40;

// A linear congruential generator with a fixed seed of 12345, so every call yields the same bytes.
// Both runs of a pair therefore work on identical data. Each byte is the state shifted right by
// 16, cut to its low eight bits.
std::vector<XUBYTE> Noise(size_t n) {
  std::vector<XUBYTE> v(n);
  XULONG s = 12345;
  for (auto& b : v) {
    s = s * 1103515245 + 12345;
    b = static_cast<XUBYTE>(s >> 16);
  }
  return v;
}

// A card: a key-coloured frame (the top-left pixel) around noise.
std::vector<XUBYTE> Card() {
  std::vector<XUBYTE> v = Noise(kCardW * kCardH * 2);
  for (int y = 0; y < kCardH; y++)
    for (int x = 0; x < kCardW; x++)
      if (x < 4 || y < 4 || x >= kCardW - 4 || y >= kCardH - 4) {
        // The byte pair 0x1F, 0x7C reads as the 16-bit word 0x7C1F on a little-endian host. That
        // is the key KeyedBlit16SDL gives SDL_SetColorKey, so the 4-pixel frame is skipped and
        // only the noisy interior lands.
        v[(y * kCardW + x) * 2] = 0x1F;
        v[(y * kCardW + x) * 2 + 1] = 0x7C;
      }
  return v;
}

void Convert24To16Ours(benchmark::State& state) {
  std::vector<XUBYTE> src = Noise(kW * kH * 3), dst(kW * kH * 2);
  const CRect bounds(0, 0, kW - 1, kH - 1);
  // Each pitch is the width times the bytes per pixel (2400 for 24-bit, 1600 for 16-bit). The
  // bounds rectangle's far corner is kW - 1, kH - 1.
  const TBltBuffer s = {src.data(), kW * 3, &bounds, 24, 8, 8, 8, 0, 8, 16, nullptr};
  const TBltBuffer d = {dst.data(), kW * 2, &bounds, 16, 5, 5, 5, 10, 5, 0, nullptr};
  for (auto _ : state) {
    xBlt(d, 0, 0, s, 0, 0, kW, kH, 0, 0);
    // Keeps the compiler from discarding the writes to dst.
    benchmark::DoNotOptimize(dst.data());
  }
}
BENCHMARK(Convert24To16Ours)->Name("Convert24To16/ours");

void Convert24To16SDL(benchmark::State& state) {
  std::vector<XUBYTE> src = Noise(kW * kH * 3), dst(kW * kH * 2);
  for (auto _ : state) {
    SDL_ConvertPixels(kW, kH, SDL_PIXELFORMAT_BGR24, src.data(), kW * 3, SDL_PIXELFORMAT_RGB555,
                      dst.data(), kW * 2);
    benchmark::DoNotOptimize(dst.data());
  }
}
BENCHMARK(Convert24To16SDL)->Name("Convert24To16/SDL_ConvertPixels");

// Placements are fixed per index, so both keyed runs hit the same spots. The modulus keeps every
// card inside the target. For example, i = 5 gives x = 865 % 704 = 161, and x never exceeds 703,
// so 703 + 96 = 799 stays within 800.
int CardX(int i) { return (i * 173) % (kW - kCardW); }
int CardY(int i) { return (i * 97) % (kH - kCardH); }

void KeyedBlit16Ours(benchmark::State& state) {
  // The target is never reset, so each iteration draws over the previous one. This is the same in
  // both keyed runs.
  std::vector<XUBYTE> card = Card(), target = Noise(kW * kH * 2);
  const CRect cardBounds(0, 0, kCardW - 1, kCardH - 1), targetBounds(0, 0, kW - 1, kH - 1);
  const TBltBuffer s = {card.data(), kCardW * 2, &cardBounds, 16, 5, 5, 5, 10, 5, 0, nullptr};
  const TBltBuffer d = {target.data(), kW * 2, &targetBounds, 16, 5, 5, 5, 10, 5, 0, nullptr};
  for (auto _ : state) {
    // This call differs from the one in Convert24To16Ours only in its ninth argument, 1 here and 0
    // there.
    for (int i = 0; i < kCards; i++) xBlt(d, CardX(i), CardY(i), s, 0, 0, kCardW, kCardH, 1, 0);
    benchmark::DoNotOptimize(target.data());
  }
}
BENCHMARK(KeyedBlit16Ours)->Name("KeyedBlit16/ours");

void KeyedBlit16SDL(benchmark::State& state) {
  std::vector<XUBYTE> card = Card(), target = Noise(kW * kH * 2);
  // These surfaces wrap the vectors' memory rather than copying it. The vectors must outlive them,
  // which the frees at the end keep.
  SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(card.data(), kCardW, kCardH, 16, kCardW * 2,
                                                        SDL_PIXELFORMAT_RGB555);
  SDL_Surface* dst =
      SDL_CreateRGBSurfaceWithFormatFrom(target.data(), kW, kH, 16, kW * 2, SDL_PIXELFORMAT_RGB555);
  SDL_SetColorKey(src, SDL_TRUE, 0x7C1F);
  for (auto _ : state) {
    for (int i = 0; i < kCards; i++) {
      // SDL_BlitSurface writes the clipped rectangle back into its destination rect, so a fresh
      // one is built for each card.
      SDL_Rect at = {CardX(i), CardY(i), kCardW, kCardH};
      SDL_BlitSurface(src, nullptr, dst, &at);
    }
    benchmark::DoNotOptimize(target.data());
  }
  SDL_FreeSurface(src);
  SDL_FreeSurface(dst);
}
BENCHMARK(KeyedBlit16SDL)->Name("KeyedBlit16/SDL_BlitSurface");

}  // namespace
