/*
 * Test helpers for the MP3 decoder. Run starts external tools such as sox, lame, mpg123, ffmpeg
 * and python3 without a shell, and can send one descriptor to a file. MakeMp3 builds inputs with
 * sox and lame, and Mpg123 and Ffmpeg produce the reference float output. ParseHeader,
 * FrameOffsets, GetBits and PutBits read and patch the bitstream without using the decoder.
 * DecodeFile and DecodeMemory capture the decoder's output, and Compare applies the accuracy
 * limits to a pair of sample vectors.
 */
#include "corvex/tests/sound/mp3_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

extern char** environ;

namespace mp3test {

// posix_spawnp looks up args[0] on PATH. Spawn failure, waitpid failure, a death by signal or a
// nonzero exit status all give false.
bool Run(const std::vector<std::string>& argv, const std::string& outPath, int outFd) {
  std::vector<char*> args;
  // The pointers borrow from argv's strings, which outlive the spawn. The const_cast only matches
  // the char* const[] signature.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The file action opens outPath on outFd in the child only, truncating any earlier output. With
  // an empty path the child keeps the parent's descriptor.
  if (!outPath.empty())
    posix_spawn_file_actions_addopen(&actions, outFd, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
  pid_t pid;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A file that cannot be opened yields an empty vector.
Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const Bytes& data) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

std::vector<float> ReadFloats(const std::string& path) {
  const Bytes b = ReadBytes(path);
  // A trailing partial float is dropped. The bytes are taken in host byte order, which matches the
  // little-endian f32 that both references write on little-endian hosts.
  std::vector<float> f(b.size() / sizeof(float));
  if (!f.empty()) memcpy(f.data(), b.data(), f.size() * sizeof(float));
  return f;
}

std::string MakeMp3(const std::string& name, const std::string& kind, int rate, int channels,
                    const std::vector<std::string>& lameArgs, double seconds) {
  const std::string wav = name + ".wav", mp3 = name + ".mp3";
  // std::to_string prints six decimals, for example "2.000000", which sox accepts as a length.
  const std::string len = std::to_string(seconds);
  // -R: a fixed seed, so the noise is the same on every run.
  std::vector<std::string> sox = {
      "sox", "-R", "-n", "-r", std::to_string(rate), "-c", std::to_string(channels),
      "-b",  "16", wav};
  // An unrecognized kind adds no effect to the sox command.
  std::vector<std::string> effect;
  if (kind == "sine") effect = {"synth", len, "sine", "440", "gain", "-3"};
  if (kind == "chord")
    effect = {"synth", len,    "sine", "262", "sine", "mix",
              "330",   "sine", "mix",  "392", "gain", "-6"};
  if (kind == "sweep") effect = {"synth", len, "sine", "100-7000", "gain", "-3"};
  if (kind == "noise") effect = {"synth", len, "whitenoise", "gain", "-6"};
  // Short noise bursts with silence between: transients that call for short blocks.
  if (kind == "clicks")
    effect = {"synth",      "0.004",
              "whitenoise", "gain",
              "-3",         "pad",
              "0.246",      "0.25",
              "repeat",     std::to_string(static_cast<int>(seconds * 2) - 1)};
  sox.insert(sox.end(), effect.begin(), effect.end());
  if (!Run(sox)) return "";
  char resample[32];
  // lame takes the rate in kHz, for example 22050 becomes "22.05" and 44100 becomes "44.1".
  // Resampling to the input's own rate keeps lame from picking a different output rate.
  snprintf(resample, sizeof(resample), "%g", rate / 1000.0);
  std::vector<std::string> lame = {"lame", "-t", "--quiet", "--resample", resample};
  lame.insert(lame.end(), lameArgs.begin(), lameArgs.end());
  lame.push_back(wav);
  lame.push_back(mp3);
  return Run(lame) ? mp3 : "";
}

std::vector<float> Mpg123(const std::string& mp3Path) {
  const std::string out = mp3Path + ".mpg123.f32";
  // -s writes the samples to stdout, which Run redirects into out. --no-gapless keeps the encoder
  // delay and padding in the output, so the sample count covers every frame.
  if (!Run({"mpg123", "-q", "--no-gapless", "-e", "f32", "-s", mp3Path}, out)) return {};
  return ReadFloats(out);
}

std::vector<float> Ffmpeg(const std::string& mp3Path) {
  const std::string out = mp3Path + ".ffmpeg.f32";
  // "-" sends the raw f32le stream to stdout, which Run captures in the file.
  if (!Run({"ffmpeg", "-v", "error", "-i", mp3Path, "-f", "f32le", "-"}, out)) return {};
  return ReadFloats(out);
}

namespace {
// Indexed [version][sampleIndex], with version 1 for MPEG-1 and 0 for LSF.
const int kRates[2][3] = {{22050, 24000, 16000}, {44100, 48000, 32000}};
// Layer III bitrates in kbps by [version][bitrateIndex]. Index 0 (free format) and index 15 hold
// 0, and ParseHeader rejects both before dividing.
const int kLayer3Kbps[2][16] = {
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}};
}  // namespace

// sampleIndex 3 is reserved and gives 0.
int THeader::SampleRate() const { return sampleIndex < 3 ? kRates[version][sampleIndex] : 0; }
int THeader::Kbps() const { return kLayer3Kbps[version][bitrateIndex]; }

THeader ParseHeader(const unsigned char* p) {
  THeader h;
  // This requires 12 set sync bits, which excludes MPEG-2.5 streams. On a mismatch the header
  // comes back with valid false and bytes 0.
  if (p[0] != 0xFF || (p[1] & 0xF0) != 0xF0) return h;
  h.version = p[1] >> 3 & 1;
  h.layer = 4 - (p[1] >> 1 & 3);
  h.protection = p[1] & 1;
  h.bitrateIndex = p[2] >> 4;
  h.sampleIndex = p[2] >> 2 & 3;
  h.padding = p[2] >> 1 & 1;
  h.mode = p[3] >> 6;
  h.modeExtension = p[3] >> 4 & 3;
  h.copyright = p[3] >> 3 & 1;
  h.original = p[3] >> 2 & 1;
  if (h.layer != 3 || h.sampleIndex == 3 || h.bitrateIndex == 0 || h.bitrateIndex == 15) return h;
  // Layer III frame length is 144*kbps*1000/rate for MPEG-1 and half that for LSF, plus the
  // padding byte. For example, 128 kbps at 44100 Hz gives 18432000/44100 = 417, or 418 with
  // padding.
  h.bytes = (h.version ? 144000 : 72000) * h.Kbps() / h.SampleRate() + h.padding;
  h.valid = true;
  return h;
}

std::vector<size_t> FrameOffsets(const Bytes& file) {
  std::vector<size_t> offsets;
  // The walk stops at the first bad header or at a frame running past the end. Any junk or
  // truncated tail ends the list early.
  for (size_t at = 0; at + 4 <= file.size();) {
    const THeader h = ParseHeader(&file[at]);
    if (!h.valid || at + h.bytes > file.size()) break;
    offsets.push_back(at);
    at += h.bytes;
  }
  return offsets;
}

unsigned GetBits(const unsigned char* p, size_t bit, int bits) {
  unsigned v = 0;
  // Bit 0 is the top bit of p[0]. The value builds up most significant bit first, so bits must be
  // at most 32.
  for (int i = 0; i < bits; ++i, ++bit) v = v << 1 | (p[bit >> 3] >> (7 - (bit & 7)) & 1);
  return v;
}

void PutBits(unsigned char* p, size_t bit, int bits, unsigned value) {
  for (int i = bits - 1; i >= 0; --i, ++bit) {
    // Only the addressed bits change; the other bits of each touched byte are kept.
    const unsigned char mask = static_cast<unsigned char>(0x80 >> (bit & 7));
    p[bit >> 3] =
        static_cast<unsigned char>((value >> i & 1) ? p[bit >> 3] | mask : p[bit >> 3] & ~mask);
  }
}

namespace {
// The decoder calls take no handle, so one stream at a time goes through info, decoding and close,
// in that order. If the open fails, only opened (0) is set, and xMp3Close is not called.
TDecoded DecodeOpened(XLONG opened) {
  TDecoded d;
  d.opened = opened;
  if (!opened) return d;
  d.infoOk = xMp3GetInfo(&d.info);
  // A buffer of XMP3_MAX_FRAME_BYTES bytes holds the largest output of one call. Each call returns
  // the number of bytes written, and the loop ends at the first result of 0 or below.
  std::vector<float> frame(XMP3_MAX_FRAME_BYTES / sizeof(float));
  for (;;) {
    const XLONG n = xMp3DecodeFrame(frame.data());
    if (n <= 0) break;
    d.frameBytes.push_back(n);
    d.samples.insert(d.samples.end(), frame.begin(), frame.begin() + n / sizeof(float));
  }
  xMp3Close();
  return d;
}
}  // namespace

TDecoded DecodeFile(const std::string& path) { return DecodeOpened(xMp3Open(path.c_str())); }

TDecoded DecodeMemory(const Bytes& data) {
  return DecodeOpened(xMp3OpenMemory(data.data(), static_cast<XULONG>(data.size())));
}

::testing::AssertionResult SameTail(const TDecoded& a, const TDecoded& b, size_t frames) {
  // 2304 floats per frame is 1152 samples times 2 channels. The walk runs from the last sample
  // backwards, so decodes of different lengths line up at their ends.
  const size_t n = frames * 2304;
  if (a.samples.size() < n || b.samples.size() < n)
    return ::testing::AssertionFailure()
           << "decodes too short: " << a.samples.size() << ", " << b.samples.size();
  for (size_t i = 1; i <= n; ++i) {
    if (a.samples[a.samples.size() - i] != b.samples[b.samples.size() - i])
      return ::testing::AssertionFailure() << "tails differ " << i << " samples from the end";
  }
  return ::testing::AssertionSuccess();
}

bool AllFinite(const std::vector<float>& samples) {
  for (float v : samples)
    if (!std::isfinite(v)) return false;
  return true;
}

namespace {
::testing::AssertionResult Compare(const std::vector<float>& a, const std::vector<float>& b,
                                   const char* what) {
  if (a.empty() || a.size() != b.size())
    return ::testing::AssertionFailure()
           << what << ": sample counts differ or are 0: " << a.size() << " vs " << b.size();
  double sum = 0, worst = 0;
  size_t worstAt = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    const double d = std::fabs(double(a[i]) - double(b[i]));
    // Written as !(d <= worst) so a NaN difference also replaces worst. A NaN also turns sum and
    // rms into NaN, so the check below fails.
    if (!(d <= worst)) worst = d, worstAt = i;
    sum += d * d;
  }
  const double rms = std::sqrt(sum / a.size());
  // This gives about 8.81e-6 for RMS and about 6.10e-5 for the largest difference, both on a
  // full-scale range of ±1.
  const double rmsLimit = std::ldexp(1.0, -15) / std::sqrt(12.0), maxLimit = std::ldexp(1.0, -14);
  if (rms < rmsLimit && worst < maxLimit) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << what << ": RMS error " << rms << " (limit " << rmsLimit << "), largest " << worst
         << " at sample " << worstAt << " (limit " << maxLimit << ")";
}
}  // namespace

::testing::AssertionResult MeetsPassMark(const std::vector<float>& ours,
                                         const std::vector<float>& reference) {
  return Compare(ours, reference, "decoder against mpg123");
}

::testing::AssertionResult ReferencesAgree(const std::vector<float>& mpg123,
                                           const std::vector<float>& ffmpeg) {
  return Compare(mpg123, ffmpeg, "broken reference: mpg123 against ffmpeg");
}

}  // namespace mp3test
