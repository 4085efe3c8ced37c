// 60 s of 44.1 kHz joint-stereo 128 kbit/s layer III (sox and lame -t, made once per run)
// decoded to floats: ours against libmpg123's portable C decoder.
#include <benchmark/benchmark.h>
#include <mpg123.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "corvex/corvex.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

// Spawns argv[0], searched on PATH, with this process's environment, and waits for it; returns
// true only on a normal exit with status 0. argv is taken by value because posix_spawnp needs
// non-const char pointers into its strings.
bool Run(std::vector<std::string> argv) {
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

const Bytes& Stream() {
  static const Bytes stream = [] {
    // mkdtemp replaces the trailing XXXXXX in place; if it fails, the stream stays empty.
    std::string dir = (fs::temp_directory_path() / "corvex-mp3-bench-XXXXXX").string();
    Bytes b;
    if (!mkdtemp(dir.data())) return b;
    const std::string wav = dir + "/in.wav", mp3 = dir + "/in.mp3";
    // lame runs only if sox succeeded, and the MP3 is read only when both succeed; otherwise the
    // empty vector makes both benchmarks skip.
    if (Run({"sox", "-R", "-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", "60",
             "pinknoise", "sine", "mix", "440", "gain", "-6"}) &&
        Run({"lame", "-t", "--quiet", "-m", "j", "-b", "128", wav, mp3})) {
      std::ifstream in(mp3, std::ios::binary);
      b.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::error_code ec;
    // The folder is removed either way; the error_code form keeps a failed removal from throwing.
    fs::remove_all(dir, ec);
    return b;
  }();
  return stream;
}

void MP3DecodeOurs(benchmark::State& state) {
  const Bytes& mp3 = Stream();
  if (mp3.empty()) return state.SkipWithError("sox or lame failed");
  // Room for the largest frame the decoder emits, counted in floats.
  std::vector<float> out(XMP3_MAX_FRAME_BYTES / sizeof(float));
  size_t bytes = 0;
  for (auto _ : state) {
    // Each iteration opens the whole stream again and decodes until xMp3DecodeFrame returns 0 or
    // less.
    if (!xMp3OpenMemory(mp3.data(), static_cast<XULONG>(mp3.size())))
      return state.SkipWithError("open failed");
    XLONG n;
    while ((n = xMp3DecodeFrame(out.data())) > 0) bytes += static_cast<size_t>(n);
    xMp3Close();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  // Counts seconds of audio per second of run: stereo floats take 2 * 4 = 8 bytes per sample pair,
  // or 352800 bytes per second at 44.1 kHz, so 60 s decodes to about 21 MB, and a value of 50
  // means fifty times real time.
  state.counters["realtime"] =
      benchmark::Counter(static_cast<double>(bytes) / (2 * 4 * 44100), benchmark::Counter::kIsRate);
}
BENCHMARK(MP3DecodeOurs)->Name("MP3Decode/ours")->Unit(benchmark::kMillisecond);

void MP3DecodeMpg123(benchmark::State& state) {
  const Bytes& mp3 = Stream();
  if (mp3.empty()) return state.SkipWithError("sox or lame failed");
  int err = MPG123_OK;
  mpg123_handle* mh = mpg123_new("generic", &err);
  if (!mh) return state.SkipWithError("mpg123_new failed");
  // Forces float output and drops gapless trimming, so the encoder's padding is decoded rather
  // than cut.
  mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_FORCE_FLOAT, 0);
  mpg123_param(mh, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0);
  mpg123_format_none(mh);
  mpg123_format(mh, 44100, MPG123_STEREO, MPG123_ENC_FLOAT_32);
  std::vector<unsigned char> out(1 << 16);
  size_t bytes = 0;
  for (auto _ : state) {
    // The feed is reopened every iteration, and the whole stream goes in with one call.
    mpg123_open_feed(mh);
    size_t done = 0;
    int rc = mpg123_decode(mh, mp3.data(), mp3.size(), out.data(), out.size(), &done);
    bytes += done;
    // Drains without new input until the decoder needs more data or fails; each call yields at
    // most 64 KB.
    while (rc != MPG123_ERR && rc != MPG123_NEED_MORE) {
      rc = mpg123_decode(mh, nullptr, 0, out.data(), out.size(), &done);
      bytes += done;
    }
    mpg123_close(mh);
    benchmark::DoNotOptimize(out.data());
  }
  mpg123_delete(mh);
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  state.counters["realtime"] =
      benchmark::Counter(static_cast<double>(bytes) / (2 * 4 * 44100), benchmark::Counter::kIsRate);
}
BENCHMARK(MP3DecodeMpg123)->Name("MP3Decode/mpg123")->Unit(benchmark::kMillisecond);

}  // namespace
