#pragma once
// The sound generators of the build: synthesised tones and noise as 16-bit mono samples, written
// as a plain PCM WAVE file, and a short phrase as a Standard MIDI File. Only arithmetic, so two
// builds give the same bytes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

constexpr int kToneRate = 22050;

// Appends tones and bursts of noise, one after another.
struct CToneWriter {
  std::vector<int16_t> samples;
  void Tone(double f, double seconds, double decay, double level) {
    const int count = int(seconds * kToneRate);
    for (int i = 0; i < count; i++) {
      const double t = double(i) / kToneRate;
      const double v = level * std::exp(-decay * t) *
                       (std::sin(2 * M_PI * f * t) + 0.3 * std::sin(4 * M_PI * f * t));
      samples.push_back(int16_t(std::lround(std::clamp(v, -1.0, 1.0) * 30000)));
    }
  }
  void Noise(double seconds, double decay, double level, uint32_t seed) {
    const int count = int(seconds * kToneRate);
    for (int i = 0; i < count; i++) {
      seed = seed * 1103515245u + 12345u;
      const double r = double((seed >> 16) & 0x7FFF) / 16384.0 - 1.0;
      samples.push_back(
          int16_t(std::lround(level * std::exp(-decay * i / double(kToneRate)) * r * 30000)));
    }
  }
};

inline void xPutLe(std::string& s, uint32_t v, int n) {
  for (int i = 0; i < n; i++) s += char((v >> (8 * i)) & 0xFF);
}

inline bool xWriteFile(const char* out, const std::string& bytes) {
  FILE* file = fopen(out, "wb");
  if (!file) return false;
  const bool ok = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return fclose(file) == 0 && ok;
}

inline bool xWriteWave(const char* out, const std::vector<int16_t>& samples, int rate = kToneRate) {
  std::string data;
  for (int16_t v : samples) xPutLe(data, uint16_t(v), 2);
  std::string f = "RIFF";
  xPutLe(f, 36 + uint32_t(data.size()), 4);
  f += "WAVEfmt ";
  xPutLe(f, 16, 4), xPutLe(f, 1, 2), xPutLe(f, 1, 2), xPutLe(f, uint32_t(rate), 4);
  xPutLe(f, uint32_t(rate) * 2, 4), xPutLe(f, 2, 2), xPutLe(f, 16, 2);
  f += "data";
  xPutLe(f, uint32_t(data.size()), 4);
  return xWriteFile(out, f + data);
}

// A Standard MIDI File, format 0: `notes` as eighths on `program`.
inline bool xWriteTune(const char* out, std::initializer_list<int> notes, int program) {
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
  for (int k : notes) {
    ev(0, {0x90, k, 80});
    ev(240, {0x80, k, 0});
  }
  ev(0, {0xFF, 0x2F, 0});
  std::string f = "MThd";
  auto be = [&f](uint32_t v, int n) {
    for (int i = n - 1; i >= 0; i--) f += char((v >> (8 * i)) & 0xFF);
  };
  be(6, 4), be(0, 2), be(1, 2), be(480, 2);
  f += "MTrk";
  be(uint32_t(track.size()), 4);
  return xWriteFile(out, f + track);
}
