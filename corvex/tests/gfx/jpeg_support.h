#pragma once
// JPEG test helpers: pictures to compress, the cjpeg/djpeg peers, a writer of hand-made JPEG
// files for the cases no encoder produces, and scrambling.
#include <cstdint>
#include <string>
#include <vector>

namespace jpegtest {

// A binary PNM (P5 grey or P6 colour).
struct Pnm {
  int width = 0, height = 0, channels = 0;
  std::string pixels;  // rows top to bottom, R G B or grey
};

// A PPM of gradients, hard edges and noise, the same for the same size.
std::string MakePpm(int width, int height);
Pnm ParsePnm(const std::string& bytes);
// Runs a command line built from our own constants; true when it exits with 0.
bool RunCommand(const std::string& command);
// The picture as djpeg writes it with the accurate integer transform and no smoothing.
Pnm Djpeg(const std::string& jpegPath);
// The scrambled twin: every byte XORed with 0x6D, then the trailer.
std::string Scramble(const std::string& plain);
// The offset of the first marker `code` (the 0xFF byte), or npos.
size_t FindMarker(const std::string& jpeg, uint8_t code);

// Hand-made files: segments, each with its marker.
std::string Segment(uint8_t code, const std::string& body);
std::string Soi();
std::string Eoi();
std::string Jfif();
std::string Dqt(int number, int value);  // 8-bit table, every value the same
std::string Dht(int klass, int number, const std::vector<int>& counts,
                const std::vector<int>& symbols);
struct FrameComp {
  int id, h, v, tq;
};
std::string Sof0(int width, int height, const std::vector<FrameComp>& comps);
struct ScanComp {
  int id, dc, ac;
};
std::string Sos(const std::vector<ScanComp>& comps);
// Entropy-coded bytes from a string of '0' and '1', padded with 1 bits, 0xFF stuffed.
std::string Bits(const std::string& bits);

// A grey 8x8 file: one DC table, one AC table, both given as (counts, symbols), and the bits.
std::string GreyFile(const std::vector<int>& dcCounts, const std::vector<int>& dcSymbols,
                     const std::vector<int>& acCounts, const std::vector<int>& acSymbols,
                     const std::string& bits);

}  // namespace jpegtest
