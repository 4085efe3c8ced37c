/*
 * Times a CRC over one 64 MiB buffer of pseudo-random bytes with xCalcCrc beside zlib's crc32,
 * each reporting throughput per run in milliseconds.
 */
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <vector>

#include "corvex/corvex.h"

namespace {

const std::vector<unsigned char>& Buffer() {
  // Built once on first use and shared by both benchmarks. Filling it happens before the timed
  // loop, so it is never measured.
  static const std::vector<unsigned char> buffer = [] {
    std::vector<unsigned char> b(64u << 20);
    XULONG x = 12345;
    for (auto& c : b) {
      x = x * 1103515245u + 12345u;
      c = static_cast<unsigned char>(x >> 24);
    }
    return b;
  }();
  return buffer;
}

void CrcOurs(benchmark::State& state) {
  const auto& b = Buffer();
  XULONG crc = 0;
  for (auto _ : state) {
    xCalcCrc(b.data(), static_cast<XULONG>(b.size()), &crc, 0x04C11DB7);
    benchmark::DoNotOptimize(crc);
  }
  // Credits one full buffer per iteration.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * b.size()));
}

void CrcZlib(benchmark::State& state) {
  const auto& b = Buffer();
  for (auto _ : state) {
    uLong crc = crc32(0L, b.data(), static_cast<uInt>(b.size()));
    benchmark::DoNotOptimize(crc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * b.size()));
}

}  // namespace

BENCHMARK(CrcOurs)->Name("Crc/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(CrcZlib)->Name("Crc/zlib")->Unit(benchmark::kMillisecond);
