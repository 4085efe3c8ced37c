/*
 * Times LZSS expansion against zlib inflate over one corpus gathered from the host's own files.
 * Corpus builds the byte vector once, from binaries in /usr/bin and text files under /usr/share,
 * and both benchmarks share it. Each side compresses the corpus once outside the timed loop and
 * then expands it every iteration into a buffer the size of the original. Throughput is reported
 * in uncompressed bytes.
 */
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "corvex/corvex.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<XUBYTE>;

// Appends the whole file as bytes; a file that fails to open adds nothing.
void Append(Bytes* out, const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  out->insert(out->end(), std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// About 4 MB: the first binaries of /usr/bin by name between 100 KB and 1 MB, then the licence
// texts and the larger CMake modules.
const Bytes& Corpus() {
  static const Bytes corpus = [] {
    Bytes b;
    std::vector<fs::path> bins, texts;
    for (const auto& e : fs::directory_iterator("/usr/bin"))
      if (e.is_regular_file() && e.file_size() > 100000 && e.file_size() < 1000000)
        bins.push_back(e.path());
    // directory_iterator gives no order, so sorting fixes which binaries come first and keeps the
    // corpus repeatable on one machine.
    std::sort(bins.begin(), bins.end());
    for (const auto& p : bins) {
      // The check comes before each append, so the last binary may carry the total past 2,500,000
      // by almost 1 MB.
      if (b.size() > 2500000) break;
      Append(&b, p);
    }
    for (const auto& e : fs::directory_iterator("/usr/share/common-licenses"))
      if (e.is_regular_file()) texts.push_back(e.path());
    // rfind at position 0 tests for the prefix cmake-.
    for (const auto& d : fs::directory_iterator("/usr/share"))
      if (d.path().filename().string().rfind("cmake-", 0) == 0)
        for (const auto& e : fs::directory_iterator(d.path() / "Modules"))
          if (e.is_regular_file() && e.file_size() > 20000) texts.push_back(e.path());
    std::sort(texts.begin(), texts.end());
    for (const auto& p : texts) Append(&b, p);
    return b;
  }();
  return corpus;
}

void LzssExpandOurs(benchmark::State& state) {
  const Bytes& plain = Corpus();
  CLzss lzss;
  // Passed in as the plain length and read back as the packed length.
  XULONG length = static_cast<XULONG>(plain.size());
  XUBYTE* packed = lzss.CompressBuffer(plain.data(), &length);
  const XULONG packedLength = length;
  Bytes out(plain.size());
  for (auto _ : state) {
    // Reset on every pass so each expansion is offered the whole buffer.
    length = static_cast<XULONG>(out.size());
    if (lzss.ExpandBuffer(packed, packedLength, out.data(), &length) != 1) {
      state.SkipWithError("expand failed");
      break;
    }
    benchmark::DoNotOptimize(out.data());
  }
  // Compared once, after timing, against the last expansion.
  if (out != plain) state.SkipWithError("round trip differs");
  xFreeMem(packed, __FILE__, __LINE__);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * plain.size()));
}

void LzssExpandZlib(benchmark::State& state) {
  const Bytes& plain = Corpus();
  uLongf packedLength = compressBound(plain.size());
  Bytes packed(packedLength);
  compress2(packed.data(), &packedLength, plain.data(), plain.size(), 6);
  Bytes out(plain.size());
  for (auto _ : state) {
    uLongf length = out.size();
    if (uncompress(out.data(), &length, packed.data(), packedLength) != Z_OK) {
      state.SkipWithError("inflate failed");
      break;
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * plain.size()));
}

}  // namespace

BENCHMARK(LzssExpandOurs)->Name("LzssExpand/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(LzssExpandZlib)->Name("LzssExpand/zlib")->Unit(benchmark::kMillisecond);
