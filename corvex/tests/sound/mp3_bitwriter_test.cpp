// Frames that lame never writes, made here by a small layer III writer: intensity stereo
// (MPEG-1 and LSF), mixed blocks, and 13-linbit values past the power table. Each file is
// checked against both references like the corpus.
#include <algorithm>
#include <cmath>
#include <random>

#include "corvex/tests/sound/mp3_support.h"

using namespace mp3test;

namespace {

class BitWriter {
public:
  void Put(unsigned value, int bits) {
    for (int i = bits - 1; i >= 0; --i, ++bit) {
      if (bit / 8 >= bytes.size()) bytes.push_back(0);
      if (value >> i & 1) bytes[bit / 8] |= static_cast<unsigned char>(0x80 >> (bit % 8));
    }
  }
  size_t Bits() const { return bit; }
  Bytes bytes;

private:
  size_t bit = 0;
};

// Long and short band starts of the rates used here: 44.1 kHz and 22.05 kHz.
const int kLong44[23] = {0,  4,  8,   12,  16,  20,  24,  30,  36,  44,  52, 62,
                         74, 90, 110, 134, 162, 196, 238, 288, 342, 418, 576};
const int kShort44[14] = {0, 4, 8, 12, 16, 22, 30, 40, 52, 66, 84, 106, 136, 192};
const int kLong22[23] = {0,   6,   12,  18,  24,  30,  36,  44,  54,  66,  80, 96,
                         116, 140, 168, 200, 238, 284, 336, 396, 464, 522, 576};
const int kShort22[14] = {0, 4, 8, 12, 18, 24, 32, 42, 56, 74, 100, 132, 174, 192};

struct TGranule {
  int blockType = 0;  // 1 and 3 are the long start and stop blocks of window switching
  int shortBlocks = 0, mixed = 0;
  int globalGain = 0, scalefacCompress = 0, scalefacScale = 0, preflag = 0;
  int subblockGain[3] = {};
  int table[3] = {};  // 0 (all zero) or 1
  int region0 = 0, region1 = 0;
  int bigValues = 0;              // pairs
  int count1Lines = 0;            // lines coded as quadruples after the big values
  int linbitsPairs = 0;           // pairs of (8206, 8206) coded with table 23 instead
  std::vector<int> scalefactors;  // in bit-stream order
  std::vector<int> slen;          // bits of each scale factor
  int values[576] = {};
};

struct TStream {
  bool lsf = false;
  int channels = 2;
  int mode = 0, modeExtension = 0;
  const int* longStart = kLong44;
  const int* shortStart = kShort44;
};

// Where regions 1 and 2 begin: 36 and 576 for short blocks, band 8 and 576 for start and stop
// blocks, else the region counts.
void Regions(const TStream& s, const TGranule& g, int* r1, int* r2) {
  if (g.shortBlocks) {
    *r1 = 36, *r2 = 576;
  } else if (g.blockType) {
    *r1 = s.longStart[8], *r2 = 576;
  } else {
    *r1 = s.longStart[std::min(g.region0 + 1, 22)];
    *r2 = s.longStart[std::min(g.region0 + g.region1 + 2, 22)];
  }
}

void WriteHuffman(const TGranule& g, const TStream& s, BitWriter& w) {
  if (g.linbitsPairs) {
    // Table 23 (table 16's codes, 13 linbits): (15, 15) is 00000011; 8191 more on each.
    for (int i = 0; i < g.linbitsPairs; ++i) {
      w.Put(0x03, 8);
      w.Put(0x1FFF, 13), w.Put(i & 1, 1);
      w.Put(0x1FFF, 13), w.Put(0, 1);
    }
    return;
  }
  const int bigEnd = g.bigValues * 2;
  int r1, r2;
  Regions(s, g, &r1, &r2);
  for (int i = 0; i < bigEnd; i += 2) {
    const int region = i < r1 ? 0 : i < r2 ? 1 : 2;
    if (g.table[region] == 0) continue;
    // Table 1: (0,0) 1, (0,1) 001, (1,0) 01, (1,1) 000.
    const int x = std::abs(g.values[i]), y = std::abs(g.values[i + 1]);
    static const unsigned kCode[2][2][2] = {{{1, 1}, {1, 3}}, {{1, 2}, {0, 3}}};
    w.Put(kCode[x][y][0], static_cast<int>(kCode[x][y][1]));
    if (x) w.Put(g.values[i] < 0, 1);
    if (y) w.Put(g.values[i + 1] < 0, 1);
  }
  // Count1 table B: four bits, the inverse of vwxy.
  for (int i = bigEnd; i < bigEnd + g.count1Lines; i += 4) {
    unsigned q = 0;
    for (int k = 0; k < 4; ++k) q = q << 1 | (g.values[i + k] != 0);
    w.Put(15 - q, 4);
    for (int k = 0; k < 4; ++k)
      if (g.values[i + k]) w.Put(g.values[i + k] < 0, 1);
  }
}

// One frame with all of its main data inside it (main_data_begin 0).
Bytes MakeFrame(const TStream& s, const TGranule (&gr)[2][2]) {
  const int granules = s.lsf ? 1 : 2;
  // 320 kbit/s at 44.1 kHz, 160 kbit/s at 22.05 kHz, unpadded.
  const int frameBytes = s.lsf ? 72000 * 160 / 22050 : 144000 * 320 / 44100;
  const int sideBytes = s.lsf ? (s.channels == 1 ? 9 : 17) : (s.channels == 1 ? 17 : 32);
  BitWriter main;
  int part23[2][2] = {};
  for (int g = 0; g < granules; ++g) {
    for (int ch = 0; ch < s.channels; ++ch) {
      const size_t start = main.Bits();
      for (size_t k = 0; k < gr[g][ch].scalefactors.size(); ++k)
        main.Put(static_cast<unsigned>(gr[g][ch].scalefactors[k]), gr[g][ch].slen[k]);
      WriteHuffman(gr[g][ch], s, main);
      part23[g][ch] = static_cast<int>(main.Bits() - start);
    }
  }
  BitWriter f;
  f.Put(0xFFF, 12), f.Put(s.lsf ? 0 : 1, 1), f.Put(1, 2), f.Put(1, 1);  // layer III, no CRC
  f.Put(14, 4), f.Put(0, 2), f.Put(0, 1), f.Put(0, 1);  // bit rate, 44.1/22.05 kHz, padding
  f.Put(static_cast<unsigned>(s.mode), 2), f.Put(static_cast<unsigned>(s.modeExtension), 2);
  f.Put(0, 4);
  f.Put(0, s.lsf ? 8 : 9);  // main_data_begin
  f.Put(0, s.lsf ? (s.channels == 1 ? 1 : 2) : (s.channels == 1 ? 5 : 3));
  if (!s.lsf) f.Put(0, 4 * s.channels);  // scfsi
  for (int g = 0; g < granules; ++g) {
    for (int ch = 0; ch < s.channels; ++ch) {
      const TGranule& x = gr[g][ch];
      f.Put(static_cast<unsigned>(part23[g][ch]), 12);
      f.Put(static_cast<unsigned>(x.linbitsPairs ? x.linbitsPairs : x.bigValues), 9);
      f.Put(static_cast<unsigned>(x.globalGain), 8);
      f.Put(static_cast<unsigned>(x.scalefacCompress), s.lsf ? 9 : 4);
      f.Put(x.blockType != 0, 1);
      if (x.blockType) {
        f.Put(static_cast<unsigned>(x.blockType), 2), f.Put(x.mixed, 1);
        for (int r = 0; r < 2; ++r) f.Put(static_cast<unsigned>(x.table[r]), 5);
        for (int w = 0; w < 3; ++w) f.Put(static_cast<unsigned>(x.subblockGain[w]), 3);
      } else {
        for (int r = 0; r < 3; ++r)
          f.Put(x.linbitsPairs ? 23u : static_cast<unsigned>(x.table[r]), 5);
        f.Put(static_cast<unsigned>(x.region0), 4), f.Put(static_cast<unsigned>(x.region1), 3);
      }
      if (!s.lsf) f.Put(static_cast<unsigned>(x.preflag), 1);
      f.Put(static_cast<unsigned>(x.scalefacScale), 1), f.Put(1, 1);  // count1 table B
    }
  }
  EXPECT_EQ(f.Bits(), static_cast<size_t>(32 + 8 * sideBytes));
  Bytes frame = f.bytes;
  frame.insert(frame.end(), main.bytes.begin(), main.bytes.end());
  EXPECT_LE(frame.size(), static_cast<size_t>(frameBytes));
  frame.resize(frameBytes, 0);
  return frame;
}

// Scale-factor lengths in bit-stream order. MPEG-1: slen1/slen2 of scalefac_compress over the
// long bands (0-10, 11-20), short bands (0-5, 6-11, three windows each) or mixed (long 0-7,
// short 3-5, 6-11). LSF: the counts of the length table for the block kind, four groups.
std::vector<int> Lengths(const TStream& s, const TGranule& g, const int slen[4],
                         const int lsfCounts[4]) {
  std::vector<int> lens;
  if (s.lsf) {
    for (int group = 0; group < 4; ++group)
      for (int k = 0; k < lsfCounts[group]; ++k) lens.push_back(slen[group]);
  } else if (!g.shortBlocks) {
    for (int band = 0; band < 21; ++band) lens.push_back(band < 11 ? slen[0] : slen[1]);
  } else {
    if (g.mixed)
      for (int band = 0; band < 8; ++band) lens.push_back(slen[0]);
    for (int band = g.mixed ? 3 : 0; band < 12; ++band)
      for (int w = 0; w < 3; ++w) lens.push_back(band < 6 ? slen[0] : slen[1]);
  }
  return lens;
}

class Generator {
public:
  explicit Generator(unsigned seed) : rng(seed) {}
  int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

