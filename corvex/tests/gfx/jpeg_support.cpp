/*
 * Builds input for the JPEG tests. It makes a fixed PPM picture, runs cjpeg and djpeg through the
 * shell and parses djpeg's PNM output back, XOR-scrambles files, and assembles JPEG files segment
 * by segment. Segment is the common step: Jfif, Dqt, Dht, Sof0 and Sos each lay out a body and let
 * Segment add the marker and length. GreyFile chains these with Soi, Bits and Eoi in the order
 * SOI, APP0, DQT, DHT, SOF0, SOS, data, EOI. No builder checks its arguments, so tests can write
 * tables and frames that contradict each other.
 */
#include "corvex/tests/gfx/jpeg_support.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace jpegtest {

std::string MakePpm(int width, int height) {
  std::string out = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  // The seed depends only on the size, so the same width and height always give the same bytes.
  // The noise takes the top byte of the state, 0 to 255, and maps it by % 48 - 24 to the range -24
  // to 23.
  uint32_t seed = 12345u + static_cast<uint32_t>(width * 31 + height);
  for (int y = 0; y < height; y++) {
    for (int x = 0; x < width; x++) {
      seed = seed * 1103515245u + 12345u;
      const int noise = static_cast<int>(seed >> 24) % 48 - 24;
      // A dimension of 1 gets a constant instead of a ramp, which also keeps the divisor from
      // being 0.
      int r = width > 1 ? x * 255 / (width - 1) : 128;   // horizontal ramp
      int g = height > 1 ? y * 255 / (height - 1) : 64;  // vertical ramp
      int b = ((x / 7 + y / 5) & 1) ? 230 : 20;          // hard-edged checks
      if ((x + y) % 23 < 3) r = g = b = 255;             // thin diagonal lines
      if (x > width / 2 && y > height / 2) r += noise, g -= noise, b += noise / 2;
      for (int v : {r, g, b}) out += static_cast<char>(v < 0 ? 0 : v > 255 ? 255 : v);
    }
  }
  return out;
}

Pnm ParsePnm(const std::string& bytes) {
  Pnm p;
  std::istringstream in(bytes);
  std::string magic;
  int maxval = 0;
  in >> magic >> p.width >> p.height >> maxval;
  // Skips the single whitespace byte after maxval, so that tellg points at the first pixel.
  in.get();
  if ((magic != "P5" && magic != "P6") || maxval != 255) throw std::runtime_error("not a PNM");
  p.channels = magic == "P6" ? 3 : 1;
  const size_t size = static_cast<size_t>(p.width) * p.height * p.channels;
  // substr stops at the end of the input, so a short file yields fewer bytes and fails the size
  // check.
  p.pixels = bytes.substr(static_cast<size_t>(in.tellg()), size);
  if (p.pixels.size() != size) throw std::runtime_error("short PNM");
  return p;
}

bool RunCommand(const std::string& command) { return std::system(command.c_str()) == 0; }

Pnm Djpeg(const std::string& jpegPath) {
  const std::string out = jpegPath + ".pnm";
  if (!RunCommand("djpeg -dct int -nosmooth -outfile '" + out + "' '" + jpegPath + "'"))
    throw std::runtime_error("djpeg failed on " + jpegPath);
  std::ifstream in(out, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ParsePnm(ss.str());
}

std::string Scramble(const std::string& plain) {
  std::string out = plain + "XICRYPTEDFILE";
  // The trailer is appended before the loop, so it is XORed along with the picture bytes.
  for (char& c : out) c = static_cast<char>(c ^ 0x6D);
  return out;
}

// Scans raw bytes without following segment lengths, so it returns the first matching pair
// anywhere, even inside an earlier segment's body.
size_t FindMarker(const std::string& jpeg, uint8_t code) {
  for (size_t i = 0; i + 1 < jpeg.size(); i++)
    if (static_cast<uint8_t>(jpeg[i]) == 0xFF && static_cast<uint8_t>(jpeg[i + 1]) == code)
      return i;
  return std::string::npos;
}

std::string Segment(uint8_t code, const std::string& body) {
  // The length counts its own two bytes and is written high byte first: a 14-byte body gives 16,
  // the bytes 0x00 0x10.
  const size_t length = body.size() + 2;
  std::string out = {'\xFF', static_cast<char>(code), static_cast<char>(length >> 8),
                     static_cast<char>(length & 0xFF)};
  return out + body;
}

std::string Soi() { return "\xFF\xD8"; }
std::string Eoi() { return "\xFF\xD9"; }

// The identifier JFIF with its terminating zero, version 1.1, units 0, density 1 by 1 and no
// thumbnail.
std::string Jfif() { return Segment(0xE0, std::string("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14)); }

std::string Dqt(int number, int value) {
  // Precision 0 (8-bit) goes in the high nibble, so the first byte is just the table number.
  std::string body(1, static_cast<char>(number));
  body.append(64, static_cast<char>(value));
  return Segment(0xDB, body);
}

std::string Dht(int klass, int number, const std::vector<int>& counts,
                const std::vector<int>& symbols) {
  // Counts past the sixteenth are dropped and missing ones are 0. Symbols are appended as given
  // and never compared with the counts.
  std::string body(1, static_cast<char>(klass << 4 | number));
  for (int i = 0; i < 16; i++)
    body += static_cast<char>(i < static_cast<int>(counts.size()) ? counts[i] : 0);
  for (int s : symbols) body += static_cast<char>(s);
  return Segment(0xC4, body);
}

std::string Sof0(int width, int height, const std::vector<FrameComp>& comps) {
  // Precision 8, then height before width, each high byte first.
  std::string body = {8,
                      static_cast<char>(height >> 8),
                      static_cast<char>(height & 0xFF),
                      static_cast<char>(width >> 8),
                      static_cast<char>(width & 0xFF),
                      static_cast<char>(comps.size())};
  for (const FrameComp& c : comps)
    body += {static_cast<char>(c.id), static_cast<char>(c.h << 4 | c.v), static_cast<char>(c.tq)};
  return Segment(0xC0, body);
}

std::string Sos(const std::vector<ScanComp>& comps) {
  std::string body(1, static_cast<char>(comps.size()));
  for (const ScanComp& c : comps)
    body += {static_cast<char>(c.id), static_cast<char>(c.dc << 4 | c.ac)};
  body += {0, 63, 0};
  return Segment(0xDA, body);
}

std::string Bits(const std::string& bits) {
  std::string padded = bits;
  while (padded.size() % 8) padded += '1';
  std::string out;
  for (size_t i = 0; i < padded.size(); i += 8) {
    const int byte = std::stoi(padded.substr(i, 8), nullptr, 2);
    out += static_cast<char>(byte);
    if (byte == 0xFF) out += '\0';
  }
  return out;
}

std::string GreyFile(const std::vector<int>& dcCounts, const std::vector<int>& dcSymbols,
                     const std::vector<int>& acCounts, const std::vector<int>& acSymbols,
                     const std::string& bits) {
  return Soi() + Jfif() + Dqt(0, 1) + Dht(0, 0, dcCounts, dcSymbols) +
         Dht(1, 0, acCounts, acSymbols) + Sof0(8, 8, {{1, 1, 1, 0}}) + Sos({{1, 0, 0}}) +
         Bits(bits) + Eoi();
}

}  // namespace jpegtest
