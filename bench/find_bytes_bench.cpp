// findBytes over a 16 MiB image, pattern absent and present near the end, next to glibc's
// memmem on the same buffer.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string.h>

#include "core/bytes.h"

namespace {

constexpr std::size_t kSize = 16 * 1024 * 1024;

const std::vector<std::uint8_t> &image() {
  // Built at the first call and shared by the three benchmarks, each of which fetches it before
  // its loop, so the filling is not timed. The fixed seed gives the same bytes on each run.
  static const std::vector<std::uint8_t> bin = [] {
    std::vector<std::uint8_t> b(kSize);
    std::mt19937 rng(42);
    // Masking with 0x7F keeps the lower half below 0x80, so 0xC8, the first byte of kAbsent,
    // cannot occur there; the 0xFF fill and the planted text do not hold it either.
    for (std::size_t i = 0; i < kSize / 2; ++i)
      b[i] = static_cast<std::uint8_t>(rng() & 0x7F); // firmware-like code and text
    std::memset(b.data() + kSize / 2, 0xFF, kSize / 2);
    const char *near = "NEAR-THE-END-PATTERN";
    // Copies 20 characters without the closing zero; 44 bytes of 0xFF follow them.
    std::memcpy(b.data() + kSize - 64, near, std::strlen(near));
    return b;
  }();
  return bin;
}

const std::vector<std::uint8_t> kAbsent = {0xC8, 0,    0,    0, 0, 0, 0, 0,
                                           0x80, 0x81, 0x82, 0, 0, 0, 0, 0};

void BM_findBytes_absent(benchmark::State &state) {
  const auto &bin = image();
  for (auto _ : state)
    benchmark::DoNotOptimize(tirvol::findBytes(bin, kAbsent));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}

void BM_memmem_absent(benchmark::State &state) {
  const auto &bin = image();
  for (auto _ : state)
    benchmark::DoNotOptimize(memmem(bin.data(), bin.size(), kAbsent.data(), kAbsent.size()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}

void BM_findBytes_nearEnd(benchmark::State &state) {
  const auto &bin = image();
  // Must be the same text that image() plants. The hit lies in the last 64 bytes, so counting
  // kSize per pass is nearly exact.
  for (auto _ : state)
    benchmark::DoNotOptimize(tirvol::findBytes(bin, std::string_view("NEAR-THE-END-PATTERN")));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}

} // namespace

BENCHMARK(BM_findBytes_absent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_memmem_absent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_findBytes_nearEnd)->Unit(benchmark::kMillisecond);
