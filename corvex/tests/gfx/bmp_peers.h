#pragma once
// Helpers of the BMP tests: pictures written as PPM, the netpbm and ImageMagick peers, hand-made
// BMP files and the scrambled form.
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "corvex/tests/support/fixture.h"
#include "corvex/tests/support/output.h"

namespace bmptest {

// The picture types exist once the framework is started.
class BmpTest : public CorvexTest {
protected:
  void SetUp() override {
    CorvexTest::SetUp();
    ASSERT_EQ(xInit(0, nullptr), 1);
  }
  void TearDown() override {
    xExit();
    CorvexTest::TearDown();
  }
};

struct Pnm {
  int width = 0, height = 0;
  std::vector<TRGBA> pixels;  // rows top to bottom
};

// Runs a shell command in the test folder; its standard output, and whether it succeeded.
inline bool TryShell(const std::string& command, std::string* out) {
  int status;
  *out = Output(command + " 2>/dev/null", &status);
  return status == 0;
}

inline std::string Shell(const std::string& command) {
  std::string out;
  EXPECT_TRUE(TryShell(command, &out)) << command;
  return out;
}

// Binary PGM (P5) or PPM (P6) with a maximum of 255.
inline Pnm ParsePnm(const std::string& data) {
  Pnm pnm;
  size_t at = 2;
  int values[3];
  for (int& v : values) {
    while (at < data.size() && (isspace(static_cast<unsigned char>(data[at])) || data[at] == '#')) {
      if (data[at] == '#')
        while (at < data.size() && data[at] != '\n') at++;
      else
        at++;
    }
    v = 0;
    while (at < data.size() && isdigit(static_cast<unsigned char>(data[at])))
      v = v * 10 + (data[at++] - '0');
  }
  at++;
  pnm.width = values[0];
  pnm.height = values[1];
  const bool grey = data.compare(0, 2, "P5") == 0;
  EXPECT_TRUE(grey || data.compare(0, 2, "P6") == 0);
  EXPECT_EQ(values[2], 255);
  const size_t n = static_cast<size_t>(pnm.width) * pnm.height;
  EXPECT_EQ(data.size() - at, n * (grey ? 1 : 3));
  for (size_t i = 0; i < n && at + (grey ? 1 : 3) <= data.size(); i++) {
    const auto b = [&](int k) { return static_cast<XUBYTE>(data[at + k]); };
    pnm.pixels.push_back(grey ? TRGBA(b(0), b(0), b(0)) : TRGBA(b(0), b(1), b(2)));
    at += grey ? 1 : 3;
  }
  return pnm;
}

inline Pnm PeerRead(const std::string& bmp) { return ParsePnm(Shell("bmptopnm " + bmp)); }

// Gradients and noise: more than 16 colours at every width.
inline void WritePpm(const std::string& name, int width, int height, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) {
      const int noise = static_cast<int>(rng() % 24);
      s += static_cast<char>((x * 50 + y * 9 + noise) & 255);
      s += static_cast<char>((255 - y * 12 + noise) & 255);
      s += static_cast<char>((x * 17 + y * 5 + 3 * noise) & 255);
    }
  std::ofstream(name, std::ios::binary) << s;
}

// Every byte XORed with 0x6D, then the 13-byte trailer in the same form.
inline std::string Scramble(std::string bytes) {
  bytes += "XICRYPTEDFILE";
  for (char& c : bytes) c = static_cast<char>(c ^ 0x6D);
  return bytes;
}

// Expects the bitmap to hold exactly the picture.
inline void ExpectPixels(CBitmap& bm, const Pnm& pnm) {
  ASSERT_EQ(bm.width, pnm.width);
  ASSERT_EQ(bm.height, pnm.height);
  for (int y = 0; y < bm.height; y++)
    for (int x = 0; x < bm.width; x++) {
      TRGBA c(0, 0, 0);
      bm.GetPixel(x, y, &c);
      const TRGBA& want = pnm.pixels[static_cast<size_t>(y) * pnm.width + x];
      ASSERT_EQ(c, want) << "at " << x << "," << y;
    }
}

// The bytes of a literal, NULs included.
template <size_t N>
std::string Bytes(const char (&s)[N]) {
  return std::string(s, N - 1);
}

// Little-endian fields of a hand-made file.
inline void Put16(std::string& s, size_t at, unsigned v) {
  s[at] = static_cast<char>(v);
  s[at + 1] = static_cast<char>(v >> 8);
}
inline void Put32(std::string& s, size_t at, unsigned v) {
  for (int i = 0; i < 4; i++) s[at + i] = static_cast<char>(v >> (8 * i));
}

// The colour table of the hand-made 8-bit files unless a test gives its own.
inline TRGBA Ramp8(int i) {
  return TRGBA(static_cast<XUBYTE>(i), static_cast<XUBYTE>(255 - i), static_cast<XUBYTE>(3 * i));
}

// An 8-bit file: `colours` table entries (entry i = colour(i)), then `pixels` as given (already
// padded, bottom row first); compression 0 or 1.
inline std::string Make8(int width, int height, unsigned colours, unsigned compression,
                         const std::string& pixels, TRGBA (*colour)(int) = Ramp8) {
  const unsigned entries = colours ? colours : 256;
  std::string s(54 + 4 * entries, '\0');
  s[0] = 'B';
  s[1] = 'M';
  Put32(s, 10, 54 + 4 * entries);
  Put32(s, 14, 40);
  Put32(s, 18, static_cast<unsigned>(width));
  Put32(s, 22, static_cast<unsigned>(height));
  Put16(s, 26, 1);
  Put16(s, 28, 8);
  Put32(s, 30, compression);
  Put32(s, 46, colours);
  for (unsigned i = 0; i < entries; i++) {
    const TRGBA c = colour(static_cast<int>(i));
    s[54 + 4 * i] = static_cast<char>(c.blue);
    s[55 + 4 * i] = static_cast<char>(c.green);
    s[56 + 4 * i] = static_cast<char>(c.red);
  }
  s += pixels;
  Put32(s, 2, static_cast<unsigned>(s.size()));
  return s;
}

}  // namespace bmptest
