#pragma once
// Files of a game's kit beside soundwrite.h's: spoken samples read back from espeak-ng's WAVE
// files, and 8-bit maps written as BMP files byte by byte, so that a build gives the same bytes.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "soundwrite.h"

namespace kitfiles {

constexpr int kRate = kToneRate;

// The 16-bit samples of a plain PCM WAVE file (its first channel) brought to kRate; empty when
// it is none.
inline std::vector<int16_t> ReadWave(const char* name) {
  std::vector<int16_t> out;
  FILE* f = fopen(name, "rb");
  if (!f) return out;
  std::string s;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  fclose(f);
  auto u = [&s](size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; i++) v |= uint32_t(uint8_t(s[at + i])) << (8 * i);
    return v;
  };
  if (s.size() < 12 || s.compare(0, 4, "RIFF") || s.compare(8, 4, "WAVE")) return out;
  uint32_t rate = 0, channels = 0, bits = 0;
  for (size_t at = 12; at + 8 <= s.size();) {
    const uint32_t size = u(at + 4, 4);
    const std::string id = s.substr(at, 4);
    const size_t body = at + 8;
    const size_t len = std::min<size_t>(size, s.size() - body);
    if (id == "fmt " && len >= 16) {
      channels = u(body + 2, 2), rate = u(body + 4, 4), bits = u(body + 14, 2);
    } else if (id == "data" && bits == 16 && channels >= 1 && rate > 0) {
      const size_t frames = len / (2 * channels);
      if (!frames) return out;
      const size_t count = size_t(double(frames) * kRate / rate);
      for (size_t i = 0; i < count; i++) {
        const size_t k = std::min(frames - 1, size_t(double(i) * rate / kRate));
        out.push_back(int16_t(u(body + k * 2 * channels, 2)));
      }
      return out;
    }
    at = body + size + (size & 1);
  }
  return out;
}

// An 8-bit BMP of `pixels` (top row first), its palette from `colour` (index -> r, g, b).
template <typename TColour>
bool WriteMap(const char* out, const std::vector<uint8_t>& pixels, int w, int h, TColour colour) {
  std::string f;
  const int pitch = (w + 3) & ~3;
  const uint32_t offset = 14 + 40 + 256 * 4;
  f += "BM";
  auto le = [&f](uint32_t v, int n) { xPutLe(f, v, n); };
  le(offset + pitch * h, 4), le(0, 4), le(offset, 4);
  le(40, 4), le(w, 4), le(h, 4), le(1, 2), le(8, 2), le(0, 4);
  le(pitch * h, 4), le(2835, 4), le(2835, 4), le(256, 4), le(0, 4);
  for (int i = 0; i < 256; i++) {
    uint8_t r, g, b;
    colour(i, r, g, b);
    f += char(b), f += char(g), f += char(r), f += char(0);
  }
  for (int y = h - 1; y >= 0; y--) {
    for (int x = 0; x < w; x++) f += char(pixels[y * w + x]);
    for (int x = w; x < pitch; x++) f += char(0);
  }
  return xWriteFile(out, f);
}

}  // namespace kitfiles
