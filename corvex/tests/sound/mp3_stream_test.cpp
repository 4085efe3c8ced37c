// The stream as a whole: stream facts, what stands before or between frames, joined, cut,
// broken and hostile files.
#include <cmath>
#include <functional>
#include <random>

#include "corvex/tests/sound/mp3_support.h"

using namespace mp3test;

namespace {

using Mp3StreamTest = CorvexTest;

// Bit offsets in an MPEG-1 stereo side information of the first granule's first channel.
constexpr size_t kPart23 = 20, kBigValues = 32, kGlobalGain = 41, kWindowSwitching = 53;
// These follow the long-block layout after window_switching_flag: three 5-bit table_select fields
// from bit 54 to 69, then the 4-bit region0_count and the 3-bit region1_count. They apply only to
// a granule whose window-switching bit is 0.
constexpr size_t kTableSelect0 = 54, kRegion0 = 69, kRegion1 = 73;

// A 44.1 kHz joint-stereo chord at 128 kbit/s is the common source file.
// TotalLengthCountsUnpaddedFrames asserts that its first frame is unpadded and 417 bytes long.
std::string Plain44(const std::string& name) {
  return MakeMp3(name, "chord", 44100, 2, {"-m", "j", "-b", "128"});
}

// Returns a new buffer with b's bytes after a's. Neither input is changed.
Bytes Join(const Bytes& a, const Bytes& b) {
  Bytes r = a;
  r.insert(r.end(), b.begin(), b.end());
  return r;
}

// At 128 kbit/s and 44.1 kHz, 144000 * 128 / 44100 = 417.96, so an unpadded frame is 417 bytes.
// Each frame carries 1152 samples, which is 1152 / 44100 = 26.12245 ms.
TEST_F(Mp3StreamTest, TotalLengthCountsUnpaddedFrames) {
  const std::string mp3 = Plain44("a");
  Bytes file = ReadBytes(mp3);
  const THeader h = ParseHeader(file.data());
  ASSERT_EQ(h.padding, 0);
  ASSERT_EQ(h.bytes, 417);
  // Resizing cuts the file or pads it with zeros to exactly 1000 unpadded frames. The expected
  // 26122.45 ms can then come only from the byte count divided by the first header's frame length.
  file.resize(1000 * 417, 0);
  WriteBytes("thousand.mp3", file);
  ASSERT_EQ(xMp3Open("thousand.mp3"), 1);
  TMp3Info info;
  ASSERT_EQ(xMp3GetInfo(&info), 1);
  EXPECT_NEAR(info.totalMs, 1000 * 26.12245, 1e-6);
  xMp3Close();
}

TEST_F(Mp3StreamTest, MemoryAndFileDecodeAlike) {
  const std::string mp3 = Plain44("a");
  const TDecoded fromFile = DecodeFile(mp3), fromMemory = DecodeMemory(ReadBytes(mp3));
  ASSERT_FALSE(fromFile.samples.empty());
  EXPECT_EQ(fromFile.samples, fromMemory.samples);
}

// The file is encoded with a CRC, and both CRC bytes of every frame are flipped. The test expects
// the same samples, so the decoder must not check the CRC word.
TEST_F(Mp3StreamTest, CheckWordsAreNotCompared) {
  const std::string mp3 = MakeMp3("crc", "noise", 48000, 2, {"-m", "j", "-b", "128", "-p"});
  Bytes file = ReadBytes(mp3);
  const TDecoded clean = DecodeMemory(file);
  const std::vector<size_t> frames = FrameOffsets(file);
  ASSERT_GT(frames.size(), 50u);
  for (size_t at : frames) {
    // A protection bit of 0 means the two bytes right after the 4-byte header hold the CRC.
    ASSERT_EQ(ParseHeader(&file[at]).protection, 0);
    file[at + 4] ^= 0xFF;
    file[at + 5] ^= 0xFF;
  }
  const TDecoded flipped = DecodeMemory(file);
  ASSERT_FALSE(clean.samples.empty());
  EXPECT_EQ(flipped.samples, clean.samples);
}

TEST_F(Mp3StreamTest, JunkBeforeTheFirstFrameIsPassedOver) {
  const Bytes file = ReadBytes(Plain44("a"));
  const TDecoded clean = DecodeMemory(file);
  std::string text;
  while (text.size() < 1000) text += "Lorem ipsum dolor sit amet, consectetur adipiscing elit.\n";
  text.resize(1000);
  // Without any 0xFF byte, no sync word can start inside the junk, and neither the English text
  // nor the noise contains one.
  Bytes noise(1000);
  std::mt19937 rng(7);
  for (unsigned char& b : noise) {
    b = static_cast<unsigned char>(rng());
    if (b == 0xFF) b = 0;  // no sync word can start in it
  }
  // Each kind of junk is put in front of the file in turn, and the file decode must match the
  // memory decode of the clean file.
  for (const Bytes& junk : {Bytes(text.begin(), text.end()), noise}) {
    WriteBytes("junk.mp3", Join(junk, file));
    const TDecoded d = DecodeFile("junk.mp3");
    ASSERT_EQ(d.opened, 1);
    EXPECT_EQ(d.samples, clean.samples);
  }
}

TEST_F(Mp3StreamTest, LeadingId3TagIsSkipped) {
  const Bytes file = ReadBytes(Plain44("a"));
  const TDecoded clean = DecodeMemory(file);
  // A 3 KiB ID3v2.3 tag whose title is UTF-16 text after the byte-order mark FF FE: a sync
  // word for a search that does not know the tag.
  Bytes tag = {'I', 'D', '3', 3, 0, 0};
  // The tag size excludes the 10-byte header and is written syncsafe, 7 bits per byte. For 3062
  // the bytes are 0, 0, 23 and 118, since 23 * 128 + 118 = 3062.
  const unsigned size = 3072 - 10;
  for (int shift = 21; shift >= 0; shift -= 7) tag.push_back((size >> shift) & 0x7F);
  const std::string title = "Test title";
  // The frame body is one encoding byte, a 2-byte byte-order mark and 2 bytes per character: 1 + 2
  // + 20 = 23.
  const unsigned frameSize = 1 + 2 + 2 * static_cast<unsigned>(title.size());
  tag.insert(tag.end(), {'T', 'I', 'T', '2', 0, 0, 0, static_cast<unsigned char>(frameSize), 0, 0,
                         1, 0xFF, 0xFE});
  // Each ASCII character becomes a little-endian UTF-16 unit.
  for (char c : title) tag.insert(tag.end(), {static_cast<unsigned char>(c), 0});
  // Zero padding brings the tag to 3072 bytes, the 10-byte header plus the declared 3062.
  tag.resize(3072, 0);
  WriteBytes("tagged.mp3", Join(tag, file));
  const TDecoded d = DecodeFile("tagged.mp3");
  ASSERT_EQ(d.opened, 1);
  ASSERT_EQ(d.infoOk, 1);
  EXPECT_EQ(d.samples, clean.samples);
}

TEST_F(Mp3StreamTest, JoinedFilesOfOneRateDecodeLikeTheReference) {
  const Bytes a = ReadBytes(Plain44("a"));
  const Bytes b = ReadBytes(MakeMp3("b", "sweep", 44100, 2, {"-m", "j", "-b", "160"}));
  WriteBytes("joined.mp3", Join(a, b));
  const std::vector<float> mpg123 = Mpg123("joined.mp3"), ffmpeg = Ffmpeg("joined.mp3");
  ASSERT_TRUE(ReferencesAgree(mpg123, ffmpeg));
  EXPECT_TRUE(MeetsPassMark(DecodeFile("joined.mp3").samples, mpg123));
}

// 48 kHz frames after 44.1 kHz ones must not disturb the first file's samples, which stay as a
// prefix. Any samples after that prefix only have to be finite.
TEST_F(Mp3StreamTest, FramesOfAnotherRateAreNotTaken) {
  const Bytes a = ReadBytes(Plain44("a"));
  const Bytes b = ReadBytes(MakeMp3("b", "noise", 48000, 2, {"-m", "j", "-b", "128"}));
  const TDecoded first = DecodeMemory(a);
  const TDecoded joined = DecodeMemory(Join(a, b));
  ASSERT_GE(joined.samples.size(), first.samples.size());
  EXPECT_TRUE(std::equal(first.samples.begin(), first.samples.end(), joined.samples.begin()));
  EXPECT_TRUE(AllFinite(joined.samples));
}

TEST_F(Mp3StreamTest, TruncatedFileEndsWithItsLastCompleteFrame) {
  const Bytes file = ReadBytes(Plain44("a"));
  const TDecoded clean = DecodeMemory(file);
  const std::vector<size_t> frames = FrameOffsets(file);
  ASSERT_GT(frames.size(), 40u);
  // The cut falls 200 bytes into frame 40, which is shorter than a 417-byte frame. Frames 0 to 39
  // stay whole and frame 40 is incomplete.
  const Bytes cut(file.begin(), file.begin() + static_cast<long>(frames[40] + 200));
  const TDecoded d = DecodeMemory(cut);
  ASSERT_EQ(d.frameBytes.size(), 40u);
  EXPECT_TRUE(std::equal(d.samples.begin(), d.samples.end(), clean.samples.begin()));
}

TEST_F(Mp3StreamTest, CutAtFrameBoundaryDecodesEveryFrameWithItsData) {
  const Bytes file = ReadBytes(Plain44("a"));
  const TDecoded clean = DecodeMemory(file);
  const std::vector<size_t> frames = FrameOffsets(file);
  ASSERT_GT(frames.size(), 40u);
  const Bytes cut(file.begin() + static_cast<long>(frames[30]), file.end());
  // A frame is decodable once the main data before it covers its main_data_begin.
  size_t expected = 0, held = 0;
  bool started = false;
  for (size_t i = 30; i < frames.size(); ++i) {
    const unsigned char* f = &file[frames[i]];
    const size_t mainDataBegin = GetBits(f + 4, 0, 9);
    if (mainDataBegin <= held) started = true;
    if (started) ++expected;
    held += ParseHeader(f).bytes - 4 - 32;
  }
  // This makes sure the cut really strands some frames whose main data lay before frame 30.
  ASSERT_LT(expected, frames.size() - 30) << "the cut should leave frames without their data";
  const TDecoded d = DecodeMemory(cut);
  EXPECT_EQ(d.frameBytes.size(), expected);
  EXPECT_TRUE(SameTail(d, clean, 10));
}

struct TBadFile {
  const char* name;
  std::function<std::string()> make;  // writes the file; returns its name
  // open is the expected return value of xMp3Open.
  XLONG open;
  const char* stderrText;  // "" when nothing is expected
};

// Each patch is applied to a fresh copy of the plain file.
std::string Patched(const std::function<void(Bytes&)>& patch) {
  Bytes file = ReadBytes(Plain44("src"));
  patch(file);
  WriteBytes("bad.mp3", file);
  return "bad.mp3";
}

// In header byte 2, bits 7-4 hold the bitrate index and bits 3-2 the sample-rate index. In byte 1,
// bits 2-1 hold the layer. Setting rate index 3 or bitrate index 15 stops the file from opening.
// Layer bits 00 or 11 (layer I) let the file open, but it is then refused.
const TBadFile kBadFiles[] = {
    {"Empty",
     [] {
       WriteBytes("bad.mp3", {});
       return std::string("bad.mp3");
     },
     0, ""},
    {"NoSyncWord",
     [] {
       WriteBytes("bad.mp3", Bytes(5000, 0x5A));
       return std::string("bad.mp3");
     },
     0, ""},
    {"Missing", [] { return std::string("missing.mp3"); }, 0, "Error opening file: missing.mp3\n"},
    {"SampleRateIndex3", [] { return Patched([](Bytes& f) { f[2] |= 0x0C; }); }, 0,
     "Unknown sample frequency!\n"},
    {"FirstBitrateIndex15", [] { return Patched([](Bytes& f) { f[2] |= 0xF0; }); }, 0, ""},
    {"FirstLayerBits00", [] { return Patched([](Bytes& f) { f[1] &= 0xF9; }); }, 1, ""},
    {"FreeFormat",
     [] {
       return MakeMp3("free", "chord", 44100, 2, {"--freeformat", "-b", "128"});
     },
     0, ""},
    {"LayerI", [] { return Patched([](Bytes& f) { f[1] |= 0x06; }); }, 1, ""},
    {"LayerII",
     [] {
       const std::string wav = MakeMp3("l2", "chord", 44100, 2, {"-b", "128"});
       // ffmpeg encodes l2.wav as an MP2 stream, which is layer II.
       Run({"ffmpeg", "-v", "error", "-y", "-i", "l2.wav", "-c:a", "mp2", "-f", "mp2", "l2.mp2"});
       return std::string("l2.mp2");
     },
     1, ""},
};

class Mp3BadFileTest : public CorvexTest, public ::testing::WithParamInterface<TBadFile> {};

void PrintTo(const TBadFile& b, std::ostream* os) { *os << b.name; }

// Files that do not open, and layer I and II and reserved-layer files, which open but are
// refused.
TEST_P(Mp3BadFileTest, IsRefusedCleanly) {
  const TBadFile& b = GetParam();
  const std::string name = b.make();
  ASSERT_FALSE(name.empty());
  ::testing::internal::CaptureStderr();
  const XLONG opened = xMp3Open(name.c_str());
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(opened, b.open);
  EXPECT_EQ(err, b.stderrText);
  // Only a failed open is required to leave a message starting with "xMp3Open: ".
  if (!opened) {
    EXPECT_EQ(LastError().rfind("xMp3Open: ", 0), 0u) << LastError();
  }
  // Every case, including the ones whose open returned 1, must give neither info nor a decoded
  // frame.
  TMp3Info info;
  EXPECT_EQ(xMp3GetInfo(&info), 0);
  std::vector<float> out(XMP3_MAX_FRAME_BYTES / sizeof(float));
  EXPECT_EQ(xMp3DecodeFrame(out.data()), 0);
  xMp3Close();
}

INSTANTIATE_TEST_SUITE_P(Bad, Mp3BadFileTest, ::testing::ValuesIn(kBadFiles),
                         [](const ::testing::TestParamInfo<TBadFile>& p) {
                           return std::string(p.param.name);
                         });

// Closing twice with nothing open, and decoding or asking for info after a close, must all return
// without effect, and decoding and info report 0.
TEST_F(Mp3StreamTest, CloseIsHarmlessAtAnyTime) {
  xMp3Close();
  xMp3Close();
  std::vector<float> out(XMP3_MAX_FRAME_BYTES / sizeof(float));
  EXPECT_EQ(xMp3DecodeFrame(out.data()), 0);
  TMp3Info info;
  EXPECT_EQ(xMp3GetInfo(&info), 0);
  ASSERT_EQ(xMp3Open(Plain44("a").c_str()), 1);
  EXPECT_GT(xMp3DecodeFrame(out.data()), 0);
  xMp3Close();
  xMp3Close();
  EXPECT_EQ(xMp3DecodeFrame(out.data()), 0);
}

// One field of one mid-file frame is patched; decoding goes on to the end, every sample is
// finite, and once the damage has passed the samples are those of the clean file.
struct THostile {
  const char* name;
  bool lsf;
  // The patch receives a pointer just past the 4-byte header, which is where the side info starts
  // in these files made without -p.
  std::function<void(unsigned char* side)> patch;  // side information of the frame
  bool wantLongBlock;  // choose a frame whose first granule has no window switching
};

const THostile kHostile[] = {
    {"BigValues511", false, [](unsigned char* s) { PutBits(s, kBigValues, 9, 511); }, false},
    {"RegionCounts15And7", false,
     [](unsigned char* s) {
       PutBits(s, kRegion0, 4, 15);
       PutBits(s, kRegion1, 3, 7);
     },
     true},
    {"TableSelect4", false, [](unsigned char* s) { PutBits(s, kTableSelect0, 5, 4); }, true},
    {"TableSelect14", false, [](unsigned char* s) { PutBits(s, kTableSelect0, 5, 14); }, true},
    {"Part23Length4095", false, [](unsigned char* s) { PutBits(s, kPart23, 12, 4095); }, false},
    {"MainDataBegin511", false, [](unsigned char* s) { PutBits(s, 0, 9, 511); }, false},
    {"GlobalGain255", false, [](unsigned char* s) { PutBits(s, kGlobalGain, 8, 255); }, false},
    {"BlockType0WithWindowSwitching", false,
     [](unsigned char* s) {
       PutBits(s, kWindowSwitching, 1, 1);
       PutBits(s, kTableSelect0, 2, 0);
     },
     true},
    // LSF stereo: main_data_begin 8 bits, private 2, then part2_3_length, big_values,
    // global_gain and the 9-bit scalefac_compress of the first channel.
    {"LsfScalefacCompress511", true, [](unsigned char* s) { PutBits(s, 39, 9, 511); }, false},
};

class Mp3HostileTest : public CorvexTest, public ::testing::WithParamInterface<THostile> {};

void PrintTo(const THostile& h, std::ostream* os) { *os << h.name; }

TEST_P(Mp3HostileTest, DecodesToTheEnd) {
  const THostile& h = GetParam();
  const std::string mp3 = h.lsf ? MakeMp3("lsf", "noise", 22050, 2, {"-m", "j", "-b", "64"})
                                : MakeMp3("m1", "noise", 44100, 2, {"-m", "j", "-b", "128"});
  Bytes file = ReadBytes(mp3);
  const TDecoded clean = DecodeMemory(file);
  const std::vector<size_t> frames = FrameOffsets(file);
  ASSERT_GT(frames.size(), 40u);
  size_t target = 20;
  while (h.wantLongBlock && GetBits(&file[frames[target]] + 4, kWindowSwitching, 1)) ++target;
  ASSERT_LT(target, 30u);
  h.patch(&file[frames[target]] + 4);
  const TDecoded d = DecodeMemory(file);
  EXPECT_TRUE(AllFinite(d.samples));
  // Up to four frames may be lost around the damage, and the last ten frames must match the clean
  // decode.
  EXPECT_GE(d.frameBytes.size() + 4, frames.size());
  EXPECT_TRUE(SameTail(d, clean, 10));
}

INSTANTIATE_TEST_SUITE_P(SideInfo, Mp3HostileTest, ::testing::ValuesIn(kHostile),
                         [](const ::testing::TestParamInfo<THostile>& p) {
                           return std::string(p.param.name);
                         });

TEST_F(Mp3StreamTest, MidFileHeaderWithBitrate15IsPassedOver) {
  Bytes file = ReadBytes(Plain44("a"));
  const TDecoded clean = DecodeMemory(file);
  const std::vector<size_t> frames = FrameOffsets(file);
  // Frame 30's header gets bitrate index 15. At least one frame must then be dropped, but no more
  // than four.
  file[frames[30] + 2] |= 0xF0;
  const TDecoded d = DecodeMemory(file);
  EXPECT_LT(d.frameBytes.size(), frames.size());
  EXPECT_GE(d.frameBytes.size() + 4, frames.size());
  EXPECT_TRUE(AllFinite(d.samples));
  EXPECT_TRUE(SameTail(d, clean, 10));
}

}  // namespace