  // Random lines in {-1, 0, 1} up to `limit`, within tables 0/1 as the regions say; the
  // right channel of intensity stereo keeps only what `keep` allows.
  template <typename Keep>
  void Fill(const TStream& s, TGranule& g, int limit, Keep keep) {
    g.bigValues = Uniform(limit / 8, limit / 4) & ~1;
    const int bigEnd = g.bigValues * 2;
    g.count1Lines = (limit - bigEnd) / 4 * 4;
    if (!g.blockType) g.region0 = Uniform(0, 15), g.region1 = Uniform(0, 7);
    int r1, r2;
    Regions(s, g, &r1, &r2);
    for (int r = 0; r < 3; ++r) g.table[r] = Uniform(0, 4) ? 1 : 0;
    for (int i = 0; i < bigEnd + g.count1Lines; ++i) {
      const int region = i < r1 ? 0 : i < r2 ? 1 : 2;
      const bool zero = (i < bigEnd && g.table[region] == 0) || !keep(i);
      g.values[i] = zero ? 0 : Uniform(-1, 1);
    }
  }

  // Random factors below `limit` (and below 2^bits).
  void Factors(TGranule& g, const std::vector<int>& lens, int limit) {
    g.slen = lens;
    g.scalefactors.clear();
    for (int bits : lens) g.scalefactors.push_back(Uniform(0, std::min((1 << bits), limit) - 1));
  }

