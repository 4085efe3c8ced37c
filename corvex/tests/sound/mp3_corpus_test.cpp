// Every corpus file, made here from sox and lame: both references agree, ours meets the
// full-accuracy pass mark against mpg123, and the stream facts match the first header.
#include <algorithm>
#include <cstring>

#include "corvex/tests/sound/mp3_support.h"

using namespace mp3test;

namespace {

struct TCorpusFile {
  const char* name;
  const char* kind;
  int rate;
  int channels;
  std::vector<std::string> lame;
};

// MPEG-1 at 32, 44.1 and 48 kHz, LSF at 16, 22.05 and 24 kHz; every channel mode, CRC, short
// blocks, low bit rates, VBR and the copy bits. lame ignores --allshort in release builds; the
// clicks still call for short blocks.
const TCorpusFile kCorpus[] = {
    {"Sine44JointStereo", "sine", 44100, 2, {"-m", "j", "-b", "128"}},
    {"Chord48Stereo", "chord", 48000, 2, {"-m", "s", "-b", "160", "-c"}},
    {"Sweep32Mono", "sweep", 32000, 1, {"-m", "m", "-b", "64", "-o"}},
    {"Noise44ForcedMidSide", "noise", 44100, 2, {"-m", "f", "-b", "192"}},
    {"Clicks44AllShort", "clicks", 44100, 2, {"-m", "j", "-b", "128", "--allshort"}},
    {"Chord48Crc", "chord", 48000, 2, {"-m", "j", "-b", "128", "-p"}},
    {"Noise32Low", "noise", 32000, 2, {"-m", "j", "-b", "32"}},
    {"Chord44Vbr", "chord", 44100, 2, {"-V", "2"}},
    {"Sweep22JointStereo", "sweep", 22050, 2, {"-m", "j", "-b", "64"}},
    {"Chord24Stereo", "chord", 24000, 2, {"-m", "s", "-b", "64"}},
    {"Chord16Mono", "chord", 16000, 1, {"-m", "m", "-b", "32"}},
    {"Noise22MonoLow", "noise", 22050, 1, {"-m", "m", "-b", "8"}},
    {"Clicks22AllShort", "clicks", 22050, 2, {"-m", "j", "-b", "48", "--allshort"}},
    {"Sine24MonoCrc", "sine", 24000, 1, {"-m", "m", "-b", "40", "-p"}},
    {"Clicks16ForcedMidSide", "clicks", 16000, 2, {"-m", "f", "-b", "64"}},
};

void PrintTo(const TCorpusFile& c, std::ostream* os) { *os << c.name; }

class Mp3CorpusTest : public CorvexTest, public ::testing::WithParamInterface<TCorpusFile> {};

TEST_P(Mp3CorpusTest, MatchesReferencesAndHeader) {
  const TCorpusFile& c = GetParam();
  const std::string mp3 = MakeMp3(c.name, c.kind, c.rate, c.channels, c.lame);
  ASSERT_FALSE(mp3.empty()) << "sox or lame failed";
  const std::vector<float> mpg123 = Mpg123(mp3), ffmpeg = Ffmpeg(mp3);
  ASSERT_TRUE(ReferencesAgree(mpg123, ffmpeg));

  const TDecoded d = DecodeFile(mp3);
  ASSERT_EQ(d.opened, 1);
  ASSERT_EQ(d.infoOk, 1);
  EXPECT_TRUE(MeetsPassMark(d.samples, mpg123));

  const Bytes file = ReadBytes(mp3);
  // The first few frames seed the fuzz target.
  CorvexFuzzSeed("mp3",
                 std::string(file.begin(), file.begin() + std::min<size_t>(file.size(), 4096)));
  const THeader h = ParseHeader(file.data());
  ASSERT_TRUE(h.valid);
  EXPECT_EQ(d.info.sampleRate, c.rate);
  EXPECT_EQ(d.info.sampleRate, h.SampleRate());
  EXPECT_EQ(d.info.channels, h.mode == 3 ? 1 : 2);
  EXPECT_EQ(d.info.channels, c.channels);
  EXPECT_EQ(d.info.mode, h.mode);
  EXPECT_EQ(d.info.layer, 3);
  EXPECT_EQ(d.info.version, h.version);
  EXPECT_EQ(d.info.version, c.rate >= 32000 ? 1 : 0);
  EXPECT_EQ(d.info.bitrateIndex, h.bitrateIndex);
  EXPECT_EQ(d.info.frameLength, h.bytes - 4);
  EXPECT_STREQ(d.info.bitrateText, (std::to_string(h.Kbps()) + " kbit/s").c_str());
  EXPECT_STREQ(d.info.versionText, h.version ? "MPEG-1" : "MPEG-2 LSF");
  EXPECT_EQ(d.info.crcProtected, h.protection ? 0 : 1);
  EXPECT_EQ(d.info.copyright, h.copyright);
  EXPECT_EQ(d.info.original, h.original);

  // One frame's samples per call: 2 x 1152 x 4 = 9216 bytes for MPEG-1 stereo, 576 x 4 = 2304
  // for LSF mono.
  const XLONG frameBytes = d.info.channels * (h.version ? 1152 : 576) * 4;
  ASSERT_FALSE(d.frameBytes.empty());
  for (XLONG n : d.frameBytes) ASSERT_EQ(n, frameBytes);
  EXPECT_EQ(d.frameBytes.size(), FrameOffsets(file).size());
}

INSTANTIATE_TEST_SUITE_P(Corpus, Mp3CorpusTest, ::testing::ValuesIn(kCorpus),
                         [](const ::testing::TestParamInfo<TCorpusFile>& p) {
                           return std::string(p.param.name);
                         });

}  // namespace
