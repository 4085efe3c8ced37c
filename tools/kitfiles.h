#pragma once
// Files of a game's kit written byte by byte, so that a build always gives the same bytes: 16-bit
// mono WAVE samples, 8-bit maps as BMP files, and a one-track Standard MIDI File.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace kitfiles {

constexpr int kRate = 22050;

inline void Le(std::string& s, uint32_t v, int n) {
  for (int i = 0; i < n; i++) s += char((v >> (8 * i)) & 0xFF);
}

inline bool WriteAll(const char* out, const std::string& bytes) {
  FILE* file = fopen(out, "wb");
  if (!file) return false;
  const bool ok = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return fclose(file) == 0 && ok;
}

inline bool WriteWave(const char* out, const std::vector<int16_t>& samples) {
  std::string data;
  for (int16_t v : samples) Le(data, uint16_t(v), 2);
  std::string f = "RIFF";
  Le(f, 36 + uint32_t(data.size()), 4);
  f += "WAVEfmt ";
  Le(f, 16, 4), Le(f, 1, 2), Le(f, 1, 2), Le(f, kRate, 4), Le(f, kRate * 2, 4), Le(f, 2, 2);
  Le(f, 16, 2);
  f += "data";
  Le(f, uint32_t(data.size()), 4);
  return WriteAll(out, f + data);
}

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
  Le(f, offset + pitch * h, 4), Le(f, 0, 4), Le(f, offset, 4);
  Le(f, 40, 4), Le(f, w, 4), Le(f, h, 4), Le(f, 1, 2), Le(f, 8, 2), Le(f, 0, 4);
  Le(f, pitch * h, 4), Le(f, 2835, 4), Le(f, 2835, 4), Le(f, 256, 4), Le(f, 0, 4);
  for (int i = 0; i < 256; i++) {
    uint8_t r, g, b;
    colour(i, r, g, b);
    f += char(b), f += char(g), f += char(r), f += char(0);
  }
  for (int y = h - 1; y >= 0; y--) {
    for (int x = 0; x < w; x++) f += char(pixels[y * w + x]);
    for (int x = w; x < pitch; x++) f += char(0);
  }
  return WriteAll(out, f);
}

// A format 0 Standard MIDI File of 480 ticks a beat: `notes` (key, ticks) one after another on
// `program`; key 0 is a rest.
inline bool WriteTune(const char* out, int program, const std::vector<std::pair<int, int>>& notes) {
  std::string track;
  auto var = [&track](uint32_t v) {
    uint8_t b[4];
    int n = 0;
    b[n++] = v & 0x7F;
    while (v >>= 7) b[n++] = uint8_t(0x80 | (v & 0x7F));
    while (n) track += char(b[--n]);
  };
  auto ev = [&](uint32_t delta, std::initializer_list<int> bytes) {
    var(delta);
    for (int b : bytes) track += char(b);
  };
  ev(0, {0xFF, 0x51, 3, 0x07, 0xA1, 0x20});
  ev(0, {0xC0, program});
  uint32_t pause = 0;
  for (auto [key, ticks] : notes) {
    if (!key) {
      pause += uint32_t(ticks);
      continue;
    }
    ev(pause, {0x90, key, 80});
    ev(uint32_t(ticks), {0x80, key, 0});
    pause = 0;
  }
  ev(pause, {0xFF, 0x2F, 0});
  std::string f = "MThd";
  auto be = [&f](uint32_t v, int n) {
    for (int i = n - 1; i >= 0; i--) f += char((v >> (8 * i)) & 0xFF);
  };
  be(6, 4), be(0, 2), be(1, 2), be(480, 2);
  f += "MTrk";
  be(uint32_t(track.size()), 4);
  return WriteAll(out, f + track);
}

}  // namespace kitfiles