  void Gains(const TStream& s, TGranule& g) {
    g.globalGain = Uniform(170, 185);
    g.scalefacScale = Uniform(0, 1);
    g.preflag = s.lsf || g.shortBlocks ? 0 : Uniform(0, 1);
    for (int& sub : g.subblockGain) sub = Uniform(0, 2);
  }

private:
  std::mt19937 rng;
};

// Whether line i of a short-block granule (windows one after another in each band) lies below
// its window's stop band.
bool BelowStop(const int* shortStart, int i, const int stop[3]) {
  for (int b = 0; b < 13; ++b) {
    if (i < shortStart[b + 1] * 3) {
      const int width = shortStart[b + 1] - shortStart[b];
      return b < stop[(i - shortStart[b] * 3) / width];
    }
  }
  return false;
}

enum TBlocks { kLong, kShort, kMixed, kAlternating };

// A 24-frame stream with the channels' blocks alike in every granule.
Bytes MakeStream(TStream s, TBlocks blocks, bool intensity, unsigned seed) {
  Generator gen(seed);
  Bytes file;
  const int granules = s.lsf ? 1 : 2;
  for (int frame = 0; frame < 24; ++frame) {
    if (intensity) s.modeExtension = frame % 3 == 0 ? 3 : 1;
    TGranule gr[2][2];
    for (int g = 0; g < granules; ++g) {
      // Switching goes through start and stop blocks, as encoders do: ffmpeg and mpg123
      // disagree on a long block right after a short one.
      static const int kSwitching[5] = {0, 1, 2, 2, 3};
      const int blockType = blocks == kLong          ? 0
                            : blocks == kAlternating ? kSwitching[(frame * granules + g) % 5]
                                                     : 2;
      // Where the right channel of intensity stereo stops: a long band, or a short band per
      // window.
      const int stopBand = gen.Uniform(4, 20);
      int stopWindow[3];
      for (int& w : stopWindow) w = gen.Uniform(blocks == kMixed ? 3 : 1, 12);
      // Now and then a mixed block's short part is all intensity-coded, and so is its long part
      // above the right channel's last value.
      const bool longPartOnly = blocks == kMixed && gen.Uniform(0, 3) == 0;
      if (longPartOnly) stopWindow[0] = stopWindow[1] = stopWindow[2] = 3;
      for (int ch = 0; ch < s.channels; ++ch) {
        TGranule& x = gr[g][ch];
        x.blockType = blockType;
        x.shortBlocks = blockType == 2;
        x.mixed = blocks == kMixed;
        gen.Gains(s, x);
        const bool right = intensity && ch == 1;
        int slen[4];
        int counts[4] = {};
        if (s.lsf) {
          const int kind = !x.shortBlocks ? 0 : x.mixed ? 2 : 1;
          if (right) {
            // Intensity lengths 3, 3, 3 (table 3), intensity scale in the lowest bit.
            static const int kIsCounts[3][4] = {{7, 7, 7, 0}, {12, 12, 12, 0}, {6, 15, 12, 0}};
            x.scalefacCompress = (3 * 36 + 3 * 6 + 3) * 2 + gen.Uniform(0, 1);
            slen[0] = slen[1] = slen[2] = 3, slen[3] = 0;
            for (int k = 0; k < 4; ++k) counts[k] = kIsCounts[kind][k];
          } else {
            // Lengths 2, 2, 2, 2 (table 0).
            static const int kCounts[3][4] = {{6, 5, 5, 5}, {9, 9, 9, 9}, {6, 9, 9, 9}};
            x.scalefacCompress = 12 * 16 + 2 * 4 + 2;
            slen[0] = slen[1] = slen[2] = slen[3] = 2;
            for (int k = 0; k < 4; ++k) counts[k] = kCounts[kind][k];
          }
        } else {
          // scalefac_compress 13 gives 3 and 3 bits: intensity positions 0-7, 7 the illegal one.
          x.scalefacCompress = right ? 13 : 10;
          slen[0] = right ? 3 : 2, slen[1] = 3;
        }
        // ffmpeg and mpg123 disagree on LSF's illegal intensity position (the largest value),
        // so the LSF right channel keeps to legal ones.
        gen.Factors(x, Lengths(s, x, slen, counts), s.lsf && right ? 7 : 32);
        if (!right) {
          gen.Fill(s, x, gen.Uniform(400, 576), [](int) { return true; });
        } else if (!x.shortBlocks) {
          gen.Fill(s, x, s.longStart[stopBand], [](int) { return true; });
        } else {
          const int* shortStart = s.shortStart;
          gen.Fill(s, x, 576, [&](int i) {
            if (x.mixed && i < 36) return !longPartOnly || i < 16;
            return BelowStop(shortStart, i, stopWindow);
          });
        }
      }
    }
    const Bytes f = MakeFrame(s, gr);
    file.insert(file.end(), f.begin(), f.end());
  }
  return file;
}

struct TCase {
  const char* name;
  bool lsf;
  int channels;
  int mode;
  TBlocks blocks;
  bool intensity;
};

void PrintTo(const TCase& c, std::ostream* os) { *os << c.name; }

const TCase kCases[] = {
    {"IntensityLong", false, 2, 1, kLong, true},
    {"IntensityShort", false, 2, 1, kShort, true},
    {"IntensitySwitching", false, 2, 1, kAlternating, true},
    {"IntensityMixed", false, 2, 1, kMixed, true},
    {"LsfIntensityLong", true, 2, 1, kLong, true},
    {"LsfIntensityShort", true, 2, 1, kShort, true},
    {"LsfIntensitySwitching", true, 2, 1, kAlternating, true},
    {"MixedStereo", false, 2, 0, kMixed, false},
    {"MixedMidSide", false, 2, 1, kMixed, false},
    {"MixedMono", false, 1, 3, kMixed, false},
    {"LsfMixedStereo", true, 2, 0, kMixed, false},
    {"LsfMixedMono", true, 1, 3, kMixed, false},
};

class Mp3WrittenTest : public CorvexTest, public ::testing::WithParamInterface<TCase> {};

TEST_P(Mp3WrittenTest, MatchesReferences) {
  const TCase& c = GetParam();
  TStream s;
  s.lsf = c.lsf, s.channels = c.channels, s.mode = c.mode;
  s.modeExtension = c.mode == 1 ? 2 : 0;
  if (c.lsf) s.longStart = kLong22, s.shortStart = kShort22;
  const Bytes stream = MakeStream(s, c.blocks, c.intensity, 1234);
  WriteBytes("written.mp3", stream);
  CorvexFuzzSeed(
      "mp3", std::string(stream.begin(), stream.begin() + std::min<size_t>(stream.size(), 4096)));
  const std::vector<float> mpg123 = Mpg123("written.mp3"), ffmpeg = Ffmpeg("written.mp3");
  ASSERT_TRUE(ReferencesAgree(mpg123, ffmpeg));
  const TDecoded d = DecodeFile("written.mp3");
  ASSERT_EQ(d.infoOk, 1);
  EXPECT_EQ(d.frameBytes.size(), 24u);
  EXPECT_TRUE(MeetsPassMark(d.samples, mpg123));
}

INSTANTIATE_TEST_SUITE_P(Written, Mp3WrittenTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TCase>& p) {
                           return std::string(p.param.name);
                         });

// 8206 = 15 + 8191, the largest value 13 linbits code: past the 8192-entry power table.
Bytes LinbitsFrames(int globalGain) {
  TStream s;
  s.mode = 0;
  Bytes file;
  for (int frame = 0; frame < 8; ++frame) {
    TGranule gr[2][2];
    for (auto& g : gr) {
      for (TGranule& x : g) {
        x.globalGain = globalGain;
        x.linbitsPairs = 4 + frame;
        x.region0 = 15, x.region1 = 7;
      }
    }
    const Bytes f = MakeFrame(s, gr);
    file.insert(file.end(), f.begin(), f.end());
  }
  return file;
}

using Mp3LinbitsTest = CorvexTest;

TEST_F(Mp3LinbitsTest, ValuesPastThePowerTableAreExact) {
  WriteBytes("linbits.mp3", LinbitsFrames(100));
  const std::vector<float> mpg123 = Mpg123("linbits.mp3"), ffmpeg = Ffmpeg("linbits.mp3");
  ASSERT_TRUE(ReferencesAgree(mpg123, ffmpeg));
  EXPECT_TRUE(MeetsPassMark(DecodeFile("linbits.mp3").samples, mpg123));
}

// At global gain 255, in the middle of a lame file: decoding goes on to the end, every sample
// finite, and after the damage the samples are the clean file's.
TEST_F(Mp3LinbitsTest, LargestValueAtLargestGainStaysFinite) {
  const Bytes file = ReadBytes(MakeMp3("m1", "noise", 44100, 2, {"-m", "j", "-b", "128"}));
  const std::vector<size_t> frames = FrameOffsets(file);
  ASSERT_GT(frames.size(), 40u);
  const Bytes loud = LinbitsFrames(255);
  Bytes spliced(file.begin(), file.begin() + static_cast<long>(frames[20]));
  spliced.insert(spliced.end(), loud.begin(), loud.end());
  spliced.insert(spliced.end(), file.begin() + static_cast<long>(frames[20]), file.end());
  const TDecoded clean = DecodeMemory(file), d = DecodeMemory(spliced);
  EXPECT_GE(d.frameBytes.size() + 2, frames.size() + 8);
  EXPECT_TRUE(AllFinite(d.samples));
  EXPECT_TRUE(SameTail(d, clean, 10));
}

}  // namespace
